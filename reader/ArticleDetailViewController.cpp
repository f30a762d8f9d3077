/*
 * Shows articles one at a time in two web views that take turns, each in its own container. A
 * swipe steps the 1-based currentIndex_, the web view due for that article is built anew, and its
 * container slides in while the other slides out. Loading sets the article's ids and title at
 * once, then reads the text and pictures on a worker and hands them back through the main run
 * loop, where results for a replaced web view are dropped. Those ids feed the favourite, share and
 * contents controls, so loading has to come before the controls are refreshed. Day or night mode,
 * text size and the sliding bars act on whatever web views exist at the time.
 */
#include "reader/ArticleDetailViewController.h"

#include "app/AppDelegate.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/web/Url.h"
#include "reader/ArticlePictureBridge.h"
#include "reader/ImageCropper.h"
#include "reader/IssueFiles.h"
#include "reader/MagContentsViewController.h"
#include "reader/PicPageStackViewController.h"
#include "reader/ReadEndViewController.h"
#include "reader/TWebView.h"
#include "share/MicroblogAdapter.h"
#include "store/FavouriteDao.h"
#include "store/MagezineDao.h"
#include "store/SettingsFiles.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using platform::Rect;

// The bars: the top bar's colour, its back button and title.
const platform::Color kTopBarColor = platform::Color::rgba(166 / 255.0, 194 / 255.0, 25 / 255.0, 1);
const Rect kNavigationItemFrame{0, 0, 310, 44};
const Rect kNavigationBackFrame{0, 0, 44, 44};
// Starts 6 points after the 44-point back button and ends at 50 + 260 = 310, the full width of the
// item.
const Rect kNavigationTitleFrame{50, 0, 260, 44};

// The title above the text: Arial 20, wrapped within 300 points.
const Rect kHeaderFrame{0, 0, 310, 40};
// With the room of 300 points below, the title reaches x = 8 + 300 = 308 at most, inside the
// 310-point header. Its height is measured for each title, so the 40 in kHeaderFrame is only a
// starting value.
constexpr double kHeaderTitleX = 8;
constexpr double kHeaderTitleY = 5;
const platform::Size kHeaderTitleRoom{300, 2000};
constexpr double kHeaderFontSize = 20;
// Black by day; by night, light enough to read on the night paper.
const platform::Color kNightHeaderColor = platform::Color::rgb255(0xa8, 0xa4, 0x9c);

// The overlay message, centred a little below the middle.
constexpr double kMessageX = 110;
// Measured from the middle of the view to the top edge of the message: in a view 480 points high
// the message starts at 240 + 100 = 340.
constexpr double kMessageBelowMiddle = 100;
const platform::Size kMessageSize{120, 30};
constexpr double kMessageCornerRadius = 4;
constexpr double kMessageAlpha = 0.8;
constexpr double kMessageFontSize = 14;

// Dragging the text makes both web views this much shorter than the view.
constexpr double kDraggedShorterBy = 10;

// The colour is appended to this as it stands, so it has to be a complete script expression by
// itself.
constexpr const char* kColorScript = "document.body.style.color=";

// Fixed parts of the shared text. shareText puts the account before the first, the issue's name
// between the first two and the site's address after the third.
const char* const kShareMiddle = "我刚刚阅读了";
const char* const kShareEnd = "觉得内容很精彩,推荐给大家！";
const char* const kShareFrom = "分享自:";

std::shared_ptr<platform::Image> picture(const char* name) { return platform::Image::named(name); }

}  // namespace

// These values stand in wherever the lists give nothing: sourceAt falls back to them when there is
// no list, and to the file path when the list of folders is too short.
ArticleDetailViewController::ArticleDetailViewController(const std::string& magazineFilePath, uint32_t magId,
    uint32_t articleId, const std::string& articleTitle)
    : magazineFilePath_(magazineFilePath)
    , magId_(magId)
    , articleId_(articleId)
    , articleTitle_(articleTitle)
{
}

ArticleDetailViewController::~ArticleDetailViewController()
{
    // Delegates are cleared before loading is stopped, so that stopping cannot call back into a
    // screen that is being destroyed. Either web view may be null: the second is made only on the
    // first move to another article.
    for (auto* webView : {mWebView_.get(), mSecondWebView_.get()})
        if (webView) {
            webView->setDelegate({});
            webView->setScrollDelegate({});
            webView->stopLoading();
        }
    // Requests still queued for this object, such as the timer of an overlay message, must not
    // outlive it.
    platform::RunLoop::main().cancelPerformRequests(this);
}

