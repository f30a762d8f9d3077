/*
 * Exercises the search screen as a user reaches it, from the main bar's search button: the text
 * field in the bar, the sphere of tags, the blank keyword alert and the ways to a results screen.
 * A search can start from a touched tag, the bar's button or the keyboard's search key, and the
 * tests follow the keyword from there to the results screen and, in some, on to the server's log.
 * Touch points on the sphere are looked up at run time, because the tags move and overlap.
 * Keyboard focus carries over from step to step, so the order of taps and typing matters.
 */
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "storefront/MainViewController.h"
#include "storefront/SearchDetailViewController.h"
#include "storefront/SearchViewController.h"
#include "storefront/TagSphereView.h"
#include "tests/support/AppTestSupport.h"
#include "tools/catalogue-server/SampleCatalogue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr const char* kTagsPath = "/pelorareader/magazine2/search_tags";
// This path is also the beginning of kTagsPath, so log entries have to be compared with it in
// full.
constexpr const char* kSearchPath = "/pelorareader/magazine2/search";
// Window points: the main bar's search button; the search screen's back and search buttons.
constexpr Point kMainSearchButton{214 + 22, 20 + 22};
constexpr Point kBackButton{5 + 22, 20 + 22};
constexpr Point kSearchButton{320 - 5 - 22, 20 + 22};

