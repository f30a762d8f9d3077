#pragma once

#include "tools/server-support/RequestList.h"
#include "tools/server-support/RequestText.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace catalogue {

// One request as it reached the server.
struct LoggedRequest {
    std::string method;
    std::string target;  // path and query exactly as sent
    std::string path;    // the target before "?", still percent-encoded
    std::string query;   // the target after "?", still percent-encoded
    // Names as sent, in order. Values are percent-decoded (the HTTP library
    // does so for every header but Location and Referer); the query is raw.
    std::vector<std::pair<std::string, std::string>> headers;

    // First header of that name, compared without case.
    std::optional<std::string> header(const std::string& name) const;
    // First query value of that name, percent-decoded; "+" stays "+".
    std::optional<std::string> param(const std::string& name) const;
    // First query value of that name as sent.
    std::optional<std::string> rawParam(const std::string& name) const;
};

// The requests the server received, oldest first; control requests are not
// logged. Entries are added before the answer is written, so a client that
// has its answer finds its request here.
class RequestLog : public testserver::RequestList<LoggedRequest> {
public:
    using RequestList::RequestList;
};

// "%XY" decoded; "+" stays "+".
using testserver::percentDecoded;

}  // namespace catalogue
