/*
 * Drives text fields, text views and the on-screen keyboard through simulated taps, keys and typed
 * text, and checks the delegate calls, keyboard notifications and resulting text. The fixture
 * records both kinds of message in lists that tests compare in order, and simulated time has to be
 * advanced before the keyboard reports that it has finished showing or hiding. Two tests need no
 * window: one for the editing model, which counts in UTF-8 bytes, and one for link detection. The
 * last tests render text views and check line spacing, link boxes and link taps.
 */
#include "platform/core/NotificationCenter.h"
#include "platform/core/UrlOpener.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/support/UiTestSupport.h"

#include <gmock/gmock.h>

using namespace platform;
using ::testing::ElementsAre;

namespace {

// Answers with its two flags and notes the question before answering, so refused attempts show up
// too. Proposed text changes go to their own list, which keeps the order checks on log free of
// typing.
class FieldLog : public TextFieldDelegate {
public:
    std::vector<std::string> log;
    bool allowBegin = true;
    bool allowChange = true;
    std::vector<std::pair<TextRange, std::string>> changes;

    bool textFieldShouldBeginEditing(TextField&) override
    {
        log.push_back("shouldBegin");
        return allowBegin;
    }
    void textFieldDidBeginEditing(TextField&) override { log.push_back("didBegin"); }
    bool textFieldShouldEndEditing(TextField&) override
    {
        log.push_back("shouldEnd");
        return true;
    }
    void textFieldDidEndEditing(TextField&) override { log.push_back("didEnd"); }
    // The range counts bytes of UTF-8, not characters, and an empty replacement stands for a
    // deletion.
    bool textFieldShouldChangeCharactersInRange(TextField&, TextRange range, const std::string& with) override
    {
        changes.push_back({range, with});
        return allowChange;
    }
    // The text is noted as it stands at the moment of the question, which shows that Return has
    // not altered it.
    bool textFieldShouldReturn(TextField& field) override
    {
        log.push_back("shouldReturn " + field.text());
        return true;
    }
};

class TextInputTest : public testsupport::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // One handler records the four notifications in a single list, so their order across show
        // and hide can be checked.
        for (const char* name : {KeyboardWillShowNotification, KeyboardDidShowNotification,
                 KeyboardWillHideNotification, KeyboardDidHideNotification})
            observations_.push_back(NotificationCenter::defaultCenter().addObserver(name, [this](const Notification& n) {
                keyboard_.push_back(n.name);
                // The lookup gives null when a notification carries no end frame, so the list of
                // frames can be shorter than the list of names.
                if (auto* end = n.value<Rect>(KeyboardFrameEndUserInfoKey))
                    ends_.push_back(*end);
            }));
    }
    std::shared_ptr<TextField> addField(const Rect& frame)
    {
        auto field = View::create<TextField>(frame);
        field->setBorderStyle(TextField::BorderStyle::RoundedRect);
        field->setDelegate(log_);
        window_->addSubview(field);
        return field;
    }

    std::shared_ptr<FieldLog> log_ = std::make_shared<FieldLog>();
    std::vector<Subscription> observations_;
    std::vector<std::string> keyboard_;
    std::vector<Rect> ends_;
};

TEST_F(TextInputTest, ATappedFieldTakesTheKeyboardAndTypedText)
{
    auto field = addField({20, 100, 280, 31});
    field->setReturnKeyType(ReturnKeyType::Search);
    input_->tap(*field);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());
    EXPECT_THAT(log_->log, ElementsAre("shouldBegin", "didBegin"));
    ASSERT_NE(Keyboard::of(*window_), nullptr);
    EXPECT_EQ(Keyboard::of(*window_)->returnKeyType(), ReturnKeyType::Search);
    advance(0.5);
    // The second notification belongs to the end of the slide, so the clock has to move before it
    // is expected.
    EXPECT_THAT(keyboard_, ElementsAre(KeyboardWillShowNotification, KeyboardDidShowNotification));
    // The window is 480 high and the keyboard 216, which puts its top at 264.
    EXPECT_EQ(ends_.front(), (Rect{0, 480 - 216, 320, 216}));
    EXPECT_EQ(Keyboard::of(*window_)->frame(), (Rect{0, 264, 320, 216}));

    // Typed text, the input method's composition, and deleting.
    input_->typeText("读者");
    // Text under composition is shown but not yet part of text(), and the next typed text takes
    // its place.
    window_->sendMarkedText("wenzhai", 7);
    EXPECT_EQ(field->text(), "读者");
    EXPECT_EQ(field->markedText(), "wenzhai");
    input_->typeText("文摘");
    EXPECT_EQ(field->markedText(), "");
    input_->press(Key::Backspace);
    EXPECT_EQ(field->text(), "读者文");
    // Each of the four characters takes three bytes, so the last one starts at byte 9 and is
    // removed whole by one key press.
    EXPECT_EQ(log_->changes.back().first, (TextRange{9, 3}));
    EXPECT_EQ(log_->changes.back().second, "");
}

