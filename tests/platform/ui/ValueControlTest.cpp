/*
 * Drives a switch and a slider with simulated touches and checks value, knob and value-changed
 * events against each other. A control must be in the window before input_ can reach it, and the
 * listeners go on before the first gesture so that no event is missed. Steps build on each other:
 * a drag starts from where the previous one left the knob, and event counts run on until they are
 * cleared.
 */
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "tests/support/UiTestSupport.h"

#include <cmath>

using namespace platform;

namespace {

class ValueControlTest : public testsupport::UiTest {};

TEST_F(ValueControlTest, ATapTurnsASwitchOverAndADragSetsIt)
{
    // The 10 by 10 asked for is not kept; the switch takes its own fixed size.
    auto toggle = View::create<Switch>({200, 100, 10, 10});
    EXPECT_EQ(toggle->frame().size, (Size{Switch::kWidth, Switch::kHeight}));
    int changes = 0;
    toggle->addAction([&](Control&) { ++changes; }, ControlEventValueChanged);
    window_->addSubview(toggle);
    input_->tap(*toggle);
    EXPECT_TRUE(toggle->isOn());
    // The knob is compared with exactly 1, so its slide needs time to finish first.
    advance(0.3);
    EXPECT_EQ(toggle->knobPosition(), 1);
    // Dragged towards off but let go on the on side: it stays on.
    input_->drag({270, 113}, {255, 113}, 0.2, 5);
    EXPECT_TRUE(toggle->isOn());
    input_->drag({270, 113}, {205, 113}, 0.2, 5);
    EXPECT_FALSE(toggle->isOn());
    // The tap and the last drag count one each; the drag that ended on the on side adds none.
    EXPECT_EQ(changes, 2);
    toggle->setOn(true);
    EXPECT_EQ(changes, 2);  // set in code: no event
}

TEST_F(ValueControlTest, ASliderFollowsItsKnobBetweenItsEnds)
{
    auto slider = View::create<Slider>({20, 200, 280, Slider::kHeight});
    slider->setMinimumValue(10);
    slider->setMaximumValue(32);
    slider->setValue(17);
    std::vector<double> values;
    slider->addAction([&](Control& c) { values.push_back(static_cast<Slider&>(c).value()); }, ControlEventValueChanged);
    window_->addSubview(slider);
    Rect thumb = slider->thumbRectForValue(17);
    Point grab = slider->convertPointToView(thumb.center(), nullptr);
    // 400 points is more than the slider's whole width of 280, so the value has to stop at the
    // maximum.
    input_->drag(grab, {grab.x + 400, grab.y}, 0.3, 10);
    EXPECT_EQ(slider->value(), 32);
    EXPECT_GT(values.size(), 3u);
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_GE(values[i], values[i - 1]);
    // Halfway along the track is halfway between the ends.
    thumb = slider->thumbRectForValue(32);
    grab = slider->convertPointToView(thumb.center(), nullptr);
    // The knob stays inside the frame, so its centre travels the width less one knob. Half of that
    // back from 32 is 32 - 22 / 2 = 21.
    double travel = 280 - thumb.width();
    input_->drag(grab, {grab.x - travel / 2, grab.y}, 0.3, 10);
    EXPECT_NEAR(slider->value(), 21, 0.05);
    // The value may land on either side of 21: 20.97 truncates to 20 and 21.02 to 21, and both
    // pass.
    EXPECT_EQ(static_cast<int>(std::trunc(slider->value())), 20 + (slider->value() >= 21 ? 1 : 0));
    // A tap on the track away from the knob moves nothing.
    values.clear();
    // This is 10 points into the slider, while the knob rests near its middle.
    input_->tap({30, 200 + Slider::kHeight / 2});
    EXPECT_TRUE(values.empty());
    // Not continuous: one event when let go.
    slider->setContinuous(false);
    thumb = slider->thumbRectForValue(slider->value());
    grab = slider->convertPointToView(thumb.center(), nullptr);
    input_->drag(grab, {grab.x - 500, grab.y}, 0.3, 10);
    // The list was cleared and the tap added nothing, so the one event belongs to this drag,
    // despite its many moves.
    EXPECT_EQ(values.size(), 1u);
    EXPECT_EQ(slider->value(), 10);
}

}  // namespace
