#include "platform/graphics/DrawingContext.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageCurlView.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "tests/support/UiTestSupport.h"

#include <gmock/gmock.h>

using namespace platform;
using namespace testsupport;
using ::testing::ElementsAre;

namespace {

std::vector<std::string> events;

// One page: a coloured sheet with its number, telling when it shows.
class Page : public ViewController {
public:
    explicit Page(int number)
        : number(number)
    {
    }
    void viewDidLoad() override
    {
        static const Color colours[] = {Color::rgb255(200, 60, 50), Color::rgb255(40, 110, 190),
            Color::rgb255(60, 160, 80), Color::rgb255(220, 170, 40)};
        view()->setBackgroundColor(Color::rgb255(250, 248, 240));
        auto band = View::create<View>({20, 20, 280, 150});
        band->setBackgroundColor(colours[number % 4]);
        view()->addSubview(band);
        auto label = View::create<Label>({20, 200, 280, 40});
        label->setText("第" + std::to_string(number + 1) + "页");
        label->setTextColor(Color::blackColor());
        label->setBackgroundColor(Color::clearColor());
        label->setTextAlignment(TextAlignment::Center);
        label->setFont(Font::boldSystemFont(28));
        view()->addSubview(label);
    }
    void viewWillAppear(bool) override { events.push_back("will appear " + std::to_string(number)); }
    void viewDidAppear(bool) override { events.push_back("did appear " + std::to_string(number)); }
    void viewWillDisappear(bool) override { events.push_back("will disappear " + std::to_string(number)); }
    void viewDidDisappear(bool) override { events.push_back("did disappear " + std::to_string(number)); }
    int number;
};

// The book: a new page made every time one is asked for, as a reader's
// page stack does, and none beyond either end.
class Book : public PageViewControllerDataSource, public PageViewControllerDelegate {
public:
    explicit Book(int pages)
        : pages_(pages)
    {
    }
    std::shared_ptr<ViewController> make(int number)
    {
        if (number < 0 || number >= pages_)
            return nullptr;
        return ViewController::create<Page>({}, number);
    }
    std::shared_ptr<ViewController> pageViewControllerViewControllerBeforeViewController(PageViewController&,
        ViewController& page) override
    {
        int number = static_cast<Page&>(page).number;
        events.push_back("before " + std::to_string(number));
        return make(number - 1);
    }
    std::shared_ptr<ViewController> pageViewControllerViewControllerAfterViewController(PageViewController&,
        ViewController& page) override
    {
        int number = static_cast<Page&>(page).number;
        events.push_back("after " + std::to_string(number));
        return make(number + 1);
    }
    void pageViewControllerDidFinishAnimating(PageViewController&, bool finished,
        const std::vector<std::shared_ptr<ViewController>>& previous, bool completed) override
    {
        events.push_back(std::string("finished ") + (finished ? "yes" : "no") + " from " +
            std::to_string(static_cast<Page&>(*previous.at(0)).number) + (completed ? " completed" : " given up"));
    }

private:
    int pages_;
};

// A screen that holds the page controller below a 40-point title band and
// takes its recognisers over, refusing taps at the band's two ends.
class Reader : public ViewController, public GestureRecognizerDelegate {
public:
    void viewDidLoad() override
    {
        view()->setBackgroundColor(Color::white(0.2));
        pages = ViewController::create<PageViewController>({}, PageViewControllerTransitionStyle::PageCurl,
            PageViewControllerNavigationOrientation::Horizontal, PageViewControllerSpineLocation::Min);
        pages->setDataSource(book);
        pages->setDelegate(book);
        pages->view()->setFrame(view()->bounds());
        pages->setViewControllers({book->make(0)}, PageViewControllerNavigationDirection::Forward, false);
        addChildViewController(pages);
        pages->view()->setFrame({0, 40, 320, 420});
        view()->addSubview(pages->view());
        pages->didMoveToParentViewController(this);
        for (const auto& r : pages->gestureRecognizers()) {
            view()->addGestureRecognizer(r);
            r->setDelegate(weakAs<GestureRecognizerDelegate>());
        }
    }
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& r, const Touch& touch) override
    {
        if (!dynamic_cast<TapGestureRecognizer*>(&r))
            return true;
        Point p = touch.locationInView(view().get());
        return !(p.y < 40 && (p.x < 85 || p.x > 250));
    }
    int shown() const { return static_cast<Page&>(*pages->viewControllers().at(0)).number; }

    std::shared_ptr<Book> book = std::make_shared<Book>(4);
    std::shared_ptr<PageViewController> pages;
};

class PageViewControllerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        events.clear();
        reader_ = ViewController::create<Reader>();
        window_->setRootViewController(reader_);
        events.clear();
    }
    void TearDown() override
    {
        window_->setRootViewController(nullptr);
        reader_.reset();
        UiTest::TearDown();
    }
    // Lets a turn run to its end.
    void settle() { advance(PageViewController::kTurnDuration + 0.1); }
    std::vector<std::string> asked() const
    {
        std::vector<std::string> calls;
        for (const auto& e : events)
            if (e.rfind("before", 0) == 0 || e.rfind("after", 0) == 0)
                calls.push_back(e);
        return calls;
    }

    std::shared_ptr<Reader> reader_;
};

