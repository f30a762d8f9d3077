/*
 * Drives the picture viewer as a finger would and checks what it then shows. A test builds
 * solid-coloured pictures, pushes a viewer holding them, lets simulated time run, sends taps,
 * drags or pinches, and reads back frames, offsets, notices and rendered pixels. The pager, the
 * thumbnail strip and the frame marking a thumbnail all follow one index, so their positions are
 * compared with it: 320 points a page, 110 a thumbnail. The bars hide themselves after opening, so
 * tests that need a button or the strip call showBars first.
 */
#include "platform/core/Files.h"
#include "platform/core/Settings.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "reader/ImageCropper.h"
#include "reader/MyScrollView.h"
#include "reader/klpView.h"
#include "tests/reader/ReaderTestSupport.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using platform::Point;
using platform::Rect;
using Pictures = std::vector<std::shared_ptr<const platform::Image>>;

// Window points: the viewer's view starts under the 20-point status bar and
// is 460 high; the thumbnail strip takes its last 112.
constexpr double kTop = 20;
constexpr double kViewHeight = 460;
// Comes to 424: the view ends at 480, and 56 is half of the 112-point strip.
constexpr double kStripMiddleY = kTop + kViewHeight - 56;
// The middle of the view, at y 250. It stays clear of both bars when they are shown, since the
// title bar ends at 64 and the strip starts at 368.
const Point kPicture{160, kTop + 230};
const Point kBackButton{23, kTop + 22};
const Point kSaveButton{295, kTop + 22};

// Twelve different colours, so a pixel tells which picture is on screen. A list of more than
// twelve would repeat them.
constexpr uint32_t kColours[] = {0xC03020, 0x2060C0, 0x30A040, 0xE0B020, 0x8040A0, 0x20A0A0,
    0x905020, 0x606060, 0xD06090, 0x4080F0, 0xA0C030, 0x202080};

Pictures pictures(size_t count)
{
    Pictures list;
    for (size_t i = 0; i < count; ++i)
        list.push_back(platform::Image::fromData(readertest::jpegOfColour(kColours[i % std::size(kColours)])));
    return list;
}

// Allows 24 either way in each channel, because JPEG does not keep colours exactly. For 0xC03020 a
// red of 168 to 216 passes. Bits above the lowest 24 are ignored.
bool near(uint32_t pixel, uint32_t rgb)
{
    // Signed ints, because the difference taken below can be negative and would wrap round in
    // uint32_t.
    auto channel = [](uint32_t v, int shift) { return static_cast<int>((v >> shift) & 0xFF); };
    for (int shift : {16, 8, 0})
        if (std::abs(channel(pixel, shift) - channel(rgb, shift)) > 24)
            return false;
    return true;
}

class ImageCropperTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        launch();
    }
    void TearDown() override
    {
        // The setting lives in a shared object and names a folder inside a TempDir that ended with
        // the test body. It is cleared after every test, so no later one saves into it.
        platform::Settings::shared().unset("photo_album_dir");
        AppTest::TearDown();
    }

    // Pushed as the article view pushes it; the bars have slid away after.
    std::shared_ptr<ImageCropper> open(Pictures list, int index)
    {
        auto viewer = platform::ViewController::create<ImageCropper>("", std::move(list), index);
        navigation().pushViewController(viewer, true);
        // Long enough for the animated push and the bars' slide to end, so callers see everything
        // at rest.
        advance(1.0);
        // EXPECT rather than ASSERT, because an ASSERT can only be used in a function returning
        // void.
        EXPECT_EQ(topViewController(), viewer);
        return viewer;
    }
    // A tap on the picture brings the bars back.
    void showBars(ImageCropper& viewer)
    {
        // The tap toggles the bars, so calling this while they are shown would hide them. A failed
        // ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(viewer.Hidden());
        input().tap(kPicture);
        advance(0.5);
        ASSERT_FALSE(viewer.Hidden());
    }
    static double pagesOffset(const ImageCropper& viewer) { return viewer.scrollView()->contentOffset().x; }
    static double stripOffset(const ImageCropper& viewer) { return viewer.smallPicScroll()->contentOffset().x; }
    // Counts views in the whole window, so 0 means the notice has gone and 2 would mean that two
    // are stacked.
    size_t notices(const std::string& text) { return platform::views::allWithText(window(), text).size(); }
};

