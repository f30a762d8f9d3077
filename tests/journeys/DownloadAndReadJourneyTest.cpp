// Download and read: an issue downloads with its progress on the button and
// on the shelf, is paused, continued and finished; opened from the shelf,
// its pages turn with the curl and the sound; the contents list marks a
// favourite and jumps to an article; a page opens its article, which night
// and a larger size change and which is marked a favourite; a picture in it
// opens, zooms and is saved; reading past the last article shows the end of
// the issue; the favourites show on their page and open the article again.
#include "platform/core/Files.h"
#include "platform/core/Settings.h"
#include "platform/graphics/Image.h"
#include "platform/web/WebDocument.h"
#include "reader/ImageCropper.h"
#include "reader/MyScrollView.h"
#include "reader/ReadEndViewController.h"
#include "reader/TWebView.h"
#include "storefront/SetFontView.h"
#include "platform/ui/Slider.h"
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
#include "tests/support/AppDriving.h"
#include "tests/storefront/ShelfTestSupport.h"

#include <gtest/gtest.h>

namespace journey {
namespace {

using platform::Point;
using platform::View;

// The page stack's own title bar under the status bar: contents at the right.
constexpr Point kPageStackContents{283, 40};
// A point on an article's text, clear of its bars.
constexpr Point kOnTheText{160, 20 + 90};
constexpr double kPagesMiddleY = 60 + 210;
// The picture viewer: its picture's middle, and its top bar's back and save.
constexpr Point kPictureMiddle{160, 20 + 230};
constexpr Point kViewerBack{23, 20 + 22};
constexpr Point kViewerSave{295, 20 + 22};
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

    void SetUp() override
    {
        JourneyTest::SetUp();
        platform::Settings::shared().set("photo_album_dir", album());
    }
    void TearDown() override
    {
        platform::Settings::shared().unset("photo_album_dir");
        JourneyTest::TearDown();
    }
    std::string album() const { return albumFolder_.file("album"); }

    // The article's page is loaded whole, its pictures read.
    void waitForPage(ArticleDetailViewController& article)
    {
        ASSERT_TRUE(waitFor([&] { return appdriving::articlePageReady(article); })) << "the article's page did not load";
        advance(0.1);
    }
    static uint32_t bodyColor(const ArticleDetailViewController& article)
    {
        litehtml::web_color c = article.currentWebView()->document()->body()->get_color("color", true);
        return static_cast<uint32_t>((c.red << 16) | (c.green << 8) | c.blue);
    }
    static int fontSizeOf(const ArticleDetailViewController& article)
    {
        return article.currentWebView()->document()->body()->get_font_size();
    }
    // A tap on the text shows the bars, the next hides them.
    void showBars(ArticleDetailViewController& article)
    {
        if (!article.isShow())
            touch(kOnTheText);
        advance(0.5);
        ASSERT_TRUE(article.isShow());
    }
    void hideBars(ArticleDetailViewController& article)
    {
        if (article.isShow())
            touch(kOnTheText);
        advance(0.5);
        ASSERT_FALSE(article.isShow());
    }
    SetFontView* fontPanel() const
    {
        auto found = platform::views::all(window(), [](View& v) { return dynamic_cast<SetFontView*>(&v) != nullptr; });
        return found.empty() ? nullptr : static_cast<SetFontView*>(found.front());
    }

    testsupport::TempDir albumFolder_;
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

    // A tap on the page opens its article, by day, in the size the settings hold.
    touch({160, kPagesMiddleY});
    auto article = top<ArticleDetailViewController>();
    ASSERT_TRUE(article);
    EXPECT_EQ(article->articleTitle(), jumpTitle);
    EXPECT_EQ(article->picViewController(), stack);
    waitForPage(*article);
    EXPECT_TRUE(article->isSunOrMoon());
    EXPECT_EQ(bodyColor(*article), 0x252230u);
    const int dayFontSize = fontSizeOf(*article);
    shot("article-day");

    // Night, from the bottom bar a tap on the text brings up.
    showBars(*article);
    shot("article-bars");
    touch(*article->articleBgBtn());
    EXPECT_FALSE(article->isSunOrMoon());
    EXPECT_EQ(bodyColor(*article), 0x717171u);
    EXPECT_EQ(article->articleBgLabel()->text(), "白天");
    hideBars(*article);
    shot("article-night");

