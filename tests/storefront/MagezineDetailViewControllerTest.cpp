/*
 * Checks the issue detail screen: the text and pictures it shows, its folding introduction and
 * series grid, and the button that downloads or reads the issue. Tests start with launchOn(), then
 * either open() an issue the server knows or open one it lacks and hand over a model through
 * getMagazineDetailSuccessed(). The shelf's state lives in the store, so tests write it through
 * MagezineDao and then post a notification, on which the screen reads the state again. Fold
 * animations run on the virtual clock, while server answers and downloads are waited for.
 */
#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/media/RemoteImageView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "reader/PicPageStackViewController.h"
#include "store/MagezineDao.h"
#include "storefront/CustomButton.h"
#include "storefront/IntroductionFold.h"
#include "storefront/MagazineCoverView.h"
#include "storefront/MagazineSelectionView.h"
#include "storefront/MagezineDetailViewController.h"
#include "storefront/MainViewController.h"
#include "tests/storefront/ShelfTestSupport.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// The issue's id is appended for one request. Alone, the path makes the server's delay and failure
// switches apply to the detail of any issue.
constexpr const char* kDetailPath = "/pelorareader/magazine2/detail/";
// An issue the sample catalogue does not have: its detail call fails, so a
// test can hand the screen details of its own.
constexpr uint32_t kMissingIssue = 4242;

std::shared_ptr<Image> picture(const std::string& name) { return shelftest::bundlePicture(name); }

// Compares the picture of the normal state with the one of that name in the bundle, so the tests
// can read a button's state from its look.
bool shows(const Button& button, const std::string& name)
{
    return shelftest::samePicture(button.imageForState(ControlStateNormal).get(), picture(name).get());
}

// An image equal to the placeholder does not count, nor does one whose view is still loading. Null
// is accepted and counts as not loaded.
bool showsLoadedPicture(const RemoteImageView* view)
{
    return view && view->image() && view->image() != view->placeholderImage() && !view->isLoading();
}

class MagezineDetailViewControllerTest : public testsupport::AppTest {
protected:
    // The notification log goes first, while the app it listened to is still up.
    void TearDown() override
    {
        notes_.reset();
        AppTest::TearDown();
    }
    // The screen size is a setting and has to be written before the launch for the app to start
    // with it. The log is made after the launch, so notifications posted during the start are not
    // in its counts.
    void launchOn(const std::string& screen = "320x480")
    {
        Settings::shared().set("screen", screen);
        launch();
        notes_ = std::make_unique<shelftest::NoteLog>();
    }
    // Pushes the detail of `magId` and lets it arrive (when it exists).
    std::shared_ptr<MagezineDetailViewController> open(uint32_t magId)
    {
        // The wait asks for exactly one request for this issue, so a test can open the same id
        // this way just once. It proves that the request arrived, not that it succeeded: for a
        // failed or unknown issue the screen returned has no model.
        auto screen = ViewController::create<MagezineDetailViewController>("MagezineDetailViewController", magId);
        navigation().pushViewController(screen, true);
        advance(0.5);
        EXPECT_TRUE(waitFor([&] { return server_->log().count(kDetailPath + std::to_string(magId)) == 1; }));
        settle();
        return screen;
    }
    // Builds an answer that counts as a real issue, since it has an id and a package address; a
    // test can blank either. Series ids are strings counting up from 1001, and their titles count
    // from 1, so three entries end with id "1003" and "第3期".
    std::shared_ptr<MagezineDetailModel> detail(const std::string& intro, size_t seriesCount) const
    {
        auto model = std::make_shared<MagezineDetailModel>();
        model->sid = kMissingIssue;
        model->name = "样刊";
        model->period = "2013年第9期";
        model->intro = intro;
        model->downLoadUrl = server_->baseUrl() + "/pelorareader/package/1001.zip";
        model->series = nlohmann::json::array();
        for (size_t i = 0; i < seriesCount; ++i)
            model->series.push_back({{"id", std::to_string(1001 + i)}, {"period", "第" + std::to_string(i + 1) + "期"}});
        return model;
    }
    // A tap at a point of the screen's view.
    void tapInView(MagezineDetailViewController& screen, double x, double y)
    {
        // The point is given in the screen's own view and converted to the window, so the heights
        // used by the tests do not depend on where that view starts.
        Point p = screen.view()->convertPointToView({x, y}, nullptr);
        tap(p.x, p.y);
    }
    void tapMark(const MagezineDetailViewController& screen)
    {
        // The mark moves down as the grid unfolds and may leave the visible part, so it is
        // scrolled into view first, without animation, for the tap to reach it.
        const auto& mark = *screen.seriesExpensiveBtn();
        screen.myScrollView()->scrollRectToVisible(mark.frame(), false);
        tapView(mark);
    }

