/*
 * Checks the magazine home page: its slide carousel, cover grid, buttons, click records and
 * auto-advance. Some tests mount the page in the launched app and wait for the server's two
 * independent answers; others create a bare page and hand it models directly, which fixes counts
 * and ids. Animations and the five-second slide step run on a virtual clock moved by advance(), so
 * waiting for an answer turns no slide. A test that replaces interface files must do so before the
 * views that read them are made, and the fixture takes the replacements out of the main bundle
 * afterwards.
 */
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/media/RemoteImageView.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceClasses.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/core/Files.h"
#include "storefront/MagazineCoverView.h"
#include "storefront/MagazinePopularViewController.h"
#include "storefront/MagazineSelectionView.h"
#include "storefront/MagezineDetailViewController.h"
#include "storefront/NewPubsViewController.h"
#include "storefront/WebViewController.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// The slide's id is appended to this path, so slide 2 is recorded at a path ending in "/2".
// Without an id it also serves to count the records of any slide in the server's log.
constexpr const char* kSlideClicks = "/pelorareader/record/slide_click/iphone/";

// Sids count up from firstSid and slide ids from 1, so models(10) ends with sid 1010 and slide id
// 10. The two ranges differ, which lets a test tell a wrongly used id from the right one.
std::vector<std::shared_ptr<IndexSlideModel>> models(int count, uint32_t firstSid = 1001)
{
    std::vector<std::shared_ptr<IndexSlideModel>> list;
    for (int i = 0; i < count; ++i) {
        auto model = std::make_shared<IndexSlideModel>();
        model->sid = firstSid + static_cast<uint32_t>(i);
        model->slideId = static_cast<uint32_t>(i + 1);
        list.push_back(model);
    }
    return list;
}

// Looks at direct subviews only and keeps their order, so the tests can read an index as a place
// in the grid. The pointers are borrowed and must not be used once the page has let go of its
// covers.
std::vector<MagazineCoverView*> coversOf(View& home)
{
    std::vector<MagazineCoverView*> covers;
    for (const auto& view : home.subviews())
        if (auto* cover = dynamic_cast<MagazineCoverView*>(view.get()))
            covers.push_back(cover);
    return covers;
}

// A null view or one of another class casts to null and counts as not loaded. The placeholder is
// ruled out too, because a view with no picture of its own yet still has an image.
bool showsLoadedPicture(const View* view)
{
    auto* image = dynamic_cast<const RemoteImageView*>(view);
    return image && image->image() && image->image() != image->placeholderImage() && !image->isLoading();
}

// What the screen pushed for a slide saw when its view loaded: the home
// page's slide record was already on its way.
struct RecordProbeSeen {
    // Weak, so that the probe does not keep the page alive. Both fields are static and outlast a
    // test, which is why the test clears the list and sets the page itself.
    static inline std::weak_ptr<MagazineSelectionView> home;
    static inline std::vector<std::string> recordsInFlight;
};

// Takes its sample in awakeFromNib, while the pushed screen's view is being loaded. A record sent
// after the push would be missed at that moment and noted as "none".
class RecordProbe : public View {
public:
    void awakeFromNib() override
    {
        View::awakeFromNib();
        auto home = RecordProbeSeen::home.lock();
        // The conditional yields a temporary, which the const reference keeps alive to the end of
        // the function.
        const auto& record = home ? home->slideClickInterface() : nullptr;
        RecordProbeSeen::recordsInFlight.push_back(
            record && record->hasCallsInFlight() ? record->interfaceUrl() : std::string("none"));
    }
};

class MagazineSelectionViewTest : public testsupport::AppTest {
protected:
    // The main bundle is shared by the whole process, so a directory left registered would feed
    // this test's interface files to later tests. It is unregistered while overrides_ can still
    // give its path.
    void TearDown() override
    {
        if (overrides_)
            Bundle::main().removeResourceDirectory(overrides_->path());
        overrides_.reset();
        AppTest::TearDown();
    }

