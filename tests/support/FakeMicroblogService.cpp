/*
 * Starts a microblog server for a test and points the app's settings at it. The key and secret are
 * settled before the server is built, and the addresses are written only once it has started.
 */
#include "tests/support/FakeMicroblogService.h"

#include "platform/core/Settings.h"

#include <gtest/gtest.h>

namespace testsupport {

microblog::ServerOptions FakeMicroblogService::withApplication(microblog::ServerOptions options)
{
    // Only empty fields are filled, so a test can give the server its own values.
    if (options.appKey.empty())
        options.appKey = AppKey;
    if (options.appSecret.empty())
        options.appSecret = AppSecret;
    return options;
}

FakeMicroblogService::FakeMicroblogService() : FakeMicroblogService(microblog::ServerOptions{}) {}

FakeMicroblogService::FakeMicroblogService(microblog::ServerOptions options)
    : server_(withApplication(std::move(options)))
{
    if (!server_.start()) {
        // Records a test failure without throwing, and the settings stay untouched.
        ADD_FAILURE() << "the fake microblog service did not start: " << server_.error();
        return;
    }
    auto& settings = platform::Settings::shared();
    settings.set("microblog_app_key", AppKey);
    settings.set("microblog_app_secret", AppSecret);
    settings.set("microblog_redirect_uri", server_.redirectUri());
    settings.set("microblog_authorize_url", server_.authorizeUrl());
    settings.set("microblog_api_url", server_.apiUrl());
    settings.set("microblog_upload_url", server_.uploadUrl());
}

}  // namespace testsupport
