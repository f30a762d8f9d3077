/*
 * Checks the recommendations page with its carousel, featured blocks and advertisement. Tests of
 * the whole path open a category on the sample server and look at the screen that a tap brings up.
 * Tests of odd replies feed a standalone page by hand through getMcategoryRecommendsSuccessed, and
 * the issues it opens are collected in issues_ instead of being shown. Addresses meant for outside
 * the app land in opened_. The clock moves by advance, while replies are awaited with waitFor, so
 * the steps of the carousel can be placed to a fraction of a second.
 */
#include "platform/core/Settings.h"
#include "platform/core/UrlOpener.h"
#include "platform/media/RemoteImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SyntheticInput.h"
#include "storefront/MagezineDetailViewController.h"
#include "storefront/MainViewController.h"
#include "storefront/SubCategoryView.h"
#include "storefront/SubCategoryViewController.h"
#include "storefront/WebViewController.h"
#include "tests/storefront/CategoryTestSupport.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

using namespace platform;
using namespace categorytest;
using nlohmann::json;

namespace {

// What the interface file shows in a featured block before the reply.
constexpr const char* kFileName = "精选杂志";
// Finding these texts after a reply means that the reply left the block alone.
constexpr const char* kFilePeriod = "敬请期待";

// The issues a page opens through its delegate.
class OpenedIssues : public SubCategoryViewDelegate {
public:
    // Notes the id and opens nothing, so a test can compare a whole run of taps, in order, without
    // leaving the page.
    void changeViewControllerWithMagID(uint32_t magID) override { opened.push_back(magID); }
    std::vector<uint32_t> opened;
};

// The parts are taken by value, so a page can be fed its own arrays again: the model holds copies,
// not the data the page is about to replace.
std::shared_ptr<McategoryRecommendsModel> recommends(json top, json middle, json bottom)
{
    auto model = std::make_shared<McategoryRecommendsModel>();
    model->topArray = std::move(top);
    model->middleArray = std::move(middle);
    model->bottomDic = std::move(bottom);
    return model;
}

class SubCategoryViewTest : public CategoryTest {
protected:
    void SetUp() override
    {
        CategoryTest::SetUp();
        // Catches the addresses here, so a test can compare them and no browser is needed.
        UrlOpener::setHandler([this](const std::string& url) {
            opened_.push_back(url);
            return true;
        });
    }

    std::shared_ptr<SubCategoryView> open(uint32_t category, const std::string& name)
    {
        screen_ = openCategory(category, name);
        // Null if the category did not open, so callers assert before use.
        return screen_ ? screen_->subCategoryView() : nullptr;
    }
    // A page from the interface file, told nothing from the server: what a
    // test feeds it is all it has.
    std::shared_ptr<SubCategoryView> standalonePage()
    {
        auto loaded = InterfaceFile::load(SubCategoryView::InterfaceName, nullptr);
        EXPECT_TRUE(loaded) << loaded.error();
        auto page = loaded.first<SubCategoryView>();
        if (page)
            page->setDelegate(issues_);
        return page;
    }
    void expectBlock(const SubCategoryView& page, int n, const std::string& name, const std::string& period)
    {
        SCOPED_TRACE(testing::Message() << "block " << n);
        // A block has labels in both layouts. A reply must fill the two alike, whichever is on
        // screen, so both are compared.
        EXPECT_EQ(page.upLabel(n)->text(), name);
        EXPECT_EQ(page.upLabelView2(n)->text(), name);
        EXPECT_EQ(page.downLabel(n)->text(), period);
        EXPECT_EQ(page.downLabelView2(n)->text(), period);
    }
    // Part of a path is enough to match: the bare kSlideClicks counts the records of slides 11 and
    // 12 together.
    size_t records(const std::string& path) { return server_->log().count(path); }

