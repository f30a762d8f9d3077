#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testserver {

using NamedValues = std::vector<std::pair<std::string, std::string>>;

// The value of one hexadecimal digit in either case; -1 for any other character.
int hexValue(char c);

// "%XY" turned into its byte; a "%" without two hex digits stays as it is.
// With `plusIsSpace` (form encoding) a "+" is a space; otherwise it stays.
std::string percentDecoded(const std::string& text, bool plusIsSpace = false);

// The first value of that name, the name compared exactly.
std::optional<std::string> valueOf(const NamedValues& pairs, const std::string& name);
// The first header of that name, compared without case.
std::optional<std::string> headerValue(const NamedValues& headers, const std::string& name);

}  // namespace testserver