TEST_F(ImageCropperTest, OpensAtTheChosenPictureWithItsThumbnailFramed)
{
    auto viewer = open(pictures(5), 2);
    EXPECT_TRUE(navigation().isNavigationBarHidden());
    EXPECT_EQ(viewer->index(), 2);
    EXPECT_EQ(viewer->scrollView()->tag(), ImageCropper::PagesTag);
    EXPECT_EQ(viewer->scrollView()->contentSize(), (platform::Size{5 * 320, kViewHeight}));
    // Third picture, index 2: 2 * 320.
    EXPECT_EQ(pagesOffset(*viewer), 640);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(viewer->page(i));
        EXPECT_EQ(viewer->page(i)->frame(), Rect(i * 320, 0, 320, kViewHeight));
        EXPECT_EQ(viewer->page(i)->imageView()->image(), viewer->picArray()[static_cast<size_t>(i)]);
        // Thumbnails are 100 wide with a gap of 10, so number i starts at i * 110.
        EXPECT_EQ(viewer->thumbnails()[static_cast<size_t>(i)]->frame(), Rect(i * 110, 0, 100, 112));
    }
    EXPECT_EQ(viewer->klp()->frame(), Rect(220, 0, 100, 112));
    // 20 more than the last thumbnail's right edge at 540. With 320 points visible the strip can
    // scroll as far as 240, so the 220 expected next is within reach.
    EXPECT_EQ(viewer->smallPicScroll()->contentSize().width, 560);
    EXPECT_EQ(stripOffset(*viewer), 220);  // thumbnail 3 at the strip's left edge

    // The bars slid away once the viewer was on screen.
    EXPECT_TRUE(viewer->Hidden());
    // 64 is the bar's own 44 plus the 20 by which the view starts below the window's top. At -44
    // less would stay visible under the status bar.
    EXPECT_EQ(viewer->titleGroupView()->frame(), Rect(0, -64, 320, 44));
    EXPECT_EQ(viewer->bottomView()->frame(), Rect(0, kViewHeight, 320, 112));
    render();
    keepPng("viewer-bars-hidden");
    EXPECT_TRUE(near(pixel(kPicture.x, kPicture.y), kColours[2])) << std::hex << pixel(kPicture.x, kPicture.y);

    showBars(*viewer);
    EXPECT_EQ(viewer->titleGroupView()->frame(), Rect(0, 0, 320, 44));
    EXPECT_EQ(viewer->bottomView()->frame(), Rect(0, kViewHeight - 112, 320, 112));
    render();
    keepPng("viewer-third-of-five");
    // The frame's red at thumbnail 3's left edge, the strip's translucent black over the black page.
    uint32_t frame = pixel(1.5, kStripMiddleY);
    // The thumbnail's own colour, 0x30A040, has too little red and too much green to pass these
    // two checks, so only the frame can satisfy them.
    EXPECT_GT((frame >> 16) & 0xFF, 0xC0u) << std::hex << frame;
    EXPECT_LT((frame >> 8) & 0xFF, 0x50u) << std::hex << frame;
    // With the strip scrolled to 220, the third thumbnail covers x 0 to 100, and 50 is its middle.
    EXPECT_TRUE(near(pixel(50, kStripMiddleY), kColours[2])) << std::hex << pixel(50, kStripMiddleY);
}

TEST_F(ImageCropperTest, ATapOnAPictureShowsOrHidesTheBars)
{
    auto viewer = open(pictures(2), 0);
    // The bars are hidden once open returns, so the first tap must show them, the second hide them
    // and the third show them again.
    for (bool hidden : {false, true, false}) {
        input().tap(kPicture);
        // The extra tenth of a second puts the slide behind us, so the frames read are end
        // positions and not points on the way.
        advance(ImageCropper::BarSlideDuration + 0.1);
        EXPECT_EQ(viewer->Hidden(), hidden);
        EXPECT_EQ(viewer->titleGroupView()->frame().y(), hidden ? -64 : 0);
        EXPECT_EQ(viewer->bottomView()->frame().y(), hidden ? kViewHeight : kViewHeight - 112);
    }
}

