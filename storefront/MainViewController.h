#pragma once

#include "platform/ui/AlertView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "service/PeloraReaderAccessInterface.h"
#include "storefront/CustomNavigationItemBar.h"
#include "storefront/MainCategoryCellViewDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
}

// The first and root screen of the application's navigation controller; it
// lives from start-up to the end of the process. Five full-width pages (app
// recommendations, categories, home, bookshelf, favourites) lie side by side
// in a pager under a strip of five tabs that follows it; the main bar holds
// the search and "more" buttons. Creating the screen sends the app-start
// record, which it keeps for its whole life; an answer with an update link
// offers the update.
class MainViewController : public platform::ViewController,
                           public CustomNavigationItemBar,
                           public MainCategoryCellViewDelegate,
                           public PeloraReaderAccessInterfaceDelegate,
                           public platform::ScrollViewDelegate,
                           public platform::AlertViewDelegate {
public:
    // What the app-start record tells the catalogue server about this build.
    static constexpr const char* Product = "pelorareader";
    static constexpr const char* ChildVersion = "appStore";
    static constexpr const char* Channel = "appstore";
    static constexpr uint32_t VersionCode = 212;

    static constexpr int PagerTag = 111;
    static constexpr int StripTag = 110;
    static constexpr int PageCount = 5;
    static constexpr int HomePage = 2;
    // Tab buttons are tagged 1 to 5, their marks 6 to 10.
    static constexpr int FirstTabTag = 1;
    static constexpr int FirstIndicatorTag = 6;
    static constexpr double BookShelfHeight = 420;

    static constexpr const char* UpdateTitle = "版本更新";
    static constexpr const char* UpdateMessage = "体验新感觉，请下载新版本";
    static constexpr const char* UpdateCancel = "取消";
    static constexpr const char* UpdateConfirm = "确定";

    // The pages, in pager order. A page is made from its interface file
    // (owner: this screen) or by its registered class name; until its class
    // or file exists it is a plain view of the same frame.
    struct Page {
        const char* className;
        bool fromInterfaceFile;
        // The outlet through which the page reports to this screen, if any.
        const char* delegateOutlet;
    };
    static const Page Pages[PageCount];

    ~MainViewController() override;

    void initWithNibName(const std::string& nibName) override;
    void viewDidLoad() override;
    void connectInterface(platform::InterfaceConnections& connections) override;

    const std::shared_ptr<PeloraReaderAccessInterface>& updateInterface() const { return updateInterface_; }
    const std::optional<std::string>& updateUrl() const { return updateUrl_; }
    const std::shared_ptr<platform::ScrollView>& DetailScrollView() const { return DetailScrollView_; }
    const std::shared_ptr<platform::ScrollView>& topScrolllView() const { return topScrolllView_; }
    // The page of that index, once the view is loaded.
    std::shared_ptr<platform::View> page(int index) const;

    // Geometry, from the width W of the screen's view.
    static double tabWidth(double w) { return 2 * w / 5; }
    static double stripContentWidth(double w) { return w / 5 * 9 + w; }
    static double stripStartOffset(double w) { return w / 5 * 4; }
    // The nearest page to a pager offset; half-way counts as the later one.
    static int pageFromOffset(double offset, double pageWidth);
    // The frame of page `index` for a screen height; `stripHeight` is the tab strip's.
    static platform::Rect pageFrame(int index, double w, double screenHeight, double stripHeight);

    // A tab button was tapped.
    void doClicked(platform::Button& sender);
    void scrollViewDidScroll(platform::ScrollView&) override {}
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) override;

    void searchBtnAction(platform::Button& sender) override;
    void changeViewController(const MainCategoryModel& model) override;

    void PeloraReaderProductUpdateConnectDidFinished(
        const std::string& result, const std::optional<std::string>& updateurl) override;
    void PeloraReaderProductUpdateConnectDidFailed(const std::optional<std::string>& errorCode) override;
    void alertViewClickedButtonAtIndex(platform::AlertView& alertView, int buttonIndex) override;

    // Only an absolute http or https address is offered and opened.
    static bool isOpenableUpdateLink(const std::string& url);

private:
    std::shared_ptr<platform::View> makePage(const Page& page, const platform::Rect& frame);
    // Marks tab `selected` (0 to 4) as the current one.
    void selectTab(int selected);
    void pageShown(platform::ScrollView& pager);

    std::shared_ptr<PeloraReaderAccessInterface> updateInterface_;
    std::shared_ptr<platform::ScrollView> DetailScrollView_;
    std::shared_ptr<platform::ScrollView> topScrolllView_;
    std::optional<std::string> updateUrl_;
    bool updateOffered_ = false;
    std::shared_ptr<platform::View> pages_[PageCount];
};
