#pragma once

#include "platform/ui/TextInputTraits.h"
#include "platform/ui/View.h"

namespace platform {

class TapGestureRecognizer;
class WebView;

// The page of a web view, as large as the page at its scale: draws the part
// of it that is in the web view's bounds, takes taps and, while a text field
// of the page has the focus, typed text (the on-screen keyboard's return key
// says "Go": it submits the field's form).
class WebDocumentView : public View, public TextInputTraits {
public:
    explicit WebDocumentView(WebView* owner);
    void initWithFrame(const Rect& frame) override;
    void detach() { owner_ = nullptr; }

    void drawRect(DrawingContext& context, const Rect& rect) override;

    bool canBecomeFirstResponder() const override;
    bool acceptsTextInput() const override { return canBecomeFirstResponder(); }
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void keyPressed(Key key) override;
    std::optional<Rect> textInputRect() const override;
    bool resignFirstResponder() override;

private:
    void tapped(TapGestureRecognizer& recognizer);

    WebView* owner_;
};

}  // namespace platform
