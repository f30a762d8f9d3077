/*
 * Collects what a request will send and handles its start and its cancellation. The building
 * methods only store fields; the transfer later works from a copy of them. startAsynchronous goes
 * through the client's shared queue, while startSynchronous runs on the calling thread. What a
 * cancellation does depends on phase_: a waiting request is ended here, a running one is stopped
 * through HttpClient.
 */
#include "platform/net/HttpRequest.h"

#include "platform/core/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/RequestQueue.h"

namespace platform {

std::shared_ptr<HttpRequest> HttpRequest::create(const std::string& url)
{
    return std::shared_ptr<HttpRequest>(new HttpRequest(url));
}

HttpRequest::HttpRequest(std::string url)
    : url_(std::move(url))
{
}

HttpRequest::~HttpRequest() = default;

void HttpRequest::addRequestHeader(const std::string& name, const std::string& value)
{
    // A second value for the same name replaces the first.
    requestHeaders_[name] = value;
}

namespace {

// Changes only GET, so a method such as "PUT" set earlier is kept.
void makePost(std::string& method)
{
    if (method == "GET")
        method = "POST";
}

}  // namespace

void HttpRequest::setPostBody(std::string body, std::string contentType)
{
    postBody_ = std::move(body);
    postContentType_ = std::move(contentType);
    makePost(method_);
}

void HttpRequest::addPostValue(const std::string& name, const std::string& value)
{
    formParts_.push_back({name, value, {}, {}, {}, false, true, {}});
    makePost(method_);
}

void HttpRequest::addFile(const std::string& key, const std::string& path, const std::string& fileName,
    const std::string& contentType)
{
    formParts_.push_back({key, {}, path, fileName, contentType, true, true, {}});
    makePost(method_);
}

void HttpRequest::addData(const std::string& key, std::string data, const std::string& fileName,
    const std::string& contentType)
{
    // Counts as a file although path is empty: the bytes travel in the value field.
    formParts_.push_back({key, std::move(data), {}, fileName, contentType, true, true, {}});
    makePost(method_);
}

void HttpRequest::addMultipartPart(MultipartPart part)
{
    // Keeps "no file name" apart from an empty one, which value_or below turns into the same
    // string.
    bool namesFile = part.fileName.has_value();
    formParts_.push_back({std::move(part.name), std::move(part.data), {}, part.fileName.value_or(""),
        std::move(part.contentType), true, namesFile, std::move(part.transferEncoding)});
    makePost(method_);
}

std::optional<std::string> HttpRequest::responseHeader(const std::string& name) const
{
    return findHeaderIgnoringCase(responseHeaders_, name);
}

void HttpRequest::startAsynchronous()
{
    // shared_from_this needs a shared_ptr owner, which create provides.
    HttpClient::shared().sharedQueue()->addOperation(shared_from_this());
}

bool HttpRequest::startSynchronous()
{
    if (phase_ != Phase::Idle)
        return false;
    return HttpClient::runSynchronously(*this);
}

void HttpRequest::cancel()
{
    if (phase_ == Phase::Waiting) {
        // Never started: the failure is reported from the run loop, like
        // every other end; the queue lists the request until then.
        auto self = shared_from_this();
        cancelled_ = true;
        phase_ = Phase::Ended;
        RunLoop::main().post([self] { HttpClient::shared().finishCancelled(self); });
    } else if (phase_ == Phase::Running && !cancelled_) {
        // Set at once, so a second cancel does nothing; the phase stays Running until the End
        // event arrives.
        cancelled_ = true;
        HttpClient::shared().cancel(*this);
    }
}

void HttpRequest::clearDelegatesAndCancel() { clearDelegatesAndCancel(nullptr); }

void HttpRequest::clearDelegatesAndCancel(std::function<void()> afterLetGo)
{
    auto self = shared_from_this();  // the queue may hold the last other reference
    // Set first: events already posted to the run loop still arrive, but find the request detached
    // and report nothing.
    detached_ = true;
    delegate_.reset();
    progress_.reset();
    if (auto queue = queue_.lock()) {
        queue_.reset();
        queue->withdraw(*this);
    }
    if (phase_ == Phase::Waiting) {
        cancelled_ = true;
        // Unlike cancel, posts no failure, as nobody is left to hear it.
        phase_ = Phase::Ended;
    } else if (phase_ == Phase::Running) {
        cancelled_ = true;
        HttpClient::shared().cancel(*this, std::move(afterLetGo));
        // The callback now belongs to the worker; going on would reach the call below, meant for
        // requests with no transfer running.
        return;
    }
    if (afterLetGo)
        afterLetGo();
}

}  // namespace platform