    // Null until launchOn() has run, so a test that reads it must not start the app with launch()
    // alone.
    std::unique_ptr<shelftest::NoteLog> notes_;
};

// Walks the whole path of one issue: cover, detail, download, reader. The same button is tapped
// twice, and the issue's state decides whether the tap starts the download or opens the pages.
TEST_F(MagezineDetailViewControllerTest, ACoverOpensTheIssuesDetailWhoseButtonDownloadsAndThenReadsIt)
{
    launchOn();
    auto main = std::dynamic_pointer_cast<MainViewController>(navigation().viewControllers().front());
    ASSERT_TRUE(main);
    auto home = std::dynamic_pointer_cast<MagazineSelectionView>(main->page(MainViewController::HomePage));
    ASSERT_TRUE(home);
    // The cover search below takes the first hit without checking for an empty list, so the twelve
    // recommendations have to be there before it.
    ASSERT_TRUE(waitFor([&] { return home->arrayRecommender().size() == 12; }));
    // Lays out the tree so that the cover has its final place when the tap is aimed at it.
    window().layoutTree();
    auto* cover = dynamic_cast<MagazineCoverView*>(views::all(*home, [](View& v) {
        return dynamic_cast<MagazineCoverView*>(&v) != nullptr;
    }).front());
    ASSERT_TRUE(cover);
    // Read before the tap and compared with both the detail screen and the reader, which shows
    // that one id is carried through.
    uint32_t sid = cover->model()->sid;
    tapView(*cover);

    auto screen = top<MagezineDetailViewController>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->magId(), sid);
    ASSERT_TRUE(waitFor([&] { return screen->magezineDeatilModel() != nullptr; }));
    EXPECT_TRUE(views::withText(*navigation().view(), "杂志"));
    EXPECT_EQ(screen->titleLabel()->text(), "霓裳志");
    EXPECT_EQ(screen->dateLabel()->text(), "2013年第8期");
    EXPECT_EQ(screen->magezineIntro()->text(), *screen->magezineDeatilModel()->intro);
    EXPECT_EQ(screen->viewCoverImageView()->imageURL(), server_->baseUrl() + "/pictures/cover/1008.jpg");
    EXPECT_EQ(screen->viewDetailImageView()->imageURL(), server_->baseUrl() + "/pictures/detail/1008.jpg");
    EXPECT_EQ(screen->seriesButtons().size(), 7u);
    EXPECT_EQ(screen->seriesButtons()[0]->currentTitle(), "2013年第7期");
    ASSERT_TRUE(waitFor([&] {
        return showsLoadedPicture(screen->viewCoverImageView().get())
            && showsLoadedPicture(screen->viewDetailImageView().get());
    }));
    const auto& button = *screen->downReadButton();
    EXPECT_FALSE(button.isHidden());
    EXPECT_TRUE(shows(button, "download_btn"));
    render();
    keepPng("detail");

    // The first download: the button follows the service's notifications.
    tapView(button);
    EXPECT_EQ(notes_->count("downloadStart"), 1);
    EXPECT_EQ(screen->magSaveModel()->downloadState, MagezineSaveModel::Downloading);
    EXPECT_TRUE(shows(button, "download_status"));
    // The package is fetched and handled in real time, hence a limit of 30 in place of the default
    // one.
    ASSERT_TRUE(waitFor([&] { return notes_->count("downloadFinished") == 1; }, 30));
    EXPECT_EQ(screen->magSaveModel()->downloadState, MagezineSaveModel::Downloaded);
    EXPECT_TRUE(shows(button, "read_btn"));
    render();
    keepPng("detail-downloaded");

    tapView(button);
    auto pages = top<PicPageStackViewController>();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->aid(), sid);
}

struct BandCase {
    const char* screen;
    // Height of the tap in the screen's own view, not in the window.
    double y;
    bool toggles;
};

class MagezineDetailBandTest : public MagezineDetailViewControllerTest,
                               public testing::WithParamInterface<BandCase> {};

