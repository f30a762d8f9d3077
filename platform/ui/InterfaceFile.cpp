#include "platform/ui/InterfaceFile.h"

#include "platform/core/Files.h"
#include "platform/core/Hex.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceClasses.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchCountGestureRecognizer.h"
#include "platform/ui/ViewController.h"

#include <nlohmann/json.hpp>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

namespace platform {

namespace {

using json = nlohmann::json;

std::string readable(const std::string& mangled)
{
    int status = 0;
    char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : mangled;
    std::free(name);
    return out;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const auto& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

// A failure while reading the file: its message. Thrown and caught inside the loader only.
struct Bad {
    std::string message;
};

double number(const json& v, const char* what)
{
    if (!v.is_number())
        throw Bad{std::string("expected a number for ") + what};
    return v.get<double>();
}

bool boolean(const json& v, const char* what)
{
    if (!v.is_boolean())
        throw Bad{std::string("expected true or false for ") + what};
    return v.get<bool>();
}

std::string text(const json& v, const char* what)
{
    if (!v.is_string())
        throw Bad{std::string("expected a text for ") + what};
    return v.get<std::string>();
}

std::vector<double> numbers(const json& v, size_t count, const char* what)
{
    if (!v.is_array() || v.size() != count)
        throw Bad{std::string("expected ") + std::to_string(count) + " numbers for " + what};
    std::vector<double> out;
    for (const auto& x : v)
        out.push_back(number(x, what));
    return out;
}

Rect rect(const json& v, const char* what)
{
    auto n = numbers(v, 4, what);
    return {n[0], n[1], n[2], n[3]};
}

Size size(const json& v, const char* what)
{
    auto n = numbers(v, 2, what);
    return {n[0], n[1]};
}

Point point(const json& v, const char* what)
{
    auto n = numbers(v, 2, what);
    return {n[0], n[1]};
}

EdgeInsets insets(const json& v, const char* what)
{
    auto n = numbers(v, 4, what);
    return {n[0], n[1], n[2], n[3]};
}

template <class E>
E choice(const json& v, const std::map<std::string, E>& choices, const char* what)
{
    std::string name = text(v, what);
    auto it = choices.find(name);
    if (it == choices.end()) {
        std::vector<std::string> names;
        for (const auto& [n, e] : choices)
            names.push_back(n);
        throw Bad{"unknown " + std::string(what) + " \"" + name + "\" (one of " + joined(names) + ")"};
    }
    return it->second;
}

std::shared_ptr<Image> picture(const json& v, const char* what)
{
    if (v.is_null())
        return nullptr;
    // A picture missing from the bundle leaves the place empty, as on the platform.
    return Image::named(text(v, what));
}

Color color(const json& v, const char* what)
{
    static const std::map<std::string, Color> named{
        {"clear", Color::clearColor()},
        {"black", Color::blackColor()},
        {"darkGray", Color::darkGrayColor()},
        {"gray", Color::grayColor()},
        {"lightGray", Color::lightGrayColor()},
        {"white", Color::whiteColor()},
        {"red", Color::redColor()},
        {"green", Color::greenColor()},
        {"blue", Color::blueColor()},
        {"cyan", Color::cyanColor()},
        {"yellow", Color::yellowColor()},
        {"magenta", Color::magentaColor()},
        {"orange", Color::orangeColor()},
        {"purple", Color::purpleColor()},
        {"brown", Color::brownColor()},
    };
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
            int parts[4] = {0, 0, 0, 255};
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = hexDigitValue(s[i + 1]), lo = i + 2 < s.size() ? hexDigitValue(s[i + 2]) : -1;
                if (hi < 0 || lo < 0)
                    throw Bad{"bad colour \"" + s + "\""};
                parts[i / 2] = hi * 16 + lo;
            }
            return Color::rgb255(parts[0], parts[1], parts[2], parts[3] / 255.0);
        }
        auto it = named.find(s);
        if (it == named.end())
            throw Bad{"unknown colour \"" + s + "\" for " + what};
        return it->second;
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        auto n = numbers(v, v.size(), what);
        return Color::rgb255(static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]),
            n.size() == 4 ? n[3] : 1.0);
    }
    if (v.is_object()) {
        if (v.contains("pattern")) {
            auto image = picture(v["pattern"], what);
            return image ? Color::patternImage(image) : Color::clearColor();
        }
        if (v.contains("white"))
            return Color::white(number(v["white"], what), v.contains("alpha") ? number(v["alpha"], what) : 1.0);
    }
    throw Bad{std::string("expected a colour (\"#rrggbb\", a name, [r, g, b, alpha], {\"white\": w}, "
                          "{\"pattern\": picture}) for ") + what};
}

Font font(const json& v, const char* what)
{
    if (!v.is_object())
        throw Bad{std::string("expected {\"name\": ..., \"size\": ...}, {\"system\": size} or {\"bold\": size} for ") + what};
    if (v.contains("system"))
        return Font::systemFont(number(v["system"], what));
    if (v.contains("bold"))
        return Font::boldSystemFont(number(v["bold"], what));
    if (v.contains("name") && v.contains("size"))
        return Font::named(text(v["name"], what), number(v["size"], what));
    throw Bad{std::string("a font needs \"system\", \"bold\" or \"name\" and \"size\" for ") + what};
}

const std::map<std::string, unsigned>& controlEvents()
{
    static const std::map<std::string, unsigned> events{
        {"touchDown", ControlEventTouchDown},
        {"touchDownRepeat", ControlEventTouchDownRepeat},
        {"touchDragInside", ControlEventTouchDragInside},
        {"touchDragOutside", ControlEventTouchDragOutside},
        {"touchDragEnter", ControlEventTouchDragEnter},
        {"touchDragExit", ControlEventTouchDragExit},
        {"touchUpInside", ControlEventTouchUpInside},
        {"touchUpOutside", ControlEventTouchUpOutside},
        {"touchCancel", ControlEventTouchCancel},
        {"valueChanged", ControlEventValueChanged},
        {"editingDidBegin", ControlEventEditingDidBegin},
        {"editingChanged", ControlEventEditingChanged},
        {"editingDidEnd", ControlEventEditingDidEnd},
        {"editingDidEndOnExit", ControlEventEditingDidEndOnExit},
        {"allTouchEvents", ControlEventAllTouchEvents},
        {"allEditingEvents", ControlEventAllEditingEvents},
        {"allEvents", ControlEventAllEvents},
    };
    return events;
}

