#pragma once

#include <cstddef>
#include <string>

// Counting characters, not bytes, in UTF-8 text: the content files count
// their picture names in characters.
namespace utf8text {

inline bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

inline size_t characterCount(const std::string& text)
{
    size_t count = 0;
    for (char c : text)
        count += isContinuation(c) ? 0 : 1;
    return count;
}

// The first `n` characters (all of the text when it is shorter).
inline std::string firstCharacters(const std::string& text, size_t n)
{
    size_t i = 0;
    for (size_t seen = 0; i < text.size(); ++i) {
        if (!isContinuation(text[i]) && seen++ == n)
            break;
    }
    return text.substr(0, i);
}

// The text without its last `n` characters (empty when it is not longer).
inline std::string withoutLastCharacters(const std::string& text, size_t n)
{
    size_t count = characterCount(text);
    return count <= n ? std::string() : firstCharacters(text, count - n);
}

}  // namespace utf8text