    std::shared_ptr<SubCategoryViewController> screen_;
    // Held by the fixture so that the delegate lasts through the test, whatever hold the page has
    // on it.
    std::shared_ptr<OpenedIssues> issues_ = std::make_shared<OpenedIssues>();
    std::vector<std::string> opened_;
};

TEST_F(SubCategoryViewTest, ShowsTheSlidesTheFeaturedMagazinesAndTheAdvertisement)
{
    launch();
    auto page = open(1, "时尚");
    ASSERT_TRUE(page);
    const auto& carousel = page->lunboScrollView();
    auto* container = carousel->superview();
    ASSERT_TRUE(container);
    EXPECT_EQ(container->superview(), page.get());
    EXPECT_EQ(container->frame(), Rect(3, 2, 314, 136));
    EXPECT_EQ(container->backgroundColor(), Color::whiteColor());
    EXPECT_EQ(container->layer().borderWidth(), 1);
    EXPECT_EQ(container->layer().borderColor(), Color::rgb255(199, 199, 199, 0.9));
    unsigned flexible = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    EXPECT_EQ(container->autoresizingMask(), flexible);
    EXPECT_EQ(carousel->autoresizingMask(), flexible);
    // Inset by 3 and 2 points on either side of its container: 314 - 6 = 308 and 136 - 4 = 132.
    EXPECT_EQ(carousel->frame(), Rect(3, 2, 308, 132));
    // The current slide is the middle of the carousel's views, one width in, which is why the
    // scroll view rests at an offset of one width and not at 0.
    EXPECT_EQ(carousel->curViews()[1]->frame(), Rect(308, 0, 308, 130));
    EXPECT_EQ(carousel->pageControl()->numberOfPages(), 3);
    EXPECT_EQ(carousel->titleLabel()->text(), "霓裳志八月号：夏末的轻盈衣橱");

    // The four featured issues, in both layouts.
    expectBlock(*page, 1, "霓裳志", "2013年第8期");
    expectBlock(*page, 2, "型格周刊", "2013年第33期");
    expectBlock(*page, 4, "霓裳志", "2013年第7期");
    EXPECT_EQ(page->imageViewDown()->imageURL(), server_->baseUrl() + "/pictures/ad/1.jpg");
}

TEST_F(SubCategoryViewTest, TheCarouselMovesFiveSecondsAfterTheReplyAndEveryFiveSecondsOn)
{
    launch();
    auto page = open(3, "科技");
    ASSERT_TRUE(page);
    const auto& carousel = page->lunboScrollView();
    const auto& scroll = carousel->scrollView();
    double w = carousel->frame().width();
    // The reply came in real time; the virtual clock still stands where it came.
    advance(4);
    EXPECT_EQ(carousel->currentPage(), 0);
    EXPECT_EQ(scroll->contentOffset(), (Point{w, 0}));
    // Completes the five seconds; the extra 0.35 lets the slide's movement finish before the page
    // is read.
    advance(1 + 0.35);
    EXPECT_EQ(carousel->currentPage(), 1);
    EXPECT_EQ(carousel->titleLabel()->text(), "夏季数码展：现场直击新品发布");
    advance(5);
    EXPECT_EQ(carousel->currentPage(), 2);
    advance(5);
    // The third step goes round from the last slide to the first, and the scroll view is back at
    // its resting offset.
    EXPECT_EQ(carousel->currentPage(), 0);
    EXPECT_EQ(scroll->contentOffset(), (Point{w, 0}));

    // The same reply again keeps the one carousel and one step every five seconds.
    advance(2);
    // Comes 17.35 seconds after the first reply, between the steps at 15 and 20.
    page->getMcategoryRecommendsSuccessed(recommends(page->arraySlider(), page->arrayMiddle(), page->dictionaryDetail()));
    EXPECT_EQ(page->lunboScrollView(), carousel);
    // Now at 21.35 seconds. A timer left from the first reply would have stepped at 20, so still
    // being on page 0 shows that the five seconds began anew with the second reply.
    advance(4);
    EXPECT_EQ(carousel->currentPage(), 0);
    advance(1 + 0.35);
    EXPECT_EQ(carousel->currentPage(), 1);
    // Now at 27.2 seconds, just short of the step due at 27.35. An old timer running beside the
    // new one would have moved the carousel again by now.
    advance(4.5);
    EXPECT_EQ(carousel->currentPage(), 1);
}

struct LayoutCase {
    const char* screen;
    const char* scale;
    // True for the 568-point screen at scale 2 and false for the same screen at scale 1, so height
    // alone does not choose the layout. The page is 472 points high in both cases.
    bool fourInch;
    double pageHeight;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.screen << "@" << c.scale; }

class SubCategoryLayoutTest : public SubCategoryViewTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(SubCategoryLayoutTest, TheFeaturedBlocksOfTheScreenShowTheOthersWaitAside)
{
    const auto& c = GetParam();
    // Both settings must be in place before launch(), as the layout depends on them.
    Settings::shared().set("screen", c.screen);
    Settings::shared().set("screen_scale", c.scale);
    launch();
    EXPECT_EQ(SubCategoryView::isFourInchScreen(), c.fourInch);
    auto page = open(2, "财经");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->frame().height(), c.pageHeight);
    // Both layouts exist on any screen; the one not in use is parked a full width to the right.
    const auto& shown = c.fourInch ? page->middleView2() : page->middleView1();
    const auto& aside = c.fourInch ? page->middleView1() : page->middleView2();
    EXPECT_EQ(shown->frame().x(), 0);
    EXPECT_EQ(aside->frame().x(), 320);
    // The parked layout lies where the titles page begins in the pager, at 320, so without
    // clipping it would show there.
    EXPECT_TRUE(page->clipsToBounds());
    // Everything shown lies inside the page: the carousel, the featured
    // block and, under it, the advertisement at the bottom.
    Rect ad = page->imageViewDown()->convertRectToView(page->imageViewDown()->bounds(), page.get());
    EXPECT_GT(ad.minY(), shown->frame().maxY());
    EXPECT_LE(ad.maxY(), c.pageHeight);
    // The carousel's container ends at 2 + 136 = 138, and the featured block must start below
    // that.
    EXPECT_GT(shown->frame().minY(), 138);
    ASSERT_TRUE(waitFor([&] {
        auto* slide = dynamic_cast<RemoteImageView*>(page->lunboScrollView()->curViews()[1].get());
        auto* picture = page->imageViewDown().get();
        return slide && !slide->isLoading() && !picture->isLoading() && picture->image() != picture->placeholderImage();
    }));
    render();
    keepPng(std::string("category-layout-") + c.screen + "@" + c.scale);
}