unsigned autoresizing(const json& v)
{
    static const std::map<std::string, unsigned> bits{
        {"none", AutoresizingNone},
        {"flexibleLeftMargin", AutoresizingFlexibleLeftMargin},
        {"flexibleWidth", AutoresizingFlexibleWidth},
        {"flexibleRightMargin", AutoresizingFlexibleRightMargin},
        {"flexibleTopMargin", AutoresizingFlexibleTopMargin},
        {"flexibleHeight", AutoresizingFlexibleHeight},
        {"flexibleBottomMargin", AutoresizingFlexibleBottomMargin},
    };
    if (v.is_number_unsigned() || v.is_number_integer())
        return v.get<unsigned>();
    if (!v.is_array())
        throw Bad{"expected a list of autoresizing names"};
    unsigned mask = 0;
    for (const auto& name : v)
        mask |= choice(name, bits, "autoresizing");
    return mask;
}

// The states of a per-state property: one value for the normal state, or an
// object of values by state name.
template <class F>
void perState(const json& v, const char* what, F&& set)
{
    static const std::map<std::string, unsigned> states{
        {"normal", ControlStateNormal},
        {"highlighted", ControlStateHighlighted},
        {"selected", ControlStateSelected},
        {"disabled", ControlStateDisabled},
    };
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it)
            set(*it, choice(json(it.key()), states, what));
        return;
    }
    set(v, ControlStateNormal);
}

// The properties of one object: each key read is marked, so that a key no
// class understood can be reported.
class Properties {
public:
    explicit Properties(const json& node)
        : node_(node)
    {
    }
    const json* operator[](const char* key)
    {
        auto it = node_.find(key);
        if (it == node_.end())
            return nullptr;
        used_.insert(key);
        return &*it;
    }
    void mark(const char* key) { used_.insert(key); }
    std::vector<std::string> unused() const
    {
        std::vector<std::string> left;
        for (auto it = node_.begin(); it != node_.end(); ++it)
            if (!used_.count(it.key()))
                left.push_back(it.key());
        return left;
    }

private:
    const json& node_;
    std::set<std::string> used_;
};

// --- Property setters, by class ---------------------------------------------------

void applyView(View& v, Properties& p)
{
    if (auto* x = p["backgroundColor"])
        v.setBackgroundColor(color(*x, "backgroundColor"));
    if (auto* x = p["tag"])
        v.setTag(static_cast<int>(number(*x, "tag")));
    if (auto* x = p["hidden"])
        v.setHidden(boolean(*x, "hidden"));
    if (auto* x = p["alpha"])
        v.setAlpha(number(*x, "alpha"));
    if (auto* x = p["opaque"])
        v.setOpaque(boolean(*x, "opaque"));
    if (auto* x = p["clipsToBounds"])
        v.setClipsToBounds(boolean(*x, "clipsToBounds"));
    if (auto* x = p["userInteractionEnabled"])
        v.setUserInteractionEnabled(boolean(*x, "userInteractionEnabled"));
    if (auto* x = p["multipleTouchEnabled"])
        v.setMultipleTouchEnabled(boolean(*x, "multipleTouchEnabled"));
    if (auto* x = p["autoresizing"])
        v.setAutoresizingMask(autoresizing(*x));
    if (auto* x = p["autoresizesSubviews"])
        v.setAutoresizesSubviews(boolean(*x, "autoresizesSubviews"));
    if (auto* x = p["contentStretch"])
        v.setContentStretch(rect(*x, "contentStretch"));
    if (auto* x = p["cornerRadius"])
        v.layer().setCornerRadius(number(*x, "cornerRadius"));
    if (auto* x = p["borderWidth"])
        v.layer().setBorderWidth(number(*x, "borderWidth"));
    if (auto* x = p["borderColor"])
        v.layer().setBorderColor(color(*x, "borderColor"));
    if (auto* x = p["contentMode"]) {
        static const std::map<std::string, ContentMode> modes{
            {"scaleToFill", ContentMode::ScaleToFill},
            {"scaleAspectFit", ContentMode::ScaleAspectFit},
            {"scaleAspectFill", ContentMode::ScaleAspectFill},
            {"redraw", ContentMode::Redraw},
            {"center", ContentMode::Center},
            {"top", ContentMode::Top},
            {"bottom", ContentMode::Bottom},
            {"left", ContentMode::Left},
            {"right", ContentMode::Right},
            {"topLeft", ContentMode::TopLeft},
            {"topRight", ContentMode::TopRight},
            {"bottomLeft", ContentMode::BottomLeft},
            {"bottomRight", ContentMode::BottomRight},
        };
        v.setContentMode(choice(*x, modes, "contentMode"));
    }
}

const std::map<std::string, TextAlignment>& alignments()
{
    static const std::map<std::string, TextAlignment> a{
        {"left", TextAlignment::Left}, {"center", TextAlignment::Center}, {"right", TextAlignment::Right}};
    return a;
}

void applyLabel(Label& l, Properties& p)
{
    static const std::map<std::string, LineBreakMode> modes{
        {"wordWrap", LineBreakMode::WordWrap},
        {"characterWrap", LineBreakMode::CharacterWrap},
        {"clip", LineBreakMode::Clip},
        {"headTruncation", LineBreakMode::HeadTruncation},
        {"tailTruncation", LineBreakMode::TailTruncation},
        {"middleTruncation", LineBreakMode::MiddleTruncation},
    };
    if (auto* x = p["text"])
        l.setText(text(*x, "text"));
    if (auto* x = p["font"])
        l.setFont(font(*x, "font"));
    if (auto* x = p["textColor"])
        l.setTextColor(color(*x, "textColor"));
    if (auto* x = p["highlightedTextColor"])
        l.setHighlightedTextColor(color(*x, "highlightedTextColor"));
    if (auto* x = p["textAlignment"])
        l.setTextAlignment(choice(*x, alignments(), "textAlignment"));
    if (auto* x = p["numberOfLines"])
        l.setNumberOfLines(static_cast<int>(number(*x, "numberOfLines")));
    if (auto* x = p["lineBreakMode"])
        l.setLineBreakMode(choice(*x, modes, "lineBreakMode"));
    if (auto* x = p["shadowColor"])
        l.setShadowColor(color(*x, "shadowColor"));
    if (auto* x = p["shadowOffset"])
        l.setShadowOffset(size(*x, "shadowOffset"));
    if (auto* x = p["adjustsFontSizeToFitWidth"])
        l.setAdjustsFontSizeToFitWidth(boolean(*x, "adjustsFontSizeToFitWidth"));
    if (auto* x = p["minimumFontSize"])
        l.setMinimumFontSize(number(*x, "minimumFontSize"));
    if (auto* x = p["enabled"])
        l.setEnabled(boolean(*x, "enabled"));
}

