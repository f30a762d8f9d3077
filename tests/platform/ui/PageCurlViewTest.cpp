#include "platform/ui/DrawingContext.h"
#include "platform/ui/Image.h"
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
            context.drawText("第" + std::to_string(i + 1) + "行：翻页的时候，纸张卷起来，露出下一页。", {20, 215.0 + i * 22, size.width - 40, 20},
                Font::systemFont(13), Color::white(0.25));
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

TEST_F(PageCurlViewTest, MidTurnShowsBothPagesTheBackAndTheShadow)
{
    Point corner{320, 420};
    curl_->setFold(corner, curl_->positionForProgress(corner, 0.35));
    render();
    keepPng("page-curl-mid-turn");
    EXPECT_NEAR(curl_->progress(), 0.35, 0.05);
}

TEST_F(PageCurlViewTest, RenderSequence)
{
    Point corner{320, 420};
    for (double t : {0.0, 0.1, 0.25, 0.5, 0.7, 0.9, 1.0}) {
        curl_->setFold(corner, curl_->positionForProgress(corner, t));
        render();
        keepPng("page-curl-" + std::to_string(int(t * 100)));
    }
    Point top{320, 0};
    curl_->setFold(top, {200, 80});
    render();
    keepPng("page-curl-top");
}

}  // namespace