TEST_F(TextInputTest, ReturnAsksTheDelegateAndEndsEditingWhenSomethingListens)
{
    auto field = addField({20, 100, 280, 31});
    input_->tap(*field);
    advance(0.5);
    input_->typeText("abc");
    input_->press(Key::Return);
    EXPECT_EQ(field->text(), "abc");
    EXPECT_TRUE(field->isFirstResponder());  // nobody listens to editing-did-end-on-exit
    int exits = 0;
    // From here on the event has a listener, and that alone makes the next Return end editing; the
    // delegate gives the same answer both times.
    field->addAction([&](Control&) { ++exits; }, ControlEventEditingDidEndOnExit);
    input_->press(Key::Return);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_THAT(log_->log, ElementsAre("shouldBegin", "didBegin", "shouldReturn abc", "shouldReturn abc", "shouldEnd",
                               "didEnd"));
    advance(0.5);
    EXPECT_THAT(keyboard_, ElementsAre(KeyboardWillShowNotification, KeyboardDidShowNotification,
                               KeyboardWillHideNotification, KeyboardDidHideNotification));
    // At its end position the keyboard keeps its size but starts at 480, just below the window.
    EXPECT_EQ(ends_.back(), (Rect{0, 480, 320, 216}));
    EXPECT_TRUE(Keyboard::of(*window_)->isHidden());
}

TEST_F(TextInputTest, MovingFromFieldToFieldKeepsTheKeyboardUp)
{
    auto one = addField({20, 100, 280, 31});
    auto two = addField({20, 150, 280, 31});
    input_->tap(*one);
    advance(0.5);
    input_->tap(*two);
    advance(0.5);
    EXPECT_TRUE(two->isFirstResponder());
    EXPECT_FALSE(one->isEditing());
    // The first field gives up focus to the second without a hide and a new show in between.
    EXPECT_THAT(keyboard_, ElementsAre(KeyboardWillShowNotification, KeyboardDidShowNotification));
}

TEST_F(TextInputTest, TheDelegateMayRefuseToBeginOrToChange)
{
    auto field = addField({20, 100, 280, 31});
    log_->allowBegin = false;
    input_->tap(*field);
    EXPECT_FALSE(field->isFirstResponder());
    // No field has begun editing in this window, so no keyboard was made for it at all.
    EXPECT_EQ(Keyboard::of(*window_), nullptr);
    log_->allowBegin = true;
    log_->allowChange = false;
    input_->tap(*field);
    input_->typeText("x");
    EXPECT_EQ(field->text(), "");
    // The delegate was asked about the letter once, and its refusal left the field empty.
    EXPECT_EQ(log_->changes.size(), 1u);
}

TEST_F(TextInputTest, TheKeysOfTheKeyboardTypeIntoTheField)
{
    auto field = addField({20, 100, 280, 31});
    input_->tap(*field);
    advance(0.5);
    // Shift counts for one letter, giving a capital H and a small i. The keys spell "Hi ok", and
    // delete takes the k away.
    for (const char* key : {"shift", "h", "i", "空格", "o", "k", "delete"})
        EXPECT_TRUE(input_->tapKeyboardKey(key)) << key;
    EXPECT_EQ(field->text(), "Hi o");
    keepPng("text-field-keyboard");
}

TEST_F(TextInputTest, AFieldLeavingTheWindowGivesUpTheKeyboard)
{
    auto field = addField({20, 100, 280, 31});
    input_->tap(*field);
    field->removeFromSuperview();
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(window_->firstResponder(), nullptr);
    // The keyboard object still exists after use, unlike after a refused start, so its state is
    // checked instead of a null pointer.
    EXPECT_FALSE(Keyboard::of(*window_)->isShown());
}

