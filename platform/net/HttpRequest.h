#pragma once

#include "platform/net/HttpTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class CookieJar;
class HttpRequest;
class RequestQueue;
class ResponseCache;

// What a request tells its delegate, always on the main run loop. The
// request holds its delegate by a weak link, so nothing reaches a delegate
// that has gone; an owner that no longer wants the answer calls
// clearDelegatesAndCancel(), after which nothing more arrives.
class HttpRequestDelegate {
public:
    virtual ~HttpRequestDelegate() = default;
    virtual void requestStarted(HttpRequest&) {}
    // The status line and headers are in; the body has not been read yet.
    virtual void requestDidReceiveResponseHeaders(HttpRequest&, const HeaderMap&) {}
    // A reply read in full (any HTTP status), or a stored reply from the cache.
    virtual void requestFinished(HttpRequest&) {}
    // No reply: see error().
    virtual void requestFailed(HttpRequest&) {}
};

// For a delegate that no shared_ptr owns (a member, or an object that
// starts requests from its constructor): its requests hold this link, which
// passes every callback on until the owner cuts it, first thing in its
// destructor. Main thread only.
class HttpRequestDelegateLink final : public HttpRequestDelegate {
public:
    explicit HttpRequestDelegateLink(HttpRequestDelegate& target) : target_(&target) {}
    void cut() { target_ = nullptr; }

    void requestStarted(HttpRequest& request) override
    {
        if (target_)
            target_->requestStarted(request);
    }
    void requestDidReceiveResponseHeaders(HttpRequest& request, const HeaderMap& headers) override
    {
        if (target_)
            target_->requestDidReceiveResponseHeaders(request, headers);
    }
    void requestFinished(HttpRequest& request) override
    {
        if (target_)
            target_->requestFinished(request);
    }
    void requestFailed(HttpRequest& request) override
    {
        if (target_)
            target_->requestFailed(request);
    }

private:
    HttpRequestDelegate* target_;
};

// Receives a download's progress on the main run loop: the fraction of the
// whole file held so far, a resumed part included.
class ProgressReceiver {
public:
    virtual ~ProgressReceiver() = default;
    virtual void setProgress(float progress) = 0;
};