void applyImageView(ImageView& v, Properties& p)
{
    if (auto* x = p["image"])
        v.setImage(picture(*x, "image"));
    if (auto* x = p["highlightedImage"])
        v.setHighlightedImage(picture(*x, "highlightedImage"));
}

void applyControl(Control& c, Properties& p)
{
    if (auto* x = p["enabled"])
        c.setEnabled(boolean(*x, "enabled"));
    if (auto* x = p["selected"])
        c.setSelected(boolean(*x, "selected"));
    if (auto* x = p["contentHorizontalAlignment"]) {
        static const std::map<std::string, ContentHorizontalAlignment> a{{"center", ContentHorizontalAlignment::Center},
            {"left", ContentHorizontalAlignment::Left}, {"right", ContentHorizontalAlignment::Right},
            {"fill", ContentHorizontalAlignment::Fill}};
        c.setContentHorizontalAlignment(choice(*x, a, "contentHorizontalAlignment"));
    }
    if (auto* x = p["contentVerticalAlignment"]) {
        static const std::map<std::string, ContentVerticalAlignment> a{{"center", ContentVerticalAlignment::Center},
            {"top", ContentVerticalAlignment::Top}, {"bottom", ContentVerticalAlignment::Bottom},
            {"fill", ContentVerticalAlignment::Fill}};
        c.setContentVerticalAlignment(choice(*x, a, "contentVerticalAlignment"));
    }
}

void applyButton(Button& b, Properties& p)
{
    if (auto* x = p["buttonType"]) {
        static const std::map<std::string, Button::Type> types{
            {"custom", Button::Type::Custom}, {"roundedRect", Button::Type::RoundedRect}};
        b.setButtonType(choice(*x, types, "buttonType"));
    }
    if (auto* x = p["title"])
        perState(*x, "title", [&](const json& v, unsigned s) { b.setTitle(text(v, "title"), s); });
    if (auto* x = p["titleColor"])
        perState(*x, "titleColor", [&](const json& v, unsigned s) { b.setTitleColor(color(v, "titleColor"), s); });
    if (auto* x = p["titleShadowColor"])
        perState(*x, "titleShadowColor",
            [&](const json& v, unsigned s) { b.setTitleShadowColor(color(v, "titleShadowColor"), s); });
    if (auto* x = p["image"])
        perState(*x, "image", [&](const json& v, unsigned s) { b.setImage(picture(v, "image"), s); });
    if (auto* x = p["backgroundImage"])
        perState(*x, "backgroundImage",
            [&](const json& v, unsigned s) { b.setBackgroundImage(picture(v, "backgroundImage"), s); });
    if (auto* x = p["font"])
        b.titleLabel()->setFont(font(*x, "font"));
    if (auto* x = p["contentEdgeInsets"])
        b.setContentEdgeInsets(insets(*x, "contentEdgeInsets"));
    if (auto* x = p["titleEdgeInsets"])
        b.setTitleEdgeInsets(insets(*x, "titleEdgeInsets"));
    if (auto* x = p["imageEdgeInsets"])
        b.setImageEdgeInsets(insets(*x, "imageEdgeInsets"));
    if (auto* x = p["showsTouchWhenHighlighted"])
        b.setShowsTouchWhenHighlighted(boolean(*x, "showsTouchWhenHighlighted"));
    if (auto* x = p["adjustsImageWhenHighlighted"])
        b.setAdjustsImageWhenHighlighted(boolean(*x, "adjustsImageWhenHighlighted"));
}

void applyScrollView(ScrollView& s, Properties& p)
{
    if (auto* x = p["contentSize"])
        s.setContentSize(size(*x, "contentSize"));
    if (auto* x = p["contentInset"])
        s.setContentInset(insets(*x, "contentInset"));
    if (auto* x = p["contentOffset"])
        s.setContentOffset(point(*x, "contentOffset"));
    if (auto* x = p["pagingEnabled"])
        s.setPagingEnabled(boolean(*x, "pagingEnabled"));
    if (auto* x = p["scrollEnabled"])
        s.setScrollEnabled(boolean(*x, "scrollEnabled"));
    if (auto* x = p["bounces"])
        s.setBounces(boolean(*x, "bounces"));
    if (auto* x = p["alwaysBounceVertical"])
        s.setAlwaysBounceVertical(boolean(*x, "alwaysBounceVertical"));
    if (auto* x = p["alwaysBounceHorizontal"])
        s.setAlwaysBounceHorizontal(boolean(*x, "alwaysBounceHorizontal"));
    if (auto* x = p["showsHorizontalScrollIndicator"])
        s.setShowsHorizontalScrollIndicator(boolean(*x, "showsHorizontalScrollIndicator"));
    if (auto* x = p["showsVerticalScrollIndicator"])
        s.setShowsVerticalScrollIndicator(boolean(*x, "showsVerticalScrollIndicator"));
    if (auto* x = p["directionalLockEnabled"])
        s.setDirectionalLockEnabled(boolean(*x, "directionalLockEnabled"));
    if (auto* x = p["delaysContentTouches"])
        s.setDelaysContentTouches(boolean(*x, "delaysContentTouches"));
    if (auto* x = p["canCancelContentTouches"])
        s.setCanCancelContentTouches(boolean(*x, "canCancelContentTouches"));
    if (auto* x = p["minimumZoomScale"])
        s.setMinimumZoomScale(number(*x, "minimumZoomScale"));
    if (auto* x = p["maximumZoomScale"])
        s.setMaximumZoomScale(number(*x, "maximumZoomScale"));
    if (auto* x = p["bouncesZoom"])
        s.setBouncesZoom(boolean(*x, "bouncesZoom"));
    if (auto* x = p["indicatorStyle"]) {
        static const std::map<std::string, ScrollView::IndicatorStyle> styles{
            {"default", ScrollView::IndicatorStyle::Default}, {"black", ScrollView::IndicatorStyle::Black},
            {"white", ScrollView::IndicatorStyle::White}};
        s.setIndicatorStyle(choice(*x, styles, "indicatorStyle"));
    }
}

