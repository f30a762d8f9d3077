/*
 * Checks the smaller services: settings, screen and device facts, the data folder, digests,
 * reachability, link opening, analytics, and bundle resources and strings. Several of these are
 * shared objects or depend on environment variables, so the tests restore what they change, either
 * in their own last lines or in the fixture's TearDown. Many tests set a value in the shared
 * settings and then ask a service, which shows that the service looks the setting up at the time
 * of the call.
 */
#include "platform/core/AnalyticsClient.h"
#include "platform/core/Device.h"
#include "platform/core/Files.h"
#include "platform/core/HardwareAddress.h"
#include "platform/core/Md5.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Reachability.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/core/UrlOpener.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>

using namespace platform;

namespace {

class ServicesTest : public testsupport::PlatformTest {
protected:
    void TearDown() override
    {
        ::unsetenv("PELORA_CATALOGUE_BASE_URL");
        ::unsetenv("PELORA_SETTINGS");
        // The handler set by the link test captures a local vector by reference, so it must not
        // outlive that test.
        UrlOpener::setHandler(nullptr);
        testsupport::PlatformTest::TearDown();
    }
};

TEST_F(ServicesTest, SettingsComeFromDefaultsThenOwnFileThenEnvironmentThenCode)
{
    auto& settings = Settings::shared();
    EXPECT_EQ(settings.get("system_version"), "6.1");
    EXPECT_EQ(settings.get("microblog_app_secret"), "");  // no secret in the repository

    std::string own = sandbox_->file("own.json");
    ASSERT_TRUE(files::writeFileAtomically(own, R"({"catalogue_base_url": "http://own", "screen": "320x568"})"));
    ::setenv("PELORA_SETTINGS", own.c_str(), 1);
    // A changed file or environment variable takes effect with reload(), whereas set() below works
    // at once.
    settings.reload();
    EXPECT_EQ(settings.get("catalogue_base_url"), "http://own");
    EXPECT_EQ(settings.get("screen"), "320x568");

    ::setenv("PELORA_CATALOGUE_BASE_URL", "http://127.0.0.1:9", 1);
    settings.reload();
    EXPECT_EQ(settings.get("catalogue_base_url"), "http://127.0.0.1:9");

    settings.set("catalogue_base_url", "http://code");
    EXPECT_EQ(settings.get("catalogue_base_url"), "http://code");
    // The variable's name is the key in capitals with "PELORA_" in front.
    EXPECT_EQ(Settings::environmentName("catalogue_base_url"), "PELORA_CATALOGUE_BASE_URL");
}

TEST_F(ServicesTest, ScreenSizeAndScaleFollowTheSettings)
{
    auto& screen = Screen::main();
    EXPECT_EQ(screen.width(), 320);
    EXPECT_EQ(screen.height(), 480);
    // Pixels are points times the scale: 320 by the default 2 gives 640, and a height of 568 gives
    // 1136 below.
    EXPECT_EQ(screen.pixelWidth(), 640);
    Settings::shared().set("screen", "320x568");
    EXPECT_EQ(screen.pixelHeight(), 1136);
    Settings::shared().set("screen", "garbage");
    // A size that cannot be read falls back to the default 320x480 instead of keeping the last
    // good one.
    EXPECT_EQ(screen.height(), 480);
    Settings::shared().set("screen_scale", "1");
    EXPECT_EQ(screen.pixelWidth(), 320);
}

TEST_F(ServicesTest, TheHomeComesFromPeloraHomeThenXdgDataHomeThenHome)
{
    // A null pointer means that the variable is unset, as distinct from being set to an empty
    // text.
    struct Case {
        const char* peloraHome;
        const char* xdgDataHome;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/srv/pelora", "/data", "/home/u", "/srv/pelora"},
        {"", "/data", "/home/u", "/data/pelorareader"},
        {nullptr, "/data", "/home/u", "/data/pelorareader"},
        {nullptr, "", "/home/u", "/home/u/.local/share/pelorareader"},
        {nullptr, nullptr, nullptr, "/tmp/.local/share/pelorareader"},
    };
    auto set = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    std::string saved[3];
    const char* names[3] = {"PELORA_HOME", "XDG_DATA_HOME", "HOME"};
    // Remembers whether each variable existed, so that an unset one is not restored as an empty
    // one.
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* value = std::getenv(names[i]);
        had[i] = value != nullptr;
        // Copied into a string because the pointer from getenv may stop being valid once the
        // variable is changed.
        saved[i] = value ? value : "";
    }
    for (const auto& c : cases) {
        set("PELORA_HOME", c.peloraHome);
        set("XDG_DATA_HOME", c.xdgDataHome);
        set("HOME", c.home);
        EXPECT_EQ(Sandbox::defaultHome(), c.expected) << c.expected;
    }
    // The process environment is shared with the tests that run later, so it is put back as it
    // was.
    for (int i = 0; i < 3; ++i)
        set(names[i], had[i] ? saved[i].c_str() : nullptr);
}

TEST_F(ServicesTest, Md5MatchesKnownDigests)
{
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("The quick brown fox jumps over the lazy dog", HexCase::Upper), "9E107D9D372BB6826BD81D3542A419D6");
    // The digest is taken over the text's UTF-8 bytes, three for this character.
    EXPECT_EQ(md5Hex("中"), md5Hex("\xE4\xB8\xAD"));
}

TEST_F(ServicesTest, FallbackIdentityIsStableAndLocallyAdministered)
{
    auto a = fallbackHardwareAddress();
    EXPECT_EQ(a, fallbackHardwareAddress());
    // In the first byte of a hardware address, bit 0x02 marks it as locally administered, and bit
    // 0x01 would mark a group address, so it must be clear.
    EXPECT_EQ(a[0] & 0x02, 0x02);
    EXPECT_EQ(a[0] & 0x01, 0x00);
    // An interface that does not exist gives no address, not an address of zeros.
    EXPECT_FALSE(readHardwareAddress("no-such-interface0"));
}

TEST_F(ServicesTest, ReachabilityCanBeForced)
{
    Settings::shared().set("reachability", "offline");
    EXPECT_FALSE(Reachability::isInternetReachable());
    Settings::shared().set("reachability", "online");
    EXPECT_TRUE(Reachability::isInternetReachable());
}

TEST_F(ServicesTest, OnlyWebMailAndPhoneLinksAreOpened)
{
    std::vector<std::string> opened;
    UrlOpener::setHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // Schemes match in either case, and the last check shows that the handler receives each link
    // unchanged.
    const std::vector<std::string> accepted = {"http://example.org/update", "HTTPS://example.org/app",
        "mailto:service@example.com", "tel:4008201234", "TEL:+864008201234"};
    for (const auto& url : accepted)
        EXPECT_TRUE(UrlOpener::open(url)) << url;
    // These fail for different reasons: another scheme, text in front of the scheme, a space or
    // control character inside, or nothing after the scheme.
    for (std::string refused : {"file:///etc/passwd", "javascript:alert(1)", "itms-apps://x", "-n http://x",
             "http://a b", "http://x\n--y", "", "mailto:", "tel:", "mailto:a b@example.com", "tel:400\n--help",
             "tel:400\t1", "-n mailto:a@example.com", "sms:4008201234"})
        EXPECT_FALSE(UrlOpener::open(refused)) << refused;
    // Also shows that the refused links never reached the handler.
    EXPECT_EQ(opened, accepted);
}

TEST_F(ServicesTest, AnalyticsRemembersItsStartAndSendsNothing)
{
    auto& analytics = AnalyticsClient::shared();
    // The client is shared, so earlier calls are cleared first; the count of 3 below is then the
    // three calls made here.
    analytics.reset();
    analytics.setAppVersion("2.1.2");
    analytics.startWithAppkey("0123456789abcdef01234567", 0, std::nullopt);
    analytics.updateOnlineConfig();
    EXPECT_TRUE(analytics.started());
    EXPECT_EQ(analytics.appVersion(), "2.1.2");
    EXPECT_EQ(analytics.calls().size(), 3u);
}

TEST_F(ServicesTest, BundleFindsResourcesAndInformationKeys)
{
    EXPECT_TRUE(Bundle::main().pathForResource("settings", "json"));
    // A name that climbs out of the resource folder finds nothing.
    EXPECT_FALSE(Bundle::main().pathForResource("../CMakeLists", "txt"));
    EXPECT_EQ(Bundle::main().infoValue("CFBundleShortVersionString"), "2.1.2");
    EXPECT_TRUE(files::isDirectory(Sandbox::documentsDirectory()));
    EXPECT_TRUE(files::isDirectory(Sandbox::cachesDirectory()));
}

TEST_F(ServicesTest, AnInstalledProgramFindsTheResourcesInstalledBesideIt)
{
    // <prefix>/bin/program finds <prefix>/share/pelorareader once it holds the information file.
    testsupport::TempDir prefix;
    const std::string program = prefix.file("bin/pelorareader");
    const std::string resources = prefix.file("share/pelorareader");
    files::createDirectories(prefix.file("bin"));
    files::createDirectories(resources);
    // The folder exists already, but without Info.plist in it, it does not count as a resource
    // folder.
    EXPECT_EQ(Bundle::installedResourceDirectory(program), std::nullopt);
    ASSERT_TRUE(files::writeFileAtomically(files::join(resources, "Info.plist"), "<plist/>"));
    EXPECT_EQ(Bundle::installedResourceDirectory(program), resources);
    // A program elsewhere (a build's, a test's) has none.
    EXPECT_EQ(Bundle::installedResourceDirectory(prefix.file("build/app/pelorareader")), std::nullopt);
    // A bare program name has no folder part from which to work out a prefix.
    EXPECT_EQ(Bundle::installedResourceDirectory("pelorareader"), std::nullopt);
}

TEST_F(ServicesTest, DeviceFactsFollowTheSettings)
{
    // A null setting stands for one that is not set, so the first case shows the defaults.
    struct Case {
        const char* model;
        const char* idiom;
        std::string expectedModel;
        Device::Idiom expectedIdiom;
    } cases[] = {
        {nullptr, nullptr, "iPhone", Device::Idiom::Phone},
        {"iPod touch", "phone", "iPod touch", Device::Idiom::Phone},
        {"iPad", "pad", "iPad", Device::Idiom::Pad},
        {"iPhone", "tablet", "iPhone", Device::Idiom::Phone},  // an unknown idiom is the phone's
    };
    for (auto& c : cases) {
        auto& settings = Settings::shared();
        // Null has to unset the key, or the value from an earlier case would remain.
        c.model ? settings.set("device_model", c.model) : settings.unset("device_model");
        c.idiom ? settings.set("device_idiom", c.idiom) : settings.unset("device_idiom");
        EXPECT_EQ(Device::model(), c.expectedModel) << (c.model ? c.model : "(default)");
        EXPECT_EQ(Device::userInterfaceIdiom(), c.expectedIdiom) << (c.idiom ? c.idiom : "(default)");
    }
    Settings::shared().unset("device_model");
    Settings::shared().unset("device_idiom");
}

TEST_F(ServicesTest, OrientationChangesAreAnnouncedOnlyWhileGenerated)
{
    using O = Device::Orientation;
    EXPECT_EQ(orientationNumber(O::Portrait), 1);
    EXPECT_EQ(orientationNumber(O::PortraitUpsideDown), 2);
    EXPECT_EQ(orientationNumber(O::LandscapeHomeRight), 3);
    EXPECT_EQ(orientationNumber(O::LandscapeHomeLeft), 4);

    int posts = 0;
    auto subscription = NotificationCenter::defaultCenter().addObserver(
        DeviceOrientationDidChangeNotification, [&](const Notification&) { ++posts; });
    // The new orientation is stored even while no announcement is made.
    Device::setOrientation(O::LandscapeHomeRight);  // not generating: silent
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(Device::orientation(), O::LandscapeHomeRight);

    // Begins are counted, so two of them need two ends before announcements stop.
    Device::beginGeneratingDeviceOrientationNotifications();
    Device::beginGeneratingDeviceOrientationNotifications();
    Device::setOrientation(O::LandscapeHomeRight);  // no change: silent
    Device::setOrientation(O::PortraitUpsideDown);
    EXPECT_EQ(posts, 1);
    Device::endGeneratingDeviceOrientationNotifications();
    EXPECT_TRUE(Device::isGeneratingDeviceOrientationNotifications());  // one begin still stands
    Device::setOrientation(O::Portrait);
    EXPECT_EQ(posts, 2);
    Device::endGeneratingDeviceOrientationNotifications();
    // The count is already at zero and must not go below it. Otherwise the single begin further
    // down would only bring it back to zero, and the third post would not come.
    Device::endGeneratingDeviceOrientationNotifications();  // unbalanced: stays at none
    EXPECT_FALSE(Device::isGeneratingDeviceOrientationNotifications());
    Device::setOrientation(O::LandscapeHomeLeft);
    EXPECT_EQ(posts, 2);
    Device::beginGeneratingDeviceOrientationNotifications();
    Device::setOrientation(O::Portrait);
    EXPECT_EQ(posts, 3);
    Device::endGeneratingDeviceOrientationNotifications();
}

TEST_F(ServicesTest, LocalisedStringsComeFromTheTableOrAreTheKey)
{
    std::string dir = sandbox_->file("strings");
    ASSERT_TRUE(files::createDirectories(dir));
    // The value 3 is not a string, so "bad" is treated like a key that the table lacks and comes
    // back as itself.
    ASSERT_TRUE(files::writeFileAtomically(files::join(dir, "Localizable.json"),
        R"({"发送": "Send", "关闭": "Close", "bad": 3})"));
    Bundle::main().addResourceDirectory(dir);
    struct Case {
        const char* key;
        const char* text;
    } cases[] = {{"发送", "Send"}, {"关闭", "Close"}, {"微博", "微博"}, {"bad", "bad"}, {"", ""}};
    for (auto& c : cases)
        EXPECT_EQ(Bundle::main().localizedString(c.key), c.text) << c.key;
    // The bundle is shared, so the folder is taken out again; the check after it shows that its
    // strings go with it.
    Bundle::main().removeResourceDirectory(dir);
    EXPECT_EQ(Bundle::main().localizedString("发送"), "发送");
}

}  // namespace
