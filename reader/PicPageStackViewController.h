#pragma once

#include "platform/media/SystemSound.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/ViewController.h"
#include "reader/ArticleListReader.h"
#include "reader/CatalogPicModel.h"
#include "storefront/CustomNavigationItemBar.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Label;
class View;
}  // namespace platform

class PicViewController;

// The reader's entry screen for one downloaded issue: its pictures as a
// stack of pages turned with a page curl, the cover first, then one page
// per entry of the article list (duplicates included: an article may span
// pages). Above the pages, in a 40-point title bar, the page's title and
// counter, the back control (to the shelf) and the contents control.
//
// Made with ViewController::create<PicPageStackViewController>("PicPageStackViewController", aid, name)
// and pushed animated on the application's navigation controller. It reads
// the issue folder only, once, when its view loads. A missing or damaged
// article list leaves the cover alone (readFailure() says why).
//
// Building a page - not showing it - sets the title, the counter and plays
// the page-turn sound (when the settings file says "YES"): the page view
// controller builds the neighbour page as a turn starts. Turning past
// either end shows the notice "亲，到头了" for 0.4 s.
//
// For the contents list and the article view: getToPage() turns to an
// article's first page; arrayXML() and arrayContent() are the entries as
// pages and as the article sequence (first entry of each aid).
class PicPageStackViewController : public platform::ViewController,
                                   public CustomNavigationItemBar,
                                   public platform::PageViewControllerDataSource,
                                   public platform::GestureRecognizerDelegate {
public:
    // The title bar's ends, where the back and contents controls lie: page
    // taps there do not reach the page view controller.
    static constexpr double TitleBarHeight = 40;
    static constexpr double TapBandLeftEnd = 85;
    static constexpr double TapBandRightEnd = 250;
    static constexpr const char* EndNotice = "亲，到头了";
    static constexpr platform::TimeInterval EndNoticeDuration = 0.4;
    static constexpr const char* SoundResource = "fanye";
    static constexpr const char* SoundType = "mp3";

    PicPageStackViewController(uint32_t aid, const std::string& name);
    ~PicPageStackViewController() override;

    uint32_t aid() const { return picAid_; }
    const std::string& name() const { return titleString_; }
    uint32_t picAid() const { return picAid_; }
    const std::string& titleString() const { return titleString_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void connectInterface(platform::InterfaceConnections& connections) override;

    // Reading the article list into arrayXML, arrayContent and pageContent.
    void getMagInfo();
    void parseDire(const ArticleList& list);
    void createContentPages();

    // A new page for position `index` (0 the cover), or none past the end.
    std::shared_ptr<PicViewController> viewControllerAtIndex(size_t index);
    // The position of one of this stack's pages.
    std::optional<size_t> indexOfViewController(const PicViewController& page) const;

    std::shared_ptr<platform::ViewController> pageViewControllerViewControllerBeforeViewController(
        platform::PageViewController& pageViewController, platform::ViewController& viewController) override;
    std::shared_ptr<platform::ViewController> pageViewControllerViewControllerAfterViewController(
        platform::PageViewController& pageViewController, platform::ViewController& viewController) override;

    // Shows the first page of the article with that id, without animation;
    // nothing for an id no entry carries.
    void getToPage(uint32_t articleId);
    // The title bar's controls.
    void showContents();
    void backToMyShelf();
    // The notice at either end; a second one while it shows is not added.
    void startAnimation();
    void dismissLayer();

    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
        const platform::Touch& touch) override;

    const std::shared_ptr<platform::PageViewController>& pageController() const { return pageController_; }
    // Page picture paths: the cover, then one per entry of arrayXML.
    const std::vector<std::string>& pageContent() const { return pageContent_; }
    const std::vector<CatalogPicModel>& arrayXML() const { return arrayXML_; }
    const std::vector<CatalogPicModel>& arrayContent() const { return arrayContent_; }
    const std::shared_ptr<platform::Label>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<platform::Label>& labelContents() const { return labelContents_; }
    const std::shared_ptr<platform::View>& overLayer() const { return overLayer_; }
    const std::optional<std::string>& soundFileURLRef() const { return soundFileURLRef_; }
    const std::optional<platform::SystemSoundID>& soundFileObject() const { return soundFileObject_; }
    // Why the article list gave no pages, when it gave none.
    const std::optional<std::string>& readFailure() const { return readFailure_; }
    // Entries left out because their aid or picture name cannot name a file.
    size_t skippedEntries() const { return skippedEntries_; }

private:
    std::shared_ptr<platform::NavigationController> navigation() const;

    uint32_t picAid_;
    std::string titleString_;
    std::shared_ptr<platform::PageViewController> pageController_;
    std::vector<std::string> pageContent_;
    std::vector<CatalogPicModel> arrayXML_;
    std::vector<CatalogPicModel> arrayContent_;
    std::vector<std::string> issueFolders_;  // one per page after the cover
    std::shared_ptr<platform::Label> labelTitle_;
    std::shared_ptr<platform::Label> labelContents_;
    std::shared_ptr<platform::View> overLayer_;
    std::optional<std::string> soundFileURLRef_;
    std::optional<platform::SystemSoundID> soundFileObject_;
    std::optional<std::string> readFailure_;
    size_t skippedEntries_ = 0;
};