    // A new home page, loaded as the main screen loads it and laid over the
    // main screen's view, as high as the main screen's pages.
    std::shared_ptr<MagazineSelectionView> mountHome()
    {
        // The main screen is the bottom of the navigation stack and is passed as the owner of the
        // interface file. A failed load is reported without ending the test, and a missing page
        // comes back as null, so callers assert on the result.
        auto main = navigation().viewControllers().front();
        auto loaded = InterfaceFile::load("MagazineSelectionView", main.get());
        EXPECT_TRUE(loaded) << loaded.error();
        auto home = loaded.first<MagazineSelectionView>();
        if (!home)
            return nullptr;
        const auto& root = main->view();
        home->setFrame({0, 0, 320, root->bounds().height()});
        root->addSubview(home);
        return home;
    }
    // Slides and covers come from separate calls that may finish in either order. The carousel
    // stands for the first and a filled recommender list for the second, so both have to be there.
    bool waitForCatalogue(const MagazineSelectionView& home)
    {
        return waitFor([&] { return home.lunboScrollView() && !home.arrayRecommender().empty(); });
    }
    // A window point of a point in `view`.
    static Point inWindow(const View& view, Point p) { return view.convertPointToView(p, nullptr); }
    void tapAt(const View& view, Point p)
    {
        Point at = inWindow(view, p);
        tap(at.x, at.y);
    }
    // The pop is not animated, but the half second still moves the virtual clock and so counts
    // toward the carousel's next step.
    void popToHome()
    {
        navigation().popToRootViewControllerAnimated(false);
        advance(0.5);
    }
    // Interface files of this test, looked up before the app's own.
    void overrideInterfaceFile(const std::string& name, const std::string& json)
    {
        // The directory is made and registered on the first call and reused by later ones. Writing
        // the same name again replaces the earlier file.
        if (!overrides_) {
            overrides_ = std::make_unique<testsupport::TempDir>();
            files::createDirectories(files::join(overrides_->path(), "interfaces"));
            Bundle::main().addResourceDirectory(overrides_->path());
        }
        files::writeFileAtomically(files::join(overrides_->path(), "interfaces/" + name + ".json"), json);
    }

    // Null until a test overrides a file, which is how TearDown knows whether there is a directory
    // to unregister.
    std::unique_ptr<testsupport::TempDir> overrides_;
};