// Before any other property: the style sets the table's own background.
void applyTableStyle(TableView& t, Properties& p)
{
    if (auto* x = p["style"]) {
        static const std::map<std::string, TableView::Style> styles{
            {"plain", TableView::Style::Plain}, {"grouped", TableView::Style::Grouped}};
        t.setStyle(choice(*x, styles, "style"));
    }
}

void applyTableView(TableView& t, Properties& p)
{
    if (auto* x = p["rowHeight"])
        t.setRowHeight(number(*x, "rowHeight"));
    if (auto* x = p["sectionHeaderHeight"])
        t.setSectionHeaderHeight(number(*x, "sectionHeaderHeight"));
    if (auto* x = p["sectionFooterHeight"])
        t.setSectionFooterHeight(number(*x, "sectionFooterHeight"));
    if (auto* x = p["separatorStyle"]) {
        static const std::map<std::string, TableView::SeparatorStyle> styles{
            {"none", TableView::SeparatorStyle::None}, {"singleLine", TableView::SeparatorStyle::SingleLine},
            {"singleLineEtched", TableView::SeparatorStyle::SingleLineEtched}};
        t.setSeparatorStyle(choice(*x, styles, "separatorStyle"));
    }
    if (auto* x = p["separatorColor"])
        t.setSeparatorColor(color(*x, "separatorColor"));
    if (auto* x = p["allowsSelection"])
        t.setAllowsSelection(boolean(*x, "allowsSelection"));
    if (auto* x = p["backgroundView"]) {
        if (!x->is_null())
            throw Bad{"backgroundView takes only null (no background view)"};
        t.setBackgroundView(nullptr);
    }
}

void applyCell(TableViewCell& c, Properties& p)
{
    if (auto* x = p["style"]) {
        static const std::map<std::string, TableViewCell::Style> styles{{"default", TableViewCell::Style::Default},
            {"value1", TableViewCell::Style::Value1}, {"value2", TableViewCell::Style::Value2},
            {"subtitle", TableViewCell::Style::Subtitle}};
        c.setStyle(choice(*x, styles, "style"));
    }
    if (auto* x = p["reuseIdentifier"])
        c.setReuseIdentifier(text(*x, "reuseIdentifier"));
    if (auto* x = p["selectionStyle"]) {
        static const std::map<std::string, TableViewCell::SelectionStyle> styles{
            {"none", TableViewCell::SelectionStyle::None}, {"blue", TableViewCell::SelectionStyle::Blue},
            {"gray", TableViewCell::SelectionStyle::Gray}};
        c.setSelectionStyle(choice(*x, styles, "selectionStyle"));
    }
    if (auto* x = p["accessoryType"]) {
        static const std::map<std::string, TableViewCell::AccessoryType> types{
            {"none", TableViewCell::AccessoryType::None},
            {"disclosureIndicator", TableViewCell::AccessoryType::DisclosureIndicator},
            {"detailDisclosureButton", TableViewCell::AccessoryType::DetailDisclosureButton},
            {"checkmark", TableViewCell::AccessoryType::Checkmark}};
        c.setAccessoryType(choice(*x, types, "accessoryType"));
    }
    if (auto* x = p["text"])
        c.textLabel()->setText(text(*x, "text"));
    if (auto* x = p["detailText"]) {
        if (!c.detailTextLabel())
            throw Bad{"a cell of the default style has no detail text"};
        c.detailTextLabel()->setText(text(*x, "detailText"));
    }
}

const std::map<std::string, ReturnKeyType>& returnKeys()
{
    static const std::map<std::string, ReturnKeyType> keys{{"default", ReturnKeyType::Default},
        {"go", ReturnKeyType::Go}, {"google", ReturnKeyType::Google}, {"join", ReturnKeyType::Join},
        {"next", ReturnKeyType::Next}, {"route", ReturnKeyType::Route}, {"search", ReturnKeyType::Search},
        {"send", ReturnKeyType::Send}, {"yahoo", ReturnKeyType::Yahoo}, {"done", ReturnKeyType::Done},
        {"emergencyCall", ReturnKeyType::EmergencyCall}};
    return keys;
}

const std::map<std::string, KeyboardType>& keyboardTypes()
{
    static const std::map<std::string, KeyboardType> types{{"default", KeyboardType::Default},
        {"asciiCapable", KeyboardType::AsciiCapable}, {"numbersAndPunctuation", KeyboardType::NumbersAndPunctuation},
        {"url", KeyboardType::Url}, {"numberPad", KeyboardType::NumberPad}, {"phonePad", KeyboardType::PhonePad},
        {"namePhonePad", KeyboardType::NamePhonePad}, {"emailAddress", KeyboardType::EmailAddress},
        {"decimalPad", KeyboardType::DecimalPad}};
    return types;
}

void applyTextInput(TextInputTraits& t, Properties& p)
{
    if (auto* x = p["returnKeyType"])
        t.setReturnKeyType(choice(*x, returnKeys(), "returnKeyType"));
    if (auto* x = p["keyboardType"])
        t.setKeyboardType(choice(*x, keyboardTypes(), "keyboardType"));
    p.mark("autocorrectionType");
    p.mark("autocapitalizationType");
}

void applyTextField(TextField& f, Properties& p)
{
    if (auto* x = p["text"])
        f.setText(text(*x, "text"));
    if (auto* x = p["placeholder"])
        f.setPlaceholder(text(*x, "placeholder"));
    if (auto* x = p["font"])
        f.setFont(font(*x, "font"));
    if (auto* x = p["textColor"])
        f.setTextColor(color(*x, "textColor"));
    if (auto* x = p["textAlignment"])
        f.setTextAlignment(choice(*x, alignments(), "textAlignment"));
    if (auto* x = p["borderStyle"]) {
        static const std::map<std::string, TextField::BorderStyle> styles{{"none", TextField::BorderStyle::None},
            {"line", TextField::BorderStyle::Line}, {"bezel", TextField::BorderStyle::Bezel},
            {"roundedRect", TextField::BorderStyle::RoundedRect}};
        f.setBorderStyle(choice(*x, styles, "borderStyle"));
    }
    if (auto* x = p["background"])
        f.setBackground(picture(*x, "background"));
    if (auto* x = p["clearButtonMode"]) {
        static const std::map<std::string, TextField::ViewMode> modes{{"never", TextField::ViewMode::Never},
            {"whileEditing", TextField::ViewMode::WhileEditing}, {"unlessEditing", TextField::ViewMode::UnlessEditing},
            {"always", TextField::ViewMode::Always}};
        f.setClearButtonMode(choice(*x, modes, "clearButtonMode"));
    }
    if (auto* x = p["clearsOnBeginEditing"])
        f.setClearsOnBeginEditing(boolean(*x, "clearsOnBeginEditing"));
    if (auto* x = p["secureTextEntry"])
        f.setSecureTextEntry(boolean(*x, "secureTextEntry"));
    applyTextInput(f, p);
}

