/*
 * Converts property lists between bytes, libplist nodes and PlistValue trees, and reads and writes
 * them as files. Parsing scans the raw bytes, lets libplist build nodes and copies these into a
 * PlistValue; writing checks the value, builds nodes and has libplist print XML. The checks come
 * first on both routes, as libplist is not to see an embedded NUL or a date beyond its range.
 * Nodes live only within one parse or serialize call. Failures come back as none, an empty text or
 * false.
 */
#include "platform/core/PropertyList.h"

#include "platform/core/Files.h"

#include <plist/plist.h>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

namespace platform {

// Property lists count dates from 2001-01-01; the library keeps them as
// whole seconds in 32 bits.
static constexpr double kReferenceDateSince1970 = 978307200.0;
static constexpr double kEarliestSince2001 = std::numeric_limits<int32_t>::min();
static constexpr double kLatestSince2001 = std::numeric_limits<int32_t>::max();

std::optional<bool> PlistValue::boolean() const
{
    if (auto* b = std::get_if<bool>(&value_))
        return *b;
    return std::nullopt;
}

std::optional<int64_t> PlistValue::integer() const
{
    if (auto* i = std::get_if<int64_t>(&value_))
        return *i;
    // The bounds sit just inside int64_t's range of about ±9.223e18, because casting a NaN or a
    // double beyond that range is undefined. The cast drops the fraction, so -2.7 gives -2.
    if (auto* r = std::get_if<double>(&value_)) {
        if (std::isfinite(*r) && *r >= -9.2e18 && *r <= 9.2e18)
            return int64_t(*r);
    }
    return std::nullopt;
}

std::optional<double> PlistValue::real() const
{
    if (auto* r = std::get_if<double>(&value_))
        return *r;
    if (auto* i = std::get_if<int64_t>(&value_))
        return double(*i);
    return std::nullopt;
}

const PlistValue* PlistValue::find(const std::string& key) const
{
    auto* dict = dictionary();
    if (!dict)
        return nullptr;
    auto it = dict->find(key);
    return it == dict->end() ? nullptr : &it->second;
}

namespace {

// The upper bound is exclusive and one past the largest second, because toNode rounds down:
// 2147483647.9 still fits as 2147483647, while 2147483648 does not.
bool dateIsRepresentable(double since2001)
{
    return std::isfinite(since2001) && since2001 >= kEarliestSince2001 && since2001 < kLatestSince2001 + 1.0;
}

// --- What the library must not be handed ------------------------------------
// It asserts on a NUL inside a text or key and misreads dates it cannot
// hold (converting an out-of-range number), so both are looked for in the
// bytes before it parses them.

int64_t daysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // Years are counted from March so that the leap day ends a year, which makes January and
    // February months 10 and 11 of the year before. 2001-01-01 gives year 2000, era 5, day 306 and
    // 730485 + 306 - 719468 = 11323 days since 1970, or 978307200 seconds, the reference date.
    year -= month <= 2;
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t yearOfEra = year - era * 400;
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// "YYYY-MM-DDTHH:MM:SSZ" (a fraction allowed) within the library's range.
bool xmlDateIsSafe(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    size_t at = 0;
    // Fails when another digit follows the longest allowed run, so a seven-digit year is refused
    // instead of being cut to six.
    auto number = [&](size_t minDigits, size_t maxDigits, int64_t& value) {
        size_t start = at;
        value = 0;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && at - start < maxDigits)
            value = value * 10 + (text[at++] - '0');
        return at - start >= minDigits && (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at])));
    };
    auto literal = [&](char c) { return at < text.size() && text[at++] == c; };
    bool negative = at < text.size() && (text[at] == '-' || text[at] == '+') && text[at++] == '-';
    int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!number(1, 6, year) || !literal('-') || !number(2, 2, month) || !literal('-') || !number(2, 2, day)
        || !literal('T') || !number(2, 2, hour) || !literal(':') || !number(2, 2, minute) || !literal(':')
        || !number(2, 2, second))
        return false;
    // The fraction is checked for form but left out of the sum: being under a second, it cannot
    // carry a date over the exclusive upper bound.
    if (at < text.size() && text[at] == '.') {
        ++at;
        int64_t fraction = 0;
        if (!number(1, 9, fraction))
            return false;
    }
    if (!literal('Z') || at != text.size())
        return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return false;
    int64_t days = daysFromCivil(negative ? -year : year, month, day);
    double since2001 = double(days) * 86400 + double(hour * 3600 + minute * 60 + second) - kReferenceDateSince1970;
    return dateIsRepresentable(since2001);
}

