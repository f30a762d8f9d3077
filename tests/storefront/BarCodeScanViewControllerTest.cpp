/*
 * Tests the barcode screen with a camera that reads a picture file named in the "camera_source"
 * setting. Frames are scanned on a capture thread and codes reach the screen through the main
 * loop, so the tests have to mind both real time and the screen's virtual time. A code read pushes
 * one result list and stops the camera; going back to the scanner starts it again. Some tests call
 * the reader's delegate method directly, or remove the delegate, to separate the screen's own
 * rules from the camera's timing.
 */
#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/media/CameraReaderView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "storefront/BarCodeScanViewController.h"
#include "storefront/BarSearchDetailViewController.h"
#include "tests/platform/media/MediaTestSupport.h"
#include "tests/support/AppTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

namespace {

// The main bar's "more" button and the menu's "条码扫描" row, in window points.
constexpr double kMoreX = 264 + 22, kMoreY = 20 + 22;
constexpr double kScanRowX = 182 + 10 + 59, kScanRowY = 64 + 20 + 38 + 19;

// EAN-13 weights the twelve digits 1 and 3 in turn and fills the sum up to a multiple of ten. Here
// the sum is 73, so the check digit is 7; for the other code it is 128, which gives 2.
const std::string kCode = mediatest::ean13WithCheckDigit("978702000220");
const std::string kOtherCode = mediatest::ean13WithCheckDigit("690123456789");

// Tests that use the camera choose its picture before they open the scanner.
class BarCodeScanViewControllerTest : public testsupport::AppTest {
protected:
    void TearDown() override
    {
        // The capture threads are joined on the global queue.
        platform::waitForGlobalQueue();
        // Has to come after the wait, so that no capture thread is still being joined while the
        // app is taken down.
        AppTest::TearDown();
    }

    // A printed label of that code, shown to the camera.
    void showLabel(const std::string& code)
    {
        std::string path = pictures_.file(code + ".png");
        // A failed assertion leaves only this helper, not the test that called it; the camera
        // setting then stays as it was.
        ASSERT_TRUE(mediatest::writeEan13Picture(code, path));
        platform::Settings::shared().set("camera_source", path);
    }

    std::shared_ptr<BarCodeScanViewController> openScanner()
    {
        tap(kMoreX, kMoreY);
        tap(kScanRowX, kScanRowY);
        // Lets the opening animation end, so that the scanner is the top controller when it is
        // looked up. Callers check the result, as the taps may have missed.
        advance(0.5);
        return top<BarCodeScanViewController>();
    }

    // The result lists on the navigation stack, bottom first.
    std::vector<std::shared_ptr<BarSearchDetailViewController>> results()
    {
        std::vector<std::shared_ptr<BarSearchDetailViewController>> found;
        for (auto& c : navigation().viewControllers())
            if (auto r = std::dynamic_pointer_cast<BarSearchDetailViewController>(c))
                found.push_back(r);
        return found;
    }

    // Lets the camera run for a while in real time, the screen's animations in virtual time.
    void keepScanning(double seconds)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // Both clocks move in each round: a code reported late would also get its list pushed
        // here, before the caller counts the lists.
        while (std::chrono::steady_clock::now() < until) {
            settle(0.05);
            advance(0.1);
        }
    }

    // Being a member, it outlives TearDown, so the pictures' directory is still there while the
    // capture threads are joined.
    testsupport::TempDir pictures_;
};

