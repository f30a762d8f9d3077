/*
 * Carries one HTTP request through the response cache and libcurl, and reports to the sink.
 * begin() either ends the request at once or leaves a curl handle ready to be performed, after
 * which complete() must get curl's result. In between, the callbacks collect one block of headers
 * at a time and pass body bytes to memory or to a partial file. A callback that stops curl first
 * leaves the reason in failure_ or storedAtHeaders_, which complete() reads before it looks at
 * curl's own code. Whichever way a request ends, ended_ limits it to a single End event.
 */
#include "platform/net/Transfer.h"

#include "platform/core/Files.h"
#include "platform/net/CookieJar.h"
#include "platform/net/ResponseCache.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

namespace fs = std::filesystem;
using Kind = HttpError::Kind;

// A sixth redirect makes curl give up, which errorFor() turns into TooManyRedirects.
constexpr long kMaxRedirects = 5;
// A longer validator is neither saved by keepValidator() nor read back by addHeaders().
constexpr uint64_t kMaxValidatorBytes = 1024;
constexpr long kDownloadBufferSize = 256 * 1024;
// Progress is posted when it moved by a hundredth, or at most this often.
constexpr float kProgressStep = 0.01f;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
constexpr const char* kStoredStatusHeader = "X-Cache-Response-Status-Code";

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // Line ends are cut here too, so the bare "\r\n" that closes a header block becomes empty
    // text, which onHeaderLine() looks for.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

std::optional<uint64_t> parseNumber(std::string_view text)
{
    text = trim(text);
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be digits: "12a", "-1", empty text and a number too big for 64 bits
    // all give nullopt, not a partial value.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Both ends are included, so "bytes 0-99/200" covers 100 bytes. In a range that parses, last is at
// least first, and a known total is greater than last.
struct ContentRange {
    uint64_t first = 0;
    uint64_t last = 0;
    std::optional<uint64_t> total;
};

// "bytes first-last/total", total possibly "*".
std::optional<ContentRange> parseContentRange(std::string_view text)
{
    text = trim(text);
    if (!startsWithIgnoringCase(text, "bytes "))
        return std::nullopt;
    text.remove_prefix(6);
    auto dash = text.find('-');
    auto slash = text.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash)
        return std::nullopt;
    // For "bytes 100-199/200" the text is now "100-199/200", with the dash at 3 and the slash at
    // 7: first is 100, last is 199 and total is 200.
    auto first = parseNumber(text.substr(0, dash));
    auto last = parseNumber(text.substr(dash + 1, slash - dash - 1));
    if (!first || !last || *last < *first)
        return std::nullopt;
    ContentRange range{*first, *last, std::nullopt};
    if (trim(text.substr(slash + 1)) != "*") {
        range.total = parseNumber(text.substr(slash + 1));
        if (!range.total || *range.total <= range.last)
            return std::nullopt;
    }
    return range;
}

// The whole length a 416 gives: "bytes */total".
std::optional<uint64_t> unsatisfiedTotal(std::string_view text)
{
    text = trim(text);
    if (!startsWithIgnoringCase(text, "bytes */"))
        return std::nullopt;
    return parseNumber(text.substr(8));
}

bool headerIsSafe(const std::string& name, const std::string& value)
{
    // A line break would begin another header line, and a colon or blank inside the name would
    // move the point where the value starts.
    auto breaks = [](const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; };
    return !name.empty() && name.find_first_of(": \t") == std::string::npos && !breaks(name) && !breaks(value);
}

bool isHttpUrl(const std::string& url)
{
    return startsWithIgnoringCase(url, "http://") || startsWithIgnoringCase(url, "https://");
}

HttpError errorFor(CURLcode code, const char* detail)
{
    Kind kind = Kind::Other;
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        kind = Kind::Timeout;
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        kind = Kind::InvalidUrl;
        break;
    case CURLE_TOO_MANY_REDIRECTS:
        kind = Kind::TooManyRedirects;
        break;
    // Trouble with TLS, HTTP/2 or content decoding is grouped with lost connections. The codes
    // curl gives when a callback stops it need no case here, since complete() looks at failure_
    // first.
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
        kind = Kind::ConnectionFailure;
        break;
    default:
        break;
    }
    // The handle's error buffer is more exact when curl has filled it; otherwise the general text
    // for the code is used.
    std::string message = detail && *detail ? detail : curl_easy_strerror(code);
    return HttpError{kind, message, {}};
}

}  // namespace