void ArticleDetailViewController::connectInterface(platform::InterfaceConnections& c)
{
    // The strings are the keys by which the interface file finds these members, so a name changed
    // here has to change there too. An outlet may stay null, which is why the methods below test
    // the ones they use.
    ViewController::connectInterface(c);
    c.outlet("firstView", firstView_);
    c.outlet("secondView", secondView_);
    c.outlet("topView", topView_);
    c.outlet("toptitle", toptitle_);
    c.outlet("topbtn", topbtn_);
    c.outlet("bottomBgView", bottomBgView_);
    c.outlet("favoriteBtn", favoriteBtn_);
    c.outlet("articleBgBtn", articleBgBtn_);
    c.outlet("fontBtn", fontBtn_);
    c.outlet("menuBtn", menuBtn_);
    c.outlet("shareBtn", shareBtn_);
    c.outlet("favoriteImg", favoriteImg_);
    c.outlet("favoriteLabel", favoriteLabel_);
    c.outlet("articleBgImg", articleBgImg_);
    c.outlet("articleBgLabel", articleBgLabel_);
    c.action("favoriteBtnAction", &ArticleDetailViewController::favoriteBtnAction);
    c.action("articleBgBtnAction", &ArticleDetailViewController::articleBgBtnAction);
    c.action("fontBtnAction", &ArticleDetailViewController::fontBtnAction);
    c.action("menuBtnAction", &ArticleDetailViewController::menuBtnAction);
    c.action("shareBtnAction", &ArticleDetailViewController::shareBtnAction);
}

// --- Opening ------------------------------------------------------------------

int ArticleDetailViewController::articleCount() const
{
    // Zero when the screen was opened without a list. The result is signed so that it compares
    // directly with currentIndex_. In favourites mode the list is dereferenced untested, so it has
    // to be set whenever isFavouritesMode() is true.
    return static_cast<int>(isFavouritesMode() ? favorArticleInfoArray_->size() : articleInfoArray_.size());
}

// The order matters: viewHeight_ is needed to make a web view, the colour mode to build the title
// header, and currentIndex_ to choose the article, so the first load comes last.
void ArticleDetailViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // The pages are read on workers: the parser is set up here first.
    xmlInitParser();
    auto self = sharedAs<ArticleDetailViewController>();
    if (!firstView_ || !secondView_) {
        // A damaged interface file: a plain page rather than none.
        firstView_ = platform::View::create<platform::View>(view()->bounds());
        // The second container waits one view width to the right, where slide expects the next
        // article to come from.
        secondView_ = platform::View::create<platform::View>(view()->bounds().offsetBy(view()->bounds().size.width, 0));
        view()->addSubview(firstView_);
        view()->addSubview(secondView_);
    }
    setArticleDetailViewNavigationBar(articleTitle_);

    // The page takes the screen's own height, so that its last lines can be
    // scrolled into view above the bottom edge.
    viewHeight_ = view()->bounds().size.height;

    auto stored = platform::UserDefaults::standard().string(DayOrNightKey);
    // With nothing stored yet the screen opens in day mode; a stored value other than "YES" means
    // night.
    isSunOrMoon_ = !stored || *stored == "YES";
    updateBackgroundColorAndTextColor();

    int count = articleCount();
    // With 5 articles a start page of 0 becomes 1 and one of 9 becomes 5. An empty list gives 1,
    // because std::clamp needs a lower bound that is not above the upper one.
    currentIndex_ = count > 0 ? std::clamp(startPage_, 1, count) : 1;
    // Fixes which web view belongs to which article: the distance from this index is 0 now, so the
    // first web view takes the opening article.
    openedAt_ = currentIndex_;

    std::weak_ptr<platform::GestureRecognizerDelegate> delegate =
        std::static_pointer_cast<platform::GestureRecognizerDelegate>(self);
    for (const auto& container : {firstView_, secondView_}) {
        auto tap = std::make_shared<platform::TapGestureRecognizer>();
        tap->addTarget(self, &ArticleDetailViewController::textTapped);
        tap->setDelegate(delegate);
        // The touch still reaches the page, so a tap on a picture can open the viewer as well as
        // toggling the bars.
        tap->setCancelsTouchesInView(false);
        container->addGestureRecognizer(tap);
    }
    auto swipe = [&](unsigned direction, void (ArticleDetailViewController::*move)(platform::SwipeGestureRecognizer&)) {
        auto recognizer = std::make_shared<platform::SwipeGestureRecognizer>();
        recognizer->setDirection(direction);
        recognizer->addTarget(self, move);
        recognizer->setDelegate(delegate);
        view()->addGestureRecognizer(recognizer);
    };
    swipe(platform::SwipeGestureRecognizer::Right, &ArticleDetailViewController::popCurrentViewOut);
    swipe(platform::SwipeGestureRecognizer::Left, &ArticleDetailViewController::pushNewViewIn);

    if (bottomBgView_)
        if (auto tile = picture(BottomBarBackground))
            bottomBgView_->setBackgroundColor(platform::Color::patternImage(tile));
    // viewWillAppear asks this for the favourite state, so it has to exist by the time the screen
    // appears.
    dao_ = std::make_shared<FavouriteDao>();
    microblogShareView_ = ViewController::create<MicroblogAdapter>();

    initFirstWebView();
    getArticleArrayForTable(*mWebView_);
}

void ArticleDetailViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The screen has its own top bar, so the navigation bar is hidden while it shows and brought
    // back in viewWillDisappear.
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, true);
    isShow_ = false;
    updateFavoriteLabelText();
    updateArticleBgImgAndLabelText();
}

void ArticleDetailViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
}

