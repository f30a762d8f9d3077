/*
 * Turns an issue's article list into a stack of picture pages and feeds them one at a time to a
 * page-curl controller. Loading the view reads the list, parseDire filters it into arrayXML_, and
 * createContentPages derives the page paths, the folders and the article sequence from that. Page
 * 0 is the cover, so page i shows arrayXML_[i - 1]; the vectors must be rebuilt together to keep
 * that offset. Pages for a swipe and for a jump alike come from viewControllerAtIndex, which also
 * updates the title bar and plays the sound.
 */
#include "reader/PicPageStackViewController.h"

#include "app/AppDelegate.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Animation.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "reader/IssueFiles.h"
#include "reader/MagContentsViewController.h"
#include "reader/NoticeLayer.h"
#include "reader/PicViewController.h"
#include "store/SettingsFiles.h"

#include <cstdio>

namespace {

using platform::Rect;

// The top edge matches TitleBarHeight, so the pages leave the title bar free; they run down to y
// 460.
const Rect kPagesFrame{0, 40, 320, 420};

std::string counter(size_t page, size_t pages)
{
    return std::to_string(page) + "/" + std::to_string(pages);
}

// The issue folder of a page picture: the path without its last three
// components (articlemisc/<aid>/<name>.jpg).
std::string issueFolderOf(const std::string& picturePath)
{
    std::string folder = picturePath;
    for (int i = 0; i < 3; ++i) {
        // a/7/articlemisc/12/p.jpg loses p.jpg, 12 and articlemisc in turn and leaves a/7. A path
        // with fewer than three slashes ends up empty.
        size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    }
    return folder;
}

}  // namespace

PicPageStackViewController::PicPageStackViewController(uint32_t aid, const std::string& name)
    : picAid_(aid)
    , titleString_(name)
{
}

PicPageStackViewController::~PicPageStackViewController()
{
    // The id is set only once viewDidLoad has found the sound file, so a screen whose view never
    // loaded has nothing to release.
    if (soundFileObject_)
        platform::SystemSound::dispose(*soundFileObject_);
}

void PicPageStackViewController::connectInterface(platform::InterfaceConnections& c)
{
    ViewController::connectInterface(c);
    c.outlet("labelTitle", labelTitle_);
    c.outlet("labelContents", labelContents_);
    c.action("showContents", &PicPageStackViewController::showContents);
    c.action("backToMyShelf", &PicPageStackViewController::backToMyShelf);
}

void PicPageStackViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    setDetailViewNavigationBar("");
    // ReadEndViewController, for one, reads the shelf again on this notification.
    platform::NotificationCenter::defaultCenter().post("changeHistoryTable");

    // Must come before page 0 is asked for below: viewControllerAtIndex returns none while
    // pageContent_ is empty.
    getMagInfo();

    pageController_ = ViewController::create<platform::PageViewController>({},
        platform::PageViewControllerTransitionStyle::PageCurl, platform::PageViewControllerNavigationOrientation::Horizontal,
        platform::PageViewControllerSpineLocation::Min);
    auto self = sharedAs<PicPageStackViewController>();
    pageController_->setDataSource(std::static_pointer_cast<platform::PageViewControllerDataSource>(self));
    const auto& pages = pageController_->view();
    pages->setFrame(view()->bounds());
    pageController_->setViewControllers({viewControllerAtIndex(0)}, platform::PageViewControllerNavigationDirection::Forward,
        false);
    addChildViewController(pageController_);
    pages->setFrame(kPagesFrame);
    view()->addSubview(pages);
    pageController_->didMoveToParentViewController(this);

    // The whole screen drives the curl; the title bar's ends keep their taps.
    std::weak_ptr<platform::GestureRecognizerDelegate> delegate =
        std::static_pointer_cast<platform::GestureRecognizerDelegate>(self);
    // The loop walks a copy, because adding a recognizer to another view may change the list the
    // controller hands out.
    for (const auto& recognizer : std::vector(pageController_->gestureRecognizers())) {
        view()->addGestureRecognizer(recognizer);
        recognizer->setDelegate(delegate);
    }

    // Made after page 0, so opening is silent.
    soundFileURLRef_ = platform::Bundle::main().pathForResource(SoundResource, SoundType);
    // Without the sound file both fields stay empty, and viewControllerAtIndex builds its pages
    // silently.
    if (soundFileURLRef_)
        soundFileObject_ = platform::SystemSound::create(*soundFileURLRef_);
}

void PicPageStackViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The screen has its own title bar, so the navigation bar is hidden while it shows;
    // viewWillDisappear brings it back for the next screen.
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
}

void PicPageStackViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
}

