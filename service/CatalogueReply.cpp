/*
 * Turns a raw HTTP reply into a judged result and turns JSON values into model fields. Reply::of
 * copies what is needed out of the request, readHeaders judges the "result" header, and readBody
 * goes on to the JSON only after that success. The field readers then work on the parsed body: a
 * missing field gets a default, while a value of the wrong kind raises BuildFailure. No function
 * here keeps state between calls.
 */
#include "service/CatalogueReply.h"

#include "platform/net/HttpRequest.h"
#include "service/StringAdditions.h"

#include <cmath>
#include <limits>

namespace cataloguereply {

namespace {

constexpr uint64_t maxInteger = std::numeric_limits<uint32_t>::max();

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Continuation bytes have the top bits 10, so they run from 0x80 to 0xBF.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

Reply Reply::of(const platform::HttpRequest& request)
{
    Reply reply;
    // Leaves headers empty when none arrived, which readHeaders treats as a failure and not as an
    // empty set of headers.
    if (request.hasResponseHeaders())
        reply.headers = request.responseHeaders();
    reply.body = request.responseData();
    return reply;
}

std::optional<platform::HeaderMap> loweredHeaders(const Reply& reply)
{
    if (!reply.headers)
        return std::nullopt;
    return allKeytoLowerCase(*reply.headers);
}

std::optional<std::string> headerValue(const platform::HeaderMap& headers, const std::string& name)
{
    auto it = headers.find(name);
    if (it == headers.end())
        return std::nullopt;
    return it->second;
}

// Comparing an optional with a text is false when the header is missing, so no separate check is
// needed.
bool isSuccess(const platform::HeaderMap& lowered) { return headerValue(lowered, "result") == "success"; }

bool isValidUtf8(std::string_view bytes)
{
    // Reads one character per round. The bytes E2 82 AC have a lead for three bytes, collect the
    // bits to 0x20AC, pass the checks and move i on by 3.
    size_t i = 0;
    while (i < bytes.size()) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t code = 0;
        // The smallest code that needs this length. C0 80 decodes to 0, which is below 0x80, and
        // is refused as overlong.
        uint32_t least = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // Keeps the loop below from reading past the end when the text stops inside a character.
        if (bytes.size() - i < length)
            return false;
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(bytes[i + k]);
            if (!isContinuation(next))
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

std::optional<nlohmann::json> parseBody(const std::string& body, Container expected)
{
    if (!isValidUtf8(body))
        return std::nullopt;
    // The last argument turns exceptions off, so bad JSON comes back as a discarded value.
    nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    bool fits = expected == Container::List ? value.is_array() : value.is_object();
    if (!fits)
        return std::nullopt;
    return value;
}

Verdict readHeaders(const Reply& reply)
{
    // Starts out as a failure with no code, which is what a reply without headers gets.
    Verdict verdict;
    auto headers = loweredHeaders(reply);
    if (!headers)
        return verdict;
    verdict.headers = std::move(*headers);
    verdict.succeeded = isSuccess(verdict.headers);
    if (!verdict.succeeded)
        verdict.errorCode = headerValue(verdict.headers, "error-code");
    return verdict;
}

Verdict readBody(const Reply& reply, Container expected)
{
    Verdict verdict = readHeaders(reply);
    if (!verdict.succeeded)
        return verdict;
    auto body = parseBody(reply.body, expected);
    if (!body) {
        // The code stays empty here, since the server itself reported success; the headers stay
        // filled.
        verdict.succeeded = false;
        return verdict;
    }
    verdict.body = std::move(*body);
    return verdict;
}

bool isStorable(const Reply& reply, Container expected) { return readBody(reply, expected).succeeded; }

std::optional<uint32_t> integerFromText(std::string_view text)
{
    // Examples: " +42abc" gives 42, "abc" and "-0" give 0, "-5" gives nothing.
    size_t i = 0;
    while (i < text.size() && isWhiteSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        // Checked after each digit, so the 64-bit value cannot wrap however long the text is: it
        // is at most ten times maxInteger plus 9.
        if (value > maxInteger)
            return std::nullopt;
    }
    if (negative && value != 0)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

std::optional<uint32_t> integerFromJson(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::number_unsigned: {
        // The JSON parser stores whole numbers without a minus sign as unsigned and negative ones
        // as signed, hence two cases.
        auto number = value.get<uint64_t>();
        if (number > maxInteger)
            return std::nullopt;
        return static_cast<uint32_t>(number);
    }
    case nlohmann::json::value_t::number_integer: {
        auto number = value.get<int64_t>();
        if (number < 0 || static_cast<uint64_t>(number) > maxInteger)
            return std::nullopt;
        return static_cast<uint32_t>(number);
    }
    case nlohmann::json::value_t::number_float: {
        // Truncation comes before the range check, so -0.5 gives 0 and 4294967295.7 still fits.
        double number = std::trunc(value.get<double>());
        // Written as a negated condition so that NaN, which fails both comparisons, is refused
        // too.
        if (!(number >= 0.0 && number <= static_cast<double>(maxInteger)))
            return std::nullopt;
        return static_cast<uint32_t>(number);
    }
    case nlohmann::json::value_t::string:
        return integerFromText(value.get_ref<const std::string&>());
    case nlohmann::json::value_t::boolean:
        return value.get<bool>() ? 1u : 0u;
    default:
        return std::nullopt;
    }
}

const nlohmann::json& objectElement(const nlohmann::json& value)
{
    if (!value.is_object())
        throw BuildFailure("an element is not an object");
    return value;
}

uint32_t integerField(const nlohmann::json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end())
        return 0;
    auto number = integerFromJson(*it);
    if (!number)
        throw BuildFailure(std::string("not an integer: ") + key);
    return *number;
}

std::optional<std::string> textField(const nlohmann::json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return it->get<std::string>();
    // The number 12 becomes "12" and true becomes "true".
    if (it->is_number() || it->is_boolean())
        return it->dump();
    throw BuildFailure(std::string("not a text: ") + key);
}

nlohmann::json rawField(const nlohmann::json& object, const char* key)
{
    auto it = object.find(key);
    return it == object.end() ? nlohmann::json() : *it;
}

const nlohmann::json* nestedList(const nlohmann::json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end())
        return nullptr;
    // Tests the type first because empty() is also true for null, which must go on to the failure
    // below.
    if ((it->is_array() || it->is_object()) && it->empty())
        return nullptr;
    if (!it->is_array())
        throw BuildFailure(std::string("not a list: ") + key);
    for (const auto& element : *it)
        objectElement(element);
    // Points into `object`, so it is valid only while that object lives unchanged.
    return &*it;
}

uint32_t headerInteger(const platform::HeaderMap& lowered, const char* name)
{
    auto value = headerValue(lowered, name);
    if (!value)
        return 0;
    // A header without leading digits gives 0; a negative or too large number raises.
    auto number = integerFromText(*value);
    if (!number)
        throw BuildFailure(std::string("header out of range: ") + name);
    return *number;
}

}  // namespace cataloguereply
