/*
 * Runs a fake microblog service on two loopback HTTP servers, one for sign-in and API calls and
 * one for posts with pictures. Service routes go through served, which records the request,
 * applies the faults in force and only then calls the route's handler. Sign-in hands out a one-use
 * code, the token call trades it for a token, and the user and status calls look that token up
 * before they give data. Grants, tokens and posted statuses live in memory behind stateLock,
 * because requests run on several threads. An object can be started once, and stop ends the waits
 * and then both servers.
 */
#include "tools/microblog-server/MicroblogServer.h"

#include "tools/microblog-server/MultipartForm.h"
#include "tools/server-support/Loopback.h"
#include "tools/server-support/RequestText.h"
#include "tools/server-support/StopWait.h"

#include <cairo.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include <signal.h>

namespace microblog {

namespace {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

// Where a multipart request's own content type is kept while the library
// reads its body as plain bytes (it would parse and drop them otherwise).
constexpr const char* kSentContentType = "X-Microblog-Sent-Content-Type";
// Seconds in which a sign-in code can be traded for a token, counted on the clock of now().
constexpr double kCodeLifetime = 600;
constexpr double kStatusUnitLimit = 140;

// Error codes of the fake service (its own choice, in the service's style).
constexpr int kSystemError = 10001;
constexpr int kUserDoesNotExist = 20003;
constexpr int kPictureNotSupported = 20006;
constexpr int kContentIsNull = 20008;
constexpr int kTextTooLong = 20012;
constexpr int kNotAuthorized = 21301;
constexpr int kRedirectMismatch = 21322;
constexpr int kInvalidRequest = 21323;
constexpr int kInvalidClient = 21324;
constexpr int kInvalidGrant = 21325;
constexpr int kExpiredToken = 21327;
constexpr int kUnsupportedGrantType = 21328;
constexpr int kAccessDenied = 21330;
constexpr int kInvalidAccessToken = 21332;

// Quotes are escaped too, because results also go inside attribute values of the sign-in form.
// Working character by character, it does not escape its own output.
std::string htmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

using testserver::valueOf;

// The length a status is counted in: a character of two or more UTF-8
// bytes is one unit, an ASCII character half of one.
double statusUnits(const std::string& text)
{
    double units = 0;
    // The bytes must be unsigned: as negative signed chars, those from 0x80 up would pass the
    // ASCII test. Continuation bytes add nothing, so a three-byte character counts once, at its
    // lead byte.
    for (unsigned char c : text) {
        if (c < 0x80)
            units += 0.5;
        else if ((c & 0xC0) != 0x80)
            units += 1;
    }
    // Rounds a left-over half up: 280 ASCII characters make 140 units and pass, while 281 make
    // 140.5, become 141 and are refused by post.
    return std::ceil(units);
}

// Writes the time in UTC, as the fixed +0000 says, in spite of the variable named local. 0 seconds
// gives "Thu Jan 01 00:00:00 +0000 1970".
std::string createdAt(double seconds)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    ::gmtime_r(&t, &local);
    char out[64];
    std::strftime(out, sizeof out, "%a %b %d %H:%M:%S +0000 %Y", &local);
    return out;
}

// Cairo hands over the PNG piece by piece and in order, so appending builds the whole file in the
// string that closure points to.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The profile picture: a disc in a colour of the user id.
std::string avatarPng(const std::string& uid)
{
    // Mixes each byte of the id into the hash with unsigned wrap-around, so an id keeps its colour
    // from run to run.
    unsigned hash = 2166136261u;
    for (unsigned char c : uid)
        hash = (hash ^ c) * 16777619u;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.965, 0.945, 0.910);
    cairo_paint(cr);
    cairo_arc(cr, 50, 50, 38, 0, 2 * M_PI);
    // The low byte of the hash sets red and the next byte green. The divisors keep red between
    // 0.35 and 0.775 and green between 0.3 and about 0.66, inside cairo's range of 0 to 1.
    cairo_set_source_rgb(cr, 0.35 + (hash & 0xff) / 600.0, 0.3 + ((hash >> 8) & 0xff) / 700.0, 0.3);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::string png;
    cairo_surface_write_to_png_stream(surface, appendPng, &png);
    cairo_surface_destroy(surface);
    return png;
}

