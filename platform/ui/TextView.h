#pragma once

#include "platform/graphics/Font.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/TextInputTraits.h"
#include "platform/graphics/TextLayout.h"

#include <memory>
#include <string>
#include <vector>

typedef struct _PangoLayout PangoLayout;

namespace platform {

class TextView;

// Posted (object: the view) after each change of a text view's text by typing.
inline constexpr char TextViewTextDidChangeNotification[] = "TextViewTextDidChangeNotification";

class TextViewDelegate : public virtual ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    // `range` is in bytes of the UTF-8 text.
    virtual bool textViewShouldChangeTextInRange(TextView&, TextRange /*range*/, const std::string& /*text*/)
    {
        return true;
    }
    virtual void textViewDidChange(TextView&) {}
};

// What a text view that is not editable turns into links.
enum DataDetectorType : unsigned {
    DataDetectorTypeNone = 0,
    DataDetectorTypePhoneNumber = 1u << 0,
    DataDetectorTypeLink = 1u << 1,
    DataDetectorTypeAddress = 1u << 2,
    DataDetectorTypeCalendarEvent = 1u << 3,
    DataDetectorTypeAll = ~0u,
};

// Several lines of text that wrap and scroll. Editable, it takes the
// keyboard when tapped; not editable, it shows web addresses, e-mail
// addresses and telephone numbers as links (when detection is on) and a tap
// on one opens it outside the app.
class TextView : public ScrollView, public TextInputTraits {
public:
    struct Link {
        TextRange range;
        std::string url;  // http(s):, mailto: or tel:
    };
    static constexpr double kTextInset = 8;

    TextView();
    ~TextView() override;
    void initWithFrame(const Rect& frame) override;

    const std::string& text() const { return editor_.text(); }
    void setText(const std::string& text);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    unsigned dataDetectorTypes() const { return detectors_; }
    void setDataDetectorTypes(unsigned types);
    bool isEditing() const { return editor_.isEditing(); }
    size_t cursor() const { return editor_.cursor(); }

    void setDelegate(std::weak_ptr<TextViewDelegate> delegate);
    std::shared_ptr<TextViewDelegate> delegate() const { return textDelegate_.lock(); }

    // The links shown now, and where the first line of one lies (content coordinates).
    const std::vector<Link>& links() const { return links_; }
    std::optional<Rect> rectOfLink(size_t index);
    // The links found in a text for the given kinds.
    static std::vector<Link> detectLinks(const std::string& text, unsigned types);

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool acceptsTextInput() const override { return editable_; }
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void setMarkedText(const std::string& text, int cursor) override;
    void keyPressed(Key key) override;
    std::optional<Rect> textInputRect() const override;

    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void layoutSubviews() override;
    void drawRect(DrawingContext& context, const Rect& rect) override;
    std::string textContent() const override { return editor_.text(); }
    void connectInterface(InterfaceConnections& connections) override;

private:
    void relayout();
    void replace(TextRange range, const std::string& with);
    Rect caretRect() const;
    void scrollToCaret();
    std::optional<size_t> indexAt(Point contentPoint) const;
    void recordLines();
    // Content y of a line's top: every line is one font line high.
    double lineTop(int line) const;
    int lineOfIndex(size_t index) const;

    TextEditing editor_;
    Font font_;
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Left;
    bool editable_ = true;
    unsigned detectors_ = DataDetectorTypeNone;
    std::vector<Link> links_;
    std::weak_ptr<TextViewDelegate> textDelegate_;
    PangoLayout* layout_ = nullptr;
    struct Line {
        double x = 0;       // where pango starts the line (alignment)
        double middle = 0;  // the middle of pango's own box of it
    };
    std::vector<Line> lines_;
    double layoutWidth_ = -1;
    bool dirty_ = true;
};

}  // namespace platform