// Idle time is counted from construction until the first bytes arrive. lastProgressPost_ copies
// lastActivity_, so lastActivity_ has to be declared earlier in the class: members are initialised
// in the order of declaration.
Transfer::Transfer(uint64_t id, std::shared_ptr<HttpRequest> view, Sink sink, bool reportProgress,
    const std::atomic<bool>* abortFlag)
    : id_(id)
    , view_(std::move(view))
    , sink_(std::move(sink))
    , reportProgress_(reportProgress)
    , abortFlag_(abortFlag)
    , lastActivity_(SteadyClock::now())
    , lastProgressPost_(lastActivity_)
{
}

Transfer::~Transfer()
{
    // The curl handle goes before the form and the header list, because it still points at both.
    // The two free calls accept null, which is what they get when begin() ended early.
    closeFile();
    if (easy_)
        curl_easy_cleanup(easy_);
    curl_mime_free(mime_);
    curl_slist_free_all(headerList_);
}

// --- Starting ---------------------------------------------------------------

bool Transfer::begin()
{
    // Set before any exit, since loading and delivering a stored reply depend on download_.
    // Wherever this method or setUp() returns false, the End event has already been sent and there
    // is nothing to perform.
    download_ = !view_->destination_.empty();
    if (download_) {
        temporaryPath_ = view_->effectiveTemporaryPath();
        validatorPath_ = HttpRequest::resumeValidatorPath(temporaryPath_);
    }
    if (!isHttpUrl(view_->url_)) {
        fail({Kind::InvalidUrl, "not an http or https address: " + view_->url_, {}});
        return false;
    }
    cache_ = view_->cache_;
    if (cache_) {
        policy_ = view_->cachePolicy_ != UseDefaultCachePolicy ? view_->cachePolicy_ : cache_->defaultCachePolicy();
        // Written back so that the cache, which may read the request's policy, sees the flags in
        // force and not the default marker.
        view_->cachePolicy_ = policy_;
        // If the cache says yes but loadStored() finds no complete reply, the request goes on as
        // if nothing were stored.
        if (!(policy_ & DoNotReadFromCacheCachePolicy) && cache_->canUseCachedDataForRequest(*view_)) {
            if (auto stored = loadStored()) {
                deliverStored(std::move(*stored));
                return false;
            }
        }
        // Tested after the store has had its chance: with this flag a usable stored reply is
        // delivered, and without one the request fails before anything is sent.
        if (policy_ & DontLoadCachePolicy) {
            fail({Kind::Other, "no stored reply for " + view_->url_, {}});
            return false;
        }
    }
    return setUp();
}

bool Transfer::setUp()
{
    easy_ = curl_easy_init();
    if (!easy_) {
        fail({Kind::Other, "cannot create a transfer", {}});
        return false;
    }
    curl_easy_setopt(easy_, CURLOPT_URL, view_->url_.c_str());
    // Lets code that holds just the curl handle get back to this object.
    curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
    // No redirect takes an https call off https (the header check below
    // says why; this keeps curl to it as well).
    bool secure = startsWithIgnoringCase(view_->url_, "https://");
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    // Keeps curl from using signals for its time-outs, which does not work in a program with
    // several threads.
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &Transfer::headerCallback);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Transfer::writeCallback);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &Transfer::progressCallback);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    // curl leaves the progress callback off by default. Without it, neither the abort flag nor the
    // idle time-out would be noticed.
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    // A proxy's CONNECT answer is not the server's reply.
    curl_easy_setopt(easy_, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, "PeloraReader/" PELORA_VERSION);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (view_->cookieJar_)
        view_->cookieJar_->attach(easy_);

    // Seconds to milliseconds: 2.5 gives 2500. 0.0001 would round to 0 and is raised to 1, because
    // curl takes 0 as no value set. A time-out of zero or less passes that 0 on purpose, which
    // leaves curl's own connect limit in force.
    long timeoutMs = view_->timeout_ > 0 ? std::max(1L, std::lround(view_->timeout_ * 1000)) : 0L;
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    if (download_) {
        // Stored as sent, so that ranges and lengths count file bytes; the
        // time-out is watched as an idle time-out instead.
        curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, kDownloadBufferSize);
    } else {
        curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "");
        // Limits the whole exchange, body included. A long download would run into it, so
        // downloads go without it and rely on idleTimedOut().
        curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, timeoutMs);
    }

    std::string method = view_->method_;
    std::transform(method.begin(), method.end(), method.begin(), [](unsigned char c) { return std::toupper(c); });
    if (method == "GET" || method == "HEAD") {
        // Only GET and HEAD make curl follow redirects, so a body is not sent on to a second
        // address. followRedirects_ must agree with what curl is told, since onHeaderLine() uses
        // it to tell a passing reply from the final one.
        followRedirects_ = view_->followRedirects_;
        curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
        if (followRedirects_) {
            curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, kMaxRedirects);
        }
        // Has to come after CURLOPT_HTTPGET, which switches NOBODY off again.
        if (method == "HEAD")
            curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
    } else {
        if (!setUpBody())
            return false;
        // The options set by setUpBody() make curl send a POST; this changes just the verb, for
        // example to PUT, and leaves the body handling as it is.
        if (method != "POST")
            curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    addHeaders(method != "GET" && method != "HEAD");
    return true;
}

