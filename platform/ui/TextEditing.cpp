/*
 * Edits UTF-8 text by byte offsets while stepping over whole characters. Finding the character
 * beside the caret and moving the caret both rest on the same two boundary searches, and the
 * ranges found that way are meant for replace, which leaves the caret after the new text. The
 * composition stays in a string of its own and is merged only into the copy made for display, so
 * dropping it leaves the text as it was.
 */
#include "platform/ui/TextEditing.h"

#include <algorithm>

namespace platform {

namespace {

// "é" is the bytes C3 A9: C3 masks to C0, so it starts a character, and A9 masks to 80, so it
// continues one.
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

void TextEditing::setText(const std::string& text)
{
    text_ = text;
    cursor_ = text_.size();
    marked_.clear();
}

bool TextEditing::clearMarked()
{
    bool had = !marked_.empty();
    marked_.clear();
    return had;
}

void TextEditing::begin()
{
    editing_ = true;
    marked_.clear();
}

bool TextEditing::end()
{
    editing_ = false;
    return clearMarked();
}

std::string TextEditing::composedText() const
{
    std::string shown = text_;
    if (!marked_.empty())
        shown.insert(std::min(cursor_, text_.size()), marked_);
    return shown;
}

void TextEditing::replace(TextRange range, const std::string& with)
{
    // The location is cut first so that the subtraction below can't wrap around: in 5 bytes of
    // text, {9, 2} becomes {5, 0} and the new text is appended.
    range.location = std::min(range.location, text_.size());
    range.length = std::min(range.length, text_.size() - range.location);
    text_.replace(range.location, range.length, with);
    cursor_ = range.location + with.size();
}

std::optional<TextRange> TextEditing::characterBeforeCursor() const
{
    if (!marked_.empty() || cursor_ == 0)
        return std::nullopt;
    size_t from = previousCharacter(text_, cursor_);
    return TextRange{from, cursor_ - from};
}

std::optional<TextRange> TextEditing::characterAfterCursor() const
{
    if (cursor_ >= text_.size())
        return std::nullopt;
    return TextRange{cursor_, nextCharacter(text_, cursor_) - cursor_};
}

bool TextEditing::moveCursor(Key key)
{
    switch (key) {
    case Key::Left:
        cursor_ = previousCharacter(text_, cursor_);
        return true;
    case Key::Right:
        cursor_ = nextCharacter(text_, cursor_);
        return true;
    case Key::Home:
        cursor_ = 0;
        return true;
    case Key::End:
        cursor_ = text_.size();
        return true;
    default:
        return false;
    }
}

const Color& TextEditing::caretColor()
{
    static const Color color = Color::rgba(0.26, 0.42, 0.95);
    return color;
}

size_t TextEditing::previousCharacter(const std::string& s, size_t at)
{
    if (at == 0)
        return 0;
    size_t i = at - 1;
    while (i > 0 && isContinuation(s[i]))
        --i;
    return i;
}

size_t TextEditing::nextCharacter(const std::string& s, size_t at)
{
    if (at >= s.size())
        return s.size();
    size_t i = at + 1;
    while (i < s.size() && isContinuation(s[i]))
        ++i;
    return i;
}

size_t TextEditing::characterCount(const std::string& s)
{
    // Counts the bytes that start a character, so "aé" is 3 bytes but 2 characters.
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return !isContinuation(c); }));
}

}  // namespace platform
