#pragma once

#include "platform/ui/Control.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/TextInputTraits.h"
#include "platform/graphics/TextLayout.h"

#include <memory>
#include <string>

namespace platform {

class Image;
class TextField;

// Posted (object: the field) after each change of a field's text by typing.
inline constexpr char TextFieldTextDidChangeNotification[] = "TextFieldTextDidChangeNotification";

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // `range` is in bytes of the UTF-8 text; `replacement` is what would go there.
    virtual bool textFieldShouldChangeCharactersInRange(TextField&, TextRange /*range*/,
        const std::string& /*replacement*/)
    {
        return true;
    }
    virtual bool textFieldShouldClear(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

// One line of editable text. A tap makes it the first responder (the
// keyboard comes up); typed text, the input method's composition (shown
// underlined) and the delete key edit it; the return key asks the delegate
// and sends editing-did-end-on-exit, after which the field gives up the
// keyboard if anything listens to that event.
class TextField : public Control, public TextInputTraits {
public:
    enum class BorderStyle { None, Line, Bezel, RoundedRect };
    enum class ViewMode { Never, WhileEditing, UnlessEditing, Always };

    TextField();
    ~TextField() override;
    void initWithFrame(const Rect& frame) override;

    const std::string& text() const { return editor_.text(); }
    void setText(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    BorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BorderStyle style);
    // Drawn stretched over the bounds, except with the rounded border, which draws its own.
    const std::shared_ptr<const Image>& background() const { return background_; }
    void setBackground(std::shared_ptr<const Image> image);
    ViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(ViewMode mode);
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    void setClearsOnBeginEditing(bool on) { clearsOnBeginEditing_ = on; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool on);
    bool isEditing() const { return editor_.isEditing(); }
    // Where typing goes, in bytes of the text.
    size_t cursor() const { return editor_.cursor(); }
    const std::string& markedText() const { return editor_.marked(); }

    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }

    Rect textRectForBounds(const Rect& bounds) const;
    Rect clearButtonRectForBounds(const Rect& bounds) const;

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool acceptsTextInput() const override { return true; }
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void setMarkedText(const std::string& text, int cursor) override;
    void keyPressed(Key key) override;
    std::optional<Rect> textInputRect() const override;

    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void drawRect(DrawingContext& context, const Rect& rect) override;
    std::string textContent() const override { return editor_.text(); }
    void connectInterface(InterfaceConnections& connections) override;

private:
    bool showsClearButton() const;
    std::string shownText() const;
    void replace(TextRange range, const std::string& with);
    void pressedReturn();
    void edited();
    void drawBorder(DrawingContext& context, const Rect& bounds);

    TextEditing editor_;
    std::string placeholder_;
    Font font_;
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Left;
    BorderStyle borderStyle_ = BorderStyle::None;
    std::shared_ptr<const Image> background_;
    ViewMode clearButtonMode_ = ViewMode::Never;
    bool clearsOnBeginEditing_ = false;
    bool secure_ = false;
    std::weak_ptr<TextFieldDelegate> delegate_;
    mutable TextLayout layout_;
};

}  // namespace platform