void Transfer::addHeaders(bool withBody)
{
    const HeaderMap& own = view_->requestHeaders_;
    // Returns whether the header was really added, so that the resume state below is recorded just
    // for what is sent. With unlessSet, a header the caller set under the same name in any letter
    // case wins. A header that fails the check is left out without failing the request.
    auto add = [this, &own](const std::string& name, const std::string& value, bool unlessSet) {
        if (unlessSet && findHeaderIgnoringCase(own, name))
            return false;
        if (!headerIsSafe(name, value))
            return false;
        // "Name;" sends an empty value; "Name:" would remove the header.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        headerList_ = curl_slist_append(headerList_, line.c_str());
        return true;
    };
    for (const auto& [name, value] : own)
        add(name, value, false);
    if (withBody) {
        // With form parts curl names the type itself, either url-encoded or multipart with the
        // boundary it has drawn.
        if (!view_->postContentType_.empty() && view_->formParts_.empty())
            add("Content-Type", view_->postContentType_, true);
        // A name with nothing after the colon removes the header. curl may otherwise add "Expect:
        // 100-continue" to larger bodies and hold them back while it waits for an answer.
        if (!findHeaderIgnoringCase(own, "Expect"))
            headerList_ = curl_slist_append(headerList_, "Expect:");
    }
    // Makes the request conditional on the stored reply. If the server answers 304,
    // onHeadersDone() takes the stored reply as the answer.
    if (cache_ && (policy_ & (AskServerIfModifiedWhenStaleCachePolicy | AskServerIfModifiedCachePolicy))) {
        if (auto stored = cache_->cachedResponseHeadersForURL(view_->url_)) {
            if (auto etag = findHeaderIgnoringCase(*stored, "Etag"))
                add("If-None-Match", *etag, true);
            if (auto modified = findHeaderIgnoringCase(*stored, "Last-Modified"))
                add("If-Modified-Since", *modified, true);
        }
    }
    if (download_ && view_->allowResume_) {
        // Our own Range header rather than curl's resume, which refuses a
        // 200 answer: that one simply starts the file over.
        uint64_t size = partialFileSize();
        // A partial file of 1000 bytes sends "bytes=1000-", which asks for everything after those
        // bytes. If the caller has set a Range of its own, requestedOffset_ stays unset and
        // openDownloadFile() appends nothing.
        if (size > 0 && add("Range", "bytes=" + std::to_string(size) + "-", true)) {
            requestedOffset_ = size;
            // Only a part of the very file the partial came from may follow it.
            auto validator = files::fileSize(validatorPath_).value_or(0) <= kMaxValidatorBytes
                ? files::readFile(validatorPath_)
                : std::nullopt;
            // Remembered so that openDownloadFile() can compare it with the validator in the
            // reply.
            if (validator && !validator->empty() && add("If-Range", *validator, true))
                sentValidator_ = *validator;
        }
    }
    // curl keeps the pointer and does not copy the list, so the list is freed no earlier than in
    // the destructor.
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);
}

