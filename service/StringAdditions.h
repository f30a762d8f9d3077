#pragma once

#include "platform/net/HttpTypes.h"

#include <string>

// A copy of the map with every key in lower case. When two keys differ only
// in case, the one enumerated last wins.
platform::HeaderMap allKeytoLowerCase(const platform::HeaderMap& dictionary);

// Percent-encoding of the text's UTF-8 bytes: ASCII letters, digits and
// "-._~" stay as they are, every other byte becomes "%" and two upper-case
// hexadecimal digits.
std::string URLEncodedString(const std::string& text);
