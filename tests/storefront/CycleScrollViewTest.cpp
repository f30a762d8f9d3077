/*
 * Drives an endless carousel that keeps three page views side by side, the previous, the current
 * and the next, and rests with the middle one in view. A counting datasource records the indices
 * asked for, a recording delegate notes taps, and a fixture adds the carousel to a test window and
 * flicks it. Reaching a side view changes the current page, loads three views again and puts the
 * offset back to one width; the tests follow that cycle through wrapping, shrinking or vanished
 * datasources and taps. The last tests use the home page view as the datasource and check its
 * caption.
 */
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "service/IndexSlideModel.h"
#include "storefront/CycleScrollView.h"
#include "storefront/MagazineSelectionView.h"
#include "tests/support/UiTestSupport.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace platform;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testsupport::blue;
using testsupport::green;
using testsupport::red;

namespace {

constexpr double kW = 308;
constexpr double kH = 132;
// Where the carousel lies in the window.
constexpr Point kOrigin{6, 100};

// Pages numbered by their tag (100 + index); notes every index asked for.
class Pages : public CycleScrollViewDatasource {
public:
    explicit Pages(int count)
        : count(count)
    {
    }
    int numberOfPages() override { return count; }
    std::shared_ptr<View> pageAtIndex(int index) override
    {
        asked.push_back(index);
        // x is 0 here; the carousel moves each page to its slot and must keep the y of 3 and the
        // height of 130.
        auto page = View::create<View>({0, 3, kW, 130});
        page->setTag(100 + index);
        // Page 0 gets red 0, green 90 and blue 160, the 0x005aa0 that the strip test reads back
        // from the screen.
        page->setBackgroundColor(Color::rgb255(40 * (index % 6), 90, 160));
        return page;
    }
    int count;
    std::vector<int> asked;
};

// Records the reported index before it runs the optional hook, so the index is kept even when the
// hook takes the carousel down.
class Taps : public CycleScrollViewDelegate {
public:
    void didClickPage(CycleScrollView& csView, int index) override
    {
        pages.push_back(index);
        if (onTap)
            onTap(csView);
    }
    std::vector<int> pages;
    std::function<void(CycleScrollView&)> onTap;
};

class CycleScrollViewTest : public testsupport::UiTest {
protected:
    // Sets the delegate and the current page before the datasource, since setting the datasource
    // is what loads the pages: no reloadData call follows, and the first indices asked for already
    // depend on the current page.
    std::shared_ptr<CycleScrollView> addCarousel(const std::shared_ptr<CycleScrollViewDatasource>& pages,
        int current = 0)
    {
        auto carousel = View::create<CycleScrollView>({kOrigin.x, kOrigin.y, kW, kH});
        carousel->setBackgroundColor(Color::whiteColor());
        carousel->setDelegate(taps_);
        carousel->setCurrentPage(current);
        window_->addSubview(carousel);
        carousel->setDataource(pages);
        return carousel;
    }
    // The index of the page in view (the middle of the three).
    static int shown(const CycleScrollView& carousel)
    {
        // Tags are 100 + index, so tag 102 gives page 2; -1 stands for a carousel without its
        // three views.
        return carousel.curViews().size() == 3 ? carousel.curViews()[1]->tag() - 100 : -1;
    }
    // A finger flick across the carousel, one page either way.
    void flick(bool forward)
    {
        // The finger travels 250 of the 308 points; the two seconds afterwards let the scroll view
        // come to rest before anything is checked.
        double y = kOrigin.y + 60;
        if (forward)
            input_->drag({kOrigin.x + 290, y}, {kOrigin.x + 40, y}, 0.2, 5);
        else
            input_->drag({kOrigin.x + 20, y}, {kOrigin.x + 270, y}, 0.2, 5);
        advance(2);
    }