// Follows one page from its first layout through a slide step to the bottom of the grid. Covers
// lie 12.5 apart: columns start at 12.5, 115 and 217.5, and rows are 132.5 apart from 195. Cover
// 11 is in row 3, column 2, at 195 + 3 * 132.5 = 592.5, and the content ends 12.5 below it at 725.
TEST_F(MagazineSelectionViewTest, ShowsTheCataloguesSlidesAndCoversTurningOnTheirOwn)
{
    launch();
    auto home = mountHome();
    ASSERT_TRUE(home);
    ASSERT_TRUE(waitForCatalogue(*home));
    const auto& carousel = home->lunboScrollView();
    ASSERT_EQ(home->arraySlider().size(), 5u);
    ASSERT_EQ(home->arrayRecommender().size(), 12u);

    // The slides in their bordered container.
    auto* container = carousel->superview();
    ASSERT_TRUE(container);
    EXPECT_EQ(container->superview(), home.get());
    EXPECT_EQ(container->frame(), Rect(3, 4, 314, 136));
    EXPECT_EQ(container->layer().borderWidth(), 1);
    EXPECT_EQ(container->layer().borderColor(), Color::rgb255(199, 199, 199, 0.9));
    EXPECT_EQ(carousel->frame(), Rect(3, 0, 308, 132));
    // The slide on show is the middle one of curViews, one page width in, because the carousel
    // rests at an offset of one page.
    EXPECT_EQ(carousel->curViews()[1]->frame(), Rect(308, 3, 308, 130));
    EXPECT_EQ(carousel->titleLabel()->text(), "霓裳志八月号：夏末的轻盈衣橱");
    EXPECT_EQ(carousel->pageControl()->numberOfPages(), 5);

    // Twelve covers, three to a row, from the cover file's 90 x 120.
    auto covers = coversOf(*home);
    ASSERT_EQ(covers.size(), 12u);
    EXPECT_EQ(covers[0]->frame(), Rect(12.5, 195, 90, 120));
    EXPECT_EQ(covers[4]->frame(), Rect(115, 327.5, 90, 120));
    EXPECT_EQ(covers[11]->frame(), Rect(217.5, 592.5, 90, 120));
    EXPECT_EQ(covers[11]->model()->sid, 6013u);
    EXPECT_EQ(home->contentSize(), (Size{320, 725}));

    // The pictures arrive after the models, so the page is rendered once each cover and the slide
    // on show have replaced their placeholders.
    ASSERT_TRUE(waitFor([&] {
        for (auto* cover : covers)
            if (!showsLoadedPicture(cover->imageCover().get()))
                return false;
        return showsLoadedPicture(carousel->curViews()[1].get());
    }));
    render();
    keepPng("home");
    // The slide picture, not the placeholder's paper, under the strip's caption.
    Point slide = inWindow(*carousel, {150, 50});
    EXPECT_NE(pixel(slide.x, slide.y), 0u);

    // Five seconds on, the next slide with its caption.
    advance(MagazineSelectionView::kAutoAdvancePeriod + 0.5);
    // Half a second past the period leaves time for the scroll to end. The middle view now belongs
    // to another slide, so its picture has to be waited for again.
    EXPECT_EQ(carousel->currentPage(), 1);
    EXPECT_EQ(carousel->titleLabel()->text(), "夏日读书季：精选杂志限时免费下载");
    ASSERT_TRUE(waitFor([&] { return showsLoadedPicture(carousel->curViews()[1].get()); }));
    render();
    keepPng("home-second-slide");

    // The last row can be reached, and nothing empty lies below it.
    home->setContentOffset(home->maximumContentOffset());
    advance(0.5);
    // The cover's bounds are converted to the page's content coordinates, where the visible part
    // ends at the offset plus the page's height. The cover ends at 712.5 and the content at 725,
    // which leaves the expected 12.5.
    Rect last = covers[11]->convertRectToView(covers[11]->bounds(), home.get());
    EXPECT_LE(last.maxY(), home->contentOffset().y + home->bounds().height());
    EXPECT_NEAR(home->contentOffset().y + home->bounds().height() - last.maxY(), 12.5, 1e-9);
    render();
    keepPng("home-bottom");
}

struct GridCase {
    const char* cover;  // size of the cover file
    int covers;
    // Empty when there are no covers and so no last frame to compare.
    std::optional<Rect> lastFrame;
    double contentHeight;
};

// The first row's top moves with the cover's height: 75 + 120 = 195 and 75 + 150 = 225. Ten covers
// need four rows, so the content is 195 + 4 * 132.5 = 725 high, or 225 + 4 * 162.5 = 875 with tall
// covers. Without covers it stays at 144.
TEST_F(MagazineSelectionViewTest, TheCoverGridFollowsTheCoverFileAndEndsBelowTheLastRow)
{
    launch();
    const char* tall = R"({"objects": [{"class": "MagazineCoverView", "frame": [0, 0, 90, 150]}]})";
    // The cases for 90x120 have to come first, because the tall cover file stays in force from its
    // first use until TearDown.
    for (const auto& c : {GridCase{"90x120", 0, std::nullopt, 144}, GridCase{"90x120", 1, Rect(12.5, 195, 90, 120), 327.5},
             GridCase{"90x120", 10, Rect(12.5, 592.5, 90, 120), 725}, GridCase{"90x150", 0, std::nullopt, 144},
             GridCase{"90x150", 1, Rect(12.5, 225, 90, 150), 387.5},
             GridCase{"90x150", 10, Rect(12.5, 712.5, 90, 150), 875}}) {
        SCOPED_TRACE(testing::Message() << c.covers << " covers of " << c.cover);
        if (std::string(c.cover) == "90x150")
            overrideInterfaceFile("MagazineCoverView", tall);
        auto home = View::create<MagazineSelectionView>({0, 0, 320, 380});
        home->getIndexRecommendsSuccessed(models(c.covers));
        auto covers = coversOf(*home);
        ASSERT_EQ(covers.size(), static_cast<size_t>(c.covers));
        if (c.lastFrame) {
            EXPECT_EQ(covers.back()->frame(), *c.lastFrame);
            EXPECT_EQ(covers.back()->model()->sid, 1000u + static_cast<uint32_t>(c.covers));
        }
        EXPECT_EQ(home->contentSize(), (Size{320, c.contentHeight}));
        // A second answer builds nothing more.
        home->getIndexRecommendsSuccessed(models(3));
        // This holds after an empty first answer too: the three models of the second leave the
        // page with no covers.
        EXPECT_EQ(coversOf(*home).size(), static_cast<size_t>(c.covers));
    }
}

