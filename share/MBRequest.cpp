/*
 * Carries one service call from its parameters to a single outcome told to the delegate. The
 * factories fill in a request, connect turns the parameters into a query, a form or multipart
 * parts and starts the transfer, and the HTTP callbacks pass the reply to handleResponseData or a
 * transport failure to failedWithError. connection_ marks the running call: it is set just before
 * the start and emptied before the outcome is told, and a callback from a different connection is
 * ignored. Methods that call the delegate first take a shared_ptr to the request, because the
 * delegate may drop it meanwhile.
 */
#include "share/MBRequest.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "service/StringAdditions.h"

#include <cmath>
#include <cstdio>

namespace {

// A number value written as text, as a multipart part needs it.
std::string numberText(double value)
{
    // Whole numbers below 1e15 are written without a point or exponent, so 3.0 gives "3". The
    // checks for finiteness and size come before the cast, which is undefined for a value long
    // long can't hold. The rest get 17 significant digits, enough to read the same double back:
    // 2.5 gives "2.5", 0.1 gives "0.10000000000000001".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

bool isFilePart(const MBParamValue& value)
{
    return std::holds_alternative<MBPicture>(value) || std::holds_alternative<MBRawData>(value);
}

bool isSuccessStatus(int status) { return status >= 200 && status < 300; }

}  // namespace

// --- MBError -----------------------------------------------------------------

MBError MBError::withCode(int code, nlohmann::json userInfo)
{
    MBError error;
    error.domain = MicroblogSDKErrorDomain;
    error.code = code;
    error.userInfo = std::move(userInfo);
    return error;
}

MBError MBError::unusableAnswer(const char* reason)
{
    // A braced pair whose first item is a text becomes a JSON object with one member, the shape
    // reason() looks for.
    return withCode(MBErrorCodeUnusableAnswer, {{MicroblogSDKErrorCodeKey, reason}});
}

MBError MBError::transport(const platform::HttpError& httpError)
{
    MBError error;
    error.domain = MicroblogTransportErrorDomain;
    // The number is the HTTP layer's own kind, so it can coincide with an unrelated MBErrorCode;
    // compare the domain before the code.
    error.code = static_cast<int>(httpError.kind);
    error.httpError = httpError;
    return error;
}

std::string MBError::reason() const
{
    if (domain != MicroblogSDKErrorDomain || code != MBErrorCodeUnusableAnswer || !userInfo.is_object())
        return {};
    auto member = userInfo.find(MicroblogSDKErrorCodeKey);
    return member != userInfo.end() && member->is_string() ? member->get<std::string>() : std::string();
}

// --- MBParams ----------------------------------------------------------------

MBParams::MBParams(std::initializer_list<std::pair<std::string, MBParamValue>> values)
{
    for (const auto& [key, value] : values)
        set(key, value);
}

void MBParams::set(const std::string& key, MBParamValue value)
{
    // A linear search keeps the order of first setting, which the form and the multipart parts
    // follow. Setting a, b, then a again leaves a first, with its new value.
    for (auto& [existing, old] : values_) {
        if (existing == key) {
            old = std::move(value);
            return;
        }
    }
    values_.emplace_back(key, std::move(value));
}

const MBParamValue* MBParams::find(const std::string& key) const
{
    for (const auto& [existing, value] : values_)
        if (existing == key)
            return &value;
    return nullptr;
}

// --- MBRequest: building -------------------------------------------------------

std::shared_ptr<MBRequest> MBRequest::requestWithURL(const std::string& url, const std::string& httpMethod,
    MBParams params, int postDataType, platform::HeaderMap httpHeaderFields, std::weak_ptr<MBRequestDelegate> delegate)
{
    // The constructor is private, which rules out make_shared. Building through this factory also
    // guarantees the shared_ptr owner that shared_from_this needs in connect and the callbacks.
    std::shared_ptr<MBRequest> request(new MBRequest());
    request->url_ = url;
    request->httpMethod_ = httpMethod;
    request->params_ = std::move(params);
    request->postDataType_ = postDataType;
    request->httpHeaderFields_ = std::move(httpHeaderFields);
    request->delegate_ = std::move(delegate);
    return request;
}

std::shared_ptr<MBRequest> MBRequest::requestWithAccessToken(const std::string& accessToken, const std::string& url,
    const std::string& httpMethod, MBParams params, int postDataType, platform::HeaderMap httpHeaderFields,
    std::weak_ptr<MBRequestDelegate> delegate)
{
    // set replaces an "access_token" the caller already supplied, so the parameter is not sent
    // twice.
    params.set("access_token", accessToken);
    return requestWithURL(url, httpMethod, std::move(params), postDataType, std::move(httpHeaderFields),
        std::move(delegate));
}

std::string MBRequest::stringFromDictionary(const MBParams& params)
{
    std::string form;
    for (const auto& [key, value] : params) {
        const auto* text = std::get_if<std::string>(&value);
        if (!text)
            continue;
        // Testing the text built so far, not the position, keeps skipped values from leaving a
        // stray "&": a = "1", n = 2.0, b = "x" gives "a=1&b=x".
        if (!form.empty())
            form += '&';
        form += key + "=" + URLEncodedString(*text);
    }
    return form;
}

std::string MBRequest::serializeURL(const std::string& url, const MBParams& params, const std::string& httpMethod)
{
    // The comparison is case-sensitive, so "get" would leave the address without its parameters.
    if (httpMethod != "GET")
        return url;
    // The query starts at the first "?" that comes before any fragment.
    size_t query = url.find('?');
    // Without a fragment find returns npos, the largest size_t, so a found "?" compares as
    // smaller. "/p?a=1" with b = "2" becomes "/p?a=1&b=2", and "/p" becomes "/p?b=2".
    bool hasQuery = query != std::string::npos && query < url.find('#');
    return url + (hasQuery ? "&" : "?") + stringFromDictionary(params);
}

std::string MBRequest::postBody() const
{
    if (postDataType_ != PostDataTypeNormal)
        return {};
    std::string body;
    appendUTF8Body(body, stringFromDictionary(params_));
    return body;
}

void MBRequest::addMultipartBody(platform::HttpRequest& request) const
{
    request.setMultipartForm(true);
    // Text parts first, then the files, each in the parameters' order.
    for (const auto& [key, value] : params_) {
        if (const auto* text = std::get_if<std::string>(&value))
            request.addPostValue(key, *text);
        else if (const auto* number = std::get_if<double>(&value))
            request.addPostValue(key, numberText(*number));
    }
    for (const auto& [key, value] : params_) {
        if (!isFilePart(value))
            continue;
        if (const auto* picture = std::get_if<MBPicture>(&value)) {
            // A null picture, or one without a surface, still sends its part, with no bytes in it.
            std::string png = *picture && (*picture)->surface() ? platform::pngData((*picture)->surface()) : std::string();
            request.addMultipartPart({key, std::move(png), "file.png", "image/png", "binary"});
        } else {
            request.addMultipartPart({key, std::get<MBRawData>(value).bytes, std::nullopt, "content/unknown", "binary"});
        }
    }
}

// --- MBRequest: running ----------------------------------------------------------

MBRequest::~MBRequest() { dropConnection(); }

// Detaching the delegate along with the cancel keeps the dropped transfer from reporting back. The
// destructor runs this too, so it must not call shared_from_this, which throws once the last owner
// is gone.
void MBRequest::dropConnection()
{
    if (connection_)
        connection_->clearDelegatesAndCancel();
    connection_.reset();
    responseData_.clear();
}

void MBRequest::connect()
{
    // Guards a call under way; a second transfer would replace connection_ and orphan the first.
    if (connection_)
        return;
    auto connection = platform::HttpRequest::create(serializeURL(url_, params_, httpMethod_));
    connection->setTimeOutSeconds(TimeOutSeconds);
    // The service's answers are never stored nor served from a store.
    connection->setCachePolicy(platform::DoNotReadFromCacheCachePolicy | platform::DoNotWriteToCacheCachePolicy);
    connection->setRequestMethod(httpMethod_);
    // Parameters travel in the body for "POST" and in the address for "GET"; with another method
    // they are not sent. A POST of type none goes out as a form with an empty body.
    if (httpMethod_ == "POST") {
        if (postDataType_ == PostDataTypeMultipart)
            addMultipartBody(*connection);
        else
            connection->setPostBody(postBody(), "application/x-www-form-urlencoded");
    }
    // After the body's own type, so that a "Content-Type" pair replaces it
    // (for a multipart form libcurl adds its boundary to that type).
    for (const auto& [name, value] : httpHeaderFields_)
        connection->addRequestHeader(name, value);
    // The request is held by a shared_ptr; the connection links to it weakly.
    connection->setDelegate(std::shared_ptr<platform::HttpRequestDelegate>(
        shared_from_this(), static_cast<platform::HttpRequestDelegate*>(this)));
    // Stored before the start, so that callbacks find their own connection here and are not taken
    // for stale ones.
    connection_ = connection;
    connection->startAsynchronous();
}

void MBRequest::disconnect() { dropConnection(); }

void MBRequest::requestDidReceiveResponseHeaders(platform::HttpRequest& request, const platform::HeaderMap& headers)
{
    if (&request != connection_.get())
        return;
    responseData_.clear();
    auto keep = shared_from_this();
    if (auto delegate = delegate_.lock())
        delegate->requestDidReceiveResponse(*this, {request.responseStatusCode(), headers});
}

void MBRequest::requestFinished(platform::HttpRequest& request)
{
    if (&request != connection_.get())
        return;
    auto keep = shared_from_this();
    // Status and body are copied out first, since releasing connection_ may destroy the object
    // `request` refers to. With connection_ empty before the outcome is told, the delegate sees
    // isLoading() as false and may connect again.
    int status = request.responseStatusCode();
    std::string data = request.responseData();
    connection_->setDelegate({});
    connection_.reset();
    responseData_.clear();
    handleResponseData(status, data);
}

void MBRequest::requestFailed(platform::HttpRequest& request)
{
    if (&request != connection_.get())
        return;
    auto keep = shared_from_this();
    // Falls back to a default HttpError if the connection recorded none, so the delegate still
    // gets a transport error. This path skips handleResponseData: no raw data is told.
    platform::HttpError error = request.error().value_or(platform::HttpError{});
    connection_->setDelegate({});
    connection_.reset();
    responseData_.clear();
    failedWithError(MBError::transport(error));
}

// --- MBRequest: answers ------------------------------------------------------------

std::optional<nlohmann::json> MBRequest::parseJSONData(const std::string& data, std::optional<MBError>& error)
{
    // Strict: one JSON text, valid UTF-8, nothing after it.
    nlohmann::json value = nlohmann::json::parse(data, nullptr, false);
    // With exceptions turned off, text that fails to parse, an empty body included, comes back as
    // a discarded value. `error` is written in this case alone, so an empty result and a set error
    // go together.
    if (value.is_discarded()) {
        error = MBError::unusableAnswer(MBAnswerNotJson);
        return std::nullopt;
    }
    return value;
}

namespace {

// An answer object's "error_code" as an integer, when it has one.
std::optional<long long> errorCodeOf(const nlohmann::json& object)
{
    auto member = object.find("error_code");
    if (member == object.end())
        return std::nullopt;
    // A fraction is cut off by the conversion: 200.0 counts as 200.
    if (member->is_number())
        return member->get<long long>();
    if (member->is_string()) {
        const std::string& text = member->get_ref<const std::string&>();
        char* end = nullptr;
        long long value = std::strtoll(text.c_str(), &end, 10);
        // Leading digits are enough: "200" gives 200 and "12x" gives 12, while text without a
        // leading number gives 0.
        return end != text.c_str() ? value : 0;
    }
    if (member->is_boolean())
        return member->get<bool>() ? 1 : 0;
    // A null, array or object also gives 0. As that differs from 200, the caller treats a code it
    // can't read as an error.
    return 0;
}

}  // namespace

void MBRequest::handleResponseData(int statusCode, const std::string& data)
{
    // The raw-data callback may release the request or change its delegate, hence this hold and
    // the fresh lock of delegate_ before the result is told.
    auto keep = shared_from_this();
    if (auto delegate = delegate_.lock())
        delegate->requestDidReceiveRawData(*this, data);

    std::optional<MBError> error;
    std::optional<nlohmann::json> result = parseJSONData(data, error);
    bool serviceError = false;
    if (result && result->is_object()) {
        auto code = errorCodeOf(*result);
        // An object without "error_code", or with 200, goes on as a result; 0 counts as an error.
        if (code && *code != 200) {
            error = MBError::withCode(MBErrorCodeServiceError, *result);
            serviceError = true;
        }
        auto image = result->find("upload_image_url");
        // Updated before the outcome is told, so image_url() already matches this answer inside
        // the delegate's callback. An answer without the member clears the earlier address.
        imageUrl_ = image != result->end() && image->is_string() ? std::optional(image->get<std::string>()) : std::nullopt;
    } else {
        imageUrl_.reset();
    }
    // A bad status replaces a parse error but not the service's own error object. Status 502 with
    // an HTML page gives reason "201" and status text "502"; status 400 with "error_code" 7 stays
    // a code-100 error holding the object.
    if (!isSuccessStatus(statusCode) && !serviceError) {
        error = MBError::unusableAnswer(MBAnswerHTTPFailure);
        error->userInfo[MicroblogSDKHTTPStatusKey] = std::to_string(statusCode);
    }

    if (error) {
        failedWithError(*error);
        return;
    }
    // `result` holds a value here, because a failed parse has set `error` and returned above.
    if (auto delegate = delegate_.lock())
        delegate->requestDidFinishLoadingWithResult(*this, *result);
}

// Transport failures and unusable or refused answers both end here. If the delegate is gone, the
// error is dropped silently.
void MBRequest::failedWithError(const MBError& error)
{
    auto keep = shared_from_this();
    if (auto delegate = delegate_.lock())
        delegate->requestDidFailWithError(*this, error);
}
