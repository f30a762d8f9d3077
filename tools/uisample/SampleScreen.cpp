/*
 * Lays out one static phone screen in a window and draws its pictures in code, with no image
 * files. Covers and button backgrounds go through one cairo painting helper that turns a drawing
 * callback into an image. The screen is built top to bottom: a bar, then one row for each entry of
 * a small table, then a strip that takes the height left over. A running y offset links the rows
 * to the strip, so a change in row count or row height moves and resizes the strip. No actions are
 * attached to the buttons; their states are set by hand.
 */
#include "tools/uisample/SampleScreen.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"

#include <cmath>
#include <string>
#include <vector>

namespace uisample {

using namespace platform;

namespace {

// A picture drawn in code at scale 2, as a decoded file would be.
std::shared_ptr<Image> paint(Size size, const std::function<void(DrawingContext&)>& draw)
{
    // Pixel size is twice the point size, so a 44 x 58 cover gets an 88 x 116 surface. The cast
    // drops fractions, so sizes should be multiples of half a point.
    int w = static_cast<int>(size.width * 2), h = static_cast<int>(size.height * 2);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    // Lets the callbacks draw in points while the surface holds twice as many pixels each way.
    cairo_scale(cr, 2, 2);
    {
        // The inner block ends the context's life before the cairo_t it draws through is
        // destroyed.
        DrawingContext context(cr, 2);
        draw(context);
    }
    cairo_destroy(cr);
    auto image = Image::fromSurface(surface, 2);
    cairo_surface_destroy(surface);
    return image;
}

std::shared_ptr<Image> cover(const Color& top, const Color& bottom, const std::string& mark)
{
    // Coordinates are points from the top left. The mark's box spans 17 to 47, which keeps it
    // between the light band ending at 9 and the dark one starting at 50.
    return paint({44, 58}, [&](DrawingContext& c) {
        c.drawLinearGradient(Gradient::between(top, bottom), {0, 0}, {0, 58}, true, true);
        c.setFillColor(Color::white(1, 0.85));
        c.fillRect({4, 6, 36, 3});
        c.drawText(mark, {0, 17, 44, 30}, Font::boldSystemFont(20), Color::whiteColor(), TextAlignment::Center,
            LineBreakMode::Clip, 1);
        c.setFillColor(Color::white(0, 0.25));
        c.fillRect({0, 50, 44, 8});
    });
}

// A rounded button picture with 10-point caps, stretched to any width.
std::shared_ptr<Image> buttonPicture(const Color& top, const Color& bottom, const Color& edge)
{
    // The width of 21 is two 10-point caps plus one middle point to stretch. The corners end 6.5
    // points in, well inside the caps, so they keep their shape.
    auto image = paint({21, 30}, [&](DrawingContext& c) {
        // The half-point inset puts the 1-point edge line exactly on whole points, from 0 to 1 on
        // the left, so it stays sharp and inside the picture.
        Path outline = Path::roundedRect(Rect{0.5, 0.5, 20, 29}, 6);
        // The clip holds the gradient to the rounded shape and must be undone before the stroke,
        // or the outer half of the edge line would be cut away.
        c.save();
        c.clipTo(outline);
        c.drawLinearGradient(Gradient::between(top, bottom), {0, 0}, {0, 30}, true, true);
        c.restore();
        c.setStrokeColor(edge);
        c.setLineWidth(1);
        c.stroke(outline);
    });
    return image->stretchable(10, 15);
}

std::shared_ptr<Label> label(const Rect& frame, const std::string& text, const Font& font, const Color& color)
{
    auto l = View::create<Label>(frame);
    l->setText(text);
    l->setFont(font);
    l->setTextColor(color);
    // A clear background lets the bar's or row's own colour show behind the text.
    l->setBackgroundColor(Color::clearColor());
    return l;
}

}  // namespace

// Gives code outside this file the same covers the rows use, since the painter itself has internal
// linkage.
std::shared_ptr<Image> coverPicture(const Color& top, const Color& bottom, const std::string& mark)
{
    return cover(top, bottom, mark);
}

namespace {

// One list entry. The progress value, a fraction from 0 to 1 when present, also picks the row
// button's title: negative means read, anything else download.
struct Row {
    const char* title;
    const char* detail;
    const char* mark;
    Color top, bottom;
    double progress;  // below 0: no bar
};

}  // namespace

SampleScreen buildSampleScreen(const std::shared_ptr<Window>& window)
{
    window->setBackgroundColor(Color::whiteColor());
    Rect app = window->applicationFrame();
    // The root takes the application frame's position in the window; everything below is placed
    // relative to the root, so the bar starts at 0, 0.
    auto root = View::create(app);
    root->setBackgroundColor(Color::white(0.94));
    window->addSubview(root);

    // The bar: the app's blue, a title, two buttons, a spinner.
    auto bar = View::create({0, 0, app.width(), 44});
    bar->setBackgroundColor(Color::rgb255(46, 149, 206));
    root->addSubview(bar);
    auto shine = View::create({0, 0, app.width(), 22});
    shine->setBackgroundColor(Color::white(1, 0.12));
    bar->addSubview(shine);
    auto rule = View::create({0, 43, app.width(), 1});
    rule->setBackgroundColor(Color::rgb255(20, 100, 150));
    bar->addSubview(rule);
    // The fixed frame from 60 to 260 is centred only on a 320-point width. It is added after the
    // shine and the rule so that the text lies over them.
    auto title = label({60, 0, 200, 44}, "PELORA杂志", Font::boldSystemFont(20), Color::whiteColor());
    title->setTextAlignment(TextAlignment::Center);
    title->setShadowColor(Color::white(0, 0.35));
    title->setShadowOffset({0, -1});
    bar->addSubview(title);
    auto back = Button::withType(Button::Type::Custom, {6, 7, 50, 30});
    back->setBackgroundImage(
        buttonPicture(Color::rgb255(70, 165, 220), Color::rgb255(30, 120, 180), Color::rgb255(15, 85, 130)));
    back->setTitle(std::string("返回"));
    back->titleLabel()->setFont(Font::boldSystemFont(13));
    bar->addSubview(back);
    auto spinner = ActivityIndicatorView::withStyle(ActivityIndicatorView::Style::White);
    spinner->setCenter({app.width() - 30, 22});
    spinner->startAnimating();
    bar->addSubview(spinner);

    // Six rows with covers, names, a date line and progress where downloading.
    std::vector<Row> rows = {
        {"读者 2013年第10期", "最新一期 · 2013/05/20", "读", Color::rgb255(230, 80, 60), Color::rgb255(150, 30, 30), -1},
        {"中国国家地理", "下载中 35%", "地", Color::rgb255(60, 150, 90), Color::rgb255(20, 90, 50), 0.35},
        {"三联生活周刊", "已暂停 · 72%", "周", Color::rgb255(70, 110, 200), Color::rgb255(30, 50, 130), 0.72},
        {"时尚芭莎 Bazaar", "2013/05/18 更新", "尚", Color::rgb255(200, 90, 170), Color::rgb255(120, 40, 100), -1},
        {"财经 Caijing", "共 128 期 · 每周一", "财", Color::rgb255(240, 170, 40), Color::rgb255(180, 100, 10), -1},
        {"看天下", "下载失败，点击重试", "看", Color::rgb255(90, 90, 100), Color::rgb255(40, 40, 50), 0.1},
    };
    double rowHeight = 62;
    // Rows start right under the 44-point bar.
    double y = 44;
    int index = 0;
    for (const auto& r : rows) {
        auto row = View::create({0, y, app.width(), rowHeight});
        row->setBackgroundColor(index % 2 ? Color::white(0.97) : Color::whiteColor());
        row->setTag(100 + index);
        auto picture = ImageView::withImage(cover(r.top, r.bottom, r.mark));
        // Same size as the painted cover, so the picture is not scaled, and it ends at 60, just
        // above the separator at 61.
        picture->setFrame({10, 2, 44, 58});
        picture->layer().setBorderWidth(1);
        picture->layer().setBorderColor(Color::white(0.78));
        row->addSubview(picture);
        row->addSubview(label({64, 8, 200, 24}, r.title, Font::boldSystemFont(16), Color::white(0.12)));
        row->addSubview(label({64, 32, 200, 20}, r.detail, Font::systemFont(13), Color::white(0.45)));
        // Zero still gets a bar, an empty one; only negative values leave it out.
        if (r.progress >= 0) {
            auto progress = View::create<ProgressView>({64, 52, 150, 6});
            progress->setProgress(r.progress);
            row->addSubview(progress);
        }
        // Ends 10 points from the right edge and is centred in the row: (62 - 30) / 2 = 16.
        auto read = Button::withType(Button::Type::Custom, {app.width() - 66, 16, 56, 30});
        read->setBackgroundImage(
            buttonPicture(Color::rgb255(250, 250, 250), Color::rgb255(220, 220, 220), Color::white(0.7)));
        read->setTitle(std::string(r.progress < 0 ? "阅读" : "下载"));
        read->setTitleColor(Color::rgb255(46, 110, 170));
        read->titleLabel()->setFont(Font::boldSystemFont(13));
        row->addSubview(read);
        auto separator = View::create({0, rowHeight - 1, app.width(), 1});
        separator->setBackgroundColor(Color::white(0.85));
        row->addSubview(separator);
        root->addSubview(row);
        y += rowHeight;
        ++index;
    }

    // A button in each state, over a strip with the page dots.
    auto strip = View::create({0, y, app.width(), app.height() - y});
    strip->setBackgroundColor(Color::white(0.9));
    root->addSubview(strip);
    // Painted once and shared by the four buttons below.
    auto normal = buttonPicture(Color::rgb255(90, 180, 235), Color::rgb255(40, 130, 200), Color::rgb255(25, 95, 150));
    auto pressed = buttonPicture(Color::rgb255(30, 110, 170), Color::rgb255(20, 80, 130), Color::rgb255(10, 60, 100));
    auto chosen = buttonPicture(Color::rgb255(250, 160, 60), Color::rgb255(230, 110, 20), Color::rgb255(170, 80, 10));
    const char* names[4] = {"正常", "按下", "选中", "禁用"};
    // Four buttons and five 10-point gaps fill the width: at 320, w is 67.5 and the last button
    // ends at 310.
    double w = (app.width() - 50) / 4;
    for (int i = 0; i < 4; ++i) {
        auto b = Button::withType(Button::Type::Custom, {10 + i * (w + 10), 4, w, 28});
        b->setBackgroundImage(normal);
        b->setBackgroundImage(pressed, ControlStateHighlighted);
        b->setBackgroundImage(chosen, ControlStateSelected);
        b->setTitle(std::string(names[i]));
        b->setTitleColor(Color::white(0.85), ControlStateHighlighted);
        b->setTitleColor(Color::white(1, 0.6), ControlStateDisabled);
        b->titleLabel()->setFont(Font::boldSystemFont(14));
        b->setTag(200 + i);
        // The index must match the order of the names above: 1 is pressed, 2 selected, 3 disabled,
        // and 0 stays normal.
        if (i == 1)
            b->setHighlighted(true);
        if (i == 2)
            b->setSelected(true);
        if (i == 3)
            b->setEnabled(false);
        strip->addSubview(b);
    }
    auto dots = View::create<PageControl>({app.width() / 2 - 40, 34, 80, 9});
    dots->setNumberOfPages(5);
    dots->setCurrentPage(2);
    dots->setPageIndicatorTintColor(Color::white(0.7));
    dots->setCurrentPageIndicatorTintColor(Color::rgb255(210, 40, 40));
    strip->addSubview(dots);
    return {window, root};
}

}  // namespace uisample