void applyTextView(TextView& t, Properties& p)
{
    if (auto* x = p["text"])
        t.setText(text(*x, "text"));
    if (auto* x = p["font"])
        t.setFont(font(*x, "font"));
    if (auto* x = p["textColor"])
        t.setTextColor(color(*x, "textColor"));
    if (auto* x = p["textAlignment"])
        t.setTextAlignment(choice(*x, alignments(), "textAlignment"));
    if (auto* x = p["editable"])
        t.setEditable(boolean(*x, "editable"));
    if (auto* x = p["dataDetectorTypes"]) {
        static const std::map<std::string, unsigned> kinds{{"none", DataDetectorTypeNone},
            {"phoneNumber", DataDetectorTypePhoneNumber}, {"link", DataDetectorTypeLink},
            {"address", DataDetectorTypeAddress}, {"calendarEvent", DataDetectorTypeCalendarEvent},
            {"all", DataDetectorTypeAll}};
        unsigned types = 0;
        if (x->is_array()) {
            for (const auto& k : *x)
                types |= choice(k, kinds, "dataDetectorTypes");
        } else {
            types = choice(*x, kinds, "dataDetectorTypes");
        }
        t.setDataDetectorTypes(types);
    }
    applyTextInput(t, p);
}

void applySwitch(Switch& s, Properties& p)
{
    if (auto* x = p["on"])
        s.setOn(boolean(*x, "on"));
    if (auto* x = p["onTintColor"])
        s.setOnTintColor(color(*x, "onTintColor"));
}

void applySlider(Slider& s, Properties& p)
{
    if (auto* x = p["minimumValue"])
        s.setMinimumValue(number(*x, "minimumValue"));
    if (auto* x = p["maximumValue"])
        s.setMaximumValue(number(*x, "maximumValue"));
    if (auto* x = p["value"])
        s.setValue(number(*x, "value"));
    if (auto* x = p["continuous"])
        s.setContinuous(boolean(*x, "continuous"));
    if (auto* x = p["minimumTrackTintColor"])
        s.setMinimumTrackTintColor(color(*x, "minimumTrackTintColor"));
    if (auto* x = p["maximumTrackTintColor"])
        s.setMaximumTrackTintColor(color(*x, "maximumTrackTintColor"));
    if (auto* x = p["thumbImage"])
        perState(*x, "thumbImage", [&](const json& v, unsigned st) { s.setThumbImage(picture(v, "thumbImage"), st); });
    if (auto* x = p["minimumTrackImage"])
        s.setMinimumTrackImage(picture(*x, "minimumTrackImage"));
    if (auto* x = p["maximumTrackImage"])
        s.setMaximumTrackImage(picture(*x, "maximumTrackImage"));
}

void applyOthers(View& v, Properties& p)
{
    if (auto* progress = dynamic_cast<ProgressView*>(&v)) {
        if (auto* x = p["progress"])
            progress->setProgress(number(*x, "progress"));
        if (auto* x = p["progressTintColor"])
            progress->setProgressTintColor(color(*x, "progressTintColor"));
        if (auto* x = p["trackTintColor"])
            progress->setTrackTintColor(color(*x, "trackTintColor"));
    }
    if (auto* spinner = dynamic_cast<ActivityIndicatorView*>(&v)) {
        if (auto* x = p["style"]) {
            static const std::map<std::string, ActivityIndicatorView::Style> styles{
                {"whiteLarge", ActivityIndicatorView::Style::WhiteLarge},
                {"white", ActivityIndicatorView::Style::White}, {"gray", ActivityIndicatorView::Style::Gray}};
            spinner->setStyle(choice(*x, styles, "style"));
        }
        if (auto* x = p["color"])
            spinner->setColor(color(*x, "color"));
        if (auto* x = p["hidesWhenStopped"])
            spinner->setHidesWhenStopped(boolean(*x, "hidesWhenStopped"));
        if (auto* x = p["animating"]; x && boolean(*x, "animating"))
            spinner->startAnimating();
    }
    if (auto* dots = dynamic_cast<PageControl*>(&v)) {
        if (auto* x = p["numberOfPages"])
            dots->setNumberOfPages(static_cast<int>(number(*x, "numberOfPages")));
        if (auto* x = p["currentPage"])
            dots->setCurrentPage(static_cast<int>(number(*x, "currentPage")));
        if (auto* x = p["hidesForSinglePage"])
            dots->setHidesForSinglePage(boolean(*x, "hidesForSinglePage"));
        if (auto* x = p["pageIndicatorTintColor"])
            dots->setPageIndicatorTintColor(color(*x, "pageIndicatorTintColor"));
        if (auto* x = p["currentPageIndicatorTintColor"])
            dots->setCurrentPageIndicatorTintColor(color(*x, "currentPageIndicatorTintColor"));
    }
    if (auto* bar = dynamic_cast<NavigationBar*>(&v)) {
        if (auto* x = p["tintColor"])
            bar->setTintColor(color(*x, "tintColor"));
    }
}

