// Start: the launch picture slides away, the home page's slides turn on
// their own and under a finger, and the tab strip moves between the five
// pages by taps and by drags of the pager.
#include "platform/core/Sandbox.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "storefront/CycleScrollView.h"
#include "storefront/MagazineSelectionView.h"
#include "storefront/MainViewController.h"
#include "tests/journeys/JourneyTest.h"

#include <gtest/gtest.h>

namespace journey {
namespace {

using platform::Point;

class StartJourney : public JourneyTest {
protected:
    std::string caption() const { return home()->lunboScrollView()->titleLabel()->text(); }
    std::string introOf(int slide) const { return home()->arraySlider()[static_cast<size_t>(slide)]->intro.value_or(""); }
    int slide() const { return home()->lunboScrollView()->currentPage(); }
    // The strip follows the pager: the current tab in the middle, marked.
    void expectStripOn(int page)
    {
        auto& strip = *mainScreen()->topScrolllView();
        EXPECT_EQ(strip.contentOffset().x, MainViewController::tabWidth(320) * page) << page;
        for (int p = 0; p < MainViewController::PageCount; ++p)
            EXPECT_EQ(strip.viewWithTag(MainViewController::FirstIndicatorTag + p)->isHidden(), p != page) << p;
    }
};

TEST_F(StartJourney, Start)
{
    start();
    // The launch picture covers everything at first.
    const auto& cover = app().picView();
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->presentationFrame().y(), 0);
    EXPECT_EQ(window().subviews().back(), cover);
    shot("launch-picture");
    auto launchPicture = platform::Image::fromFile(*platform::Bundle::main().pathForResource("Default@2x", "png"));
    ASSERT_TRUE(launchPicture);
    EXPECT_EQ(pixel(160, 100), launchPicture->pixel(320, 200));

    // It waits four seconds, then slides up and away in 0.7 s.
    advance(3.9);
    EXPECT_EQ(cover->presentationFrame().y(), 0);
    advance(0.45);
    EXPECT_LT(cover->presentationFrame().y(), 0);
    EXPECT_GT(cover->presentationFrame().y(), -480);
    shot("launch-picture-sliding");
    advance(0.45);
    EXPECT_EQ(cover->presentationFrame().y(), -480);
    settle();

    // The home page, with its slides.
    EXPECT_EQ(currentPage(), MainViewController::HomePage);
    expectStripOn(MainViewController::HomePage);
    ASSERT_TRUE(waitFor([&] { return home()->lunboScrollView() && !home()->arrayRecommender().empty(); }));
    ASSERT_GE(home()->arraySlider().size(), 3u);
    const int first = slide();
    EXPECT_EQ(caption(), introOf(first));
    shot("home");

    // The slides turn on their own every five seconds.
    const int count = static_cast<int>(home()->arraySlider().size());
    ASSERT_TRUE(waitFor([&] { advance(0.5); return slide() != first; }, 10));
    EXPECT_EQ(slide(), (first + 1) % count);
    EXPECT_EQ(caption(), introOf(slide()));
    shot("home-next-slide");

    // And under a finger, back the other way.
    const auto& carousel = *home()->lunboScrollView();
    Point middle = platform::SyntheticInput::centreOf(carousel);
    swipe({middle.x - 120, middle.y}, {middle.x + 120, middle.y});
    EXPECT_EQ(slide(), first);
    EXPECT_EQ(caption(), introOf(first));

    // The tabs: each neighbour in turn, to the favourites and back to the apps.
    const char* pageNames[] = {"apps", "categories", "home", "shelf", "favourites"};
    for (int page : {3, 4, 3, 2, 1, 0}) {
        goToPage(page);
        expectStripOn(page);
        if (page != MainViewController::HomePage && shots_ < 12)
            shot(std::string("page-") + pageNames[page]);
    }

    // Drags of the pager move the strip too, a page a fling.
    const double y = kPagesTop + 200;
    for (int page : {1, 2}) {
        swipe({280, y}, {40, y});
        EXPECT_EQ(currentPage(), page);
        expectStripOn(page);
    }
    swipe({40, y}, {280, y});
    EXPECT_EQ(currentPage(), 1);
    expectStripOn(1);
}

}  // namespace
}  // namespace journey