    // A larger size: the panel's slider moved by finger, then confirmed.
    showBars(*article);
    touch(*article->fontBtn());
    SetFontView* sizes = fontPanel();
    ASSERT_TRUE(sizes);
    const auto& slider = *sizes->mSlider();
    const Point thumb = slider.convertPointToView(slider.thumbRectForValue(slider.value()).center(), nullptr);
    const Point far = slider.convertPointToView(slider.thumbRectForValue(slider.maximumValue()).center(), nullptr);
    input().drag(thumb, {thumb.x + (far.x - thumb.x) / 2, thumb.y}, 0.3, 10);
    advance(0.3);
    const int chosen = std::stoi(sizes->mLabel()->text());
    EXPECT_GT(chosen, SettingsFiles::DefaultFontSize);
    shot("font-panel");
    touchText("确定");
    EXPECT_FALSE(fontPanel());
    EXPECT_EQ(SettingsFiles::fontSize(), chosen);
    EXPECT_GT(fontSizeOf(*article), dayFontSize);
    EXPECT_EQ(bodyColor(*article), 0x717171u);  // still by night
    shot("article-night-larger");

    // Marked a favourite from the bar.
    showBars(*article);
    // Its message lasts half a second: no time passes with the touch.
    ASSERT_TRUE(touchable(*article->favoriteBtn()));
    input().tap(*article->favoriteBtn());
    advance(0.1);
    EXPECT_EQ(platform::views::allWithText(window(), ArticleDetailViewController::FavouriteAddedMessage).size(), 1u);
    EXPECT_EQ(article->favoriteLabel()->text(), ArticleDetailViewController::RemoveFavouriteText);
    auto marked = FavouriteDao().getTheMagezineWithAid(article->articleId(), sid);
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->title, jumpTitle);
    shot("article-favourite-marked");
    advance(1.0);
    hideBars(*article);

    // A picture in the text opens the viewer; a pinch zooms it; it is saved to the album.
    ASSERT_FALSE(article->articleArray().empty());
    auto at = appdriving::dragToFirstPicture(*article, input(), window(), kPagesTop);
    ASSERT_TRUE(at);
    shot("article-picture-in-text");
    touch(*at);
    ASSERT_TRUE(waitFor([&] { return top<ImageCropper>() != nullptr; }));
    advance(1.0);
    auto viewer = top<ImageCropper>();
    EXPECT_EQ(viewer->index(), 0);
    ASSERT_TRUE(viewer->picArray().at(0));
    shot("picture-viewer");
    input().pinch(kPictureMiddle, 60, 150, 0.4, 12);
    advance(1.0);
    EXPECT_GT(viewer->page(0)->zoomScale(), 1.2);
    shot("picture-zoomed");
    if (viewer->Hidden()) {
        touch(kPictureMiddle);
        advance(0.5);
    }
    ASSERT_FALSE(viewer->Hidden());
    touch(kViewerSave);
    ASSERT_TRUE(waitFor([&] { return !platform::files::listDirectory(album()).value_or(std::vector<std::string>{}).empty(); }));
    settle(0.1);
    EXPECT_TRUE(visibleText(ImageCropper::SavedNotice));
    shot("picture-saved");
    auto saved = *platform::files::listDirectory(album());
    ASSERT_EQ(saved.size(), 1u);
    auto savedPicture = platform::Image::fromFile(platform::files::join(album(), saved.front()));
    ASSERT_TRUE(savedPicture);
    EXPECT_EQ(savedPicture->pixelWidth(), viewer->picArray()[0]->pixelWidth());
    advance(ImageCropper::NoticeDuration + 0.1);
    touch(kViewerBack);
    advance(0.5);
    ASSERT_EQ(topViewController(), article);

    // Reading on past the last article brings the end of the issue.
    for (int guard = 0; guard < 10 && topViewController() == article; ++guard) {
        swipe({290, kPagesMiddleY}, {30, kPagesMiddleY}, 0.15);
        if (topViewController() == article)
            waitForPage(*article);
    }
    auto end = top<ReadEndViewController>();
    ASSERT_TRUE(end) << "reading past the end showed no end page";
    EXPECT_EQ(article->currentIndex(), article->articleCount());
    shot("end-of-issue");

    // Back leaves the reader; the favourites wait on their page and open the article again.
    back();
    ASSERT_EQ(navigation().viewControllers().size(), 1u);
    goToPage(kFavouritesPage);
    ASSERT_TRUE(visibleText(favouriteTitle));
    ASSERT_TRUE(visibleText(jumpTitle));
    shot("favourites");
    touchText(jumpTitle);
    auto again = top<ArticleDetailViewController>();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isFavouritesMode());
    EXPECT_EQ(again->magId(), sid);
    EXPECT_EQ(again->articleId(), marked->aid);
    waitForPage(*again);
    EXPECT_EQ(again->favoriteLabel()->text(), ArticleDetailViewController::RemoveFavouriteText);
    shot("favourite-article");
}

}  // namespace
}  // namespace journey
