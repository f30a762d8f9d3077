#include "platform/core/Settings.h"
#include "service/DeviceUtil.h"
#include "service/MySingleton.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

class SessionTest : public testsupport::PlatformTest {
protected:
    void TearDown() override
    {
        MySingleton::sharedSingleton().reset();
        testsupport::PlatformTest::TearDown();
    }
};

TEST_F(SessionTest, MacAddressIsSixUpperCasePairs)
{
    EXPECT_EQ(DeviceUtil::formatMacAddress({0x00, 0xAB, 0x1A, 0x2B, 0x3C, 0x4D}), "00:AB:1A:2B:3C:4D");
    EXPECT_EQ(DeviceUtil::formatMacAddress({0xFF, 0x01, 0x10, 0x00, 0x0F, 0xF0}), "FF:01:10:00:0F:F0");
    std::string identity = DeviceUtil::getMacAddress();
    EXPECT_TRUE(std::regex_match(identity, std::regex("([0-9A-F]{2}:){5}[0-9A-F]{2}"))) << identity;
    EXPECT_EQ(DeviceUtil::getMacAddress(), identity);
}

TEST_F(SessionTest, AnInterfaceWithoutAddressGivesTheStandInAddress)
{
    platform::Settings::shared().set("network_interface", "no-such-interface0");
    EXPECT_EQ(DeviceUtil::getMacAddress(), DeviceUtil::formatMacAddress(platform::fallbackHardwareAddress()));
}

TEST_F(SessionTest, BaseUrlComesFromTheSettingsWithoutTrailingSlash)
{
    platform::Settings::shared().set("catalogue_base_url", "http://127.0.0.1:8080/");
    MySingleton::sharedSingleton().reset();
    EXPECT_EQ(MySingleton::sharedSingleton().baseInterfaceUrl(), "http://127.0.0.1:8080");
    platform::Settings::shared().set("catalogue_base_url", "http://catalogue.test");
    MySingleton::sharedSingleton().reset();
    EXPECT_EQ(MySingleton::sharedSingleton().baseInterfaceUrl(), "http://catalogue.test");
}

TEST_F(SessionTest, SessionIdIsNoneUntilSet)
{
    auto& shared = MySingleton::sharedSingleton();
    EXPECT_EQ(&shared, &MySingleton::sharedSingleton());
    EXPECT_EQ(shared.sessionId(), std::nullopt);
    shared.setSessionId("S1");
    EXPECT_EQ(MySingleton::sharedSingleton().sessionId(), "S1");
    shared.reset();
    EXPECT_EQ(shared.sessionId(), std::nullopt);
}

}  // namespace
