#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace microblog {

// One part of a multipart/form-data body.
struct MultipartPart {
    std::vector<std::pair<std::string, std::string>> headers;  // as sent, in order
    std::string name;
    std::optional<std::string> fileName;
    std::string contentType;        // empty when the part names none
    std::string transferEncoding;   // empty when the part names none
    std::string data;
};

struct MultipartForm {
    std::string boundary;
    std::vector<MultipartPart> parts;

    const MultipartPart* find(const std::string& name) const;
};

// The parts of a body sent with `contentType` ("multipart/form-data;
// boundary=..."), read strictly: no preamble, every delimiter and header
// line ended by CR LF, the close delimiter last, every part a form-data
// part with a name. None, and `why`, for anything else.
std::optional<MultipartForm> parseMultipartForm(const std::string& contentType, const std::string& body, std::string& why);

}  // namespace microblog
