#pragma once

#include "tools/server-support/RequestList.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace microblog {

// One request as it reached the fake service, body and all.
struct RecordedRequest {
    std::string server;  // "api" or "upload": which port it came to
    std::string method;
    std::string target;  // path and query exactly as sent
    std::string path;    // before "?", as sent
    std::string query;   // after "?", as sent
    // As the HTTP library hands them over (its order, not the wire's).
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // the bytes exactly as sent

    // First header of that name, compared without case.
    std::optional<std::string> header(const std::string& name) const;
    // First query value of that name, decoded ("+" is a space).
    std::optional<std::string> param(const std::string& name) const;
    // First value of a URL-encoded form body, decoded.
    std::optional<std::string> formValue(const std::string& name) const;
    // The names of the query's parameters, in order.
    std::vector<std::string> paramNames() const;
    std::vector<std::string> formNames() const;
};

// application/x-www-form-urlencoded pairs of a query or a body, decoded.
std::vector<std::pair<std::string, std::string>> formPairs(const std::string& text);
std::string formDecoded(const std::string& text);
std::string formEncoded(const std::string& text);

// The requests the service received, oldest first; control requests are not
// recorded. A request is recorded before it is answered.
class RequestRecord : public testserver::RequestList<RecordedRequest> {
public:
    using RequestList::RequestList;
};

}  // namespace microblog
