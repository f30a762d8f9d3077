// Every property an interface file may give, class by class: the value in
// the file and what the object then shows or does.

#include "platform/core/Files.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceClasses.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/InterfaceFile.h"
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
#include "tests/support/UiTestSupport.h"

#include <gmock/gmock.h>

#include <functional>

using namespace platform;
using ::testing::HasSubstr;
using testsupport::blue;
using testsupport::green;
using testsupport::red;

namespace {

// One row of a class's table: a property, its value as the file writes it,
// and what must then hold of the object made (EXPECTs).
template <class T>
struct Row {
    const char* property;
    // Raw JSON pasted into the file as it stands, so a text needs its own quotes inside the C++
    // raw string: R"("clear")" yields "clear" with quotes, while 7 or true stand bare.
    const char* value;
    // A std::function, so that a check may capture the fixture when it needs shownPixel or may
    // capture nothing at all.
    std::function<void(T&)> check;
};

// Every check in this fixture takes the same path: a few JSON keys are wrapped into a file with
// one object, the file is loaded without an owner, the result is cast to the expected class, and
// the row's check reads the property back through its getter. A new property normally needs only a
// new row in the table of its class.
class InterfacePropertiesTest : public testsupport::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        pictures_ = std::make_unique<testsupport::TempDir>();
        // A red dot and a blue one, as pictures of the bundle.
        for (auto [name, rgb] : {std::pair{"red_dot.png", 0xff0000u}, std::pair{"blue_dot.png", 0x0000ffu}}) {
            // Solid colours let a test read one pixel and know which picture was drawn.
            auto picture = testsupport::solidPicture(8, 8, rgb);
            files::writeFileAtomically(pictures_->file(name), pngData(picture->surface()));
        }
        // From here on "red_dot.png" and "blue_dot.png" can be found by name, both by the loader
        // and by Image::named in the checks. The pictures are written first, so they are in place
        // when the directory is added.
        Bundle::main().addResourceDirectory(pictures_->path());
    }

    // Loads one object of `className` with the extra keys `keys` (JSON text without braces).
    std::shared_ptr<Responder> loadOne(const std::string& className, const std::string& keys, std::string* error = nullptr)
    {
        // For the class View and the keys "tag": 7 this builds {"objects": [{"class": "View",
        // "tag": 7}]}. With empty keys the comma is left out too, since a trailing comma would not
        // be valid JSON.
        std::string file = R"({"objects": [{"class": ")" + className + "\"" + (keys.empty() ? "" : ", " + keys) + "}]}";
        auto loaded = InterfaceFile::loadText(file, "Properties", nullptr);
        if (error)
            *error = loaded.error();
        // A failed load fails the test only if the caller passed no error string. Tests that
        // expect a failure pass one and inspect the message themselves.
        EXPECT_TRUE(loaded || error) << loaded.error();
        // A successful load holds the single object written above, so the front is that object;
        // after a failure the result is null.
        return loaded ? loaded.objects().front() : nullptr;
    }

    // Loads and checks one object per row. The default frame is 200 x 100, so the pixel (100, 50)
    // read by some checks is the middle of the view. An empty frame leaves the key out, as needed
    // for controllers and for cells that should keep their default size.
    template <class T>
    void checkRows(const std::string& className, const std::vector<Row<T>>& rows, const std::string& frame = "[0, 0, 200, 100]")
    {
        for (const auto& row : rows) {
            // The checks are lambdas far from this loop, so a failure alone would not tell which
            // row it belongs to. The trace adds a line such as "View.tag = 7".
            SCOPED_TRACE(className + "." + row.property + " = " + row.value);
            std::string keys = "\"" + std::string(row.property) + "\": " + row.value;
            if (!frame.empty())
                keys += ", \"frame\": " + frame;
            // A fresh object for each row, so a value set by one row cannot help or harm the next.
            // A null result here means a failed load or an object of another class.
            auto object = std::dynamic_pointer_cast<T>(loadOne(className, keys));
            // A fatal failure returns from checkRows only: the remaining rows of this table are
            // skipped, but the calling test carries on with its next statement.
            ASSERT_TRUE(object);
            row.check(*object);
        }
    }

    // The first gesture recogniser of a view whose "gestures" is [recogniser].
    template <class R>
    void checkRecognizerRows(const std::string& className, const std::vector<Row<R>>& rows)
    {
        for (const auto& row : rows) {
            SCOPED_TRACE(className + "." + row.property + " = " + row.value);
            // A recogniser cannot stand as an object of its own, so it is wrapped in a view. The
            // row "taps" = 2 becomes "gestures": [{"class": "TapGestureRecognizer", "taps": 2}].
            // No target or action is given, so a recogniser must also load without them.
            std::string keys = R"("gestures": [{"class": ")" + className + "\", \"" + row.property + "\": " + row.value + "}]";
            auto view = std::dynamic_pointer_cast<View>(loadOne("View", keys));
            ASSERT_TRUE(view);
            // Checked before front() is used, since front() of an empty list is undefined
            // behaviour.
            ASSERT_EQ(view->gestureRecognizers().size(), 1u);
            auto recognizer = std::dynamic_pointer_cast<R>(view->gestureRecognizers().front());
            ASSERT_TRUE(recognizer);
            row.check(*recognizer);
        }
    }

    // Draws a view alone in the window at (0, 20) and answers its pixel at (x, y) of it.
    uint32_t shownPixel(View& view, double x, double y)
    {
        // A shared pointer of our own keeps the view alive through removeFromSuperview below,
        // whatever the caller holds.
        auto keep = view.sharedAs<View>();
        window_->addSubview(keep);
        // Only the position changes; the size from the file is kept, as the checks choose their
        // pixels by it.
        keep->setFrame({0, 20, keep->frame().width(), keep->frame().height()});
        render();
        // Taken out again so that the next view is drawn alone. The frame is already rendered, so
        // the pixel can still be read afterwards.
        keep->removeFromSuperview();
        // Converts a point of the view to one of the window: (100, 50) in the view is read at
        // (100, 70).
        return pixel(x, 20 + y);
    }

    // The limits leave room for small differences in drawing: pure red passes, and so would 210,
    // 40, 40, but a blend with white or with another colour does not.
    static bool isRed(uint32_t p) { return red(p) > 200 && green(p) < 60 && blue(p) < 60; }
    static bool isBlue(uint32_t p) { return blue(p) > 200 && red(p) < 60 && green(p) < 60; }

    // Made in SetUp and held by the fixture, so the directory object lasts as long as the test
    // that reads pictures from it.
    std::unique_ptr<testsupport::TempDir> pictures_;
};

