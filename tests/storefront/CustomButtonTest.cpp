/*
 * Checks the button that stands for an issue's download state: the pictures it shows and the one
 * thing a tap does. Each test gives the button a model in some state, taps it, and looks at the
 * stored rows, the service's queue, the notifications and the server's log. The model is the
 * screen's own copy and may be older than the store, so several tests set the two apart on
 * purpose.
 */
#include "platform/graphics/Image.h"
#include "platform/net/RequestQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "reader/PicPageStackViewController.h"
#include "service/AppDownLoadRecordInterface.h"
#include "store/DownloadService.h"
#include "store/MagezineDao.h"
#include "storefront/CustomButton.h"
#include "storefront/DownLoadInformView.h"
#include "tests/storefront/ShelfTestSupport.h"

#include <gmock/gmock.h>

using namespace shelftest;
using platform::ControlEventTouchUpInside;
using platform::ControlStateHighlighted;
using platform::ControlStateNormal;
using ::testing::ElementsAre;

namespace {

constexpr unsigned kSid = 1001;
// Ends in the number of kSid, so the two must change together.
const char* const kRecordPath = "/record/magazine_download/1001";

class CustomButtonTest : public ShelfTest {
protected:
    void SetUp() override
    {
        ShelfTest::SetUp();
        button_ = platform::View::create<CustomButton>({124, 180, 72, 28});
        mainScreenView().addSubview(button_);
    }
    // Builds a new model on every call, which lets tests tell by pointer which one was handed on.
    Model withState(uint32_t state) const
    {
        auto model = catalogueIssue(kSid, "霓裳志 2013年第1期");
        model->downloadState = state;
        return model;
    }
    // The requests the download service holds for the issue.
    size_t queued(unsigned sid) const
    {
        size_t n = 0;
        for (auto& request : app().mDownloadService()->networkQueue()->operations()) {
            auto it = request->userInfo().find("MagezineSaveModel");
            // The pointer form of any_cast gives null when the entry holds another type, so
            // foreign requests are passed over instead of throwing.
            auto* model = it == request->userInfo().end() ? nullptr : std::any_cast<Model>(&it->second);
            // Adds 1 when all conditions hold. A cancelled request may still be in the queue but
            // no longer counts as a task.
            n += model && *model && (*model)->sid == sid && !request->isCancelled();
        }
        return n;
    }
    // Counts rows instead of fetching one, because a duplicate would not show through row.
    size_t rows(unsigned sid) const
    {
        size_t n = 0;
        for (auto& model : MagezineDao().getAllTheMagezine())
            n += model->sid == sid;
        return n;
    }
    std::shared_ptr<CustomButton> button_;
};

// One button goes through all the states, as it does on a screen, so pictures and actions of the
// previous state must be replaced and not added to.
TEST_F(CustomButtonTest, EachStateHasItsPicturesAndExactlyOneAction)
{
    struct Case {
        uint32_t state;
        const char* normal;
        const char* pressed;  // none: the normal picture shows, dimmed, while pressed
    };
    // Every state after one with a pressed picture of its own, so that a left-over one would show.
    const Case cases[] = {
        {4, "download_btn", "download_btn_selected"},
        {0, "download_status", nullptr},
        {1, "read_btn", "read_btn_selected"},
        {2, "download_continue", nullptr},
        {4, "download_btn", "download_btn_selected"},
        {3, "download_again", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        auto model = withState(c.state);
        button_->setButtonModel(model);
        EXPECT_EQ(button_->buttonModel(), model);
        auto normal = button_->imageForState(ControlStateNormal);
        ASSERT_TRUE(normal);
        EXPECT_TRUE(samePicture(normal.get(), bundlePicture(c.normal).get()));
        auto pressed = button_->imageForState(ControlStateHighlighted);
        // Without a pressed picture of its own a state has to show its normal one, not the pressed
        // picture of the state before.
        EXPECT_TRUE(samePicture(pressed.get(), c.pressed ? bundlePicture(c.pressed).get() : normal.get()));
        EXPECT_EQ(button_->imageForState(platform::ControlStateSelected), normal);
        // A second action left from an earlier state would make one tap do two things.
        EXPECT_EQ(button_->actionCount(ControlEventTouchUpInside), 1u);
    }

    // A state beyond the table keeps the model and changes nothing else.
    auto failedPicture = button_->imageForState(ControlStateNormal);
    auto odd = withState(5);
    button_->setButtonModel(odd);
    EXPECT_EQ(button_->buttonModel(), odd);
    EXPECT_EQ(button_->imageForState(ControlStateNormal), failedPicture);
    EXPECT_EQ(button_->actionCount(ControlEventTouchUpInside), 1u);
    // The action of state 3 is still attached, but the model's state decides, and 5 leads to
    // nothing: no overlay and no row.
    tapView(*button_);
    EXPECT_TRUE(overlays().empty());
    EXPECT_EQ(rows(kSid), 0u);
}

TEST_F(CustomButtonTest, ThePressedPictureShowsWhilePressed)
{
    button_->setButtonModel(withState(MagezineSaveModel::Downloaded));
    auto centre = platform::SyntheticInput::centreOf(*button_);
    input().down(1, centre);
    EXPECT_TRUE(button_->isHighlighted());
    EXPECT_TRUE(samePicture(button_->currentImage().get(), bundlePicture("read_btn_selected").get()));
    // Moves the finger well below the button, which is 28 high, before letting go. Such a release
    // is not a touch up inside, so the normal picture returns and no screen opens.
    input().move(1, {centre.x, centre.y + 120});
    input().up(1, {centre.x, centre.y + 120});
    EXPECT_TRUE(samePicture(button_->currentImage().get(), bundlePicture("read_btn").get()));
    EXPECT_EQ(topViewController(), navigation().viewControllers().front());
}

TEST_F(CustomButtonTest, WhileDownloadingItOpensTheOverlayWithItsOwnModel)
{
    shelve(kSid, MagezineSaveModel::Downloading, 0.3);
    // The screen's model, not the stored row: the overlay is not given a fresher one.
    auto model = withState(MagezineSaveModel::Downloading);
    // The button first gets the download state. Were that action still attached, the tap would
    // leave a record on the server.
    button_->setButtonModel(withState(MagezineSaveModel::NotOnShelf));
    button_->setButtonModel(model);
    tapView(*button_);
    auto shown = overlays();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->nm1(), model);
    EXPECT_EQ(shown[0]->frame(), navigation().view()->bounds());
    // The overlay covers the whole navigation view and lies last among its subviews, so it is on
    // top of the bar and the page.
    EXPECT_EQ(navigation().view()->subviews().back(), shown[0]);
    EXPECT_EQ(rows(kSid), 1u);
    EXPECT_EQ(notes_->names.size(), 0u);
    EXPECT_EQ(server_->log().count(kRecordPath), 0u);
}

// Unlike a tap on the shelf, opening from this button leaves the read flag and the opening time as
// they were.
TEST_F(CustomButtonTest, ADownloadedIssueOpensItsPageStackWithoutBeingMarkedRead)
{
    shelve(kSid, MagezineSaveModel::Downloaded, 1.0);
    button_->setButtonModel(withState(MagezineSaveModel::Downloaded));
    tapView(*button_);
    auto pages = top<PicPageStackViewController>();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->aid(), kSid);
    EXPECT_EQ(pages->name(), "霓裳志 2013年第1期");
    EXPECT_EQ(pages->nibName(), "PicPageStackViewController");
    EXPECT_EQ(row(kSid)->readState, 0);
    EXPECT_FALSE(row(kSid)->dateString);
}

