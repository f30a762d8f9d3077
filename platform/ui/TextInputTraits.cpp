/*
 * Offers the keyboard settings of a text input to interface files by tying property names to enum
 * values and setters. A text control calls this from its own connectInterface, so the settings
 * stand beside the control's other properties. The setters capture `this`, so the object has to
 * live for as long as they can be called.
 */
#include "platform/ui/TextInputTraits.h"

#include "platform/ui/InterfaceConnections.h"

namespace platform {

void TextInputTraits::connectTextInputTraits(InterfaceConnections& c)
{
    // A new ReturnKeyType needs a row here as well, or an interface file has no name to choose it
    // by. The same goes for the KeyboardType table below.
    c.choiceProperty<ReturnKeyType>("returnKeyType",
        {{"default", ReturnKeyType::Default}, {"go", ReturnKeyType::Go}, {"google", ReturnKeyType::Google},
            {"join", ReturnKeyType::Join}, {"next", ReturnKeyType::Next}, {"route", ReturnKeyType::Route},
            {"search", ReturnKeyType::Search}, {"send", ReturnKeyType::Send}, {"yahoo", ReturnKeyType::Yahoo},
            {"done", ReturnKeyType::Done}, {"emergencyCall", ReturnKeyType::EmergencyCall}},
        [this](ReturnKeyType v) { setReturnKeyType(v); });
    c.choiceProperty<KeyboardType>("keyboardType",
        {{"default", KeyboardType::Default}, {"asciiCapable", KeyboardType::AsciiCapable},
            {"numbersAndPunctuation", KeyboardType::NumbersAndPunctuation}, {"url", KeyboardType::Url},
            {"numberPad", KeyboardType::NumberPad}, {"phonePad", KeyboardType::PhonePad},
            {"namePhonePad", KeyboardType::NamePhonePad}, {"emailAddress", KeyboardType::EmailAddress},
            {"decimalPad", KeyboardType::DecimalPad}},
        [this](KeyboardType v) { setKeyboardType(v); });
    // Text is never corrected or capitalised here: the settings are taken and left alone.
    c.ignoredProperty("autocorrectionType");
    c.ignoredProperty("autocapitalizationType");
}

}  // namespace platform
