/*
 * Declares an MD5 digest over a byte view and helpers that spell bytes as hexadecimal text,
 * lowercase by default.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::array<uint8_t, 16> md5(std::string_view bytes);

enum class HexCase { Lower, Upper };
std::string hexString(const uint8_t* bytes, size_t count, HexCase letterCase = HexCase::Lower);
std::string md5Hex(std::string_view bytes, HexCase letterCase = HexCase::Lower);

}  // namespace platform