void PicPageStackViewController::getMagInfo()
{
    ArticleList list = ArticleListReader::readIssue(picAid_);
    // A failure does not stop the load: parsing goes on with whatever entries the list holds, and
    // the cover path is added either way.
    readFailure_ = list.failure;
    if (readFailure_)
        std::fprintf(stderr, "page stack: issue %d: %s; only the cover is shown\n", static_cast<int>(picAid_),
            readFailure_->c_str());
    parseDire(list);
    createContentPages();
}

void PicPageStackViewController::parseDire(const ArticleList& list)
{
    arrayXML_.clear();
    skippedEntries_ = 0;
    for (const ArticleRecord& entry : list.entries) {
        CatalogPicModel model = CatalogPicModel::fromRecord(entry);
        // The aid and the picture name become a path: only names that stay
        // inside the issue folder are taken.
        if (!model.aid || !IssueFiles::pagePicturePath(picAid_, *model.aid, model.coverimg)) {
            ++skippedEntries_;
            continue;
        }
        // An entry kept here has an aid and yields a picture path, which is why createContentPages
        // and getToPage dereference aid without a test.
        arrayXML_.push_back(std::move(model));
    }
    if (skippedEntries_ > 0)
        std::fprintf(stderr, "page stack: issue %d: %zu entries skipped (no usable article id or picture name)\n",
            static_cast<int>(picAid_), skippedEntries_);
}

void PicPageStackViewController::createContentPages()
{
    arrayContent_.clear();
    pageContent_.clear();
    issueFolders_.clear();
    for (const CatalogPicModel& model : arrayXML_) {
        // Entries with aids 5, 5, 8 make three pages but two articles: arrayContent_ gets the
        // first 5 and the 8, in list order.
        bool seen = false;
        for (const CatalogPicModel& kept : arrayContent_)
            seen = seen || kept.aid == model.aid;
        if (!seen)
            arrayContent_.push_back(model);
        // parseDire already got a path from these same arguments. The empty fallback still adds an
        // element, so the indices stay in step with arrayXML_.
        pageContent_.push_back(IssueFiles::pagePicturePath(picAid_, *model.aid, model.coverimg).value_or(""));
        issueFolders_.push_back(issueFolderOf(pageContent_.back()));
    }
    // Added after the loop, so issueFolders_ has no element for the cover: three entries give four
    // paths and three folders.
    pageContent_.insert(pageContent_.begin(), IssueFiles::coverPicturePath(picAid_));
}

std::shared_ptr<PicViewController> PicPageStackViewController::viewControllerAtIndex(size_t index)
{
    if (pageContent_.empty() || index >= pageContent_.size())
        return nullptr;
    // Placed after the range check, so a request past the end makes no sound. The setting is asked
    // for at each page, not kept.
    if (soundFileObject_ && SettingsFiles::pageTurnSound())
        platform::SystemSound::play(*soundFileObject_);

    auto page = ViewController::create<PicViewController>("PicViewController");
    // These fields must be filled before the page's view loads, since its viewDidLoad reads
    // dataObject and pageIndex. The link back also lets indexOfViewController recognise this
    // stack's own pages.
    page->viewController = sharedAs<PicPageStackViewController>();
    page->pageIndex = index;
    const size_t pages = pageContent_.size();
    if (index >= 1) {
        const CatalogPicModel& entry = arrayXML_[index - 1];
        page->titleString = entry.title.value_or("");
        if (labelTitle_)
            labelTitle_->setText(page->titleString);
        // The counter includes the cover: with three entries, index 1 shows 2/4.
        if (labelContents_)
            labelContents_->setText(counter(index + 1, pages));
        // The article's place in arrayContent_, not the page's place in the stack: for aids 5, 5,
        // 8, pages 1 and 2 both get 1 and page 3 gets 2.
        page->pageNumber = 0;
        for (size_t k = 0; k < arrayContent_.size(); ++k) {
            if (arrayContent_[k].aid == entry.aid) {
                page->pageNumber = static_cast<int>(k + 1);
                break;
            }
        }
    } else {
        // The page itself carries the constant title, while the title bar shows the issue's name.
        page->titleString = PicViewController::CoverTitle;
        if (labelTitle_)
            labelTitle_->setText(titleString_);
        if (labelContents_)
            labelContents_->setText(counter(1, pages));
        page->pageNumber = 0;
    }
    page->dataObject = pageContent_[index];
    page->pathStringArray = issueFolders_;
    page->articleInfoArray = arrayContent_;
    return page;
}

// A page has a position only if its index is in range, its path is still the one stored there, and
// it was made by this stack. Both data source methods treat a page without one as an end.
std::optional<size_t> PicPageStackViewController::indexOfViewController(const PicViewController& page) const
{
    // The page knows its place: two entries may share one picture path.
    if (page.pageIndex < pageContent_.size() && pageContent_[page.pageIndex] == page.dataObject &&
        page.viewController.lock().get() == this)
        return page.pageIndex;
    return std::nullopt;
}

