// Settings: the page-turn sound turned off (and the pages then turn
// silently), the catalogue cache cleared, a feedback sent.
#include "platform/core/Files.h"
#include "platform/core/Sandbox.h"
#include "platform/media/SystemSound.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "reader/PicPageStackViewController.h"
#include "service/InterfaceCache.h"
#include "store/SettingsFiles.h"
#include "storefront/BookShelfViewCell.h"
#include "storefront/MagezineDetailViewController.h"
#include "storefront/MainViewController.h"
#include "storefront/MyBookShelfView.h"
#include "storefront/SetCell.h"
#include "storefront/SetViewController.h"
#include "storefront/SuggestionViewController.h"
#include "tests/journeys/JourneyTest.h"

#include <gtest/gtest.h>

namespace journey {
namespace {

namespace files = platform::files;

constexpr const char* kFeedbackPath = "/suggestion/send/pelorareader_iphone";
// Both ends of the closing swipe use this y, 60 + 210 = 270, so the finger moves straight across.
constexpr double kPagesMiddleY = 60 + 210;

class SettingsJourney : public JourneyTest {
protected:
    // Waits for an alert and returns the last in the visible list. The wait's own result is
    // ignored: if none came the list is empty and the caller gets null, so assert before use. An
    // alert still up satisfies the wait at once, so one must be dismissed before the next is asked
    // for.
    std::shared_ptr<platform::AlertView> alert()
    {
        waitFor([] { return !platform::AlertView::visibleAlerts().empty(); });
        auto alerts = platform::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
    // Counts the entries in the cache's permanent folder. A folder that can't be listed counts as
    // 0, the same as an empty one.
    size_t storedReplies() const
    {
        auto entries = files::listDirectory(
            files::join(platform::Sandbox::cachesDirectory(), std::string(InterfaceCache::folderName) + "/PermanentStore"));
        return entries ? entries->size() : 0;
    }
};

// The steps share one run of the app and depend on their order: the issue downloaded first is the
// one read at the end, after the sound has gone off.
TEST_F(SettingsJourney, Settings)
{
    // Set before the app starts, so the checkbox begins selected and a single touch turns the
    // sound off.
    ASSERT_TRUE(SettingsFiles::setPageTurnSound(true));
    startAndWait();
    // An issue on the shelf, to read once the sound is off.
    auto detail = openCoverDetail();
    ASSERT_TRUE(detail);
    const unsigned sid = detail->magId();
    downloadAndWait(*detail);
    back();

    // "more", then "设置".
    openMoreMenuRow("设置");
    auto settings = top<SetViewController>();
    ASSERT_TRUE(settings);
    shot("settings");

    // The page-turn sound off, by its checkbox.
    window().layoutTree();
    auto* soundRow = dynamic_cast<SetCell*>(settings->myTable()
            ->cellForRowAtIndexPath(platform::IndexPath::forRow(SetViewController::SoundRow, SetViewController::SettingsSection))
            .get());
    ASSERT_TRUE(soundRow && soundRow->checkbox());
    EXPECT_TRUE(soundRow->checkbox()->isSelected());
    touch(*soundRow->checkbox());
    EXPECT_FALSE(soundRow->checkbox()->isSelected());
    // The stored setting must have changed too, not just the checkbox's look.
    EXPECT_FALSE(SettingsFiles::pageTurnSound());
    shot("sound-off");

    // The catalogue cache cleared.
    ASSERT_GT(storedReplies(), 0u);
    touchText("清除缓存");
    auto cleared = alert();
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->message(), SetViewController::ClearedMessage);
    shot("cache-cleared");
    touchText(SetViewController::ClearedButton);
    // The count was above zero before the touch, so zero here shows that the clearing emptied the
    // store.
    EXPECT_EQ(storedReplies(), 0u);

    // A feedback, typed on the keyboard and sent.
    touchText("意见反馈");
    auto form = top<SuggestionViewController>();
    ASSERT_TRUE(form);
    // With the log emptied here, a feedback request found later can only have come from this form.
    server_->log().clear();
    touch(*form->mTextView());
    input().typeText("版面清爽，希望多一些旅行杂志");
    touch(*form->mTextField());
    input().typeText("reader@example.com");
    shot("feedback");
    touchText("发送");
    auto sent = alert();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->message(), SuggestionViewController::SentMessage);
    shot("feedback-sent");
    touchText(SuggestionViewController::AlertButton);
    // Looked up after the sent alert has been waited for, not straight after the touch.
    auto request = server_->log().last(kFeedbackPath);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->param("suggestion"), "版面清爽，希望多一些旅行杂志");
    EXPECT_EQ(request->param("sugemail"), "reader@example.com");

    // Back on the shelf, the pages turn without a sound.
    popToMainScreen();
    goToPage(3);
    auto shelf = std::dynamic_pointer_cast<MyBookShelfView>(mainScreen()->page(3));
    window().layoutTree();
    auto rows = shelf->myTable()->indexPathsForVisibleRows();
    ASSERT_FALSE(rows.empty());
    auto* row = dynamic_cast<BookShelfViewCell*>(shelf->myTable()->cellForRowAtIndexPath(rows.front()).get());
    ASSERT_TRUE(row && row->nm1());
    EXPECT_EQ(row->nm1()->sid, sid);
    touch(*row->bookView1);
    auto stack = top<PicPageStackViewController>();
    ASSERT_TRUE(stack);
    // The counter is read just before the swipe, so sounds played earlier don't matter.
    const uint64_t sounds = platform::SystemSound::playCount();
    swipe({290, kPagesMiddleY}, {30, kPagesMiddleY}, 0.2);
    // Shows that the page did turn: with 8 pages the label reads "2/8". Without this, a swipe that
    // did nothing would also leave the sound count unchanged.
    EXPECT_EQ(stack->labelContents()->text(), "2/" + std::to_string(stack->pageContent().size()));
    EXPECT_EQ(platform::SystemSound::playCount(), sounds);
}

}  // namespace
}  // namespace journey
