/*
 * Carries a test from the launched app to the categories page or to one category's screen, and
 * back. Screens are found through the navigation stack, whose first controller is the main screen,
 * and the steps forward wait for their data. A null or false result means that the screen or its
 * data did not come, so callers check it first.
 */
#include "tests/storefront/CategoryTestSupport.h"

#include "platform/core/UrlOpener.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "storefront/MainCategoryView.h"
#include "storefront/MainViewController.h"
#include "storefront/SubCategoryViewController.h"

namespace categorytest {

namespace {
// The categories tab shows at the left of the strip while the home page is current.
constexpr platform::Point kCategoriesTab{40, 64 + 15};
}  // namespace

// The handler is set on the class and not on a test's own object, so it is cleared here to keep it
// from reaching the next test.
void CategoryTest::TearDown()
{
    platform::UrlOpener::setHandler(nullptr);
    AppTest::TearDown();
}

std::shared_ptr<MainViewController> CategoryTest::mainScreen() const
{
    return std::dynamic_pointer_cast<MainViewController>(navigation().viewControllers().front());
}

std::shared_ptr<MainCategoryView> CategoryTest::categoriesPage() const
{
    auto main = mainScreen();
    return main ? std::dynamic_pointer_cast<MainCategoryView>(main->page(1)) : nullptr;
}

bool CategoryTest::showCategories()
{
    tap(kCategoriesTab.x, kCategoriesTab.y);
    auto page = categoriesPage();
    return page && waitFor([&] { return !page->arrayTotal().empty(); });
}

std::shared_ptr<SubCategoryViewController> CategoryTest::openCategory(uint32_t categoryId, const std::string& name)
{
    MainCategoryModel model;
    model.mcategoryid = categoryId;
    model.mname = name;
    mainScreen()->changeViewController(model);
    advance(0.5);
    auto screen = top<SubCategoryViewController>();
    // A screen whose pages did not arrive in time is reported as null, just like one that was not
    // pushed.
    if (screen && !waitForPages(*screen))
        return nullptr;
    return screen;
}

bool CategoryTest::waitForPages(const SubCategoryViewController& screen)
{
    // On early tries the two views may still be null, so they are checked before use.
    return waitFor([&] {
        const auto& page = screen.subCategoryView();
        const auto& list = screen.subCategoryListView();
        return page && list && page->lunboScrollView() && !list->isLoading();
    });
}

void CategoryTest::popToMain()
{
    navigation().popToRootViewControllerAnimated(false);
    advance(0.5);
}

platform::Point CategoryTest::inWindow(const platform::View& view, platform::Point p)
{
    // A null target stands for the window, whose coordinates tap takes.
    return view.convertPointToView(p, nullptr);
}

void CategoryTest::tapAt(const platform::View& view, platform::Point p)
{
    platform::Point at = inWindow(view, p);
    tap(at.x, at.y);
}

}  // namespace categorytest
