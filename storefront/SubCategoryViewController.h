#pragma once

#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "storefront/CustomNavigationItemBar.h"
#include "storefront/SubCategoryListView.h"
#include "storefront/SubCategoryView.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Button;
}

// A main category: its recommendations and the paged list of its titles,
// two pages side by side under a strip of two tabs that follows them. Its
// layout is the interface file "SubCategoryViewController"; the pages are
// loaded from "SubCategoryView" and "SubCategoryListView". A title opens
// its issue list, an issue chosen on the recommendations its detail.
// Made with ViewController::create<SubCategoryViewController>("SubCategoryViewController", categoryId, headTitle).
class SubCategoryViewController : public platform::ViewController,
                                  public CustomNavigationItemBar,
                                  public SubCategoryViewDelegate,
                                  public SubCategoryListViewDelegate,
                                  public platform::ScrollViewDelegate {
public:
    static constexpr int PagerTag = 111;
    static constexpr int StripTag = 110;
    static constexpr int PageCount = 2;
    // Tab buttons are tagged 1 and 2, their marks 3 and 4.
    static constexpr int FirstTabTag = 1;
    static constexpr int FirstMarkTag = 3;
    // The title list lies here in the pages view, whatever the screen's width.
    static constexpr double kTitleListX = 320;

    SubCategoryViewController(uint32_t categoryId, const std::string& headTitle);
    ~SubCategoryViewController() override;

    void connectInterface(platform::InterfaceConnections& connections) override;
    void viewDidLoad() override;

    uint32_t categoryId() const { return categoryId_; }
    const std::string& headTitle() const { return headTitle_; }
    const std::shared_ptr<platform::ScrollView>& topScrollView() const { return topScrollView_; }
    const std::shared_ptr<platform::ScrollView>& DetailScrollView() const { return DetailScrollView_; }
    const std::shared_ptr<SubCategoryView>& subCategoryView() const { return subCategoryView_; }
    const std::shared_ptr<SubCategoryListView>& subCategoryListView() const { return subCategoryListView_; }

    // Geometry, from the width W of the screen's view.
    static double stripContentWidth(double w) { return w / 5 * 7; }
    static double stripStep(double w) { return w / 5 * 2; }
    // The page (0 or 1) a view at rest at `offset` shows, steps `step` apart:
    // the nearest, half-way counting as the later one.
    static int pageAt(double offset, double step);

    // A tab was tapped.
    void doClicked(platform::Button& sender);
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) override;

    void changViewControllerToMagazineDetailListViewControllerWithMagID(
        uint32_t magID, const std::string& magName) override;
    void changeViewControllerWithMagID(uint32_t magID) override;

private:
    // Marks tab `page` + 1 as the current one.
    void selectTab(int page);
    // The pages or the strip came to rest: the other follows.
    void cameToRest(platform::ScrollView& scrollView);

    uint32_t categoryId_{};
    std::string headTitle_;
    std::shared_ptr<platform::ScrollView> topScrollView_;
    std::shared_ptr<platform::ScrollView> DetailScrollView_;
    std::shared_ptr<SubCategoryView> subCategoryView_;
    std::shared_ptr<SubCategoryListView> subCategoryListView_;
};
