/*
 * Computes MD5 digests through OpenSSL and writes bytes as hexadecimal text; md5Hex() chains the
 * two, turning the 16 digest bytes into 32 characters.
 */
#include "platform/core/Md5.h"

#include <openssl/evp.h>

namespace platform {

std::array<uint8_t, 16> md5(std::string_view bytes)
{
    std::array<uint8_t, 16> digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr);
    return digest;
}

std::string hexString(const uint8_t* bytes, size_t count, HexCase letterCase)
{
    const char* digits = letterCase == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        // The high half comes first, so 0x1A is written "1A" or "1a", and a small byte keeps its
        // leading zero: 5 gives "05".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

std::string md5Hex(std::string_view bytes, HexCase letterCase)
{
    auto digest = md5(bytes);
    return hexString(digest.data(), digest.size(), letterCase);
}

}  // namespace platform
