#pragma once

#include "platform/core/Clock.h"
#include "platform/graphics/Color.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"
#include "reader/ArticleListReader.h"
#include "reader/ArticlePageBuilder.h"
#include "reader/CatalogPicModel.h"
#include "storefront/CustomNavigationItemBar.h"
#include "storefront/SetFontView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
class SwipeGestureRecognizer;
class TapGestureRecognizer;
class View;
}  // namespace platform

class FavouriteDao;
class MicroblogAdapter;
class PicPageStackViewController;
class TWebView;

// One article of a list at a time, as a styled page with its title above
// the text, in day or night colours and the user's font size. A swipe to
// the left shows the next article and one to the right the previous one:
// two web views take turns, the new article sliding in as the old one
// slides out; past either end of an issue comes the end-of-issue page. A
// tap on a picture opens the picture viewer on the article's pictures; a
// tap on the text shows or hides the bars: the title and back control above,
// and below the favourite, day/night, font, contents and share controls.
//
// Made with ViewController::create<ArticleDetailViewController>("ArticleDetailViewController",
// magazineFilePath, magId, articleId, articleTitle); the opener then sets the lists
// and pushes it animated:
//
// - Normal mode (page stack, contents list): setArticleInfoArray (the issue's
//   article sequence), setPathStringArray (the issue folder of each position),
//   setPicViewController (the page stack to go back to), setStartPage (1-based).
// - Favourites mode (favourites page): setFavorArticleInfoArray (the favourite
//   articles with their aid, magId and title), setFavorPathStringArray (the
//   issue folder of each), setIsFavorView(true), setStartPage; and, for the
//   contents control, setArticleInfoArray/setPathStringArray with the chosen
//   favourite's issue. Giving the favourite list selects this mode.
//
// A start page outside the list opens at its nearer end; an empty list shows
// the article the initialiser names. Each article's page is read and built
// on a worker and loaded when it is ready.
class ArticleDetailViewController : public platform::ViewController,
                                    public CustomNavigationItemBar,
                                    public platform::WebViewDelegate,
                                    public platform::ScrollViewDelegate,
                                    public platform::GestureRecognizerDelegate,
                                    public SetFontViewDelegate {
public:
    static constexpr const char* DayTextColor = "252230";
    static constexpr const char* NightTextColor = "717171";
    static constexpr const char* DayOrNightKey = "isSunOrMoon";
    static constexpr const char* DayBackground = "sun_bg.jpg";
    static constexpr const char* NightBackground = "moon_bg.jpg";
    static constexpr const char* BottomBarBackground = "detail_background.png";
    static constexpr const char* FavouritePicture = "detail_addFavor.png";
    static constexpr const char* NotFavouritePicture = "detail_delFavor.png";
    static constexpr const char* ToNightPicture = "detail_moon.png";
    static constexpr const char* ToDayPicture = "detail_sun.png";
    static constexpr const char* RemoveFavouriteText = "取消收藏";
    static constexpr const char* AddFavouriteText = "添加收藏";
    static constexpr const char* FavouriteAddedMessage = "收藏成功！";
    static constexpr const char* FavouriteRemovedMessage = "取消收藏成功！";
    static constexpr const char* ToNightText = "黑夜";
    static constexpr const char* ToDayText = "白天";
    static constexpr const char* FavouritesChanged = "getBookFromDao2";
    static constexpr platform::TimeInterval SlideDuration = 0.4;
    static constexpr platform::TimeInterval BarsDuration = 0.3;
    static constexpr platform::TimeInterval MessageFade = 1.0;
    static constexpr platform::TimeInterval MessageDuration = 0.5;
    // The bottom bar's height as it shows, and how far below the view it hides.
    static constexpr double BottomBarShownHeight = 43;
    static constexpr double BottomBarHiddenBelow = 60;

    ArticleDetailViewController(const std::string& magazineFilePath, uint32_t magId, uint32_t articleId,
        const std::string& articleTitle);
    ~ArticleDetailViewController() override;

    const std::string& magazineFilePath() const { return magazineFilePath_; }
    // The values of the article shown (each load takes them over).
    uint32_t magId() const { return magId_; }
    uint32_t articleId() const { return articleId_; }
    const std::string& articleTitle() const { return articleTitle_; }

    // --- Set by the opener ------------------------------------------------
    const std::vector<CatalogPicModel>& articleInfoArray() const { return articleInfoArray_; }
    void setArticleInfoArray(std::vector<CatalogPicModel> articles) { articleInfoArray_ = std::move(articles); }
    const std::vector<std::string>& pathStringArray() const { return pathStringArray_; }
    void setPathStringArray(std::vector<std::string> paths) { pathStringArray_ = std::move(paths); }
    // The page stack to return to; none from the favourites page.
    const std::shared_ptr<PicPageStackViewController>& picViewController() const { return picViewController_; }
    void setPicViewController(std::shared_ptr<PicPageStackViewController> stack) { picViewController_ = std::move(stack); }
    bool isFavorView() const { return isFavorView_; }
    void setIsFavorView(bool favourites) { isFavorView_ = favourites; }
    // Favourites mode, from the favourites page: the favourite articles (any
    // issues) and, position by position, the issue folder of each. Their
    // presence selects favourites mode for loading; startPage then counts in them.
    const std::optional<std::vector<CatalogPicModel>>& favorArticleInfoArray() const { return favorArticleInfoArray_; }
    void setFavorArticleInfoArray(std::vector<CatalogPicModel> articles) { favorArticleInfoArray_ = std::move(articles); }
    const std::vector<std::string>& favorPathStringArray() const { return favorPathStringArray_; }
    void setFavorPathStringArray(std::vector<std::string> paths) { favorPathStringArray_ = std::move(paths); }
    // The 1-based list position of the first article shown.
    int startPage() const { return startPage_; }
    void setStartPage(int page) { startPage_ = page; }

    // --- State --------------------------------------------------------------
    bool isFavouritesMode() const { return favorArticleInfoArray_.has_value(); }
    // The number of articles the swipes move through.
    int articleCount() const;
    int currentIndex() const { return currentIndex_; }
    bool isSunOrMoon() const { return isSunOrMoon_; }
    const std::string& textColor() const { return textColor_; }
    // The picture list of the article loaded last.
    const std::vector<PictureListEntry>& articleArray() const { return articleArray_; }
    // Whether the pictures of the article shown have been read (they come after its text).
    bool hasReadPictures() const { return picturesLoad_ == loads_; }
    double viewHeight() const { return viewHeight_; }
    bool isShow() const { return isShow_; }
    const std::shared_ptr<platform::View>& favorAlertView() const { return favorAlertView_; }
    const std::shared_ptr<FavouriteDao>& dao() const { return dao_; }
    const std::shared_ptr<MicroblogAdapter>& microblogShareView() const { return microblogShareView_; }
    // Made when the view loads; another adapter may take its place.
    void setMicroblogShareView(std::shared_ptr<MicroblogAdapter> adapter) { microblogShareView_ = std::move(adapter); }

    // --- Views ----------------------------------------------------------------
    const std::shared_ptr<platform::View>& firstView() const { return firstView_; }
    const std::shared_ptr<platform::View>& secondView() const { return secondView_; }
    const std::shared_ptr<TWebView>& mWebView() const { return mWebView_; }
    const std::shared_ptr<TWebView>& mSecondWebView() const { return mSecondWebView_; }
    // The web view the article shown lies in.
    std::shared_ptr<TWebView> currentWebView() const;
    const std::shared_ptr<platform::View>& topView() const { return topView_; }
    const std::shared_ptr<platform::Label>& toptitle() const { return toptitle_; }
    const std::shared_ptr<platform::Button>& topbtn() const { return topbtn_; }
    const std::shared_ptr<platform::View>& bottomBgView() const { return bottomBgView_; }
    const std::shared_ptr<platform::Button>& favoriteBtn() const { return favoriteBtn_; }
    const std::shared_ptr<platform::Button>& articleBgBtn() const { return articleBgBtn_; }
    const std::shared_ptr<platform::Button>& fontBtn() const { return fontBtn_; }
    const std::shared_ptr<platform::Button>& menuBtn() const { return menuBtn_; }
    const std::shared_ptr<platform::Button>& shareBtn() const { return shareBtn_; }
    const std::shared_ptr<platform::ImageView>& favoriteImg() const { return favoriteImg_; }
    const std::shared_ptr<platform::Label>& favoriteLabel() const { return favoriteLabel_; }
    const std::shared_ptr<platform::ImageView>& articleBgImg() const { return articleBgImg_; }
    const std::shared_ptr<platform::Label>& articleBgLabel() const { return articleBgLabel_; }

    // --- The screen -------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void connectInterface(platform::InterfaceConnections& connections) override;

    // Recreate one web view in its container.
    void initFirstWebView();
    void initSecondWebView();
    // Loads the article at currentIndex into `webView`: its values and title
    // at once, its page once read.
    void getArticleArrayForTable(TWebView& webView);
    // The swipes: next and previous article.
    void pushNewViewIn(platform::SwipeGestureRecognizer& recognizer);
    void popCurrentViewOut(platform::SwipeGestureRecognizer& recognizer);
    void pushNewViewIn();
    void popCurrentViewOut();
    // The four slides (view1: the second web view takes the article; view2: the first).
    void view1Left();
    void view2Left();
    void view1Right();
    void view2Right();
    void pushReadEndView();
    void updateBackgroundColorAndTextColor();
    // The size of the settings file, 17 when it has none.
    static int getFontSize();

    // WebViewDelegate: the picture bridge, and what follows a load.
    bool webViewShouldStartLoadWithRequest(platform::WebView& webView, const platform::UrlRequest& request,
        platform::WebViewNavigationType type) override;
    void webViewDidFinishLoad(platform::WebView& webView) override;
    // ScrollViewDelegate (the web views pass it on).
    void scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;
    // GestureRecognizerDelegate: the taps and swipes act with the web views' own.
    bool gestureRecognizerShouldRecognizeSimultaneouslyWith(platform::GestureRecognizer& recognizer,
        platform::GestureRecognizer& other) override;

    // --- The controls -----------------------------------------------------------
    void setArticleDetailViewNavigationBar(const std::string& title);
    void backBtnMethod();
    void showNavigationBar();
    void updateFavoriteLabelText();
    void updateArticleBgImgAndLabelText();
    void showAlertInfo(const std::string& message);
    void dismissLayer();
    void microblogBtnActionWithMagID(uint32_t magId);
    // The font panel's answer: the size as text; both pages take it at once.
    void setFontDidFinished(const std::string& size) override;

    void favoriteBtnAction(platform::Button& sender);
    void articleBgBtnAction(platform::Button& sender);
    void fontBtnAction(platform::Button& sender);
    // The contents; also this screen's "more".
    void menuBtnAction(platform::Button& sender) override;
    void shareBtnAction(platform::Button& sender);
    // Opens the font-size panel over the navigation controller's view, with
    // this screen as the one it tells.
    void openFontPanel();

    // The text shared for issue `issueId`: it names the issue and links to it
    // on the maker's site. What has no value (the account, the issue's name,
    // the site) is left out with its words.
    static std::string shareText(const std::optional<std::string>& issueName, uint32_t issueId,
        const std::string& accountName, const std::string& siteAddress);
    // The script that gives a page the size `size` (the panel's text).
    static std::string fontSizeScript(const std::string& size);

private:
    // Where the article at a list position lies, and what it is called.
    struct ArticleSource {
        std::string folder;
        std::string aid;
        std::optional<std::string> magId;
        std::optional<std::string> title;
    };
    ArticleSource sourceAt(int index) const;
    void pageRead(const std::weak_ptr<TWebView>& webView, ArticlePage page);
    void picturesRead(const std::weak_ptr<TWebView>& webView, uint64_t load, std::vector<PictureListEntry> pictures);
    // A web view still in its place (not replaced since it was asked to load).
    std::shared_ptr<TWebView> inPlace(const std::weak_ptr<TWebView>& webView) const;
    std::shared_ptr<TWebView> makeWebView(const std::shared_ptr<platform::View>& container);
    void recreate(std::shared_ptr<TWebView>& webView, const std::shared_ptr<platform::View>& container);
    void setHeader(TWebView& webView);
    std::shared_ptr<platform::View> makeHeader(const std::string& title) const;
    platform::Color headerTextColor() const;
    bool firstWebViewTakesCurrent() const;
    void slide(const std::shared_ptr<platform::View>& incoming, const std::shared_ptr<platform::View>& outgoing,
        bool fromRight);
    // Loads the current article into a fresh web view (the second's or the
    // first's) and slides its container in over the other.
    void loadAndSlide(bool intoSecond, bool fromRight);
    void setBarsShown(bool shown);
    void textTapped(platform::TapGestureRecognizer& recognizer);
    void setFavouriteControl(bool favourite);
    std::vector<PictureListEntry>& picturesOf(const platform::WebView& webView);
    std::shared_ptr<platform::NavigationController> navigation() const;

    std::string magazineFilePath_;
    uint32_t magId_{};
    uint32_t articleId_{};
    std::string articleTitle_;

    std::vector<CatalogPicModel> articleInfoArray_;
    std::vector<std::string> pathStringArray_;
    std::shared_ptr<PicPageStackViewController> picViewController_;
    std::optional<std::vector<CatalogPicModel>> favorArticleInfoArray_;
    std::vector<std::string> favorPathStringArray_;
    bool isFavorView_ = false;
    int startPage_ = 0;

    int currentIndex_ = 1;
    // The start page as opened (within the list): the first web view's parity.
    int openedAt_ = 1;
    bool isSunOrMoon_ = true;
    std::string textColor_ = DayTextColor;
    std::vector<PictureListEntry> articleArray_;
    uint64_t picturesLoad_ = 0;  // the load whose pictures articleArray_ holds
    std::vector<PictureListEntry> firstPictures_;
    std::vector<PictureListEntry> secondPictures_;
    uint64_t loads_ = 0;
    double viewHeight_ = 0;
    bool isShow_ = false;
    std::shared_ptr<platform::View> favorAlertView_;
    std::shared_ptr<FavouriteDao> dao_;
    std::shared_ptr<MicroblogAdapter> microblogShareView_;

    std::shared_ptr<platform::View> firstView_;
    std::shared_ptr<platform::View> secondView_;
    std::shared_ptr<TWebView> mWebView_;
    std::shared_ptr<TWebView> mSecondWebView_;
    std::shared_ptr<platform::View> topView_;
    std::shared_ptr<platform::Label> toptitle_;
    std::shared_ptr<platform::Button> topbtn_;
    std::shared_ptr<platform::View> bottomBgView_;
    std::shared_ptr<platform::Button> favoriteBtn_;
    std::shared_ptr<platform::Button> articleBgBtn_;
    std::shared_ptr<platform::Button> fontBtn_;
    std::shared_ptr<platform::Button> menuBtn_;
    std::shared_ptr<platform::Button> shareBtn_;
    std::shared_ptr<platform::ImageView> favoriteImg_;
    std::shared_ptr<platform::Label> favoriteLabel_;
    std::shared_ptr<platform::ImageView> articleBgImg_;
    std::shared_ptr<platform::Label> articleBgLabel_;
};
