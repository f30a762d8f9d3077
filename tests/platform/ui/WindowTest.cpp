/*
 * Checks what the window does for the views in it: when it redraws, what it hands to its back end,
 * the status bar, and where keys and wheel turns go. Changes only mark the window as needing a
 * redraw; drawing happens when displayIfNeeded(), render() or advancing time asks for it. Expected
 * counts add up within a test, so the order of its steps matters. Whatever a test installs beyond
 * its own lifetime, such as a back end or the shared installer, it takes out again at the end.
 */
#include "platform/core/Files.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Label.h"
#include "tests/support/UiTestSupport.h"

using namespace platform;

namespace {

class WindowTest : public testsupport::UiTest {};

TEST_F(WindowTest, DrawsOnlyWhenSomethingChanged)
{
    auto label = View::create<Label>({10, 30, 100, 20});
    window_->addSubview(label);
    EXPECT_TRUE(window_->displayIfNeeded());
    EXPECT_FALSE(window_->displayIfNeeded());
    label->setText("更新");
    EXPECT_TRUE(window_->displayIfNeeded());
    // A view outside any window has nothing to redraw, so changing it must leave this window's
    // state alone.
    auto detached = View::create({0, 0, 10, 10});
    detached->setBackgroundColor(Color::redColor());
    EXPECT_FALSE(window_->displayIfNeeded());
    label->removeFromSuperview();
    EXPECT_TRUE(window_->displayIfNeeded());
}

TEST_F(WindowTest, HeadlessBackEndWritesChangedFrames)
{
    testsupport::TempDir frames;
    auto backend = std::make_unique<HeadlessBackend>(frames.path());
    // The window takes ownership below, so this plain pointer is only for reading the counters and
    // is valid while the back end stays installed.
    auto* headless = backend.get();
    window_->setBackend(std::move(backend));
    advance(0.1);
    EXPECT_EQ(headless->framesPresented(), 1);
    advance(0.5);
    EXPECT_EQ(headless->framesPresented(), 1);  // nothing changed
    window_->setBackgroundColor(Color::grayColor());
    advance(0.1);
    EXPECT_EQ(headless->framesPresented(), 2);
    EXPECT_EQ(headless->framesWritten(), 2);
    EXPECT_TRUE(files::exists(headless->lastFramePath()));
    // Redrawn, but not a pixel changed: shown, not written.
    window_->setBackgroundColor(Color::grayColor());
    window_->setNeedsDisplayInWindow();
    advance(0.1);
    EXPECT_EQ(headless->framesPresented(), 3);
    EXPECT_EQ(headless->framesWritten(), 2);
    // File numbers count written frames, not presented ones: the third frame shown leaves no file,
    // and the fourth becomes frame-00003.
    EXPECT_FALSE(files::exists(files::join(frames.path(), "frame-00003.png")));
    window_->setBackgroundColor(Color::whiteColor());
    advance(0.1);
    EXPECT_EQ(headless->framesWritten(), 3);
    EXPECT_TRUE(files::exists(files::join(frames.path(), "frame-00003.png")));
    // The temporary folder goes away when this test body ends, before the fixture's window does,
    // so the back end that writes into it is removed first.
    window_->setBackend(nullptr);
}

TEST_F(WindowTest, TheStatusBarShowsSignalCarrierWifiTimeAndBattery)
{
    render();
    keepPng("status-bar");
    // Counts light samples at half-point steps, four to a square point: a 2 by 9 area has 72.
    // Thresholds lie well below the full count because shapes and letters fill only part of their
    // area.
    auto lit = [&](Rect r) {
        int count = 0;
        for (double y = r.minY(); y < r.maxY(); y += 0.5)
            for (double x = r.minX(); x < r.maxX(); x += 0.5)
                count += testsupport::green(pixel(x, y)) > 128;
        return count;
    };
    // The tallest signal bar, the lowest one beside it, and the gap above the lowest.
    EXPECT_GT(lit({17, 5, 2, 9}), 20);
    EXPECT_GT(lit({5, 12, 2, 3}), 6);
    EXPECT_EQ(lit({5, 2, 2, 8}), 0);
    // Something on each side of the time: the carrier with the Wi-Fi fan, the battery.
    EXPECT_GT(lit({24, 3, 40, 14}), 20);
    EXPECT_GT(lit({80, 3, 30, 14}), 10);
    EXPECT_GT(lit({289, 6, 24, 9}), 40);
    EXPECT_EQ(lit({120, 0, 4, 20}), 0);
    window_->setStatusBarHidden(true);
    render();
    // With the bar hidden every one of the 320 * 20 * 4 samples has to be light, so no part of it
    // may remain.
    EXPECT_EQ(lit({0, 0, 320, 20}), 320 * 20 * 4);
}

class TextSink : public View {
public:
    bool canBecomeFirstResponder() const override { return true; }
    bool acceptsTextInput() const override { return true; }
    void insertText(const std::string& text) override { typed += text; }
    // Leaves a visible mark instead of deleting, so the final string shows where the key came
    // among the typed text.
    void deleteBackward() override { typed += "<"; }
    void setMarkedText(const std::string& text, int) override { marked = text; }
    std::string typed, marked;
};

TEST_F(WindowTest, TypedTextGoesToTheFirstResponder)
{
    auto sink = View::create<TextSink>({0, 100, 320, 40});
    window_->addSubview(sink);
    std::vector<bool> inputStates;
    window_->onTextInputChanged = [&](bool on, std::optional<Rect>) { inputStates.push_back(on); };
    // Nothing has the keyboard yet, so this text is dropped, not kept for the next responder.
    input_->typeText("ignored");
    EXPECT_TRUE(sink->typed.empty());
    ASSERT_TRUE(sink->becomeFirstResponder());
    EXPECT_TRUE(sink->isFirstResponder());
    input_->typeText("中文abc");
    window_->sendMarkedText("zhong", 5);
    input_->press(Key::Backspace);
    input_->press(Key::Return);
    // Return arrives as inserted "\n". The marked text stays out of typed because it comes through
    // its own call.
    EXPECT_EQ(sink->typed, "中文abc<\n");
    EXPECT_EQ(sink->marked, "zhong");
    sink->removeFromSuperview();  // leaving the window gives up the keyboard
    EXPECT_EQ(window_->firstResponder(), nullptr);
    EXPECT_EQ(inputStates, (std::vector<bool>{true, false}));
}

TEST_F(WindowTest, WheelGoesUpTheResponderChainToWhoeverScrolls)
{
    struct Scroller : View {
        double scrolled = 0;
        bool scrollWheel(const WheelEvent& e) override
        {
            scrolled += e.deltaY;
            return true;
        }
    };
    auto scroller = View::create<Scroller>({0, 0, 320, 480});
    auto content = View::create({0, 0, 320, 200});
    scroller->addSubview(content);
    window_->addSubview(scroller);
    // The point is over content, which does not handle the wheel, so the event climbs to its
    // parent. A sum of exactly 40 also shows it was delivered once.
    input_->wheel({100, 100}, 0, 40);
    EXPECT_EQ(scroller->scrolled, 40);
}

TEST_F(WindowTest, RootViewControllerGoesThroughTheInstaller)
{
    int installs = 0;
    // The installer is shared by all windows and captures this test's locals, so it must be
    // cleared before the test returns.
    Window::setRootViewInstaller([&](Window& w, ViewController* previous, ViewController* next) {
        EXPECT_EQ(&w, window_.get());
        EXPECT_EQ(previous, nullptr);
        EXPECT_EQ(next, nullptr);
        ++installs;
    });
    // Even a change from no controller to none goes through the installer.
    window_->setRootViewController(nullptr);
    Window::setRootViewInstaller(nullptr);
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(Window::keyWindow(), window_.get());
    // The 20-point status bar is taken off the top: 480 - 20 = 460.
    EXPECT_EQ(window_->applicationFrame(), (Rect{0, 20, 320, 460}));
}

}  // namespace
