#include "platform/core/PropertyList.h"

#include "platform/core/Files.h"

#include <plist/plist.h>

#include <cmath>
#include <limits>
#include <memory>

namespace platform {

// Property lists count dates from 2001-01-01.
static constexpr double kReferenceDateSince1970 = 978307200.0;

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

struct NodeDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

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
        char* text = nullptr;
        plist_get_string_val(node, &text);
        std::string value = text ? text : "";
        free(text);
        return PlistValue(std::move(value));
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
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), uint32_t(bytes.size()), &root);
    Node owner(root);
    return fromNode(root, 0);
}

std::string serializePropertyList(const PlistValue& value)
{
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
    if (text.empty())
        return false;
    return files::writeFileAtomically(path, text);
}

}  // namespace platform
