#pragma once

#include "platform/graphics/Geometry.h"
#include "tests/support/AppTestSupport.h"

#include <cstdint>
#include <memory>
#include <string>

class MainCategoryView;
class MainViewController;
class SubCategoryViewController;

namespace platform {
class View;
}

namespace categorytest {

// Catalogue paths the category screens call.
inline constexpr const char* kMainCategories = "/pelorareader/magazine2/main_category";
inline constexpr const char* kTitlePages = "/pelorareader/magazine2/sub_category/";
inline constexpr const char* kRecommends = "/pelorareader/recommend/mcategory_recommends/";
inline constexpr const char* kSlideClicks = "/pelorareader/record/slide_click/iphone/";
inline constexpr const char* kAdClicks = "/pelorareader/record/advertise_click/iphone/";

// The app launched against the sample server, with the ways to the
// categories page and to a category's screen.
class CategoryTest : public testsupport::AppTest {
protected:
    void TearDown() override;

    std::shared_ptr<MainViewController> mainScreen() const;
    std::shared_ptr<MainCategoryView> categoriesPage() const;
    // Taps the categories tab of the main screen and waits for the categories.
    bool showCategories();
    // Pushes the category screen as the main screen does, and waits for its
    // recommendations and its first page of titles.
    std::shared_ptr<SubCategoryViewController> openCategory(uint32_t categoryId, const std::string& name);
    bool waitForPages(const SubCategoryViewController& screen);
    // Back to the main screen, and the pushed screens let go.
    void popToMain();

    // A tap at a point of `view`.
    void tapAt(const platform::View& view, platform::Point p);
    static platform::Point inWindow(const platform::View& view, platform::Point p);
};

}  // namespace categorytest
