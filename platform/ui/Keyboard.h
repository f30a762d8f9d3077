#pragma once

#include "platform/ui/TextInputTraits.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

class Responder;
class Window;

// Posted on the default notification centre (object: none) as the keyboard
// comes up and goes down. The user info holds its frame in window
// coordinates before and after the move (Rect) and the move's duration
// (double, seconds).
inline constexpr char KeyboardWillShowNotification[] = "KeyboardWillShowNotification";
inline constexpr char KeyboardDidShowNotification[] = "KeyboardDidShowNotification";
inline constexpr char KeyboardWillHideNotification[] = "KeyboardWillHideNotification";
inline constexpr char KeyboardDidHideNotification[] = "KeyboardDidHideNotification";
inline constexpr char KeyboardFrameBeginUserInfoKey[] = "KeyboardFrameBeginUserInfoKey";
inline constexpr char KeyboardFrameEndUserInfoKey[] = "KeyboardFrameEndUserInfoKey";
inline constexpr char KeyboardAnimationDurationUserInfoKey[] = "KeyboardAnimationDurationUserInfoKey";

// The on-screen keyboard: 216 points over the bottom of the window while a
// text field or text view is the first responder, sliding up and down in
// 0.25 s. Its keys type into the first responder as the desktop's keyboard
// and input method do (those keep working too).
class Keyboard : public View {
public:
    static constexpr double kHeight = 216;
    static constexpr TimeInterval kAnimationDuration = 0.25;

    // The keyboard of a window; none until a text input first asked for it.
    static Keyboard* of(const Window& window);
    static bool isShown(const Window& window);
    // The window tells it whenever its first responder changes.
    static void firstResponderChanged(Window& window, Responder* responder);

    bool isShown() const { return shown_; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    // Where the keyboard lies when shown, in window coordinates.
    Rect shownFrame() const;
    // The label the return key shows for a kind.
    static std::string returnKeyTitle(ReturnKeyType type);

    // The keys and where they are (in the keyboard's coordinates).
    struct Key {
        enum class Kind { Letter, Shift, Delete, Numbers, Globe, Space, Return };
        Kind kind;
        std::string label;
        Rect rect;
    };
    const std::vector<Key>& keys() const { return keys_; }
    const Key* keyLabelled(const std::string& label) const;

    void initWithFrame(const Rect& frame) override;
    void layoutSubviews() override;
    void drawRect(DrawingContext& context, const Rect& rect) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

private:
    void show(Window& window, ReturnKeyType type);
    void hide(Window& window);
    void buildKeys();
    const Key* keyAt(Point p) const;
    void press(const Key& key);

    bool shown_ = false;
    uint64_t serial_ = 0;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    bool shift_ = false;
    std::vector<Key> keys_;
    std::optional<size_t> pressed_;
};

}  // namespace platform