// --- The web views --------------------------------------------------------------

std::shared_ptr<TWebView> ArticleDetailViewController::makeWebView(const std::shared_ptr<platform::View>& container)
{
    // The frame is relative to the container, hence the origin of 0, 0 even for the second one,
    // which may be off screen at the time.
    auto webView = platform::View::create<TWebView>(Rect{0, 0, view()->bounds().size.width, viewHeight_});
    // Clear, together with setOpaque(false) in getArticleArrayForTable, so that the day or night
    // paper behind shows through the page.
    webView->setBackgroundColor(platform::Color::clearColor());
    auto self = sharedAs<ArticleDetailViewController>();
    webView->setDelegate(std::static_pointer_cast<platform::WebViewDelegate>(self));
    webView->setScrollDelegate(std::static_pointer_cast<platform::ScrollViewDelegate>(self));
    webView->setAutoresizingMask(platform::AutoresizingFlexibleHeight);
    webView->scrollView()->setBounces(false);
    container->addSubview(webView);
    return webView;
}

void ArticleDetailViewController::recreate(std::shared_ptr<TWebView>& webView,
    const std::shared_ptr<platform::View>& container)
{
    // The old web view is silenced and detached before its pointer is dropped. Work still under
    // way for it then fails the test in inPlace, so an earlier article's text cannot land in the
    // new view.
    if (webView) {
        webView->stopLoading();
        webView->setDelegate({});
        webView->setScrollDelegate({});
        webView->removeFromSuperview();
        webView.reset();
    }
    webView = makeWebView(container);
}

void ArticleDetailViewController::initFirstWebView()
{
    recreate(mWebView_, firstView_);
    // The pictures belong to the page that has just gone. Until the new ones arrive the list is
    // empty and a tap on a picture does nothing.
    firstPictures_.clear();
}

void ArticleDetailViewController::initSecondWebView()
{
    recreate(mSecondWebView_, secondView_);
    secondPictures_.clear();
}

std::shared_ptr<TWebView> ArticleDetailViewController::currentWebView() const
{
    return firstWebViewTakesCurrent() ? mWebView_ : mSecondWebView_;
}

ArticleDetailViewController::ArticleSource ArticleDetailViewController::sourceAt(int index) const
{
    auto folderAt = [this](const std::vector<std::string>& folders, int k) {
        // A list of folders shorter than the articles: the initialiser's.
        return k < static_cast<int>(folders.size()) ? folders[static_cast<size_t>(k)] : magazineFilePath_;
    };
    // currentIndex_ counts from 1 and the lists from 0: article 1 is entry 0. An index outside the
    // list, or an empty list, falls through to the initialiser's article.
    int k = index - 1;
    if (k >= 0 && k < articleCount()) {
        const auto& list = isFavouritesMode() ? *favorArticleInfoArray_ : articleInfoArray_;
        // Folders and articles are parallel lists: the folder at k belongs to the article at k.
        // The favourites have a pair of their own.
        const auto& folders = isFavouritesMode() ? favorPathStringArray_ : pathStringArray_;
        const CatalogPicModel& entry = list[static_cast<size_t>(k)];
        return {folderAt(folders, k), entry.aid.value_or(""), entry.magId, entry.title};
    }
    // No list: the article the initialiser names.
    return {magazineFilePath_, std::to_string(articleId_), std::to_string(static_cast<int>(magId_)), articleTitle_};
}

// Loads the article at currentIndex_ into the given web view, so the index has to be moved first.
// It returns before the page is there; only the ids, the title and the header are set by then.
void ArticleDetailViewController::getArticleArrayForTable(TWebView& webView)
{
    ArticleSource source = sourceAt(currentIndex_);
    webView.setOpaque(false);

    // The article's values, at once: the bars and the favourite control use them.
    if (source.magId)
        magId_ = static_cast<uint32_t>(IssueFiles::integerValue(*source.magId));
    // The issue's id above changes only if the entry carries one; otherwise the previous one
    // stays. The article's id and title are replaced in either case, a missing title by an empty
    // one.
    articleId_ = static_cast<uint32_t>(IssueFiles::integerValue(source.aid));
    articleTitle_ = source.title.value_or("");
    setHeader(webView);

    // The page: read and built on a worker, loaded when it is back; then its
    // pictures, decoded there too, for the picture viewer.
    uint64_t load = ++loads_;
    std::weak_ptr<ArticleDetailViewController> weak = sharedAs<ArticleDetailViewController>();
    std::weak_ptr<TWebView> target = webView.sharedAs<TWebView>();
    // The closure owns copies of the folder and id and touches no member, as the main thread may
    // change those meanwhile. The weak pointers are only passed through and locked on the main run
    // loop, so a slow read keeps neither the screen nor the web view alive.
    platform::globalQueue().async([weak, target, load, folder = source.folder, aid = source.aid] {
        auto page = std::make_shared<ArticlePage>(ArticlePageBuilder::read(folder, aid));
        // Posted before the pictures are decoded, so that the text need not wait for them.
        platform::RunLoop::main().post([weak, target, page] {
            if (auto self = weak.lock())
                self->pageRead(target, std::move(*page));
        });
        auto pictures = std::make_shared<std::vector<PictureListEntry>>(ArticlePageBuilder::readPictures(folder, aid));
        platform::RunLoop::main().post([weak, target, load, pictures] {
            if (auto self = weak.lock())
                self->picturesRead(target, load, std::move(*pictures));
        });
    });
}

