/*
 * Gives the sharing tests their common tools. Two recorders stand in as delegates and turn
 * callbacks into a list of event names plus the last values received, so a test can check both
 * order and content. storeSignIn writes credentials directly, while SignInPage reaches the same
 * state the user's way: wait for the page, find elements by selector, then tap and type through
 * the synthetic input.
 */
#pragma once

#include "platform/core/CredentialStore.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/SyntheticInput.h"
#include "platform/web/WebDocument.h"
#include "platform/web/WebView.h"
#include "share/MBAuthorizeWebView.h"
#include "share/MBEngine.h"
#include "share/MBRequest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace sharetest {

// What a request told its delegate, in order.
struct RequestRecorder : MBRequestDelegate {
    // Holds one name per callback, repeats included, while the optionals below keep only the
    // latest value. An empty optional means the callback never came, which differs from one that
    // brought empty data.
    std::vector<std::string> events;
    std::optional<MBResponse> response;
    std::optional<std::string> raw;
    std::optional<MBError> error;
    std::optional<nlohmann::json> result;

    void requestDidReceiveResponse(MBRequest&, const MBResponse& r) override
    {
        events.push_back("response");
        response = r;
    }
    void requestDidReceiveRawData(MBRequest&, const std::string& data) override
    {
        events.push_back("raw");
        raw = data;
    }
    void requestDidFailWithError(MBRequest&, const MBError& e) override
    {
        events.push_back("fail");
        error = e;
    }
    void requestDidFinishLoadingWithResult(MBRequest&, const nlohmann::json& r) override
    {
        events.push_back("finish");
        result = r;
    }
    // True after a failure or a finished result; a response or raw data alone does not end a
    // request. A JSON null result counts too, because the test is whether the optional is filled.
    bool ended() const { return error || result; }
};

// What an engine told its delegate, in order.
struct EngineRecorder : MBEngineDelegate {
    std::vector<std::string> events;
    // Filled by both a failed sign-in and a failed request, so look at events to tell
    // "logInFailed" from "failed".
    std::optional<MBError> error;
    std::optional<nlohmann::json> result;

    void engineDidLogIn(MBEngine&) override { events.push_back("logIn"); }
    void engineDidFailToLogInWithError(MBEngine&, const MBError& e) override
    {
        events.push_back("logInFailed");
        error = e;
    }
    void engineNotAuthorized(MBEngine&) override { events.push_back("notAuthorized"); }
    void engineAuthorizeExpired(MBEngine&) override { events.push_back("expired"); }
    void engineRequestDidSucceedWithResult(MBEngine&, const nlohmann::json& r) override
    {
        events.push_back("succeeded");
        result = r;
    }
    void engineRequestDidFailWithError(MBEngine&, const MBError& e) override
    {
        events.push_back("failed");
        error = e;
    }
};

// "multipart/form-data; boundary=X" -> X
inline std::string boundaryOf(const std::string& contentType)
{
    const std::string key = "boundary=";
    auto at = contentType.find(key);
    // Takes everything after the key to the end of the text. In the example above the key starts
    // at 21 and is 9 long, so the result starts at 30. Without the key the result is empty.
    return at == std::string::npos ? std::string() : contentType.substr(at + key.size());
}

// A sign-in as a successful one stores it.
inline void storeSignIn(const std::string& userID, const std::string& token, double expireTime)
{
    // Writes the three items a share needs to count as signed in. expireTime is a point in time on
    // the platform clock, not a lifetime.
    auto& store = platform::CredentialStore::shared();
    store.setItem(MBEngine::UserIDKey, userID);
    store.setItem(MBEngine::AccessTokenKey, token);
    char text[64];
    // Six decimals, so 60 becomes "60.000000", the same form std::to_string gives.
    std::snprintf(text, sizeof text, "%lf", expireTime);
    store.setItem(MBEngine::ExpireTimeKey, text);
}

// The service's sign-in page in a sign-in dialog, filled in by touches.
class SignInPage {
public:
    // Keeps references only, so the dialog and the input must outlive this object.
    SignInPage(MBAuthorizeWebView& dialog, platform::SyntheticInput& input)
        : dialog_(dialog)
        , input_(input)
    {
    }

    platform::WebView& web() const { return *dialog_.webView(); }

    // Runs the main loop until the page of that title has loaded.
    bool waitForPage(const std::string& title, double seconds = 10) const
    {
        return platform::RunLoop::main().runUntil([&] {
            // Fetched again on each pass, since there may be no document yet and loading can
            // replace it. The title is compared only once loading is over.
            auto* document = web().document();
            return document && !web().isLoading() && document->title() == title;
        }, seconds);
    }
    bool waitForSignInPage() const { return waitForPage("应用授权"); }

    // The centre of the element the selector finds, in window points.
    platform::Point windowPointOf(const std::string& selector) const
    {
        auto element = web().document() ? web().document()->root()->select_one(selector) : nullptr;
        // The ASSERT macros cannot be used in a function that returns a value, so a missing
        // element is reported here and an empty point returned.
        EXPECT_TRUE(element) << selector;
        if (!element)
            return {};
        platform::Rect frame = platform::WebDocument::frameOf(element);
        // Goes from page to view to window coordinates, because touches are given in window
        // points; the null target stands for the window.
        return web().convertPointToView(web().viewPointFromPage(frame.center()), nullptr);
    }

    // Types the account in and presses a button ("#ok" or "#cancel").
    void fillInAndPress(const std::string& login, const std::string& password, const std::string& button)
    {
        // typeText names no field, so each tap has to come before its text to put the focus there.
        input_.tap(windowPointOf("#user"));
        input_.typeText(login);
        input_.tap(windowPointOf("#pass"));
        input_.typeText(password);
        input_.tap(windowPointOf(button));
    }

private:
    MBAuthorizeWebView& dialog_;
    platform::SyntheticInput& input_;
};

}  // namespace sharetest
