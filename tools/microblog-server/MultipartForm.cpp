/*
 * Reads a multipart body in one forward pass. parseMultipartForm takes the boundary from the
 * content type, cuts the body at each delimiter and hands the bytes between two delimiters to
 * readPart, which splits headers from data and fills in the part's fields. headerParams serves
 * both levels: the boundary of the body's type and the name and filename of a part's disposition.
 * The first violation ends the parse with a reason in `why`, and no partly read form gets out.
 */
#include "tools/microblog-server/MultipartForm.h"

#include <strings.h>

namespace microblog {

namespace {

// Strips spaces and tabs only; CR and LF stay.
std::string trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t");
    // Text that is blank throughout has no first character to keep, and substr would throw on
    // npos.
    if (begin == std::string::npos)
        return {};
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// The parameters after the first ";" of a header value: name=value or name="value".
std::vector<std::pair<std::string, std::string>> headerParams(const std::string& value)
{
    std::vector<std::pair<std::string, std::string>> params;
    size_t pos = value.find(';');
    while (pos != std::string::npos) {
        ++pos;
        while (pos < value.size() && value[pos] == ' ')
            ++pos;
        size_t equals = value.find('=', pos);
        if (equals == std::string::npos)
            break;
        std::string key = trim(value.substr(pos, equals - pos));
        std::string text;
        size_t next;
        // A quoted value runs to the next quote, so name="a;b" gives a;b with its semicolon. The
        // search for the following parameter starts at the closing quote for the same reason. An
        // unclosed quote ends the list, keeping the parameters read before it.
        if (equals + 1 < value.size() && value[equals + 1] == '"') {
            size_t close = value.find('"', equals + 2);
            if (close == std::string::npos)
                break;
            text = value.substr(equals + 2, close - equals - 2);
            next = value.find(';', close);
        } else {
            next = value.find(';', equals);
            text = trim(value.substr(equals + 1, next == std::string::npos ? std::string::npos : next - equals - 1));
        }
        // Keys are lowered here so that paramValue can compare exactly; its callers must pass
        // lower-case names. Values keep their case.
        for (char& c : key)
            c = static_cast<char>(::tolower(static_cast<unsigned char>(c)));
        params.emplace_back(key, text);
        pos = next;
    }
    return params;
}

// The first parameter of that name wins. The pointer leads into `params`, so the caller has to
// keep that vector alive while using it.
const std::string* paramValue(const std::vector<std::pair<std::string, std::string>>& params, const char* name)
{
    for (const auto& [key, value] : params)
        if (key == name)
            return &value;
    return nullptr;
}

// `text` is one part without its delimiters. On failure `part` may be half filled; the caller
// drops it.
bool readPart(const std::string& text, MultipartPart& part, std::string& why)
{
    // The first empty line ends the headers, so the data may hold further empty lines.
    size_t headerEnd = text.find("\r\n\r\n");
    if (headerEnd == std::string::npos) {
        why = "a part without the empty line after its headers";
        return false;
    }
    size_t pos = 0;
    while (pos < headerEnd) {
        // This always finds a line end, at headerEnd at the latest. After the last header pos is
        // headerEnd + 2, which ends the loop.
        size_t lineEnd = text.find("\r\n", pos);
        std::string line = text.substr(pos, lineEnd - pos);
        size_t colon = line.find(':');
        if (colon == std::string::npos) {
            why = "a part header line without a colon: " + line;
            return false;
        }
        part.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
        pos = lineEnd + 2;
    }
    part.data = text.substr(headerEnd + 4);
    bool disposition = false;
    for (const auto& [name, value] : part.headers) {
        if (::strcasecmp(name.c_str(), "Content-Disposition") == 0) {
            if (value.compare(0, 9, "form-data") != 0) {
                why = "a part that is not form-data";
                return false;
            }
            auto params = headerParams(value);
            if (const std::string* n = paramValue(params, "name"))
                part.name = *n;
            // fileName stays unset when the parameter is absent, which keeps a plain field apart
            // from an upload with an empty file name.
            if (const std::string* f = paramValue(params, "filename"))
                part.fileName = *f;
            disposition = true;
        } else if (::strcasecmp(name.c_str(), "Content-Type") == 0) {
            part.contentType = value;
        } else if (::strcasecmp(name.c_str(), "Content-Transfer-Encoding") == 0) {
            part.transferEncoding = value;
        }
    }
    if (!disposition || part.name.empty()) {
        why = "a part without a form-data name";
        return false;
    }
    return true;
}

}  // namespace

// Gives the first part when a name repeats, null when there is none. The pointer is good only
// while this form and its parts stay unchanged.
const MultipartPart* MultipartForm::find(const std::string& name) const
{
    for (const auto& part : parts)
        if (part.name == name)
            return &part;
    return nullptr;
}

std::optional<MultipartForm> parseMultipartForm(const std::string& contentType, const std::string& body, std::string& why)
{
    if (::strncasecmp(contentType.c_str(), "multipart/form-data", 19) != 0) {
        why = "not a multipart/form-data body";
        return std::nullopt;
    }
    MultipartForm form;
    auto typeParams = headerParams(contentType);
    if (const std::string* b = paramValue(typeParams, "boundary"))
        form.boundary = *b;
    if (form.boundary.empty()) {
        why = "no boundary";
        return std::nullopt;
    }
    const std::string first = "--" + form.boundary + "\r\n";
    // The CR LF before a later boundary belongs to the delimiter, not to the data. With boundary
    // X, "--X\r\n" opens the body and "\r\n--X" ends each part, so a part's data gains no trailing
    // line break.
    const std::string delimiter = "\r\n--" + form.boundary;
    if (body.compare(0, first.size(), first) != 0) {
        why = "the body does not begin with the boundary";
        return std::nullopt;
    }
    size_t pos = first.size();
    for (;;) {
        size_t next = body.find(delimiter, pos);
        if (next == std::string::npos) {
            why = "no close delimiter";
            return std::nullopt;
        }
        MultipartPart part;
        if (!readPart(body.substr(pos, next - pos), part, why))
            return std::nullopt;
        form.parts.push_back(std::move(part));
        pos = next + delimiter.size();
        // The close delimiter counts only at the very end of the body. Bytes after it fall through
        // to the next check and are refused there.
        if (body.compare(pos, 4, "--\r\n") == 0 && pos + 4 == body.size())
            return form;
        if (body.compare(pos, 2, "\r\n") != 0) {
            why = "a delimiter not followed by CR LF";
            return std::nullopt;
        }
        pos += 2;
    }
}

}  // namespace microblog