TEST_F(ImageCropperTest, EveryThumbnailOfALongStripCanBeReachedAndTapped)
{
    auto viewer = open(pictures(12), 0);
    showBars(*viewer);
    // Wide enough for the last thumbnail's right edge.
    EXPECT_EQ(viewer->smallPicScroll()->contentSize().width, 11 * 110 + 100);
    // Each drag covers 280 points, so a few are enough to reach 990. The limit of six ends the
    // loop if the strip does not move, and the check after it then fails.
    for (int i = 0; i < 6 && stripOffset(*viewer) < 990; ++i) {
        input().drag({300, kStripMiddleY}, {20, kStripMiddleY}, 0.2, 8);
        advance(2.0);
    }
    // The content is 1310 wide and 320 of it is visible: 1310 - 320 = 990.
    EXPECT_EQ(stripOffset(*viewer), 990);  // thumbnail 12 fully in view

    // At offset 990 a tap at window x lands on content x + 990: 223 gives 1213, inside the twelfth
    // thumbnail (1210 to 1310), while 105 gives 1095, in the gap from 1090 to 1100. The order of
    // the cases matters, because the last one expects the index that the third left behind.
    struct Case {
        double x;  // window x with the strip at its end
        int index;
    } cases[] = {
        {223, 11},  // near the twelfth's left edge
        {113, 10},
        {3, 9},
        {105, 9},   // between two thumbnails: nothing changes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        input().tap({c.x, kStripMiddleY});
        advance(0.5);
        EXPECT_EQ(viewer->index(), c.index);
        EXPECT_EQ(pagesOffset(*viewer), 320.0 * c.index);
        EXPECT_EQ(viewer->klp()->frame(), Rect(c.index * 110, 0, 100, 112));
        EXPECT_NEAR(viewer->klp()->alpha(), ImageCropper::FrameAlpha, 1e-9);
        EXPECT_EQ(stripOffset(*viewer), 990);  // kept within the strip's content
    }
    render();
    keepPng("viewer-strip-end");
    EXPECT_TRUE(near(pixel(kPicture.x, kPicture.y), kColours[9]));
}

TEST_F(ImageCropperTest, PagingToTheNextPictureResetsTheOneLeft)
{
    auto viewer = open(pictures(3), 0);
    auto* first = viewer->page(0);
    input().tap(kPicture, 2);
    advance(0.5);
    // The double tap must have zoomed in, or the later check for a scale of 1 would prove nothing.
    ASSERT_EQ(first->zoomScale(), 2);
    // Panned to the picture's right edge, a drag onward turns the page.
    first->setContentOffset(first->maximumContentOffset());
    input().drag({280, kPicture.y}, {60, kPicture.y}, 0.2, 8);
    double faintest = 1;
    // Steps through two seconds in slices of 0.02, because the fade can only be seen while it
    // runs. Once it has ended, alpha gives just the final value.
    for (int step = 0; step < 100; ++step) {
        advance(0.02);
        // Before the index changes the frame still marks the first picture, so its alpha then says
        // nothing about the fade. If the page never turned, faintest would stay 1 and fail the
        // check below.
        if (viewer->index() == 1)
            faintest = std::min(faintest, viewer->klp()->presentationAlpha());
    }
    EXPECT_EQ(viewer->index(), 1);
    EXPECT_EQ(pagesOffset(*viewer), 320);
    EXPECT_EQ(first->zoomScale(), 1);
    EXPECT_EQ(viewer->klp()->frame(), Rect(110, 0, 100, 112));
    EXPECT_LT(faintest, 0.3);  // faded in from nothing
    EXPECT_NEAR(viewer->klp()->alpha(), ImageCropper::FrameAlpha, 1e-9);
    // The second thumbnail starts at 110, but the strip cannot scroll that far, so it stops at its
    // limit of 40.
    EXPECT_EQ(stripOffset(*viewer), 40);  // as far as the strip's content goes
}