// One HTTP request over libcurl. Made on the main thread; its transfer runs
// on the client's own thread; every callback comes back on the main run loop.
// A running request is kept alive by the client until it ends, so its owner
// may drop it at any time.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    static std::shared_ptr<HttpRequest> create(const std::string& url);
    ~HttpRequest();

    const std::string& url() const { return url_; }

    // --- Building (before start; read when the request starts) ---
    void setRequestMethod(const std::string& method) { method_ = method; }  // "GET" (default) or "POST"
    const std::string& requestMethod() const { return method_; }
    void setTimeOutSeconds(double seconds) { timeout_ = seconds; }  // 10 s by default
    double timeOutSeconds() const { return timeout_; }
    // GET and HEAD follow up to 5 redirects by default; off, a redirect is
    // the reply (status 3xx with its Location), for callers that follow
    // each hop themselves. Other methods never follow.
    void setShouldFollowRedirects(bool follow) { followRedirects_ = follow; }
    bool shouldFollowRedirects() const { return followRedirects_; }
    // A name or value holding a line break is not sent.
    void addRequestHeader(const std::string& name, const std::string& value);
    const HeaderMap& requestHeaders() const { return requestHeaders_; }

    // POST bodies: a raw body, or form fields (url-encoded, or multipart as
    // soon as a file is added). Giving a body makes a GET request a POST.
    void setPostBody(std::string body, std::string contentType);
    void addPostValue(const std::string& name, const std::string& value);
    void addFile(const std::string& key, const std::string& path, const std::string& fileName, const std::string& contentType);
    void addData(const std::string& key, std::string data, const std::string& fileName, const std::string& contentType);
    // A multipart part as given: with no file name the disposition names
    // none (and no content type is sent unless one is given); a transfer
    // encoding (libcurl's: "binary", "8bit", "7bit", "base64",
    // "quoted-printable") is declared in the part's header and applied.
    struct MultipartPart {
        std::string name;
        std::string data;
        std::optional<std::string> fileName;
        std::string contentType;
        std::string transferEncoding;
    };
    void addMultipartPart(MultipartPart part);
    // The fields go as multipart/form-data even when no file part is added.
    void setMultipartForm(bool multipart) { multipartForm_ = multipart; }
    bool isMultipartForm() const { return multipartForm_; }

    // The cookies this request sends and takes from its reply (none: no cookies).
    void setCookieJar(std::shared_ptr<CookieJar> jar) { cookieJar_ = std::move(jar); }
    const std::shared_ptr<CookieJar>& cookieJar() const { return cookieJar_; }
    void setUserInfo(UserInfo info) { userInfo_ = std::move(info); }
    const UserInfo& userInfo() const { return userInfo_; }

    void setDelegate(std::weak_ptr<HttpRequestDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<HttpRequestDelegate> delegate() const { return delegate_.lock(); }

    // --- Response cache ---
    void setResponseCache(std::shared_ptr<ResponseCache> cache) { cache_ = std::move(cache); }
    const std::shared_ptr<ResponseCache>& responseCache() const { return cache_; }
    void setCachePolicy(int policy) { cachePolicy_ = policy; }
    int cachePolicy() const { return cachePolicy_; }
    void setCacheStoragePolicy(int policy) { storagePolicy_ = policy; }
    int storagePolicy() const { return storagePolicy_; }
    void setMaxAge(double seconds) { maxAge_ = seconds; }
    double maxAge() const { return maxAge_; }
    bool didUseCachedResponse() const { return usedCache_; }
    // The cache stores a completed reply only when this says yes. It runs on
    // a transfer thread with the transfer's own copy of the request, so it
    // reads nothing but the reply. None: every reply the cache would store.
    void setStorableReplyCheck(std::function<bool(const HttpRequest&)> check) { storableCheck_ = std::move(check); }
    bool isReplyStorable() const { return !storableCheck_ || storableCheck_(*this); }

    // --- File downloads ---
    // The body goes to the temporary file and is moved to the destination
    // when complete. With resumption on, an existing temporary file is
    // continued with a Range request; only a 206 reply starting at that
    // offset is appended, any other reply starts the file over. For
    // downloads the time-out is an idle time-out. Without a temporary path
    // the destination path + ".download" is used. A reply whose status is
    // not 2xx is complete but touches neither file (except that a 416 to
    // the Range request drops the partial file, which cannot be continued,
    // unless the file's whole length is that of the partial: then the
    // partial is the file): its body stays in responseData() and the caller
    // judges the status. Beside the temporary file lies the validator (ETag,
    // else Last-Modified) of the reply it came from; a resume sends it as
    // If-Range, so that a file changed on the server comes whole (200) and
    // is never spliced onto the old part.
    void setDownloadDestinationPath(const std::string& path) { destination_ = path; }
    const std::string& downloadDestinationPath() const { return destination_; }
    void setTemporaryFileDownloadPath(const std::string& path) { temporary_ = path; }
    const std::string& temporaryFileDownloadPath() const { return temporary_; }
    void setAllowResumeForFileDownloads(bool allow) { allowResume_ = allow; }
    bool allowResumeForFileDownloads() const { return allowResume_; }
    static std::string resumeValidatorPath(const std::string& temporaryPath) { return temporaryPath + ".validator"; }
    void setDownloadProgressDelegate(std::weak_ptr<ProgressReceiver> receiver) { progress_ = std::move(receiver); }
    // Kept for callers that ask for it: progress is always counted in bytes
    // received against the announced length, so it is accurate either way.
    void setShowAccurateProgress(bool accurate) { accurateProgress_ = accurate; }

    // --- Running ---
    // Through the client's shared queue, which runs at most 4 at once. A
    // request runs once; starting it again does nothing.
    void startAsynchronous();
    // Blocks the calling thread until the reply or the time-out; callbacks
    // are not sent. Answers whether a reply was read.
    bool startSynchronous();
    // Reports requestFailed with Kind::Cancelled, even when the transfer
    // completed just before: what was not delivered yet does not count. A
    // download keeps its temporary file.
    void cancel();
    // Reports nothing, ever again; takes the request out of its queue at
    // once. A download keeps its temporary file (a pause). Like cancel(), it
    // never waits for the transfer's thread, which may be stuck on the disk.
    void clearDelegatesAndCancel();
    // The same; then `afterLetGo` runs once the transfer can no longer touch
    // its files: on the transfer's thread, before any later transfer of the
    // same download file begins, or at once when nothing is running. For a
    // caller that deletes the download's files.
    void clearDelegatesAndCancel(std::function<void()> afterLetGo);

    // --- Reply ---
    int responseStatusCode() const { return status_; }
    const HeaderMap& responseHeaders() const { return responseHeaders_; }
    bool hasResponseHeaders() const { return haveHeaders_; }
    std::optional<std::string> responseHeader(const std::string& name) const;  // any letter case
    const std::string& responseData() const { return body_; }
    bool isResponseCompressed() const { return compressed_; }
    // A download whose destination now holds the whole file.
    bool didCompleteDownload() const { return downloadComplete_; }
    bool isComplete() const { return complete_; }
    bool isCancelled() const { return cancelled_; }
    bool isExecuting() const { return executing_; }
    const std::optional<HttpError>& error() const { return error_; }
    // Bytes of the body held so far and the whole size when known (for a
    // resumed download both count the earlier part).
    uint64_t totalBytesRead() const { return bytesRead_; }
    std::optional<uint64_t> totalContentLength() const { return totalLength_; }

private:
    explicit HttpRequest(std::string url);
    std::string effectiveTemporaryPath() const
    {
        return temporary_.empty() ? destination_ + ".download" : temporary_;
    }
    friend class HttpClient;
    friend class RequestQueue;
    friend class Transfer;

    std::string url_;
    std::string method_ = "GET";
    double timeout_ = 10.0;
    bool followRedirects_ = true;
    HeaderMap requestHeaders_;
    std::string postBody_;
    std::string postContentType_;
    struct FormPart {
        std::string name, value, path, fileName, contentType;
        bool isFile = false;
        bool namesFile = true;  // a file part without a file name when false
        std::string transferEncoding;
    };
    std::vector<FormPart> formParts_;
    bool multipartForm_ = false;
    UserInfo userInfo_;
    std::shared_ptr<CookieJar> cookieJar_;
    std::weak_ptr<HttpRequestDelegate> delegate_;
    std::shared_ptr<ResponseCache> cache_;
    std::function<bool(const HttpRequest&)> storableCheck_;
    int cachePolicy_ = UseDefaultCachePolicy;
    int storagePolicy_ = CacheForSessionDurationCacheStoragePolicy;
    double maxAge_ = 0;
    std::string destination_;
    std::string temporary_;
    bool allowResume_ = false;
    std::weak_ptr<ProgressReceiver> progress_;
    bool accurateProgress_ = false;
    std::weak_ptr<RequestQueue> queue_;

    // Where the request is in its one run; main thread only.
    enum class Phase { Idle, Waiting, Running, Ended };
    Phase phase_ = Phase::Idle;
    uint64_t transferId_ = 0;
    float progressDelivered_ = -1;

    // Reply state: the transfer thread works on its own copy of the request
    // (which the response cache reads); these fields are written where the
    // events are delivered (main thread, or the caller of startSynchronous).
    int status_ = 0;
    HeaderMap responseHeaders_;
    bool haveHeaders_ = false;
    std::string body_;
    bool compressed_ = false;
    std::atomic<bool> complete_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> detached_{false};
    std::atomic<bool> executing_{false};
    bool usedCache_ = false;
    bool downloadComplete_ = false;
    std::optional<HttpError> error_;
    std::atomic<uint64_t> bytesRead_{0};
    std::optional<uint64_t> totalLength_;
};

}  // namespace platform
