/*
 * Checks the picture cache on disk: where its files lie, how long they are served and which ones a
 * clean-up removes. Age is the difference between the stored date and the clock's date, so the
 * tests store under virtual time, move the clock and ask again.
 */
#include "platform/core/Files.h"
#include "platform/core/Md5.h"
#include "platform/core/Sandbox.h"
#include "platform/media/ImageCache.h"
#include "tests/support/TestSupport.h"

using namespace platform;

namespace {

class ImageCacheTest : public testsupport::PlatformTest {};

constexpr TimeInterval kDay = 86400;

TEST_F(ImageCacheTest, LivesInTheCachesFolderApartFromWhatClearingRemoves)
{
    ImageCache cache = ImageCache::standard();
    EXPECT_EQ(cache.folder(), files::join(Sandbox::cachesDirectory(), "RemoteImageCache"));
    EXPECT_EQ(cache.maxAge(), 604800);
    // Named by the URL's MD5, as the response cache names its files.
    EXPECT_EQ(cache.pathForURL("http://a/b.png"), files::join(cache.folder(), md5Hex("http://a/b.png")));
    EXPECT_NE(cache.pathForURL("http://a/b.png"), cache.pathForURL("http://a/c.png"));
}

TEST_F(ImageCacheTest, ServesAPictureForSevenDaysByTheClocksDate)
{
    auto clock = useVirtualTime();
    ImageCache cache = ImageCache::standard();
    ASSERT_TRUE(cache.storeData("http://x/cover.jpg", "bytes"));
    TimeInterval stored = clock->dateNow();
    EXPECT_NEAR(*cache.storedDate("http://x/cover.jpg"), stored, 1e-3);

    struct Case {
        TimeInterval age;
        bool served;
    };
    // The limit itself is already too old: at 604799 seconds the picture is served, at 604800 it
    // is not.
    const Case cases[] = {
        {0, true},
        {6 * kDay, true},
        {7 * kDay - 1, true},
        {7 * kDay, false},
        {7 * kDay + 1, false},
        {30 * kDay, false},
        {-60, false},  // the clock was set back: not trusted
    };
    TimeInterval start = clock->now();
    for (const auto& c : cases) {
        // Set from `start` each time and not advanced, so that the ages do not add up.
        clock->setNow(start + c.age);
        auto data = cache.dataForURL("http://x/cover.jpg");
        EXPECT_EQ(data.has_value(), c.served) << "age " << c.age;
        if (data) {
            EXPECT_EQ(*data, "bytes");
        }
    }

    // Storing again dates the picture anew.
    clock->setNow(start + 8 * kDay);
    ASSERT_TRUE(cache.storeData("http://x/cover.jpg", "newer"));
    // Day 14 is six days after the second store but fourteen after the first, so the picture is
    // served only if storing again renewed its date.
    clock->setNow(start + 14 * kDay);
    EXPECT_EQ(cache.dataForURL("http://x/cover.jpg"), "newer");
}

TEST_F(ImageCacheTest, RemoveExpiredKeepsFreshPictures)
{
    auto clock = useVirtualTime();
    ImageCache cache = ImageCache::standard();
    cache.storeData("http://x/old", "old");
    clock->advance(5 * kDay);
    cache.storeData("http://x/new", "new");
    clock->advance(3 * kDay);
    // By now the first picture is 8 days old and the second 3, so just one file goes, and the
    // count returned says so.
    EXPECT_EQ(cache.removeExpired(), 1u);
    EXPECT_FALSE(files::exists(cache.pathForURL("http://x/old")));
    EXPECT_EQ(cache.dataForURL("http://x/new"), "new");
    EXPECT_EQ(files::listDirectory(cache.folder())->size(), 1u);
}

}  // namespace
