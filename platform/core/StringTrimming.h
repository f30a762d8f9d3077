#pragma once

#include <string>
#include <string_view>

namespace platform {

// The platform's white space and line ends: tab, the line ends (U+000A to
// U+000D, U+0085, U+2028, U+2029) and every space separator of Unicode
// (U+0020, U+00A0, U+1680, U+2000 to U+200A, U+202F, U+205F and the
// full-width U+3000 of Chinese text).
bool isWhitespaceOrNewline(char32_t c);

// The text without white space and line ends at either end. Bytes that are
// not UTF-8 are kept as they are and end the trimming there.
std::string trimmingWhitespaceAndNewlines(std::string_view text);

}  // namespace platform