// Gives the web view only if it still exists and is still one of the two in use. Something else
// may keep a replaced one alive for a while, so a successful lock() alone is not enough.
std::shared_ptr<TWebView> ArticleDetailViewController::inPlace(const std::weak_ptr<TWebView>& target) const
{
    auto webView = target.lock();
    if (!webView || (webView != mWebView_ && webView != mSecondWebView_))
        return nullptr;
    return webView;
}

void ArticleDetailViewController::pageRead(const std::weak_ptr<TWebView>& target, ArticlePage page)
{
    // A web view that has been replaced meanwhile gets nothing.
    auto webView = inPlace(target);
    if (!webView)
        return;
    // A failed read is logged, not fatal: whatever text the page holds is still loaded, under the
    // header that was set earlier.
    if (page.failure)
        std::fprintf(stderr, "article view: %s; the page shows the title only\n", page.failure->c_str());
    auto mode = isFavouritesMode() ? ArticlePageBuilder::Mode::Favourites : ArticlePageBuilder::Mode::Normal;
    // The body tag is made here rather than on the worker, so a change of colour or text size
    // during the read is already in the page.
    std::string text = ArticlePageBuilder::bodyTag(textColor_, getFontSize(), mode) + page.blocksText;
    // The folder as a file address lets relative picture names in the page resolve. It stays unset
    // when the page names no folder.
    std::optional<std::string> base;
    if (!page.pictureFolder.empty())
        base = platform::Url::fileUrl(page.pictureFolder, true).text();
    webView->loadHTMLString(text, base);
}

void ArticleDetailViewController::picturesRead(const std::weak_ptr<TWebView>& target, uint64_t load,
    std::vector<PictureListEntry> pictures)
{
    auto webView = inPlace(target);
    if (!webView)
        return;
    // Kept for each web view, because the tap handler looks pictures up by the view that was
    // tapped.
    picturesOf(*webView) = pictures;
    // Only the newest load may fill the shared list. If load 1 comes back after load 2 has begun,
    // its pictures still go to their own web view, but articleArray_ is left for load 2.
    if (load == loads_) {
        articleArray_ = std::move(pictures);
        picturesLoad_ = load;
    }
}

std::vector<PictureListEntry>& ArticleDetailViewController::picturesOf(const platform::WebView& webView)
{
    // Whatever is not the second web view counts as the first, so callers pass one of the two.
    return &webView == mSecondWebView_.get() ? secondPictures_ : firstPictures_;
}

platform::Color ArticleDetailViewController::headerTextColor() const
{
    return isSunOrMoon_ ? platform::Color::blackColor() : kNightHeaderColor;
}

// Builds the title that sits above the text. The label is as large as the measured text and the
// header is then fitted around it.
std::shared_ptr<platform::View> ArticleDetailViewController::makeHeader(const std::string& title) const
{
    auto header = platform::View::create<platform::View>(kHeaderFrame);
    header->setBackgroundColor(platform::Color::clearColor());
    header->setClipsToBounds(true);
    platform::Font font = platform::Font::named("Arial", kHeaderFontSize);
    // An empty title is not measured and counts as size zero, which leaves a header 5 points high.
    platform::Size size = title.empty()
        ? platform::Size{}
        : platform::TextLayout::measure(title, font, kHeaderTitleRoom, platform::LineBreakMode::WordWrap);
    auto label = platform::View::create<platform::Label>(Rect{{kHeaderTitleX, kHeaderTitleY}, size});
    label->setFont(font);
    label->setText(title);
    label->setNumberOfLines(0);
    label->setLineBreakMode(platform::LineBreakMode::WordWrap);
    label->setTextColor(headerTextColor());
    label->setBackgroundColor(platform::Color::clearColor());
    header->addSubview(label);
    Rect frame = header->frame();
    // The label starts 5 points down, so the header ends exactly at its lower edge: text 46 points
    // high gives a header of 51. As the header clips, a smaller value would cut off the last line.
    frame.size.height = size.height + kHeaderTitleY;
    header->setFrame(frame);
    return header;
}

void ArticleDetailViewController::setHeader(TWebView& webView) { webView.setHeaderView(makeHeader(articleTitle_)); }

void ArticleDetailViewController::webViewDidFinishLoad(platform::WebView& webView)
{
    // Run after each load, since a newly loaded document starts without the scripts of the one
    // before.
    webView.evaluateScript(ArticlePictureBridge::Script);
    // The text does not scroll sideways.
    platform::Size content = webView.scrollView()->contentSize();
    webView.scrollView()->setContentSize({webView.bounds().size.width, content.height});
}