INSTANTIATE_TEST_SUITE_P(Screens, SubCategoryLayoutTest,
    testing::Values(LayoutCase{"320x480", "2", false, 384}, LayoutCase{"320x568", "2", true, 472},
        LayoutCase{"320x568", "1", false, 472}),
    [](const testing::TestParamInfo<LayoutCase>& info) {
        // The scale has to be in the name: two cases share 320x568, and GoogleTest needs the names
        // to differ.
        return std::string("screen") + info.param.screen + "scale" + info.param.scale;
    });

TEST_F(SubCategoryViewTest, ASlideIsRecordedThenOpensItsIssueOrItsLink)
{
    launch();
    auto page = open(1, "时尚");
    ASSERT_TRUE(page);
    const auto& carousel = page->lunboScrollView();

    // Slide 1 is an issue.
    tapAt(*carousel, {150, 60});
    auto detail = top<MagezineDetailViewController>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->magId(), 1008u);
    // The record is sent on its own and may arrive after the detail screen is up, so it is waited
    // for. It carries the slide's id, 11, not the issue's, 1008.
    ASSERT_TRUE(waitFor([&] { return records(std::string(kSlideClicks) + "11") == 1; }));
    navigation().popViewControllerAnimated(false);
    advance(0.5);

    // Slide 2 is a web page.
    carousel->scrollView()->setContentOffset({2 * carousel->frame().width(), 0});
    // Two widths in is the place of the view after the current one. Reaching it makes the next
    // slide current without waiting for the timer.
    EXPECT_EQ(carousel->currentPage(), 1);
    tapAt(*carousel, {150, 60});
    auto web = top<WebViewController>();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->urlString(), server_->baseUrl() + "/pages/design-week.html");
    ASSERT_TRUE(waitFor([&] { return records(std::string(kSlideClicks) + "12") == 1; }));
    // Two taps, two records: neither was sent twice, and moving the carousel by hand sent none.
    EXPECT_EQ(records(kSlideClicks), 2u);
}

TEST_F(SubCategoryViewTest, TheAdvertisementIsRecordedThenOpensItsTargetByItsType)
{
    launch();
    struct Case {
        // Each case sets either page or issue, never both, and the branch below goes by page.
        uint32_t category;
        const char* name;
        std::optional<std::string> page;  // opened outside the app
        std::optional<uint32_t> issue;    // opened inside
    };
    for (const auto& c : {Case{1, "时尚", "ad-autumn", std::nullopt}, Case{2, "财经", std::nullopt, 2023u},
             Case{3, "科技", "tech-expo", std::nullopt}, Case{4, "生活", std::nullopt, 4032u}}) {
        SCOPED_TRACE(c.name);
        // Emptied for each category, since the handler goes on adding to the same list.
        opened_.clear();
        auto page = open(c.category, c.name);
        ASSERT_TRUE(page);
        tapAt(*page->imageViewDown(), {150, 45});
        std::string record = std::string(kAdClicks) + std::to_string(c.category);
        ASSERT_TRUE(waitFor([&] { return records(record) == 1; }));
        if (c.page) {
            EXPECT_EQ(opened_, std::vector<std::string>{server_->baseUrl() + "/pages/" + *c.page + ".html"});
            // The address opens outside the app, so the category screen must still be on top.
            EXPECT_EQ(top<SubCategoryViewController>(), screen_);
        } else {
            EXPECT_TRUE(opened_.empty());
            auto detail = top<MagezineDetailViewController>();
            ASSERT_TRUE(detail);
            EXPECT_EQ(detail->magId(), *c.issue);
        }
        // Let go before the pop so that the old screen can end before the next category opens.
        screen_.reset();
        popToMain();
    }
}

