/*
 * Trims white space from both ends of UTF-8 text by whole code points. One loop decodes forwards
 * from the start, the other steps back from the end, and each stops at the first code point that
 * is not white space or at bytes that do not decode. The text between the two positions is copied
 * out unchanged.
 */
#include "platform/core/StringTrimming.h"

#include <optional>
#include <utility>

namespace platform {

namespace {

// The code point starting at `at` and its length, when the bytes there are well-formed UTF-8.
std::optional<std::pair<char32_t, size_t>> decodeAt(std::string_view text, size_t at)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size())
        return std::nullopt;
    if (length == 1)
        return std::pair{char32_t(lead), size_t(1)};
    // Masks off the length bits of the lead byte. For E3 80 80 the mask is 0x0F, leaving 3, and
    // two rounds of six more bits give 0x3000.
    char32_t c = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    return std::pair{c, length};
}

// Where the code point that ends just before `end` starts, when it is well-formed.
std::optional<std::pair<char32_t, size_t>> decodeBefore(std::string_view text, size_t end)
{
    size_t start = end;
    for (int back = 0; back < 4 && start > 0; ++back) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80)
            break;
    }
    auto decoded = decodeAt(text, start);
    // The sequence found must end exactly at `end`. In "A" followed by a stray 0x80 the walk back
    // lands on A, whose length is 1, so nothing is decoded.
    if (!decoded || start + decoded->second != end)
        return std::nullopt;
    return std::pair{decoded->first, start};
}

}  // namespace

bool isWhitespaceOrNewline(char32_t c)
{
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
    case 0x20: case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

std::string trimmingWhitespaceAndNewlines(std::string_view text)
{
    size_t begin = 0;
    while (begin < text.size()) {
        auto decoded = decodeAt(text, begin);
        if (!decoded || !isWhitespaceOrNewline(decoded->first))
            break;
        begin += decoded->second;
    }
    size_t end = text.size();
    // When all of the text was white space, `begin` is already at the end and the result is empty.
    while (end > begin) {
        auto decoded = decodeBefore(text, end);
        if (!decoded || !isWhitespaceOrNewline(decoded->first))
            break;
        end = decoded->second;
    }
    return std::string(text.substr(begin, end - begin));
}

}  // namespace platform