const char* const kPageStyle = R"(
html, body { background: #f2f2f2; }
body { margin: 0; font-family: sans-serif; color: #333; font-size: 15px; }
.bar { background: #e6162d; color: #fff; font-size: 18px; font-weight: bold; padding: 10px 12px; }
.app { background: #fff; margin: 10px; padding: 10px; border: 1px solid #ddd; line-height: 150%; }
.app b { color: #e6162d; }
form { margin: 10px; }
.field { margin: 0 0 8px 0; }
.field input { box-sizing: border-box; width: 100%; padding: 6px; border: 1px solid #ccc; font-size: 15px; background: #fff; }
.message { color: #e6162d; margin: 0 0 8px 0; }
.buttons { margin: 12px 0 0 0; }
.buttons button { padding: 7px 14px; font-size: 15px; border: 1px solid #b5121f; background: #e6162d; color: #fff; }
.buttons button.cancel { border: 1px solid #bbb; background: #fafafa; color: #333; }
.other { margin: 14px 10px; font-size: 13px; color: #888; }
.other a { color: #2e95ce; }
)";

// Escapes the title but puts the body in as it stands, because bodies carry markup. Callers must
// escape request text in a body themselves, as signInPage and qrcodePage do.
std::string page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" + htmlEscaped(title) + "</title><style>" + kPageStyle + "</style></head>\n<body>\n"
        + "<div class=\"bar\">微博</div>\n" + body + "</body></html>\n";
}

}  // namespace

// The hint at the foot of the sign-in page names this login and password, so they must change
// together. The uid must be digits, since profile turns it into a number and the avatar route
// matches digits only.
Account sampleAccount() { return {"reader", "pelora", "2718281828", "读书的猫"}; }

// Route handlers capture this object's address, so it must stay in place while the servers run;
// holding it by unique_ptr sees to that.
struct MicroblogServer::Impl {
    explicit Impl(ServerOptions o) : options(std::move(o))
    {
        std::random_device seed;
        // Two draws fill the 64-bit seed, the first shifted into its upper half.
        random.seed((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
    }

    // What one sign-in code stands for. The entry stays in the map after its trade, with used set,
    // so the same code is refused the second time.
    struct Grant {
        std::string clientId;
        std::string redirectURI;
        std::string uid;
        double expires = 0;
        bool used = false;
    };
    // expires is in seconds on the clock of now(); setting it to 0 is how tokens are made to run
    // out early.
    struct Token {
        std::string uid;
        double expires = 0;
    };

    ServerOptions options;
    Faults faults;
    RequestRecord record;
    httplib::Server api;
    httplib::Server upload;
    std::thread apiThread;
    std::thread uploadThread;
    // Both ports start at 0 and are passed to listen by reference. The addresses from apiBase and
    // uploadBase are built from them, so ask for those only after start.
    int apiPort = 0;
    int uploadPort = 0;
    std::string error;
    bool started = false;

    testserver::StopWait waits;

    // Guards grants, tokens, statuses, nextStatusId and random. It is not recursive: hex and
    // newToken take it themselves and must not be called with it held, while profile expects its
    // caller to hold it.
    mutable std::mutex stateLock;
    std::map<std::string, Grant> grants;
    std::map<std::string, Token> tokens;
    std::vector<PostedStatus> statuses;
    // Too big for a signed 32-bit integer, hence long long. The first status gets this number and
    // each later one the next.
    long long nextStatusId = 4000000000LL;
    std::mt19937_64 random;

    // Seconds since 1970, or whatever options.clock gives. Some callers hold stateLock here, so a
    // clock that calls back into the server's token or status methods would deadlock.
    double now() const
    {
        if (options.clock)
            return options.clock();
        using namespace std::chrono;
        return duration<double>(system_clock::now().time_since_epoch()).count();
    }

    bool pause(double seconds) { return waits.pause(seconds); }

    // Uses the low four bits of one random number for each digit, so hex(32) draws 32 numbers.
    std::string hex(int digits)
    {
        static const char kDigits[] = "0123456789abcdef";
        std::lock_guard guard(stateLock);
        std::string out;
        for (int i = 0; i < digits; ++i)
            out += kDigits[random() & 0xf];
        return out;
    }

    std::string apiBase() const { return "http://127.0.0.1:" + std::to_string(apiPort); }
    std::string uploadBase() const { return "http://127.0.0.1:" + std::to_string(uploadPort); }
    // With no configured address, the server's own page at /oauth2/default.html stands in, so a
    // sign-in still has somewhere to end.
    std::string defaultRedirect() const
    {
        return options.redirectURI.empty() ? apiBase() + "/oauth2/default.html" : options.redirectURI;
    }

    // The pointer leads into options.accounts and holds only while that list is unchanged. Null
    // means no account has this uid.
    const Account* account(const std::string& uid) const
    {
        for (const auto& a : options.accounts)
            if (a.uid == uid)
                return &a;
        return nullptr;
    }

    // --- Answers ---------------------------------------------------------

    static void answerJson(Response& res, int status, const json& body)
    {
        res.status = status;
        res.set_content(body.dump(), "application/json; charset=utf-8");
    }

    // The error shape shared by the JSON calls. A wrong key at the token call gives "error" as
    // "invalid_client", "error_code" as 21324 and "request" as "/oauth2/access_token".
    static void answerError(Response& res, int status, const Request& req, int code, const std::string& text)
    {
        answerJson(res, status, {{"error", text}, {"error_code", code}, {"request", req.path}});
    }

    static void answerPage(Response& res, int status, const std::string& title, const std::string& body)
    {
        res.status = status;
        res.set_content(page(title, body), "text/html; charset=utf-8");
    }

    // --- Recording and faults, before any route ---------------------------

    static std::vector<std::pair<std::string, std::string>> sentHeaders(const Request& req)
    {
        // Undoes what keepMultipartBodiesRaw did, so the record shows the headers as the client
        // sent them: the side header is left out and its value goes back under Content-Type.
        std::vector<std::pair<std::string, std::string>> headers;
        auto sent = req.headers.find(kSentContentType);
        for (const auto& [name, value] : req.headers) {
            if (name == kSentContentType)
                continue;
            if (sent != req.headers.end() && ::strcasecmp(name.c_str(), "Content-Type") == 0)
                headers.emplace_back(name, sent->second);
            else
                headers.emplace_back(name, value);
        }
        return headers;
    }

    static std::string sentContentType(const Request& req)
    {
        // The side header wins: once a multipart type is set aside, Content-Type no longer holds
        // the boundary that parseMultipartForm needs.
        if (req.has_header(kSentContentType))
            return req.get_header_value(kSentContentType);
        return req.get_header_value("Content-Type");
    }

    void keepMultipartBodiesRaw(httplib::Server& server)
    {
        server.set_pre_routing_handler([](const Request& request, Response&) {
            // The request is the library's own, not yet read: setting its
            // type aside makes the body arrive as the bytes sent.
            auto& req = const_cast<Request&>(request);
            auto type = req.headers.find("Content-Type");
            // Only the first ten characters are compared, ignoring case, so "Multipart/Form-Data;
            // boundary=x" counts too.
            if (type != req.headers.end() && ::strncasecmp(type->second.c_str(), "multipart/", 10) == 0) {
                req.headers.emplace(kSentContentType, type->second);
                type->second = "application/octet-stream";
            }
            // Unhandled lets the library go on with normal routing; Handled would end the request
            // here.
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }

    using Handler = std::function<void(const Request&, Response&)>;

    // Records the request, then puts on the faults that apply, then answers.
    Handler served(const char* server, Handler handler)
    {
        // The server name is kept as a bare pointer, so it must outlive the routes; the callers
        // pass string literals.
        return [this, server, handler = std::move(handler)](const Request& req, Response& res) {
            RecordedRequest entry;
            entry.server = server;
            entry.method = req.method;
            entry.target = req.target;
            // Split from the raw target, so the query stays percent-encoded: "/a?b=1&c=2" gives
            // path "/a" and query "b=1&c=2". Without a "?", substr runs to the end and the path is
            // the whole target.
            auto question = req.target.find('?');
            entry.path = req.target.substr(0, question);
            entry.query = question == std::string::npos ? std::string() : req.target.substr(question + 1);
            entry.headers = sentHeaders(req);
            entry.body = req.body;
            // Recorded ahead of the faults, so a request that gets a dropped or bad answer is in
            // the record too.
            record.add(entry);
            // Runs on the thread serving the request, and the answer waits until it returns.
            // Several threads may call it at once.
            if (options.onRequest)
                options.onRequest(entry);

            const std::string& path = entry.path;
            // Slow waits and then falls through, so it can join another fault: with ServerError
            // also on, the 500 page comes after the delay. The faults below each return, so the
            // first one on in this order wins. A wait that reports false gives 503 and the handler
            // is not reached.
            if (faults.applies(Fault::Slow, path) && !pause(faults.delay())) {
                res.status = 503;
                return;
            }
            if (faults.applies(Fault::Drop, path)) {
                // Headers promising a body that never comes, then the connection closes.
                res.set_content_provider(
                    1024, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
                return;
            }
            if (faults.applies(Fault::ServerError, path)) {
                answerPage(res, 500, "服务器错误", "<p class=\"app\">服务器开小差了，请稍后再试。</p>\n");
                return;
            }
            if (faults.applies(Fault::NotJson, path)) {
                answerPage(res, 200, "系统维护", "<p class=\"app\">系统维护中，请稍后再试。</p>\n");
                return;
            }
            if (faults.applies(Fault::ServiceError, path)) {
                answerError(res, 400, req, kSystemError, "system error");
                return;
            }
            if (faults.applies(Fault::ErrorCode200, path)) {
                answerJson(res, 200, {{"error_code", 200}, {"error", ""}, {"request", path}, {"result", true}});
                return;
            }
            if (faults.applies(Fault::JsonArray, path)) {
                answerJson(res, 200, json::array({{{"result", true}}}));
                return;
            }
            // The remaining faults, such as ExpiredToken and WrongState, change part of a normal
            // answer, so the handlers ask about them themselves.
            handler(req, res);
        };
    }

    // --- Tokens ----------------------------------------------------------

    // The user a call's token names; none (and the error written) otherwise.
    std::optional<std::string> authorizedUser(const Request& req, Response& res, const std::string& token)
    {
        // No token gives 403, a token not in the map gives 401 with kInvalidAccessToken, and a
        // known one that has run out gives 401 with kExpiredToken.
        if (token.empty()) {
            answerError(res, 403, req, kNotAuthorized, "auth failed: no access token");
            return std::nullopt;
        }
        std::optional<Token> found;
        {
            // Copies the entry out, so the lock is free again before the checks and the answer.
            std::lock_guard guard(stateLock);
            auto it = tokens.find(token);
            if (it != tokens.end())
                found = it->second;
        }
        if (!found) {
            answerError(res, 401, req, kInvalidAccessToken, "invalid_access_token");
            return std::nullopt;
        }
        // The test is a plain greater-than, so a token still holds at the exact moment it expires.
        // The fault reaches only known tokens, since unknown ones were answered above.
        if (faults.applies(Fault::ExpiredToken, req.path) || now() > found->expires) {
            answerError(res, 401, req, kExpiredToken, "expired_token");
            return std::nullopt;
        }
        return found->uid;
    }

    std::string newToken(const std::string& uid)
    {
        // hex locks stateLock, so it has to finish before the guard below is taken.
        std::string token = "2.00" + hex(32);
        std::lock_guard guard(stateLock);
        // With a lifetime of 3600 and now() at 1000, the token expires at 4600.
        tokens[token] = {uid, now() + static_cast<double>(options.tokenLifetime)};
        return token;
    }

    // Reads the list of statuses, so the caller must hold stateLock. std::stoll throws on a uid
    // that is not a number or does not fit a long long.
    json profile(const Account& a) const
    {
        return {
            {"id", std::stoll(a.uid)},
            {"idstr", a.uid},
            {"screen_name", a.screenName},
            {"name", a.screenName},
            {"location", "北京"},
            {"description", "爱读杂志。"},
            {"profile_image_url", apiBase() + "/avatar/" + a.uid + ".png"},
            {"followers_count", 128},
            {"friends_count", 64},
            {"statuses_count", static_cast<long long>(statuses.size())},
        };
    }

    // --- The sign-in pages -------------------------------------------------

    std::string signInPage(const std::vector<std::pair<std::string, std::string>>& params, const std::string& message)
    {
        // Carries the request's parameters through the form post, so authorizeSubmit can check
        // them again. One that was not sent is left out, which keeps a missing state missing.
        std::string hidden;
        for (const char* name : {"client_id", "redirect_uri", "response_type", "display", "state"})
            if (auto value = valueOf(params, name))
                hidden += "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + htmlEscaped(*value)
                    + "\">\n";
        // Encoded first for the query and then for the HTML attribute, because the browser undoes
        // the two in the reverse order.
        std::string qr = "/oauth2/qrcode?qrcode=" + hex(24) + "&amp;client_id="
            + htmlEscaped(formEncoded(valueOf(params, "client_id").value_or("")));
        // After a failed try the user name is filled in again, while the password field comes back
        // blank.
        std::string body = "<div class=\"app\"><b>PeloraReader</b> 想要访问你的微博帐号：<br>"
                           "获得你的昵称和头像，替你发布微博。</div>\n"
                           "<form method=\"post\" action=\"/oauth2/authorize\">\n" + hidden
            + "<p class=\"field\"><input id=\"user\" type=\"text\" name=\"userId\" value=\""
            + htmlEscaped(valueOf(params, "userId").value_or("")) + "\" placeholder=\"帐号\"></p>\n"
              "<p class=\"field\"><input id=\"pass\" type=\"password\" name=\"passwd\" value=\"\" placeholder=\"密码\"></p>\n"
            + (message.empty() ? std::string() : "<p class=\"message\">" + htmlEscaped(message) + "</p>\n")
            + "<p class=\"buttons\"><button id=\"ok\" type=\"submit\" name=\"action\" value=\"authorize\">登录并授权</button> "
              "<button id=\"cancel\" class=\"cancel\" type=\"submit\" name=\"action\" value=\"cancel\">取消</button></p>\n"
              "</form>\n"
              "<p class=\"other\">没有帐号？试试 reader / pelora。<a id=\"qrcode\" href=\"" + qr + "\">扫码登录</a></p>\n";
        return page("应用授权", body);
    }

    // Checks the application and the redirect address of a sign-in;
    // answers an error page and false when they do not hold.
    bool checkClient(const std::vector<std::pair<std::string, std::string>>& params, Response& res)
    {
        if (valueOf(params, "client_id").value_or("") != options.appKey) {
            answerPage(res, 400, "错误", "<p class=\"app\">应用不存在或已被停用。(" + std::to_string(kInvalidClient)
                + ")</p>\n");
            return false;
        }
        auto redirect = valueOf(params, "redirect_uri");
        // With no redirect address in the options, any non-empty one is taken; otherwise it must
        // match character for character. A refused address gets an error page here and is not
        // redirected to.
        if (!redirect || redirect->empty() || (!options.redirectURI.empty() && *redirect != options.redirectURI)) {
            answerPage(res, 400, "错误", "<p class=\"app\">回调地址不对。(" + std::to_string(kRedirectMismatch) + ")</p>\n");
            return false;
        }
        if (valueOf(params, "response_type").value_or("") != "code") {
            answerPage(res, 400, "错误", "<p class=\"app\">请求不对。(" + std::to_string(kInvalidRequest) + ")</p>\n");
            return false;
        }
        return true;
    }

    // Joins with "&" when the address already has a query: "/cb?x=1" and "code=7" give
    // "/cb?x=1&code=7". The query must come already encoded.
    static std::string withQuery(const std::string& address, const std::string& query)
    {
        return address + (address.find('?') == std::string::npos ? "?" : "&") + query;
    }

    void authorizePage(const Request& req, Response& res)
    {
        // formPairs gets the raw query here and the raw body in authorizeSubmit, so both steps
        // read the parameters by the same rules.
        auto question = req.target.find('?');
        auto params = question == std::string::npos ? std::vector<std::pair<std::string, std::string>>()
                                                    : formPairs(req.target.substr(question + 1));
        if (!checkClient(params, res))
            return;
        res.set_content(signInPage(params, ""), "text/html; charset=utf-8");
    }

    void authorizeSubmit(const Request& req, Response& res)
    {
        auto form = formPairs(req.body);
        // Checked again, because the hidden fields come back from the browser and may differ from
        // what the page was given. Passing it also means redirect_uri is present, so the
        // dereference below is valid.
        if (!checkClient(form, res))
            return;
        std::string redirect = *valueOf(form, "redirect_uri");
        auto state = valueOf(form, "state");
        std::string stateQuery;
        // Only a state that was sent goes back. With WrongState on, "abc" returns as "not-abc".
        if (state)
            stateQuery = "&state=" + formEncoded(faults.applies(Fault::WrongState, req.path) ? "not-" + *state : *state);

        // Comes before the account check, so cancelling needs no user name or password.
        if (valueOf(form, "action").value_or("") == "cancel") {
            res.set_redirect(withQuery(redirect,
                "error_uri=%2Foauth2%2Fauthorize&error=access_denied&error_description=user%20denied%20your%20request."
                "&error_code=" + std::to_string(kAccessDenied) + stateQuery));
            return;
        }
        const Account* user = nullptr;
        for (const auto& a : options.accounts)
            if (a.login == valueOf(form, "userId").value_or("") && a.password == valueOf(form, "passwd").value_or(""))
                user = &a;
        // Shows the form again with its hidden fields, so the user can retry without the
        // application starting a new sign-in.
        if (!user) {
            res.set_content(signInPage(form, "帐号或密码错误，请重新输入。"), "text/html; charset=utf-8");
            return;
        }
        std::string code = hex(32);
        // Puts characters that need percent-encoding into the code, after 12 of its 32 digits. The
        // grant is stored under this raw form, so a client must decode the code from the redirect
        // and encode it again for the token call.
        if (faults.applies(Fault::EncodedCode, req.path))
            code = code.substr(0, 12) + "/+= &%中" + code.substr(12);
        {
            std::lock_guard guard(stateLock);
            grants[code] = {options.appKey, redirect, user->uid, now() + kCodeLifetime, false};
        }
        res.set_redirect(withQuery(redirect, "code=" + formEncoded(code) + stateQuery));
    }

    void qrcodePage(const Request& req, Response& res)
    {
        // A dead end on purpose: the page shows the id from the link and sends the user back to
        // signing in by account.
        std::string id = req.has_param("qrcode") ? req.get_param_value("qrcode") : "";
        answerPage(res, 200, "扫码登录",
            "<div class=\"app\">请用手机微博扫描二维码登录。<br>二维码编号：" + htmlEscaped(id) + "</div>\n"
            "<p class=\"other\">扫码登录暂不可用，请返回用帐号登录。</p>\n");
    }

    void accessToken(const Request& req, Response& res)
    {
        auto form = formPairs(req.body);
        // The checks go client, grant type, code, redirect address, and the first that fails
        // decides the error.
        if (valueOf(form, "client_id").value_or("") != options.appKey
            || valueOf(form, "client_secret").value_or("") != options.appSecret) {
            answerError(res, 401, req, kInvalidClient, "invalid_client");
            return;
        }
        if (valueOf(form, "grant_type").value_or("") != "authorization_code") {
            answerError(res, 400, req, kUnsupportedGrantType, "unsupported_grant_type");
            return;
        }
        Grant grant;
        {
            std::lock_guard guard(stateLock);
            auto it = grants.find(valueOf(form, "code").value_or(""));
            // The code is checked and marked used under one hold of the lock, so two requests with
            // the same code cannot both get a token.
            if (it == grants.end() || it->second.used || now() > it->second.expires) {
                answerError(res, 400, req, kInvalidGrant, "invalid_grant");
                return;
            }
            // Returns before used is set, so a mismatch does not use the code up.
            if (it->second.redirectURI != valueOf(form, "redirect_uri").value_or("")) {
                answerError(res, 400, req, kRedirectMismatch, "redirect_uri_mismatch");
                return;
            }
            it->second.used = true;
            // Copied so that newToken, which takes stateLock itself, can run after this block.
            grant = it->second;
        }
        json answer = {{"access_token", newToken(grant.uid)}};
        // The lifetime goes out twice, as a number in expires_in and as text in remind_in; the
        // fault leaves out both.
        if (!faults.applies(Fault::TokenWithoutExpiry, req.path)) {
            answer["expires_in"] = options.tokenLifetime;
            answer["remind_in"] = std::to_string(options.tokenLifetime);
        }
        if (!faults.applies(Fault::TokenWithoutUid, req.path))
            answer["uid"] = grant.uid;
        answerJson(res, 200, answer);
    }

    // --- The calls -----------------------------------------------------------

    void usersShow(const Request& req, Response& res)
    {
        // The token only has to be valid: the user shown is the one named by the uid parameter,
        // who may be another than the token's.
        auto uid = authorizedUser(req, res, req.has_param("access_token") ? req.get_param_value("access_token") : "");
        if (!uid)
            return;
        std::string asked = req.has_param("uid") ? req.get_param_value("uid") : "";
        const Account* a = account(asked);
        if (!a) {
            answerError(res, 400, req, kUserDoesNotExist, "User does not exists!");
            return;
        }
        // Held for profile, which counts the statuses.
        std::lock_guard guard(stateLock);
        answerJson(res, 200, profile(*a));
    }

    // Takes a status; answers it, or writes the error and answers nothing.
    std::optional<json> post(const Request& req, Response& res, const std::string& token, const std::string& text,
        std::optional<std::string> picture)
    {
        // Token, empty text and length are checked before anything is stored, so a refused post
        // leaves no status and uses up no id.
        auto uid = authorizedUser(req, res, token);
        if (!uid)
            return std::nullopt;
        if (text.empty()) {
            answerError(res, 400, req, kContentIsNull, "content is null!");
            return std::nullopt;
        }
        if (statusUnits(text) > kStatusUnitLimit) {
            answerError(res, 400, req, kTextTooLong, "text too long, please input text less than 140 characters!");
            return std::nullopt;
        }
        // Held to the end, so the id and the stored entry belong together, and the count in
        // profile already includes the new status.
        std::lock_guard guard(stateLock);
        std::string id = std::to_string(nextStatusId++);
        statuses.push_back({id, *uid, text, std::move(picture)});
        json status = {
            {"created_at", createdAt(now())},
            {"id", std::stoll(id)},
            {"idstr", id},
            {"text", text},
            {"source", "PeloraReader"},
        };
        // A token from issueToken may name a uid without an account; the answer then has no
        // "user".
        if (const Account* a = account(*uid))
            status["user"] = profile(*a);
        return status;
    }

    void statusesUpdate(const Request& req, Response& res)
    {
        auto form = formPairs(req.body);
        // An empty result means post has already written the error into res.
        if (auto status = post(req, res, valueOf(form, "access_token").value_or(""), valueOf(form, "status").value_or(""),
                std::nullopt))
            answerJson(res, 200, *status);
    }

    void statusesUpload(const Request& req, Response& res)
    {
        std::string why;
        auto form = parseMultipartForm(sentContentType(req), req.body, why);
        if (!form) {
            answerError(res, 400, req, kInvalidRequest, "bad multipart body: " + why);
            return;
        }
        auto text = [&](const char* name) {
            // A part sent as a file does not count as a text field and reads as empty, which post
            // then refuses.
            const MultipartPart* part = form->find(name);
            return part && !part->fileName ? part->data : std::string();
        };
        const MultipartPart* pic = form->find("pic");
        static const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);
        // The picture must be a file part that starts with the PNG signature; data shorter than
        // eight bytes fails the compare too. Coming before post, this refuses a bad picture ahead
        // of the token check.
        if (!pic || !pic->fileName || pic->data.compare(0, kPngSignature.size(), kPngSignature) != 0) {
            answerError(res, 400, req, kPictureNotSupported, "unsupported image type, only suport JPG, GIF, PNG!");
            return;
        }
        auto status = post(req, res, text("access_token"), text("status"), pic->data);
        if (!status)
            return;
        // Built after post because it needs the new id: 4000000000 gives the path
        // /pics/4000000000.png, which storedPicture serves. The three sizes share one picture.
        std::string picture = uploadBase() + "/pics/" + (*status)["idstr"].get<std::string>() + ".png";
        (*status)["thumbnail_pic"] = picture;
        (*status)["bmiddle_pic"] = picture;
        (*status)["original_pic"] = picture;
        answerJson(res, 200, *status);
    }

    void storedPicture(const Request& req, Response& res)
    {
        std::string id = req.matches[1];
        // Held during the search and the copy, since a post on another thread may make the vector
        // move its entries. A status without a picture ends in the same 404 as an unknown id.
        std::lock_guard guard(stateLock);
        for (const auto& s : statuses) {
            if (s.id == id && s.picture) {
                res.set_content(*s.picture, "image/png");
                return;
            }
        }
        res.status = 404;
    }

    // --- Control ---------------------------------------------------------------

    void routeControl()
    {
        // Control routes are not wrapped in served, so they stay out of the record and no fault
        // touches them. A fault set for every path can therefore still be cleared.
        api.Post("/_control/fault", [this](const Request& req, Response& res) {
            auto fault = Faults::fromName(req.has_param("name") ? req.get_param_value("name") : "");
            if (!fault) {
                res.status = 400;
                return;
            }
            faults.set(*fault, req.has_param("path") ? req.get_param_value("path") : "");
            res.set_content("ok\n", "text/plain");
        });
        api.Post("/_control/clear", [this](const Request&, Response& res) {
            faults.reset();
            res.set_content("ok\n", "text/plain");
        });
        api.Post("/_control/delay", [this](const Request& req, Response& res) {
            // atof gives 0 for text that is not a number, so such a request sets the delay to 0.
            faults.setDelay(std::atof(req.has_param("seconds") ? req.get_param_value("seconds").c_str() : "0"));
            res.set_content("ok\n", "text/plain");
        });
        api.Post("/_control/expire-tokens", [this](const Request&, Response& res) {
            std::lock_guard guard(stateLock);
            // 0 lies before any present-day time, so the next call with one of these tokens gets
            // expired_token. Tokens made later are not touched.
            for (auto& [token, entry] : tokens)
                entry.expires = 0;
            res.set_content("ok\n", "text/plain");
        });
    }

    void route()
    {
        // On the api server too, so a multipart body sent to one of its calls is recorded as it
        // came.
        keepMultipartBodiesRaw(api);
        keepMultipartBodiesRaw(upload);
        api.Get("/oauth2/authorize", served("api", [this](const Request& q, Response& r) { authorizePage(q, r); }));
        api.Post("/oauth2/authorize", served("api", [this](const Request& q, Response& r) { authorizeSubmit(q, r); }));
        api.Get("/oauth2/qrcode", served("api", [this](const Request& q, Response& r) { qrcodePage(q, r); }));
        api.Get("/oauth2/default.html", served("api", [](const Request&, Response& r) {
            answerPage(r, 200, "授权完成", "<p class=\"app\">授权完成，可以回到应用了。</p>\n");
        }));
        api.Post("/oauth2/access_token", served("api", [this](const Request& q, Response& r) { accessToken(q, r); }));
        api.Get("/2/users/show.json", served("api", [this](const Request& q, Response& r) { usersShow(q, r); }));
        api.Post("/2/statuses/update.json", served("api", [this](const Request& q, Response& r) { statusesUpdate(q, r); }));
        // Drawn from the digits in the path alone, so an id without an account gets a picture too.
        api.Get(R"(/avatar/(\d+)\.png)", served("api", [](const Request& q, Response& r) {
            r.set_content(avatarPng(q.matches[1]), "image/png");
        }));
        upload.Post("/2/statuses/upload.json",
            served("upload", [this](const Request& q, Response& r) { statusesUpload(q, r); }));
        upload.Get(R"(/pics/(\d+)\.png)", served("upload", [this](const Request& q, Response& r) { storedPicture(q, r); }));
        if (options.controlEndpoint)
            routeControl();
    }

    bool listen(httplib::Server& server, int wanted, int& port, std::thread& thread)
    {
        // A Slow request keeps its thread for the whole wait, so there are at least two:
        // options.threads of 0 or 1 gives 2. The library's server owns the pool returned here.
        server.new_task_queue = [n = std::max(2, options.threads)] { return new httplib::ThreadPool(static_cast<size_t>(n)); };
        // One request a connection: no idle connection holds a stop up.
        server.set_keep_alive_max_count(1);
        return testserver::listenOnLoopback(server, wanted, port, thread, error);
    }
};

MicroblogServer::MicroblogServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

// The server threads use impl_, so they must be joined before it is destroyed.
MicroblogServer::~MicroblogServer() { stop(); }

bool MicroblogServer::start()
{
    Impl& d = *impl_;
    // One start an object, failed or not: started is set before the key check, so after a failure
    // a new MicroblogServer is needed.
    if (d.started) {
        d.error = "the server was started before";
        return false;
    }
    d.started = true;
    if (d.options.appKey.empty() || d.options.appSecret.empty()) {
        d.error = "the application key and secret must be given";
        return false;
    }
    // A client that hangs up mid-answer must not end the process.
    struct sigaction previous {};
    // Only the default action is replaced, so a handler the host program installed stays. The
    // change holds for the whole process and stop does not undo it.
    if (::sigaction(SIGPIPE, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);
    // Routes go in before either server listens, so no request meets a half-filled table.
    d.route();
    if (!d.listen(d.api, d.options.apiPort, d.apiPort, d.apiThread))
        return false;
    if (!d.listen(d.upload, d.options.uploadPort, d.uploadPort, d.uploadThread)) {
        // The api server is already running at this point, so it has to be stopped again.
        stop();
        return false;
    }
    return true;
}

void MicroblogServer::stop()
{
    Impl& d = *impl_;
    // Comes first so that requests waiting out a Slow delay give up; otherwise the joins below
    // could take as long as the delay.
    d.waits.stop();
    for (auto [server, thread] : {std::pair{&d.api, &d.apiThread}, std::pair{&d.upload, &d.uploadThread}}) {
        // A server without a running thread is skipped, so stop can be called again, as the
        // destructor does after an explicit stop.
        if (thread->joinable()) {
            server->stop();
            thread->join();
        }
    }
}

const std::string& MicroblogServer::error() const { return impl_->error; }
std::string MicroblogServer::apiUrl() const { return impl_->apiBase(); }
std::string MicroblogServer::uploadUrl() const { return impl_->uploadBase(); }
std::string MicroblogServer::authorizeUrl() const { return impl_->apiBase() + "/oauth2/authorize"; }
std::string MicroblogServer::redirectUri() const { return impl_->defaultRedirect(); }
// The live object, not a copy: a change here reaches the requests that follow, and Faults does its
// own locking.
Faults& MicroblogServer::faults() { return impl_->faults; }
RequestRecord& MicroblogServer::record() { return impl_->record; }

// Skips the sign-in and does not check that uid has an account.
std::string MicroblogServer::issueToken(const std::string& uid) { return impl_->newToken(uid); }

// Does for code in the same process what /_control/expire-tokens does over HTTP.
void MicroblogServer::expireAllTokens()
{
    std::lock_guard guard(impl_->stateLock);
    for (auto& [token, entry] : impl_->tokens)
        entry.expires = 0;
}

std::vector<PostedStatus> MicroblogServer::statuses() const
{
    // The list is copied under the lock, pictures included, so the caller can read it while
    // requests go on posting.
    std::lock_guard guard(impl_->stateLock);
    return impl_->statuses;
}

}  // namespace microblog
