#pragma once

#include "platform/net/HttpRequest.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// What a transfer reports, in this order: the final reply's headers,
// progress, and exactly one end.
struct TransferEvent {
    enum class Type { Started, Headers, Progress, End };
    Type type = Type::End;
    int status = 0;
    bool haveHeaders = false;
    HeaderMap headers;
    bool compressed = false;
    bool usedCache = false;
    uint64_t bytesRead = 0;
    std::optional<uint64_t> totalLength;
    float progress = 0;  // Progress: below 1; the end brings the 1
    // End only.
    bool finished = false;  // a reply was read (or a stored one delivered)
    bool fileComplete = false;  // the whole body is in place: progress may say 1
    std::optional<HttpError> error;
    std::string body;
};

// One request's transfer over a curl easy handle. It works on `view`, the
// transfer's own copy of the request: the response cache reads that copy on
// the transfer thread, so what it reads never changes under it, and the
// caller's request is only written where the events are delivered.
class Transfer {
public:
    using SteadyClock = std::chrono::steady_clock;
    using Sink = std::function<void(TransferEvent&&)>;

    // Progress events are sent only when `reportProgress`.
    Transfer(uint64_t id, std::shared_ptr<HttpRequest> view, Sink sink, bool reportProgress,
        const std::atomic<bool>* abortFlag = nullptr);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    uint64_t id() const { return id_; }
    CURL* handle() const { return easy_; }

    // The cache look-up and the curl set-up. False: the transfer has ended
    // already (a stored reply, or it could not be set up).
    bool begin();
    // curl is done with the handle, which is no longer in a multi handle.
    void complete(CURLcode result);
    // Ends without waiting for curl (handle already removed): cancelled,
    // or idle for too long.
    void abort(HttpError::Kind kind, const std::string& message);
    // A download that has seen no bytes for its time-out.
    bool idleTimedOut(SteadyClock::time_point now) const;

    // Runs the whole transfer on the calling thread.
    void runBlocking();

private:
    struct StoredReply {
        HeaderMap headers;
        std::string body;
        std::string path;  // downloads: the stored body file
    };

    static size_t headerCallback(char* data, size_t size, size_t count, void* self);
    static size_t writeCallback(char* data, size_t size, size_t count, void* self);
    static int progressCallback(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    bool setUp();
    bool setUpBody();
    void addHeaders(bool withBody);
    bool onHeaderLine(std::string line);
    bool onHeadersDone();
    bool openDownloadFile();
    // The partial file's size; a link planted in its place is removed.
    uint64_t partialFileSize();
    void dropPartialFile();
    // The reply's ETag, else its Last-Modified: what a resume of it sends.
    std::string replyValidator() const;
    void keepValidator();
    bool onBody(const char* data, size_t size);
    void postProgress(bool force);

    std::optional<StoredReply> loadStored();
    void deliverStored(StoredReply stored);
    bool moveDownloadIntoPlace();
    void fail(HttpError error);
    void closeFile();
    // An event of `type` carrying the response and progress as they stand.
    TransferEvent snapshot(TransferEvent::Type type) const;
    void emit(TransferEvent::Type type);
    void emitEnd(bool finished, bool fileComplete);

    uint64_t id_;
    std::shared_ptr<HttpRequest> view_;
    Sink sink_;
    bool reportProgress_;
    const std::atomic<bool>* abortFlag_;
    bool ended_ = false;

    CURL* easy_ = nullptr;
    curl_slist* headerList_ = nullptr;
    curl_mime* mime_ = nullptr;
    std::string postFields_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};

    std::shared_ptr<ResponseCache> cache_;
    int policy_ = 0;
    std::optional<StoredReply> storedAtHeaders_;

    bool download_ = false;
    bool followRedirects_ = false;
    std::string temporaryPath_;
    std::string validatorPath_;
    std::string sentValidator_;  // the If-Range of this resume
    bool partialIsWhole_ = false;  // a 416 said the partial file is the file
    uint64_t requestedOffset_ = 0;
    std::FILE* file_ = nullptr;
    bool bodyToFile_ = false;

    // The header block being read; only the final reply's block is kept.
    int blockStatus_ = 0;
    HeaderMap blockHeaders_;
    std::string lastHeaderName_;
    bool headersDone_ = false;

    uint64_t resumed_ = 0;  // bytes of an earlier transfer that count as read
    uint64_t received_ = 0;
    std::optional<uint64_t> expectedTotal_;
    std::optional<HttpError> failure_;  // why a callback stopped the transfer

    SteadyClock::time_point lastActivity_;
    SteadyClock::time_point lastProgressPost_;
    float lastProgress_ = -1;
};

}  // namespace platform
