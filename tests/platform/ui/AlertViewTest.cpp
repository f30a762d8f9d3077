/*
 * Drives alerts through show, tap and dismissal on a simulated clock, and checks what their
 * delegate hears, where their buttons lie and which touches they hold back. A logging delegate
 * turns each callback into a line of text, so a test can compare the whole sequence at once.
 * Alerts are answered either by a tap through input_ or by a dismissal in code, and the two leave
 * different logs.
 */
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "tests/support/UiTestSupport.h"

#include <gmock/gmock.h>

using namespace platform;
using ::testing::ElementsAre;

namespace {

class AlertLog : public AlertViewDelegate {
public:
    std::vector<std::string> log;
    void alertViewClickedButtonAtIndex(AlertView& a, int i) override
    {
        // The title is asked of the alert inside the callback, so the alert must still know its
        // buttons at that moment.
        log.push_back("clicked " + std::to_string(i) + " " + a.buttonTitleAtIndex(i));
    }
    void willPresentAlertView(AlertView&) override { log.push_back("willPresent"); }
    void didPresentAlertView(AlertView&) override { log.push_back("didPresent"); }
    void alertViewWillDismissWithButtonIndex(AlertView&, int i) override
    {
        log.push_back("willDismiss " + std::to_string(i));
    }
    void alertViewDidDismissWithButtonIndex(AlertView&, int i) override
    {
        log.push_back("didDismiss " + std::to_string(i));
    }
};

class AlertViewTest : public testsupport::UiTest {
protected:
    // Held by the fixture so that a test can let the delegate go while its alert is still up.
    std::shared_ptr<AlertLog> log_ = std::make_shared<AlertLog>();
};

TEST_F(AlertViewTest, AnAlertAnsweredByIndexTellsItsDelegateInOrder)
{
    auto alert = AlertView::withTitle("版本更新", "体验新感觉，请下载新版本", log_, "取消", {"确定"});
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    alert->show();
    alert.reset();  // the window keeps it while it shows
    // Time for the alert to finish appearing; didPresent is in the log only when the clock gets
    // this far.
    advance(0.3);
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1u);
    keepPng("alert-two-buttons");
    EXPECT_TRUE(input_->tapAlertButton(1));
    // The list is already empty here, before the clock moves on.
    EXPECT_TRUE(AlertView::visibleAlerts().empty());
    advance(0.3);
    EXPECT_THAT(log_->log, ElementsAre("willPresent", "didPresent", "clicked 1 确定", "willDismiss 1", "didDismiss 1"));
    // With no alert left to answer, the tap reports false.
    EXPECT_FALSE(input_->tapAlertButton(0));
    // Gone from the window.
    for (auto& v : window_->subviews())
        EXPECT_EQ(dynamic_cast<AlertView*>(v.get()), nullptr);
}

TEST_F(AlertViewTest, TwoButtonsSitSideBySideWithCancelOnTheLeftMoreAreStacked)
{
    auto two = AlertView::withTitle("提示", "您确定删除 读者 吗？", log_, "取消", {"确定"});
    two->show();
    // Index 0 is the cancel button and the others follow from 1, wherever they are drawn.
    auto cancel = *two->buttonFrameInWindow(0), ok = *two->buttonFrameInWindow(1);
    EXPECT_EQ(cancel.y(), ok.y());
    EXPECT_LT(cancel.x(), ok.x());
    // Dismissed without animation, so this alert is out of the way before the next one shows.
    two->dismissWithClickedButtonIndex(0, false);

    auto three = AlertView::withTitle("提示", std::nullopt, log_, "取消", {"一", "二"});
    three->show();
    auto c = *three->buttonFrameInWindow(0), a = *three->buttonFrameInWindow(1), b = *three->buttonFrameInWindow(2);
    // Stacked, the other buttons come first from the top and cancel goes last, although its index
    // is 0.
    EXPECT_EQ(a.x(), c.x());
    EXPECT_LT(a.y(), b.y());
    EXPECT_LT(b.y(), c.y());
    three->dismissWithClickedButtonIndex(0, false);

    auto one = AlertView::withTitle("提示", "搜索内容不能为空！", {}, "知道了");
    one->show();
    // A lone button is as wide as a stacked one, not half the box as in a pair.
    EXPECT_EQ(one->buttonFrameInWindow(0)->width(), a.width());
    EXPECT_TRUE(input_->tapAlertButton(0));
}

TEST_F(AlertViewTest, WhileShownItTakesEveryTouch)
{
    auto button = Button::withType(Button::Type::RoundedRect, {20, 60, 100, 44});
    int taps = 0;
    button->addAction([&](Control&) { ++taps; }, ControlEventTouchUpInside);
    window_->addSubview(button);
    auto alert = AlertView::withTitle("提示", "清理完毕", {}, "知道了");
    alert->show();
    advance(0.3);
    input_->tap(*button);
    EXPECT_EQ(taps, 0);
    render();
    // The screen behind is dimmed, the box is dark blue.
    EXPECT_LT(testsupport::red(pixel(5, 470)), 128);
    // The dimming has to be judged outside the box and the colour inside it. Comparing blue with
    // red leaves the exact shade free.
    Rect box = alert->boxFrame();
    uint32_t inside = pixel(box.midX(), box.minY() + 60);
    EXPECT_GT(testsupport::blue(inside), testsupport::red(inside));
    input_->tapAlertButton(0);
    advance(0.3);
    // The same tap now counts, which shows that it was the alert that stopped the first one and
    // not a badly placed button.
    input_->tap(*button);
    EXPECT_EQ(taps, 1);
}

TEST_F(AlertViewTest, DismissingInCodeDoesNotClickAndAGoneDelegateIsSkipped)
{
    auto alert = AlertView::withTitle("提示", "发送成功！", log_, "确定");
    alert->show();
    // Dismissed before the clock has moved, so the log has no didPresent; and with no button
    // tapped it has no "clicked" line either.
    alert->dismissWithClickedButtonIndex(0, true);
    advance(0.3);
    EXPECT_THAT(log_->log, ElementsAre("willPresent", "willDismiss 0", "didDismiss 0"));

    auto orphan = AlertView::withTitle("提示", "发送失败！", log_, "确定");
    orphan->show();
    // Drops the fixture's delegate while the alert shows; the tap must still close it with nobody
    // to tell.
    log_.reset();
    EXPECT_TRUE(input_->tapAlertButton(0));
    advance(0.3);
    EXPECT_TRUE(AlertView::visibleAlerts().empty());
}

}  // namespace