// The band that takes the tap depends on the screen's height. A tap at 250 unfolds the
// introduction on 320x480 but not on 320x568, and a tap at 320 does the reverse.
TEST_P(MagezineDetailBandTest, OnlyATapInTheIntroductionsBandFoldsIt)
{
    const BandCase& c = GetParam();
    launchOn(c.screen);
    auto screen = open(1008);
    ASSERT_TRUE(screen->magezineDeatilModel());
    const auto& intro = *screen->magezineIntro();
    EXPECT_EQ(intro.frame().height(), IntroductionFold::kFoldedHeight);
    // The introduction lies inside the band of its screen.
    auto band = MagezineDetailViewController::introductionBand();
    // The label's bounds are converted to the screen's view, because the band is given in those
    // coordinates. The check ties the band to the layout: moving the label in the interface file
    // without the band would fail here.
    Rect inView = intro.convertRectToView(intro.bounds(), screen->view().get());
    EXPECT_GE(inView.y(), band.top);
    EXPECT_LE(inView.maxY(), band.bottom);

    tapInView(*screen, 160, c.y);
    if (c.toggles) {
        EXPECT_EQ(intro.frame().height(), IntroductionFold::unfoldedHeight(intro));
        EXPECT_GT(intro.frame().height(), IntroductionFold::kFoldedHeight);
        EXPECT_TRUE(shows(*screen->introExpensiveBtn(), "collapse"));
    } else {
        EXPECT_EQ(intro.frame().height(), IntroductionFold::kFoldedHeight);
        EXPECT_TRUE(shows(*screen->introExpensiveBtn(), "expansion"));
    }
    render();
    keepPng(std::string("detail-band-") + c.screen + "-" + std::to_string(static_cast<int>(c.y)));
}

// The name drops the leading "320x" and adds the tap's height, so the first case is called
// "480At250".
INSTANTIATE_TEST_SUITE_P(Screens, MagezineDetailBandTest,
    testing::Values(BandCase{"320x480", 250, true}, BandCase{"320x480", 320, false},
        BandCase{"320x568", 250, false}, BandCase{"320x568", 320, true}),
    [](const testing::TestParamInfo<BandCase>& info) {
        return std::string(info.param.screen).substr(4) + "At" + std::to_string(static_cast<int>(info.param.y));
    });

// Opens an issue without a detail, so each text comes from the test. The expected heights are
// measured from the text itself and not written down as numbers.
TEST_F(MagezineDetailViewControllerTest, TheIntroductionUnfoldsToItsLinesUpToTheHighestAndFoldsBack)
{
    launchOn();
    auto screen = open(kMissingIssue);
    ASSERT_FALSE(screen->magezineDeatilModel());
    const auto& intro = *screen->magezineIntro();
    const auto& mark = *screen->introExpensiveBtn();
    const double band = 250;

    // Before the detail and with an empty introduction, a tap in the band changes nothing.
    for (const char* text : {static_cast<const char*>(nullptr), ""}) {
        if (text)
            screen->getMagazineDetailSuccessed(detail(text, 0));
        tapInView(*screen, 160, band);
        EXPECT_EQ(intro.frame().height(), IntroductionFold::kFoldedHeight);
        EXPECT_TRUE(shows(mark, "expansion"));
    }

    struct Case {
        std::string intro;
        bool folds;  // whether a second tap folds it again
    };
    // Twelve copies are too long for the highest label, so this case reaches the limit as well as
    // the second tap that folds.
    std::string longText;
    for (int i = 0; i < 12; ++i)
        longText += "这是一段很长的简介，讲述本期杂志的专题与栏目。";
    const Case cases[] = {{"短简介。", false}, {longText, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.intro.size());
        screen->getMagazineDetailSuccessed(detail(c.intro, 0));
        Rect folded = intro.frame();
        // Measured with the label's own font, width and line breaking, since a difference in any
        // of them could change the number of lines.
        double expected = TextLayout::measure(c.intro, intro.font(),
            {intro.frame().width(), IntroductionFold::kMostUnfoldedHeight}, intro.lineBreakMode()).height;
        ASSERT_LE(expected, IntroductionFold::kMostUnfoldedHeight);

        // Unfolding: the label and the mark move in 0.3 s; the picture changes at the end.
        input().tap(screen->view()->convertPointToView({160, band}, nullptr));
        advance(0.15);
        EXPECT_EQ(intro.frame().height(), expected);
        EXPECT_TRUE(shows(mark, "expansion"));
        advance(0.3);
        EXPECT_EQ(mark.frame().y(), intro.frame().y() + expected + IntroductionFold::kMarkGap);
        EXPECT_EQ(intro.frame().x(), folded.x());
        EXPECT_EQ(intro.frame().width(), folded.width());
        EXPECT_TRUE(shows(mark, "collapse"));
        if (c.folds) {
            // Whole lines, as many as fit in the highest.
            double line = TextLayout::measure("简", intro.font()).height;
            // One more line would pass the limit, so the height is the largest that holds whole
            // lines.
            EXPECT_GT(expected + line, IntroductionFold::kMostUnfoldedHeight);
            render();
            keepPng("detail-intro-long");
        }

        // A second tap folds a long introduction; a short one unfolds again.
        tapInView(*screen, 160, band);
        double again = c.folds ? IntroductionFold::kFoldedHeight : expected;
        EXPECT_EQ(intro.frame().height(), again);
        EXPECT_EQ(mark.frame().y(), intro.frame().y() + again + IntroductionFold::kMarkGap);
        EXPECT_TRUE(shows(mark, c.folds ? "expansion" : "collapse"));
        // The series and the page do not move.
        EXPECT_EQ(screen->myScrollView()->contentSize(), screen->view()->frame().size);
        if (!c.folds) {
            // Folded again for the next case, as the file has it.
            IntroductionFold::place(*screen->magezineIntro(), *screen->introExpensiveBtn(), IntroductionFold::kFoldedHeight);
            IntroductionFold::showMark(*screen->introExpensiveBtn(), false);
        }
    }
}