TEST_F(SubCategoryViewTest, TapsBeforeTheReplyOrAfterAFailureDoNothing)
{
    // Long enough that the first round, which advances about eleven seconds in all, runs without a
    // reply.
    server_->switches().setDelay(30, kRecommends);
    launch();
    // The order matters: the first round relies on the delay set before launch, and the second
    // takes it away and makes the server fail instead.
    for (bool failed : {false, true}) {
        SCOPED_TRACE(failed ? "after a failure" : "before the reply");
        if (failed) {
            server_->switches().setDelay(0, kRecommends);
            server_->switches().setServerError(true, kRecommends);
        }
        MainCategoryModel model;
        model.mcategoryid = 2;
        model.mname = "财经";
        mainScreen()->changeViewController(model);
        advance(0.5);
        auto screen = top<SubCategoryViewController>();
        ASSERT_TRUE(screen);
        auto page = screen->subCategoryView();
        if (failed) {
            // The first round's request is already in the log, so the second entry is this
            // round's. settle() then gives the failure time to reach the page.
            ASSERT_TRUE(waitFor([&] { return server_->log().count(kRecommends) >= 2; }));
            settle();
        }
        tapAt(*page->imageViewDown(), {150, 45});
        auto* featured = views::withText(*page->middleView1(), kFileName);
        ASSERT_TRUE(featured);
        tapView(*featured);
        tapAt(*page, {150, 60});  // where the slides would be
        // Over two carousel periods, so a timer started without a reply would have had time to
        // act.
        advance(11);
        EXPECT_FALSE(page->lunboScrollView());
        EXPECT_EQ(top<SubCategoryViewController>(), screen);
        EXPECT_TRUE(opened_.empty());
        EXPECT_FALSE(page->adClickInterface());
        expectBlock(*page, 1, kFileName, kFilePeriod);
        if (failed) {
            render();
            keepPng("category-recommends-failed");
        }
        popToMain();
    }
    settle();
    // Checked at the very end, after settling, so that a record sent late by either round would
    // still be found.
    EXPECT_EQ(records(kAdClicks), 0u);
    EXPECT_EQ(records(kSlideClicks), 0u);
}

