/*
 * Draws views into a picture of a 320 by 480 point window at two pixels a point and checks the
 * outcome by sampling colours. A test adds views to window_, calls render() and then reads
 * pixel(), which takes points, not pixels; a view changed after that has to be rendered again
 * before it is sampled. Expected values are worked out against the window's white ground. The
 * tests that use TextLayout directly check its measurements and need no rendering.
 */
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/graphics/TextLayout.h"
#include "tests/support/UiTestSupport.h"
#include "tools/uisample/SampleScreen.h"

using namespace platform;
using testsupport::blue;
using testsupport::green;
using testsupport::red;

namespace {

class RenderTest : public testsupport::UiTest {
protected:
    // Pixels darker than mid-grey in a rectangle of points.
    int inkIn(const Rect& r) const
    {
        // Steps of half a point visit one pixel at a time, so a 200 by 30 rectangle gives 400 x 60
        // = 24000 samples. Red alone stands for darkness, which suits dark text on white but would
        // miss red ink.
        int count = 0;
        for (double y = r.minY(); y < r.maxY(); y += 0.5)
            for (double x = r.minX(); x < r.maxX(); x += 0.5)
                count += red(pixel(x, y)) < 128;
        return count;
    }
};

TEST_F(RenderTest, WindowRendersAtTheScreensScale)
{
    auto image = render();
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 960);
    EXPECT_EQ(image->scale(), 2);
}

TEST_F(RenderTest, LabelTextIsDrawnInsideItsRectangleOnly)
{
    auto label = View::create<Label>({40, 100, 200, 30});
    label->setText("读者文摘 Magazine 杂志");
    label->setFont(Font::systemFont(17));
    window_->addSubview(label);
    render();
    keepPng("label");
    EXPECT_GT(inkIn({40, 100, 200, 30}), 200);
    // This strip starts 10 points below the label's bottom edge at 130, and the next one 10 points
    // right of its right edge at 240.
    EXPECT_EQ(inkIn({40, 140, 200, 30}), 0);
    EXPECT_EQ(inkIn({250, 100, 60, 30}), 0);
}

TEST_F(RenderTest, ChineseTextFindsAGlyphForEveryCharacter)
{
    for (const Font& font : {Font::systemFont(15), Font::boldSystemFont(15), Font::named("Arial", 19),
             Font::named("Helvetica-Bold", 12)}) {
        TextLayout layout;
        layout.set("很抱歉，未找到“abc”亲，到头了", font, 0, 0, LineBreakMode::Clip, TextAlignment::Left, 1);
        EXPECT_EQ(layout.unknownGlyphCount(), 0) << font.name();
        // A layout that placed nothing would have no unknown glyphs either; the width shows that
        // text was really laid out.
        EXPECT_GT(layout.size().width, 100);
    }
}

TEST_F(RenderTest, MeasuringKeepsWholeLinesThatFit)
{
    Font font = Font::systemFont(17);
    double line = TextLayout::measure("中", font).height;
    // Sixty letters without a space give word wrapping a word it cannot break at a space, ahead of
    // text that it can.
    std::string text(60, 'x');
    for (int i = 0; i < 40; ++i)
        text += " 一段很长的介绍文字";
    Size tall = TextLayout::measure(text, font, {280, 100}, LineBreakMode::WordWrap);
    EXPECT_LE(tall.height, 100);
    // The height left over must be too small for another line, give or take a point for rounding:
    // with lines of 20 points the result has to lie above 79 and at most at 100.
    EXPECT_GT(tall.height, 100 - line - 1);
    EXPECT_LE(tall.width, 280);
    Size short1 = TextLayout::measure("短", font, {280, 100}, LineBreakMode::WordWrap);
    // Heights are rounded up to whole points. The small subtraction keeps a line of 20.0000001
    // points from being expected as 21.
    EXPECT_EQ(short1.height, std::ceil(line - 1e-6));
    // Truncated to one line of at most the width.
    Size cut = TextLayout::measureSingleLine(text, font, 200, LineBreakMode::TailTruncation);
    EXPECT_LE(cut.width, 200);
    EXPECT_EQ(cut.height, short1.height);
}