// The function only judges the text. Spaces around real characters do not make a keyword blank,
// and a full-width space counts as blank just as an ordinary one does.
TEST(SearchKeyword, IsSearchedWhenItHasMoreThanSpacesAndLineEnds)
{
    struct Case {
        const char* text;
        bool searched;
    };
    const Case cases[] = {
        {"", false},
        {" ", false},
        {"   ", false},
        {"\n", false},
        {" \t\r\n ", false},
        {"\u3000", false},        // a full-width space
        {" \u3000\u3000 ", false},
        {"abc", true},
        {" abc ", true},
        {"时装", true},
        {"\u3000时装\u3000", true},
        {"a b", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchViewController::isSearchableKeyword(c.text), c.searched) << '"' << c.text << '"';
}

class SearchViewControllerTest : public testsupport::AppTest {
protected:
    // Dismisses alerts that a test left open, for instance when an ASSERT ended it early, before
    // the base class takes the app down.
    void TearDown() override
    {
        for (auto& alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        AppTest::TearDown();
    }

    // The search screen as the main screen's search button opens it; with the sphere when `withTags`.
    std::shared_ptr<SearchViewController> openSearch(bool withTags = true)
    {
        tap(kMainSearchButton.x, kMainSearchButton.y);
        auto search = top<SearchViewController>();
        EXPECT_TRUE(search);
        if (!search)
            return nullptr;
        // With tags, the wait ends when the sphere has been built. Without them no sphere will
        // ever come, so the request's appearance in the server's log is the sign instead.
        auto arrived = [&] { return withTags ? search->sTagSphereView() != nullptr : server_->log().count(kTagsPath) > 0; };
        EXPECT_TRUE(waitFor(arrived));
        settle();
        return search;
    }
    bool keyboardShown() const { return Keyboard::isShown(window()); }

    // A point of the window where the sphere itself, and no tag, is under the finger.
    std::optional<Point> bareSpotOf(const TagSphereView& sphere) const
    {
        // Tries a grid with steps of 4 points, at most 75 by 50 points on a sphere of 300 by 200,
        // and returns the first hit from the top left. Points down to y = 64 are skipped, as the
        // bars lie there. Requiring the hit to be the sphere itself rules out spots covered by a
        // tag. An empty result means that the tags left no such spot.
        Rect b = sphere.bounds();
        for (double y = b.minY() + 2; y < b.maxY(); y += 4) {
            for (double x = b.minX() + 2; x < b.maxX(); x += 4) {
                Point p = sphere.convertPointToView({x, y}, nullptr);
                if (p.y > 64 && window().hitTest(p, nullptr) == &sphere)
                    return p;
            }
        }
        return std::nullopt;
    }
    // The nearest tag: the one drawn at the front.
    static std::shared_ptr<Button> frontTag(const SearchViewController& search)
    {
        // The greatest zPosition wins, and on a tie the earlier button is kept. The result is null
        // when there are no tags, so callers that dereference it need a filled sphere.
        std::shared_ptr<Button> front;
        for (const auto& b : search.btns())
            if (!front || b->layer().zPosition() > front->layer().zPosition())
                front = b;
        return front;
    }
    std::vector<catalogue::LoggedRequest> searches() const
    {
        std::vector<catalogue::LoggedRequest> found;
        for (auto& r : server_->log().entries(kSearchPath))
            if (r.path == kSearchPath)
                found.push_back(r);
        return found;
    }
};

TEST_F(SearchViewControllerTest, ShowsTheFieldInTheBarAndTheTagsOnTheSphereWithTheKeyboardUp)
{
    launch();
    auto search = openSearch();
    ASSERT_TRUE(search);
    EXPECT_EQ(search->nibName(), "SearchViewController");

    // The bar: back, the field, search.
    auto& item = search->navigationItem();
    ASSERT_TRUE(item.leftBarButtonItem() && item.rightBarButtonItem());
    EXPECT_EQ(item.leftBarButtonItem()->customView()->frame().size, (Size{44, 44}));
    EXPECT_EQ(item.rightBarButtonItem()->customView()->frame().size, (Size{44, 44}));
    const auto& field = search->searchContentTextfield();
    ASSERT_TRUE(field);
    // The title view is the very same field object, not a copy, so tapping or typing in the bar
    // acts on searchContentTextfield().
    EXPECT_EQ(item.titleView(), field);
    EXPECT_EQ(field->frame().size, (Size{220, 28}));
    EXPECT_EQ(field->placeholder(), "Search");
    EXPECT_EQ(field->returnKeyType(), ReturnKeyType::Search);
    EXPECT_EQ(field->clearButtonMode(), TextField::ViewMode::WhileEditing);
    EXPECT_TRUE(field->clearsOnBeginEditing());
    EXPECT_EQ(field->layer().cornerRadius(), 5);

    // One button a tag, in the server's order, on a sphere of the screen's frame.
    const auto& sphere = search->sTagSphereView();
    ASSERT_TRUE(sphere);
    // The sphere begins 40 points above the top of the screen's view, so part of it lies under the
    // bar.
    EXPECT_EQ(sphere->frame(), (Rect{6, -40, 300, 200}));
    EXPECT_EQ(sphere->superview(), search->view().get());
    const auto& tags = server_->server().catalogue().tags();
    ASSERT_EQ(search->btns().size(), tags.size());
    ASSERT_EQ(search->searchArray().size(), tags.size());
    // One index links four things: the server's tag, the button's title, its tag() number and its
    // place among the sphere's subviews.
    for (size_t i = 0; i < tags.size(); ++i) {
        const auto& button = search->btns()[i];
        EXPECT_EQ(button->titleForState(ControlStateNormal), tags[i]);
        EXPECT_EQ(button->bounds().size, (Size{120, 50}));
        EXPECT_EQ(button->tag(), static_cast<int>(i));
        EXPECT_EQ(sphere->subviews()[i], button);
    }
    EXPECT_EQ(server_->log().count(kTagsPath), 1u);
    // Focus is there at once, but the keyboard is checked only after half a second has passed.
    EXPECT_TRUE(field->isFirstResponder());
    advance(0.5);
    EXPECT_TRUE(keyboardShown());

    render();
    keepPng("search-sphere");
    // The front tag draws over the others in its ink (not the paper).
    auto front = frontTag(*search);
    Point at = front->convertPointToView({front->bounds().width() / 2, front->bounds().height() / 2}, nullptr);
    // Subviews stand in the server's order, so the hit at this point must follow zPosition and not
    // the order in which the buttons were added.
    EXPECT_EQ(window().hitTest(at, nullptr), front.get());
}

TEST_F(SearchViewControllerTest, ADragOnTheSphereTurnsTheTags)
{
    launch();
    auto search = openSearch();
    ASSERT_TRUE(search);
    const auto& sphere = search->sTagSphereView();
    auto start = bareSpotOf(*sphere);
    ASSERT_TRUE(start) << "no bare spot on the sphere to drag from";
    // This is a copy of the positions; a reference would change along with the sphere, and the
    // comparison would always find them equal.
    auto before = sphere->pointMap();
    // The drag runs 120 points towards the farther side so that it stays inside the 320 wide
    // window: from x = 100 it goes to 220, from 200 to 80.
    Point to{start->x < 160 ? start->x + 120 : start->x - 120, start->y};
    input().drag(*start, to, 0.5, 40);
    advance(0.5);
    EXPECT_NE(sphere->pointMap(), before);
    EXPECT_EQ(top<SearchViewController>(), search);  // a drag from a bare spot opens nothing
    render();
    keepPng("search-sphere-turned");
}

TEST_F(SearchViewControllerTest, TouchingATagOpensItsResultsBeforeTheFingerLifts)
{
    launch();
    auto search = openSearch();
    ASSERT_TRUE(search);
    auto front = frontTag(*search);
    Point at = front->convertPointToView({front->bounds().width() / 2, front->bounds().height() / 2}, nullptr);
    input().down(1, at);
    // Only the touch down has been sent so far, so the results screen must have been opened by
    // that alone.
    auto results = top<SearchDetailViewController>();
    ASSERT_TRUE(results);
    EXPECT_EQ(results->titleKey(), front->titleForState(ControlStateNormal));
    EXPECT_EQ(results->nibName(), "SearchDetailViewController");
    input().up(1, at);
    advance(1);
    ASSERT_TRUE(waitFor([&] { return !results->isLoading(); }));
    // Copied by value, because searches() returns a temporary vector and a reference into it would
    // dangle.
    auto last = searches().back();
    EXPECT_EQ(last.param("kw"), front->titleForState(ControlStateNormal));
    EXPECT_FALSE(keyboardShown());  // the search screen has gone, and its keyboard with it
}

TEST_F(SearchViewControllerTest, ATapOnTheSphereClosesTheKeyboardAndATagStillOpens)
{
    launch();
    auto search = openSearch();
    ASSERT_TRUE(search);
    advance(0.5);
    ASSERT_TRUE(keyboardShown());
    auto bare = bareSpotOf(*search->sTagSphereView());
    ASSERT_TRUE(bare);
    tap(bare->x, bare->y);
    // The tap takes focus from the field but opens nothing, which separates a touch on the bare
    // sphere from one on a tag.
    EXPECT_FALSE(search->searchContentTextfield()->isFirstResponder());
    EXPECT_FALSE(keyboardShown());
    EXPECT_EQ(top<SearchViewController>(), search);

    // The keyboard again, then a tag: it opens.
    tapView(*search->searchContentTextfield());
    ASSERT_TRUE(keyboardShown());
    tapView(*frontTag(*search));
    EXPECT_TRUE(top<SearchDetailViewController>());
}

TEST_F(SearchViewControllerTest, ABlankKeywordShowsTheAlertAndPushesNothing)
{
    launch();
    auto search = openSearch();
    ASSERT_TRUE(search);
    // Spaces, a full-width space and a line end; by the bar's button and by the keyboard's search key.
    for (const char* typed : {"", "   ", "\u3000 \u3000"}) {
        for (bool byKeyboard : {false, true}) {
            auto& field = *search->searchContentTextfield();
            field.setText(typed);
            if (byKeyboard)
                input().press(Key::Return);
            else
                tap(kSearchButton.x, kSearchButton.y);
            advance(0.5);
            auto alerts = AlertView::visibleAlerts();
            ASSERT_EQ(alerts.size(), 1u) << '"' << typed << '"';
            EXPECT_EQ(alerts[0]->title(), "提示");
            EXPECT_EQ(alerts[0]->message(), "搜索内容不能为空！");
            ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
            EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "知道了");
            // The screen keeps the blank text exactly as typed, without trimming it.
            EXPECT_EQ(search->str(), typed);
            EXPECT_EQ(top<SearchViewController>(), search);
            EXPECT_TRUE(field.isFirstResponder()) << "the keyboard stays";
            // The alert has to be closed in each round, or the next one would find more than a
            // single alert, and TearDown would be left to remove it.
            ASSERT_TRUE(input().tapAlertButton(0));
            advance(0.5);
        }
    }
    // Checked after all six rounds, so none of them may have sent a request.
    EXPECT_TRUE(searches().empty());
}

TEST_F(SearchViewControllerTest, AKeywordIsSearchedAsTypedAndTheKeyboardCloses)
{
    launch();
    auto search = openSearch();
    ASSERT_TRUE(search);
    // No tap on the field is needed, as it already has the focus when the screen opens.
    input().typeText(" 时装 ");
    EXPECT_EQ(search->searchContentTextfield()->text(), " 时装 ");
    input().press(Key::Return);
    auto results = top<SearchDetailViewController>();
    ASSERT_TRUE(results);
    EXPECT_EQ(results->titleKey(), " 时装 ");
    EXPECT_FALSE(search->searchContentTextfield()->isFirstResponder());
    advance(1);
    ASSERT_TRUE(waitFor([&] { return !results->isLoading(); }));
    ASSERT_FALSE(searches().empty());
    EXPECT_EQ(searches().back().param("kw"), " 时装 ");
    // The raw form shows the spaces sent as %20, not as plus signs, and each Chinese character as
    // its three UTF-8 bytes, for example E6 97 B6 for the first.
    EXPECT_EQ(searches().back().rawParam("kw"), "%20%E6%97%B6%E8%A3%85%20");

    // Back on the search screen, the bar's button searches too.
    navigation().popViewControllerAnimated(false);
    advance(0.5);
    // Tapping the field starts editing afresh, which clears the earlier keyword; otherwise the new
    // text would be added to the old one.
    tapView(*search->searchContentTextfield());
    input().typeText("数码");
    tap(kSearchButton.x, kSearchButton.y);
    results = top<SearchDetailViewController>();
    ASSERT_TRUE(results);
    EXPECT_EQ(results->titleKey(), "数码");
}

TEST_F(SearchViewControllerTest, TheBackButtonClosesTheKeyboardAndGoesBack)
{
    launch();
    auto search = openSearch();
    ASSERT_TRUE(search);
    advance(0.5);
    ASSERT_TRUE(keyboardShown());
    std::weak_ptr<SearchViewController> gone = search;
    // With the local reference gone, expiry after the back button shows that neither the sphere
    // nor the keyboard still holds the screen.
    search.reset();
    tap(kBackButton.x, kBackButton.y);
    advance(0.5);
    EXPECT_TRUE(top<MainViewController>());
    EXPECT_FALSE(keyboardShown());
    EXPECT_TRUE(gone.expired());
}

TEST_F(SearchViewControllerTest, WithoutTagsTheFieldStillSearches)
{
    // The error applies to the tags' path alone, so searches are still answered as usual.
    server_->switches().setServerError(true, kTagsPath);
    launch();
    auto search = openSearch(false);
    ASSERT_TRUE(search);
    EXPECT_FALSE(search->sTagSphereView());
    EXPECT_TRUE(search->btns().empty());
    render();
    keepPng("search-no-tags");
    tapView(*search->searchContentTextfield());
    input().typeText("旅行");
    input().press(Key::Return);
    auto results = top<SearchDetailViewController>();
    ASSERT_TRUE(results);
    EXPECT_EQ(results->titleKey(), "旅行");
}

TEST_F(SearchViewControllerTest, AScreenGoneBeforeItsTagsCameIsNotTold)
{
    server_->switches().setDelay(0.5, kTagsPath);
    launch();
    // The tap is made directly, since openSearch() would wait for the very tags this test holds
    // back.
    tap(kMainSearchButton.x, kMainSearchButton.y);
    std::weak_ptr<SearchViewController> search = top<SearchViewController>();
    ASSERT_FALSE(search.expired());
    navigation().popViewControllerAnimated(false);
    advance(0.5);
    EXPECT_TRUE(search.expired());
    settle(1.0);  // the answer arrives for nobody
    EXPECT_TRUE(top<MainViewController>());
}

}  // namespace
