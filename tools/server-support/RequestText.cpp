/*
 * Decodes percent-encoded text and looks up named values; both lookups scan from the front, so the
 * first of several equal names wins.
 */
#include "tools/server-support/RequestText.h"

#include <strings.h>

namespace testserver {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(const std::string& text, bool plusIsSpace)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (plusIsSpace && text[i] == '+') {
            out += ' ';
            continue;
        }
        int hi = -1, lo = -1;
        // Two characters must follow the "%", so "%4" at the end of the text is copied as it
        // stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            hi = hexValue(text[i + 1]);
            lo = hexValue(text[i + 2]);
        }
        // "%41" gives 4 and 1, so 4 * 16 + 1 = 65, "A"; the loop then skips both digits.
        if (hi >= 0 && lo >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<std::string> valueOf(const NamedValues& pairs, const std::string& name)
{
    for (const auto& [key, value] : pairs)
        if (key == name)
            return value;
    return std::nullopt;
}

std::optional<std::string> headerValue(const NamedValues& headers, const std::string& name)
{
    for (const auto& [key, value] : headers)
        if (::strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return std::nullopt;
}

}  // namespace testserver
