/*
 * Gives a catalogue test its own sample server and cache folder, and clears the shared settings
 * and singleton afterwards. The server's address goes into the settings, and logIn hands the
 * singleton a session opened on that server. The wait helpers run the loop until their condition
 * holds, and ProbeCall collects outcomes in answers.
 */
#include "tests/service/CatalogueTestSupport.h"

#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "service/DeviceUtil.h"
#include "service/InterfaceCache.h"
#include "service/MySingleton.h"

namespace servicetest {

void CatalogueTest::SetUp()
{
    testsupport::PlatformTest::SetUp();
    platform::Settings::shared().set("reachability", "online");
    // The shared cache lives for the process; give it this test's folder.
    InterfaceCache::sharedCache()->setStoragePath(
        platform::files::join(platform::Sandbox::cachesDirectory(), InterfaceCache::folderName));
    server_ = std::make_unique<testsupport::SampleCatalogueServer>();
    useBaseUrl(server_->baseUrl());
}

void CatalogueTest::TearDown()
{
    server_.reset();
    platform::Settings::shared().unset("catalogue_base_url");
    MySingleton::sharedSingleton().reset();
    testsupport::PlatformTest::TearDown();
}

// This resets the singleton, so call logIn after it, not before.
void CatalogueTest::useBaseUrl(const std::string& baseUrl)
{
    platform::Settings::shared().set("catalogue_base_url", baseUrl);
    MySingleton::sharedSingleton().reset();
}

std::string CatalogueTest::logIn()
{
    std::string session = server_->openSession(DeviceUtil::getMacAddress());
    MySingleton::sharedSingleton().setSessionId(session);
    return session;
}

bool CatalogueTest::waitForCalls(const Recorder& recorder, size_t count, double seconds)
{
    // More calls than asked for also end the wait; an exact count needs its own check.
    return runUntil([&] { return recorder.calls.size() >= count; }, seconds);
}

bool CatalogueTest::waitUntilAnswered(const BaseInteerface& call, double seconds)
{
    return runUntil([&] { return !call.hasCallsInFlight(); }, seconds);
}

void ProbeCall::call(const std::string& path, platform::HeaderMap parameters)
{
    setInterfaceUrl(catalogueUrl(path));
    setHeaders(std::move(parameters));
    // The probe is its own delegate, so both outcomes come back to the methods below.
    setBaseDelegate(this);
    connect();
}

void ProbeCall::parseResult(platform::HttpRequest& request)
{
    answers.push_back({false, std::nullopt, request.responseStatusCode(), request.responseHeaders()});
}

void ProbeCall::requestIsFailed(const std::optional<std::string>& errorCode)
{
    // Only the error code arrives here, so the status stays 0.
    answers.push_back({true, errorCode, 0, {}});
}

}  // namespace servicetest