bool xmlIsSafe(std::string_view bytes)
{
    // XML has no NUL character at all.
    if (bytes.find('\0') != std::string_view::npos)
        return false;
    for (size_t open = bytes.find("<date"); open != std::string_view::npos; open = bytes.find("<date", open + 5)) {
        size_t close = bytes.find('>', open);
        if (close == std::string_view::npos)
            return false;
        if (bytes[close - 1] == '/')
            return false;  // a date without a value
        size_t end = bytes.find("</date", close);
        if (end == std::string_view::npos || !xmlDateIsSafe(bytes.substr(close + 1, end - close - 1)))
            return false;
    }
    return true;
}

// Needs at + width to lie within bytes, which the callers check first, and width to be at most 8,
// or leading bytes would be shifted out. The bytes 01 02 give 258.
uint64_t bigEndian(std::string_view bytes, size_t at, size_t width)
{
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Every object of a binary property list: texts without NUL, dates in
// range. A table the library could not follow either is refused here.
bool binaryIsSafe(std::string_view bytes)
{
    constexpr size_t kHeader = 8, kTrailer = 32;
    if (bytes.size() < kHeader + kTrailer)
        return false;
    size_t trailer = bytes.size() - kTrailer;
    size_t offsetWidth = static_cast<unsigned char>(bytes[trailer + 6]);
    uint64_t count = bigEndian(bytes, trailer + 8, 8);
    uint64_t table = bigEndian(bytes, trailer + 24, 8);
    // Dividing instead of multiplying keeps a huge count from overflowing. With the table at 100,
    // the trailer at 120 and two-byte offsets, at most 10 objects fit.
    if (offsetWidth < 1 || offsetWidth > 8 || table < kHeader || table > trailer
        || count > (trailer - table) / offsetWidth)
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t at = bigEndian(bytes, size_t(table + i * offsetWidth), offsetWidth);
        // Objects lie between the header and the offset table, so table is the end bound for the
        // reads below.
        if (at < kHeader || at >= table)
            return false;
        unsigned marker = static_cast<unsigned char>(bytes[at]);
        unsigned kind = marker >> 4;
        if (marker == 0x33) {
            if (at + 9 > table)
                return false;
            uint64_t raw = bigEndian(bytes, size_t(at + 1), 8);
            double since2001 = 0;
            std::memcpy(&since2001, &raw, sizeof since2001);
            if (!dateIsRepresentable(since2001))
                return false;
            continue;
        }
        // The other kinds are left to the library. Dictionary keys are text objects with table
        // entries of their own, so they are checked here as well.
        if (kind != 0x5 && kind != 0x6 && kind != 0x7)
            continue;
        // The low four bits hold the length, and 15 means that an integer with the real length
        // follows. In 5F 10 14 the byte 10 announces a one-byte length, 0x14, so twenty characters
        // come next.
        uint64_t length = marker & 0xf;
        uint64_t start = at + 1;
        if (length == 0xf) {
            if (start >= table || (static_cast<unsigned char>(bytes[start]) >> 4) != 0x1)
                return false;
            size_t width = size_t(1) << (bytes[start] & 0xf);
            if (width > 8 || start + 1 + width > table)
                return false;
            length = bigEndian(bytes, size_t(start + 1), width);
            start += 1 + width;
        }
        // Kind 6 counts two-byte units, the other two count bytes. Dividing the room left keeps
        // length * unit from overflowing.
        uint64_t unit = kind == 0x6 ? 2 : 1;
        if (length > (table - start) / unit)
            return false;
        std::string_view text = bytes.substr(size_t(start), size_t(length * unit));
        if (unit == 1 && text.find('\0') != std::string_view::npos)
            return false;
        // Goes by whole units, since a single zero byte is normal, as in 00 41; only a pair of
        // zeros is a NUL.
        for (size_t c = 0; unit == 2 && c < text.size(); c += 2) {
            if (text[c] == 0 && text[c + 1] == 0)
                return false;
        }
    }
    return true;
}

