/*
 * Drives the camera reader with pictures in place of a camera. A test points the `camera_source`
 * setting at a picture or folder, creates the reader in a window and starts it. A capture thread
 * scans frames and posts the results to the main run loop, which hands them to the delegate, here
 * a log that the tests inspect. Nothing arrives until the main loop runs, so tests wait with
 * `runUntil`, and some hold the loop back on purpose to catch a report in flight.
 */
#include "platform/core/Dispatch.h"
#include "platform/core/Files.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/media/CameraReaderView.h"
#include "platform/media/MediaInterfaceClasses.h"
#include "platform/media/RemoteImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/graphics/Image.h"
#include "tests/platform/media/MediaTestSupport.h"
#include "tests/support/UiTestSupport.h"

#include <fstream>
#include <set>
#include <thread>

using namespace platform;

namespace {

// Keeps each report and its frame at the same index, so `reports[i]` was read from `images[i]`.
// One call off the main thread turns `onMainThread` false for good.
struct ReaderLog : CameraReaderViewDelegate {
    std::vector<std::vector<BarcodeSymbol>> reports;
    std::vector<std::shared_ptr<const Image>> images;
    bool onMainThread = true;
    std::function<void()> onReport;

    // The hook runs last, after the report is stored, because a test may destroy the reader from
    // inside it.
    void readerViewDidReadSymbols(CameraReaderView&, const std::vector<BarcodeSymbol>& symbols,
        const std::shared_ptr<const Image>& image) override
    {
        onMainThread = onMainThread && isMainThread();
        reports.push_back(symbols);
        images.push_back(image);
        if (onReport)
            onReport();
    }
};

class CameraReaderViewTest : public testsupport::UiTest {
protected:
    // The reader goes first, since dropping it is what leaves its capture thread to be joined on
    // the global queue. Waiting there before the base class tears down keeps that thread from
    // outliving the test's surroundings.
    void TearDown() override
    {
        reader_.reset();
        waitForGlobalQueue();  // the capture threads are joined there
        UiTest::TearDown();
    }

    // Draws a label for twelve digits, adding the check digit, and returns the path of the
    // picture, ready to be used as `camera_source`.
    std::string label(const std::string& twelveDigits, const std::string& name)
    {
        std::string path = dir_.file(name);
        EXPECT_TRUE(mediatest::writeEan13Picture(mediatest::ean13WithCheckDigit(twelveDigits), path));
        return path;
    }

    // Hands over the `log_` of this moment, so a test that wants a fresh log must replace it
    // before calling this. The reader is not started here.
    void makeReader()
    {
        reader_ = View::create<CameraReaderView>({0, 60, 320, 300});
        reader_->setReaderDelegate(log_);
        window_->addSubview(reader_);
    }