// Buttons of 70 x 20 stand four to a row, 74 apart across and 24 apart down. Folded, the group is
// 20 high and shows one row; unfolded it has 24 for each row, so nine buttons take three rows and
// 72.
TEST_F(MagezineDetailViewControllerTest, TheSeriesGridShowsItsFirstRowAndUnfoldsToItsRows)
{
    launchOn();
    auto screen = open(kMissingIssue);
    const auto& group = *screen->seriesViewGroup();
    const auto& mark = *screen->seriesExpensiveBtn();
    // Copies of the frames from the interface file, taken before any detail moves the group and
    // the mark.
    const Rect fileGroup = group.frame();
    const Rect fileMark = mark.frame();

    // No other issues: no buttons, the file's frames, and the mark does nothing.
    screen->getMagazineDetailSuccessed(detail("简介", 0));
    EXPECT_TRUE(screen->seriesButtons().empty());
    EXPECT_EQ(group.frame(), fileGroup);
    EXPECT_EQ(mark.frame(), fileMark);
    // The action is called directly, so the check does not depend on whether the mark can be
    // tapped without a series.
    screen->seriesExpensiveBtnAction(*screen->seriesExpensiveBtn());
    advance(0.5);
    EXPECT_EQ(group.frame(), fileGroup);
    EXPECT_EQ(screen->myScrollView()->contentSize(), screen->view()->frame().size);

    struct Case {
        size_t count;
        double unfolded;
    };
    // The counts lie on both sides of a full row: 4 still fits in one row and 5 starts the second,
    // 8 fills two and 9 starts the third.
    for (const auto& c : {Case{1, 24}, Case{4, 24}, Case{5, 48}, Case{8, 48}, Case{9, 72}}) {
        SCOPED_TRACE(c.count);
        screen->getMagazineDetailSuccessed(detail("简介", c.count));
        // Each detail replaces the buttons of the one before. If they were added up, the second
        // case would find five instead of four.
        ASSERT_EQ(screen->seriesButtons().size(), c.count);
        const auto& last = *screen->seriesButtons().back();
        int i = static_cast<int>(c.count) - 1;
        // The last button's index gives its place: with nine, i is 8, so column 0 and row 2 put it
        // at (0, 48).
        EXPECT_EQ(last.frame(), Rect(74.0 * (i % 4), 24.0 * (i / 4), 70, 20));
        EXPECT_EQ(last.tag(), i);
        EXPECT_EQ(last.currentTitle(), "第" + std::to_string(c.count) + "期");
        EXPECT_EQ(group.frame(), Rect(fileGroup.x(), fileGroup.y(), fileGroup.width(), 20));
        EXPECT_EQ(mark.frame().y(), fileMark.y() + 20);
        EXPECT_FALSE(mark.isHidden());

        tapMark(*screen);
        EXPECT_EQ(group.frame().height(), c.unfolded);
        EXPECT_EQ(mark.frame().y(), group.frame().y() + c.unfolded);
        EXPECT_TRUE(shows(mark, "expansion_abive"));
        // The page's height follows the mark, ending 20 below it, so an unfolded grid can be
        // scrolled to its end.
        EXPECT_EQ(screen->myScrollView()->contentSize(),
            (Size{screen->view()->frame().width(), mark.frame().maxY() + 20}));
        if (c.count == 9) {
            render();
            keepPng("detail-series-unfolded");
        }

        tapMark(*screen);
        EXPECT_EQ(group.frame().height(), 20);
        // After folding, the mark is 24 below the group's top, one row's step, though the group
        // itself is 20 high.
        EXPECT_EQ(mark.frame().y(), group.frame().y() + 24);
        EXPECT_TRUE(shows(mark, "expansion_down"));
        EXPECT_EQ(screen->myScrollView()->contentSize(),
            (Size{screen->view()->frame().width(), mark.frame().maxY() + 20}));
    }
}

