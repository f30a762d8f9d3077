#pragma once

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Image;
class TouchDispatcher;
class ViewController;  // built on this layer; the window only holds it
class WindowBackend;

// One finger's report from a back end or from synthesised input.
struct TouchInput {
    uint64_t id = 0;
    TouchPhase phase = TouchPhase::Began;
    Point location;  // window points
};

// The application's window: the root of the views on screen, the router of
// touches (through gesture recognisers, then views), wheel turns and typed
// text, and the thing a back end shows. It redraws only when a view in it
// changed. The status bar takes the top 20 points.
class Window : public View {
public:
    static constexpr double kStatusBarHeight = 20;

    Window();
    ~Window() override;
    void initWithFrame(const Rect& frame) override;

    // The windows of the application in creation order, and the key one.
    static std::vector<Window*> windows();
    static Window* keyWindow();
    void makeKeyWindow();
    bool isKeyWindow() const { return keyWindow() == this; }
    // Makes it the key window, shows it and connects it to the back end of
    // this run (see WindowBackend::createForThisRun) unless it has one.
    void makeKeyAndVisible();

    // The controller whose view fills the window. The view controller layer
    // installs its view through the root view installer.
    void setRootViewController(std::shared_ptr<ViewController> controller);
    const std::shared_ptr<ViewController>& rootViewController() const { return rootViewController_; }
    using RootViewInstaller = std::function<void(Window&, ViewController* previous, ViewController* next)>;
    static void setRootViewInstaller(RootViewInstaller installer);

    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden);
    // The screen less the status bar, in window coordinates.
    Rect applicationFrame() const;

    // --- Input ------------------------------------------------------------
    void sendTouches(const std::vector<TouchInput>& touches);
    bool sendWheel(const WheelEvent& event);
    void sendText(const std::string& text);
    void sendMarkedText(const std::string& text, int cursor);
    void sendKey(Key key);
    TouchDispatcher& touchDispatcher() { return *dispatcher_; }

    // The responder that receives typed text.
    Responder* firstResponder() const;
    void setFirstResponder(Responder* responder);
    // Told when the first responder starts or stops taking text (the back
    // end turns the desktop's text input on and off).
    std::function<void(bool on, std::optional<Rect> where)> onTextInputChanged;
    // While one responder hands the first responder to another, the keyboard
    // is not told about the moment in between with none.
    void beginFirstResponderSwitch() { ++switchingFirstResponder_; }
    void endFirstResponderSwitch() { --switchingFirstResponder_; }

    // --- Drawing ----------------------------------------------------------
    bool needsDisplay() const { return dirty_; }
    void setNeedsDisplayInWindow() { dirty_ = true; }
    // Lays out every view that asked for it.
    void layoutTree();
    // The window as it is on screen now, at the screen's scale (a 320 x 480
    // window gives 640 x 960 pixels). Draws even when nothing changed.
    std::shared_ptr<Image> renderImage();
    bool writePng(const std::string& path);
    // Draws into the window's own frame buffer when something changed and
    // hands it to the back end. Answers whether it drew.
    bool displayIfNeeded();
    // The last frame drawn by displayIfNeeded (an ARGB32 surface), at frameScale().
    cairo_surface_t* frameBuffer() const { return frame_; }
    // The screen's scale: pictures and renderImage() use it.
    double scale() const;
    // The pixels per point of the frames the back end shows: its own (an SDL
    // window on a smaller desktop draws at 1.5, say), else scale().
    double frameScale() const;

    WindowBackend* backend() const { return backend_.get(); }
    void setBackend(std::unique_ptr<WindowBackend> backend);

    Responder* nextResponder() const override { return nullptr; }
    Window* windowForInput() const override { return const_cast<Window*>(this); }

private:
    void drawStatusBar(DrawingContext& context);
    bool needsLayoutAnywhere() const;
    void renderInto(cairo_surface_t* surface, double scale);

    std::unique_ptr<TouchDispatcher> dispatcher_;
    std::unique_ptr<WindowBackend> backend_;
    std::shared_ptr<ViewController> rootViewController_;
    std::weak_ptr<Responder> firstResponder_;
    bool statusBarHidden_ = false;
    int switchingFirstResponder_ = 0;
    bool dirty_ = true;
    cairo_surface_t* frame_ = nullptr;
};

}  // namespace platform