// Both target screens get a probe as their view, so the record's state is sampled during the push
// itself. Looking after the tap would not tell which of the two came first.
TEST_F(MagazineSelectionViewTest, ASlideTapIsRecordedBeforeItsIssueOrItsLinkOpens)
{
    // The interface file names the class by this string, so it is registered before a screen loads
    // the file.
    InterfaceClasses::add<RecordProbe>("RecordProbe");
    const char* probe = R"({"owner": {"outlets": {"view": "probe"}},
        "objects": [{"class": "RecordProbe", "id": "probe", "frame": [0, 0, 320, 416]}]})";
    overrideInterfaceFile("MagezineDetailViewController", probe);
    overrideInterfaceFile("WebViewController", probe);
    RecordProbeSeen::recordsInFlight.clear();
    launch();
    auto home = mountHome();
    ASSERT_TRUE(home && waitForCatalogue(*home));
    RecordProbeSeen::home = home;
    const auto& carousel = home->lunboScrollView();

    // Slide 1 is an issue.
    tapAt(*carousel, {150, 60});
    auto detail = top<MagezineDetailViewController>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->magId(), 1008u);
    ASSERT_EQ(RecordProbeSeen::recordsInFlight.size(), 1u);
    EXPECT_EQ(RecordProbeSeen::recordsInFlight[0], server_->baseUrl() + kSlideClicks + "1");
    // The record reaches the server under the new screen. (A new record
    // replaces the one before, which is given up if still on its way.)
    ASSERT_TRUE(waitFor([&] { return server_->log().count(kSlideClicks) == 1; }));
    popToHome();

    // Slide 2 is a web page.
    carousel->scrollView()->setContentOffset({2 * carousel->frame().width(), 0});
    tapAt(*carousel, {150, 60});
    auto web = top<WebViewController>();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->urlString(), server_->baseUrl() + "/pages/summer-reading.html");
    ASSERT_EQ(RecordProbeSeen::recordsInFlight.size(), 2u);
    EXPECT_EQ(RecordProbeSeen::recordsInFlight[1], server_->baseUrl() + kSlideClicks + "2");
    ASSERT_TRUE(waitFor([&] { return server_->log().count(kSlideClicks) == 2; }));
    popToHome();

    // One record per tap.
    tapAt(*carousel, {150, 60});
    ASSERT_TRUE(waitFor([&] { return server_->log().count(kSlideClicks) == 3; }));
    popToHome();
    settle();
    auto records = server_->log().entries(kSlideClicks);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].path, std::string(kSlideClicks) + "1");
    EXPECT_EQ(records[1].path, std::string(kSlideClicks) + "2");
    EXPECT_EQ(records[2].path, std::string(kSlideClicks) + "2");
}

