/*
 * Drives the suggestion form with touches and keys against a test server, and checks the alert,
 * the request the server logged and what is left in the two fields. The fixture pushes a new form
 * before each test and empties the server's log, so counts cover only what the form sent. Most
 * tests fill the fields, send by the button or the return key, then pass through expectAlert,
 * which also closes the alert. Server switches, set before sending, delay or fail the answer, so
 * that the form can be seen between request and reply.
 */
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "storefront/SuggestionViewController.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Point;

// Serves both as the key of the server's switches and as the filter of its log, so a delay or an
// error set here is tied to this one call.
constexpr const char* kPath = "/suggestion/send/pelorareader_iphone";
// The form's view lies under the status bar and the navigation bar.
constexpr double kViewTop = 64;

class SuggestionViewControllerTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        launch();
        form_ = platform::ViewController::create<SuggestionViewController>("SuggestionViewController");
        navigation().pushViewController(form_, true);
        advance(0.5);
        window().layoutTree();
        // Whatever the launch requested is dropped, so a count of 1 later means one send by the
        // form.
        server_->log().clear();
    }

    void TearDown() override
    {
        // Visible alerts are found through a static call, so one left by a test that stopped early
        // could be taken by alert() for the next test's own.
        for (auto& alert : platform::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
        form_.reset();
        AppTest::TearDown();
    }

    platform::TextView& text() { return *form_->mTextView(); }
    platform::TextField& address() { return *form_->mTextField(); }
    platform::View& sendButton() { return *platform::views::withText(*form_->view(), "发送"); }
    bool keyboardShown() { return platform::Keyboard::isShown(window()); }

    // Fills the fields directly, without focus or keyboard. A test that depends on either has to
    // tap a field first.
    void write(const std::string& suggestion, const std::string& email)
    {
        text().setText(suggestion);
        address().setText(email);
    }

    // The alert the form shows, once it is up.
    std::shared_ptr<platform::AlertView> alert()
    {
        // A wait that runs out is not reported here: the list is then still empty and the caller
        // gets null.
        waitFor([] { return !platform::AlertView::visibleAlerts().empty(); });
        auto alerts = platform::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }

    // Also taps the only button and lets the alert go, since the next alert() would otherwise find
    // this one. A failed ASSERT leaves only this helper; the calling test runs on.
    void expectAlert(const std::string& message)
    {
        auto shown = alert();
        ASSERT_TRUE(shown) << message;
        EXPECT_EQ(shown->title(), "提示");
        EXPECT_EQ(shown->message(), message);
        ASSERT_EQ(shown->numberOfButtons(), 1);
        EXPECT_EQ(shown->buttonTitleAtIndex(0), "确定");
        ASSERT_TRUE(input().tapAlertButton(0));
        advance(0.5);
    }

    // An owning reference: tests that expect the form to be destroyed must reset it before they
    // leave the screen.
    std::shared_ptr<SuggestionViewController> form_;
};

TEST_F(SuggestionViewControllerTest, IsAFormUnderABackButtonAndItsTitle)
{
    EXPECT_FALSE(form_->viewLoadError()) << *form_->viewLoadError();
    EXPECT_EQ(form_->title(), "意见反馈");
    ASSERT_TRUE(form_->navigationItem().leftBarButtonItem());
    EXPECT_FALSE(form_->navigationItem().rightBarButtonItem());
    ASSERT_TRUE(form_->scrollView() && form_->mTextView() && form_->mTextField());
    EXPECT_EQ(form_->scrollView()->contentSize(), (platform::Size{320, 416 * 1.5}));
    EXPECT_EQ(form_->scrollView()->delegate().get(), static_cast<platform::ScrollViewDelegate*>(form_.get()));
    EXPECT_EQ(address().delegate().get(), static_cast<platform::TextFieldDelegate*>(form_.get()));
    ASSERT_EQ(form_->view()->gestureRecognizers().size(), 1u);
    // The recognizer covers the whole form, so it must let touches through, or a recognized tap
    // would cancel the touch meant for the button or a field.
    EXPECT_FALSE(form_->view()->gestureRecognizers()[0]->cancelsTouchesInView());
    render();
    keepPng("feedback");

    // Back to the settings screen's place.
    std::weak_ptr<SuggestionViewController> weak = form_;
    form_.reset();
    tapView(*navigation().navigationBar()->leftView());
    advance(0.5);
    EXPECT_EQ(navigation().viewControllers().size(), 1u);
    EXPECT_TRUE(weak.expired());
}