bool ArticleDetailViewController::webViewShouldStartLoadWithRequest(platform::WebView& webView,
    const platform::UrlRequest& request, platform::WebViewNavigationType)
{
    // Picture taps reach this screen as page requests. They are turned into a push of the viewer
    // and refused with false, so the article stays loaded; other requests go ahead.
    if (!ArticlePictureBridge::isPictureTap(request.url))
        return true;
    const auto& pictures = picturesOf(webView);
    // The pictures arrive after the text, so the list can still be empty here. The tap is then
    // swallowed rather than followed as a link.
    if (pictures.empty())
        return false;
    // The two lists are filled in step, so the index found among the paths is also the place of
    // the picture among the images.
    std::vector<std::string> paths;
    std::vector<std::shared_ptr<const platform::Image>> images;
    for (const PictureListEntry& entry : pictures) {
        paths.push_back(entry.filePath);
        // A picture that could not be read keeps its place, empty.
        images.push_back(entry.image);
    }
    size_t index = ArticlePictureBridge::pictureIndex(request.url, paths);
    auto viewer = ViewController::create<ImageCropper>("", std::move(images), static_cast<int>(index));
    if (auto navigation = this->navigation())
        navigation->pushViewController(viewer, true);
    return false;
}

void ArticleDetailViewController::scrollViewWillBeginDragging(platform::ScrollView&)
{
    // Both web views are resized, not just the visible one, so that they stay alike: with a
    // viewHeight_ of 480 each becomes 470 high.
    Rect frame{0, 0, view()->bounds().size.width, viewHeight_ - kDraggedShorterBy};
    for (const auto& webView : {mWebView_, mSecondWebView_})
        if (webView)
            webView->setFrame(frame);
    if (isShow_)
        showNavigationBar();
}

bool ArticleDetailViewController::gestureRecognizerShouldRecognizeSimultaneouslyWith(platform::GestureRecognizer&,
    platform::GestureRecognizer&)
{
    // Lets this screen's taps and swipes work alongside the recognisers of the web views instead
    // of one shutting out the other.
    return true;
}

// --- Moving between articles -------------------------------------------------------

bool ArticleDetailViewController::firstWebViewTakesCurrent() const
{
    // Even distance from the article opened first (which the first web view
    // took); % keeps the sign of a negative distance, so test for zero.
    return (currentIndex_ - openedAt_) % 2 == 0;
}

void ArticleDetailViewController::pushNewViewIn(platform::SwipeGestureRecognizer&) { pushNewViewIn(); }

void ArticleDetailViewController::popCurrentViewOut(platform::SwipeGestureRecognizer&) { popCurrentViewOut(); }

void ArticleDetailViewController::pushNewViewIn()
{
    // At the last article the index stays put: an issue shows the end screen, favourites do
    // nothing. Without a list the count is 0, so the first swipe already ends here.
    if (currentIndex_ >= articleCount()) {
        if (!isFavouritesMode())
            pushReadEndView();
        return;
    }
    ++currentIndex_;
    // The index has moved, so this asks about the article coming in. If the first web view is due,
    // the second is the one that leaves to the left.
    if (firstWebViewTakesCurrent())
        view2Left();
    else
        view1Left();
}

void ArticleDetailViewController::popCurrentViewOut()
{
    // The start is handled like the end: an issue shows the same end screen and favourites stay
    // where they are.
    if (currentIndex_ < 2) {
        if (!isFavouritesMode())
            pushReadEndView();
        return;
    }
    --currentIndex_;
    if (firstWebViewTakesCurrent())
        view2Right();
    else
        view1Right();
}

// Moves both containers together by one view width. A container coming from the right is taken to
// be waiting there already; one coming from the left is placed first.
void ArticleDetailViewController::slide(const std::shared_ptr<platform::View>& incoming,
    const std::shared_ptr<platform::View>& outgoing, bool fromRight)
{
    double w = view()->bounds().size.width;
    double h = viewHeight_;
    // Containers wait on the right, so for a move back the incoming one is put at -w without
    // animation before the slide starts.
    if (!fromRight)
        incoming->setFrame({-w, 0, w, h});
    std::weak_ptr<ArticleDetailViewController> weak = sharedAs<ArticleDetailViewController>();
    // The first block captures by reference and relies on being run before animate returns. The
    // completion runs later, so it holds copies, and a weak pointer to the screen.
    platform::View::animate(SlideDuration, 0, platform::AnimationOptionNone,
        [&] {
            incoming->setFrame({0, 0, w, h});
            // In a view 320 wide the outgoing container ends at -320 when moving on and at 320
            // when moving back. In the second case it is already on the waiting side and needs no
            // later move.
            outgoing->setFrame({fromRight ? -w : w, 0, w, h});
            updateFavoriteLabelText();
        },
        [weak, outgoing, fromRight, w, h](bool finished) {
            // Waiting on the right for the next article; not when another
            // slide has taken the view on meanwhile.
            if (fromRight && finished && weak.lock())
                outgoing->setFrame({w, 0, w, h});
        });
}

