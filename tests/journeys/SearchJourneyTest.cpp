// Search: a keyword typed in the bar, a tag touched on the sphere after a
// turn, and a barcode seen by the camera (a still picture standing in for
// it) each reach their result lists.
#include "platform/core/Dispatch.h"
#include "platform/core/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "storefront/BarCodeScanViewController.h"
#include "storefront/BarSearchDetailViewController.h"
#include "storefront/MagazineDetailListViewController.h"
#include "storefront/SearchDetailViewController.h"
#include "storefront/SearchViewController.h"
#include "storefront/SubCategoryViewController.h"
#include "storefront/TagSphereView.h"
#include "tests/journeys/JourneyTest.h"
#include "tests/platform/media/MediaTestSupport.h"

#include <gtest/gtest.h>

namespace journey {
namespace {

// The code printed on an issue of 霓裳志.
constexpr const char* kBarcode = "9771002003016";

using platform::Point;

class SearchJourney : public JourneyTest {
protected:
    // The search screen from the main bar, once its tags are on the sphere.
    std::shared_ptr<SearchViewController> openSearch()
    {
        touch(kSearchButton);
        auto search = top<SearchViewController>();
        EXPECT_TRUE(search) << "the bar's search button opened no search";
        if (search && !waitFor([&] { return search->sTagSphereView() != nullptr; }))
            ADD_FAILURE() << "the tags did not come";
        advance(0.5);
        return search;
    }
    // A point where a finger lands on the sphere itself, between the tags.
    std::optional<Point> bareSpotOf(const TagSphereView& sphere) const
    {
        for (double y = 4; y < sphere.bounds().height(); y += 4)
            for (double x = 4; x < sphere.bounds().width(); x += 4) {
                Point p = sphere.convertPointToView({x, y}, nullptr);
                if (p.y > kPagesTop && window().hitTest(p, nullptr) == &sphere)
                    return p;
            }
        return std::nullopt;
    }
    // The tag a finger lands on first: the one at the front.
    static std::shared_ptr<platform::Button> frontTag(const SearchViewController& search)
    {
        std::shared_ptr<platform::Button> front;
        for (const auto& b : search.btns())
            if (!front || b->layer().zPosition() > front->layer().zPosition())
                front = b;
        return front;
    }
    // The results' rows have come and show their titles.
    bool answered(const SearchDetailViewController& results)
    {
        return waitFor([&] { return !results.isLoading() && !results.arrayTotal().empty(); });
    }

    void TearDown() override
    {
        // The camera's threads end on the global queue.
        platform::waitForGlobalQueue();
        JourneyTest::TearDown();
    }
    testsupport::TempDir pictures_;
};

TEST_F(SearchJourney, Search)
{
    const std::string label = pictures_.file("label.png");
    ASSERT_TRUE(mediatest::writeEan13Picture(kBarcode, label));
    platform::Settings::shared().set("camera_source", label);
    startAndWait();

    // A keyword typed in the bar's field (the keyboard is up), and the keyboard's search key.
    auto search = openSearch();
    ASSERT_TRUE(search);
    EXPECT_TRUE(platform::Keyboard::isShown(window()));
    shot("search-sphere");
    input().typeText("时装");
    ASSERT_TRUE(input().tapKeyboardKey(platform::Keyboard::returnKeyTitle(platform::ReturnKeyType::Search)));
    advance(0.5);
    auto results = top<SearchDetailViewController>();
    ASSERT_TRUE(results);
    EXPECT_EQ(results->keyWord(), "时装");
    ASSERT_TRUE(answered(*results));
    EXPECT_FALSE(platform::Keyboard::isShown(window()));
    EXPECT_EQ(results->countLable()->text(), std::to_string(results->totalCount()));
    ASSERT_TRUE(visibleText(results->arrayTotal().front()->sname.value_or("")));
    shot("keyword-results");

    // A row opens the title's issues.
    const std::string title = results->arrayTotal().front()->sname.value_or("");
    touchText(title);
    auto issues = top<MagazineDetailListViewController>();
    ASSERT_TRUE(issues);
    EXPECT_EQ(issues->headTitle(), title);
    ASSERT_TRUE(waitFor([&] { return issues->magazineDetailModel() != nullptr; }));
    shot("keyword-result-title");
    back();
    ASSERT_EQ(topViewController(), results);

    // Back on the sphere, a drag from between the tags turns it; the front tag opens its results.
    back();
    ASSERT_EQ(topViewController(), search);
    const auto& sphere = *search->sTagSphereView();
    auto bare = bareSpotOf(sphere);
    ASSERT_TRUE(bare) << "no bare spot on the sphere to drag from";
    const auto before = sphere.pointMap();
    input().drag(*bare, {bare->x < 160 ? bare->x + 120 : bare->x - 120, bare->y + 30}, 0.5, 40);
    advance(0.5);
    EXPECT_NE(sphere.pointMap(), before);
    ASSERT_EQ(topViewController(), search);
    shot("sphere-turned");
    auto tag = frontTag(*search);
    ASSERT_TRUE(tag);
    const std::string tagTitle = tag->titleForState(platform::ControlStateNormal).value_or("");
    touch(*tag);
    results = top<SearchDetailViewController>();
    ASSERT_TRUE(results);
    EXPECT_EQ(results->keyWord(), tagTitle);
    ASSERT_TRUE(answered(*results));
    ASSERT_TRUE(visibleText(results->arrayTotal().front()->sname.value_or("")));
    shot("tag-results");
    popToMainScreen();

    // The barcode: "more", "条码扫描", and the camera reads the label.
    openMoreMenuRow("条码扫描");
    auto scanner = top<BarCodeScanViewController>();
    ASSERT_TRUE(scanner);
    ASSERT_TRUE(waitFor([&] { return top<BarSearchDetailViewController>() != nullptr; }));
    advance(0.5);
    auto barcodeResults = top<BarSearchDetailViewController>();
    EXPECT_EQ(barcodeResults->searchString(), kBarcode);
    ASSERT_TRUE(waitFor([&] { return barcodeResults->magazineDetailModel() != nullptr; }));
    EXPECT_TRUE(visibleText("霓裳志"));
    EXPECT_TRUE(barcodeResults->remindView()->isHidden());
    shot("barcode-results");
}

}  // namespace
}  // namespace journey