TEST_F(RenderTest, BorderIsDrawnOnTheEdgeOfTheBounds)
{
    auto box = View::create({50, 100, 100, 50});
    box->setBackgroundColor(Color::whiteColor());
    box->layer().setBorderWidth(2);
    box->layer().setBorderColor(Color::redColor());
    window_->addSubview(box);
    render();
    // The box spans x from 50 to 150 and its border lies inside that: 50 to 52 on the left, 148 to
    // 150 on the right. Green tells the two colours apart, since red is 255 in both the red border
    // and the white fill.
    uint32_t edge = pixel(50.5, 125), inside = pixel(53, 125), right = pixel(149.5, 125), outside = pixel(151, 125);
    EXPECT_EQ(red(edge), 255);
    EXPECT_EQ(green(edge), 0);
    EXPECT_EQ(green(inside), 255);
    EXPECT_EQ(green(right), 0);
    EXPECT_EQ(green(outside), 255);
}

TEST_F(RenderTest, CornerRadiusRoundsTheBackgroundAndClipsWhenAsked)
{
    auto box = View::create({50, 100, 100, 100});
    box->setBackgroundColor(Color::blueColor());
    box->layer().setCornerRadius(20);
    auto child = View::create({0, 0, 100, 100});
    child->setBackgroundColor(Color::redColor());
    // At this alpha a hundredth of what lies behind shows through: over white the child's green is
    // about 3, over the blue box its red is about 252. The limits of 10 and 240 leave room for
    // that.
    child->setAlpha(0.99);
    box->addSubview(child);
    window_->addSubview(box);
    render();
    // The corner's circle has its centre at (70, 120) and a radius of 20. This pixel is about 27
    // points from that centre, so it lies outside the rounding.
    EXPECT_LT(green(pixel(51, 101)), 10);  // not clipped: the child's square corner shows
    box->setClipsToBounds(true);
    render();
    EXPECT_EQ(green(pixel(51, 101)), 255);  // white window behind the rounded corner
    EXPECT_GT(red(pixel(100, 150)), 240);
    EXPECT_LT(green(pixel(100, 150)), 10);
}

TEST_F(RenderTest, AlphaHiddenAndShadow)
{
    auto half = View::create({0, 100, 100, 100});
    half->setBackgroundColor(Color::blackColor());
    half->setAlpha(0.5);
    window_->addSubview(half);
    auto gone = View::create({100, 100, 100, 100});
    gone->setBackgroundColor(Color::blackColor());
    gone->setHidden(true);
    window_->addSubview(gone);
    auto shadowed = View::create({220, 100, 60, 60});
    shadowed->setBackgroundColor(Color::whiteColor());
    shadowed->layer().setShadowOpacity(0.7);
    shadowed->layer().setShadowRadius(5);
    shadowed->layer().setShadowOffset({-3, 3});
    window_->addSubview(shadowed);
    render();
    keepPng("alpha-shadow");
    EXPECT_NEAR(red(pixel(50, 150)), 128, 2);
    EXPECT_EQ(red(pixel(150, 150)), 255);
    // The shadow is the view's square moved to x 217 to 277 and y 103 to 163, then blurred. This
    // pixel is outside the view but at the shadow's lower edge; (290, 95) is 13 points right of
    // the shadow and 8 above it.
    EXPECT_LT(red(pixel(219, 163)), 250);  // shadow below left
    EXPECT_EQ(red(pixel(250, 130)), 255);
    EXPECT_EQ(red(pixel(290, 95)), 255);   // nothing above right
}

TEST_F(RenderTest, CustomDrawingGetsTheCurrentContext)
{
    struct Bubble : View {
        bool hadContext = false;
        void drawRect(DrawingContext& context, const Rect& rect) override
        {
            // Compares addresses: the context handed in must be the very object that current()
            // gives during drawing.
            hadContext = DrawingContext::current() == &context;
            context.save();
            Path outline = Path::roundedRect(rect.insetBy(2, 2), 10);
            context.clipTo(outline);
            // Fades over the top 20 points and ends in the same grey as the fill below, so the two
            // meet without a step. Four points down the grey is 0.5, fifteen points down 0.225.
            context.drawLinearGradient(Gradient::between(Color::white(0.6), Color::white(0.1)), {rect.midX(), 0},
                {rect.midX(), 20});
            context.setFillColor(Color::white(0.1));
            context.fillRect({0, 20, rect.width(), rect.height() - 20});
            context.restore();
            // The clip has to be gone by now: a stroke is centred on its path, and a clip to that
            // path would cut off its outer half.
            context.setStrokeColor(Color::white(0.4));
            context.setLineWidth(1);
            context.stroke(outline);
        }
    };
    auto bubble = View::create<Bubble>({100, 100, 100, 80});
    window_->addSubview(bubble);
    render();
    EXPECT_TRUE(bubble->hadContext);
    EXPECT_GT(red(pixel(150, 104)), red(pixel(150, 115)));  // the gradient darkens downwards
    // A white of 0.1 is 25.5 out of 255.
    EXPECT_NEAR(red(pixel(150, 150)), 26, 2);
    EXPECT_EQ(red(pixel(100.5, 100.5)), 255);  // outside the rounded outline
}