TEST_F(PageViewControllerTest, TurnsAskTheDataSourceForTheNeighbourOnTheirWay)
{
    input_->tap({250, 300});  // right half: forward
    EXPECT_TRUE(reader_->pages->isTurning());
    settle();
    EXPECT_EQ(reader_->shown(), 1);
    input_->tap({60, 300});  // left half: back
    settle();
    EXPECT_EQ(reader_->shown(), 0);
    input_->drag({300, 300}, {20, 280});  // leftwards: forward
    settle();
    EXPECT_EQ(reader_->shown(), 1);
    input_->drag({40, 300}, {300, 300});  // rightwards: back
    settle();
    EXPECT_EQ(reader_->shown(), 0);
    // Nothing before the first page: no turn.
    input_->tap({60, 300});
    EXPECT_FALSE(reader_->pages->isTurning());
    settle();
    EXPECT_EQ(reader_->shown(), 0);
    EXPECT_THAT(asked(), ElementsAre("after 0", "before 1", "after 0", "before 1", "before 0"));
    // The page shown is the only child, its view the only page view.
    EXPECT_EQ(reader_->pages->childViewControllers().size(), 1u);
    EXPECT_EQ(reader_->pages->view()->subviews().size(), 1u);
}

TEST_F(PageViewControllerTest, AnAbandonedTurnKeepsThePageShownAndAsksNothingMore)
{
    auto first = reader_->pages->viewControllers().at(0);
    // A short, slow drag, let go: the page falls back.
    input_->drag({300, 300}, {250, 300}, 0.8, 20);
    EXPECT_TRUE(reader_->pages->isTurning());
    settle();
    EXPECT_FALSE(reader_->pages->isTurning());
    EXPECT_EQ(reader_->pages->viewControllers().at(0), first);
    EXPECT_THAT(asked(), ElementsAre("after 0"));
    EXPECT_EQ(reader_->pages->childViewControllers().size(), 1u);
    EXPECT_THAT(events, ElementsAre("after 0", "will appear 1", "will disappear 0", "will disappear 1",
                            "will appear 0", "did disappear 1", "did appear 0", "finished yes from 0 given up"));

    // Moving back as it is let go gives up even a long drag.
    events.clear();
    input_->down(1, {300, 300});
    for (int i = 1; i <= 10; ++i) {
        input_->move(1, {300.0 - 25 * i, 300});
        advance(0.02);
    }
    for (int i = 1; i <= 4; ++i) {
        input_->move(1, {50.0 + 30 * i, 300});
        advance(0.01);
    }
    input_->up(1, {170, 300});
    settle();
    EXPECT_EQ(reader_->shown(), 0);
    EXPECT_THAT(asked(), ElementsAre("after 0"));

    // A quick flick completes even a short drag.
    events.clear();
    input_->drag({300, 300}, {240, 300}, 0.05, 3);
    settle();
    EXPECT_EQ(reader_->shown(), 1);
    EXPECT_EQ(events.back(), "finished yes from 0 completed");
}

TEST_F(PageViewControllerTest, TheScreenThatTookTheRecognisersDecidesWhichTapsTurn)
{
    input_->tap({250, 300});
    settle();
    ASSERT_EQ(reader_->shown(), 1);
    events.clear();
    // In the title band, outside the pages' view: its ends are refused...
    input_->tap({60, 20});
    input_->tap({300, 20});
    settle();
    EXPECT_TRUE(asked().empty());
    // ...its middle turns (the left half: back).
    input_->tap({150, 20});
    settle();
    EXPECT_THAT(asked(), ElementsAre("before 1"));
    EXPECT_EQ(reader_->shown(), 0);
}

TEST_F(PageViewControllerTest, PagesSetInCodeTurnWithoutAskingTheDataSource)
{
    auto third = reader_->book->make(2);
    bool done = false;
    reader_->pages->setViewControllers({third}, PageViewControllerNavigationDirection::Forward, true,
        [&](bool finished) { done = finished; });
    EXPECT_TRUE(reader_->pages->isTurning());
    EXPECT_FALSE(done);
    settle();
    EXPECT_TRUE(done);
    EXPECT_EQ(reader_->pages->viewControllers().at(0), third);

    reader_->pages->setViewControllers({reader_->book->make(0)}, PageViewControllerNavigationDirection::Reverse, false);
    EXPECT_FALSE(reader_->pages->isTurning());
    EXPECT_EQ(reader_->shown(), 0);
    EXPECT_TRUE(asked().empty());
    // No delegate report for turns made in code.
    for (const auto& e : events)
        EXPECT_EQ(e.rfind("finished", 0), std::string::npos) << e;
}

TEST_F(PageViewControllerTest, MidTurnTheCurlShowsBothPages)
{
    // The pages' view lies 60 points down the window. A finger takes the top
    // corner and holds it down and to the left.
    const double top = 60;
    input_->down(1, {300, top + 80});
    for (int i = 1; i <= 10; ++i) {
        input_->move(1, {300.0 - 15 * i, top + 80 + 6.0 * i});
        advance(0.03);
    }
    ASSERT_TRUE(reader_->pages->isTurning());
    auto curl = reader_->pages->curlView();
    ASSERT_TRUE(curl);
    EXPECT_EQ(curl->corner(), (Point{320, 0}));
    EXPECT_GT(curl->progress(), 0.1);
    EXPECT_LT(curl->progress(), 0.5);
    render();
    keepPng("page-view-controller-mid-turn");
    // The first page's red band where it still lies flat...
    uint32_t first = pixel(60, top + 100);
    EXPECT_GT(red(first), 150);
    EXPECT_LT(blue(first), 100);
    // ...the second page's blue band where the corner came away...
    uint32_t second = pixel(290, top + 100);
    EXPECT_GT(blue(second), 130);
    EXPECT_LT(red(second), 100);
    // ...and between them the back of the sheet, light paper over the red band.
    uint32_t back = pixel(194, top + 39);
    EXPECT_GT(blue(back), 150);
    EXPECT_LT(red(back) - blue(back), 60);

    input_->up(1, {150, top + 140});
    settle();
}

}  // namespace