TEST_F(BarCodeScanViewControllerTest, TheFirstCodeReadOpensItsResultListOnce)
{
    showLabel(kCode);
    launch();
    auto scanner = openScanner();
    ASSERT_TRUE(scanner);
    EXPECT_FALSE(scanner->viewLoadError()) << *scanner->viewLoadError();
    ASSERT_TRUE(scanner->readerView());
    // The cast gives the address of the scanner's delegate base, which can differ from that of the
    // scanner itself.
    EXPECT_EQ(scanner->readerView()->readerDelegate().get(),
        static_cast<platform::CameraReaderViewDelegate*>(scanner.get()));

    ASSERT_TRUE(waitFor([&] { return !results().empty(); }));
    advance(0.5);
    EXPECT_EQ(results().front()->searchString(), kCode);
    EXPECT_EQ(results().front()->nibName(), "BarSearchDetailViewController");
    EXPECT_EQ(topViewController(), results().front());
    // Covered by the list, the camera is off; nothing more is pushed however long it was on the label.
    EXPECT_FALSE(scanner->readerView()->isRunning());
    keepScanning(0.6);
    EXPECT_EQ(results().size(), 1u);
    // The main screen, the scanner and one list.
    EXPECT_EQ(navigation().viewControllers().size(), 3u);

    // Back on the scanner, it reads again and opens one more list.
    navigation().popViewControllerAnimated(true);
    advance(0.5);
    ASSERT_EQ(topViewController(), scanner);
    EXPECT_TRUE(scanner->readerView()->isRunning());
    // The popped list has left the stack, so any list found now comes from a new reading: the
    // limit of one list holds for each showing of the scanner, not for its whole life.
    ASSERT_TRUE(waitFor([&] { return !results().empty(); }));
    advance(0.5);
    keepScanning(0.4);
    EXPECT_EQ(results().size(), 1u);
    EXPECT_EQ(navigation().viewControllers().size(), 3u);
    EXPECT_EQ(results().front()->searchString(), kCode);
}

TEST_F(BarCodeScanViewControllerTest, ShowsTheCameraUnderItsBarAndTheNoticeOnlyOnAnIpodTouch)
{
    struct Case {
        const char* model;
        bool notice;
    };
    // The model must match "iPod touch" exactly; the same name with a capital T does not bring up
    // the notice.
    const Case cases[] = {{"iPhone", false}, {"iPod touch", true}, {"iPod Touch", false}, {"iPad", false}};
    // A picture without a code: the screen stays.
    std::string blank = pictures_.file("blank.png");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 300, 200);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.9, 0.88, 0.84);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(surface, blank.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    platform::Settings::shared().set("camera_source", blank);
    launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        // Set before the scanner is opened, since each round makes a new screen that has to find
        // its own model.
        platform::Settings::shared().set("device_model", c.model);
        auto scanner = openScanner();
        ASSERT_TRUE(scanner);
        ASSERT_TRUE(scanner->remindView());
        EXPECT_EQ(!scanner->remindView()->isHidden(), c.notice);
        auto* title = platform::views::withText(*navigation().navigationBar(), "条码扫描");
        EXPECT_TRUE(title && platform::views::isVisible(*title));
        if (c.notice) {
            // The camera delivers in its own time; without this wait the kept picture could show
            // the notice over an empty view.
            ASSERT_TRUE(waitFor([&] { return scanner->readerView()->currentFrame() != nullptr; }));
            render();
            keepPng("barcode-scan-ipod");
        }
        // The next round's taps are aimed at the main screen, so the scanner has to be gone by
        // then.
        navigation().popViewControllerAnimated(false);
        advance(0.5);
        EXPECT_FALSE(scanner->readerView()->isRunning());
    }
}

TEST_F(BarCodeScanViewControllerTest, ShowsWhatTheCameraSees)
{
    showLabel(kCode);
    launch();
    auto scanner = platform::ViewController::create<BarCodeScanViewController>("BarCodeScanViewController");
    // Told of the frames, not of the code: the picture stays on screen.
    scanner->readerView();
    // Not animated, so the main loop does not run before the delegate is removed on the next line.
    // A code scanned in between is still waiting for that loop and cannot open a list.
    navigation().pushViewController(scanner, false);
    scanner->readerView()->setReaderDelegate({});
    // Symbols are tracked without a delegate too, which tells that the code was read although
    // nobody is told.
    ASSERT_TRUE(waitFor([&] { return !scanner->readerView()->trackedSymbols().empty(); }));
    advance(0.5);
    render();
    keepPng("barcode-scan");
    EXPECT_TRUE(results().empty());
}

