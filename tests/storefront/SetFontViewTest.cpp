/*
 * Tests SetFontView, the panel that picks a text size from 10 to 32, by driving it in a test
 * window with simulated drags and taps. Input goes in through SetFont.plist and the slider;
 * results are read back from the label, from the file on disk and from the sizes a logging
 * delegate collects. Slider points are worked out from the live geometry for each drag, because
 * the thumb moves with the value.
 */
#include "platform/core/Files.h"
#include "platform/core/PropertyList.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Window.h"
#include "store/DataRoot.h"
#include "store/SettingsFiles.h"
#include "storefront/SetFontView.h"
#include "storefront/StorefrontInterfaceClasses.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using platform::Point;

struct FontLog : SetFontViewDelegate {
    std::vector<std::string> sizes;
    void setFontDidFinished(const std::string& size) override { sizes.push_back(size); }
};

class SetFontViewTest : public testsupport::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Done before any panel is loaded from the interface file. The folder below has to exist
        // because tests put SetFont.plist into it without going through the settings code.
        registerStorefrontInterfaceClasses();
        platform::files::createDirectories(DataRoot::applicationFolder());
    }

    static std::string fontFile() { return DataRoot::path("/Application/SetFont.plist"); }

    // The "font" text of the file, none without a file or key.
    static std::optional<std::string> storedFont()
    {
        // A value that is not a string counts as none too, so an EXPECT_FALSE on the result says
        // that no size text was stored.
        auto plist = platform::readPropertyListFile(fontFile());
        const platform::PlistValue* value = plist ? plist->find("font") : nullptr;
        return value && value->string() ? std::optional<std::string>(*value->string()) : std::nullopt;
    }

    // The panel as the settings screen lays it: under the 64-point bars, the
    // file's width, the screen's height less the bars.
    std::shared_ptr<SetFontView> open()
    {
        auto panel = SetFontView::loadFromInterfaceFile(nullptr);
        // EXPECT is used because an ASSERT can't return from a function with a result; the null
        // return lets the caller's ASSERT_TRUE stop the test.
        EXPECT_TRUE(panel);
        if (!panel)
            return nullptr;
        panel->setDelegate(log_);
        panel->setFrame({0, 64, panel->frame().width(), 480 - 64});
        window_->addSubview(panel);
        // Frames have to be settled here, since the callers turn the slider's bounds into window
        // points right afterwards.
        window_->layoutIfNeeded();
        return panel;
    }

    // The window point at the centre of the thumb for the present value. It must be asked for
    // again before each drag, as the last drag has moved the thumb.
    static Point knob(const SetFontView& panel)
    {
        const auto& slider = *panel.mSlider();
        return slider.convertPointToView(slider.thumbRectForValue(slider.value()).center(), nullptr);
    }

    // A window point along the track: 0 is its left end, 1 its right end. Fractions such as -0.3
    // or 1.3 lie beyond the ends, so a drag there pushes the slider to its limit.
    static Point trackPoint(const SetFontView& panel, double fraction)
    {
        const auto& slider = *panel.mSlider();
        platform::Rect track = slider.trackRectForBounds(slider.bounds());
        return slider.convertPointToView({track.x() + track.width() * fraction, track.midY()}, nullptr);
    }

    std::shared_ptr<FontLog> log_ = std::make_shared<FontLog>();
};

TEST_F(SetFontViewTest, OpensOnTheStoredSizeOr17)
{
    struct Case {
        const char* what;
        std::optional<std::string> file;  // the file's whole text; none: no file
        std::string shown;
    };
    auto plist = [](const std::string& key, const std::string& value) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>" + key +
               "</key><string>" + value + "</string></dict></plist>\n";
    };
    const Case cases[] = {
        {"no file", std::nullopt, "17"},
        {"a size", plist("font", "24"), "24"},
        {"the smallest", plist("font", "10"), "10"},
        {"the largest", plist("font", "32"), "32"},
        {"below the range", plist("font", "9"), "17"},
        {"above the range", plist("font", "40"), "17"},
        {"not a number", plist("font", "large"), "17"},
        {"a fraction", plist("font", "20.5"), "17"},
        {"another key", plist("size", "24"), "17"},
        {"not a property list", std::string("font=24"), "17"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left, so that "no file" and the fallback cases can't pick up
        // an older size.
        platform::files::removeRecursively(fontFile());
        if (c.file) {
            ASSERT_TRUE(platform::files::writeFileAtomically(fontFile(), *c.file));
        }
        auto panel = open();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->mLabel()->text(), c.shown);
        // The slider has to stand on the very number shown: for the stored 40 that is 17, not the
        // upper limit 32.
        EXPECT_EQ(panel->mSlider()->value(), std::stoi(c.shown));
        EXPECT_EQ(panel->mSlider()->minimumValue(), 10);
        EXPECT_EQ(panel->mSlider()->maximumValue(), 32);
        panel->removeFromSuperview();
    }
}