// A gradient limited to the band between its ends, inside a clip: the
// band's own clip must stay exact (far-out corners lose cairo's precision
// and let the paint spill past the band's end).
TEST_F(RenderTest, BandedGradientStopsAtTheEndOfItsBand)
{
    struct Band : View {
        void drawRect(DrawingContext& context, const Rect& rect) override
        {
            context.setFillColor(Color::whiteColor());
            context.fillRect(rect);
            Path triangle;
            triangle.moveTo({10, 10}).lineTo({200, 30}).lineTo({60, 300});
            context.clipTo(triangle.close());
            // 100 points along (0.6, 0.8) from (50, 50).
            context.drawLinearGradient(
                Gradient::between(Color::redColor(), Color::redColor()), {50, 50}, {110, 130}, false, false);
        }
    };
    // The view's origin is away from the window's, so band ends computed without that shift would
    // put the paint in the wrong place.
    auto band = View::create<Band>({37, 61, 283, 400});
    window_->addSubview(band);
    render();
    // Takes points in the view's own coordinates and drops the alpha byte. Both gradient ends are
    // the same red, so a sample can be compared exactly.
    auto at = [&](double x, double y) { return pixel(37 + x, 61 + y) & 0xffffff; };
    // How far a point lies along the gradient is its offset from (50, 50) times (0.6, 0.8): here
    // 60 - 8 = 52 of 100. The next sample gives 30 + 120 = 150 and the last -15 - 24 = -39.
    EXPECT_EQ(at(150, 40), 0xff0000u);   // in the band
    EXPECT_EQ(at(100, 200), 0xffffffu);  // in the clip, past the band's end
    EXPECT_EQ(at(25, 20), 0xffffffu);    // in the clip, before the band's start
}

TEST_F(RenderTest, SampleScreen)
{
    uisample::buildSampleScreen(window_);
    render();
    keepPng("sample-screen");
    uint32_t bar = pixel(150, 60);
    EXPECT_NEAR(red(bar), 46, 4);
    EXPECT_NEAR(green(bar), 149, 4);
    EXPECT_NEAR(blue(bar), 206, 4);
    // The bar's red of 46 would count as ink too, so this speaks for the title as long as the
    // rectangle stays clear of the bar.
    EXPECT_GT(inkIn({64, 72, 150, 24}), 100);  // the first row's title
}

TEST_F(RenderTest, PatternColourTilesItsPictureAcrossTheBackground)
{
    // Red and blue in a 2 x 2 checkerboard, made for scale 2: one pixel of it
    // is one pixel of the window's picture.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Cairo wants a flush before its pixels are written directly and mark_dirty afterwards, or it
    // may work from stale contents. The stride is in bytes, so it is added before the cast to
    // whole pixels.
    cairo_surface_flush(surface);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            reinterpret_cast<uint32_t*>(data + y * stride)[x] = (x + y) % 2 ? 0xff0000ffu : 0xffff0000u;
    cairo_surface_mark_dirty(surface);
    auto picture = Image::fromSurface(surface, 2);
    cairo_surface_destroy(surface);
    ASSERT_TRUE(picture);

    // The origin falls on pixel (102, 202), whose sum is even, so counting from the view or from
    // the window gives the same chequer. An origin with an odd sum would make the two differ.
    auto box = View::create({51, 101, 200, 150});
    box->setBackgroundColor(Color::patternImage(picture));
    window_->addSubview(box);
    auto image = render();
    keepPng("pattern");
    int wrong = 0;
    // Covers the view's 400 by 300 pixels; image->pixel() takes pixels where pixel() takes points.
    // Mismatches are counted so that a failure gives one message, not up to 120000.
    for (int y = 202; y < 502; ++y)
        for (int x = 102; x < 502; ++x) {
            uint32_t expected = (x + y) % 2 ? 0xff0000ffu : 0xffff0000u;
            wrong += image->pixel(x, y) != expected;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(pixel(50, 150) & 0xffffff, 0xffffffu);   // left of the view
    EXPECT_EQ(pixel(150, 251) & 0xffffff, 0xffffffu);  // below it
}

}  // namespace