bool bytesAreSafe(std::string_view bytes)
{
    if (bytes.substr(0, 6) == "bplist")
        return binaryIsSafe(bytes);
    return xmlIsSafe(bytes);
}

// What a value may hold to be written.
bool representable(const PlistValue& value, int depth)
{
    auto textIsSafe = [](const std::string& text) { return text.find('\0') == std::string::npos; };
    // The same limit as in fromNode, so what is nested too deeply to be read back is not written
    // either. It also bounds the recursion in toNode, which has no check of its own.
    if (depth > 64)
        return false;
    if (auto* text = value.string())
        return textIsSafe(*text);
    if (auto* date = value.date())
        return dateIsRepresentable(date->secondsSince1970 - kReferenceDateSince1970);
    if (auto* array = value.array()) {
        for (auto& item : *array) {
            if (!representable(item, depth + 1))
                return false;
        }
    }
    if (auto* dict = value.dictionary()) {
        for (auto& [key, item] : *dict) {
            if (!textIsSafe(key) || !representable(item, depth + 1))
                return false;
        }
    }
    return true;
}

// Owns a root node. Freeing the root frees its children too, so a child is never wrapped in a
// Node.
struct NodeDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

// Copies the tree and leaves node with its owner. One unusable member fails the whole conversion,
// so a caller never gets a partial tree.
std::optional<PlistValue> fromNode(plist_t node, int depth)
{
    // Deep nesting is malformed for our purposes and would exhaust the stack.
    if (!node || depth > 64)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return PlistValue(b != 0);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // libplist keeps negative integers in two's complement.
        return PlistValue(static_cast<int64_t>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return PlistValue(d);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        if (!text)
            return PlistValue(std::string());
        if (std::memchr(text, 0, length))
            return std::nullopt;
        return PlistValue(std::string(text, length));
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        PlistValue::Data data(bytes, bytes + length);
        free(bytes);
        return PlistValue(std::move(data));
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return PlistValue(PlistValue::Date{kReferenceDateSince1970 + sec + usec / 1e6});
    }
    case PLIST_ARRAY: {
        PlistValue::Array array;
        uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count; ++i) {
            auto item = fromNode(plist_array_get_item(node, i), depth + 1);
            if (!item)
                return std::nullopt;
            array.push_back(std::move(*item));
        }
        return PlistValue(std::move(array));
    }
    case PLIST_DICT: {
        PlistValue::Dictionary dict;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        if (!iter)
            return PlistValue(std::move(dict));
        bool ok = true;
        // The end shows as a null value. Each key is a copy that must be freed in every round,
        // including one that fails.
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iter, &key, &value);
            if (!value) {
                free(key);
                break;
            }
            auto item = fromNode(value, depth + 1);
            if (!item || !key)
                ok = false;
            else
                dict.insert_or_assign(key, std::move(*item));
            free(key);
            if (!ok)
                break;
        }
        free(iter);
        if (!ok)
            return std::nullopt;
        return PlistValue(std::move(dict));
    }
    default:
        return std::nullopt;
    }
}