void applyRecognizer(GestureRecognizer& g, Properties& p)
{
    if (auto* x = p["enabled"])
        g.setEnabled(boolean(*x, "enabled"));
    if (auto* x = p["cancelsTouchesInView"])
        g.setCancelsTouchesInView(boolean(*x, "cancelsTouchesInView"));
    if (auto* x = p["delaysTouchesBegan"])
        g.setDelaysTouchesBegan(boolean(*x, "delaysTouchesBegan"));
    if (auto* tap = dynamic_cast<TapGestureRecognizer*>(&g))
        if (auto* x = p["taps"])
            tap->setNumberOfTapsRequired(static_cast<int>(number(*x, "taps")));
    if (auto* press = dynamic_cast<LongPressGestureRecognizer*>(&g)) {
        if (auto* x = p["minimumPressDuration"])
            press->setMinimumPressDuration(number(*x, "minimumPressDuration"));
        if (auto* x = p["allowableMovement"])
            press->setAllowableMovement(number(*x, "allowableMovement"));
    }
    if (auto* swipe = dynamic_cast<SwipeGestureRecognizer*>(&g)) {
        static const std::map<std::string, unsigned> ways{{"right", SwipeGestureRecognizer::Right},
            {"left", SwipeGestureRecognizer::Left}, {"up", SwipeGestureRecognizer::Up},
            {"down", SwipeGestureRecognizer::Down}};
        if (auto* x = p["direction"]) {
            unsigned d = 0;
            if (x->is_array())
                for (const auto& w : *x)
                    d |= choice(w, ways, "direction");
            else
                d = choice(*x, ways, "direction");
            swipe->setDirection(d);
        }
    }
    if (auto* counted = dynamic_cast<TouchCountGestureRecognizer*>(&g))
        if (auto* x = p["touches"])
            counted->setNumberOfTouchesRequired(static_cast<int>(number(*x, "touches")));
    if (auto* pan = dynamic_cast<PanGestureRecognizer*>(&g)) {
        if (auto* x = p["minimumNumberOfTouches"])
            pan->setMinimumNumberOfTouches(static_cast<size_t>(number(*x, "minimumNumberOfTouches")));
        if (auto* x = p["maximumNumberOfTouches"])
            pan->setMaximumNumberOfTouches(static_cast<size_t>(number(*x, "maximumNumberOfTouches")));
    }
}

// --- The loader -----------------------------------------------------------------

class Loader {
public:
    Loader(std::string fileName, Responder* owner)
        : fileName_(std::move(fileName))
        , owner_(owner)
    {
    }

    std::optional<std::string> run(const json& root, std::vector<std::shared_ptr<Responder>>& top);

private:
    struct Made {
        InterfaceObject object;
        const json* node;
        std::string path;
        Responder* holder;  // whose outlets "outlets" names: the object itself
    };
    struct Pending {
        const json* node;
        std::string path;
        std::shared_ptr<GestureRecognizer> recognizer;
    };

    [[noreturn]] void fail(const std::string& path, const std::string& message)
    {
        throw Bad{path.empty() ? message : path + ": " + message};
    }
    std::shared_ptr<Responder> make(const json& node, const std::string& path);
    void makeRecognizers(View& view, const json& list, const std::string& path);
    void apply(Responder& object, const json& node, const std::string& path);
    InterfaceObject resolve(const json& ref, const std::string& path);
    void connectOutlets(Responder& holder, const json& outlets, const std::string& path);
    void connectActions(Control& control, const json& actions, const std::string& path);
    void connectRecognizer(const Pending& pending);
    const InterfaceConnections::Action& findAction(const InterfaceObject& target, const std::string& name,
        const std::string& path, std::unique_ptr<InterfaceConnections>& keep);

    std::string fileName_;
    Responder* owner_;
    std::map<std::string, InterfaceObject> ids_;
    std::vector<Made> made_;
    std::vector<Responder*> awakeOrder_;
    std::vector<Pending> recognizers_;
    std::vector<std::function<void()>> binds_;
};

std::shared_ptr<Responder> Loader::make(const json& node, const std::string& path)
{
    if (!node.is_object())
        fail(path, "expected an object");
    auto cls = node.find("class");
    if (cls == node.end() || !cls->is_string())
        fail(path, "an object needs a \"class\"");
    std::string name = cls->get<std::string>();
    auto object = InterfaceClasses::make(name);
    if (!object) {
        if (InterfaceClasses::makeRecognizer(name))
            fail(path, "a gesture recogniser (\"" + name + "\") belongs in a view's \"gestures\"");
        fail(path, "unknown class \"" + name + "\" (not registered with InterfaceClasses)");
    }
    if (auto* view = dynamic_cast<View*>(object.get())) {
        Rect frame = dynamic_cast<TableViewCell*>(view) ? Rect{0, 0, 320, 44} : Rect{};
        if (auto it = node.find("frame"); it != node.end())
            frame = rect(*it, "frame");
        view->initWithFrame(frame);
    } else if (auto* controller = dynamic_cast<ViewController*>(object.get())) {
        std::string nib;
        if (auto it = node.find("nibName"); it != node.end())
            nib = text(*it, "nibName");
        controller->initWithNibName(nib);
    } else {
        fail(path, "class \"" + name + "\" is neither a view nor a view controller");
    }
    if (auto it = node.find("id"); it != node.end()) {
        std::string id = text(*it, "id");
        if (id == "owner" || ids_.count(id))
            fail(path, "the id \"" + id + "\" is used twice (or is \"owner\")");
        ids_[id] = {object, nullptr};
    }
    made_.push_back({{object, nullptr}, &node, path, object.get()});
    apply(*object, node, path);
    awakeOrder_.push_back(object.get());
    return object;
}

void Loader::makeRecognizers(View& view, const json& list, const std::string& path)
{
    if (!list.is_array())
        fail(path, "\"gestures\" must be a list");
    for (size_t i = 0; i < list.size(); ++i) {
        const json& node = list[i];
        std::string at = path + ".gestures[" + std::to_string(i) + "]";
        if (!node.is_object() || !node.contains("class") || !node["class"].is_string())
            fail(at, "a gesture recogniser needs a \"class\"");
        std::string name = node["class"].get<std::string>();
        auto recognizer = InterfaceClasses::makeRecognizer(name);
        if (!recognizer)
            fail(at, "unknown gesture recogniser class \"" + name + "\"");
        Properties p(node);
        for (const char* key : {"class", "id", "target", "action", "delegate", "comment"})
            p.mark(key);
        applyRecognizer(*recognizer, p);
        if (auto left = p.unused(); !left.empty())
            fail(at, "unknown propert" + std::string(left.size() > 1 ? "ies " : "y ") + joined(left) + " for " + name);
        if (auto it = node.find("id"); it != node.end()) {
            std::string id = text(*it, "id");
            if (id == "owner" || ids_.count(id))
                fail(at, "the id \"" + id + "\" is used twice (or is \"owner\")");
            ids_[id] = {nullptr, recognizer};
        }
        view.addGestureRecognizer(recognizer);
        recognizers_.push_back({&node, at, recognizer});
    }
}

