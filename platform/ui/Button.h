/*
 * Stores a button's appearance in one map per attribute, keyed by the bit sum of control states,
 * and resolves them through a single fallback lookup. The current... getters feed that lookup with
 * the state kept by Control, and layout, measuring and drawing all go through them, so they agree
 * on what is shown. The rectangle methods form a chain: bounds give the content rectangle, from
 * which the title and picture rectangles are derived.
 */
#pragma once

#include "platform/ui/Control.h"

#include <map>
#include <optional>
#include <string>

namespace platform {

class Image;
class ImageView;
class Label;

// A push button: a title, a title colour, a picture and a background
// picture for each state (normal, highlighted, selected, disabled; a state
// without its own falls back to normal), laid out in the content rectangle
// with the title and picture insets.
class Button : public Control {
public:
    enum class Type { Custom, RoundedRect };

    // The constructor only records the type. The label and image view stay null until
    // initWithFrame has run, so make buttons through withType or View::create.
    explicit Button(Type type = Type::Custom);
    void initWithFrame(const Rect& frame) override;
    // The platform's "button with type": a button with no frame yet.
    static std::shared_ptr<Button> withType(Type type, const Rect& frame = {});

    Type buttonType() const { return type_; }
    // Interface files choose the type after making the button.
    void setButtonType(Type type);

    void setTitle(const std::optional<std::string>& title, unsigned state = ControlStateNormal);
    std::optional<std::string> titleForState(unsigned state) const;
    void setTitleColor(const std::optional<Color>& color, unsigned state = ControlStateNormal);
    Color titleColorForState(unsigned state) const;
    void setTitleShadowColor(const std::optional<Color>& color, unsigned state = ControlStateNormal);
    std::optional<Color> titleShadowColorForState(unsigned state) const;
    void setImage(std::shared_ptr<const Image> image, unsigned state = ControlStateNormal);
    std::shared_ptr<const Image> imageForState(unsigned state) const;
    void setBackgroundImage(std::shared_ptr<const Image> image, unsigned state = ControlStateNormal);
    std::shared_ptr<const Image> backgroundImageForState(unsigned state) const;

    std::string currentTitle() const;
    Color currentTitleColor() const;
    std::shared_ptr<const Image> currentImage() const;
    std::shared_ptr<const Image> currentBackgroundImage() const;

    const EdgeInsets& contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    const EdgeInsets& titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(const EdgeInsets& insets);
    const EdgeInsets& imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(const EdgeInsets& insets);

    bool adjustsImageWhenHighlighted() const { return adjustsWhenHighlighted_; }
    // Dimming of the picture is decided in layoutSubviews, hence the request for layout rather
    // than a redraw.
    void setAdjustsImageWhenHighlighted(bool on) { adjustsWhenHighlighted_ = on, setNeedsLayout(); }
    bool adjustsImageWhenDisabled() const { return adjustsWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool on) { adjustsWhenDisabled_ = on, setNeedsLayout(); }
    // A soft glow under the finger while pressed.
    bool showsTouchWhenHighlighted() const { return showsTouch_; }
    void setShowsTouchWhenHighlighted(bool on) { showsTouch_ = on, setNeedsDisplay(); }

    // The title's label (its font is the title font) and the picture's view.
    Label* titleLabel() const { return titleLabel_.get(); }
    ImageView* imageView() const { return imageView_.get(); }

    Rect contentRectForBounds(const Rect& bounds) const;
    // Both take the result of contentRectForBounds, not the bounds, and depend on the current
    // title and picture as well as on the rectangle.
    Rect titleRectForContentRect(const Rect& content) const;
    Rect imageRectForContentRect(const Rect& content) const;

    void layoutSubviews() override;
    void connectInterface(InterfaceConnections& connections) override;
    Size sizeThatFits(Size size) const override;
    void drawRect(DrawingContext& context, const Rect& rect) override;
    std::string textContent() const override { return currentTitle(); }

protected:
    void stateChanged() override;

private:
    template <class T>
    static std::optional<T> lookup(const std::map<unsigned, T>& values, unsigned state)
    {
        // The exact state is tried first, then highlighted for a button both highlighted and
        // selected, then normal. With entries for 0 and 1, state 5 (1 + 4) finds the one for 1 and
        // state 4 the one for 0. An entry for selected alone is not tried for state 5.
        auto it = values.find(state);
        if (it == values.end() && (state & ControlStateHighlighted) && (state & ControlStateSelected))
            it = values.find(ControlStateHighlighted);
        if (it == values.end())
            it = values.find(ControlStateNormal);
        // Without even a normal entry there is no value, and each caller picks its own default:
        // white, null, an empty title or no shadow.
        if (it == values.end())
            return std::nullopt;
        return it->second;
    }
    Size titleSize() const;
    Size imageSize() const;
    // `before` is the width of the group that precedes this part, and `group` the width of picture
    // and title together.
    Rect place(const Rect& area, Size mine, double before, double group, bool forTitle) const;
    void drawRoundedRect(DrawingContext& context, const Rect& rect);

    Type type_;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, Color> titleShadowColors_;
    // The setters erase an entry instead of storing null, here and in the backgrounds, so a found
    // entry always holds a picture.
    std::map<unsigned, std::shared_ptr<const Image>> images_;
    std::map<unsigned, std::shared_ptr<const Image>> backgrounds_;
    EdgeInsets contentInsets_;
    EdgeInsets titleInsets_;
    EdgeInsets imageInsets_;
    // These two affect only states that borrow their picture or background from another state.
    bool adjustsWhenHighlighted_ = true;
    bool adjustsWhenDisabled_ = true;
    bool showsTouch_ = false;
    // Owned here as well as being added as subviews, so the pointers handed out by titleLabel()
    // and imageView() last as long as the button.
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
};

}  // namespace platform
