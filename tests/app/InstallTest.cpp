// `cmake --install` into a fresh prefix: the program, its resources and the
// desktop entry with its icons land where a Linux desktop looks, and the
// installed program starts from there, reading the resources installed
// beside it rather than those of the source tree.
#include "platform/core/Files.h"
#include "platform/graphics/Image.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SampleCatalogueServer.h"
#include "tests/support/TestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace platform;

namespace {

// Keys of the [Desktop Entry] group.
std::map<std::string, std::string> desktopEntry(const std::string& text)
{
    std::map<std::string, std::string> keys;
    std::istringstream lines(text);
    std::string line;
    bool inEntry = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        auto equals = line.find('=');
        if (inEntry && equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const std::string& path)
{
    auto bytes = files::readFile(path);
    if (!bytes || bytes->size() < 24 || bytes->compare(1, 3, "PNG") != 0)
        return {0, 0};
    auto word = [&](size_t at) {
        auto b = [&](size_t i) { return static_cast<unsigned char>((*bytes)[at + i]); };
        return static_cast<int>(b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3));
    };
    return {word(16), word(20)};
}

// A picture of one colour, to tell the installed launch picture on screen.
void writeSolidPng(const std::string& path, int width, int height, double r, double g, double b)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS) << path;
    cairo_surface_destroy(surface);
}

class InstallTest : public ::testing::Test {
protected:
    std::string installed(const std::string& path) const { return files::join(prefix_.path(), path); }

    testsupport::TempDir prefix_;
    testsupport::TempDir home_;
    testsupport::TempDir logs_;
};

TEST_F(InstallTest, PutsTheAppItsResourcesAndADesktopEntryWhereADesktopFindsThemAndTheAppStartsFromThere)
{
    testsupport::ChildProcess install({PELORA_CMAKE, "--install", PELORA_BUILD_DIR, "--prefix", prefix_.path()}, {},
        logs_.file("install.log"));
    auto status = install.waitForExit();
    ASSERT_EQ(status, 0) << files::readFile(logs_.file("install.log")).value_or("");

    // The program and its resources.
    const std::string program = installed("bin/pelorareader");
    struct stat info = {};
    ASSERT_EQ(::stat(program.c_str(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IXUSR);
    for (const char* resource : {"Info.plist", "settings.json", "fanye.mp3", "Default.png",
             "Default@2x.png", "interfaces/NavigationController.json", "interfaces/MainViewController.json"})
        EXPECT_TRUE(files::exists(installed(std::string("share/pelorareader/") + resource))) << resource;
    // What only the desktop wants is not a resource of the app.
    EXPECT_FALSE(files::exists(installed("share/pelorareader/desktop")));

    // The desktop entry starts the installed program and names its icon.
    auto entryText = files::readFile(installed("share/applications/pelorareader.desktop"));
    ASSERT_TRUE(entryText);
    auto entry = desktopEntry(*entryText);
    EXPECT_EQ(entry["Type"], "Application");
    EXPECT_EQ(entry["Name"], "PeloraReader");
    EXPECT_EQ(entry["Exec"], "\"" + program + "\"");
    EXPECT_EQ(entry["TryExec"], program);
    EXPECT_EQ(entry["Icon"], "pelorareader");
    EXPECT_EQ(entry["Terminal"], "false");
    EXPECT_FALSE(entry["Categories"].empty());
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        std::string side = std::to_string(size);
        std::string icon = installed("share/icons/hicolor/" + side + "x" + side + "/apps/pelorareader.png");
        EXPECT_EQ(pngSize(icon), std::make_pair(size, size)) << icon;
    }

    // The installed program reads the resources installed beside it: a
    // launch picture changed there is the one it shows.
    writeSolidPng(installed("share/pelorareader/Default.png"), 320, 480, 0, 0.8, 0);
    writeSolidPng(installed("share/pelorareader/Default@2x.png"), 640, 960, 0, 0.8, 0);
    testsupport::SampleCatalogueServer server;
    const std::string frames = home_.file("frames");
    testsupport::ChildProcess app({program, "--home", home_.path(), "--exit-after", "2", "--set",
                                      "catalogue_base_url=" + server.baseUrl(), "--set", "window_backend=headless",
                                      "--set", "headless_frames=" + frames, "--set", "sound_output=off"},
        {}, logs_.file("app.log"));
    status = app.waitForExit();
    std::string log = files::readFile(logs_.file("app.log")).value_or("");
    ASSERT_EQ(status, 0) << log;
    EXPECT_EQ(log.find("interface file"), std::string::npos) << log;
    EXPECT_EQ(log.find("not registered"), std::string::npos) << log;
    EXPECT_GE(server.log().count("/record/access/iphone"), 1u);
    auto first = Image::fromFile(files::join(frames, "frame-00001.png"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pixel(first->pixelWidth() / 2, first->pixelHeight() / 2), 0xFF00CC00u);
}

}  // namespace