TEST_F(BarCodeScanViewControllerTest, ALabelWithTwoCodesOpensTheFirstTheReaderReports)
{
    launch();
    auto scanner = openScanner();
    ASSERT_TRUE(scanner);
    std::vector<platform::BarcodeSymbol> symbols{{"EAN-13", kOtherCode, {}}, {"EAN-13", kCode, {}}};
    // Two reports in a row with no time between them: the first pushes a list for its first
    // symbol, and the second must be ignored although the push has not finished.
    scanner->readerViewDidReadSymbols(*scanner->readerView(), symbols, nullptr);
    scanner->readerViewDidReadSymbols(*scanner->readerView(), {symbols[1]}, nullptr);
    advance(0.5);
    ASSERT_EQ(results().size(), 1u);
    EXPECT_EQ(results().front()->searchString(), kOtherCode);

    // A report of no symbols opens nothing.
    navigation().popViewControllerAnimated(false);
    advance(0.5);
    // Back on top, the scanner would take a code again, so it is the empty report itself that
    // opens nothing here.
    scanner->readerViewDidReadSymbols(*scanner->readerView(), {}, nullptr);
    advance(0.5);
    EXPECT_TRUE(results().empty());
}

TEST_F(BarCodeScanViewControllerTest, TwoCodesOnOneLabelOpenOneList)
{
    // Both codes printed one above the other.
    std::string a = pictures_.file("a.png"), b = pictures_.file("b.png"), both = pictures_.file("both.png");
    ASSERT_TRUE(mediatest::writeEan13Picture(kCode, a));
    ASSERT_TRUE(mediatest::writeEan13Picture(kOtherCode, b));
    cairo_surface_t* top = cairo_image_surface_create_from_png(a.c_str());
    cairo_surface_t* bottom = cairo_image_surface_create_from_png(b.c_str());
    int w = cairo_image_surface_get_width(top), h = cairo_image_surface_get_height(top);
    // Room for both pictures and a gap of 40 points: the second starts at h + 40 and ends at 2 * h
    // + 40. The size is taken from the first picture alone, as both codes have thirteen digits.
    cairo_surface_t* label = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, 2 * h + 40);
    cairo_t* cr = cairo_create(label);
    // The white ground also fills the gap, so that the two sets of bars stay apart.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, top, 0, 0);
    cairo_paint(cr);
    cairo_set_source_surface(cr, bottom, 0, h + 40);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(label, both.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(label);
    cairo_surface_destroy(top);
    cairo_surface_destroy(bottom);
    platform::Settings::shared().set("camera_source", both);

    launch();
    ASSERT_TRUE(openScanner());
    ASSERT_TRUE(waitFor([&] { return !results().empty(); }));
    advance(0.5);
    keepScanning(0.4);
    ASSERT_EQ(results().size(), 1u);
    // Either code may be reported first, so only the number of lists is fixed, not which code it
    // shows.
    EXPECT_TRUE(results().front()->searchString() == kCode || results().front()->searchString() == kOtherCode)
        << results().front()->searchString();
}

TEST_F(BarCodeScanViewControllerTest, NoResultArrivesAfterTheScreenHasGone)
{
    showLabel(kCode);
    launch();
    std::weak_ptr<BarCodeScanViewController> weak;
    std::weak_ptr<platform::CameraReaderView> reader;
    {
        // The only strong pointer the test holds ends with this block, so the checks after it can
        // tell whether anything else keeps the screen alive.
        auto scanner = platform::ViewController::create<BarCodeScanViewController>("BarCodeScanViewController");
        weak = scanner;
        navigation().pushViewController(scanner, false);
        ASSERT_EQ(topViewController(), scanner);
        reader = scanner->readerView();
        ASSERT_TRUE(scanner->readerView()->isRunning());
        // A frame with the code is scanned and on its way to the main loop, which has not run.
        for (int i = 0; i < 2000 && scanner->readerView()->framesScanned() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The loop above waits up to 2000 * 5 ms, about ten seconds. It sleeps rather than using
        // waitFor, which would run the main loop and deliver the code too early.
        ASSERT_GE(scanner->readerView()->framesScanned(), 1u);
        navigation().popViewControllerAnimated(false);
        EXPECT_FALSE(scanner->readerView()->isRunning());
    }
    // First the capture threads end, then the main loop runs. The other way round, a report posted
    // late would still be waiting when the checks are made.
    platform::waitForGlobalQueue();
    platform::RunLoop::main().runPending();
    advance(0.5);
    // Neither the report that was under way nor a capture thread may still hold the screen or its
    // reader.
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(reader.expired());
    EXPECT_TRUE(results().empty());
    EXPECT_EQ(navigation().viewControllers().size(), 1u);
}

}  // namespace
