// Search: a barcode seen by the camera (a still picture standing in for
// it) reaches the issues of the title it names.
#include "platform/core/Dispatch.h"
#include "platform/core/Settings.h"
#include "platform/ui/Label.h"
#include "storefront/BarCodeScanViewController.h"
#include "storefront/BarSearchDetailViewController.h"
#include "tests/journeys/JourneyTest.h"
#include "tests/platform/media/MediaTestSupport.h"

#include <gtest/gtest.h>

namespace journey {
namespace {

// The code printed on an issue of 霓裳志.
constexpr const char* kBarcode = "9771002003016";

class SearchJourney : public JourneyTest {
protected:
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

    // The barcode: "more", "条码扫描", and the camera reads the label.
    openMoreMenuRow("条码扫描");
    auto scanner = top<BarCodeScanViewController>();
    ASSERT_TRUE(scanner);
    ASSERT_TRUE(waitFor([&] { return top<BarSearchDetailViewController>() != nullptr; }));
    advance(0.5);
    auto results = top<BarSearchDetailViewController>();
    EXPECT_EQ(results->searchString(), kBarcode);
    ASSERT_TRUE(waitFor([&] { return results->magazineDetailModel() != nullptr; }));
    EXPECT_TRUE(visibleText("霓裳志"));
    EXPECT_TRUE(results->remindView()->isHidden());
    shot("barcode-results");
}

}  // namespace
}  // namespace journey
