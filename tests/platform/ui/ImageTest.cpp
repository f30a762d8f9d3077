/*
 * Checks how pictures are found, decoded, stretched, scaled and placed, by comparing sizes and
 * pixel colours. The fixture writes small one-colour PNG files into a temporary folder and adds it
 * to the main bundle, so the colour of a loaded picture tells which file was chosen. Drawing tests
 * put an ImageView into window_, call render and then read the window with pixel, which takes
 * points, while an Image's own pixel takes pixel positions. The expected positions follow from the
 * point sizes, at a screen scale of 2.
 */
#include "platform/core/Files.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/ui/ImageView.h"
#include "tests/support/UiTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace platform;
using testsupport::blue;
using testsupport::green;
using testsupport::red;

namespace {

// A PNG of one colour (RGB 0-255), w x h pixels.
void writePng(const std::string& path, int w, int h, int r, int g, int b)
{
    // The three parts are packed as 0xRRGGBB, so 255, 0, 0 becomes 0xff0000.
    auto picture = testsupport::solidPicture(w, h, static_cast<uint32_t>(r << 16 | g << 8 | b));
    // A failed ASSERT leaves only this helper. The test is marked as failed, but SetUp carries on
    // with the next file.
    ASSERT_TRUE(files::writeFileAtomically(path, pngData(picture->surface())));
}

// The colour is 20, 200, 40 in decimal; the decoding test looks for the 200 in green.
std::string jpegBytes(int w, int h) { return jpegData(testsupport::solidPicture(w, h, 0x14c828)->surface(), 95); }

class ImageTest : public testsupport::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Named pictures are cached outside any one fixture. Clearing before and after each test
        // keeps pictures from one temporary folder out of the next test.
        Image::clearNamedCache();
        folder_ = std::make_unique<testsupport::TempDir>();
        // Both cover files come to 10 x 20 points at their own scale, so the size alone cannot
        // tell them apart: red means the plain file, blue the @2x one.
        writePng(folder_->file("cover.png"), 10, 20, 255, 0, 0);
        writePng(folder_->file("cover@2x.png"), 20, 40, 0, 0, 255);
        writePng(folder_->file("only1x.png"), 8, 8, 0, 255, 0);
        Bundle::main().addResourceDirectory(folder_->path());
    }
    void TearDown() override
    {
        Image::clearNamedCache();
        UiTest::TearDown();
    }
    std::unique_ptr<testsupport::TempDir> folder_;
};

