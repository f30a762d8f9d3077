// Download and read: an issue downloads with its progress on the button and
// on the shelf, is paused, continued and finished; opened from the shelf,
// its pages turn with the curl and the sound; the contents list marks a
// favourite and jumps to an article; the favourite shows on the favourites
// page and opens its article.
#include "platform/core/Files.h"
#include "platform/core/NotificationCenter.h"
#include "platform/media/SystemSound.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageCurlView.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "reader/ArticleDetailViewController.h"
#include "reader/MagContentsViewCell.h"
#include "reader/MagContentsViewController.h"
#include "reader/PicPageStackViewController.h"
#include "store/FavouriteDao.h"
#include "store/MagezineSaveModel.h"
#include "store/SettingsFiles.h"
#include "storefront/BookShelfViewCell.h"
#include "storefront/CustomButton.h"
#include "storefront/DownLoadInformView.h"
#include "storefront/FavouriteBookCell.h"
#include "storefront/MagazineCoverView.h"
#include "storefront/MagazineSelectionView.h"
#include "storefront/MagezineDetailViewController.h"
#include "storefront/MainViewController.h"
#include "storefront/MyBookShelfView.h"
#include "storefront/MyFavouriteBookView.h"
#include "tests/journeys/JourneyTest.h"
#include "tests/storefront/ShelfTestSupport.h"

#include <gtest/gtest.h>

namespace journey {
namespace {

using platform::Point;
using platform::View;

// The page stack's own title bar under the status bar: back at the left,
// contents at the right.
constexpr Point kPageStackBack{37, 40};
constexpr Point kPageStackContents{283, 40};
constexpr double kPagesMiddleY = 60 + 210;
constexpr int kShelfPage = 3;
constexpr int kFavouritesPage = 4;
// Slow enough to see the download go, quick enough for a test.
constexpr std::size_t kSlowPackage = 60000;

bool shows(const platform::Button& button, const std::string& picture)
{
    return shelftest::samePicture(
        button.imageForState(platform::ControlStateNormal).get(), shelftest::bundlePicture(picture).get());
}

class DownloadAndReadJourney : public JourneyTest {
protected:
    std::shared_ptr<MyBookShelfView> shelf() const
    {
        return std::dynamic_pointer_cast<MyBookShelfView>(mainScreen()->page(kShelfPage));
    }
    BookShelfViewCell* firstShelfRow()
    {
        window().layoutTree();
        auto rows = shelf()->myTable()->indexPathsForVisibleRows();
        return rows.empty() ? nullptr
                            : dynamic_cast<BookShelfViewCell*>(shelf()->myTable()->cellForRowAtIndexPath(rows.front()).get());
    }
    std::shared_ptr<DownLoadInformView> overlay()
    {
        for (auto& view : navigation().view()->subviews())
            if (auto found = std::dynamic_pointer_cast<DownLoadInformView>(view))
                return found;
        return nullptr;
    }
    uint32_t state(unsigned sid) const { return downloadState(sid); }
    double percent(unsigned sid) const { return downloadPercent(sid); }
    static std::string counter(const PicPageStackViewController& stack) { return stack.labelContents()->text(); }
};

TEST_F(DownloadAndReadJourney, DownloadAndRead)
{
    // A reader who turned the page-turn sound on in the settings.
    ASSERT_TRUE(SettingsFiles::setPageTurnSound(true));
    startAndWait();
    server_->switches().setPackageBandwidth(kSlowPackage);

    // The first cover's detail, and its download button.
    auto detail = openCoverDetail();
    ASSERT_TRUE(detail);
    const unsigned sid = detail->magId();
    const auto& button = *detail->downReadButton();
    EXPECT_TRUE(shows(button, "download_btn"));

    // It downloads, the button saying so.
    touch(button);
    EXPECT_EQ(state(sid), MagezineSaveModel::Downloading);
    EXPECT_TRUE(shows(button, "download_status"));
    ASSERT_TRUE(waitFor([&] { return percent(sid) > 0; }));
    shot("downloading");

    // Paused from the button's overlay.
    touch(button);
    auto panel = overlay();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->mLable()->text(), "正在下载中，请稍后....");
    shot("download-overlay");
    touch(*panel->downStateBtn());
    EXPECT_FALSE(overlay());
    EXPECT_EQ(state(sid), MagezineSaveModel::Paused);
    EXPECT_TRUE(shows(button, "download_continue"));
    shot("paused");
    const double pausedAt = percent(sid);
    EXPECT_LT(pausedAt, 1.0);