void Loader::apply(Responder& object, const json& node, const std::string& path)
{
    Properties p(node);
    for (const char* key : {"class", "id", "frame", "nibName", "outlets", "actions", "comment"})
        p.mark(key);
    if (auto* view = dynamic_cast<View*>(&object)) {
        if (auto* x = dynamic_cast<TableView*>(view))
            applyTableStyle(*x, p);
        applyView(*view, p);
        if (auto* x = dynamic_cast<Label*>(view))
            applyLabel(*x, p);
        if (auto* x = dynamic_cast<ImageView*>(view))
            applyImageView(*x, p);
        if (auto* x = dynamic_cast<Control*>(view))
            applyControl(*x, p);
        if (auto* x = dynamic_cast<Button*>(view))
            applyButton(*x, p);
        if (auto* x = dynamic_cast<ScrollView*>(view))
            applyScrollView(*x, p);
        if (auto* x = dynamic_cast<TableView*>(view))
            applyTableView(*x, p);
        if (auto* x = dynamic_cast<TableViewCell*>(view))
            applyCell(*x, p);
        if (auto* x = dynamic_cast<TextField*>(view))
            applyTextField(*x, p);
        if (auto* x = dynamic_cast<TextView*>(view))
            applyTextView(*x, p);
        if (auto* x = dynamic_cast<Switch*>(view))
            applySwitch(*x, p);
        if (auto* x = dynamic_cast<Slider*>(view))
            applySlider(*x, p);
        applyOthers(*view, p);
        if (auto* x = p["subviews"]) {
            if (!x->is_array())
                fail(path, "\"subviews\" must be a list");
            // A cell's subviews go into its content view.
            View* into = view;
            if (auto* cell = dynamic_cast<TableViewCell*>(view))
                into = cell->contentView();
            for (size_t i = 0; i < x->size(); ++i) {
                std::string at = path + ".subviews[" + std::to_string(i) + "]";
                auto child = make((*x)[i], at);
                auto childView = std::dynamic_pointer_cast<View>(child);
                if (!childView)
                    fail(at, "a subview must be a view");
                into->addSubview(childView);
            }
        }
        if (auto* x = p["gestures"])
            makeRecognizers(*view, *x, path);
    } else if (auto* controller = dynamic_cast<ViewController*>(&object)) {
        if (auto* x = p["title"])
            controller->setTitle(text(*x, "title"));
        if (auto* x = p["hidesBottomBarWhenPushed"])
            controller->setHidesBottomBarWhenPushed(boolean(*x, "hidesBottomBarWhenPushed"));
        if (auto* x = p["wantsFullScreenLayout"])
            controller->setWantsFullScreenLayout(boolean(*x, "wantsFullScreenLayout"));
        if (auto* nav = dynamic_cast<NavigationController*>(controller)) {
            if (auto* x = p["navigationBar"]) {
                auto bar = std::dynamic_pointer_cast<NavigationBar>(make(*x, path + ".navigationBar"));
                if (!bar)
                    fail(path + ".navigationBar", "must be a NavigationBar");
                nav->setNavigationBar(bar);
            }
            if (auto* x = p["viewControllers"]) {
                if (!x->is_array())
                    fail(path, "\"viewControllers\" must be a list");
                std::vector<std::shared_ptr<ViewController>> stack;
                for (size_t i = 0; i < x->size(); ++i) {
                    std::string at = path + ".viewControllers[" + std::to_string(i) + "]";
                    auto c = std::dynamic_pointer_cast<ViewController>(make((*x)[i], at));
                    if (!c)
                        fail(at, "must be a view controller");
                    stack.push_back(c);
                }
                nav->setViewControllers(stack);
            }
            if (auto* x = p["navigationBarHidden"])
                nav->setNavigationBarHidden(boolean(*x, "navigationBarHidden"), false);
        }
    }
    if (auto left = p.unused(); !left.empty()) {
        std::string name = node.value("class", "");
        fail(path, "unknown propert" + std::string(left.size() > 1 ? "ies " : "y ") + joined(left) + " for " + name);
    }
}

InterfaceObject Loader::resolve(const json& ref, const std::string& path)
{
    std::string id = text(ref, "a reference");
    if (id == "owner") {
        if (!owner_)
            fail(path, "\"owner\" is named but the file was loaded without an owner");
        auto shared = owner_->weak_from_this().lock();
        if (!shared)
            fail(path, "the owner must be held by a shared_ptr to be connected to");
        return {shared, nullptr};
    }
    auto it = ids_.find(id);
    if (it == ids_.end())
        fail(path, "no object with the id \"" + id + "\"");
    return it->second;
}

void Loader::connectOutlets(Responder& holder, const json& outlets, const std::string& path)
{
    if (!outlets.is_object())
        fail(path, "\"outlets\" must be an object of outlet names and ids");
    InterfaceConnections connections(holder);
    holder.connectInterface(connections);
    for (auto it = outlets.begin(); it != outlets.end(); ++it) {
        std::string at = path + ".outlets." + it.key();
        const InterfaceConnections::Outlet* outlet = connections.findOutlet(it.key());
        if (!outlet)
            fail(at, "no outlet named \"" + it.key() + "\" on " + readable(typeid(holder).name()));
        InterfaceObject target = resolve(*it, at);
        if (!outlet->accepts(target))
            fail(at, "the outlet \"" + it.key() + "\" takes a " + readable(outlet->type));
        // The holder's connections are made again when binding, so that the
        // bind functions refer to a live table.
        std::string name = it.key();
        Responder* h = &holder;
        binds_.push_back([h, name, target] {
            InterfaceConnections again(*h);
            h->connectInterface(again);
            if (const auto* o = again.findOutlet(name))
                o->bind(target);
        });
    }
}

const InterfaceConnections::Action& Loader::findAction(const InterfaceObject& target, const std::string& name,
    const std::string& path, std::unique_ptr<InterfaceConnections>& keep)
{
    if (!target.responder)
        fail(path, "the target of an action must be a view, a controller or the owner");
    keep = std::make_unique<InterfaceConnections>(*target.responder);
    target.responder->connectInterface(*keep);
    const InterfaceConnections::Action* action = keep->findAction(name);
    if (!action) {
        const Responder& responder = *target.responder;
        fail(path, "no action named \"" + name + "\" on " + readable(typeid(responder).name()));
    }
    if (!keep->holderIsShared())
        fail(path, "the target of an action must be held by a shared_ptr");
    return *action;
}