    // The fixture owns the delegate; the carousel does not keep it alive, so it has to outlast the
    // taps a test expects to see.
    std::shared_ptr<Taps> taps_ = std::make_shared<Taps>();
};

struct OrderCase {
    int pages;
    int current;
    std::vector<int> asked;
};

// Loads carousels of different sizes and compares the indices asked for. With 5 pages and current
// 0 the previous index wraps to 4, giving 4, 0, 1; with 2 pages the previous and the next are the
// same page, asked for twice.
TEST_F(CycleScrollViewTest, AsksForThePreviousTheCurrentAndTheNextPageInThisOrder)
{
    for (const auto& c : {OrderCase{1, 0, {0, 0, 0}}, OrderCase{2, 0, {1, 0, 1}}, OrderCase{2, 1, {0, 1, 0}},
             OrderCase{5, 0, {4, 0, 1}}, OrderCase{5, 2, {1, 2, 3}}, OrderCase{5, 4, {3, 4, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages, current " << c.current);
        auto pages = std::make_shared<Pages>(c.pages);
        auto carousel = addCarousel(pages, c.current);
        EXPECT_THAT(pages->asked, ElementsAreArray(c.asked));
        ASSERT_EQ(carousel->curViews().size(), 3u);
        // Three separate views, even for the same index.
        EXPECT_NE(carousel->curViews()[0], carousel->curViews()[2]);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(carousel->curViews()[i]->frame(), Rect(i * kW, 3, kW, 130));
            EXPECT_EQ(carousel->curViews()[i]->superview(), carousel->scrollView().get());
        }
        EXPECT_EQ(carousel->scrollView()->contentOffset(), (Point{kW, 0}));
        EXPECT_EQ(carousel->pageControl()->numberOfPages(), c.pages);
        EXPECT_EQ(carousel->pageControl()->currentPage(), c.current);
        carousel->removeFromSuperview();
    }
}

// The wrapping is not a modulo: a value below 0 gives the last page and one past the last gives
// page 0. With 5 pages -7 gives 4, where a modulo would give 3, and 9 gives 0, where it would give
// 4.
TEST_F(CycleScrollViewTest, WrapsPageIndicesAtBothEnds)
{
    auto carousel = addCarousel(std::make_shared<Pages>(5));
    const std::pair<int, int> cases[] = {{-7, 4}, {-1, 4}, {0, 0}, {3, 3}, {4, 4}, {5, 0}, {9, 0}};
    for (auto [value, wrapped] : cases)
        EXPECT_EQ(carousel->validPageValue(value), wrapped) << value;
}

TEST_F(CycleScrollViewTest, LaysTheCaptionAndTheDotsOnATranslucentStripOverThePages)
{
    auto pages = std::make_shared<Pages>(5);
    auto carousel = addCarousel(pages);
    EXPECT_EQ(carousel->scrollView()->frame(), Rect(0, 0, kW, kH));
    EXPECT_EQ(carousel->scrollView()->contentSize(), (Size{3 * kW, kH}));
    EXPECT_TRUE(carousel->scrollView()->isPagingEnabled());
    EXPECT_FALSE(carousel->scrollView()->showsHorizontalScrollIndicator());
    EXPECT_EQ(carousel->backgroundView()->frame(), Rect(0, kH - 30, kW, 30));
    EXPECT_EQ(carousel->subviews().back(), carousel->backgroundView());
    EXPECT_EQ(carousel->titleLabel()->frame(), Rect(5, 0, 200, 30));
    EXPECT_EQ(carousel->titleLabel()->lineBreakMode(), LineBreakMode::Clip);
    EXPECT_EQ(carousel->pageControl()->frame(), Rect(kW - 80, 0, 80, 30));
    EXPECT_FALSE(carousel->pageControl()->isUserInteractionEnabled());

    carousel->titleLabel()->setText("霓裳志八月号：夏末的轻盈衣橱，一段剪不下的长标题");
    render();
    keepPng("carousel-strip");
    // The middle page shows; the strip darkens its bottom edge by 30 per cent.
    uint32_t above = pixel(kOrigin.x + 250, kOrigin.y + 60);
    // Four points above the carousel's lower edge, inside the strip. Seventy per cent of the page
    // colour is left: green 90 becomes 63 and blue 160 becomes 112, give or take 2.
    uint32_t under = pixel(kOrigin.x + 250, kOrigin.y + kH - 4);
    EXPECT_EQ(above & 0xffffff, 0x005aa0u);  // page 0
    EXPECT_NEAR(green(under), 0x5a * 0.7, 2);
    EXPECT_NEAR(blue(under), 0xa0 * 0.7, 2);
    // The current dot is red, the others white.
    Rect current = carousel->pageControl()->dotRect(0);
    Point centre = carousel->pageControl()->convertPointToView(current.center(), nullptr);
    render();
    EXPECT_GT(red(pixel(centre.x, centre.y)), 200);
    EXPECT_LT(green(pixel(centre.x, centre.y)), 60);
    Rect other = carousel->pageControl()->dotRect(3);
    Point otherCentre = carousel->pageControl()->convertPointToView(other.center(), nullptr);
    EXPECT_GT(green(pixel(otherCentre.x, otherCentre.y)), 200);
}

struct OffsetCase {
    const char* what;
    double offset;
    int page;  // from page 2 of 5
};

// Sets offsets by hand from page 2. The page goes forward at 616 and back at 0.5, but stays at
// 615.75 and at 1, as if the offset were cut to whole points: 0.5 counts as 0, and 615.75 as 615.
TEST_F(CycleScrollViewTest, MovesOnlyOnReachingASidePageAndReCentres)
{
    for (const auto& c : {OffsetCase{"two whole widths", 2 * kW, 3}, OffsetCase{"past two widths", 2 * kW + 5, 3},
             OffsetCase{"a point short of two widths", 2 * kW - 1, 2},
             OffsetCase{"a fraction short of two widths", 2 * kW - 0.25, 2}, OffsetCase{"the middle", kW, 2},
             OffsetCase{"half a point", 0.5, 1}, OffsetCase{"zero", 0, 1}, OffsetCase{"past the start", -3, 1},
             OffsetCase{"one point", 1, 2}}) {
        SCOPED_TRACE(c.what);
        auto pages = std::make_shared<Pages>(5);
        auto carousel = addCarousel(pages, 2);
        // Loading already asked for three pages; clearing leaves what the offset change causes.
        pages->asked.clear();
        carousel->scrollView()->setContentOffset({c.offset, 0});
        EXPECT_EQ(carousel->currentPage(), c.page);
        EXPECT_EQ(shown(*carousel), c.page);
        EXPECT_EQ(carousel->pageControl()->currentPage(), c.page);
        // A move loads three views and returns the offset to 308. Without a move nothing is asked
        // for and the offset stays as set, so a scroll under way is not disturbed.
        if (c.page != 2) {
            EXPECT_EQ(pages->asked.size(), 3u);
            EXPECT_EQ(carousel->scrollView()->contentOffset(), (Point{kW, 0}));
        } else {
            EXPECT_TRUE(pages->asked.empty());
            EXPECT_EQ(carousel->scrollView()->contentOffset(), (Point{c.offset, 0}));
        }
        carousel->removeFromSuperview();
    }
}

TEST_F(CycleScrollViewTest, PagesForEverInBothDirections)
{
    auto pages = std::make_shared<Pages>(5);
    auto carousel = addCarousel(pages, 4);
    // The advance the pages that use it make: one width on, animated.
    carousel->scrollView()->setContentOffset({2 * kW, 0}, true);
    advance(0.5);
    EXPECT_EQ(carousel->currentPage(), 0);
    EXPECT_EQ(carousel->pageControl()->currentPage(), 0);
    EXPECT_EQ(carousel->scrollView()->contentOffset(), (Point{kW, 0}));

    // From page 0 the flicks go back to 4 and 3, then forward to 4, 0 and 1.
    flick(false);
    EXPECT_EQ(carousel->currentPage(), 4);
    EXPECT_EQ(shown(*carousel), 4);
    flick(false);
    EXPECT_EQ(carousel->currentPage(), 3);
    flick(true);
    flick(true);
    flick(true);
    EXPECT_EQ(carousel->currentPage(), 1);
    EXPECT_EQ(shown(*carousel), 1);
    // Every drag comes to rest on the middle view.
    EXPECT_EQ(carousel->scrollView()->contentOffset(), (Point{kW, 0}));
    EXPECT_EQ(carousel->scrollView()->subviews().size(), 3u);
}

TEST_F(CycleScrollViewTest, OnePageShowsItselfAgainEitherWay)
{
    auto pages = std::make_shared<Pages>(1);
    auto carousel = addCarousel(pages);
    flick(true);
    EXPECT_EQ(carousel->currentPage(), 0);
    flick(false);
    EXPECT_EQ(carousel->currentPage(), 0);
    // Three loads of three: the first one and one for each flick, because moving from page 0 to
    // page 0 still loads again.
    EXPECT_THAT(pages->asked, ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(shown(*carousel), 0);
}

TEST_F(CycleScrollViewTest, WithoutPagesDragsAdvancesAndTapsDoNothing)
{
    auto pages = std::make_shared<Pages>(0);
    auto carousel = addCarousel(pages);
    EXPECT_TRUE(carousel->curViews().empty());
    EXPECT_TRUE(carousel->scrollView()->subviews().empty());
    EXPECT_EQ(carousel->titleLabel()->text(), "");
    EXPECT_TRUE(views::isVisible(*carousel->backgroundView()));

    flick(true);
    flick(false);
    // Each step aims one width past the present offset, 308 to 616. The offset has to return to
    // 308 for the check below to hold.
    for (int i = 0; i < 3; ++i) {
        const auto& scroll = carousel->scrollView();
        scroll->setContentOffset({scroll->contentOffset().x + kW, 0}, true);
        advance(0.5);
    }
    input_->tap({kOrigin.x + 150, kOrigin.y + 50});
    advance(0.5);

    EXPECT_TRUE(pages->asked.empty());
    EXPECT_EQ(carousel->currentPage(), 0);
    EXPECT_EQ(carousel->scrollView()->contentOffset(), (Point{kW, 0}));
    EXPECT_TRUE(taps_->pages.empty());

    // A datasource that loses its pages leaves its views, which then report nothing.
    auto shrinking = std::make_shared<Pages>(3);
    auto other = addCarousel(shrinking);
    shrinking->count = 0;
    other->reloadData();
    input_->tap({kOrigin.x + 150, kOrigin.y + 50});
    advance(0.5);
    EXPECT_TRUE(taps_->pages.empty());
}

// The current page 4 no longer exists once the count drops to 2, so the reload falls back to page
// 0 and asks for 1, 0, 1.
TEST_F(CycleScrollViewTest, ADatasourceThatShrinksIsNotAskedForAPageItNoLongerHas)
{
    auto pages = std::make_shared<Pages>(5);
    auto carousel = addCarousel(pages, 4);
    pages->count = 2;
    pages->asked.clear();
    carousel->reloadData();
    EXPECT_THAT(pages->asked, ElementsAre(1, 0, 1));
    EXPECT_EQ(carousel->pageControl()->numberOfPages(), 2);
}

TEST_F(CycleScrollViewTest, ATapOnThePageReportsTheCurrentPage)
{
    auto pages = std::make_shared<Pages>(5);
    auto carousel = addCarousel(pages);
    input_->tap({kOrigin.x + 150, kOrigin.y + 50});
    advance(0.5);
    flick(true);
    flick(true);
    // Two flicks on from page 0, so this tap reports 2; a point near the corner counts as well as
    // one near the middle.
    input_->tap({kOrigin.x + 20, kOrigin.y + 20});
    advance(0.5);
    EXPECT_THAT(taps_->pages, ElementsAre(0, 2));

    // A delegate that drops the carousel while it is told.
    taps_->onTap = [](CycleScrollView& csView) { csView.removeFromSuperview(); };
    std::weak_ptr<CycleScrollView> weak = carousel;
    // Leaves the carousel to the window, so the removal inside the callback releases it while its
    // own tap is being reported. The expired weak pointer shows that nothing else holds on to it.
    carousel.reset();
    input_->tap({kOrigin.x + 150, kOrigin.y + 50});
    advance(0.5);
    EXPECT_THAT(taps_->pages, ElementsAre(0, 2, 2));
    EXPECT_TRUE(weak.expired());

    // Without a delegate nothing is told.
    auto quiet = addCarousel(pages);
    quiet->setDelegate({});
    input_->tap({kOrigin.x + 150, kOrigin.y + 50});
    advance(0.5);
    EXPECT_EQ(taps_->pages.size(), 3u);
}

TEST_F(CycleScrollViewTest, TheCarouselKeepsNeitherItsDatasourceNorItsDelegate)
{
    auto pages = std::make_shared<Pages>(3);
    auto carousel = addCarousel(pages);
    std::weak_ptr<Pages> weakPages = pages;
    std::weak_ptr<Taps> weakTaps = taps_;
    // The carousel was given both objects and is still alive, so their expiry shows that it does
    // not own them.
    pages.reset();
    taps_.reset();
    EXPECT_TRUE(weakPages.expired());
    EXPECT_TRUE(weakTaps.expired());
    // Paging on without them asks nobody and shows nothing.
    carousel->scrollView()->setContentOffset({2 * kW, 0});
    // The index still goes from 0 to 1 although the datasource is gone, while the views are
    // dropped.
    EXPECT_EQ(carousel->currentPage(), 1);
    EXPECT_TRUE(carousel->curViews().empty());
    input_->tap({kOrigin.x + 150, kOrigin.y + 50});
    advance(0.5);
}

// --- The home page as the datasource: the caption rule -----------------------

std::vector<std::shared_ptr<IndexSlideModel>> slides(int count)
{
    std::vector<std::shared_ptr<IndexSlideModel>> list;
    for (int i = 0; i < count; ++i) {
        auto slide = std::make_shared<IndexSlideModel>();
        slide->slideId = static_cast<uint32_t>(i + 1);
        slide->intro = "slide " + std::to_string(i);
        list.push_back(slide);
    }
    return list;
}

struct CaptionCase {
    int slides;
    std::string moves;  // f forward, b back
    std::string caption;
};

// Plays the moves on a fresh home page and compares the caption. With 5 slides, ffb goes to 1, 2
// and back to 1; with 2, f and b both end on slide 1. Each load asks for three pages, so the
// caption must follow the middle one and not the last one asked for.
TEST_F(CycleScrollViewTest, TheHomePagesCaptionIsAlwaysTheSlideInTheMiddle)
{
    for (const auto& c : {CaptionCase{0, "", ""}, CaptionCase{0, "fb", ""}, CaptionCase{1, "", "slide 0"},
             CaptionCase{1, "f", "slide 0"}, CaptionCase{1, "b", "slide 0"}, CaptionCase{2, "", "slide 0"},
             CaptionCase{2, "f", "slide 1"}, CaptionCase{2, "ff", "slide 0"}, CaptionCase{2, "b", "slide 1"},
             CaptionCase{5, "", "slide 0"}, CaptionCase{5, "b", "slide 4"}, CaptionCase{5, "bb", "slide 3"},
             CaptionCase{5, "ffff", "slide 4"}, CaptionCase{5, "fffff", "slide 0"},
             CaptionCase{5, "ffb", "slide 1"}}) {
        SCOPED_TRACE(testing::Message() << c.slides << " slides, moves \"" << c.moves << "\"");
        auto home = View::create<MagazineSelectionView>({0, 0, 320, 380});
        window_->addSubview(home);
        home->getIndexSlidePictureSuccessed(slides(c.slides));
        const auto& carousel = home->lunboScrollView();
        ASSERT_TRUE(carousel);
        for (char move : c.moves) {
            const auto& scroll = carousel->scrollView();
            // Without animation the page change finishes inside this call, so the next move starts
            // from the middle again.
            scroll->setContentOffset({move == 'f' ? 2 * kW : 0, 0});
        }
        EXPECT_EQ(carousel->titleLabel()->text(), c.caption);
        if (c.slides > 0) {
            EXPECT_EQ("slide " + std::to_string(carousel->currentPage()), c.caption);
        }
        home->removeFromSuperview();
    }
}

TEST_F(CycleScrollViewTest, TheHomePageAnswersAPageItDoesNotHaveWithAnEmptyPage)
{
    auto home = View::create<MagazineSelectionView>({0, 0, 320, 380});
    home->getIndexSlidePictureSuccessed(slides(2));
    const auto& caption = home->lunboScrollView()->titleLabel();
    // A marker text: an index outside 0 to 1 must hand back a page without touching the caption.
    caption->setText("kept");
    for (int index : {-1, 2, 7}) {
        auto page = home->pageAtIndex(index);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->frame(), MagazineSelectionView::kSlidePictureFrame);
        EXPECT_EQ(caption->text(), "kept");
    }
}

}  // namespace