// The type must match "magazine" exactly, with no change of case and no trimming of spaces.
// Anything else, a missing type included, opens the slide's link as a web page.
TEST_F(MagazineSelectionViewTest, OnlyTheTypeMagazineOpensAnIssue)
{
    launch();
    struct Case {
        std::optional<std::string> type;
        bool issue;
    };
    const Case cases[] = {{"magazine", true}, {"web", false}, {"", false}, {std::nullopt, false}, {"Magazine", false},
        {"magazine ", false}};
    auto home = View::create<MagazineSelectionView>({0, 0, 320, 380});
    // Slide i gets sid 4001 + i and slide id i + 1. Its detail is therefore expected under the
    // first number and its record under the second.
    auto slides = models(static_cast<int>(std::size(cases)), 4001);
    for (size_t i = 0; i < std::size(cases); ++i) {
        slides[i]->type = cases[i].type;
        slides[i]->link = "http://127.0.0.1:1/page" + std::to_string(i) + ".html";
    }
    // This builds the carousel that didClickPage takes as an argument, so it has to come before
    // the loop.
    home->getIndexSlidePictureSuccessed(slides);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].type.value_or("(none)"));
        home->didClickPage(*home->lunboScrollView(), static_cast<int>(i));
        if (cases[i].issue) {
            auto detail = top<MagezineDetailViewController>();
            ASSERT_TRUE(detail);
            EXPECT_EQ(detail->magId(), 4001u + i);
        } else {
            auto web = top<WebViewController>();
            ASSERT_TRUE(web);
            EXPECT_EQ(web->urlString(), *slides[i]->link);
        }
        EXPECT_EQ(home->slideClickInterface()->interfaceUrl(), server_->baseUrl() + kSlideClicks + std::to_string(i + 1));
        popToHome();
    }
    // A tap the slides do not account for opens nothing and records nothing.
    auto record = home->slideClickInterface();
    home->didClickPage(*home->lunboScrollView(), 99);
    home->didClickPage(*home->lunboScrollView(), -1);
    EXPECT_EQ(home->slideClickInterface(), record);
    EXPECT_EQ(navigation().viewControllers().size(), 1u);
}

TEST_F(MagazineSelectionViewTest, ACoverOpensItsIssueAndTheButtonsTheRankingAndTheNewIssues)
{
    launch();
    auto home = mountHome();
    ASSERT_TRUE(home && waitForCatalogue(*home));
    auto covers = coversOf(*home);
    ASSERT_EQ(covers.size(), 12u);

    // Cover 4 is the middle one of the second row, and the point is the centre of its 90 x 120.
    tapAt(*covers[4], {45, 60});
    auto detail = top<MagezineDetailViewController>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->magId(), 3014u);
    popToHome();

    auto* popular = dynamic_cast<Button*>(views::withText(*home, "杂志排行"));
    auto* newPubs = dynamic_cast<Button*>(views::withText(*home, "最新上架"));
    ASSERT_TRUE(popular && newPubs);
    tapAt(*popular, {70, 18});
    auto ranking = top<MagazinePopularViewController>();
    ASSERT_TRUE(ranking);
    EXPECT_TRUE(ranking->isViewLoaded());
    popToHome();
    tapAt(*newPubs, {70, 18});
    auto pubs = top<NewPubsViewController>();
    ASSERT_TRUE(pubs);
    EXPECT_TRUE(pubs->isViewLoaded());
    popToHome();
    // Slide clicks alone are recorded, so opening a cover and two lists leaves the count at zero.
    EXPECT_TRUE(server_->log().count(kSlideClicks) == 0);
}

