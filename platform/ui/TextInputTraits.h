#pragma once

#include <cstddef>

namespace platform {

class InterfaceConnections;

// What the return key of the on-screen keyboard says.
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
// Kept for the screens that choose one; the keyboard shows letters for all.
enum class KeyboardType { Default, AsciiCapable, NumbersAndPunctuation, Url, NumberPad, PhonePad, NamePhonePad,
    EmailAddress, DecimalPad };

// A part of a text, in bytes of its UTF-8 form.
struct TextRange {
    size_t location = 0;
    size_t length = 0;
    bool operator==(const TextRange&) const = default;
};

// What a text input (field or view) tells the keyboard that comes up for it.
class TextInputTraits {
public:
    virtual ~TextInputTraits() = default;
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    // The traits' properties for interface files (the field's or view's connectInterface calls it).
    void connectTextInputTraits(InterfaceConnections& connections);

private:
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    KeyboardType keyboardType_ = KeyboardType::Default;
};

}  // namespace platform
