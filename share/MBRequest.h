#pragma once

#include "platform/net/HttpRequest.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform {
class Image;
}

// The microblog client's errors. Transport failures keep the HTTP layer's
// error in `httpError`, under their own domain.
inline constexpr char MicroblogSDKErrorDomain[] = "MicroblogSDKErrorDomain";
inline constexpr char MicroblogTransportErrorDomain[] = "MicroblogTransportErrorDomain";
// The member of a code-101 error's user info that says why the answer was of no use.
inline constexpr char MicroblogSDKErrorCodeKey[] = "MicroblogSDKErrorCodeKey";
// The HTTP status of a reply that was no success (in a code-101 user info).
inline constexpr char MicroblogSDKHTTPStatusKey[] = "MicroblogSDKHTTPStatusKey";

enum MBErrorCode : int {
    // The service answered with an error object; the user info is that object.
    MBErrorCodeServiceError = 100,
    // The answer is of no use to the client; the user info's
    // MicroblogSDKErrorCodeKey says why (one of the texts below).
    MBErrorCodeUnusableAnswer = 101,
};

// Why an answer was of no use (MicroblogSDKErrorCodeKey, decimal texts).
inline constexpr char MBAnswerNotJson[] = "200";
inline constexpr char MBAnswerHTTPFailure[] = "201";       // a status other than 2xx, no error object
inline constexpr char MBTokenAnswerIncomplete[] = "203";   // no access token or no user id
inline constexpr char MBSignInStateMismatch[] = "204";     // the sign-in redirect's state is missing or not ours
inline constexpr char MBSignInRedirectWithoutCode[] = "205";

struct MBError {
    std::string domain;
    int code = 0;
    nlohmann::json userInfo = nlohmann::json::object();
    std::optional<platform::HttpError> httpError;  // transport failures only

    static MBError withCode(int code, nlohmann::json userInfo);
    // Code 101 with MicroblogSDKErrorCodeKey = `reason`.
    static MBError unusableAnswer(const char* reason);
    static MBError transport(const platform::HttpError& error);

    bool isTransportError() const { return httpError.has_value(); }
    // MicroblogSDKErrorCodeKey of a code-101 error, "" otherwise.
    std::string reason() const;
};

// A parameter value: a text, a number (left out of URL-encoded forms), a
// picture (sent as a PNG file part) or raw bytes (a file part of unknown type).
struct MBRawData {
    std::string bytes;
};
using MBPicture = std::shared_ptr<const platform::Image>;
using MBParamValue = std::variant<std::string, double, MBPicture, MBRawData>;

// Parameters in the order they were set; setting a key again replaces its value in place.
class MBParams {
public:
    MBParams() = default;
    MBParams(std::initializer_list<std::pair<std::string, MBParamValue>> values);

    void set(const std::string& key, MBParamValue value);
    const MBParamValue* find(const std::string& key) const;
    bool empty() const { return values_.empty(); }
    size_t size() const { return values_.size(); }
    auto begin() const { return values_.begin(); }
    auto end() const { return values_.end(); }

private:
    std::vector<std::pair<std::string, MBParamValue>> values_;
};

// What the reply's head said.
struct MBResponse {
    int statusCode = 0;
    platform::HeaderMap headers;
};

class MBRequest;

// Told about one call, on the main run loop. Every operation is optional.
// The request does not keep its delegate alive.
class MBRequestDelegate {
public:
    virtual ~MBRequestDelegate() = default;
    // The reply's head has arrived.
    virtual void requestDidReceiveResponse(MBRequest&, const MBResponse&) {}
    // The whole body, before it is parsed.
    virtual void requestDidReceiveRawData(MBRequest&, const std::string&) {}
    // Transport failure, or an answer mapped to an error (see handleResponseData).
    virtual void requestDidFailWithError(MBRequest&, const MBError&) {}
    // The parsed answer: a JSON object, array, text or number.
    virtual void requestDidFinishLoadingWithResult(MBRequest&, const nlohmann::json&) {}
};