TEST_F(SubCategoryViewTest, ValuesOfTheWrongTypeCountAsMissing)
{
    launch();
    auto page = standalonePage();
    ASSERT_TRUE(page);
    // Feeds each part a mixture of wrong types: a bare number among the slides, a string among the
    // magazines, and an advertisement with no usable field.
    page->getMcategoryRecommendsSuccessed(recommends(
        json::parse(R"([7, {"type": "magazine", "id": null, "slide_id": "31", "image": 5, "intro": 9},
                         {"type": "magazine", "id": "1024", "slide_id": 12.7, "intro": "第三张"}])"),
        json::parse(R"([{"name": 12, "period": null, "id": "1007"}, "x", {"name": "之后", "id": "2023"}])"),
        json::parse(R"({"type": 5, "target": [1], "aid": "x"})")));
    const auto& carousel = page->lunboScrollView();
    ASSERT_TRUE(carousel);
    // The unreadable first entry still takes a place, so the indexes of the slides match those of
    // the reply.
    EXPECT_EQ(page->numberOfPages(), 3);
    // The current page is slide 0, captioned with its own (missing) intro.
    EXPECT_EQ(carousel->titleLabel()->text(), "");

    // The first block has neither a text name nor a period; the second entry
    // cannot be read, so the blocks from it on keep the file's texts. A tap
    // goes by the entries: the second opens nothing, the third its issue.
    expectBlock(*page, 1, "", "");
    expectBlock(*page, 2, kFileName, kFilePeriod);
    expectBlock(*page, 3, kFileName, kFilePeriod);
    page->button1Clicked();
    page->button2Clicked();
    page->button3Clicked();
    page->button4Clicked();
    // Four taps give two ids: the second entry is a bare string and there is no fourth.
    EXPECT_EQ(issues_->opened, (std::vector<uint32_t>{1007, 2023}));
    issues_->opened.clear();

    // A slide that is no object does nothing; one without an id is recorded only.
    page->didClickPage(*carousel, 0);
    EXPECT_FALSE(page->slideClickInterface());
    page->didClickPage(*carousel, 1);
    ASSERT_TRUE(page->slideClickInterface());
    // An id written as text is accepted, and the record goes out although the slide has no issue
    // to open.
    EXPECT_EQ(page->slideClickInterface()->interfaceUrl(), server_->baseUrl() + kSlideClicks + "31");
    page->didClickPage(*carousel, 2);
    // A fractional id loses its fraction: 12.7 is recorded as 12.
    EXPECT_EQ(page->slideClickInterface()->interfaceUrl(), server_->baseUrl() + kSlideClicks + "12");
    EXPECT_EQ(issues_->opened, std::vector<uint32_t>{1024});
    // The standalone page hands its issues to issues_, so nothing has been pushed over the main
    // screen.
    EXPECT_EQ(navigation().viewControllers().size(), 1u);

    // An advertisement of no known type, whose target is no id and whose aid no number.
    page->imageBackButton();
    EXPECT_FALSE(page->adClickInterface());
    EXPECT_EQ(issues_->opened.size(), 1u);
    // An outside advertisement whose target is no text.
    page->getMcategoryRecommendsSuccessed(recommends(json::array(), json::array(),
        json::parse(R"({"type": "advertise", "target": 42, "aid": -3, "image": ["no"]})")));
    page->imageBackButton();
    ASSERT_TRUE(page->adClickInterface());
    // The negative number keeps its sign on the way into the address. The tap is recorded even
    // though there is no address to open.
    EXPECT_EQ(page->adClickInterface()->interfaceUrl(), server_->baseUrl() + kAdClicks + "-3");
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(page->imageViewDown()->imageURL(), "");
    // No advertisement at all, and blocks that are no lists.
    page->getMcategoryRecommendsSuccessed(recommends(json(), json("middle"), json()));
    // Kept for comparison: the same object after the tap means that no new record was begun.
    auto record = page->adClickInterface();
    page->imageBackButton();
    EXPECT_EQ(page->adClickInterface(), record);
    // The empty reply replaces the earlier one: the three slides are gone, and button 1 no longer
    // opens 1007.
    EXPECT_EQ(page->numberOfPages(), 0);
    page->button1Clicked();
    EXPECT_EQ(issues_->opened.size(), 1u);
}

TEST_F(SubCategoryViewTest, TwoFeaturedMagazinesFillTwoBlocksAndMoreThanFourAreLeftOut)
{
    launch();
    auto two = standalonePage();
    ASSERT_TRUE(two);
    two->getMcategoryRecommendsSuccessed(recommends(json::array(),
        json::parse(R"([{"id": "11", "name": "一", "period": "第1期"}, {"id": "12", "name": "二", "period": "第2期"}])"),
        json::object()));
    expectBlock(*two, 1, "一", "第1期");
    expectBlock(*two, 2, "二", "第2期");
    expectBlock(*two, 3, kFileName, kFilePeriod);
    expectBlock(*two, 4, kFileName, kFilePeriod);
    // The empty blocks are tapped first, so an id from either would stand before the 12.
    two->button3Clicked();
    two->button4Clicked();
    two->button2Clicked();
    EXPECT_EQ(issues_->opened, std::vector<uint32_t>{12});

    issues_->opened.clear();
    auto six = standalonePage();
    ASSERT_TRUE(six);
    json middle = json::array();
    for (int n = 1; n <= 6; ++n)
        middle.push_back({{"id", std::to_string(20 + n)}, {"name", "第" + std::to_string(n)}, {"period", "期"}});
    // The six entries carry ids 21 to 26, of which the first four have a block.
    six->getMcategoryRecommendsSuccessed(recommends(json::array(), middle, json::object()));
    expectBlock(*six, 4, "第4", "期");
    // There is no fifth block, so asking for its label gives null.
    EXPECT_FALSE(six->upLabel(5));
    six->button4Clicked();
    six->button1Clicked();
    // Listed in the order of the taps, block 4 (20 + 4) before block 1 (20 + 1).
    EXPECT_EQ(issues_->opened, (std::vector<uint32_t>{24, 21}));
}

}  // namespace