// Order matters here: the web view is rebuilt, loading then sets the new ids and title, and only
// after that can the bar show the title and slide refresh the favourite control.
void ArticleDetailViewController::loadAndSlide(bool intoSecond, bool fromRight)
{
    if (intoSecond)
        initSecondWebView();
    else
        initFirstWebView();
    getArticleArrayForTable(intoSecond ? *mSecondWebView_ : *mWebView_);
    setArticleDetailViewNavigationBar(articleTitle_);
    slide(intoSecond ? secondView_ : firstView_, intoSecond ? firstView_ : secondView_, fromRight);
}

// The number names the container that leaves and the word its direction: view1Left sends the first
// one out to the left and loads the article into the second.
void ArticleDetailViewController::view1Left() { loadAndSlide(true, true); }

void ArticleDetailViewController::view2Left() { loadAndSlide(false, true); }

void ArticleDetailViewController::view1Right() { loadAndSlide(true, false); }

void ArticleDetailViewController::view2Right() { loadAndSlide(false, false); }

void ArticleDetailViewController::pushReadEndView()
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    navigation->pushViewController(ViewController::create<ReadEndViewController>("ReadEndViewController"), true);
}

// --- Day and night, font size ----------------------------------------------------------

void ArticleDetailViewController::updateBackgroundColorAndTextColor()
{
    // If the paper picture cannot be found the old background stays, but the text colours below
    // still change.
    if (auto paper = picture(isSunOrMoon_ ? DayBackground : NightBackground))
        view()->setBackgroundColor(platform::Color::patternImage(paper));
    // Set even when no web view exists yet, because pageRead puts it into the body tag of pages
    // still to come.
    textColor_ = isSunOrMoon_ ? DayTextColor : NightTextColor;
    for (const auto& webView : {mWebView_, mSecondWebView_}) {
        if (!webView)
            continue;
        // Recolours the loaded page in place, so the reader keeps the scroll position. The header
        // is not part of the page, so its label is recoloured separately.
        webView->evaluateScript(kColorScript + textColor_);
        if (const auto& header = webView->headerView())
            for (const auto& subview : header->subviews())
                if (auto* label = dynamic_cast<platform::Label*>(subview.get()))
                    label->setTextColor(headerTextColor());
    }
}

int ArticleDetailViewController::getFontSize() { return SettingsFiles::fontSize(); }

std::string ArticleDetailViewController::fontSizeScript(const std::string& size)
{
    char value[64];
    // The percent sign is passed as an argument, so it needs no escaping in the format. %f writes
    // six decimals: a product of 120 becomes "120.000000%". Text that is not a number reads as 0.
    std::snprintf(value, sizeof value, "%f%s", std::strtod(size.c_str(), nullptr) * ArticlePageBuilder::TextSizeFactor,
        "%");
    return std::string("document.getElementsByTagName('body')[0].style.webkitTextSizeAdjust='") + value + "'";
}

// Applies a new size to the pages already loaded, without a reload. Later pages take theirs from
// getFontSize in pageRead.
void ArticleDetailViewController::setFontDidFinished(const std::string& size)
{
    std::string script = fontSizeScript(size);
    for (const auto& webView : {mWebView_, mSecondWebView_})
        if (webView)
            webView->evaluateScript(script);
}

// --- The bars -------------------------------------------------------------------------

void ArticleDetailViewController::setArticleDetailViewNavigationBar(const std::string& title)
{
    auto self = sharedAs<ArticleDetailViewController>();
    // The navigation item's back button and the top bar's look and act alike.
    auto makeBack = [&](platform::Button& button) {
        button.setImage(picture(BackPicture), platform::ControlStateNormal);
        button.setImage(picture(BackPressedPicture), platform::ControlStateHighlighted);
        button.addTarget(self, &ArticleDetailViewController::backBtnMethod, platform::ControlEventTouchUpInside);
    };
    // The navigation item's (its bar stays hidden here).
    auto item = platform::View::create<platform::View>(kNavigationItemFrame);
    auto back = platform::Button::withType(platform::Button::Type::Custom, kNavigationBackFrame);
    makeBack(*back);
    item->addSubview(back);
    auto label = platform::View::create<platform::Label>(kNavigationTitleFrame);
    label->setText(title);
    label->setTextColor(platform::Color::whiteColor());
    label->setBackgroundColor(platform::Color::clearColor());
    item->addSubview(label);
    navigationItem().setLeftBarButtonItem(platform::BarButtonItem::withCustomView(item));

    if (topView_)
        topView_->setBackgroundColor(kTopBarColor);
    if (toptitle_)
        toptitle_->setText(title);
    if (topbtn_)
        makeBack(*topbtn_);
}

// Prefers the application's main navigation and falls back to the one holding this screen. The
// picture viewer, contents and font panel go there, while the back button and the end screen use
// the screen's own.
std::shared_ptr<platform::NavigationController> ArticleDetailViewController::navigation() const
{
    if (auto navigation = AppDelegate::mainNavigation())
        return navigation;
    return navigationController();
}