TEST_F(CustomButtonTest, PausedAndFailedIssuesResumeThroughTheService)
{
    // Keeps the package on its way, so that the request is still in the queue when it is counted.
    server_->switches().setPackageBandwidth(4000);
    for (uint32_t state : {MagezineSaveModel::Paused, MagezineSaveModel::Failed}) {
        SCOPED_TRACE(state);
        // A separate issue for each state, so the second pass does not meet the task started by
        // the first.
        unsigned sid = state == MagezineSaveModel::Paused ? 1002 : 1003;
        shelve(sid, state, 0.4);
        auto model = withState(state);
        model->sid = sid;
        button_->setButtonModel(model);
        tapView(*button_);
        EXPECT_EQ(row(sid)->downloadState, MagezineSaveModel::Downloading);
        EXPECT_EQ(queued(sid), 1u);
    }
    EXPECT_EQ(notes_->count("downloadStart"), 2);
    EXPECT_EQ(rows(1002) + rows(1003), 2u);
    // The path stops before the number, so it covers both issues: resuming is not recorded as a
    // new download.
    EXPECT_EQ(server_->log().count("/record/magazine_download/"), 0u);
}

// A first download does three things: it stores the row as Downloading, queues one request and
// reports the download to the server. The report travels by itself, hence the wait at the end.
TEST_F(CustomButtonTest, TheFirstDownloadShelvesQueuesAndRecordsTheIssue)
{
    server_->switches().setPackageBandwidth(4000);
    button_->setButtonModel(withState(MagezineSaveModel::NotOnShelf));
    tapView(*button_);
    auto stored = row(kSid);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->downloadState, MagezineSaveModel::Downloading);
    EXPECT_EQ(stored->name, "霓裳志 2013年第1期");
    EXPECT_EQ(stored->fileUrl, button_->buttonModel()->fileUrl);
    EXPECT_EQ(stored->logoPath, button_->buttonModel()->logoPath);
    EXPECT_EQ(stored->readState, 0);
    EXPECT_EQ(queued(kSid), 1u);
    EXPECT_THAT(notes_->names, ElementsAre("downloadStart"));
    ASSERT_TRUE(button_->interface());
    EXPECT_TRUE(waitFor([&] { return server_->log().count(kRecordPath) == 1; }));
}

