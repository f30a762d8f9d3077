/*
 * Holds two text helpers for requests and replies, one lowering header names and one
 * percent-encoding values.
 */
#include "service/StringAdditions.h"

namespace {

// Uses no locale: bytes outside A to Z, including those of multi-byte characters, pass unchanged.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

}  // namespace

platform::HeaderMap allKeytoLowerCase(const platform::HeaderMap& dictionary)
{
    platform::HeaderMap lowered;
    for (const auto& [key, value] : dictionary) {
        std::string name(key.size(), '\0');
        for (size_t i = 0; i < key.size(); ++i)
            name[i] = lowerAscii(key[i]);
        lowered[std::move(name)] = value;
    }
    return lowered;
}

std::string URLEncodedString(const std::string& text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (char c : text) {
        // Where char is signed, a byte above 0x7F would be negative, and the shift below would
        // index outside the digits.
        auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte)) {
            encoded += c;
            continue;
        }
        encoded += '%';
        // High half first: byte 0xE4 becomes "%E4", a space "%20".
        encoded += digits[byte >> 4];
        encoded += digits[byte & 0x0F];
    }
    return encoded;
}