bool Transfer::setUpBody()
{
    const auto& parts = view_->formParts_;
    // One file part is enough to make the whole form multipart. Otherwise the parts become a
    // url-encoded form, and without parts postBody_ is sent as it is.
    bool multipart = view_->multipartForm_
        || std::any_of(parts.begin(), parts.end(), [](const auto& part) { return part.isFile; });
    if (multipart) {
        // curl draws a fresh boundary for every form.
        mime_ = curl_mime_init(easy_);
        for (const auto& part : parts) {
            curl_mimepart* field = curl_mime_addpart(mime_);
            curl_mime_name(field, part.name.c_str());
            if (!part.isFile) {
                // Data is given with its length, so a value may hold zero bytes.
                curl_mime_data(field, part.value.data(), part.value.size());
                continue;
            }
            // Fails here when curl does not know the encoder's name, before anything has been
            // sent.
            if (!part.transferEncoding.empty() && curl_mime_encoder(field, part.transferEncoding.c_str()) != CURLE_OK) {
                fail({Kind::Other, "unknown transfer encoding " + part.transferEncoding, {}});
                return false;
            }
            // Such a part goes out without a file name, and gets a content type just when one was
            // given.
            if (!part.namesFile) {
                curl_mime_data(field, part.value.data(), part.value.size());
                if (!part.contentType.empty())
                    curl_mime_type(field, part.contentType.c_str());
                continue;
            }
            if (!part.path.empty()) {
                // Checked before sending, so that a missing file or a folder is reported as a
                // FileError with its path and not as a general curl error midway.
                if (!files::exists(part.path) || files::isDirectory(part.path)
                    || curl_mime_filedata(field, part.path.c_str()) != CURLE_OK) {
                    fail({Kind::FileError, "cannot read " + part.path, {}});
                    return false;
                }
            } else {
                curl_mime_data(field, part.value.data(), part.value.size());
            }
            std::string fileName = part.fileName;
            if (fileName.empty())
                fileName = part.path.empty() ? "file" : fs::path(part.path).filename().string();
            // Must follow curl_mime_filedata, which sets a file name of its own from the path. For
            // "/a/b.png" the fallback above gives "b.png"; data without a path is named "file".
            curl_mime_filename(field, fileName.c_str());
            curl_mime_type(field, part.contentType.empty() ? "application/octet-stream" : part.contentType.c_str());
        }
        curl_easy_setopt(easy_, CURLOPT_MIMEPOST, mime_);
        return true;
    }
    if (!parts.empty()) {
        for (const auto& part : parts) {
            // The name "a b" with the value "1&2" becomes "a%20b=1%262", so a separator inside a
            // value cannot split the form. curl allocates both results, hence curl_free.
            char* name = curl_easy_escape(easy_, part.name.data(), static_cast<int>(part.name.size()));
            char* value = curl_easy_escape(easy_, part.value.data(), static_cast<int>(part.value.size()));
            if (!postFields_.empty())
                postFields_ += '&';
            postFields_ += std::string(name ? name : "") + "=" + (value ? value : "");
            curl_free(name);
            curl_free(value);
        }
    } else {
        postFields_ = view_->postBody_;
    }
    // The explicit size lets a body contain zero bytes. curl does not copy the data, so
    // postFields_ is a member and must not change until the transfer is over.
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postFields_.size()));
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, postFields_.data());
    return true;
}

// --- curl callbacks (transfer thread) ---------------------------------------

size_t Transfer::headerCallback(char* data, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<Transfer*>(self);
    transfer->lastActivity_ = SteadyClock::now();
    // Any return other than the number of bytes given makes curl stop the transfer. That is how
    // onHeaderLine() and, in the next callback, onBody() break off with false.
    return transfer->onHeaderLine(std::string(data, size * count)) ? size * count : 0;
}

size_t Transfer::writeCallback(char* data, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<Transfer*>(self);
    transfer->lastActivity_ = SteadyClock::now();
    return transfer->onBody(data, size * count) ? size * count : 0;
}

int Transfer::progressCallback(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<Transfer*>(self);
    // curl calls this again and again even while no data arrives, which is what lets a silent
    // connection be noticed. The non-zero return stops curl, and failure_ makes complete() report
    // Cancelled or Timeout in place of curl's general abort code.
    if (transfer->abortFlag_ && transfer->abortFlag_->load()) {
        transfer->failure_ = HttpError{Kind::Cancelled, "cancelled", {}};
        return 1;
    }
    if (transfer->idleTimedOut(SteadyClock::now())) {
        transfer->failure_ = HttpError{Kind::Timeout, "no data within the time-out", {}};
        return 1;
    }
    return 0;
}

