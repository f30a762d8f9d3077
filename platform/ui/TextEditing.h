#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TextInputTraits.h"

#include <algorithm>
#include <optional>
#include <string>

namespace platform {

// What a text field and a text view edit alike: the UTF-8 text, the caret (a
// byte offset at a character boundary), the input method's composition, which
// stands at the caret until it is committed or dropped, and whether editing
// is on. The views keep asking their delegates and redrawing themselves.
class TextEditing {
public:
    const std::string& text() const { return text_; }
    size_t cursor() const { return cursor_; }
    const std::string& marked() const { return marked_; }
    bool isEditing() const { return editing_; }

    // New text: the caret goes to its end and any composition is dropped.
    void setText(const std::string& text);
    // Cut to the end of the text.
    void setCursor(size_t at) { cursor_ = std::min(at, text_.size()); }
    void setMarked(const std::string& text) { marked_ = text; }
    // Whether there was a composition to drop.
    bool clearMarked();
    // Editing starts or stops; either drops the composition (stop says
    // whether there was one).
    void begin();
    bool end();

    // The text with the composition at the caret, as it is shown.
    std::string composedText() const;
    // Puts `with` over `range` (cut to the text); the caret follows it.
    void replace(TextRange range, const std::string& with);
    // What backspace takes: the character before the caret, none at the start
    // or while composing.
    std::optional<TextRange> characterBeforeCursor() const;
    // What forward delete takes: the character after the caret, none at the end.
    std::optional<TextRange> characterAfterCursor() const;
    // Moves the caret for the Left, Right, Home and End keys; false for others.
    bool moveCursor(Key key);

    static const Color& caretColor();
    // Character boundaries of UTF-8 text.
    static size_t previousCharacter(const std::string& s, size_t at);
    static size_t nextCharacter(const std::string& s, size_t at);
    static size_t characterCount(const std::string& s);

private:
    std::string text_;
    std::string marked_;
    size_t cursor_ = 0;
    bool editing_ = false;
};

}  // namespace platform
