/*
 * Shows the download overlay for a stored issue and checks what its controls do to the shelf, the
 * files and the notifications. The fixture shelves one issue in a chosen state and presents the
 * overlay for the stored row; the tests then tap the state button, the cancel button, the close
 * control or the dimmed area. The effect is read from the overlays still up, the row fetched again
 * and the log of notes.
 */
#include "platform/core/Files.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "store/DataRoot.h"
#include "store/DownloadService.h"
#include "store/MagezineDao.h"
#include "storefront/DownLoadInformView.h"
#include "tests/storefront/ShelfTestSupport.h"

#include <gmock/gmock.h>

using namespace shelftest;
using ::testing::ElementsAre;

namespace {

constexpr unsigned kSid = 1005;

class DownLoadInformViewTest : public ShelfTest {
protected:
    std::shared_ptr<DownLoadInformView> present(uint32_t state, double percent = 0.4)
    {
        auto stored = shelve(kSid, state, percent);
        auto overlay = DownLoadInformView::presentWithModel(stored, nullptr);
        // The layout pass gives the controls their places before a test taps them by position.
        window().layoutTree();
        return overlay;
    }
    // A point of the panel that is no control: its lower left corner.
    platform::Point panelPoint(const DownLoadInformView& overlay)
    {
        auto* panel = overlay.mImageView().get();
        return panel->convertPointToView({12, panel->bounds().height() - 10}, nullptr);
    }
};

TEST_F(DownLoadInformViewTest, ItsTextAndStateButtonFollowTheModel)
{
    struct Case {
        uint32_t state;
        const char* text;
        const char* picture;
        uint32_t stateAfterTap;
        const char* posted;
    };
    // Only Paused offers to continue. Failed shows the text and picture of Downloading, and its
    // button pauses as well.
    const Case cases[] = {
        {MagezineSaveModel::Downloading, "正在下载中，请稍后....", "download_pause.png", MagezineSaveModel::Paused,
            "stopDownLoad"},
        {MagezineSaveModel::Paused, "已经暂停下载", "download_continue.png", MagezineSaveModel::Downloading,
            "downloadStart"},
        {MagezineSaveModel::Failed, "正在下载中，请稍后....", "download_pause.png", MagezineSaveModel::Paused,
            "stopDownLoad"},
    };
    // Slow delivery keeps the download started by the Paused case from ending before its row is
    // read.
    server_->switches().setPackageBandwidth(4000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        auto overlay = present(c.state);
        ASSERT_TRUE(overlay);
        EXPECT_EQ(overlay->mLable()->text(), c.text);
        EXPECT_EQ(overlay->downStateBtn()->imageForState(platform::ControlStateNormal), platform::Image::named(c.picture));
        EXPECT_EQ(overlay->downStateBtn()->actionCount(platform::ControlEventTouchUpInside), 1u);
        EXPECT_EQ(overlay->canceLoadBtn()->actionCount(platform::ControlEventTouchUpInside), 1u);

        // The log is emptied after presenting, so the first note in it is the tap's own.
        notes_->names.clear();
        tapView(*overlay->downStateBtn());
        EXPECT_TRUE(overlays().empty());
        EXPECT_EQ(row(kSid)->downloadState, c.stateAfterTap);
        ASSERT_FALSE(notes_->names.empty());
        EXPECT_EQ(notes_->names.front(), c.posted);
        EXPECT_EQ(notes_->count(c.posted), 1);
        // Every case uses the same sid, so its task and row are removed before the next one is
        // shelved.
        app().mDownloadService()->stopTask(row(kSid));
        MagezineDao().deleteMagezineWithSid(kSid);
    }
}

TEST_F(DownLoadInformViewTest, CancellingRemovesTheIssueAndItsFiles)
{
    auto overlay = present(MagezineSaveModel::Paused);
    ASSERT_TRUE(overlay);
    // Plays the part of a half-finished download, so there is a file for the cancel to delete.
    ASSERT_TRUE(platform::files::writeFileAtomically(DataRoot::partialFilePath(kSid), "half a package"));
    tapView(*overlay->canceLoadBtn());
    EXPECT_TRUE(overlays().empty());
    EXPECT_FALSE(row(kSid));
    EXPECT_FALSE(platform::files::exists(DataRoot::partialFilePath(kSid)));
    EXPECT_THAT(notes_->names, ElementsAre("removeDownLoad"));
}

TEST_F(DownLoadInformViewTest, TheCloseControlAndTheDimmedAreaOnlyClose)
{
    auto overlay = present(MagezineSaveModel::Downloading);
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(overlay->mImageView()->image());
    EXPECT_EQ(overlay->mImageView()->image()->leftCapWidth(), 15);
    EXPECT_EQ(overlay->mImageView()->image()->topCapHeight(), 15);
    render();
    keepPng("download-overlay-downloading");

    // The panel itself takes its touches.
    tap(panelPoint(*overlay).x, panelPoint(*overlay).y);
    ASSERT_EQ(overlays().size(), 1u);
    tapView(*platform::views::withText(*overlay, "×"));
    EXPECT_TRUE(overlays().empty());

    // The close control took the first overlay down and left the row, so a second overlay can be
    // made from it.
    overlay = DownLoadInformView::presentWithModel(row(kSid), nullptr);
    tap(160, 60);  // the dimmed area above the panel
    EXPECT_TRUE(overlays().empty());
    EXPECT_TRUE(notes_->names.empty());
    EXPECT_EQ(row(kSid)->downloadState, MagezineSaveModel::Downloading);
}

// Two overlays for one issue lie in the order they were presented, and each closes by itself.
// Without a download service the state button and the cancel button take down their own overlay,
// while the row stays Downloading and nothing is posted. A null model gives no overlay.
TEST_F(DownLoadInformViewTest, OverlaysStackAndWithoutAServiceTheyOnlyClose)
{
    auto first = present(MagezineSaveModel::Downloading);
    auto second = DownLoadInformView::presentWithModel(row(kSid), nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_THAT(overlays(), ElementsAre(first, second));

    app().setMDownloadService(nullptr);
    tapView(*second->downStateBtn());
    EXPECT_THAT(overlays(), ElementsAre(first));
    tapView(*first->canceLoadBtn());
    EXPECT_TRUE(overlays().empty());
    EXPECT_TRUE(notes_->names.empty());
    EXPECT_EQ(row(kSid)->downloadState, MagezineSaveModel::Downloading);
    EXPECT_FALSE(DownLoadInformView::presentWithModel(nullptr, nullptr));
}

}  // namespace