TEST_F(TextInputTest, ATextViewTakesLinesAndTellsItsDelegate)
{
    struct Counter : TextViewDelegate {
        int changes = 0;
        void textViewDidChange(TextView&) override { ++changes; }
    };
    auto counter = std::make_shared<Counter>();
    auto text = View::create<TextView>({10, 80, 300, 100});
    text->setDelegate(counter);
    window_->addSubview(text);
    input_->tap(*text);
    EXPECT_TRUE(text->isFirstResponder());
    input_->typeText("第一行");
    input_->press(Key::Return);
    input_->typeText("第二行");
    EXPECT_EQ(text->text(), "第一行\n第二行");
    // Two pieces of typed text and one Return make three changes; a piece counts once however many
    // characters it has.
    EXPECT_EQ(counter->changes, 3);
    for (int i = 0; i < 8; ++i)
        input_->press(Key::Return);
    // Eight more line breaks make ten lines, more than the 100 points of the view can hold.
    EXPECT_GT(text->contentSize().height, 100);
    EXPECT_GT(text->contentOffset().y, 0);  // the caret stays in sight
}

TEST(TextEditing, TheCaretStepsOverWholeCharactersAndTheCompositionWaitsAtIt)
{
    TextEditing editor;
    editor.setText("杂志ab");
    // Setting text leaves the caret at its end: two characters of three bytes and two letters of
    // one byte make 8.
    EXPECT_EQ(editor.cursor(), 8u);
    EXPECT_TRUE(editor.moveCursor(Key::Left));
    EXPECT_TRUE(editor.moveCursor(Key::Left));
    EXPECT_TRUE(editor.moveCursor(Key::Left));
    // Three steps left go from 8 to 7 to 6 and then over a whole character to 3.
    EXPECT_EQ(editor.cursor(), 3u);
    EXPECT_EQ(editor.characterBeforeCursor(), (TextRange{0, 3}));
    EXPECT_EQ(editor.characterAfterCursor(), (TextRange{3, 3}));
    // Up is left to the caller, and the false result says the caret did not move.
    EXPECT_FALSE(editor.moveCursor(Key::Up));
    editor.setMarked("shu");
    EXPECT_EQ(editor.composedText(), "杂shu志ab");
    // While a composition is open no character is offered for deletion, so a backspace cannot
    // reach the settled text in front of it.
    EXPECT_FALSE(editor.characterBeforeCursor());
    editor.clearMarked();
    // A length past the end is cut to the text, so everything from byte 3 goes. The caret ends
    // after the new character, at 3 + 3 = 6.
    editor.replace({3, 99}, "书");
    EXPECT_EQ(editor.text(), "杂书");
    EXPECT_EQ(editor.cursor(), 6u);
    EXPECT_FALSE(editor.characterAfterCursor());
    EXPECT_EQ(TextEditing::characterCount(editor.text()), 2u);
}

TEST(TextViewLinks, DetectsWebAndMailAddressesAndTelephoneNumbers)
{
    std::string about = "客服电话：400-820-1234\r\n邮箱：service@example.com\r\n博客：http://blog.example.cn/pelora。\r\n"
                        "当前版本号：V2.1.2 访问 www.example.com";
    auto links = TextView::detectLinks(about, DataDetectorTypeAll);
    std::vector<std::string> urls;
    for (auto& l : links)
        urls.push_back(l.url);
    EXPECT_THAT(urls, ElementsAre("tel:4008201234", "mailto:service@example.com", "http://blog.example.cn/pelora",
                          "http://www.example.com"));
    // The range still covers the number as written, hyphens included.
    EXPECT_EQ(about.substr(links[0].range.location, links[0].range.length), "400-820-1234");
    EXPECT_TRUE(TextView::detectLinks(about, DataDetectorTypeNone).empty());
    EXPECT_EQ(TextView::detectLinks(about, DataDetectorTypePhoneNumber).size(), 1u);
}