TEST_F(ImageTest, NamedPicturePrefersTheRetinaFileAtScaleTwo)
{
    auto image = Image::named("cover.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size(), (Size{10, 20}));
    EXPECT_EQ(blue(image->pixel(0, 0)), 255);
    EXPECT_EQ(Image::named("cover"), image);  // cached, with or without the type

    auto plain = Image::named("only1x.png");
    ASSERT_TRUE(plain);
    // With no @2x file the plain one is used at scale 1, so its 8 pixels count as 8 points.
    EXPECT_EQ(plain->scale(), 1);
    EXPECT_EQ(plain->size(), (Size{8, 8}));
    EXPECT_EQ(Image::named("missing.png"), nullptr);
}

TEST_F(ImageTest, AtScaleOneThePlainFileIsUsed)
{
    Settings::shared().set("screen_scale", "1");
    auto image = Image::named("cover.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 1);
    EXPECT_EQ(red(image->pixel(0, 0)), 255);
    auto file = Image::fromFile(folder_->file("cover.png"));
    EXPECT_EQ(file->scale(), 1);
    // With the scale back at 2, the path of the plain file leads to the @2x one beside it, as the
    // scale of 2 shows.
    Settings::shared().set("screen_scale", "2");
    auto retina = Image::fromFile(folder_->file("cover.png"));
    EXPECT_EQ(retina->scale(), 2);
    EXPECT_EQ(retina->size(), (Size{10, 20}));
}

TEST_F(ImageTest, DecodesJpegAndRefusesDamagedData)
{
    auto jpeg = Image::fromData(jpegBytes(16, 8));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->pixelWidth(), 16);
    // JPEG does not keep colours exactly, hence the margin of 6 around 200.
    EXPECT_NEAR(green(jpeg->pixel(8, 4)), 200, 6);
    auto png = files::readFile(folder_->file("cover.png"));
    ASSERT_TRUE(png);
    // Data cut short must give no picture at all, not a partly filled one; the same holds for
    // plain text and for no data.
    EXPECT_EQ(Image::fromData(png->substr(0, png->size() / 2)), nullptr);
    EXPECT_EQ(Image::fromData(jpegBytes(16, 8).substr(0, 40)), nullptr);
    EXPECT_EQ(Image::fromData("not a picture"), nullptr);
    EXPECT_EQ(Image::fromData(""), nullptr);
}

// A 30 x 30 point picture: red 10-point frame, blue middle.
std::shared_ptr<Image> framed()
{
    // 60 pixels at scale 2 make 30 points, and the blue square from pixel 20 to 40 covers points
    // 10 to 20.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 60, 60);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 20, 20, 20, 20);
    cairo_fill(cr);
    cairo_destroy(cr);
    auto image = Image::fromSurface(s, 2);
    cairo_surface_destroy(s);
    return image;
}

TEST_F(ImageTest, StretchedPictureKeepsItsCaps)
{
    auto stretched = framed()->resizable({10, 10, 10, 10}, Image::ResizingMode::Stretch);
    // The view spans x 20 to 220 and y 40 to 140. Caps of 10 leave the middle from 30 to 210 and
    // from 50 to 130, so (29, 49) is still red and (31, 51) already blue.
    auto view = View::create<ImageView>({20, 40, 200, 100}, stretched);
    window_->addSubview(view);
    render();
    // Caps keep 10 points; the middle fills the rest.
    EXPECT_EQ(red(pixel(25, 45)), 255);
    EXPECT_EQ(red(pixel(215, 135)), 255);
    EXPECT_EQ(red(pixel(25, 90)), 255);   // left cap, stretched vertically
    EXPECT_EQ(blue(pixel(120, 90)), 255);  // middle
    EXPECT_EQ(blue(pixel(31, 51)), 255);   // just inside the caps
    EXPECT_EQ(red(pixel(29, 49)), 255);

    // The old-style stretchable picture keeps its caps too.
    auto legacy = framed()->stretchable(15, 15);
    // Left and top caps of 15 leave one point to stretch, so right and bottom get 30 - 15 - 1 =
    // 14.
    EXPECT_EQ(legacy->capInsets(), (EdgeInsets{15, 15, 14, 14}));
}

TEST_F(ImageTest, ContentStretchStretchesOnlyTheGivenPart)
{
    auto view = View::create<ImageView>({0, 40, 300, 300}, framed());
    // The middle tenth of the picture stretches: the frame stays 10 points wide.
    view->setContentStretch({0.45, 0.45, 0.1, 0.1});
    // The stretched tenth is 3 of the 30 points, from 13.5 to 16.5. The other 27 keep their size,
    // so those 3 grow to 273 and the red frame still ends 10 points in: 9 is red, 12 is blue.
    window_->addSubview(view);
    render();
    EXPECT_EQ(red(pixel(5, 45)), 255);
    EXPECT_EQ(red(pixel(9, 150)), 255);
    EXPECT_EQ(blue(pixel(150, 190)), 255);
    EXPECT_EQ(blue(pixel(12, 190)), 255);
    EXPECT_EQ(red(pixel(295, 335)), 255);
}

// The picture resampled straight into `rect` of a window-sized surface at
// scale 2, with the good filter: what a picture drawn smaller must look like.
std::shared_ptr<Image> directlyResampled(const Image& picture, const Rect& rect)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture.surface());
    // Repeats the edge pixels outwards, so that filtering at the border does not mix in
    // transparency.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_matrix_t m;
    // A pattern matrix leads from the target to the source: it moves the corner of rect to 0, 0
    // and then scales points to picture pixels. For 300 pixels across 70 points that is about 4.29
    // pixels per point.
    cairo_matrix_init_scale(&m, picture.pixelWidth() / rect.width(), picture.pixelHeight() / rect.height());
    cairo_matrix_translate(&m, -rect.x(), -rect.y());
    cairo_pattern_set_matrix(pattern, &m);
    cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    auto image = Image::fromSurface(surface, 2);
    cairo_surface_destroy(surface);
    return image;
}