void Loader::connectActions(Control& control, const json& actions, const std::string& path)
{
    if (!actions.is_array())
        fail(path, "\"actions\" must be a list");
    for (size_t i = 0; i < actions.size(); ++i) {
        const json& a = actions[i];
        std::string at = path + ".actions[" + std::to_string(i) + "]";
        if (!a.is_object() || !a.contains("action") || !a.contains("target"))
            fail(at, "an action needs \"target\", \"action\" and \"event\"");
        unsigned events = ControlEventTouchUpInside;
        if (a.contains("event")) {
            events = 0;
            if (a["event"].is_array())
                for (const auto& e : a["event"])
                    events |= choice(e, controlEvents(), "event");
            else
                events = choice(a["event"], controlEvents(), "event");
        }
        InterfaceObject target = resolve(a["target"], at);
        std::unique_ptr<InterfaceConnections> keep;
        const auto& action = findAction(target, text(a["action"], "action"), at, keep);
        if (!action.control)
            fail(at, "the action \"" + a["action"].get<std::string>() + "\" takes a gesture recogniser, not a control");
        auto bind = action.control;
        Control* c = &control;
        auto holder = target.responder;
        binds_.push_back([bind, c, events, holder] { bind(*c, events); });
    }
}

void Loader::connectRecognizer(const Pending& pending)
{
    const json& node = *pending.node;
    if (node.contains("action") != node.contains("target"))
        fail(pending.path, "a gesture's action needs both \"target\" and \"action\"");
    if (node.contains("action")) {
        InterfaceObject target = resolve(node["target"], pending.path);
        std::unique_ptr<InterfaceConnections> keep;
        const auto& action = findAction(target, text(node["action"], "action"), pending.path, keep);
        if (!action.recognizer)
            fail(pending.path, "the action \"" + node["action"].get<std::string>() + "\" takes a control, not a recogniser");
        auto bind = action.recognizer;
        auto recognizer = pending.recognizer;
        binds_.push_back([bind, recognizer] { bind(*recognizer); });
    }
    if (node.contains("delegate")) {
        InterfaceObject target = resolve(node["delegate"], pending.path);
        auto delegate = target.as<GestureRecognizerDelegate>();
        if (!delegate)
            fail(pending.path, "a gesture's delegate must be a gesture recogniser delegate");
        auto recognizer = pending.recognizer;
        binds_.push_back([recognizer, delegate] { recognizer->setDelegate(delegate); });
    }
}

std::optional<std::string> Loader::run(const json& root, std::vector<std::shared_ptr<Responder>>& top)
{
    try {
        if (!root.is_object() || !root.contains("objects") || !root["objects"].is_array())
            fail("", "expected an object with a list \"objects\"");
        for (auto it = root.begin(); it != root.end(); ++it)
            if (it.key() != "objects" && it.key() != "owner" && it.key() != "comment")
                fail("", "unknown key \"" + it.key() + "\" (expected \"objects\", \"owner\", \"comment\")");
        const json& objects = root["objects"];
        for (size_t i = 0; i < objects.size(); ++i)
            top.push_back(make(objects[i], "objects[" + std::to_string(i) + "]"));
        // Connections, checked before anything is connected.
        if (auto it = root.find("owner"); it != root.end()) {
            if (!it->is_object())
                fail("owner", "expected {\"outlets\": {...}}");
            for (auto key = it->begin(); key != it->end(); ++key)
                if (key.key() != "outlets")
                    fail("owner", "unknown key \"" + key.key() + "\"");
            if (it->contains("outlets")) {
                if (!owner_)
                    fail("owner", "the file names owner outlets but was loaded without an owner");
                connectOutlets(*owner_, (*it)["outlets"], "owner");
            }
        }
        for (const auto& m : made_) {
            if (auto it = m.node->find("outlets"); it != m.node->end())
                connectOutlets(*m.holder, *it, m.path);
            if (auto it = m.node->find("actions"); it != m.node->end()) {
                auto* control = dynamic_cast<Control*>(m.object.responder.get());
                if (!control)
                    fail(m.path, "only controls have \"actions\" (use \"gestures\" on other views)");
                connectActions(*control, *it, m.path);
            }
        }
        for (const auto& pending : recognizers_)
            connectRecognizer(pending);
    } catch (const Bad& bad) {
        top.clear();
        return "interface file \"" + fileName_ + "\": " + bad.message;
    }
    for (auto& bind : binds_)
        bind();
    // Children wake before their parents: an object's awake may rely on its subviews'.
    for (Responder* object : awakeOrder_)
        object->awakeFromNib();
    return std::nullopt;
}

}  // namespace

std::optional<std::string> InterfaceFile::pathFor(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
        return std::nullopt;
    return Bundle::main().pathForResource("interfaces/" + name, "json");
}

InterfaceFile::Result InterfaceFile::load(const std::string& name, Responder* owner)
{
    auto path = pathFor(name);
    if (!path) {
        Result result;
        result.error_ = "interface file \"" + name + "\": not found (looked for interfaces/" + name +
            ".json in the resource folders)";
        return result;
    }
    auto content = files::readFile(*path);
    if (!content) {
        Result result;
        result.error_ = "interface file \"" + name + "\": cannot be read (" + *path + ")";
        return result;
    }
    return loadText(*content, name, owner);
}

InterfaceFile::Result InterfaceFile::loadText(const std::string& content, const std::string& name, Responder* owner)
{
    Result result;
    auto root = json::parse(content, nullptr, false);
    if (root.is_discarded()) {
        result.error_ = "interface file \"" + name + "\": not valid JSON";
        return result;
    }
    // Keep the owner alive while its file is connected to it.
    std::shared_ptr<Responder> keep = owner ? owner->weak_from_this().lock() : nullptr;
    Loader loader(name, owner);
    std::vector<std::shared_ptr<Responder>> top;
    if (auto error = loader.run(root, top)) {
        result.error_ = *error;
        return result;
    }
    result.objects_ = std::move(top);
    return result;
}

}  // namespace platform