TEST_F(SuggestionViewControllerTest, AnEmptyTextOrAddressIsRefusedAndNothingIsSent)
{
    struct Case {
        const char* suggestion;
        const char* email;
        bool sent;
    };
    const Case cases[] = {
        {"", "", false},
        {"很好看", "", false},
        {"", "reader@example.com", false},
        // Blanks count as written.
        {"  ", " ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.suggestion) + "|" + c.email);
        // Cleared for each row, so the counts below belong to this row alone.
        server_->log().clear();
        write(c.suggestion, c.email);
        tapView(sendButton());
        if (c.sent) {
            expectAlert("发送成功！");
            EXPECT_EQ(server_->log().count(kPath), 1u);
        } else {
            expectAlert("请不要留空！");
            // Gives a call sent by mistake time to reach the log, without which a count of zero
            // would prove little.
            settle();
            EXPECT_EQ(server_->log().count(kPath), 0u);
            EXPECT_FALSE(form_->sugSendInterface());
            // Nothing the user wrote is touched.
            EXPECT_EQ(text().text(), c.suggestion);
            EXPECT_EQ(address().text(), c.email);
        }
    }
}

TEST_F(SuggestionViewControllerTest, WhatTheUserTypesIsSentEncodedAndClearedOnlyOnSuccess)
{
    // The answer is held back a moment, so that the form is seen before it comes.
    server_->switches().setDelay(1, kPath);
    tapView(text());
    EXPECT_TRUE(keyboardShown());
    input().typeText("排版很好 & 谢谢");
    tapView(address());
    advance(0.5);
    EXPECT_EQ(form_->scrollView()->contentOffset(), (Point{0, SuggestionViewController::AddressEditingOffset}));
    input().typeText("reader@example.com");
    render();
    keepPng("feedback-editing");
    tapView(sendButton());
    // Until the answer comes, the text stays in the form.
    EXPECT_EQ(text().text(), "排版很好 & 谢谢");
    EXPECT_EQ(address().text(), "reader@example.com");
    ASSERT_TRUE(form_->sugSendInterface());

    expectAlert("发送成功！");
    auto sent = server_->log().last(kPath);
    ASSERT_TRUE(sent);
    // The suggestion travels twice, as a header and as a parameter. The address is read raw to
    // show the encoding itself: "@" goes out as %40.
    EXPECT_EQ(sent->header("suggestion"), "排版很好 & 谢谢");
    EXPECT_EQ(sent->param("suggestion"), "排版很好 & 谢谢");
    EXPECT_EQ(sent->rawParam("sugemail"), "reader%40example.com");
    EXPECT_EQ(text().text(), "");
    EXPECT_EQ(address().text(), "");
    EXPECT_FALSE(keyboardShown());
    EXPECT_EQ(form_->scrollView()->contentOffset(), (Point{0, 0}));
}

TEST_F(SuggestionViewControllerTest, AFailedSendSaysSoAndLosesNothing)
{
    server_->switches().setServerError(true, kPath);
    // Editing the address scrolls the form first; without this the offset check below would have
    // nothing to tell apart.
    tapView(address());
    advance(0.5);
    write("字太小了", "reader@example.com");
    tapView(sendButton());
    expectAlert("发送失败！");
    EXPECT_EQ(server_->log().count(kPath), 1u);
    EXPECT_EQ(text().text(), "字太小了");
    EXPECT_EQ(address().text(), "reader@example.com");
    EXPECT_FALSE(keyboardShown());
    // The form stays where it was.
    EXPECT_EQ(form_->scrollView()->contentOffset(), (Point{0, SuggestionViewController::AddressEditingOffset}));

    // The same text goes again once the server is back.
    server_->switches().setServerError(false, kPath);
    tapView(sendButton());
    expectAlert("发送成功！");
    EXPECT_EQ(server_->log().last(kPath)->param("suggestion"), "字太小了");
    EXPECT_EQ(text().text(), "");
}

TEST_F(SuggestionViewControllerTest, TextTypedWhileTheCallIsOnItsWayStays)
{
    server_->switches().setDelay(0.5, kPath);
    write("第一句", "reader@example.com");
    tapView(sendButton());
    // Changed after the request has left but before the delayed answer, so the field no longer
    // holds what was sent.
    text().setText("第一句，还有第二句");
    expectAlert("发送成功！");
    EXPECT_EQ(text().text(), "第一句，还有第二句");
    // The fields are treated separately: the edited text stays, while the address, unchanged since
    // sending, is emptied.
    EXPECT_EQ(address().text(), "");
}

TEST_F(SuggestionViewControllerTest, TheReturnKeyOfTheAddressSends)
{
    tapView(address());
    advance(0.5);
    // The address keeps the focus while both fields are filled, so the return key pressed next is
    // the address's.
    write("能加夜间模式吗", "reader@example.com");
    input().press(platform::Key::Return);
    expectAlert("发送成功！");
    EXPECT_EQ(server_->log().count(kPath), 1u);

    // With an empty text the return key only warns.
    tapView(address());
    input().typeText("x@y.z");
    input().press(platform::Key::Return);
    expectAlert("请不要留空！");
    // Still the 1 from the first send: the refused attempt added nothing.
    EXPECT_EQ(server_->log().count(kPath), 1u);
}

TEST_F(SuggestionViewControllerTest, OnlyATapNearTheTopHidesTheKeyboard)
{
    tapView(text());
    ASSERT_TRUE(keyboardShown());
    // The address label, 152 points down the form: below the line, above the keyboard.
    tap(250, kViewTop + 162);
    EXPECT_TRUE(keyboardShown());
    EXPECT_TRUE(text().isEditing());
    // The question's label, 12 points down.
    tap(250, kViewTop + 22);
    EXPECT_FALSE(keyboardShown());
    EXPECT_FALSE(text().isEditing());

    // The address, scrolled up: a tap at 146 points still counts, at 148 not.
    tapView(address());
    advance(0.5);
    ASSERT_TRUE(address().isEditing());
    // The tap that must not count comes first, because the one at 146 ends the editing. Together
    // they place the limit between 146 and 148 points below the top of the view.
    tap(8, kViewTop + 148);
    EXPECT_TRUE(address().isEditing());
    tap(8, kViewTop + 146);
    EXPECT_FALSE(address().isEditing());
    EXPECT_FALSE(keyboardShown());
}

TEST_F(SuggestionViewControllerTest, LeavingWhileTheCallIsOnItsWayHearsNoAnswer)
{
    server_->switches().setDelay(0.5, kPath);
    write("再见", "reader@example.com");
    tapView(sendButton());
    // Held weakly, like the form below, so that the test itself keeps neither alive.
    std::weak_ptr<SuggestionSendInterface> call = form_->sugSendInterface();
    ASSERT_FALSE(call.expired());
    std::weak_ptr<SuggestionViewController> weak = form_;
    form_.reset();
    navigation().popViewControllerAnimated(false);
    advance(0.5);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(call.expired());
    // Runs well past the 0.5 delay, so an answer that still reached the form would have raised its
    // alert by now.
    settle(1.0);
    EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
}

}  // namespace