TEST_F(CustomButtonTest, TwoQuickTapsMakeOneRowAndOneTaskAndARecordEach)
{
    server_->switches().setPackageBandwidth(4000);
    // The screen has not refreshed the button in between: both taps see state 4.
    button_->setButtonModel(withState(MagezineSaveModel::NotOnShelf));
    // Two taps in one turn of the run loop: the first record has not gone out yet.
    auto centre = platform::SyntheticInput::centreOf(*button_);
    input().down(1, centre);
    input().up(1, centre);
    auto first = button_->interface();
    input().down(2, centre);
    input().up(2, centre);
    // The second tap makes a new record request in place of the first. The local pointer keeps the
    // first one alive, so the new one cannot have the same address by chance.
    EXPECT_NE(button_->interface(), first);
    EXPECT_EQ(rows(kSid), 1u);
    EXPECT_EQ(queued(kSid), 1u);
    // The second tap finds the issue on the shelf and starts nothing; the record is sent for each
    // tap all the same.
    EXPECT_EQ(notes_->count("downloadStart"), 1);
    EXPECT_TRUE(waitFor([&] { return server_->log().count(kRecordPath) == 2; }));
}

TEST_F(CustomButtonTest, AnIssueAlreadyOnTheShelfIsOnlyRecorded)
{
    shelve(kSid, MagezineSaveModel::Paused, 0.5);
    button_->setButtonModel(withState(MagezineSaveModel::NotOnShelf));  // older than the store
    tapView(*button_);
    EXPECT_EQ(rows(kSid), 1u);
    // The stored state wins over the button's: the paused download is neither restarted nor
    // queued.
    EXPECT_EQ(row(kSid)->downloadState, MagezineSaveModel::Paused);
    EXPECT_EQ(queued(kSid), 0u);
    EXPECT_TRUE(notes_->names.empty());
    EXPECT_TRUE(waitFor([&] { return server_->log().count(kRecordPath) == 1; }));
}

TEST_F(CustomButtonTest, AButtonWithoutIssueDataDoesNothing)
{
    // What a screen has before its issue's data arrives.
    auto empty = std::make_shared<MagezineSaveModel>();
    empty->downloadState = MagezineSaveModel::NotOnShelf;
    auto noPackage = withState(MagezineSaveModel::NotOnShelf);
    noPackage->fileUrl.reset();
    // Three stages of missing data: no model, a model with nothing but a state, and a complete one
    // without the package's address.
    for (const auto& model : {Model(), empty, noPackage}) {
        button_->setButtonModel(model);
        // Calls the handler directly as well, so that the check does not depend on an action being
        // attached.
        if (model)
            button_->downloadClicked();
        tapView(*button_);
    }
    EXPECT_TRUE(MagezineDao().getAllTheMagezine().empty());
    EXPECT_TRUE(notes_->names.empty());
    EXPECT_FALSE(button_->interface());
    // Lets a request that was sent by mistake reach the server before its log is checked for none.
    settle();
    EXPECT_EQ(server_->log().count("/record/magazine_download/"), 0u);
}

}  // namespace