    testsupport::TempDir dir_;
    std::shared_ptr<ReaderLog> log_ = std::make_shared<ReaderLog>();
    std::shared_ptr<CameraReaderView> reader_;
};

TEST_F(CameraReaderViewTest, DecodesEan13AndIsbn13LabelsFromStillPictures)
{
    struct Case {
        std::string digits;
        std::string type;
        std::string text;
    };
    // The library's default types read a book's code and a US code as the
    // thirteen digits printed under the bars.
    const Case cases[] = {
        {"690123456789", "EAN-13", "6901234567892"},
        {"978702000220", "EAN-13", "9787020002207"},
        {"012345678901", "EAN-13", "0123456789012"},
    };
    // Each round uses its own picture, log and reader, so the first report in the log can only
    // belong to the current code. For 690123456789 the picture carries a computed 2 as its
    // thirteenth digit.
    for (const auto& c : cases) {
        Settings::shared().set("camera_source", label(c.digits, c.digits + ".png"));
        log_ = std::make_shared<ReaderLog>();
        makeReader();
        reader_->start();
        ASSERT_TRUE(runUntil([&] { return !log_->reports.empty(); })) << c.digits;
        reader_->stop();
        const auto& symbols = log_->reports.front();
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(symbols[0].data, c.text);
        EXPECT_EQ(symbols[0].type, c.type);
        EXPECT_FALSE(symbols[0].outline.empty());
        EXPECT_TRUE(log_->onMainThread);
        ASSERT_TRUE(log_->images.front());
        // The label is 119 modules wide at 3 pixels each, 357 pixels, so a width above 300 means
        // the frame was not handed over shrunk.
        EXPECT_GT(log_->images.front()->pixelWidth(), 300);
        reader_->removeFromSuperview();
    }
}

TEST_F(CameraReaderViewTest, AFolderSourceShowsItsPicturesInTurn)
{
    std::string folder = dir_.file("labels");
    files::createDirectories(folder);
    mediatest::writeEan13Picture("6901234567892", folder + "/a.png");
    mediatest::writeEan13Picture("9787020002207", folder + "/b.png");
    // A file that is no picture lies among the labels and must not stop the reader from getting
    // through the folder.
    std::ofstream(folder + "/notes.txt") << "not a picture";
    Settings::shared().set("camera_source", folder);
    makeReader();
    reader_->start();
    std::set<std::string> seen;
    // The same picture may be reported many times. The set absorbs the repeats, and the wait ends
    // once both codes have been seen.
    ASSERT_TRUE(runUntil([&] {
        for (const auto& report : log_->reports)
            for (const auto& symbol : report)
                seen.insert(symbol.data);
        return seen.size() == 2;
    }));
    EXPECT_EQ(seen, (std::set<std::string>{"6901234567892", "9787020002207"}));
}

TEST_F(CameraReaderViewTest, NothingIsReportedAfterStopEvenOfAFrameAlreadyScanned)
{
    Settings::shared().set("camera_source", label("690123456789", "ean.png"));
    makeReader();
    // The loop below sleeps without running the main loop, for at most 2000 times 5 ms, about 10
    // s. A scanned frame's report therefore stays queued and cannot reach the log before `stop()`.
    reader_->start();
    // The capture thread scans a frame and posts it; the main loop has not run.
    for (int i = 0; i < 2000 && reader_->framesScanned() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(reader_->framesScanned(), 1u);
    reader_->stop();
    EXPECT_FALSE(reader_->isRunning());
    waitForGlobalQueue();  // the capture thread has ended
    // Delivers whatever was queued before the stop. The log stays empty only if the reader drops a
    // late report when it arrives, as ending the thread does not take back what it has posted.
    RunLoop::main().runPending();
    EXPECT_TRUE(log_->reports.empty());

    // Started again, it reports again.
    reader_->start();
    ASSERT_TRUE(runUntil([&] { return !log_->reports.empty(); }));
    EXPECT_EQ(log_->reports.front().at(0).data, "6901234567892");
}

TEST_F(CameraReaderViewTest, ShowsTheFrameAndWhatItRead)
{
    Settings::shared().set("camera_source", label("690123456789", "ean.png"));
    makeReader();
    reader_->start();
    ASSERT_TRUE(runUntil([&] { return !log_->reports.empty(); }));
    // Drawn only after a report, because the outline looked for below needs a symbol that has been
    // read.
    render();
    keepPng("camera-reader-view");
    // The label fills the preview: white paper and black bars across its middle row.
    std::set<bool> dark;
    // The reader spans y from 60 to 360, so 210 is its middle row. The set holds at most true and
    // false, and a size of 2 means that both dark and light points were met.
    for (double x = 40; x < 280; x += 1)
        dark.insert(testsupport::red(pixel(x, 210)) < 80);
    EXPECT_EQ(dark.size(), 2u);
    EXPECT_FALSE(reader_->trackedSymbols().empty());
    // The outline of the symbol is green.
    bool outline = false;
    // Searches the reader's area, 2 points in from its edges, in half-point steps so that a thin
    // line is not stepped over. Both loops end at the first green pixel.
    for (double y = 62; y < 358 && !outline; y += 0.5)
        for (double x = 2; x < 318 && !outline; x += 0.5) {
            uint32_t p = pixel(x, y);
            outline = testsupport::green(p) > 200 && testsupport::red(p) < 120;
        }
    EXPECT_TRUE(outline);
}

TEST_F(CameraReaderViewTest, WithoutACameraItSaysWhyAndReportsNothing)
{
    // Names a device file that does not exist in the test's own folder, so the result does not
    // depend on whether the machine has a camera.
    Settings::shared().set("camera_device", dir_.file("video9"));
    makeReader();
    // Capturing begins before the start, as the message may be written at any time from then on.
    testing::internal::CaptureStderr();
    reader_->start();
    ASSERT_TRUE(runUntil([&] { return reader_->failure().has_value(); }));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(reader_->failure()->find("no camera"), std::string::npos);
    EXPECT_NE(said.find("camera reader"), std::string::npos);
    EXPECT_TRUE(log_->reports.empty());
    EXPECT_FALSE(reader_->currentFrame());
    render();
    keepPng("camera-reader-no-camera");

    // The reader already exists, so the new source is taken up by the restart. The earlier reason
    // must be gone by then too: the wait would otherwise end at once with "no camera", and the
    // check for "no pictures" would fail.
    Settings::shared().set("camera_source", dir_.file("no-such-folder"));
    reader_->stop();
    reader_->start();
    ASSERT_TRUE(runUntil([&] { return reader_->failure().has_value(); }));
    EXPECT_NE(reader_->failure()->find("no pictures"), std::string::npos);
}

TEST_F(CameraReaderViewTest, TheDelegateMayDropTheReaderInItsReport)
{
    Settings::shared().set("camera_source", label("690123456789", "ean.png"));
    makeReader();
    std::weak_ptr<CameraReaderView> weak = reader_;
    // Lets go of the window's hold and of the test's own while the reader is still inside the call
    // to its delegate. The reader must get through the rest of that call even though its owners
    // are gone.
    log_->onReport = [this] {
        reader_->removeFromSuperview();
        reader_.reset();
    };
    // The pointer from `lock()` lasts only for this statement, so it leaves no further owner that
    // would keep the reader alive.
    weak.lock()->start();
    ASSERT_TRUE(runUntil([&] { return weak.expired(); }));
    waitForGlobalQueue();
    RunLoop::main().runPending();
    // Frames scanned before the reader went may still have been queued, and none of them may add a
    // second report.
    EXPECT_EQ(log_->reports.size(), 1u);
}

TEST_F(CameraReaderViewTest, InterfaceFilesMayNameTheMediaViews)
{
    // Called twice on purpose: registering the same classes again must do no harm.
    registerMediaInterfaceClasses();
    registerMediaInterfaceClasses();
    std::ofstream(dir_.file("cover.png"), std::ios::binary) << mediatest::solidPng(8, 8, 0x336699);
    // Lets the interface file find `cover.png` by its bare name.
    Bundle::main().addResourceDirectory(dir_.path());
    addInterfaceFile("ScanScreen", R"({"objects": [{"class": "View", "frame": [0, 0, 320, 460], "subviews": [
        {"class": "CameraReaderView", "id": "reader", "frame": [0, 44, 320, 300]},
        {"class": "RemoteImageView", "id": "cover", "frame": [10, 350, 60, 80], "image": "cover.png"}]}]})");
    auto loaded = InterfaceFile::load("ScanScreen", nullptr);
    ASSERT_TRUE(loaded) << loaded.error();
    auto root = loaded.first<View>();
    ASSERT_TRUE(root);
    ASSERT_EQ(root->subviews().size(), 2u);
    // Subviews keep the order of the file, so index 0 is the reader and 1 the cover. The casts
    // prove that the registered classes were created and not plain views.
    auto* reader = dynamic_cast<CameraReaderView*>(root->subviews()[0].get());
    auto* cover = dynamic_cast<RemoteImageView*>(root->subviews()[1].get());
    ASSERT_TRUE(reader && cover);
    EXPECT_EQ(reader->frame(), (Rect{0, 44, 320, 300}));
    // The file's picture is the cover's placeholder.
    ASSERT_TRUE(cover->placeholderImage());
    // With no remote picture loaded, the view shows the very same image object as its placeholder.
    EXPECT_EQ(cover->placeholderImage(), cover->image());
}

}  // namespace