bool Transfer::onHeaderLine(std::string line)
{
    // Gets one header line per call. A status line opens a new block and an empty line closes it,
    // so headers of interim replies and followed redirects are thrown away and do not reach the
    // view.
    if (headersDone_)
        return true;  // trailers after a chunked body
    std::string_view text = trim(line);
    if (text.substr(0, 5) == "HTTP/") {
        auto space = text.find(' ');
        blockStatus_ = 0;
        // In "HTTP/1.1 404 Not Found" the space is at 8 and the three characters after it give
        // 404. A status that cannot be read counts as 0, and its block is then passed over like an
        // interim one.
        if (space != std::string_view::npos)
            blockStatus_ = static_cast<int>(parseNumber(text.substr(space + 1, 3)).value_or(0));
        blockHeaders_.clear();
        lastHeaderName_.clear();
        return true;
    }
    if (text.empty()) {
        if (blockStatus_ < 200)
            return true;  // an interim answer such as 100 Continue
        auto location = findHeaderIgnoringCase(blockHeaders_, "Location");
        // Has to match curl's own decision: a block taken for a followed redirect is not
        // delivered, while one taken for final sets headersDone_ and hides all later headers. A
        // 3xx without a Location is final.
        bool followed = followRedirects_ && blockStatus_ >= 300 && blockStatus_ < 400 && blockStatus_ != 304 && location;
        // Returning false at the end of the block stops curl before it sends anything to the new
        // address.
        if (followed && redirectDropsTls(view_->url_, *location)) {
            failure_ = HttpError{Kind::Other, "a redirect from https to http is refused", {}};
            return false;
        }
        if (followed)
            return true;  // curl goes on to the next reply
        return onHeadersDone();
    }
    // A line that starts with a blank continues the header before it and is joined to it with one
    // space. The test needs the raw line, since text has lost its leading blanks.
    if (line[0] == ' ' || line[0] == '\t') {
        if (!lastHeaderName_.empty()) {
            std::string& value = blockHeaders_[lastHeaderName_];
            value += ' ';
            value += text;
        }
        return true;
    }
    auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return true;
    std::string name(trim(text.substr(0, colon)));
    std::string value(trim(text.substr(colon + 1)));
    // One field per name, in the letter case first seen; repeats are joined.
    for (auto& [key, existing] : blockHeaders_) {
        // "Vary: A" followed by "vary: B" leaves one entry, Vary, with "A, B". lastHeaderName_
        // takes the stored spelling, so that a continuation line finds that same entry.
        if (equalsIgnoringCase(key, name)) {
            existing += ", " + value;
            lastHeaderName_ = key;
            return true;
        }
    }
    blockHeaders_[name] = value;
    lastHeaderName_ = name;
    return true;
}

bool Transfer::onHeadersDone()
{
    headersDone_ = true;
    // The view is filled in before the cache is asked below, because the cache may read the status
    // and headers of the new reply from it.
    view_->status_ = blockStatus_;
    view_->responseHeaders_ = blockHeaders_;
    view_->haveHeaders_ = true;
    auto encoding = findHeaderIgnoringCase(blockHeaders_, "Content-Encoding");
    view_->compressed_ = encoding && !trim(*encoding).empty() && !equalsIgnoringCase(trim(*encoding), "identity");
    // Content-Length counts bytes as sent, while curl may hand on decoded ones. For an encoded
    // reply the total therefore stays unknown, which also turns off progress events.
    if (!view_->compressed_) {
        if (auto length = findHeaderIgnoringCase(blockHeaders_, "Content-Length"))
            expectedTotal_ = parseNumber(*length);
    }

    if (cache_ && !(policy_ & DoNotReadFromCacheCachePolicy)) {
        bool ask = policy_ & (AskServerIfModifiedWhenStaleCachePolicy | AskServerIfModifiedCachePolicy);
        // A 304 has no body of its own: the stored one is the answer.
        if ((ask && cache_->canUseCachedDataForRequest(*view_)) || blockStatus_ == 304) {
            if (auto stored = loadStored()) {
                cache_->updateExpiryForRequest(*view_, view_->maxAge_);
                // Kept for complete(), which delivers it ahead of any error. This matters when the
                // return value stops curl on purpose: curl then reports a failed write, which must
                // not reach the caller.
                storedAtHeaders_ = std::move(stored);
                return blockStatus_ == 304;  // otherwise stop reading the server's body
            }
        }
    }
    // Only a 2xx body goes to the file. An error page sent in answer to a download is gathered in
    // memory, and leaves the partial file as it was.
    if (download_ && blockStatus_ >= 200 && blockStatus_ < 300 && !openDownloadFile())
        return false;
    // Nothing is left past the partial file: when the whole file is as long
    // as the partial, the partial is the file. Otherwise it cannot be
    // continued (the file on the server shrank): without it the next attempt
    // starts over instead of asking for the same range for ever.
    if (download_ && requestedOffset_ > 0 && blockStatus_ == 416) {
        auto total = unsatisfiedTotal(findHeaderIgnoringCase(blockHeaders_, "Content-Range").value_or(""));
        if (total && *total == requestedOffset_) {
            partialIsWhole_ = true;
            resumed_ = *total;
            expectedTotal_ = total;
        } else {
            dropPartialFile();
        }
    }
    // Sent after the file has been dealt with, so that the event's byte count and total already
    // include a resumed part.
    emit(TransferEvent::Type::Headers);
    if (resumed_ > 0)
        postProgress(true);
    return true;
}