void ArticleDetailViewController::backBtnMethod()
{
    // This screen leaves the stack here: keep it until the call returns.
    auto keep = sharedAs<ArticleDetailViewController>();
    auto navigation = navigationController();
    if (!navigation)
        return;
    // Favourites go back to the root, and an issue opened from its picture pages returns to those,
    // skipping screens pushed in between. Otherwise it is one step back.
    if (isFavorView_)
        navigation->popToRootViewControllerAnimated(true);
    else if (picViewController_)
        navigation->popToViewController(picViewController_.get(), true);
    else
        navigation->popViewControllerAnimated(true);
}

void ArticleDetailViewController::setBarsShown(bool shown)
{
    if (!topView_ || !bottomBgView_)
        return;
    double h = view()->bounds().size.height;
    Rect top = topView_->frame();
    Rect bottom = bottomBgView_->frame();
    // Hidden means just above the view: a bar 44 points high goes to y = -44. The bottom bar is
    // placed from the view's height in the same way.
    top.origin.y = shown ? 0 : -top.size.height;
    bottom.origin.y = shown ? h - BottomBarShownHeight : h + BottomBarHiddenBelow;
    std::weak_ptr<ArticleDetailViewController> weak = sharedAs<ArticleDetailViewController>();
    auto navigation = navigationController();
    platform::View::animate(BarsDuration,
        [&] {
            topView_->setFrame(top);
            bottomBgView_->setFrame(bottom);
            if (navigation)
                navigation->setNavigationBarHidden(true, false);
        },
        [weak, shown](bool) {
            // The state follows only once the animation ends, so a tap during the slide asks for
            // the same direction again rather than reversing it.
            if (auto self = weak.lock())
                self->isShow_ = shown;
        });
}

// A toggle: callers that only want the bars hidden, such as the start of a drag, have to test
// isShow_ first.
void ArticleDetailViewController::showNavigationBar() { setBarsShown(!isShow_); }

void ArticleDetailViewController::textTapped(platform::TapGestureRecognizer&) { showNavigationBar(); }

// --- Favourites ----------------------------------------------------------------------------

void ArticleDetailViewController::setFavouriteControl(bool favourite)
{
    if (favoriteImg_)
        favoriteImg_->setImage(picture(favourite ? FavouritePicture : NotFavouritePicture));
    if (favoriteLabel_)
        favoriteLabel_->setText(favourite ? RemoveFavouriteText : AddFavouriteText);
}

void ArticleDetailViewController::updateFavoriteLabelText()
{
    // By article and issue: two issues may use one article id.
    setFavouriteControl(dao_ && dao_->getTheMagezineWithAid(articleId_, magId_));
}

void ArticleDetailViewController::favoriteBtnAction(platform::Button&)
{
    if (!dao_)
        return;
    // The state is read from the store instead of from the label, so the tap acts on what is
    // really saved. Removal uses the same pair of ids as the lookup.
    if (dao_->getTheMagezineWithAid(articleId_, magId_)) {
        dao_->deleteMagezineWithAid(articleId_, magId_);
        showAlertInfo(FavouriteRemovedMessage);
        setFavouriteControl(false);
    } else {
        auto favourite = std::make_shared<FavouriteSaveModel>();
        favourite->aid = articleId_;
        favourite->title = articleTitle_;
        favourite->magid = magId_;
        // The issue's name goes along as the subhead. If the issue is not in the store, the
        // favourite is saved without it.
        if (auto issue = MagezineDao().getTheMagezineWithSid(magId_))
            favourite->subhead = issue->name;
        dao_->addMagezineWithMagezinSaveModel(favourite);
        showAlertInfo(FavouriteAddedMessage);
        setFavouriteControl(true);
    }
    // Posted after the store has changed in either branch, so listeners that read it again find
    // the new state.
    platform::NotificationCenter::defaultCenter().post(FavouritesChanged);
}

// --- The overlay message -------------------------------------------------------------------

void ArticleDetailViewController::showAlertInfo(const std::string& message)
{
    // One message at a time: a new one takes the place of the one showing.
    dismissLayer();
    double h = view()->bounds().size.height;
    auto panel = platform::View::create<platform::View>(Rect{{kMessageX, h / 2 + kMessageBelowMiddle}, kMessageSize});
    panel->layer().setCornerRadius(kMessageCornerRadius);
    panel->setClipsToBounds(true);
    panel->setBackgroundColor(platform::Color::blackColor());
    panel->setAlpha(kMessageAlpha);
    auto text = platform::View::create<platform::Label>(Rect{{0, 0}, kMessageSize});
    text->setText(message);
    text->setTextAlignment(platform::TextAlignment::Center);
    text->setFont(platform::Font::systemFont(kMessageFontSize));
    text->setTextColor(platform::Color::whiteColor());
    text->setBackgroundColor(platform::Color::clearColor());
    panel->addSubview(text);
    // Remembered as the current message, which both dismissLayer and the timer's comparison below
    // depend on.
    favorAlertView_ = panel;

    auto container = view();
    platform::View::animate(MessageFade, 0, platform::AnimationOptionCurveEaseInOut, [&] {
        container->addSubview(panel);
        // The message fades from 0.8 to 0 during MessageFade. Fading does not take the view out of
        // the container; the timer or the next message does that.
        panel->setAlpha(0);
    });
    // Each message's timer removes that message only.
    std::weak_ptr<ArticleDetailViewController> weak = sharedAs<ArticleDetailViewController>();
    std::weak_ptr<platform::View> shown = panel;
    platform::RunLoop::main().performAfter(MessageDuration, sharedAs<ArticleDetailViewController>(), [weak, shown] {
        auto self = weak.lock();
        auto message = shown.lock();
        // If a second message has replaced this one, favorAlertView_ points to the newer panel and
        // the older timer leaves it alone.
        if (self && message && self->favorAlertView_ == message)
            self->dismissLayer();
    });
}

