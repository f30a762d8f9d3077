/*
 * Checks the two things a login rests on: the hardware address that identifies the device and the
 * shared object that holds the base URL and session id. The address tests build a folder of
 * made-up network interfaces, so the choice among them does not depend on the machine. The
 * settings tests write a value, reset the shared object and read it back. That object outlives a
 * single test, which is why the fixture resets it at the end.
 */
#include "platform/core/Files.h"
#include "platform/core/HardwareAddress.h"
#include "platform/core/Sandbox.h"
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
        // Reset while the platform set up by the base class is still there, and before the next
        // test can see a left-over session id or URL.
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
    // Asked twice, the identity has to be the same, since the server is given it at each login.
    EXPECT_EQ(DeviceUtil::getMacAddress(), identity);
}

TEST_F(SessionTest, AnInterfaceWithoutAddressGivesTheStandInAddress)
{
    // With a configured name that matches no interface, the fallback address is used and no other
    // card is tried.
    platform::Settings::shared().set("network_interface", "no-such-interface0");
    EXPECT_EQ(DeviceUtil::getMacAddress(), DeviceUtil::formatMacAddress(platform::fallbackHardwareAddress()));
}

// A folder laid out as the system's interfaces' folder.
class InterfaceFolder {
public:
    explicit InterfaceFolder(std::string root) : root_(std::move(root)) {}
    const std::string& path() const { return root_; }
    // Writes one interface as a folder with the files address, flags and type, each ending in a
    // newline as a reader of the real folder would find them. The device subfolder is what sets a
    // real card apart from a virtual one.
    void add(const std::string& name, const std::string& address, const std::string& flags, int type, bool device)
    {
        std::string folder = platform::files::join(root_, name);
        ASSERT_TRUE(platform::files::createDirectories(folder));
        ASSERT_TRUE(platform::files::writeFileAtomically(platform::files::join(folder, "address"), address + "\n"));
        ASSERT_TRUE(platform::files::writeFileAtomically(platform::files::join(folder, "flags"), flags + "\n"));
        ASSERT_TRUE(platform::files::writeFileAtomically(
            platform::files::join(folder, "type"), std::to_string(type) + "\n"));
        if (device) {
            ASSERT_TRUE(platform::files::createDirectories(platform::files::join(folder, "device")));
        }
    }

private:
    std::string root_;
};

TEST_F(SessionTest, TheIdentityComesFromTheFirstRealCardThatIsUp)
{
    constexpr int ether = 1, loopback = 772;
    InterfaceFolder net(platform::files::join(platform::Sandbox::temporaryDirectory(), "net"));
    // In name order: loopback, a virtual bridge that is up, a card that is
    // down, a virtual one that is down, then two cards that are up.
    net.add("lo", "00:00:00:00:00:00", "0x9", loopback, false);
    net.add("br0", "02:42:aa:bb:cc:dd", "0x1003", ether, false);
    // The lowest bit of the flags says whether an interface is up: 0x1003 has it, 0x1002 and 0x82
    // do not.
    net.add("enp0s1", "00:11:22:33:44:55", "0x1002", ether, true);
    net.add("ifb0", "56:02:6d:1e:31:bf", "0x82", ether, false);
    net.add("wlan0", "00:1a:2b:3c:4d:5e", "0x1003", ether, true);
    net.add("wlan1", "00:1a:2b:3c:4d:5f", "0x1003", ether, true);
    // An empty name asks for a choice. lo and br0 have no device folder, enp0s1 is down, ifb0 is
    // virtual and down, so wlan0 is taken and wlan1, equally fit, comes too late.
    auto chosen = platform::readHardwareAddressIn(net.path(), "");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(DeviceUtil::formatMacAddress(*chosen), "00:1A:2B:3C:4D:5E");

    // A named interface wins, even one that is down.
    auto named = platform::readHardwareAddressIn(net.path(), "enp0s1");
    ASSERT_TRUE(named);
    EXPECT_EQ(DeviceUtil::formatMacAddress(*named), "00:11:22:33:44:55");
    EXPECT_FALSE(platform::readHardwareAddressIn(net.path(), "eth9"));
    // This path does lead to an existing card, so it must be turned down as a name and not for
    // want of a folder.
    EXPECT_FALSE(platform::readHardwareAddressIn(net.path(), "../net/wlan0"));

    // Only virtual, loopback or down interfaces, or a card without an address: none.
    InterfaceFolder bare(platform::files::join(platform::Sandbox::temporaryDirectory(), "bare"));
    bare.add("lo", "00:00:00:00:00:00", "0x9", loopback, false);
    bare.add("docker0", "02:42:aa:bb:cc:dd", "0x1003", ether, false);
    bare.add("eth0", "00:11:22:33:44:55", "0x1002", ether, true);
    // An address of all zeros counts as none, although the card is real and up.
    bare.add("eth1", "00:00:00:00:00:00", "0x1003", ether, true);
    bare.add("eth2", "not an address", "0x1003", ether, true);
    EXPECT_FALSE(platform::readHardwareAddressIn(bare.path(), ""));
    EXPECT_FALSE(platform::readHardwareAddressIn(platform::files::join(bare.path(), "missing"), ""));
}

TEST_F(SessionTest, BaseUrlComesFromTheSettingsWithoutTrailingSlash)
{
    platform::Settings::shared().set("catalogue_base_url", "http://127.0.0.1:8080/");
    // The reset comes after the setting is written, so that the shared object takes up the new
    // URL.
    MySingleton::sharedSingleton().reset();
    // Request paths bring their own leading slash, so one left here would be doubled.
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
    // The reset works in place: the reference taken above stays valid and sees the id gone.
    shared.reset();
    EXPECT_EQ(shared.sessionId(), std::nullopt);
}

}  // namespace
