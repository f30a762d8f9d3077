#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/PageCurlView.h"
#include "tests/support/UiTestSupport.h"

#include <cmath>

using namespace platform;
using namespace testsupport;

namespace {

// A page picture: a coloured title band and lines of text on paper.
std::shared_ptr<Image> pagePicture(Size size, const Color& band, const std::string& title)
{
    double scale = 2;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width * scale),
        int(size.height * scale));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    {
        DrawingContext context(cr, scale);
        context.setFillColor(Color::rgb255(252, 250, 245));
        context.fillRect({0, 0, size.width, size.height});
        context.setFillColor(band);
        context.fillRect({20, 24, size.width - 40, 120});
        context.drawText(title, {20, 160, size.width - 40, 40}, Font::boldSystemFont(26), Color::blackColor(),
            TextAlignment::Center);
        for (int i = 0; i < 9; ++i)
            context.drawText(title + "，第" + std::to_string(i + 1) + "行：纸张卷起，露出下一页。",
                {20, 215.0 + i * 22, size.width - 40, 20}, Font::systemFont(13), Color::white(0.25));
    }
    cairo_destroy(cr);
    auto image = Image::fromSurface(surface, scale);
    cairo_surface_destroy(surface);
    return image;
}

class PageCurlViewTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        curl_ = View::create<PageCurlView>({0, 40, 320, 420});
        window_->setBackgroundColor(Color::white(0.2));
        window_->addSubview(curl_);
        first_ = pagePicture({320, 420}, Color::rgb255(200, 60, 50), "第一页");
        second_ = pagePicture({320, 420}, Color::rgb255(40, 110, 190), "第二页");
        curl_->setPages(first_, second_);
    }

    std::shared_ptr<PageCurlView> curl_;
    std::shared_ptr<Image> first_, second_;
};

// Luminance of a window pixel.
int light(uint32_t p) { return (red(p) * 3 + green(p) * 6 + blue(p)) / 10; }

TEST_F(PageCurlViewTest, MidTurnShowsBothPagesTheBackAndTheShadow)
{
    // The bottom corner pulled up and left: the fold runs through (220, 360)
    // across the pull, which is 233 points long.
    Point corner{320, 420};
    curl_->setFold(corner, {120, 300});
    render();
    keepPng("page-curl-mid-turn");
    const double top = 40;  // the curl view's place in the window
    const Point n{-200 / 233.24, -120 / 233.24};
    const Point fold{220, 360};
    const Point along{-n.y, n.x};
    auto at = [&](double acrossFold, double alongFold) {
        Point p = fold + n * acrossFold + along * alongFold;
        return pixel(p.x, p.y + top);
    };

    // Far from the fold the turning page shows as it is: its red band.
    uint32_t band = pixel(100, 80 + top);
    EXPECT_GT(red(band), 150);
    EXPECT_LT(green(band), 100);

    // Beyond the fold lies the next page, in the shadow of the sheet near the
    // fold and in full light further away (plain paper at the right margin).
    uint32_t lit = pixel(310, 410 + top);
    uint32_t shaded = at(-10, -140);
    EXPECT_GT(light(lit), 230);
    EXPECT_LT(light(shaded), light(lit) * 0.8) << std::hex << shaded;

    // On the near side of the fold lies the back of the sheet: light paper,
    // brighter where the curve turns to the light than deep in the fold.
    uint32_t back = at(40, 0);
    uint32_t crease = at(2, 0);
    EXPECT_GT(light(back), 200) << std::hex << back;
    EXPECT_LT(light(crease), light(back));

    // Near the spine the turning page is still all there.
    EXPECT_GT(red(pixel(30, 100 + top)), 150);
    EXPECT_LT(blue(pixel(30, 100 + top)), 100);
}

TEST_F(PageCurlViewTest, FlatShowsThePageAndTurnedOverTheNext)
{
    Point corner{320, 420};
    curl_->setFold(corner, corner);
    EXPECT_EQ(curl_->progress(), 0);
    render();
    EXPECT_GT(red(pixel(100, 120)), 150);
    EXPECT_LT(blue(pixel(100, 120)), 100);

    curl_->setFold(corner, curl_->positionForProgress(corner, 1));
    EXPECT_EQ(curl_->progress(), 1);
    render();
    EXPECT_GT(blue(pixel(100, 120)), 150);
    EXPECT_LT(red(pixel(100, 120)), 100);
}

TEST_F(PageCurlViewTest, TheCornerStaysWhereAPageHeldAtItsSpineCanReach)
{
    const double w = 320, h = 420, diagonal = std::hypot(w, h);
    for (Point corner : {Point{w, h}, Point{w, 0}}) {
        Point near{0, corner.y}, far{0, h - corner.y};
        for (double x = -900; x <= 900; x += 75)
            for (double y = -900; y <= 900; y += 75) {
                Point p = curl_->constrain(corner, {x, y});
                EXPECT_LE(std::hypot(p.x - near.x, p.y - near.y), w + 1e-6) << x << "," << y;
                EXPECT_LE(std::hypot(p.x - far.x, p.y - far.y), diagonal + 1e-6) << x << "," << y;
            }
        // Reachable places are kept as they are.
        EXPECT_EQ(curl_->constrain(corner, {200, 200}), (Point{200, 200}));
        // The way of a whole turn runs from the corner to its mirror beyond the spine.
        EXPECT_EQ(curl_->positionForProgress(corner, 0), corner);
        Point over = curl_->positionForProgress(corner, 1);
        EXPECT_NEAR(over.x, -w, 1e-9);
        EXPECT_NEAR(over.y, corner.y, 1e-9);
        Point half = curl_->positionForProgress(corner, 0.5);
        EXPECT_LT(std::abs(half.y - h / 2), std::abs(corner.y - h / 2));  // lifted on the way
    }
}

TEST_F(PageCurlViewTest, ASequenceOfATurn)
{
    // Kept for looking at: the turn from flat to over, and from the top corner.
    Point corner{320, 420};
    for (double t : {0.1, 0.25, 0.5, 0.7, 0.9}) {
        curl_->setFold(corner, curl_->positionForProgress(corner, t));
        render();
        keepPng("page-curl-" + std::to_string(int(t * 100)));
    }
    curl_->setFold({320, 0}, {200, 80});
    render();
    keepPng("page-curl-top");
    EXPECT_GT(curl_->progress(), 0);
}

}  // namespace