TEST_F(InterfacePropertiesTest, EveryView)
{
    // A colour can be written in several forms, each with its own row: a "#rrggbb" text, a list of
    // red, green and blue from 0 to 255 with an optional alpha from 0 to 1, an object with a white
    // level, a colour name, or a picture used as a pattern.
    checkRows<View>("View", {
        {"backgroundColor", R"("#ff0000")", [&](View& v) {
             EXPECT_EQ(v.backgroundColor(), Color::rgb255(255, 0, 0));
             // The getter shows that the value was stored, the pixel that it is also drawn.
             EXPECT_TRUE(isRed(shownPixel(v, 100, 50)));
         }},
        {"backgroundColor", R"([0, 0, 255, 0.5])", [](View& v) { EXPECT_EQ(v.backgroundColor(), Color::rgb255(0, 0, 255, 0.5)); }},
        {"backgroundColor", R"({"white": 0.5})", [](View& v) { EXPECT_EQ(v.backgroundColor(), Color::white(0.5)); }},
        {"backgroundColor", R"("clear")", [](View& v) { EXPECT_EQ(v.backgroundColor(), Color::clearColor()); }},
        {"backgroundColor", R"({"pattern": "red_dot.png"})", [&](View& v) { EXPECT_TRUE(isRed(shownPixel(v, 50, 50))); }},
        {"tag", "7", [](View& v) { EXPECT_EQ(v.tag(), 7); }},
        {"hidden", "true", [](View& v) { EXPECT_TRUE(v.isHidden()); }},
        {"alpha", "0.25", [](View& v) { EXPECT_EQ(v.alpha(), 0.25); }},
        {"opaque", "false", [](View& v) { EXPECT_FALSE(v.isOpaque()); }},
        {"clipsToBounds", "true", [](View& v) { EXPECT_TRUE(v.clipsToBounds()); }},
        {"userInteractionEnabled", "false", [](View& v) { EXPECT_FALSE(v.isUserInteractionEnabled()); }},
        {"multipleTouchEnabled", "true", [](View& v) { EXPECT_TRUE(v.isMultipleTouchEnabled()); }},
        {"autoresizing", R"(["flexibleWidth", "flexibleBottomMargin"])", [](View& v) {
             // The names in the list are joined with a bitwise or. The next row gives a plain
             // number instead, which is taken as the mask itself.
             EXPECT_EQ(v.autoresizingMask(), AutoresizingFlexibleWidth | AutoresizingFlexibleBottomMargin);
         }},
        {"autoresizing", "18", [](View& v) { EXPECT_EQ(v.autoresizingMask(), 18u); }},
        {"autoresizesSubviews", "false", [](View& v) { EXPECT_FALSE(v.autoresizesSubviews()); }},
        {"contentStretch", "[0.5, 0.5, 0, 0]", [](View& v) { EXPECT_EQ(v.contentStretch(), (Rect{0.5, 0.5, 0, 0})); }},
        {"cornerRadius", "5", [](View& v) { EXPECT_EQ(v.layer().cornerRadius(), 5); }},
        {"borderWidth", "2", [](View& v) { EXPECT_EQ(v.layer().borderWidth(), 2); }},
        {"borderColor", R"("blue")", [](View& v) { EXPECT_EQ(v.layer().borderColor(), Color::blueColor()); }},
        {"contentMode", R"("scaleAspectFit")", [](View& v) { EXPECT_EQ(v.contentMode(), ContentMode::ScaleAspectFit); }},
        {"contentMode", R"("bottomRight")", [](View& v) { EXPECT_EQ(v.contentMode(), ContentMode::BottomRight); }},
    });
}