bool Transfer::openDownloadFile()
{
    bool append = false;
    auto contentRange = findHeaderIgnoringCase(blockHeaders_, "Content-Range");
    // Some servers send a range with status 200: its body is still only
    // that range.
    if (blockStatus_ == 206 || contentRange) {
        auto range = parseContentRange(contentRange.value_or(""));
        // With 1000 bytes on disk, "bytes 1000-4999/5000" is appended. "bytes 0-4999/5000" matches
        // neither branch and starts the file over, and a range that begins at 2000 is refused.
        if (range && requestedOffset_ > 0 && range->first == requestedOffset_) {
            append = true;
            // A server that ignored the If-Range still names the file it sends.
            std::string current = replyValidator();
            if (!sentValidator_.empty() && !current.empty() && current != sentValidator_) {
                dropPartialFile();
                failure_ = HttpError{Kind::Other, "the file changed on the server", {}};
                return false;
            }
        } else if (!range || range->first != 0) {
            // Bytes that belong somewhere else: the partial file cannot be
            // continued with them, so the next attempt starts from nothing.
            dropPartialFile();
            failure_ = HttpError{Kind::Other, "the server answered with another part of the file", {}};
            return false;
        }
        expectedTotal_ = range->total ? *range->total : range->last + 1;
    }
    // A reply without Content-Range carries the whole file, even if a range was asked for: the old
    // bytes are truncated below and none count as resumed.
    resumed_ = append ? requestedOffset_ : 0;
    auto folder = fs::path(temporaryPath_).parent_path();
    if (!folder.empty())
        files::createDirectories(folder.string());
    // Never through a link planted in the partial file's place.
    struct stat info {};
    if (!append && ::lstat(temporaryPath_.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        ::unlink(temporaryPath_.c_str());
    // O_NOFOLLOW makes open fail if a link appears after the lstat above, or stands there when
    // appending; the download then ends with a FileError.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (append ? O_APPEND : O_TRUNC);
    int fd = ::open(temporaryPath_.c_str(), flags, 0644);
    file_ = fd >= 0 ? ::fdopen(fd, append ? "ab" : "wb") : nullptr;
    if (!file_) {
        // After a successful fdopen the descriptor belongs to file_. If fdopen failed, it is still
        // ours to close.
        if (fd >= 0)
            ::close(fd);
        failure_ = HttpError{Kind::FileError, "cannot write " + temporaryPath_, {}};
        return false;
    }
    // Kept once the file has been started over, so that old bytes are
    // never paired with the new reply's validator.
    if (!append)
        keepValidator();
    bodyToFile_ = true;
    return true;
}

uint64_t Transfer::partialFileSize()
{
    // lstat looks at the link itself and not at its target. A link is removed, and a folder or
    // device counts as 0, which means there is nothing to resume.
    struct stat info {};
    if (::lstat(temporaryPath_.c_str(), &info) != 0)
        return 0;
    if (S_ISLNK(info.st_mode)) {
        dropPartialFile();
        return 0;
    }
    return S_ISREG(info.st_mode) ? uint64_t(info.st_size) : 0;
}

void Transfer::dropPartialFile()
{
    files::removeRecursively(temporaryPath_);  // a link itself, never what it points at
    ::unlink(validatorPath_.c_str());
}

std::string Transfer::replyValidator() const
{
    // Gives the ETag, or the Last-Modified date when the tag is missing, empty or weak. An empty
    // result means the reply has nothing to recognise the file by.
    auto tag = findHeaderIgnoringCase(blockHeaders_, "ETag");
    // A weak tag cannot stand in an If-Range.
    if (tag && !trim(*tag).empty() && !startsWithIgnoringCase(trim(*tag), "W/"))
        return std::string(trim(*tag));
    if (auto modified = findHeaderIgnoringCase(blockHeaders_, "Last-Modified"))
        return std::string(trim(*modified));
    return {};
}

void Transfer::keepValidator()
{
    std::string validator = replyValidator();
    // If the new validator cannot be kept, the old one has to go as well: it describes bytes that
    // have just been truncated.
    if (validator.empty() || validator.size() > kMaxValidatorBytes || !headerIsSafe("If-Range", validator)
        || !files::writeFileAtomically(validatorPath_, validator, 0600))
        ::unlink(validatorPath_.c_str());
}

bool Transfer::onBody(const char* data, size_t size)
{
    if (!headersDone_)
        return true;  // the body of a reply that is not the final one
    if (bodyToFile_) {
        if (std::fwrite(data, 1, size, file_) != size) {
            failure_ = HttpError{Kind::FileError, "cannot write " + temporaryPath_, {}};
            return false;
        }
    } else {
        view_->body_.append(data, size);
    }
    // Counts the bytes of this transfer alone; resumed_ holds what was on disk before, and their
    // sum is what gets reported.
    received_ += size;
    postProgress(false);
    return true;
}

void Transfer::postProgress(bool force)
{
    // Without a known total there is no fraction to report. force lifts just the pace limit
    // further down, not this test or the one for a fraction that has not grown.
    if (!reportProgress_ || !expectedTotal_ || *expectedTotal_ == 0)
        return;
    double done = static_cast<double>(resumed_ + received_);
    // With 400 bytes resumed, 100 received and a total of 1000, the fraction is 0.5.
    auto fraction = static_cast<float>(std::min(1.0, done / static_cast<double>(*expectedTotal_)));
    if (fraction >= 1.0f || fraction <= lastProgress_)
        return;  // the end brings the 1
    auto now = SteadyClock::now();
    // After a post at 0.5, reaching 0.505 within 100 ms is held back and goes out with a later
    // call once the interval has passed; 0.52 goes out at once.
    if (!force && fraction - lastProgress_ < kProgressStep && now - lastProgressPost_ < kProgressInterval)
        return;
    lastProgress_ = fraction;
    lastProgressPost_ = now;
    TransferEvent event;
    event.type = TransferEvent::Type::Progress;
    event.progress = fraction;
    event.bytesRead = resumed_ + received_;
    event.totalLength = expectedTotal_;
    sink_(std::move(event));
}

bool Transfer::idleTimedOut(SteadyClock::time_point now) const
{
    // Requests that are not downloads have curl's overall limit instead. With a time-out of 30 a
    // download may run for hours, as long as no pause between arriving data exceeds 30 seconds.
    if (!download_ || view_->timeout_ <= 0 || ended_)
        return false;
    return now - lastActivity_ > std::chrono::duration<double>(view_->timeout_);
}

// --- Ending -----------------------------------------------------------------

void Transfer::complete(CURLcode result)
{
    if (ended_)
        return;
    // Closed before the checks, because a failed flush sets failure_, which is read below. The
    // order of the checks matters too: a stored reply explains why curl was stopped, and failure_
    // is more exact than curl's code.
    closeFile();
    if (storedAtHeaders_) {
        deliverStored(std::move(*storedAtHeaders_));
        return;
    }
    if (failure_) {
        fail(*failure_);
        return;
    }
    if (result != CURLE_OK) {
        fail(errorFor(result, errorBuffer_));
        return;
    }
    // curl can succeed with no final header block seen, for instance when the status could not be
    // read.
    if (!headersDone_) {
        fail({Kind::ConnectionFailure, "no reply", {}});
        return;
    }
    // True when the partial file holds the wanted content, either from this transfer or because a
    // 416 showed that it was whole already.
    bool fileInPlace = bodyToFile_ || partialIsWhole_;
    if (fileInPlace && !moveDownloadIntoPlace())
        return;
    // The file is at its destination by now and the request counts as complete, so the cache can
    // read both while it stores the reply. Storing must also come before emitEnd(), which moves
    // the body out of the view.
    view_->complete_ = true;
    if (cache_ && !(policy_ & DoNotWriteToCacheCachePolicy))
        cache_->storeResponseForRequest(*view_, view_->maxAge_);
    // A download answered with an error status leaves both files alone.
    emitEnd(true, !download_ || fileInPlace);
}

void Transfer::abort(HttpError::Kind kind, const std::string& message)
{
    // Ends the request without a result from curl. A complete() that comes later finds ended_ set
    // and does nothing.
    fail({kind, message, {}});
}

void Transfer::fail(HttpError error)
{
    if (ended_)
        return;
    closeFile();
    // Recorded before the cache is asked, since it may look at the request's error to decide. If a
    // stored reply is delivered after all, deliverStored() clears the error again. A cancelled
    // request does not fall back to the store.
    view_->complete_ = true;
    view_->error_ = error;
    bool fallback = cache_ && (policy_ & FallbackToCacheIfLoadFailsCachePolicy) && error.kind != Kind::Cancelled;
    if (fallback && cache_->canUseCachedDataForRequest(*view_)) {
        if (auto stored = loadStored()) {
            deliverStored(std::move(*stored));
            return;
        }
    }
    emitEnd(false, false);
}

bool Transfer::moveDownloadIntoPlace()
{
    uint64_t size = files::fileSize(temporaryPath_).value_or(0);
    // Catches a body that ended early: with 200 bytes resumed, 100 received and a total of 500,
    // the file has 300 and the download fails. The partial file and its validator stay where they
    // are.
    if (expectedTotal_ && size != *expectedTotal_) {
        fail({Kind::ConnectionFailure,
            "the download ended after " + std::to_string(size) + " of " + std::to_string(*expectedTotal_) + " bytes",
            {}});
        return false;
    }
    const std::string& destination = view_->destination_;
    auto folder = fs::path(destination).parent_path();
    if (!folder.empty())
        files::createDirectories(folder.string());
    std::error_code error;
    // Within one file system this replaces an existing destination in a single step.
    fs::rename(temporaryPath_, destination, error);
    if (error) {
        // Another file system: copy, then drop the partial file.
        fs::copy_file(temporaryPath_, destination, fs::copy_options::overwrite_existing, error);
        if (error) {
            fail({Kind::FileError, "cannot move the download to " + destination, {}});
            return false;
        }
        // A failure here is ignored, as the copy is already in place and at worst the partial file
        // is left over.
        fs::remove(temporaryPath_, error);
    }
    ::unlink(validatorPath_.c_str());
    return true;
}

std::optional<Transfer::StoredReply> Transfer::loadStored()
{
    StoredReply stored;
    // A download needs just the path of the stored file, so its body is not read into memory.
    // Nullopt means that headers or body are missing, and each caller then carries on without the
    // store.
    if (download_) {
        auto headers = cache_->cachedResponseHeadersForURL(view_->url_);
        auto path = headers ? cache_->pathToCachedResponseDataForURL(view_->url_) : std::nullopt;
        if (!path)
            return std::nullopt;
        stored.headers = std::move(*headers);
        stored.path = *path;
    } else {
        auto response = cache_->cachedResponseForURL(view_->url_);
        if (!response)
            return std::nullopt;
        stored.headers = std::move(response->headers);
        stored.body = std::move(response->body);
    }
    return stored;
}

void Transfer::deliverStored(StoredReply stored)
{
    closeFile();
    uint64_t size = stored.body.size();
    if (download_) {
        const std::string& destination = view_->destination_;
        // No copy is needed when the store keeps its file at the destination itself.
        if (stored.path != destination && !files::copyFile(stored.path, destination)) {
            view_->complete_ = true;
            view_->error_ = HttpError{Kind::FileError, "cannot copy the stored reply to " + destination, {}};
            emitEnd(false, false);
            return;
        }
        size = files::fileSize(destination).value_or(0);
    }
    auto status = parseNumber(findHeaderIgnoringCase(stored.headers, kStoredStatusHeader).value_or(""));
    // A stored reply without a readable status counts as a 200.
    view_->status_ = status ? static_cast<int>(*status) : 200;
    view_->responseHeaders_ = std::move(stored.headers);
    view_->haveHeaders_ = true;
    view_->compressed_ = false;
    view_->usedCache_ = true;
    view_->complete_ = true;
    // fail() may have set an error before falling back to the store. The lines after it likewise
    // replace the body bytes and counts of the reply that was broken off.
    view_->error_.reset();
    view_->body_ = std::move(stored.body);
    resumed_ = 0;
    received_ = size;
    expectedTotal_ = size;
    // After a fallback this can be the second Headers event of the request, so the sink has to
    // accept a repeat that replaces the first.
    emit(TransferEvent::Type::Headers);
    emitEnd(true, true);
}

void Transfer::closeFile()
{
    if (!file_)
        return;
    // Writes are buffered, so a full disk may show up only at the flush or the close. fclose
    // stands first in its condition so that it runs even when the flush failed.
    bool written = std::fflush(file_) == 0;
    written = std::fclose(file_) == 0 && written;
    file_ = nullptr;
    // An earlier failure is kept, as it is nearer to the cause.
    if (!written && !failure_)
        failure_ = HttpError{Kind::FileError, "cannot write " + temporaryPath_, {}};
}

TransferEvent Transfer::snapshot(TransferEvent::Type type) const
{
    // Copies the view's values, so that the receiver need not read the view while the transfer may
    // still be changing it.
    TransferEvent event;
    event.type = type;
    event.status = view_->status_;
    event.haveHeaders = view_->haveHeaders_;
    event.headers = view_->responseHeaders_;
    event.compressed = view_->compressed_;
    event.usedCache = view_->usedCache_;
    event.bytesRead = resumed_ + received_;
    event.totalLength = expectedTotal_;
    return event;
}

void Transfer::emit(TransferEvent::Type type) { sink_(snapshot(type)); }

void Transfer::emitEnd(bool finished, bool fileComplete)
{
    if (ended_)
        return;
    // Set before the sink is called, so that an abort() or complete() made from inside it has no
    // effect.
    ended_ = true;
    TransferEvent end = snapshot(TransferEvent::Type::End);
    // When no length was announced, the bytes received are the total of a finished request.
    if (finished && !end.totalLength)
        end.totalLength = end.bytesRead;
    end.finished = finished;
    end.fileComplete = finished && fileComplete;
    end.error = view_->error_;
    // Moved and not copied, which leaves the view without its body.
    end.body = std::move(view_->body_);
    sink_(std::move(end));
}

// --- Blocking ---------------------------------------------------------------

void Transfer::runBlocking()
{
    // False means the End event is already out. Otherwise curl runs the callbacks on the calling
    // thread, so the sink is called there as well.
    if (!begin())
        return;
    complete(curl_easy_perform(easy_));
}

}  // namespace platform