// One HTTP call to the microblog service: parameters in the query (GET), as
// an application/x-www-form-urlencoded form (POST, type 1) or as a
// multipart form built by libcurl (POST, type 2, a fresh boundary each
// time). The answer is parsed as JSON and told to the delegate. Made and
// used on the main thread; the delegate may drop the request inside a
// callback. Destroying it cancels the transfer; no callback follows.
class MBRequest : public std::enable_shared_from_this<MBRequest>, private platform::HttpRequestDelegate {
public:
    enum PostDataType : int { PostDataTypeNone = 0, PostDataTypeNormal = 1, PostDataTypeMultipart = 2 };
    static constexpr double TimeOutSeconds = 180;

    static std::shared_ptr<MBRequest> requestWithURL(const std::string& url, const std::string& httpMethod,
        MBParams params, int postDataType, platform::HeaderMap httpHeaderFields,
        std::weak_ptr<MBRequestDelegate> delegate);
    // The same, with "access_token" added to (a copy of) the parameters.
    static std::shared_ptr<MBRequest> requestWithAccessToken(const std::string& accessToken, const std::string& url,
        const std::string& httpMethod, MBParams params, int postDataType, platform::HeaderMap httpHeaderFields,
        std::weak_ptr<MBRequestDelegate> delegate);

    // The address as sent: for "GET" the parameter form follows "?" (or "&"
    // when the address has a query already); other methods leave it unchanged.
    static std::string serializeURL(const std::string& url, const MBParams& params, const std::string& httpMethod);
    // "key=value" pairs joined by "&", in order; keys as they are, text values
    // percent-encoded (RFC 3986); values that are not texts are left out.
    static std::string stringFromDictionary(const MBParams& params);
    static void appendUTF8Body(std::string& body, const std::string& dataString) { body += dataString; }

    ~MBRequest() override;

    const std::string& url() const { return url_; }
    const std::string& httpMethod() const { return httpMethod_; }
    const MBParams& params() const { return params_; }
    int postDataType() const { return postDataType_; }
    const platform::HeaderMap& httpHeaderFields() const { return httpHeaderFields_; }
    std::shared_ptr<MBRequestDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MBRequestDelegate> delegate) { delegate_ = std::move(delegate); }
    // "upload_image_url" of the last answer object, if it had one.
    const std::optional<std::string>& image_url() const { return imageUrl_; }
    bool isLoading() const { return connection_ != nullptr; }

    // Starts the call. A request runs once; connecting again does nothing
    // while it runs.
    void connect();
    // Stops the call and drops what arrived; nothing more is told.
    void disconnect();
    // The URL-encoded form body (type 1); empty for other types, whose
    // multipart body libcurl builds from the parameters.
    std::string postBody() const;

    // How a finished reply is told: the raw data first; then an error when
    // the body is not JSON (101, "200"), when it is an object whose
    // "error_code" is not 200 (100, the object), or when the status is not
    // 2xx (101, "201", unless an error object says more); else the result.
    void handleResponseData(int statusCode, const std::string& data);
    static std::optional<nlohmann::json> parseJSONData(const std::string& data, std::optional<MBError>& error);
    static MBError errorWithCode(int code, nlohmann::json userInfo) { return MBError::withCode(code, std::move(userInfo)); }
    void failedWithError(const MBError& error);

private:
    MBRequest() = default;

    void requestDidReceiveResponseHeaders(platform::HttpRequest& request, const platform::HeaderMap& headers) override;
    void requestFinished(platform::HttpRequest& request) override;
    void requestFailed(platform::HttpRequest& request) override;
    void addMultipartBody(platform::HttpRequest& request) const;
    void dropConnection();

    std::string url_;
    std::string httpMethod_;
    MBParams params_;
    int postDataType_ = PostDataTypeNone;
    platform::HeaderMap httpHeaderFields_;
    std::shared_ptr<platform::HttpRequest> connection_;
    std::string responseData_;
    std::weak_ptr<MBRequestDelegate> delegate_;
    std::optional<std::string> imageUrl_;
};