TEST_F(ImageTest, APictureDrawnSmallerLooksAsIfResampledEachTimeAtEverySizeItTakes)
{
    // A cover's detail: fine stripes over a gradient, 300 x 400 pixels.
    auto cover = testsupport::makePicture(300, 400, [](int x, int y) {
        uint32_t stripe = (x / 3 + y / 5) % 2 ? 0x30 : 0xc0;
        return stripe << 16 | static_cast<uint32_t>(y * 255 / 400) << 8 | static_cast<uint32_t>(x * 255 / 300);
    });
    auto view = View::create<ImageView>(Rect{}, cover);
    view->setContentMode(ContentMode::ScaleToFill);
    window_->addSubview(view);
    // Shown at one size, at a second, at a third, then at the first again.
    const Rect sizes[] = {{10, 50, 70, 93.5}, {100, 60, 150, 200}, {20, 70, 48, 64}, {10, 50, 70, 93.5}};
    for (const Rect& rect : sizes) {
        SCOPED_TRACE(rect.width());
        view->setFrame(rect);
        render();
        auto expected = directlyResampled(*cover, rect);
        int worst = 0;
        // The samples stay a point away from the edges, and the uneven steps of 1.7 and 1.3 make
        // them fall on different parts of the stripes.
        for (double y = rect.y() + 1; y < rect.maxY() - 1; y += 1.7)
            for (double x = rect.x() + 1; x < rect.maxX() - 1; x += 1.3) {
                uint32_t got = pixel(x, y);
                // The expected picture is read by pixel, so the point positions are doubled.
                uint32_t want = expected->pixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
                worst = std::max({worst, std::abs(red(got) - red(want)), std::abs(green(got) - green(want)),
                    std::abs(blue(got) - blue(want))});
            }
        // The worst difference in any one channel may be 3 out of 255, which leaves room for
        // rounding only.
        EXPECT_LE(worst, 3) << "off by " << worst;
    }
}

TEST_F(ImageTest, ContentModesPlaceThePicture)
{
    Rect b{0, 0, 100, 50};
    Size s{20, 10};
    EXPECT_EQ(ImageView::placement(s, b, ContentMode::ScaleToFill), b);
    EXPECT_EQ(ImageView::placement(s, b, ContentMode::ScaleAspectFit), (Rect{0, 0, 100, 50}));
    // Fit takes the smaller of 100 / 10 and 50 / 10, so the square grows five times to 50 and is
    // centred at (100 - 50) / 2 = 25. Fill takes the larger, 10, giving 100 x 100 with y = (50 -
    // 100) / 2 = -25, so it overhangs above and below.
    EXPECT_EQ(ImageView::placement({10, 10}, b, ContentMode::ScaleAspectFit), (Rect{25, 0, 50, 50}));
    EXPECT_EQ(ImageView::placement({10, 10}, b, ContentMode::ScaleAspectFill), (Rect{0, -25, 100, 100}));
    // These modes keep the picture's size and only move it: centred at (100 - 20) / 2 = 40 and (50
    // - 10) / 2 = 20, or against the far corner at 80 and 40.
    EXPECT_EQ(ImageView::placement(s, b, ContentMode::Center), (Rect{40, 20, 20, 10}));
    EXPECT_EQ(ImageView::placement(s, b, ContentMode::BottomRight), (Rect{80, 40, 20, 10}));
}

}  // namespace