void ArticleDetailViewController::dismissLayer()
{
    // May be called with no message showing; it then does nothing.
    if (favorAlertView_)
        favorAlertView_->removeFromSuperview();
    favorAlertView_.reset();
}

// --- Day/night, font, contents and share controls --------------------------------------------

void ArticleDetailViewController::updateArticleBgImgAndLabelText()
{
    // The control names the mode a tap switches to.
    if (articleBgImg_)
        articleBgImg_->setImage(picture(isSunOrMoon_ ? ToNightPicture : ToDayPicture));
    if (articleBgLabel_)
        articleBgLabel_->setText(isSunOrMoon_ ? ToNightText : ToDayText);
}

void ArticleDetailViewController::articleBgBtnAction(platform::Button&)
{
    isSunOrMoon_ = !isSunOrMoon_;
    // Stored as the same "YES" or "NO" that viewDidLoad reads, so the choice holds for the next
    // article screen. The colours and the control both depend on the flag, so they are refreshed
    // after it flips.
    platform::UserDefaults::standard().setString(DayOrNightKey, isSunOrMoon_ ? "YES" : "NO");
    updateBackgroundColorAndTextColor();
    updateArticleBgImgAndLabelText();
}

void ArticleDetailViewController::fontBtnAction(platform::Button&) { openFontPanel(); }

void ArticleDetailViewController::openFontPanel()
{
    auto navigation = this->navigation();
    if (!navigation)
        return;
    auto panel = SetFontView::loadFromInterfaceFile(this);
    if (!panel)
        return;
    // Passed as a weak pointer, so an open panel does not keep this screen alive.
    panel->setDelegate(weakAs<SetFontViewDelegate>());
    const auto& over = navigation->view();
    // The panel is laid over the whole navigation view, not just this screen, and takes its size
    // from there.
    panel->setFrame({0, 0, over->frame().size.width, over->frame().size.height});
    over->addSubview(panel);
}

void ArticleDetailViewController::menuBtnAction(platform::Button&)
{
    auto navigation = this->navigation();
    if (!navigation)
        return;
    // The contents screen gets the issue's own lists and the screen to return to, so that it can
    // open articles from the same set.
    auto contents = ViewController::create<MagContentsViewController>("MagContentsViewController", magId_);
    contents->setPicViewController(picViewController_);
    contents->setPathStringArray(pathStringArray_);
    contents->setArticleInfoArray(articleInfoArray_);
    contents->setIsFavorView(isFavorView_);
    navigation->pushViewController(contents, true);
}

void ArticleDetailViewController::shareBtnAction(platform::Button&) { microblogBtnActionWithMagID(magId_); }

// Account "reader", issue "May" with id 12 and a site give "@reader ", the first phrase, "_May_",
// the second phrase, then the source label, the site and "/m/x/12/". A part whose value is empty
// is left out together with its marks.
std::string ArticleDetailViewController::shareText(const std::optional<std::string>& issueName, uint32_t issueId,
    const std::string& accountName, const std::string& siteAddress)
{
    std::string text;
    if (!accountName.empty())
        text += "@" + accountName + " ";
    text += kShareMiddle;
    if (issueName && !issueName->empty())
        text += "_" + *issueName + "_";
    text += kShareEnd;
    // Trailing slashes go, since the path added below begins with one. An address of nothing but
    // slashes ends up empty and adds no source.
    std::string site = siteAddress;
    while (!site.empty() && site.back() == '/')
        site.pop_back();
    if (!site.empty())
        text += kShareFrom + site + "/m/x/" + std::to_string(static_cast<int>(issueId)) + "/";
    return text;
}

void ArticleDetailViewController::microblogBtnActionWithMagID(uint32_t magId)
{
    if (!microblogShareView_)
        return;
    // Stays unset when the issue is not in the store; the text is then made without a name.
    std::optional<std::string> name;
    if (auto issue = MagezineDao().getTheMagezineWithSid(magId))
        name = issue->name;
    const auto& settings = platform::Settings::shared();
    std::string text = shareText(name, magId, settings.get("share_account_name"), settings.get("share_site_url"));
    std::shared_ptr<const platform::Image> cover = platform::Image::fromFile(IssueFiles::coverPicturePath(magId));
    // The adapter may show an alert or a panel over this screen: keep both.
    auto keep = sharedAs<ArticleDetailViewController>();
    // A local reference, so the adapter lasts through the call even if the member is reset
    // meanwhile.
    auto adapter = microblogShareView_;
    adapter->microblogSendMethodWithText(text, cover, 0);
}
