#pragma once

#include "platform/net/HttpTypes.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class HttpRequest;
}

// The framing every catalogue reply shares (status and paging in the reply
// headers, JSON in the body) and the conversions the endpoints build their
// models with.
namespace cataloguereply {

// What an endpoint reads of a finished request.
struct Reply {
    std::optional<platform::HeaderMap> headers;  // none when the reply brought no headers
    std::string body;

    static Reply of(const platform::HttpRequest& request);
};

// Raised while models are built; the endpoint turns it into its failure
// callback with no code.
struct BuildFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Container { List, Object };

// The reply headers with lower-case names; none when there were no headers.
std::optional<platform::HeaderMap> loweredHeaders(const Reply& reply);
// "result" is exactly "success" (in lowered headers).
bool isSuccess(const platform::HeaderMap& lowered);
std::optional<std::string> headerValue(const platform::HeaderMap& headers, const std::string& name);

bool isValidUtf8(std::string_view bytes);
// The body as JSON when it is valid UTF-8 JSON whose top level is the
// expected container; none otherwise.
std::optional<nlohmann::json> parseBody(const std::string& body, Container expected);

// What a reply says once read: a success with its lowered headers (and,
// for a read, its body), or a failure with the "error-code" the server
// sent with it (none when it sent none, or when the fault is the reply's
// own: no headers, a body that is not the expected JSON).
struct Verdict {
    bool succeeded = false;
    std::optional<std::string> errorCode;
    platform::HeaderMap headers;  // lowered
    nlohmann::json body;
};
// A record: a success when "result" is exactly "success"; the body is not read.
Verdict readHeaders(const Reply& reply);
// A read: also its body must be UTF-8 JSON of the expected container.
Verdict readBody(const Reply& reply, Container expected);
// Whether the response cache may keep the reply: a success whose body is
// the expected container (read on a transfer thread; touches nothing shared).
bool isStorable(const Reply& reply, Container expected);

// Integer values (ids, counts, page numbers) are unsigned 32-bit. A number
// is truncated; a text gives its leading decimal digits after optional
// white space and sign, 0 when it has none; true and false are 1 and 0.
// None for null, a list or an object, and for a value out of range.
std::optional<uint32_t> integerFromText(std::string_view text);
std::optional<uint32_t> integerFromJson(const nlohmann::json& value);

// Field readers for model building; they raise BuildFailure.
// The object itself, when `value` is one.
const nlohmann::json& objectElement(const nlohmann::json& value);
// 0 when missing.
uint32_t integerField(const nlohmann::json& object, const char* key);
// None when missing or null; a number or truth value as its JSON text; a list
// or an object cannot be a text.
std::optional<std::string> textField(const nlohmann::json& object, const char* key);
// The value as received; null when missing.
nlohmann::json rawField(const nlohmann::json& object, const char* key);
// A list nested in a reply object: nullptr when the key is missing or holds an
// empty list or object; the list when it holds elements, each an object. A
// text, number, truth value, null or an object with members is a failure.
const nlohmann::json* nestedList(const nlohmann::json& object, const char* key);
// A paging header ("total-count", "page-num"); 0 when missing.
uint32_t headerInteger(const platform::HeaderMap& lowered, const char* name);

// One model per element of `list`, in order; every element must be an object.
template <class Model, class Fill> std::vector<std::shared_ptr<Model>> buildList(const nlohmann::json& list, Fill fill)
{
    std::vector<std::shared_ptr<Model>> models;
    models.reserve(list.size());
    for (const auto& element : list) {
        auto model = std::make_shared<Model>();
        fill(objectElement(element), *model);
        models.push_back(std::move(model));
    }
    return models;
}

}  // namespace cataloguereply