TEST_F(MagezineDetailViewControllerTest, ASeriesButtonOpensThatIssueOnTopAndTheScreenStaysAsItWas)
{
    launchOn();
    auto screen = open(1008);
    ASSERT_EQ(screen->seriesButtons().size(), 7u);
    // Unfolds the grid first, because the fifth button lies at y 24, outside the folded height of
    // 20. Seven buttons take two rows, hence 48.
    tapMark(*screen);
    const double groupHeight = screen->seriesViewGroup()->frame().height();
    ASSERT_EQ(groupHeight, 48);

    // The fifth button, on the second row.
    tapView(*screen->seriesButtons()[4]);
    auto next = top<MagezineDetailViewController>();
    ASSERT_TRUE(next);
    ASSERT_NE(next, screen);
    // The buttons run backwards from the seventh issue, so index 4 is the third one, with id 1003.
    EXPECT_EQ(next->magId(), 1003u);
    ASSERT_TRUE(waitFor([&] { return next->magezineDeatilModel() != nullptr; }));
    EXPECT_EQ(next->dateLabel()->text(), "2013年第3期");

    navigation().popViewControllerAnimated(true);
    advance(0.5);
    ASSERT_EQ(top<MagezineDetailViewController>(), screen);
    EXPECT_EQ(screen->seriesViewGroup()->frame().height(), groupHeight);
    EXPECT_EQ(screen->dateLabel()->text(), "2013年第8期");

    // Still following the shelf: the issue downloaded elsewhere reads here.
    MagezineDao dao;
    // A copy is stored, so the screen's own model is not what changes. The row is added before its
    // state is set, and the notification carries no issue, so the new picture has to come from the
    // store.
    auto issue = std::make_shared<MagezineSaveModel>(*screen->magSaveModel());
    dao.addMagezineWithMagezinSaveModel(issue);
    dao.updateTheStateWithSid(1008, MagezineSaveModel::Downloaded);
    NotificationCenter::defaultCenter().post("downloadFinished");
    EXPECT_TRUE(shows(*screen->downReadButton(), "read_btn"));
}