// The caller owns the returned root. Call this only after representable has agreed: c_str() would
// cut a text at a NUL, and the date cast could overflow. The other types are tried first, so the
// last part can rely on having a dictionary.
plist_t toNode(const PlistValue& value)
{
    if (auto* text = value.string())
        return plist_new_string(text->c_str());
    if (value.isBool())
        return plist_new_bool(*value.boolean() ? 1 : 0);
    if (value.isInteger())
        return plist_new_uint(static_cast<uint64_t>(*value.integer()));
    if (value.isReal())
        return plist_new_real(*value.real());
    if (auto* date = value.date()) {
        double since2001 = date->secondsSince1970 - kReferenceDateSince1970;
        // Rounding down keeps the microseconds from going negative before 2001: -1.5 becomes -2
        // and 500000.
        double whole = std::floor(since2001);
        return plist_new_date(int32_t(whole), int32_t((since2001 - whole) * 1e6));
    }
    if (auto* data = value.data())
        return plist_new_data(reinterpret_cast<const char*>(data->data()), data->size());
    if (auto* array = value.array()) {
        plist_t node = plist_new_array();
        for (auto& item : *array)
            plist_array_append_item(node, toNode(item));
        return node;
    }
    plist_t node = plist_new_dict();
    for (auto& [key, item] : *value.dictionary())
        plist_dict_set_item(node, key.c_str(), toNode(item));
    return node;
}

}  // namespace

std::optional<PlistValue> parsePropertyList(const std::string& bytes)
{
    // The scan must come before the parser sees the bytes. The size is bounded because
    // plist_from_memory is given a 32-bit length.
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max() || !bytesAreSafe(bytes))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), uint32_t(bytes.size()), &root);
    Node owner(root);
    return fromNode(root, 0);
}

std::string serializePropertyList(const PlistValue& value)
{
    if (!representable(value, 0))
        return {};
    Node root(toNode(value));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(static_cast<plist_t>(root.get()), &xml, &length);
    std::string text = xml ? std::string(xml, length) : std::string();
    if (xml)
        plist_to_xml_free(xml);
    return text;
}

std::optional<PlistValue> readPropertyListFile(const std::string& path)
{
    auto bytes = files::readFile(path);
    if (!bytes)
        return std::nullopt;
    return parsePropertyList(*bytes);
}

bool writePropertyListFile(const std::string& path, const PlistValue& value)
{
    std::string text = serializePropertyList(value);
    // Even an empty dictionary serializes to some XML, so an empty text means failure, and the
    // file at path is left as it was.
    if (text.empty())
        return false;
    return files::writeFileAtomically(path, text);
}

namespace {

// Tries ".damaged", then "-2" up to "-100", a hundred names in all. The existence test matters
// because rename would silently replace an earlier damaged file. The result is empty when all
// names are taken or the rename fails.
std::string setAside(const std::string& path)
{
    std::string aside = path + ".damaged";
    for (int n = 2; files::exists(aside) && n <= 100; ++n)
        aside = path + ".damaged-" + std::to_string(n);
    if (files::exists(aside) || std::rename(path.c_str(), aside.c_str()) != 0)
        return {};
    return aside;
}

}  // namespace

DictionaryFileRead readDictionaryFileSettingDamageAside(const std::string& path)
{
    DictionaryFileRead read;
    struct stat info {};
    // Only a path that does not exist counts as missing. After another lstat failure the zeroed
    // info is no regular file, so the path goes on to the damage branch.
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT)
        return read;
    auto value = S_ISREG(info.st_mode) ? readPropertyListFile(path) : std::nullopt;
    if (value && value->dictionary()) {
        read.state = DictionaryFileRead::State::Read;
        read.dictionary = std::move(*value->dictionary());
        return read;
    }
    // If the move fails, the damaged file is still at path, and a caller that writes there would
    // replace it; an empty setAsidePath is the sign of this.
    read.state = DictionaryFileRead::State::Damaged;
    read.setAsidePath = setAside(path);
    if (read.setAsidePath.empty())
        std::fprintf(stderr, "PeloraReader: %s is not a readable property list and cannot be moved aside\n",
            path.c_str());
    else
        std::fprintf(stderr, "PeloraReader: %s is not a readable property list; kept as %s\n", path.c_str(),
            read.setAsidePath.c_str());
    return read;
}

}  // namespace platform
