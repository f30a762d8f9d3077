/*
 * Saves pictures to the photo album and checks the files that result, the failures reported and
 * the choice of the album's folder. Saving is asynchronous: the write's outcome comes back through
 * a completion on the main run loop, and the fixture's `save` turns that into a plain return
 * value. Most tests set the folder through `photo_album_dir`; the last one unsets it and steers
 * the choice through environment variables and a `user-dirs.dirs` file.
 */
#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/graphics/Image.h"
#include "tests/platform/media/MediaTestSupport.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <fstream>

using namespace platform;

namespace {

class PhotoAlbumTest : public testsupport::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // With virtual time the real clock cannot slip into the next second between two saves,
        // which the test of new names counts on.
        useVirtualTime();
    }

    // Saves and waits for the completion on the main run loop.
    PhotoAlbum::Result save(std::shared_ptr<const Image> image)
    {
        std::optional<PhotoAlbum::Result> result;
        // The completion writes to a local by reference, so this function must not return before
        // it has run. The wait below sees to that.
        PhotoAlbum::saveImage(std::move(image), [&](const PhotoAlbum::Result& r) {
            EXPECT_TRUE(isMainThread());
            result = r;
        });
        EXPECT_FALSE(result);  // never before the write
        EXPECT_TRUE(runUntil([&] { return result.has_value(); }));
        // Should the wait give up, an empty result is returned, so the caller's checks fail in the
        // ordinary way and nothing throws.
        return result.value_or(PhotoAlbum::Result{});
    }

    testsupport::TempDir dir_;
};

// A new ARGB32 surface starts out all zero, which is fully transparent, so nothing has to be
// drawn. The local reference is given up before returning, and the image lives on its own.
std::shared_ptr<const Image> transparentPicture()
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 6);
    auto image = Image::fromSurface(surface, 1);
    cairo_surface_destroy(surface);
    return image;
}

TEST_F(PhotoAlbumTest, SavesEachPictureUnderANewNameInTheAlbum)
{
    // Neither this folder nor its parent exists yet, so saving has to create both.
    std::string album = dir_.file("Pictures/PeloraReader");
    Settings::shared().set("photo_album_dir", album);
    auto photo = Image::fromData(mediatest::solidJpeg(40, 30, 0x3366cc));
    ASSERT_TRUE(photo);

    // Twice in the same second: two files.
    auto first = save(photo);
    auto second = save(photo);
    ASSERT_TRUE(first.saved) << first.error;
    ASSERT_TRUE(second.saved) << second.error;
    EXPECT_NE(first.path, second.path);
    // `rfind` with position 0 can match only at the very start, which makes this a test for a
    // prefix.
    EXPECT_EQ(first.path.rfind(album + "/PeloraReader_", 0), 0u) << first.path;
    EXPECT_EQ(first.path.substr(first.path.size() - 4), ".jpg");
    EXPECT_EQ(files::listDirectory(album)->size(), 2u);  // nothing else left behind
    auto back = Image::fromFile(second.path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 40);
    // JPEG changes colours slightly, and this picture has been through it before it was saved.
    // Hence a pixel from the middle and a tolerance of 6 per channel.
    uint32_t centre = back->pixel(20, 15);
    EXPECT_NEAR(static_cast<int>((centre >> 16) & 0xff), 0x33, 6);
    EXPECT_NEAR(static_cast<int>(centre & 0xff), 0xcc, 6);

    // A picture with transparency keeps it, as PNG.
    auto png = save(transparentPicture());
    ASSERT_TRUE(png.saved) << png.error;
    EXPECT_EQ(png.path.substr(png.path.size() - 4), ".png");
    // The top byte is alpha. A zero there shows that the transparency survived, which JPEG could
    // not have held.
    EXPECT_EQ(Image::fromFile(png.path)->pixel(1, 1) >> 24, 0u);
}

TEST_F(PhotoAlbumTest, ReportsAFailureWhenTheFolderCannotBeWritten)
{
    // Tests may run as root, whom permissions do not stop: a file stands
    // where the album's parent folder should be.
    std::ofstream(dir_.file("blocker")) << "a file, not a folder";
    Settings::shared().set("photo_album_dir", dir_.file("blocker/PeloraReader"));
    // Has to begin before the save, which writes its complaint while it runs.
    testing::internal::CaptureStderr();
    auto result = save(Image::fromData(mediatest::solidPng(10, 10, 0xffffff)));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(result.saved);
    EXPECT_TRUE(result.path.empty());
    // The error has to name the place that failed, so that a reader can tell which folder is
    // meant.
    EXPECT_NE(result.error.find("blocker"), std::string::npos) << result.error;
    EXPECT_NE(said.find("photo album"), std::string::npos);
    EXPECT_FALSE(files::exists(dir_.file("blocker/PeloraReader")));

    // No picture at all is a failure too.
    EXPECT_FALSE(save(nullptr).saved);
}

TEST_F(PhotoAlbumTest, TheAlbumIsInTheUsersXdgPicturesFolder)
{
    Settings::shared().unset("photo_album_dir");
    std::string home = dir_.file("home");
    std::string config = dir_.file("config");
    files::createDirectories(config);
    const char* oldHome = std::getenv("HOME");
    // Copied at once, because the pointer from `getenv` may no longer be valid after the `setenv`
    // below.
    std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    unsetenv("XDG_PICTURES_DIR");

    struct Case {
        const char* userDirs;  // none: no file
        const char* environment;
        std::string expected;
    };
    // The cases fix the order of choice: a usable entry in the file wins over the environment
    // variable, which wins over `Pictures` in the home folder. `$HOME` in an entry is expanded,
    // while a relative path counts as no entry, so `relative/path` ends at the home folder's
    // `Pictures`.
    const Case cases[] = {
        {nullptr, nullptr, home + "/Pictures/PeloraReader"},
        {nullptr, "/srv/photos", "/srv/photos/PeloraReader"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
            nullptr, home + "/Bilder/PeloraReader"},
        {"XDG_PICTURES_DIR=\"/data/图片\"\n", "/srv/photos", "/data/图片/PeloraReader"},
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", nullptr, home + "/Pictures/PeloraReader"},
        {"XDG_PICTURES_DIR=\"relative/path\"\n", nullptr, home + "/Pictures/PeloraReader"},
    };
    for (const auto& c : cases) {
        // Takes away the file of the case before, or a case without one would still read it. The
        // variable is likewise set or unset each time.
        files::removeRecursively(config + "/user-dirs.dirs");
        if (c.userDirs)
            std::ofstream(config + "/user-dirs.dirs") << c.userDirs;
        if (c.environment)
            setenv("XDG_PICTURES_DIR", c.environment, 1);
        else
            unsetenv("XDG_PICTURES_DIR");
        EXPECT_EQ(PhotoAlbum::albumDirectory(), c.expected) << (c.userDirs ? c.userDirs : "(no file)");
    }

    // And saving goes there.
    unsetenv("XDG_PICTURES_DIR");
    // With neither file nor variable the default applies, and saving must create `Pictures` and
    // the album, as `home` itself was never made.
    files::removeRecursively(config + "/user-dirs.dirs");
    auto result = save(Image::fromData(mediatest::solidPng(10, 10, 0x000000)));
    EXPECT_TRUE(result.saved) << result.error;
    EXPECT_EQ(result.path.rfind(home + "/Pictures/PeloraReader/", 0), 0u) << result.path;

    // The environment belongs to the whole process, so what was changed here would reach the tests
    // that run after this one.
    unsetenv("XDG_CONFIG_HOME");
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