std::shared_ptr<platform::ViewController> PicPageStackViewController::pageViewControllerViewControllerBeforeViewController(
    platform::PageViewController&, platform::ViewController& viewController)
{
    auto* page = dynamic_cast<PicViewController*>(&viewController);
    auto index = page ? indexOfViewController(*page) : std::nullopt;
    // Ruling out 0 here also keeps the subtraction below from wrapping, since the index is
    // unsigned.
    if (!index || *index == 0) {
        startAnimation();
        return nullptr;
    }
    return viewControllerAtIndex(*index - 1);
}

std::shared_ptr<platform::ViewController> PicPageStackViewController::pageViewControllerViewControllerAfterViewController(
    platform::PageViewController&, platform::ViewController& viewController)
{
    auto* page = dynamic_cast<PicViewController*>(&viewController);
    auto index = page ? indexOfViewController(*page) : std::nullopt;
    // With four pages, index 3 is the last: 3 + 1 reaches the size and the notice shows. Adding to
    // the index avoids subtracting from an unsigned size.
    if (!index || *index + 1 >= pageContent_.size()) {
        startAnimation();
        return nullptr;
    }
    return viewControllerAtIndex(*index + 1);
}

void PicPageStackViewController::getToPage(uint32_t articleId)
{
    if (!pageController_)
        return;
    // 0 doubles as "not found", because the cover belongs to no article and a match is at least 1.
    // A match also ends the loop, so the first entry wins: for aids 5, 5, 8, article 5 gives page
    // 1 and article 8 gives page 3.
    size_t target = 0;
    for (size_t i = 0; i < arrayXML_.size() && target == 0; ++i)
        if (IssueFiles::articleIdNumber(*arrayXML_[i].aid) == articleId)
            target = i + 1;
    if (target == 0)
        return;
    const auto& shown = pageController_->viewControllers();
    auto* current = shown.empty() ? nullptr : dynamic_cast<PicViewController*>(shown.front().get());
    auto currentIndex = current ? indexOfViewController(*current) : std::nullopt;
    auto page = viewControllerAtIndex(target);
    if (!currentIndex || *currentIndex == target)
        return;
    auto direction = *currentIndex < target ? platform::PageViewControllerNavigationDirection::Forward
                                            : platform::PageViewControllerNavigationDirection::Reverse;
    pageController_->setViewControllers({page}, direction, false);
}

std::shared_ptr<platform::NavigationController> PicPageStackViewController::navigation() const
{
    // The application's controller comes first and this screen's own is the fallback. The result
    // may still be null, so callers test it.
    if (auto navigation = AppDelegate::mainNavigation())
        return navigation;
    return navigationController();
}

void PicPageStackViewController::showContents()
{
    auto navigation = this->navigation();
    if (!navigation)
        return;
    auto contents = ViewController::create<MagContentsViewController>("MagContentsViewController", picAid_);
    contents->setPicViewController(sharedAs<PicPageStackViewController>());
    navigation->pushViewController(contents, true);
}

void PicPageStackViewController::backToMyShelf()
{
    // This screen leaves the stack here: keep it until the call returns.
    auto keep = sharedAs<PicPageStackViewController>();
    if (auto navigation = this->navigation())
        navigation->popToRootViewControllerAnimated(true);
}

void PicPageStackViewController::startAnimation()
{
    // overLayer_ doubles as the "showing" flag: until dismissLayer clears it, further turns past
    // an end add nothing.
    if (overLayer_ || !isViewLoaded())
        return;
    overLayer_ = presentNoticeLayer(*view(), EndNotice);
    std::weak_ptr<PicPageStackViewController> weak = sharedAs<PicPageStackViewController>();
    platform::RunLoop::main().performAfter(EndNoticeDuration, sharedAs<PicPageStackViewController>(), [weak] {
        if (auto self = weak.lock())
            self->dismissLayer();
    });
}

void PicPageStackViewController::dismissLayer()
{
    if (overLayer_)
        overLayer_->removeFromSuperview();
    // Clearing the pointer is what lets startAnimation show the notice again. With no notice up,
    // this method changes nothing.
    overLayer_.reset();
}

bool PicPageStackViewController::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
    const platform::Touch& touch)
{
    // Only taps are filtered; a drag that begins in the title bar still turns the page.
    if (!dynamic_cast<platform::TapGestureRecognizer*>(&recognizer))
        return true;
    platform::Point location = touch.locationInView(view().get());
    // At y 20, a tap at x 60 or x 300 is refused and one at x 160 goes through. The limits
    // themselves go through as well: y 40, x 85 and x 250.
    bool titleBarEnd = location.y < TitleBarHeight && (location.x < TapBandLeftEnd || location.x > TapBandRightEnd);
    return !titleBarEnd;
}