TEST_F(TextInputTest, LinesThatHoldALinkAreSpacedLikeTheOthers)
{
    auto text = View::create<TextView>({0, 40, 320, 300});
    text->setEditable(false);
    text->setDataDetectorTypes(DataDetectorTypeAll);
    text->setText("第一行文字\n第二 http://www.example.com\n第三行文字\n第四行文字\n第五 400-820-1234\n第六行文字");
    window_->addSubview(text);
    render();
    keepPng("text-view-link-lines");
    // The top of the ink of each line's first character, the same one on every line.
    double pitch = text->font().lineHeight();
    std::vector<double> tops;
    for (int line = 0; line < 6; ++line) {
        // Window y where this line's box begins: the view's top at 40, its inset, and the lines
        // above.
        double from = 40 + TextView::kTextInset + line * pitch;
        // Looks for a dark pixel across the first 17 points, about the width of one character, in
        // steps of half a point.
        auto inked = [&](double y) {
            for (double x = TextView::kTextInset; x < TextView::kTextInset + 17; x += 0.5)
                if (testsupport::red(pixel(x, y)) < 128)
                    return true;
            return false;
        };
        // Past the line above's last ink, to the first ink of this one.
        std::optional<double> top;
        // The scan starts 6 points above the line, where it may still meet ink of the line before.
        // Ink counts as this line's top once an empty row has been passed.
        bool blank = false;
        for (double y = from - 6; y < from + pitch && !top; y += 0.5) {
            bool ink = inked(y);
            if (blank && ink)
                top = y;
            blank = blank || !ink;
        }
        ASSERT_TRUE(top) << "line " << line;
        tops.push_back(*top);
    }
    // The tolerance equals the scan's step of half a point.
    for (size_t i = 1; i < tops.size(); ++i)
        EXPECT_NEAR(tops[i] - tops[i - 1], pitch, 0.5) << "between lines " << i - 1 << " and " << i;
    // A link's box lies on its own line.
    EXPECT_NEAR(text->rectOfLink(0)->y(), TextView::kTextInset + pitch, 0.01);
    // Link boxes are in the text view's own coordinates, without the 40 of its place in the
    // window. This link is on the fifth line, so four lines lie above it.
    EXPECT_NEAR(text->rectOfLink(1)->y(), TextView::kTextInset + 4 * pitch, 0.01);
    // The height of the six lines is rounded up as a whole, not line by line, before the insets
    // are added.
    EXPECT_NEAR(text->contentSize().height, std::ceil(6 * pitch) + 2 * TextView::kTextInset, 0.01);
}

TEST_F(TextInputTest, ATapOnALinkOpensIt)
{
    std::vector<std::string> opened;
    // The handler is shared by the whole process and writes into a local vector, so it is taken
    // out again before the test ends.
    UrlOpener::setHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    auto text = View::create<TextView>({10, 80, 300, 200});
    text->setEditable(false);
    text->setDataDetectorTypes(DataDetectorTypeAll);
    text->setText("关于我们\n网址：http://www.example.com/about\n谢谢");
    window_->addSubview(text);
    ASSERT_EQ(text->links().size(), 1u);
    auto where = text->rectOfLink(0);
    ASSERT_TRUE(where);
    // A null target converts to window coordinates, which is what tap expects.
    input_->tap(text->convertPointToView(where->center(), nullptr));
    input_->tap({20, 90});  // plain text opens nothing
    EXPECT_THAT(opened, ElementsAre("http://www.example.com/about"));
    // A text view that is not editable handles the tap on its link without taking focus.
    EXPECT_FALSE(text->isFirstResponder());
    render();
    // Links are drawn in blue.
    bool blue = false;
    for (double x = where->minX(); x < where->maxX(); x += 0.5)
        for (double y = where->minY(); y < where->maxY(); y += 0.5) {
            // Adds the view's origin of (10, 80), since the link's box is relative to the view.
            uint32_t p = pixel(10 + x, 80 + y);
            // One clearly blue pixel is enough; the limit on red keeps the white background from
            // counting.
            blue = blue || (testsupport::blue(p) > 150 && testsupport::red(p) < 80);
        }
    EXPECT_TRUE(blue);

    // Mail and telephone links open too.
    opened.clear();
    auto contact = View::create<TextView>({10, 300, 300, 120});
    contact->setEditable(false);
    contact->setDataDetectorTypes(DataDetectorTypeAll);
    contact->setText("客服电话：400-820-1234\n邮箱：service@example.com");
    window_->addSubview(contact);
    ASSERT_EQ(contact->links().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        auto link = contact->rectOfLink(i);
        ASSERT_TRUE(link);
        input_->tap(contact->convertPointToView(link->center(), nullptr));
        advance(1);  // not a double tap
    }
    // Removing the handler before the check ends the use of the local vector by later taps.
    UrlOpener::setHandler(nullptr);
    EXPECT_THAT(opened, ElementsAre("tel:4008201234", "mailto:service@example.com"));
}

}  // namespace