TEST_F(InterfacePropertiesTest, Label)
{
    // A font has three forms: {"system": size}, {"bold": size}, or a name with a size. The text
    // colour "#2e95ce" must equal 46, 149, 206, since 0x2e is 46, 0x95 is 149 and 0xce is 206.
    checkRows<Label>("Label", {
        {"text", R"("杂志")", [](Label& l) { EXPECT_EQ(l.text(), "杂志"); }},
        {"font", R"({"system": 13})", [](Label& l) { EXPECT_EQ(l.font().pointSize(), 13); }},
        {"font", R"({"bold": 21})", [](Label& l) { EXPECT_EQ(l.font(), Font::boldSystemFont(21)); }},
        {"font", R"({"name": "Arial", "size": 19})", [](Label& l) { EXPECT_EQ(l.font(), Font::named("Arial", 19)); }},
        {"textColor", R"("#2e95ce")", [](Label& l) { EXPECT_EQ(l.textColor(), Color::rgb255(46, 149, 206)); }},
        {"highlightedTextColor", R"("white")", [](Label& l) { EXPECT_EQ(l.highlightedTextColor(), Color::whiteColor()); }},
        {"textAlignment", R"("right")", [](Label& l) { EXPECT_EQ(l.textAlignment(), TextAlignment::Right); }},
        {"numberOfLines", "0", [](Label& l) { EXPECT_EQ(l.numberOfLines(), 0); }},
        {"lineBreakMode", R"("middleTruncation")", [](Label& l) { EXPECT_EQ(l.lineBreakMode(), LineBreakMode::MiddleTruncation); }},
        {"shadowColor", R"("black")", [](Label& l) { EXPECT_EQ(l.shadowColor(), Color::blackColor()); }},
        {"shadowOffset", "[0, -1]", [](Label& l) { EXPECT_EQ(l.shadowOffset(), (Size{0, -1})); }},
        {"adjustsFontSizeToFitWidth", "true", [](Label& l) { EXPECT_TRUE(l.adjustsFontSizeToFitWidth()); }},
        {"minimumFontSize", "9", [](Label& l) { EXPECT_EQ(l.minimumFontSize(), 9); }},
        {"enabled", "false", [](Label& l) { EXPECT_FALSE(l.isEnabled()); }},
    });
}

TEST_F(InterfacePropertiesTest, ImageView)
{
    // A picture that cannot be found is not an error: the file still loads and the view has no
    // image, just as with an explicit null. A mistyped picture name therefore gives no message
    // through the load result.
    checkRows<ImageView>("ImageView", {
        {"image", R"("red_dot.png")", [&](ImageView& v) {
             EXPECT_EQ(v.image(), Image::named("red_dot.png"));
             // The middle pixel is covered whether the 8 x 8 picture is centred or stretched, so
             // this row proves that it is drawn but not how it is scaled.
             EXPECT_TRUE(isRed(shownPixel(v, 100, 50)));
         }},
        {"image", R"("missing.png")", [](ImageView& v) { EXPECT_EQ(v.image(), nullptr); }},
        {"image", "null", [](ImageView& v) { EXPECT_EQ(v.image(), nullptr); }},
        {"highlightedImage", R"("blue_dot.png")", [](ImageView& v) { EXPECT_EQ(v.highlightedImage(), Image::named("blue_dot.png")); }},
    });
}

TEST_F(InterfacePropertiesTest, ControlsAndButtons)
{
    checkRows<Control>("Control", {
        {"enabled", "false", [](Control& c) { EXPECT_FALSE(c.isEnabled()); }},
        {"selected", "true", [](Control& c) { EXPECT_TRUE(c.isSelected()); }},
        {"contentHorizontalAlignment", R"("left")", [](Control& c) { EXPECT_EQ(c.contentHorizontalAlignment(), ContentHorizontalAlignment::Left); }},
        {"contentVerticalAlignment", R"("bottom")", [](Control& c) { EXPECT_EQ(c.contentVerticalAlignment(), ContentVerticalAlignment::Bottom); }},
    });
    // Titles, colours and images can be given per state. A bare value such as "发送" stands for the
    // normal state, while an object maps state names to values. The insets use four numbers in the
    // order of EdgeInsets, and as the rows give different numbers, a swapped pair would be
    // noticed.
    checkRows<Button>("Button", {
        {"buttonType", R"("roundedRect")", [](Button& b) { EXPECT_EQ(b.buttonType(), Button::Type::RoundedRect); }},
        {"title", R"("发送")", [](Button& b) { EXPECT_EQ(b.currentTitle(), "发送"); }},
        {"title", R"({"normal": "读", "selected": "已读", "disabled": "不可"})", [](Button& b) {
             EXPECT_EQ(b.titleForState(ControlStateSelected), "已读");
             EXPECT_EQ(b.titleForState(ControlStateDisabled), "不可");
             // Changes the state after loading, to show that the button picks its current title
             // from the states the file filled in.
             b.setSelected(true);
             EXPECT_EQ(b.currentTitle(), "已读");
         }},
        {"titleColor", R"({"highlighted": "red"})", [](Button& b) { EXPECT_EQ(b.titleColorForState(ControlStateHighlighted), Color::redColor()); }},
        {"titleShadowColor", R"("gray")", [](Button& b) { EXPECT_EQ(b.titleShadowColorForState(ControlStateNormal), Color::grayColor()); }},
        {"image", R"("red_dot.png")", [&](Button& b) {
             EXPECT_EQ(b.currentImage(), Image::named("red_dot.png"));
             EXPECT_TRUE(isRed(shownPixel(b, 100, 50)));
         }},
        {"image", R"({"highlighted": "blue_dot.png"})", [](Button& b) { EXPECT_EQ(b.imageForState(ControlStateHighlighted), Image::named("blue_dot.png")); }},
        {"backgroundImage", R"("blue_dot.png")", [&](Button& b) {
             EXPECT_EQ(b.currentBackgroundImage(), Image::named("blue_dot.png"));
             // An 8 x 8 picture at its own size would end before (10, 10) if placed in the corner
             // and would lie far from it if centred. A blue pixel here means that the background
             // covers more of the button than the picture's own size.
             EXPECT_TRUE(isBlue(shownPixel(b, 10, 10)));
         }},
        {"font", R"({"bold": 15})", [](Button& b) { EXPECT_EQ(b.titleLabel()->font(), Font::boldSystemFont(15)); }},
        {"contentEdgeInsets", "[1, 2, 3, 4]", [](Button& b) { EXPECT_EQ(b.contentEdgeInsets(), (EdgeInsets{1, 2, 3, 4})); }},
        {"titleEdgeInsets", "[22, 10, 15, 130]", [](Button& b) { EXPECT_EQ(b.titleEdgeInsets(), (EdgeInsets{22, 10, 15, 130})); }},
        {"imageEdgeInsets", "[0, 5, 0, 0]", [](Button& b) { EXPECT_EQ(b.imageEdgeInsets(), (EdgeInsets{0, 5, 0, 0})); }},
        {"showsTouchWhenHighlighted", "true", [](Button& b) { EXPECT_TRUE(b.showsTouchWhenHighlighted()); }},
        {"adjustsImageWhenHighlighted", "false", [](Button& b) { EXPECT_FALSE(b.adjustsImageWhenHighlighted()); }},
        // A control's own properties hold for a button too.
        {"enabled", "false", [](Button& b) { EXPECT_FALSE(b.isEnabled()); }},
    });
}

TEST_F(InterfacePropertiesTest, ScrollView)
{
    // Each row gives one key besides the frame, so it also shows that no scrolling property
    // depends on another being present in the file.
    checkRows<ScrollView>("ScrollView", {
        {"contentSize", "[640, 100]", [](ScrollView& s) { EXPECT_EQ(s.contentSize(), (Size{640, 100})); }},
        {"contentInset", "[10, 0, 0, 0]", [](ScrollView& s) { EXPECT_EQ(s.contentInset(), (EdgeInsets{10, 0, 0, 0})); }},
        {"pagingEnabled", "true", [](ScrollView& s) { EXPECT_TRUE(s.isPagingEnabled()); }},
        {"scrollEnabled", "false", [](ScrollView& s) { EXPECT_FALSE(s.isScrollEnabled()); }},
        {"bounces", "false", [](ScrollView& s) { EXPECT_FALSE(s.bounces()); }},
        {"alwaysBounceVertical", "true", [](ScrollView& s) { EXPECT_TRUE(s.alwaysBounceVertical()); }},
        {"alwaysBounceHorizontal", "true", [](ScrollView& s) { EXPECT_TRUE(s.alwaysBounceHorizontal()); }},
        {"showsHorizontalScrollIndicator", "false", [](ScrollView& s) { EXPECT_FALSE(s.showsHorizontalScrollIndicator()); }},
        {"showsVerticalScrollIndicator", "false", [](ScrollView& s) { EXPECT_FALSE(s.showsVerticalScrollIndicator()); }},
        {"indicatorStyle", R"("white")", [](ScrollView& s) { EXPECT_EQ(s.indicatorStyle(), ScrollView::IndicatorStyle::White); }},
        {"directionalLockEnabled", "true", [](ScrollView& s) { EXPECT_TRUE(s.isDirectionalLockEnabled()); }},
        {"delaysContentTouches", "false", [](ScrollView& s) { EXPECT_FALSE(s.delaysContentTouches()); }},
        {"canCancelContentTouches", "false", [](ScrollView& s) { EXPECT_FALSE(s.canCancelContentTouches()); }},
        {"minimumZoomScale", "0.5", [](ScrollView& s) { EXPECT_EQ(s.minimumZoomScale(), 0.5); }},
        {"maximumZoomScale", "3", [](ScrollView& s) { EXPECT_EQ(s.maximumZoomScale(), 3); }},
        {"bouncesZoom", "false", [](ScrollView& s) { EXPECT_FALSE(s.bouncesZoom()); }},
    });
    // The offset is set after the size that bounds it, whatever the file's order.
    auto s = std::dynamic_pointer_cast<ScrollView>(
        loadOne("ScrollView", R"("contentOffset": [320, 0], "frame": [0, 0, 320, 100], "contentSize": [960, 100])"));
    ASSERT_TRUE(s);
    // With a content width of 960 and a frame width of 320 the offset can run from 0 to 640, so
    // 320 is a valid position once the size is known. The file names the offset before both.
    EXPECT_EQ(s->contentOffset(), (Point{320, 0}));
}

TEST_F(InterfacePropertiesTest, TablesAndCells)
{
    checkRows<TableView>("TableView", {
        {"style", R"("grouped")", [](TableView& t) {
             // A grouped table brings a background view of its own, which the next check relies on
             // and which explains the ordering test after these rows.
             EXPECT_EQ(t.style(), TableView::Style::Grouped);
             EXPECT_NE(t.backgroundView(), nullptr);  // the striped one
         }},
        {"rowHeight", "63", [](TableView& t) { EXPECT_EQ(t.rowHeight(), 63); }},
        {"sectionHeaderHeight", "45", [](TableView& t) { EXPECT_EQ(t.sectionHeaderHeight(), 45); }},
        {"sectionFooterHeight", "0", [](TableView& t) { EXPECT_EQ(t.sectionFooterHeight(), 0); }},
        {"separatorStyle", R"("none")", [](TableView& t) { EXPECT_EQ(t.separatorStyle(), TableView::SeparatorStyle::None); }},
        {"separatorColor", R"("red")", [](TableView& t) { EXPECT_EQ(t.separatorColor(), Color::redColor()); }},
        {"allowsSelection", "false", [](TableView& t) { EXPECT_FALSE(t.allowsSelection()); }},
    });
    // The style is set first, so a grouped table keeps the background the file gives it.
    auto t = std::dynamic_pointer_cast<TableView>(loadOne("TableView",
        R"("backgroundColor": "#00ff00", "backgroundView": null, "style": "grouped", "frame": [0, 0, 320, 200])"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->backgroundColor(), Color::rgb255(0, 255, 0));
    // The explicit null must win over the view that the grouped style installs. Were the style
    // applied in the file's order, last, it would put its own background view back.
    EXPECT_EQ(t->backgroundView(), nullptr);

    // The empty last argument leaves out the frame, so these rows also load cells that rely on
    // their default size.
    checkRows<TableViewCell>("TableViewCell", {
        {"reuseIdentifier", R"("magCell")", [](TableViewCell& c) { EXPECT_EQ(c.reuseIdentifier(), "magCell"); }},
        {"selectionStyle", R"("gray")", [](TableViewCell& c) { EXPECT_EQ(c.selectionStyle(), TableViewCell::SelectionStyle::Gray); }},
        {"accessoryType", R"("disclosureIndicator")", [](TableViewCell& c) {
             EXPECT_EQ(c.accessoryType(), TableViewCell::AccessoryType::DisclosureIndicator);
         }},
        {"text", R"("字体大小设置")", [](TableViewCell& c) { EXPECT_EQ(c.textLabel()->text(), "字体大小设置"); }},
    }, "");
    // The style before the texts, whatever the file's order; a cell is 320 x 44 unless the file says.
    auto cell = std::dynamic_pointer_cast<TableViewCell>(
        loadOne("TableViewCell", R"("detailText": "设置字体大小", "style": "subtitle")"));
    ASSERT_TRUE(cell);
    // The file gives "detailText" before "style". The text needs the detail label that the
    // subtitle style provides, so it can only be set once the style is known.
    EXPECT_EQ(cell->style(), TableViewCell::Style::Subtitle);
    EXPECT_EQ(cell->detailTextLabel()->text(), "设置字体大小");
    EXPECT_EQ(cell->frame(), (Rect{0, 0, 320, 44}));
    std::string error;
    // With no style given the cell has no place for a detail text. The load must then fail with a
    // message, as dropping the text silently would hide the mistake.
    EXPECT_FALSE(loadOne("TableViewCell", R"("detailText": "x")", &error));
    EXPECT_THAT(error, HasSubstr("no detail text"));
}

TEST_F(InterfacePropertiesTest, TextFieldsAndTextViews)
{
    // The rows for autocorrectionType and autocapitalizationType read only the text, which must
    // stay empty: they check that the keys are accepted, as an unknown key would fail the load.
    // They prove nothing about an effect on typing.
    checkRows<TextField>("TextField", {
        {"text", R"("abc")", [](TextField& f) { EXPECT_EQ(f.text(), "abc"); }},
        {"placeholder", R"("Search")", [](TextField& f) { EXPECT_EQ(f.placeholder(), "Search"); }},
        {"font", R"({"name": "Arial", "size": 19})", [](TextField& f) { EXPECT_EQ(f.font(), Font::named("Arial", 19)); }},
        {"textColor", R"("darkGray")", [](TextField& f) { EXPECT_EQ(f.textColor(), Color::darkGrayColor()); }},
        {"textAlignment", R"("center")", [](TextField& f) { EXPECT_EQ(f.textAlignment(), TextAlignment::Center); }},
        {"borderStyle", R"("roundedRect")", [](TextField& f) { EXPECT_EQ(f.borderStyle(), TextField::BorderStyle::RoundedRect); }},
        {"background", R"("red_dot.png")", [](TextField& f) { EXPECT_EQ(f.background(), Image::named("red_dot.png")); }},
        {"clearButtonMode", R"("whileEditing")", [](TextField& f) { EXPECT_EQ(f.clearButtonMode(), TextField::ViewMode::WhileEditing); }},
        {"clearsOnBeginEditing", "true", [](TextField& f) { EXPECT_TRUE(f.clearsOnBeginEditing()); }},
        {"secureTextEntry", "true", [](TextField& f) { EXPECT_TRUE(f.isSecureTextEntry()); }},
        {"returnKeyType", R"("search")", [](TextField& f) { EXPECT_EQ(f.returnKeyType(), ReturnKeyType::Search); }},
        {"keyboardType", R"("emailAddress")", [](TextField& f) { EXPECT_EQ(f.keyboardType(), KeyboardType::EmailAddress); }},
        {"autocorrectionType", R"("no")", [](TextField& f) { EXPECT_EQ(f.text(), ""); }},
        {"autocapitalizationType", R"("none")", [](TextField& f) { EXPECT_EQ(f.text(), ""); }},
        // A control's own properties hold for a field too.
        {"enabled", "false", [](TextField& f) { EXPECT_FALSE(f.isEnabled()); }},
    });
    // In the raw string the \n reaches the JSON parser as an escape, and in the expected text the
    // C++ compiler turns it into a line feed, so both sides hold one line break. The detector
    // types can be a list of names or a single name such as "all".
    checkRows<TextView>("TextView", {
        {"text", R"("第一行\n第二行")", [](TextView& t) { EXPECT_EQ(t.text(), "第一行\n第二行"); }},
        {"font", R"({"system": 15})", [](TextView& t) { EXPECT_EQ(t.font(), Font::systemFont(15)); }},
        {"textColor", R"("gray")", [](TextView& t) { EXPECT_EQ(t.textColor(), Color::grayColor()); }},
        {"textAlignment", R"("center")", [](TextView& t) { EXPECT_EQ(t.textAlignment(), TextAlignment::Center); }},
        {"editable", "false", [](TextView& t) { EXPECT_FALSE(t.isEditable()); }},
        {"dataDetectorTypes", R"(["link", "phoneNumber"])", [](TextView& t) {
             // The two names become one mask, so a check for a single type would not be enough
             // here.
             EXPECT_EQ(t.dataDetectorTypes(), DataDetectorTypeLink | DataDetectorTypePhoneNumber);
         }},
        {"dataDetectorTypes", R"("all")", [](TextView& t) { EXPECT_EQ(t.dataDetectorTypes(), DataDetectorTypeAll); }},
        {"returnKeyType", R"("send")", [](TextView& t) { EXPECT_EQ(t.returnKeyType(), ReturnKeyType::Send); }},
        {"keyboardType", R"("numberPad")", [](TextView& t) { EXPECT_EQ(t.keyboardType(), KeyboardType::NumberPad); }},
        // A scroll view's own properties hold for a text view too.
        {"bounces", "false", [](TextView& t) { EXPECT_FALSE(t.bounces()); }},
    });
    // Not editable, with detection: the file's text shows its links.
    auto about = std::dynamic_pointer_cast<TextView>(loadOne("TextView",
        R"("text": "网址：http://www.example.com", "editable": false, "dataDetectorTypes": "link", "frame": [0, 0, 300, 100])"));
    ASSERT_TRUE(about);
    // Must be a fatal check, because the next line reads the first link.
    ASSERT_EQ(about->links().size(), 1u);
    // The address alone is the link; the Chinese label and the colon in front of it are not part
    // of it.
    EXPECT_EQ(about->links()[0].url, "http://www.example.com");
}

TEST_F(InterfacePropertiesTest, ValueControls)
{
    checkRows<Switch>("Switch", {
        {"on", "true", [](Switch& s) { EXPECT_TRUE(s.isOn()); }},
        {"onTintColor", R"("orange")", [](Switch& s) { EXPECT_EQ(s.onTintColor(), Color::orangeColor()); }},
    });
    // One key per row, so the others keep their defaults: the value 0.5 has to lie within the
    // default range to be read back unchanged, and the two range rows look only at the end they
    // set.
    checkRows<Slider>("Slider", {
        {"minimumValue", "10", [](Slider& s) { EXPECT_EQ(s.minimumValue(), 10); }},
        {"maximumValue", "32", [](Slider& s) { EXPECT_EQ(s.maximumValue(), 32); }},
        {"value", "0.5", [](Slider& s) { EXPECT_EQ(s.value(), 0.5); }},
        {"continuous", "false", [](Slider& s) { EXPECT_FALSE(s.isContinuous()); }},
        {"minimumTrackTintColor", R"("red")", [](Slider& s) { EXPECT_EQ(s.minimumTrackTintColor(), Color::redColor()); }},
        {"maximumTrackTintColor", R"("blue")", [](Slider& s) { EXPECT_EQ(s.maximumTrackTintColor(), Color::blueColor()); }},
        {"thumbImage", R"({"normal": "red_dot.png", "highlighted": "blue_dot.png"})", [](Slider& s) {
             // The file gives the thumb one picture per state, so both states are read. The track
             // pictures below are given as plain names.
             EXPECT_EQ(s.thumbImageForState(ControlStateNormal), Image::named("red_dot.png"));
             EXPECT_EQ(s.thumbImageForState(ControlStateHighlighted), Image::named("blue_dot.png"));
         }},
        {"minimumTrackImage", R"("red_dot.png")", [](Slider& s) { EXPECT_EQ(s.minimumTrackImage(), Image::named("red_dot.png")); }},
        {"maximumTrackImage", R"("blue_dot.png")", [](Slider& s) { EXPECT_EQ(s.maximumTrackImage(), Image::named("blue_dot.png")); }},
    });
    // The range before the value, whatever the file's order: 17 of 10 to 32 stays 17.
    auto font = std::dynamic_pointer_cast<Slider>(
        loadOne("Slider", R"("value": 17, "maximumValue": 32, "minimumValue": 10, "frame": [0, 0, 200, 23])"));
    ASSERT_TRUE(font);
    // All three numbers are written with the value first, the order in which a range applied too
    // late would show as a changed value.
    EXPECT_EQ(font->value(), 17);
    // The progress is compared with a tolerance: 0.4 has no exact binary form, and kept as a float
    // it differs from the double by about 6e-9, which an exact comparison would reject and 1e-6
    // allows.
    checkRows<ProgressView>("ProgressView", {
        {"progress", "0.4", [](ProgressView& p) { EXPECT_NEAR(p.progress(), 0.4, 1e-6); }},
        {"progressTintColor", R"("green")", [](ProgressView& p) { EXPECT_EQ(p.progressTintColor(), Color::greenColor()); }},
        {"trackTintColor", R"("lightGray")", [](ProgressView& p) { EXPECT_EQ(p.trackTintColor(), Color::lightGrayColor()); }},
    });
    // "animating" is a state that the file starts or leaves off, and both values are tried so that
    // false is not mistaken for the mere presence of the key.
    checkRows<ActivityIndicatorView>("ActivityIndicatorView", {
        {"style", R"("whiteLarge")", [](ActivityIndicatorView& a) { EXPECT_EQ(a.style(), ActivityIndicatorView::Style::WhiteLarge); }},
        {"color", R"("red")", [](ActivityIndicatorView& a) { EXPECT_EQ(a.color(), Color::redColor()); }},
        {"hidesWhenStopped", "false", [](ActivityIndicatorView& a) { EXPECT_FALSE(a.hidesWhenStopped()); }},
        {"animating", "true", [](ActivityIndicatorView& a) { EXPECT_TRUE(a.isAnimating()); }},
        {"animating", "false", [](ActivityIndicatorView& a) { EXPECT_FALSE(a.isAnimating()); }},
    });
    checkRows<PageControl>("PageControl", {
        {"numberOfPages", "5", [](PageControl& p) { EXPECT_EQ(p.numberOfPages(), 5); }},
        {"currentPage", "0", [](PageControl& p) { EXPECT_EQ(p.currentPage(), 0); }},
        {"hidesForSinglePage", "true", [](PageControl& p) { EXPECT_TRUE(p.hidesForSinglePage()); }},
        {"pageIndicatorTintColor", R"("gray")", [](PageControl& p) { EXPECT_EQ(p.pageIndicatorTintColor(), Color::grayColor()); }},
        {"currentPageIndicatorTintColor", R"("white")", [](PageControl& p) {
             EXPECT_EQ(p.currentPageIndicatorTintColor(), Color::whiteColor());
         }},
    });
    // The three-number form of a colour, without alpha, must equal the colour made from the same
    // three numbers.
    checkRows<NavigationBar>("NavigationBar", {
        {"tintColor", "[46, 149, 206]", [](NavigationBar& b) { EXPECT_EQ(b.tintColor(), Color::rgb255(46, 149, 206)); }},
    });
}

TEST_F(InterfacePropertiesTest, Controllers)
{
    // A controller is a Responder but not a view, so it is loaded by the same helper with the
    // frame left out.
    checkRows<ViewController>("ViewController", {
        {"title", R"("设置")", [](ViewController& c) { EXPECT_EQ(c.title(), "设置"); }},
        {"hidesBottomBarWhenPushed", "true", [](ViewController& c) { EXPECT_TRUE(c.hidesBottomBarWhenPushed()); }},
        {"wantsFullScreenLayout", "true", [](ViewController& c) { EXPECT_TRUE(c.wantsFullScreenLayout()); }},
    }, "");
    checkRows<NavigationController>("NavigationController", {
        {"navigationBar", R"({"class": "NavigationBar", "tintColor": "red"})", [](NavigationController& n) {
             // The bar is written as a nested object with its own class and properties, so its
             // tint must be read by the rules for a bar and not by those for the controller. An
             // ASSERT here leaves only the lambda.
             ASSERT_NE(n.navigationBar(), nullptr);
             EXPECT_EQ(n.navigationBar()->tintColor(), Color::redColor());
         }},
        {"viewControllers", R"([{"class": "ViewController", "title": "一"}, {"class": "ViewController", "title": "二"}])",
            [](NavigationController& n) {
                ASSERT_EQ(n.viewControllers().size(), 2u);
                // The list is read from the bottom of the stack to the top: the last controller,
                // "二", is the one shown.
                EXPECT_EQ(n.topViewController()->title(), "二");
            }},
        {"navigationBarHidden", "true", [](NavigationController& n) { EXPECT_TRUE(n.isNavigationBarHidden()); }},
        {"title", R"("导航")", [](NavigationController& n) { EXPECT_EQ(n.title(), "导航"); }},
    }, "");
    std::string error;
    // Passing the error string tells loadOne that a failure is expected. The string is overwritten
    // by each call, so it is checked before the next load.
    EXPECT_FALSE(loadOne("NavigationController", R"("navigationBar": {"class": "Label"})", &error));
    EXPECT_THAT(error, HasSubstr("must be a platform::NavigationBar"));
    // The controller itself would be valid, but a single object is not taken as a list of one.
    EXPECT_FALSE(loadOne("NavigationController", R"("viewControllers": {"class": "ViewController"})", &error));
    EXPECT_THAT(error, HasSubstr("\"viewControllers\" must be a list"));
}

TEST_F(InterfacePropertiesTest, GestureRecognizers)
{
    // The key "touches" is the required number of fingers. Tap, long press and swipe recognisers
    // each have it, and a row in each table makes sure that the name is declared for all three.
    checkRecognizerRows<TapGestureRecognizer>("TapGestureRecognizer", {
        {"taps", "2", [](TapGestureRecognizer& t) { EXPECT_EQ(t.numberOfTapsRequired(), 2); }},
        {"touches", "2", [](TapGestureRecognizer& t) { EXPECT_EQ(t.numberOfTouchesRequired(), 2); }},
        {"enabled", "false", [](TapGestureRecognizer& t) { EXPECT_FALSE(t.isEnabled()); }},
        {"cancelsTouchesInView", "false", [](TapGestureRecognizer& t) { EXPECT_FALSE(t.cancelsTouchesInView()); }},
        {"delaysTouchesBegan", "true", [](TapGestureRecognizer& t) { EXPECT_TRUE(t.delaysTouchesBegan()); }},
    });
    checkRecognizerRows<LongPressGestureRecognizer>("LongPressGestureRecognizer", {
        {"minimumPressDuration", "1.5", [](LongPressGestureRecognizer& p) { EXPECT_EQ(p.minimumPressDuration(), 1.5); }},
        {"allowableMovement", "20", [](LongPressGestureRecognizer& p) { EXPECT_EQ(p.allowableMovement(), 20); }},
        {"touches", "2", [](LongPressGestureRecognizer& p) { EXPECT_EQ(p.numberOfTouchesRequired(), 2); }},
    });
    // A direction is one name or a list of names. With a list, any of the directions in the mask
    // is wanted, so up and down are joined by a bitwise or.
    checkRecognizerRows<SwipeGestureRecognizer>("SwipeGestureRecognizer", {
        {"direction", R"("left")", [](SwipeGestureRecognizer& s) { EXPECT_EQ(s.direction(), SwipeGestureRecognizer::Left); }},
        {"direction", R"(["up", "down"])", [](SwipeGestureRecognizer& s) {
             EXPECT_EQ(s.direction(), SwipeGestureRecognizer::Up | SwipeGestureRecognizer::Down);
         }},
        {"touches", "2", [](SwipeGestureRecognizer& s) { EXPECT_EQ(s.numberOfTouchesRequired(), 2); }},
    });
    // A pan uses its own keys for a smallest and a largest number of touches, not the "touches"
    // key of the other recognisers.
    checkRecognizerRows<PanGestureRecognizer>("PanGestureRecognizer", {
        {"minimumNumberOfTouches", "2", [](PanGestureRecognizer& p) { EXPECT_EQ(p.minimumNumberOfTouches(), 2u); }},
        {"maximumNumberOfTouches", "3", [](PanGestureRecognizer& p) { EXPECT_EQ(p.maximumNumberOfTouches(), 3u); }},
    });
}

// A view of a screen's own, as a screen engineer writes one: its properties
// come from its own declarations, the loader knows nothing of them.
class Dial : public View {
public:
    enum class Face { Plain, Numbered };
    double turns = 0;
    Face face = Face::Plain;
    // Filled by the setters below, so it records the order in which the loader applied the
    // properties, which the values alone cannot show.
    std::vector<std::string> order;
    void connectInterface(InterfaceConnections& c) override
    {
        // Has to come first. It declares the view's own properties, such as backgroundColor, and
        // the later declaration of "tag" below then takes the place of the base one. Called last,
        // it would bring the base "tag" back.
        View::connectInterface(c);
        // The type argument decides what the file may give: a number here, so a text fails with
        // "expected a number for turns" and the setter is not run with it.
        c.property<double>("turns", [this](double t) {
            turns = t;
            order.push_back("turns");
        });
        // Maps the words allowed in the file to enum values. An unknown word fails the load with
        // the list of allowed ones. beforeOthers moves this property ahead of the rest, for a
        // value that the others depend on.
        c.choiceProperty<Face>("face", {{"plain", Face::Plain}, {"numbered", Face::Numbered}}, [this](Face f) {
             face = f;
             order.push_back("face");
         }).beforeOthers();
        // A later declaration of a name replaces the base class's.
        c.property<std::string>("tag", [this](const std::string& t) { order.push_back("tag " + t); });
    }
};

TEST_F(InterfacePropertiesTest, AViewOfTheAppDeclaresItsOwnProperties)
{
    InterfaceClasses::add<Dial>("Dial");
    auto dial = std::dynamic_pointer_cast<Dial>(
        loadOne("Dial", R"("turns": 2.5, "backgroundColor": "red", "face": "numbered", "tag": "seven")"));
    ASSERT_TRUE(dial);
    EXPECT_EQ(dial->turns, 2.5);
    EXPECT_EQ(dial->face, Dial::Face::Numbered);
    EXPECT_EQ(dial->backgroundColor(), Color::redColor());
    // The new "tag" setter only records its text and never calls the view's own, so the view's tag
    // stays 0. With the base declaration still in force, the text "seven" would not fit a number.
    EXPECT_EQ(dial->tag(), 0);
    // The file gives turns, backgroundColor, face and tag in that order. face comes first because
    // of beforeOthers, and the other two follow. The colour goes through the base class and leaves
    // no entry. As turns stands before tag both in the file and in the declarations, this does not
    // tell which of the two orders decides.
    EXPECT_EQ(dial->order, (std::vector<std::string>{"face", "turns", "tag seven"}));

    struct Bad {
        const char* keys;
        const char* message;
    };
    // The allowed words are expected as "numbered, plain", in alphabetical order, although the
    // class declares plain first. Several unknown keys are gathered into one message with the
    // plural "properties", so a file with two typing errors reports both at once.
    for (const Bad& bad : {Bad{R"("turns": "many")", "expected a number for turns"},
             Bad{R"("face": "round")", "unknown face \"round\" (one of numbered, plain)"},
             Bad{R"("spin": 1)", "unknown property spin for Dial"},
             Bad{R"("spin": 1, "wobble": 2)", "unknown properties spin, wobble for Dial"}}) {
        SCOPED_TRACE(bad.keys);
        // A new string for each case, so a message left by an earlier case cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(loadOne("Dial", bad.keys, &error));
        EXPECT_THAT(error, HasSubstr(bad.message));
    }
}

// Values are not converted or guessed: each of these files must fail, with a message that names
// the fault.
TEST_F(InterfacePropertiesTest, ValuesOfTheWrongKindFailTheFileWithTheirName)
{
    struct Bad {
        const char* className;
        const char* keys;
        const char* message;
    };
    for (const Bad& bad : {
             // A number is not accepted as a truth value, even 1.
             Bad{"View", R"("hidden": 1)", "expected true or false for hidden"},
             Bad{"View", R"("backgroundColor": "#12345")", "unknown colour \"#12345\" for backgroundColor"},
             Bad{"View", R"("backgroundColor": {"red": 1})", "expected a colour"},
             Bad{"View", R"("backgroundColor": "#12345g")", "bad colour"},
             Bad{"View", R"("autoresizing": ["flexibleWidth", "wide"])", "unknown autoresizing \"wide\""},
             Bad{"Label", R"("font": {"size": 12})", "for font"},
             Bad{"Label", R"("shadowOffset": [1])", "expected 2 numbers for shadowOffset"},
             Bad{"Button", R"("title": {"pressed": "x"})", "unknown state \"pressed\" for title"},
             Bad{"Button", R"("title": {"normal": 3})", "expected a text for title"},
             Bad{"TableView", R"("backgroundView": "x")", "takes only null"},
             Bad{"ScrollView", R"("contentInset": [1, 2])", "expected 4 numbers for contentInset"},
             Bad{"ViewController", R"("subviews": [])", "unknown property subviews"},
         }) {
        // Adds the class as well as the keys, because several cases share a property and differ
        // only in these.
        SCOPED_TRACE(std::string(bad.className) + " " + bad.keys);
        std::string error;
        EXPECT_FALSE(loadOne(bad.className, bad.keys, &error));
        EXPECT_THAT(error, HasSubstr(bad.message));
    }
}

}  // namespace
