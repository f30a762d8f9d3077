#include "platform/core/Settings.h"
#include "platform/core/UrlOpener.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextView.h"
#include "storefront/AboutUsView.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/UiTestSupport.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace platform;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Whoever loads the overlay, as the "more" menu does.
class Menu : public View {
};

class AboutUsViewTest : public testsupport::AppTest {
protected:
    void TearDown() override
    {
        UrlOpener::setHandler(nullptr);
        AppTest::TearDown();
    }

    // Loads the overlay with `menu` as the file's owner and lays it over the
    // whole navigation controller view, as the menu does.
    std::weak_ptr<AboutUsView> showAbout(const std::shared_ptr<Menu>& menu)
    {
        auto loaded = InterfaceFile::load("AboutUsView", menu.get());
        EXPECT_TRUE(loaded) << loaded.error();
        auto about = loaded.first<AboutUsView>();
        if (!about)
            return {};
        const auto& root = navigation().view();
        about->setFrame({0, 0, root->frame().width(), root->frame().height()});
        root->addSubview(about);
        return about;
    }
    static bool shown(const std::weak_ptr<AboutUsView>& about)
    {
        auto view = about.lock();
        return view && view->superview();
    }
    // A link in view (the text scrolls when it is long).
    Point linkPoint(TextView& text, size_t index)
    {
        auto where = text.rectOfLink(index);
        EXPECT_TRUE(where);
        if (!where)
            return {};
        text.scrollRectToVisible(*where, false);
        return text.convertPointToView(where->center(), nullptr);
    }

    std::vector<std::string> opened_;
};

TEST_F(AboutUsViewTest, ShowsTheAboutTextWithTheContactDetailsAsLinks)
{
    Settings::shared().set("about_telephone", "400-610-2580");
    Settings::shared().set("about_email", "service@pelorareader.cn");
    Settings::shared().set("about_microblog_url", "http://microblog.pelorareader.cn/pelorareader");
    launch();
    auto menu = View::create<Menu>();
    auto about = showAbout(menu).lock();
    ASSERT_TRUE(about);
    EXPECT_EQ(about->frame(), Rect(0, 0, 320, 480));

    const auto& text = about->mTextView();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), AboutUsView::aboutText());
    EXPECT_THAT(text->text(), HasSubstr("\r\n当前版本号：V2.1.2\r\n给我们提意见：\r\n"));
    EXPECT_THAT(text->text(), HasSubstr("400-610-2580"));
    EXPECT_EQ(text->text().rfind("PELORA杂志\r\n  ", 0), 0u);
    EXPECT_EQ(text->dataDetectorTypes(), DataDetectorTypeAll);
    EXPECT_FALSE(text->isEditable());
    EXPECT_EQ(text->layer().cornerRadius(), 3);
    std::vector<std::string> links;
    for (const auto& link : text->links())
        links.push_back(link.url);
    EXPECT_THAT(links, ElementsAre("tel:4006102580", "mailto:service@pelorareader.cn", "http://microblog.pelorareader.cn/pelorareader"));

    // The frame picture stretches only in its middle.
    const auto& frame = about->mImageView();
    ASSERT_TRUE(frame && frame->image());
    Size size = frame->frame().size;
    EXPECT_EQ(frame->contentStretch(), Rect(100 / size.width, 100 / size.height, 50 / size.width, 100 / size.height));
    auto* title = dynamic_cast<Label*>(views::withText(*about, "关于"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->frame(), Rect(140, 95, 35, 20));
    EXPECT_EQ(title->textColor(), Color::whiteColor());

    render();
    keepPng("about");
    // Over the bar and the screen alike: the backdrop darkens the bar's corner.
    uint32_t corner = pixel(4, 30);
    EXPECT_LT(testsupport::red(corner) + testsupport::green(corner) + testsupport::blue(corner), 3 * 120);
}

TEST_F(AboutUsViewTest, LinksOpenAndATapElsewhereClosesIt)
{
    UrlOpener::setHandler([this](const std::string& url) {
        opened_.push_back(url);
        return true;
    });
    launch();
    auto menu = View::create<Menu>();
    auto about = showAbout(menu);
    ASSERT_TRUE(shown(about));
    auto text = about.lock()->mTextView();
    ASSERT_EQ(text->links().size(), 3u);

    // The telephone and the e-mail address open; the overlay stays.
    for (size_t i = 0; i < 2; ++i) {
        Point at = linkPoint(*text, i);
        tap(at.x, at.y);
        advance(1);
    }
    EXPECT_THAT(opened_, ElementsAre("tel:4006102580", "mailto:service@pelorareader.cn"));
    EXPECT_TRUE(shown(about));
    // Plain text is the text view's too.
    Point plain = text->convertPointToView({20, 12}, nullptr);
    tap(plain.x, plain.y);
    EXPECT_TRUE(shown(about));

    // The backdrop closes it, and nothing else holds it.
    tap(160, 470);
    EXPECT_TRUE(about.expired());
    text.reset();

    // So does the frame around the text, and the close button.
    about = showAbout(menu);
    tap(14, 300);
    EXPECT_TRUE(about.expired());
    about = showAbout(menu);
    tap(290, 102);
    EXPECT_TRUE(about.expired());
    EXPECT_EQ(navigation().viewControllers().size(), 1u);
}

TEST_F(AboutUsViewTest, TheOverlayAndTheMenuThatLoadedItKeepNoLinkToEachOther)
{
    launch();
    auto menu = View::create<Menu>();
    std::weak_ptr<Menu> weakMenu = menu;
    auto about = showAbout(menu);
    ASSERT_TRUE(shown(about));

    // The menu goes at once, as the "more" menu does once it has shown the overlay.
    menu.reset();
    EXPECT_TRUE(weakMenu.expired());
    ASSERT_TRUE(shown(about));
    tap(290, 102);
    EXPECT_TRUE(about.expired());

    // And the overlay ends while its menu lives on.
    menu = View::create<Menu>();
    about = showAbout(menu);
    tap(160, 470);
    EXPECT_TRUE(about.expired());
    EXPECT_EQ(menu.use_count(), 1);
}

}  // namespace