TEST_F(SetFontViewTest, TheSliderShowsWholePointsFrom10To32)
{
    auto panel = open();
    ASSERT_TRUE(panel);
    input_->drag(knob(*panel), trackPoint(*panel, -0.3));
    EXPECT_EQ(panel->mLabel()->text(), "10");
    input_->drag(knob(*panel), trackPoint(*panel, 1.3));
    EXPECT_EQ(panel->mLabel()->text(), "32");
    // Between two whole numbers the lower one shows.
    const double values[] = {16.99, 16.01, 10.5, 31.999};
    const char* shown[] = {"16", "16", "10", "31"};
    // The label drops the fraction and doesn't round, so 31.999 gives 31 and 32 shows only at the
    // very end of the range.
    for (size_t i = 0; i < std::size(values); ++i) {
        panel->mSlider()->setValue(values[i]);
        panel->mSlider()->sendActionsForControlEvents(platform::ControlEventValueChanged);
        EXPECT_EQ(panel->mLabel()->text(), shown[i]) << values[i];
    }
    EXPECT_FALSE(storedFont());
}

TEST_F(SetFontViewTest, ConfirmWritesTheShownSizeAndTellsTheDelegate)
{
    // Confirming without a move writes the shown size again.
    auto panel = open();
    ASSERT_TRUE(panel);
    std::weak_ptr<SetFontView> weak = panel;
    auto* confirm = platform::views::withText(*panel, "确定");
    ASSERT_TRUE(confirm);
    // With the test's own reference gone, the window's is what keeps the panel, and the button
    // with it, alive until the tap. The expired weak pointer then proves that confirming lets the
    // panel go.
    panel.reset();
    input_->tap(*confirm);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(storedFont(), "17");
    EXPECT_EQ(log_->sizes, std::vector<std::string>{"17"});
    EXPECT_EQ(SettingsFiles::fontSize(), 17);

    panel = open();
    ASSERT_TRUE(panel);
    input_->drag(knob(*panel), trackPoint(*panel, 1.2));
    input_->tap(*platform::views::withText(*panel, "确定"));
    EXPECT_EQ(storedFont(), "32");
    EXPECT_EQ(log_->sizes, (std::vector<std::string>{"17", "32"}));
    // The test still holds this panel, so its removal shows in the missing superview instead of an
    // expired pointer.
    EXPECT_FALSE(panel->superview());

    // Without a delegate only the file changes.
    panel = SetFontView::loadFromInterfaceFile(nullptr);
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->delegate());
    panel->setFrame({0, 0, 320, 480});
    window_->addSubview(panel);
    input_->drag(knob(*panel), trackPoint(*panel, -0.2));
    input_->tap(*platform::views::withText(*panel, "确定"));
    EXPECT_EQ(storedFont(), "10");
    EXPECT_EQ(log_->sizes.size(), 2u);
}

TEST_F(SetFontViewTest, CancelAndATapOutsideTheCardWriteNothing)
{
    for (bool outside : {false, true}) {
        auto panel = open();
        ASSERT_TRUE(panel);
        // About 27 on the 10 to 32 scale (10 + 0.8 * 22 = 27.6), well away from the 17 it opened
        // on.
        input_->drag(knob(*panel), trackPoint(*panel, 0.8));
        EXPECT_NE(panel->mLabel()->text(), "17");
        // The point (160, 90) is 26 points below the panel's top edge at 64: on the panel, but
        // above the card.
        if (outside)
            input_->tap({160, 90});
        else
            input_->tap(*platform::views::withText(*panel, "取消"));
        advance(0.5);
        EXPECT_FALSE(panel->superview()) << outside;
        EXPECT_FALSE(storedFont()) << outside;
        EXPECT_TRUE(log_->sizes.empty());
    }
    // A tap on the card itself, off its controls, leaves it open.
    auto panel = open();
    ASSERT_TRUE(panel);
    input_->tap(panel->mLabel()->convertPointToView(panel->mLabel()->bounds().center(), nullptr));
    advance(0.5);
    EXPECT_TRUE(panel->superview());
}

TEST_F(SetFontViewTest, TheCardStaysInTheMiddleOfWhateverFrameItIsGiven)
{
    for (double height : {416.0, 480.0, 504.0}) {
        auto panel = SetFontView::loadFromInterfaceFile(nullptr);
        ASSERT_TRUE(panel);
        panel->setFrame({0, 0, 320, height});
        window_->addSubview(panel);
        window_->layoutIfNeeded();
        // Taken in the panel's own coordinates, so the middle to expect is half the given height,
        // 208 for 416.
        platform::Rect card = panel->mImageView()->convertRectToView(panel->mImageView()->bounds(), panel.get());
        EXPECT_NEAR(card.midY(), height / 2, 1) << height;
        EXPECT_NEAR(card.midX(), 160, 1);
        EXPECT_EQ(panel->mview()->frame(), (platform::Rect{0, 0, 320, height}));
        panel->removeFromSuperview();
    }
}

TEST_F(SetFontViewTest, LooksLikeACardOnTheDimmedScreen)
{
    ASSERT_TRUE(platform::files::writeFileAtomically(fontFile(),
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>font</key><string>22</string></dict></plist>"));
    auto panel = open();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->mImageView()->image());
    EXPECT_EQ(panel->mImageView()->image()->leftCapWidth(), 15);
    EXPECT_EQ(panel->mImageView()->image()->topCapHeight(), 15);
    render();
    keepPng("set-font-view");
    // Dimmed white above the card, warm paper inside it.
    EXPECT_LT(testsupport::red(pixel(160, 100)), 140);
    // The card's centre lies at 64 + 416 / 2 = 272; this point is 60 above it, at y 212, and left
    // of the middle.
    uint32_t paper = pixel(60, 64 + 208 - 60);
    EXPECT_GT(testsupport::red(paper), 220);
    EXPECT_GT(testsupport::red(paper), testsupport::blue(paper));
}

}  // namespace