// The clock stands at 4.9, 5.05, 5.35, 9.85 and 10.35 seconds at the checks. At 5.05 the scroll is
// under way; by 5.35 the page number has moved on and the offset is back at one page width.
TEST_F(MagazineSelectionViewTest, AdvancesEveryFiveSecondsUntilThePageGoes)
{
    launch();
    auto home = mountHome();
    ASSERT_TRUE(home && waitForCatalogue(*home));
    // Copied rather than bound by reference, so the carousel outlives the page and can be watched
    // after it.
    auto carousel = home->lunboScrollView();
    const auto& scroll = carousel->scrollView();
    double w = carousel->frame().width();

    // The answers came in real time; the virtual clock still stands where the page was loaded.
    advance(4.9);
    EXPECT_EQ(carousel->currentPage(), 0);
    EXPECT_EQ(scroll->contentOffset(), (Point{w, 0}));
    advance(0.1 + 0.05);
    EXPECT_GT(scroll->contentOffset().x, w);  // the step has begun
    advance(0.3);
    EXPECT_EQ(carousel->currentPage(), 1);
    EXPECT_EQ(scroll->contentOffset(), (Point{w, 0}));
    advance(4.5);
    EXPECT_EQ(carousel->currentPage(), 1);
    advance(0.5);
    EXPECT_EQ(carousel->currentPage(), 2);

    // Gone, the page takes its auto-advance with it: the carousel, still
    // held here, is not scrolled again.
    std::weak_ptr<MagazineSelectionView> weak = home;
    // The superview and this test hold the page, and both let go here. If the repeating step held
    // it as well, the weak pointer would not expire.
    home->removeFromSuperview();
    home.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(carousel->datasource());
    advance(12);
    EXPECT_EQ(scroll->contentOffset(), (Point{w, 0}));
    EXPECT_EQ(carousel->currentPage(), 2);
}

TEST_F(MagazineSelectionViewTest, WithoutSlidesTheAutoAdvanceChangesNothing)
{
    launch();
    auto home = View::create<MagazineSelectionView>({0, 0, 320, 380});
    home->awakeFromNib();  // as loading the page does: the calls and the auto-advance
    // An empty answer still builds the carousel, though without any slide views. The 16 seconds
    // below then span three steps that have nothing to turn.
    home->getIndexSlidePictureSuccessed({});
    const auto& carousel = home->lunboScrollView();
    ASSERT_TRUE(carousel);
    double w = carousel->frame().width();
    advance(16);
    EXPECT_EQ(carousel->scrollView()->contentOffset(), (Point{w, 0}));
    EXPECT_EQ(carousel->currentPage(), 0);
    EXPECT_TRUE(carousel->curViews().empty());
}

// The parameter is the path of the one call that the server is told to fail.
class FailedHomeCallTest : public MagazineSelectionViewTest, public ::testing::WithParamInterface<const char*> {
};

TEST_P(FailedHomeCallTest, LeavesItsPartOutAndShowsNothing)
{
    std::string failing = GetParam();
    // The two paths are told apart by the word "slide", which occurs in the first and not in the
    // second.
    bool slidesFail = failing.find("slide") != std::string::npos;
    // Set before the launch, so that no call can succeed before the failure is in force.
    server_->switches().setServerError(true, failing);
    launch();
    auto home = mountHome();
    ASSERT_TRUE(home);
    // Waits for the part that should work, then for the failing call to reach the server. Checking
    // earlier could mistake an answer still on its way for a part left out.
    ASSERT_TRUE(waitFor([&] { return slidesFail ? !home->arrayRecommender().empty() : bool(home->lunboScrollView()); }));
    ASSERT_TRUE(waitFor([&] { return server_->log().count(failing) > 0; }));
    settle();
    EXPECT_EQ(bool(home->lunboScrollView()), !slidesFail);
    EXPECT_EQ(coversOf(*home).empty(), !slidesFail);
    if (!slidesFail) {
        EXPECT_EQ(home->contentSize(), (Size{320, 144}));  // the interface file's
    }
    // Two auto-advance periods pass, so a missing carousel is also tried against the repeating
    // step.
    advance(11);
    render();
    keepPng(slidesFail ? "home-without-slides" : "home-without-covers");
    EXPECT_EQ(navigation().viewControllers().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(SlidesOrCovers, FailedHomeCallTest,
    ::testing::Values("/pelorareader/recommend/index_slide", "/pelorareader/recommend/index_recommends"));

}  // namespace