// The scroll view itself allows 0.5 to 4.5, wider than the range in which a picture may come to
// rest. A pinch may therefore pass 1 or 2 while the fingers are down, and the scale returns to the
// nearer limit once they lift.
TEST_F(ImageCropperTest, ZoomComesToRestBetweenOneAndTwo)
{
    auto viewer = open(pictures(2), 0);
    auto* page = viewer->page(0);
    EXPECT_EQ(page->minimumZoomScale(), 0.5);
    EXPECT_EQ(page->maximumZoomScale(), 4.5);
    struct Case {
        const char* name;
        double startScale;
        double pinchTo;  // 0: a double tap instead
        double rests;
    } cases[] = {
        {"pinch to 3", 1, 3, 2},
        {"pinch to 0.6", 1, 0.6, 1},
        {"pinch to 1.5", 1, 1.5, 1.5},
        {"pinch far past the maximum", 1, 8, 2},
        {"double tap at 1", 1, 0, 2},
        {"double tap at 1.5", 1.5, 0, 1},
        {"double tap at 2", 2, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the scale outright, so that no case depends on where the previous one came to rest.
        page->setZoomScale(c.startScale, false);
        double largest = 0;
        if (c.pinchTo > 0) {
            input().down(1, {kPicture.x - 40, kPicture.y});
            input().down(2, {kPicture.x + 40, kPicture.y});
            for (int i = 1; i <= 10; ++i) {
                // The fingers start 80 apart and spread evenly until their distance has grown by
                // pinchTo. For a pinch to 3, half is 80 at step 5 and 120 at step 10.
                double half = 40 * (1 + (c.pinchTo - 1) * i / 10.0);
                input().wait(0.03);
                input().move(1, {kPicture.x - half, kPicture.y});
                input().move(2, {kPicture.x + half, kPicture.y});
                largest = std::max(largest, page->zoomScale());
            }
            // Lifts both fingers where the last move left them, so that lifting adds no zoom of
            // its own.
            double half = 40 * c.pinchTo;
            input().up(1, {kPicture.x - half, kPicture.y});
            input().up(2, {kPicture.x + half, kPicture.y});
        } else {
            input().tap(kPicture, 2);
        }
        advance(1.0);
        EXPECT_NEAR(page->zoomScale(), c.rests, 0.02);
        // The limit is 6.3, below the 8 that the widest pinch asks for, so following the fingers
        // without resistance would fail. Double taps leave largest at 0.
        EXPECT_LT(largest, 4.5 * 1.4);  // past the maximum only by the rubber band
    }
}

TEST_F(ImageCropperTest, SavingSaysWhetherThePictureWasSaved)
{
    testsupport::TempDir folder;
    std::string album = folder.file("album");
    platform::Settings::shared().set("photo_album_dir", album);
    auto viewer = open(pictures(3), 1);
    showBars(*viewer);

    input().tap(kSaveButton);  // no time passes: the notice lasts 0.4 s
    ASSERT_TRUE(waitFor([&] { return viewer->overLayer() != nullptr; }));
    EXPECT_EQ(notices(ImageCropper::SavedNotice), 1u);
    EXPECT_EQ(viewer->overLayer()->frame(), Rect(110, 185, 94, 42));
    render();
    keepPng("viewer-saved");
    // A second save while the notice shows saves again, with no second notice.
    input().tap(kSaveButton);
    // Two files prove that the second tap saved as well. A folder that cannot be listed counts as
    // empty, so the wait simply goes on.
    ASSERT_TRUE(waitFor([&] { return platform::files::listDirectory(album).value_or(std::vector<std::string>{}).size() == 2; }));
    settle();
    EXPECT_EQ(notices(ImageCropper::SavedNotice), 1u);
    advance(ImageCropper::NoticeDuration + 0.05);
    EXPECT_FALSE(viewer->overLayer());
    EXPECT_EQ(notices(ImageCropper::SavedNotice), 0u);

    // The picture shown is the one in the album.
    auto files = *platform::files::listDirectory(album);
    auto saved = platform::Image::fromFile(platform::files::join(album, files.front()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->pixelWidth(), viewer->picArray()[1]->pixelWidth());
    EXPECT_TRUE(near(saved->pixel(10, 10), kColours[1]));
}

TEST_F(ImageCropperTest, AFailedSaveIsNeverCalledASuccess)
{
    // Root passes any permission: a file stands where the album's folder would be made.
    testsupport::TempDir folder;
    // The unnamed stream closes at the end of this statement, so the file is in place before
    // anything tries to save.
    std::ofstream(folder.file("blocker")) << "not a folder";
    platform::Settings::shared().set("photo_album_dir", folder.file("blocker/album"));
    auto viewer = open(pictures(2), 0);
    showBars(*viewer);
    // Holds back whatever the failing save writes to stderr, and the text is dropped once the
    // notice is up.
    testing::internal::CaptureStderr();
    input().tap(kSaveButton);  // no time passes: the notice lasts 0.4 s
    ASSERT_TRUE(waitFor([&] { return viewer->overLayer() != nullptr; }));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(notices(ImageCropper::SaveFailedNotice), 1u);
    EXPECT_EQ(notices(ImageCropper::SavedNotice), 0u);
    render();
    keepPng("viewer-save-failed");
    advance(ImageCropper::NoticeDuration + 0.05);
    EXPECT_EQ(notices(ImageCropper::SaveFailedNotice), 0u);
}

TEST_F(ImageCropperTest, APictureThatCannotBeReadKeepsItsPlace)
{
    testsupport::TempDir folder;
    platform::Settings::shared().set("photo_album_dir", folder.file("album"));
    Pictures list = pictures(3);
    // The gap is in the middle, so a viewer that skipped it would move the third picture to the
    // second place.
    list[1] = nullptr;
    auto viewer = open(list, 1);
    auto placeholder = platform::Image::named(ImageCropper::MissingPicture);
    // A missing placeholder would be null, and a page without an image could then match it.
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(viewer->page(1)->imageView()->image(), placeholder);
    EXPECT_EQ(viewer->thumbnails()[1]->image(), placeholder);
    EXPECT_EQ(viewer->page(2)->frame().x(), 640);
    EXPECT_EQ(viewer->page(2)->imageView()->image(), list[2]);
    EXPECT_EQ(viewer->thumbnails()[2]->frame().x(), 220);
    showBars(*viewer);
    render();
    keepPng("viewer-missing-picture");

    // There is nothing to save.
    input().tap(kSaveButton);  // no time passes: the notice lasts 0.4 s
    ASSERT_TRUE(waitFor([&] { return viewer->overLayer() != nullptr; }));
    EXPECT_EQ(notices(ImageCropper::SaveFailedNotice), 1u);
    // The album folder may not have been made at all, which counts as empty here.
    EXPECT_TRUE(platform::files::listDirectory(folder.file("album")).value_or(std::vector<std::string>{}).empty());
}

TEST_F(ImageCropperTest, AnIndexOutsideTheListShowsTheNearestPicture)
{
    EXPECT_EQ(open(pictures(3), 7)->index(), 2);
    // Takes the viewer off again, so that the next one opens over the same screen.
    navigation().popViewControllerAnimated(false);
    EXPECT_EQ(open(pictures(3), -1)->index(), 0);
    navigation().popViewControllerAnimated(false);
    // An empty list has no nearest picture: there is no page to scroll to and no thumbnail to
    // frame.
    auto none = open({}, 0);
    EXPECT_EQ(none->scrollView()->contentSize().width, 0);
    EXPECT_TRUE(none->klp()->isHidden());
}

TEST_F(ImageCropperTest, BackReturnsWithTheNavigationBarShown)
{
    auto below = topViewController();
    auto viewer = open(pictures(2), 0);
    // The back button sits on the title bar, which is above the window while the bars are hidden.
    showBars(*viewer);
    std::weak_ptr<ImageCropper> weak = viewer;
    // Gives up the test's own reference, so that the viewer lives only as long as something in the
    // app holds it.
    viewer.reset();
    tap(kBackButton.x, kBackButton.y);
    EXPECT_EQ(topViewController(), below);
    EXPECT_FALSE(navigation().isNavigationBarHidden());
    advance(1.0);
    // Checked after the pop has had time to finish. A viewer still alive now would be held by
    // something that should have let go, such as a callback.
    EXPECT_TRUE(weak.expired());
}

}  // namespace