    // On the shelf, with its progress.
    back();
    goToPage(kShelfPage);
    BookShelfViewCell* row = firstShelfRow();
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->nm1());
    EXPECT_EQ(row->nm1()->sid, sid);
    EXPECT_TRUE(platform::views::isVisible(*row->bookViewCover1));
    EXPECT_EQ(row->percentLabel1->text(), BookShelfViewCell::percentText(pausedAt));
    shot("shelf-paused");

    // Continued from the shelf's overlay; the shelf follows the progress.
    touch(*row->bookViewCover1);
    panel = overlay();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->mLable()->text(), "已经暂停下载");
    touch(*panel->downStateBtn());
    EXPECT_EQ(state(sid), MagezineSaveModel::Downloading);
    ASSERT_TRUE(waitFor([&] { return percent(sid) > pausedAt; }));
    settle(0.1);
    row = firstShelfRow();
    EXPECT_EQ(row->percentLabel1->text(), BookShelfViewCell::percentText(percent(sid)));
    shot("shelf-downloading");

    // Finished: every byte as the server has it, unpacked, unread.
    server_->switches().setPackageBandwidth(0);
    ASSERT_TRUE(waitFor([&] { return state(sid) == MagezineSaveModel::Downloaded && percent(sid) == 1.0; }, 30));
    settle(0.1);
    EXPECT_EQ(platform::files::readFile(packageFile(sid)), packageBytes(sid));
    row = firstShelfRow();
    EXPECT_FALSE(platform::views::isVisible(*row->bookViewCover1));
    EXPECT_TRUE(platform::views::isVisible(*row->readStateImg1));
    shot("shelf-downloaded");

    // Opened from the shelf, on its cover.
    touch(*row->bookView1);
    auto stack = top<PicPageStackViewController>();
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->aid(), sid);
    EXPECT_EQ(shelfRow(sid)->readState, 1);
    EXPECT_EQ(counter(*stack), "1/" + std::to_string(stack->pageContent().size()));
    shot("page-stack");

    // The pages turn with the curl and the page-turn sound.
    const uint64_t sounds = platform::SystemSound::playCount();
    input().down(1, {300, 420});
    for (double x = 290; x >= 170; x -= 20)
        input().move(1, {x, 400});
    ASSERT_TRUE(stack->pageController()->isTurning());
    shot("page-curl");
    input().up(1, {170, 400});
    advance(1.0);
    EXPECT_FALSE(stack->pageController()->isTurning());
    EXPECT_EQ(counter(*stack), "2/" + std::to_string(stack->pageContent().size()));
    swipe({290, kPagesMiddleY}, {30, kPagesMiddleY}, 0.2);
    EXPECT_EQ(counter(*stack), "3/" + std::to_string(stack->pageContent().size()));
    EXPECT_EQ(platform::SystemSound::playCount() - sounds, 2u);

    // The contents list: a star marks a favourite, a row turns the stack to its article.
    touch(kPageStackContents);
    auto contents = top<MagContentsViewController>();
    ASSERT_TRUE(contents);
    window().layoutTree();
    auto rows = contents->myTable()->indexPathsForVisibleRows();
    ASSERT_GE(rows.size(), 3u);
    auto* favourite = dynamic_cast<MagContentsViewCell*>(contents->myTable()->cellForRowAtIndexPath(rows[1]).get());
    ASSERT_TRUE(favourite);
    const std::string favouriteTitle = favourite->titleLabel()->text();
    touch(*favourite->buttonStar());
    auto favourites = FavouriteDao().getAllTheMagezine();
    ASSERT_EQ(favourites.size(), 1u);
    EXPECT_EQ(favourites.front()->title, favouriteTitle);
    EXPECT_EQ(favourites.front()->magid, sid);
    shot("contents-favourite-marked");
    touchText("知道了");
    auto* jump = dynamic_cast<MagContentsViewCell*>(contents->myTable()->cellForRowAtIndexPath(rows[2]).get());
    ASSERT_TRUE(jump);
    const std::string jumpTitle = jump->titleLabel()->text();
    touch(*jump->titleLabel());
    advance(0.5);
    ASSERT_EQ(topViewController(), stack);
    EXPECT_EQ(stack->labelTitle()->text(), jumpTitle);
    shot("page-stack-after-jump");

    // Back on the shelf, the favourite waits on the favourites page and opens its article.
    touch(kPageStackBack);
    ASSERT_EQ(navigation().viewControllers().size(), 1u);
    goToPage(kFavouritesPage);
    ASSERT_TRUE(visibleText(favouriteTitle));
    shot("favourites");
    touchText(favouriteTitle);
    auto article = top<ArticleDetailViewController>();
    ASSERT_TRUE(article);
    EXPECT_EQ(article->magId(), sid);
    EXPECT_EQ(article->articleId(), favourites.front()->aid);
}

}  // namespace
}  // namespace journey