// Posts the notifications by hand after writing the matching state to the store. For each one the
// screen must build a fresh model and give that same object to the button.
TEST_F(MagezineDetailViewControllerTest, TheButtonFollowsEachDownloadNotificationFromTheShelf)
{
    launchOn();
    auto screen = open(1008);
    ASSERT_TRUE(screen->magSaveModel());
    const auto& button = *screen->downReadButton();
    MagezineDao dao;
    // The row has to exist before the loop, whose first cases update its state. The last case
    // deletes it.
    dao.addMagezineWithMagezinSaveModel(std::make_shared<MagezineSaveModel>(*screen->magSaveModel()));
    struct Case {
        const char* notification;
        uint32_t stored;  // 4: the row is deleted first
        const char* picture;
    };
    const Case cases[] = {
        {"downloadStart", MagezineSaveModel::Downloading, "download_status"},
        {"stopDownLoad", MagezineSaveModel::Paused, "download_continue"},
        {"downloadFailed", MagezineSaveModel::Failed, "download_again"},
        {"downloadFinished", MagezineSaveModel::Downloaded, "read_btn"},
        {"removeDownLoad", MagezineSaveModel::NotOnShelf, "download_btn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notification);
        if (c.stored == MagezineSaveModel::NotOnShelf)
            dao.deleteMagezineWithSid(1008);
        else
            dao.updateTheStateWithSid(1008, c.stored);
        // Holding the old model keeps its address from being reused, so the comparison below
        // really shows a new object.
        auto before = screen->magSaveModel();
        NotificationCenter::defaultCenter().post(c.notification);
        EXPECT_NE(screen->magSaveModel(), before);
        EXPECT_EQ(screen->magSaveModel()->downloadState, c.stored);
        EXPECT_EQ(button.buttonModel(), screen->magSaveModel());
        EXPECT_TRUE(shows(button, c.picture));
        // Id, name, package and cover hold in the last case too, where the row is gone, so they
        // cannot depend on the store.
        EXPECT_EQ(screen->magSaveModel()->sid, 1008u);
        EXPECT_EQ(screen->magSaveModel()->name, "霓裳志");
        EXPECT_EQ(screen->magSaveModel()->fileUrl, screen->magezineDeatilModel()->downLoadUrl);
        EXPECT_EQ(screen->magSaveModel()->logoPath, screen->magezineDeatilModel()->imageCover);
    }
}

// The button stays hidden until a detail has both an id and a package address. Until then a
// notification or a tap must not create a model or a shelf row.
TEST_F(MagezineDetailViewControllerTest, UntilARealIssueHasComeTheButtonOffersNothing)
{
    launchOn();
    // A delay of 30 keeps the real answer away, so the details handed over below are the ones the
    // screen gets.
    server_->switches().setDelay(30, kDetailPath);
    auto screen = ViewController::create<MagezineDetailViewController>("MagezineDetailViewController", 1008u);
    navigation().pushViewController(screen, true);
    advance(0.5);
    const auto& button = *screen->downReadButton();
    EXPECT_TRUE(button.isHidden());
    // A notification before the detail finds no issue.
    NotificationCenter::defaultCenter().post("downloadStart");
    EXPECT_FALSE(screen->magSaveModel());
    EXPECT_TRUE(button.isHidden());

    // Details without an id or without a package name no issue either.
    auto noId = detail("简介", 0);
    noId->sid = 0;
    auto noPackage = detail("简介", 0);
    noPackage->downLoadUrl = "";
    for (const auto& model : {noId, noPackage}) {
        screen->getMagazineDetailSuccessed(model);
        EXPECT_FALSE(screen->magSaveModel());
        EXPECT_TRUE(button.isHidden());
        tapView(button);
        // The store is read through a new MagezineDao, and an empty list shows that the tap put
        // nothing on the shelf.
        EXPECT_TRUE(MagezineDao().getAllTheMagezine().empty());
    }
    screen->getMagazineDetailSuccessed(detail("简介", 0));
    EXPECT_FALSE(button.isHidden());
    EXPECT_TRUE(shows(button, "download_btn"));
}

TEST_F(MagezineDetailViewControllerTest, AFailedDetailLeavesTheScreenWaiting)
{
    launchOn();
    // The server sends a body along with the failure, so the screen must not fill itself from an
    // answer merely because it has content. Issue 1008 is otherwise known, which leaves the switch
    // as the cause.
    server_->switches().setFailureWithBody(true, kDetailPath);
    auto screen = open(1008);
    EXPECT_FALSE(screen->magezineDeatilModel());
    EXPECT_EQ(screen->titleLabel()->text(), "");
    EXPECT_TRUE(screen->downReadButton()->isHidden());
    EXPECT_TRUE(screen->seriesButtons().empty());
    EXPECT_EQ(top<MagezineDetailViewController>(), screen);
}

// Leaves the screen while its detail call is still waiting. Neither the call, the navigation stack
// nor the notification center may keep it alive.
TEST_F(MagezineDetailViewControllerTest, GoingBackLeavesNothingBehind)
{
    launchOn();
    server_->switches().setDelay(1.0, kDetailPath);
    std::weak_ptr<MagezineDetailViewController> weak;
    auto& center = NotificationCenter::defaultCenter();
    // Counted before the screen exists, since other parts of the app may observe the same
    // notification; the test expects this number again and not zero.
    const size_t observers = center.observerCount("downloadStart");
    {
        // The inner block drops the test's own reference at its end, so an expired weak pointer
        // means that nothing else holds the screen.
        auto screen = ViewController::create<MagezineDetailViewController>("MagezineDetailViewController", 1008u);
        weak = screen;
        navigation().pushViewController(screen, true);
        advance(0.5);
        navigation().popViewControllerAnimated(true);
        advance(0.5);
    }
    EXPECT_TRUE(weak.expired());
    // The notifications and the detail's answer find nothing to reach.
    EXPECT_EQ(center.observerCount("downloadStart"), observers);
    center.post("downloadStart");
    // Lasts longer than the server's delay of 1.0, so the late answer has its chance to arrive
    // before the final check.
    settle(1.5);
    EXPECT_EQ(navigation().viewControllers().size(), 1u);
}

}  // namespace
