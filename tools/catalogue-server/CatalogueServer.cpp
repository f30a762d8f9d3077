/*
 * An HTTP server on the loopback interface that answers a magazine reader's catalogue calls,
 * pictures, web pages and zip packages from a ContentStore. A request outside /_control/ first
 * passes the pre-routing handler set in start(), which logs it and applies the delay and error
 * switches. Catalogue and record routes then go through call(), which checks the session, and
 * frame(), which turns a Reply into headers and JSON; the login goes straight to frame(). Worker
 * threads share one Impl, whose session map is guarded by sessionLock. An object can be started
 * once, and stop() must end the waits before it joins the thread.
 */
#include "tools/catalogue-server/CatalogueServer.h"

#include "tools/catalogue-server/ContentStore.h"
#include "tools/catalogue-server/SampleCatalogue.h"
#include "tools/server-support/Loopback.h"
#include "tools/server-support/StopWait.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <regex>
#include <thread>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#ifndef CATALOGUE_SERVER_DATA_DIR
// Fallback for a build that defines no folder. It is a relative path, so it is found only when the
// process runs from the directory that contains tools/.
#define CATALOGUE_SERVER_DATA_DIR "tools/catalogue-server/data"
#endif

namespace catalogue {

namespace {

using nlohmann::json;
using httplib::Request;
using httplib::Response;

// Error codes of the catalogue (the "error-code" reply header).
constexpr const char* kBadParameter = "101";
// Sent by call() for an unknown id and for an expired one alike; a client cannot tell the two
// apart.
constexpr const char* kNoSession = "102";
constexpr const char* kUnknownItem = "103";
constexpr const char* kRefused = "104";  // the failure_body switch

// Must match the paths registered in routeControl(): the pre-routing handler uses this prefix to
// exempt them from the log and the switches.
constexpr const char* kControlPrefix = "/_control/";
// Upper limit of one write of a package. A smaller piece is used when the bandwidth switch is set.
constexpr std::size_t kPackageChunk = 64 * 1024;

// The answer of one catalogue call before it is framed.
struct Reply {
    std::optional<std::string> errorCode;  // set: the call failed
    std::optional<json> body;              // none: no body at all
    // Becomes the "total-count" header: the size of the full list, not of the page that was sent.
    std::optional<long> totalCount;
    // Becomes the "page-num" header. Most lists echo the page asked for, but sub_category puts the
    // number of pages here.
    std::optional<long> pageNum;
    std::vector<std::pair<std::string, std::string>> headers;

    // A failed reply has no body; frame() sends the code in a header and still answers with HTTP
    // status 200.
    static Reply failure(const char* code)
    {
        Reply r;
        r.errorCode = code;
        return r;
    }
    static Reply success(json body)
    {
        Reply r;
        r.body = std::move(body);
        return r;
    }
    // Neither code nor body: frame() reports success with empty content. The login and the record
    // calls answer this way.
    static Reply record() { return {}; }
};

std::string text(long value) { return std::to_string(value); }

// A whole decimal number, sign allowed; nothing for anything else.
std::optional<long> wholeNumber(const std::string& s)
{
    // At most nine digits, so the value fits an int and the casts at the call sites lose nothing:
    // 999999999 is accepted, while a ten-digit id gives nothing and is answered as an error. The
    // route patterns allow any number of digits, so this is where the limit is set.
    static const std::regex pattern("-?[0-9]{1,9}");
    if (!std::regex_match(s, pattern))
        return std::nullopt;
    return std::stol(s);
}

// Formats noon UTC of an ISO date, plus some minutes, as an HTTP date. "2013-05-01" with 2 minutes
// gives "Wed, 01 May 2013 12:02:00 GMT". Text that does not start with three numbers joined by
// dashes gives an empty string.
std::string httpDate(const std::string& isoDate, int laterByMinutes = 0)
{
    std::tm tm{};
    if (std::sscanf(isoDate.c_str(), "%d-%d-%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday) != 3)
        return {};
    // std::tm counts years from 1900 and months from 0.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_hour = 12;
    // timegm reads the fields as UTC. mktime would apply the machine's time zone and make the
    // header depend on where the server runs.
    std::time_t t = ::timegm(&tm) + std::time_t(laterByMinutes) * 60;
    std::tm gm{};
    ::gmtime_r(&t, &gm);
    char out[64];
    std::strftime(out, sizeof out, "%a, %d %b %Y %H:%M:%S GMT", &gm);
    return out;
}

// Derives an ETag from the content alone, so equal bytes get the same tag across requests and
// restarts, and a client can resume a download with If-Range. The arithmetic is unsigned and wraps
// on overflow by definition.
std::string contentTag(const std::string& bytes)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 1099511628211ull;
    // Two quotes, 16 hex digits and the terminator need 19 characters. The quotes are part of the
    // tag, and servePackage() compares them too.
    char out[24];
    std::snprintf(out, sizeof out, "\"%016llx\"", static_cast<unsigned long long>(hash));
    return out;
}

// One byte range of a body of `size` bytes, as the Range header asks for it.
struct ByteRange {
    // Whole is answered with 200, Part with 206 and Unsatisfiable with 416.
    enum class Kind { Whole, Part, Unsatisfiable } kind = Kind::Whole;
    std::size_t begin = 0;
    std::size_t end = 0;  // one past the last byte
};

// For a body of 1000 bytes, "bytes=200-499" gives 200 to 500, "bytes=200-" gives 200 to 1000,
// "bytes=-100" gives 900 to 1000, and "bytes=1000-" is unsatisfiable. The header's last byte is
// inclusive, while `end` is exclusive.
ByteRange parseRange(const std::string& header, std::size_t size)
{
    // Either number may be missing in the pattern; the check below turns away a header that lacks
    // both. Numbers over 18 digits are turned away as well, which keeps stoull and the later `last
    // + 1` from overflowing.
    static const std::regex single(R"(\s*bytes\s*=\s*([0-9]*)\s*-\s*([0-9]*)\s*)");
    std::smatch m;
    ByteRange whole{ByteRange::Kind::Whole, 0, size};
    // Several ranges, or anything we cannot read, get the whole body.
    if (!std::regex_match(header, m, single) || (m[1].length() == 0 && m[2].length() == 0) || m[1].length() > 18 ||
        m[2].length() > 18)
        return whole;
    ByteRange r{ByteRange::Kind::Part, 0, size};
    if (m[1].length() == 0) {
        std::size_t suffix = std::stoull(m[2].str());
        // "bytes=-0" asks for the last zero bytes, which no part can satisfy.
        if (suffix == 0)
            return {ByteRange::Kind::Unsatisfiable, 0, 0};
        // A suffix longer than the body means all of it: "bytes=-5000" of 1000 bytes starts at 0.
        // The test also keeps the unsigned subtraction from wrapping.
        r.begin = suffix >= size ? 0 : size - suffix;
        return r;
    }
    r.begin = std::stoull(m[1].str());
    if (m[2].length() > 0) {
        std::size_t last = std::stoull(m[2].str());
        // A backwards range such as "bytes=5-2" counts as unreadable, not as unsatisfiable. This
        // comes before the size check, so "bytes=2000-1500" of 1000 bytes also gets the whole
        // body.
        if (last < r.begin)
            return whole;
        // A last byte beyond the body is cut to its end: "bytes=900-5000" of 1000 bytes becomes
        // 900 to 1000.
        r.end = std::min(size, last + 1);
    }
    if (r.begin >= size)
        return {ByteRange::Kind::Unsatisfiable, 0, 0};
    return r;
}

std::string pageHtml(const std::string& title, const std::vector<std::string>& paragraphs)
{
    // Goes through the text once, so the "&" of an entity it has just written is not escaped
    // again. Quotes stay as they are, which is enough because the text goes between tags and not
    // into attributes.
    auto escaped = [](const std::string& s) {
        std::string out;
        for (char c : s)
            out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
        return out;
    };
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width\"><title>" +
                       escaped(title) + "</title></head>\n<body>\n<h1>" + escaped(title) + "</h1>\n";
    for (const std::string& p : paragraphs)
        html += "<p>" + escaped(p) + "</p>\n";
    return html + "</body></html>\n";
}

// What an unready mirror answers in place of a package.
std::string notZipBody(int issueId)
{
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>系统维护</title></head><body>\n"
                       "<h1>系统维护中</h1>\n<p>期刊 " +
                       std::to_string(issueId) + " 暂时无法下载，请稍后再试。</p>\n";
    for (int i = 0; i < 40; ++i)
        html += "<!-- maintenance -->\n";
    return html + "</body></html>\n";
}

// The library keeps an idle keep-alive connection open until its time-out
// runs out and offers no way to reach it; so a stop finds the connections
// that were accepted on `port` among the process's descriptors and shuts them.
void shutDownConnections(int port)
{
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return;
    while (dirent* entry = ::readdir(fds)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", which are not numbers, and the descriptor that this loop itself
        // reads the folder through.
        if (!end || *end != '\0' || fd == ::dirfd(fds))
            continue;
        sockaddr_in local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        // getsockname fails for descriptors that are not sockets, which drops files and pipes.
        // Matching the local port picks the server's end of a connection; a client in the same
        // process has this port as its peer and is left alone.
        if (::getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != port)
            continue;
        // The listening socket has no peer, so getpeername fails and it is passed over. The
        // connections are shut down but not closed: the library still owns the descriptors, and
        // closing one here could let its number be reused while a worker is using it.
        if (::getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0)
            ::shutdown(static_cast<int>(fd), SHUT_RDWR);
    }
    ::closedir(fds);
}

}  // namespace

struct CatalogueServer::Impl {
    // `switches` is initialised from the member `options`, not from `o`, which has been moved from
    // by then. This works because `options` is declared before `switches`; the two declarations
    // must keep that order.
    explicit Impl(ServerOptions o) : options(std::move(o)), switches(options.switches)
    {
        std::random_device seed;
        // Two 32-bit draws are joined into a 64-bit seed, so session ids differ from run to run.
        random.seed((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
    }

    ServerOptions options;
    Switches switches;
    RequestLog log;
    // Null until start() has loaded the data folder. cat() dereferences it without a check, so
    // whatever uses the catalogue needs a successful load first.
    std::shared_ptr<ContentStore> content;
    httplib::Server http;
    std::thread thread;
    // Stays 0 until start() hands it to listenOnLoopback(). The URLs made from base() contain it,
    // so they are usable only after a successful start.
    int port = 0;
    std::string error;
    // Set by the first start(), even if that fails, and not cleared again.
    bool started = false;

    // Carries the pauses of delayed requests and throttled downloads, so that stop() can end them
    // early.
    testserver::StopWait waits;

    // Guards `sessions` and `random`. It is not recursive: code that holds it must not call
    // isLive(), openSession() or stateJson(). It is mutable because const methods lock it too.
    mutable std::mutex sessionLock;
    std::map<std::string, double> sessions;  // id -> when it was made
    std::mt19937_64 random;

    const SampleCatalogue& cat() const { return content->catalogue(); }

    // Seconds from the caller's clock if one was given, otherwise from the steady clock, which
    // changes of the system time do not affect. Only differences between two readings matter. The
    // session code calls this while holding sessionLock, so a supplied clock must not call back
    // into the session methods.
    double now() const
    {
        if (options.clock)
            return options.clock();
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }

    // Waits, unless the server stops first; false when it does.
    bool pause(double seconds) { return waits.pause(seconds); }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }
    std::string picture(const std::string& kind, int id) const
    {
        // The extension follows from the kind, and the /pictures/ route takes kind, id and
        // extension apart again, so URL and route must keep the same shape.
        return base() + "/pictures/" + kind + "/" + std::to_string(id) + "." + ContentStore::extensionOf(kind);
    }
    std::string packageUrl(int id) const { return base() + "/pelorareader/package/" + std::to_string(id) + ".zip"; }
    std::string pageUrl(const std::string& name) const { return base() + "/pages/" + name + ".html"; }

    // --- sessions ---

    std::string openSession(const std::string& mac)
    {
        // 36 characters plus the terminator, which `sizeof alphabet - 1` leaves out of the draw.
        static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        (void)mac;
        std::lock_guard<std::mutex> guard(sessionLock);
        std::string id;
        // Draws again in the unlikely case that the id is taken, since storing it would restart
        // the older session's age. The lock is held from the draw to the insertion, so two logins
        // cannot end up with the same id.
        do {
            id.clear();
            for (int i = 0; i < 26; ++i)
                id += alphabet[random() % (sizeof alphabet - 1)];
        } while (sessions.count(id));
        sessions[id] = now();
        return id;
    }

    // True for a known id younger than the lifetime in force now. With a lifetime of 60, a session
    // made at 100 is live at 159.9 and not at 160. Use does not renew a session, and an expired
    // one stays in the map, so raising or removing the limit makes it live again.
    bool isLive(const std::string& id) const
    {
        auto lifetime = switches.state().sessionLifetime;
        std::lock_guard<std::mutex> guard(sessionLock);
        auto it = sessions.find(id);
        if (it == sessions.end())
            return false;
        return !lifetime || now() - it->second < *lifetime;
    }

    // --- framing ---

    void frame(const Request& req, Response& res, const Reply& reply)
    {
        // One copy of the switches for the whole reply, so a control call in between cannot mix
        // two settings.
        auto s = switches.state();
        // Only a reply that would have succeeded can be refused; a real failure keeps its own
        // code.
        const bool refused
            = !reply.errorCode && s.failureWithBody && Switches::applies(s.failureWithBodyPath, req.path);
        // Catalogue errors are told by the "result" and "error-code" headers and not by the HTTP
        // status, which is 200 in either case.
        res.status = 200;
        res.set_header("result", reply.errorCode || refused ? "failure" : "success");
        if (reply.errorCode || refused)
            res.set_header("error-code", reply.errorCode ? *reply.errorCode : kRefused);
        if (reply.totalCount)
            res.set_header("total-count", text(*reply.totalCount));
        if (reply.pageNum)
            res.set_header("page-num", text(*reply.pageNum));
        // Also sent with a refusal: a refused login still carries its phpsessid header.
        for (const auto& [name, value] : reply.headers)
            res.set_header(name, value);
        // Failures and plain records end here with empty content, so the malformed and cut-short
        // switches do not affect them.
        if (reply.errorCode || (!reply.body && !refused)) {
            res.set_content("", "text/plain; charset=utf-8");
            return;
        }
        // A refusal carries the body a success would have had (records: an object).
        std::string body = reply.body ? reply.body->dump(-1, ' ', false, json::error_handler_t::replace) : "{}";
        // Works on a refusal's body too: the "{}" of a refused record call becomes "{".
        if (s.malformedJson && Switches::applies(s.malformedJsonPath, req.path))
            body = body.substr(0, body.size() / 2);  // cut off mid-way: never valid JSON
        // With both switches on, the body is halved twice: 100 bytes become 50, the length
        // announced is 50, and 25 are sent.
        if (!refused && s.cutShort && Switches::applies(s.cutShortPath, req.path)) {
            // The whole length is announced; half is sent before the connection ends.
            auto sent = std::make_shared<const std::string>(std::move(body));
            // The library calls the provider after frame() has returned, so the body is held by a
            // shared pointer that the lambda owns. Returning false makes the library give up the
            // reply and end the connection before the announced length is reached.
            res.set_content_provider(sent->size(), "application/json; charset=utf-8",
                [sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    const std::size_t half = sent->size() / 2;
                    if (offset < half)
                        sink.write(sent->data() + offset, half - offset);
                    return false;
                });
            return;
        }
        res.set_content(body, "application/json; charset=utf-8");
    }

    using Call = std::function<Reply(const Request&)>;

    // A catalogue call: only for a live session, named by the "phpsessid" query value.
    void call(const std::string& pattern, Call handler)
    {
        // The session is checked before the handler runs, so a request without a live session gets
        // the no-session code even if its parameters are bad or its item is unknown. The check
        // releases sessionLock before the handler starts.
        http.Get(pattern, [this, handler](const Request& req, Response& res) {
            if (!isLive(req.get_param_value("phpsessid"))) {
                frame(req, res, Reply::failure(kNoSession));
                return;
            }
            frame(req, res, handler(req));
        });
    }

    // --- JSON of the models ---

    json slideJson(const Slide& s) const
    {
        // A magazine slide names an issue and has an empty link; any other type has id "0" and
        // links to a web page. Ids are sent as strings here and in the other models.
        const bool magazine = s.type == "magazine";
        return {{"slide_id", text(s.slideId)},
                {"type", s.type},
                {"id", text(magazine ? s.issue : 0)},
                {"intro", s.intro},
                {"image", picture("slide", s.slideId)},
                {"link", magazine ? std::string() : pageUrl(s.page)}};
    }

    // Dereferences the lookup unchecked: each issue's title must exist in the catalogue.
    std::string titleName(const Issue& i) const { return cat().title(i.title)->name; }

    json currentIssueJson(const Issue& i) const
    {
        return {{"id", text(i.id)},
                {"name", titleName(i)},
                {"period", i.period},
                {"download_url", packageUrl(i.id)},
                {"download_num", i.downloadNum},
                {"star", i.star},
                {"image_cover", picture("cover", i.id)},
                {"image_detail", picture("detail", i.id)},
                {"intro", i.intro}};
    }

    json backIssueJson(const Issue& i) const
    {
        return {{"id", text(i.id)},
                {"star", i.star},
                {"period", i.period},
                {"download_url", packageUrl(i.id)},
                {"image_cover", picture("cover", i.id)}};
    }

    json titleJson(const Title& t) const
    {
        // front() is the newest issue, so last_pubdate needs a title with at least one issue,
        // listed newest first.
        return {{"scategoryid", text(t.id)},
                {"sname", t.name},
                {"logo", picture("logo", t.id)},
                {"last_pubdate", cat().issuesOfTitle(t.id).front()->date}};
    }

    // One page of a list, pages counted from `first`.
    template <typename T>
    static std::vector<T> pageOf(const std::vector<T>& all, long page, long size, long first)
    {
        std::vector<T> out;
        // `first` is the number of the first page: 1 for the magazine lists, 0 for the apps. Page
        // 2 of size 10 counted from 1 covers items 10 to 19; page 2 of size 6 counted from 0
        // covers 12 to 17. A page past the end gives an empty list and not an error.
        const long start = (page - first) * size;
        for (long k = start; k >= 0 && k < start + size && k < static_cast<long>(all.size()); ++k)
            out.push_back(all[static_cast<std::size_t>(k)]);
        return out;
    }

    // The issues of a title: the newest as "top", a page of the others as "list".
    Reply issuesOfTitle(const Title& t, long page) const
    {
        auto issues = cat().issuesOfTitle(t.id);
        // Leaves out the newest issue, which goes into "top" on every page. `begin() + 1` requires
        // that the title has an issue.
        std::vector<const Issue*> back(issues.begin() + 1, issues.end());
        json list = json::array();
        for (const Issue* i : pageOf(back, page, cat().paging().backIssuesPerPage, 1))
            list.push_back(backIssueJson(*i));
        Reply r = Reply::success({{"top", currentIssueJson(*issues.front())}, {"list", list}});
        // Counts the top issue as well: a title with 13 issues reports 13, although the pages of
        // "list" hold 12 between them.
        r.totalCount = static_cast<long>(issues.size());
        r.pageNum = page;
        return r;
    }

    // --- routes ---

    void routeCatalogue();
    void routeRecords();
    void routeFiles();
    void routeControl();
    void servePackage(const Request& req, Response& res, int issueId);
    json stateJson() const;
};

void CatalogueServer::Impl::routeCatalogue()
{
    // Registered directly and not through call(), because a client has no session yet when it logs
    // in. The identity comes from the "mac" header and must be six upper-case hex pairs with
    // colons; lower case is refused as a bad parameter.
    http.Get("/account/login/pelorareader/mac", [this](const Request& req, Response& res) {
        static const std::regex mac("([0-9A-F]{2}:){5}[0-9A-F]{2}");
        const std::string identity = req.get_header_value("mac");
        if (!std::regex_match(identity, mac)) {
            frame(req, res, Reply::failure(kBadParameter));
            return;
        }
        Reply r;
        // The new id travels in a reply header. Later calls must send it back as a query value of
        // the same name.
        r.headers.push_back({"phpsessid", openSession(identity)});
        frame(req, res, r);
    });

    call("/pelorareader/recommend/index_slide/iphone", [this](const Request&) {
        json list = json::array();
        for (const Slide& s : cat().homeSlides())
            list.push_back(slideJson(s));
        return Reply::success(list);
    });

    call("/pelorareader/recommend/index_recommends", [this](const Request&) {
        json list = json::array();
        for (int id : cat().homeRecommends())
            list.push_back({{"id", text(id)}, {"image_cover", picture("cover", id)}});
        return Reply::success(list);
    });

    call("/pelorareader/magazine2/popular", [this](const Request&) {
        json list = json::array();
        for (const PopularEntry& p : cat().popular()) {
            // The popular list may name only issues that the catalogue holds; the lookup is not
            // checked.
            const Issue& i = *cat().issue(p.issue);
            list.push_back({{"id", text(i.id)},
                            {"name", titleName(i)},
                            {"period", i.period},
                            {"date", i.date},
                            {"image_cover", picture("cover", i.id)},
                            {"download_url", packageUrl(i.id)},
                            {"star", i.star},
                            {"tend", p.tend},
                            {"download_num", i.downloadNum}});
        }
        return Reply::success(list);
    });

    call("/pelorareader/magazine2/new_pubs", [this](const Request&) {
        json groups = json::array();
        for (const DateGroup& g : cat().newPubs()) {
            json magazines = json::array();
            for (const Issue* i : g.issues)
                magazines.push_back({{"id", text(i->id)}, {"name", titleName(*i)}, {"image_cover", picture("cover", i->id)}});
            groups.push_back({{"date", g.date}, {"magazines", magazines}});
        }
        return Reply::success(groups);
    });

    call(R"(/pelorareader/magazine2/detail/(-?\d+))", [this](const Request& req) {
        auto id = wholeNumber(req.matches[1]);
        const Issue* i = id ? cat().issue(static_cast<int>(*id)) : nullptr;
        if (!i)
            return Reply::failure(kUnknownItem);
        json series = json::array();
        // Leaves out the issue itself by comparing addresses, so issue() and issuesOfTitle() have
        // to return pointers to the same objects.
        for (const Issue* other : cat().issuesOfTitle(i->title))
            if (other != i)
                series.push_back({{"id", text(other->id)}, {"period", other->period}});
        return Reply::success({{"id", text(i->id)},
                               {"name", titleName(*i)},
                               {"period", i->period},
                               {"image_cover", picture("cover", i->id)},
                               {"image_detail", picture("detail", i->id)},
                               {"series", series},
                               {"intro", i->intro},
                               {"download_url", packageUrl(i->id)}});
    });

    call("/pelorareader/magazine2/main_category", [this](const Request&) {
        json list = json::array();
        for (const Category& c : cat().categories())
            list.push_back({{"mcategoryid", text(c.id)}, {"mname", c.name}, {"ename", c.englishName}});
        return Reply::success(list);
    });

    call(R"(/pelorareader/magazine2/sub_category/(-?\d+)/(-?\d+))", [this](const Request& req) {
        auto id = wholeNumber(req.matches[1]);
        auto page = wholeNumber(req.matches[2]);
        // Unreadable numbers and pages below 1 are bad parameters; a well-formed id without a
        // category is an unknown item. The magazines call below draws the same line.
        if (!id || !page || *page < 1)
            return Reply::failure(kBadParameter);
        if (!cat().category(static_cast<int>(*id)))
            return Reply::failure(kUnknownItem);
        auto titles = cat().titlesOfCategory(static_cast<int>(*id));
        const long size = cat().paging().subCategoryPageSize;
        json list = json::array();
        for (const Title* t : pageOf(titles, *page, size, 1))
            list.push_back(titleJson(*t));
        Reply r = Reply::success(list);
        // The division that follows rounds up: with a page size of 20, 41 titles make 3 pages, 40
        // make 2 and none make 0.
        r.totalCount = static_cast<long>(titles.size());
        // The title list moves on while its page is below this: the number of pages.
        r.pageNum = (r.totalCount.value() + size - 1) / size;
        return r;
    });

    call(R"(/pelorareader/recommend/mcategory_recommends/(-?\d+)/iphone)", [this](const Request& req) {
        auto id = wholeNumber(req.matches[1]);
        const CategoryRecommends* rec = id ? cat().recommends(static_cast<int>(*id)) : nullptr;
        if (!rec)
            return Reply::failure(kUnknownItem);
        json top = json::array(), middle = json::array();
        for (const Slide& s : rec->top)
            top.push_back(slideJson(s));
        for (int issueId : rec->middle) {
            const Issue& i = *cat().issue(issueId);
            middle.push_back({{"id", text(i.id)}, {"name", titleName(i)}, {"period", i.period}});
        }
        const Advertisement& ad = rec->bottom;
        // An "advertise" entry has a web page as its target; any other type carries the target's
        // number as text.
        json bottom = {{"aid", text(ad.aid)},
                       {"image", picture("ad", ad.aid)},
                       {"type", ad.type},
                       {"target", ad.type == "advertise" ? pageUrl(ad.page) : text(ad.target)}};
        return Reply::success({{"top", top}, {"middle", middle}, {"bottom", bottom}});
    });

    call(R"(/pelorareader/magazine2/magazines/(-?\d+)/(-?\d+))", [this](const Request& req) {
        auto id = wholeNumber(req.matches[1]);
        auto page = wholeNumber(req.matches[2]);
        if (!id || !page || *page < 1)
            return Reply::failure(kBadParameter);
        const Title* t = cat().title(static_cast<int>(*id));
        return t ? issuesOfTitle(*t, *page) : Reply::failure(kUnknownItem);
    });

    call("/software/recommend_for/p_iphone", [this](const Request& req) {
        // Pages count from 0 here, unlike in the magazine lists, and the client may choose the
        // page size. An absent parameter takes its default, but one that is present and empty is a
        // bad parameter.
        auto page = wholeNumber(req.has_param("page-no") ? req.get_param_value("page-no") : "0");
        auto size = wholeNumber(req.has_param("page-size") ? req.get_param_value("page-size") : "6");
        if (!page || !size || *page < 0 || *size < 1)
            return Reply::failure(kBadParameter);
        json list = json::array();
        for (const App& a : pageOf(cat().apps(), *page, *size, 0))
            list.push_back({{"id", text(a.id)},
                            {"name", a.name},
                            {"icon", picture("icon", a.id)},
                            {"s_intro", a.shortIntro},
                            {"l_intro", a.longIntro},
                            {"developer", a.developer},
                            {"download", pageUrl("app-" + std::to_string(a.id))}});
        Reply r = Reply::success(list);
        r.totalCount = static_cast<long>(cat().apps().size());
        r.pageNum = *page;
        return r;
    });

    call("/pelorareader/magazine2/search_tags", [this](const Request&) {
        json list = json::array();
        // The double braces make an object with one key. With single braces the JSON library would
        // build the array ["title", tag].
        for (const std::string& tag : cat().tags())
            list.push_back({{"title", tag}});
        return Reply::success(list);
    });

    call("/pelorareader/magazine2/search", [this](const Request& req) {
        auto page = wholeNumber(req.has_param("page") ? req.get_param_value("page") : "1");
        if (!page || *page < 1)
            return Reply::failure(kBadParameter);
        // A request without "kw" searches for an empty string and is not turned away.
        auto found = cat().search(req.get_param_value("kw"));
        json list = json::array();
        for (const Title* t : pageOf(found, *page, cat().paging().searchPageSize, 1))
            list.push_back(titleJson(*t));
        Reply r = Reply::success(list);
        r.totalCount = static_cast<long>(found.size());
        r.pageNum = *page;
        return r;
    });

    // The first part may be any text without a slash, even none. A code that belongs to no title
    // is an unknown item, and a match gets the same reply as the magazines call.
    call(R"(/pelorareader/magazine2/d1code/([^/]*)/(-?\d+))", [this](const Request& req) {
        auto page = wholeNumber(req.matches[2]);
        if (!page || *page < 1)
            return Reply::failure(kBadParameter);
        const Title* t = cat().titleForBarcode(req.matches[1]);
        return t ? issuesOfTitle(*t, *page) : Reply::failure(kUnknownItem);
    });
}

void CatalogueServer::Impl::routeRecords()
{
    call("/record/access/iphone", [this](const Request& req) {
        // All five values must be present and not empty; beyond that, only versioncode is checked
        // for its form.
        for (const char* name : {"product", "childversion", "qudao", "versioncode", "mac"})
            if (req.get_param_value(name).empty())
                return Reply::failure(kBadParameter);
        if (!wholeNumber(req.get_param_value("versioncode")))
            return Reply::failure(kBadParameter);
        Reply r = Reply::record();
        // Read on each call, so an update address set through the switches reaches the next client
        // that reports in. Without one the header is left out.
        if (auto url = switches.state().updateUrl)
            r.headers.push_back({"updateurl", *url});
        return r;
    });
    // The record calls check their number and store nothing; what remains of them is the entry
    // that the pre-routing handler has put in the log.
    for (const char* pattern : {R"(/pelorareader/record/slide_click/iphone/(-?\d+))",
                                R"(/pelorareader/record/advertise_click/iphone/(-?\d+))",
                                R"(/record/magazine_download/(-?\d+))"})
        call(pattern, [](const Request& req) {
            return wholeNumber(req.matches[1]) ? Reply::record() : Reply::failure(kBadParameter);
        });
    call("/software/download_record", [](const Request& req) {
        return wholeNumber(req.get_param_value("id")) ? Reply::record() : Reply::failure(kBadParameter);
    });
    call("/suggestion/send/pelorareader_iphone", [](const Request& req) {
        return req.get_param_value("suggestion").empty() ? Reply::failure(kBadParameter) : Reply::record();
    });
}

void CatalogueServer::Impl::routeFiles()
{
    // Pictures, pages and packages need no session: they are registered on the server directly.
    // The extension in the URL is passed to the store along with kind and id, and a request for
    // which the store has no picture gets 404.
    http.Get(R"(/pictures/([a-z]+)/(\d+)\.([a-z]+))", [this](const Request& req, Response& res) {
        auto id = wholeNumber(req.matches[2]);
        auto found = id ? content->picture(req.matches[1], static_cast<int>(*id), req.matches[3]) : std::nullopt;
        if (!found) {
            res.status = 404;
            return;
        }
        res.set_content(*found->bytes, found->mimeType.c_str());
    });

    http.Get(R"(/pages/([a-z0-9-]+)\.html)", [this](const Request& req, Response& res) {
        const std::string name = req.matches[1];
        static const std::regex appPage("app-([0-9]+)");
        std::smatch m;
        // A page of the catalogue comes first; only a name it does not know is tried as "app-N",
        // for which a page is put together from the app's own texts.
        if (const WebPage* page = cat().page(name)) {
            res.set_content(pageHtml(page->title, page->paragraphs), "text/html; charset=utf-8");
        } else if (std::regex_match(name, m, appPage) && cat().app(std::stoi(m[1]))) {
            const App& a = *cat().app(std::stoi(m[1]));
            res.set_content(pageHtml(a.name, {a.shortIntro, a.longIntro, "开发者：" + a.developer}),
                            "text/html; charset=utf-8");
        } else {
            res.status = 404;
        }
    });

    http.Get(R"(/pelorareader/package/(\d+)\.zip)", [this](const Request& req, Response& res) {
        auto id = wholeNumber(req.matches[1]);
        // An id that cannot be read as a number becomes 0 and is looked up like any other.
        servePackage(req, res, id ? static_cast<int>(*id) : 0);
    });
}

void CatalogueServer::Impl::servePackage(const Request& req, Response& res, int issueId)
{
    const Issue* issue = cat().issue(issueId);
    if (!issue) {
        res.status = 404;
        return;
    }
    // A single copy decides revision, date and cut for this reply, so a switch changed during the
    // download does not mix two revisions. The rate is the exception and is read again for each
    // piece.
    const Switches::State s = switches.state();
    // Sent as an ordinary success, so only the content type and the body show that it is not a
    // package. It comes after the lookup: an unknown issue still gets 404.
    if (s.packageNotZip) {
        res.set_content(notZipBody(issueId), "text/html; charset=utf-8");
        return;
    }
    std::shared_ptr<const std::string> bytes = content->package(issueId, options.packagePadding, s.packageRevision);
    // Ruling out an empty package also means that a part always has at least one byte, which
    // `range.end - 1` below relies on.
    if (!bytes || bytes->empty()) {
        res.status = 500;
        return;
    }
    const std::string tag = contentTag(*bytes);
    // Each revision is a minute newer, so that the date tells them apart too.
    const std::string modified = httpDate(issue->date, s.packageRevision);
    res.set_header("Accept-Ranges", "bytes");
    res.set_header("ETag", tag);
    res.set_header("Last-Modified", modified);

    // Ranges are answered here; the library must not cut the body a second time.
    const_cast<Request&>(req).ranges.clear();
    ByteRange range{ByteRange::Kind::Whole, 0, bytes->size()};
    const std::string ifRange = req.get_header_value("If-Range");
    // If-Range may hold the tag or the date. When it matches neither, the package has changed
    // since the client's first part, and the whole body is sent with 200 so that two revisions are
    // not joined. Without If-Range the range is followed as it stands.
    if (req.has_header("Range") && (ifRange.empty() || ifRange == tag || ifRange == modified))
        range = parseRange(req.get_header_value("Range"), bytes->size());
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(bytes->size()));
        return;
    }
    res.status = range.kind == ByteRange::Kind::Part ? 206 : 200;
    // The header wants the last byte inclusive: 200 to 500 of 1000 bytes is written as "bytes
    // 200-499/1000".
    if (range.kind == ByteRange::Kind::Part)
        res.set_header("Content-Range", "bytes " + std::to_string(range.begin) + "-" + std::to_string(range.end - 1) +
                                            "/" + std::to_string(bytes->size()));
    const std::optional<std::size_t> dropAfter = s.dropPackageAfter;
    const std::size_t begin = range.begin;
    // The lambda keeps the bytes alive through its own shared pointer. It also uses this Impl,
    // which is why stop() joins the server thread before the object can go away.
    res.set_content_provider(
        range.end - range.begin, "application/zip",
        [this, bytes, begin, dropAfter](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            // `offset` counts from the start of this reply, not of the package, hence `begin +
            // offset` wherever the bytes are read.
            std::size_t chunk = std::min(length, kPackageChunk);
            // Read for each piece, so a new bandwidth also changes a download that is already
            // running.
            const std::size_t rate = switches.state().packageBytesPerSecond;
            if (rate > 0)
                chunk = std::min(chunk, std::max<std::size_t>(512, rate / 20));
            // The limit counts the bytes of this reply, so each resumed part gets the full
            // allowance again. With a limit of 100000, the first piece of 65536 goes out whole,
            // the second is cut to 34464 and the connection ends. A body no longer than the limit
            // arrives complete.
            if (dropAfter && offset + chunk > *dropAfter) {
                // Send what is left before the cut, then end the connection.
                if (*dropAfter > offset)
                    sink.write(bytes->data() + begin + offset, *dropAfter - offset);
                return false;
            }
            if (!sink.is_writable() || !sink.write(bytes->data() + begin + offset, chunk))
                return false;
            // pause() gives false when the server stops, which ends the download and lets the
            // worker finish.
            return rate == 0 || pause(static_cast<double>(chunk) / static_cast<double>(rate));
        });
}

json CatalogueServer::Impl::stateJson() const
{
    const Switches::State s = switches.state();
    // Switches that are unset appear as null, which keeps "no limit" apart from a limit of 0.
    json j = {{"delay", s.delaySeconds},
              {"delay_path", s.delayPath},
              {"bytes_per_second", s.packageBytesPerSecond},
              {"drop_after", s.dropPackageAfter ? json(*s.dropPackageAfter) : json(nullptr)},
              {"server_error", s.serverError},
              {"server_error_path", s.serverErrorPath},
              {"malformed_json", s.malformedJson},
              {"malformed_json_path", s.malformedJsonPath},
              {"failure_body", s.failureWithBody},
              {"failure_body_path", s.failureWithBodyPath},
              {"cut_short", s.cutShort},
              {"cut_short_path", s.cutShortPath},
              {"not_zip", s.packageNotZip},
              {"session_lifetime", s.sessionLifetime ? json(*s.sessionLifetime) : json(nullptr)},
              {"update_url", s.updateUrl ? json(*s.updateUrl) : json(nullptr)},
              {"package_revision", s.packageRevision}};
    std::lock_guard<std::mutex> guard(sessionLock);
    // Counts every stored session, expired ones included; liveSessionCount() counts only the live
    // ones.
    j["sessions"] = sessions.size();
    return j;
}

void CatalogueServer::Impl::routeControl()
{
    // Has three outcomes: nothing for an absent or empty parameter, the value for a number from 0
    // up, and -1 for the rest. "12abc" gives -1 because stod stops after two characters, and "-3"
    // gives -1 as well. Callers therefore treat any negative result as an error.
    auto number = [](const Request& req, const char* name) -> std::optional<double> {
        if (!req.has_param(name) || req.get_param_value(name).empty())
            return std::nullopt;
        try {
            std::size_t used = 0;
            double v = std::stod(req.get_param_value(name), &used);
            if (used == req.get_param_value(name).size() && v >= 0)
                return v;
        } catch (const std::exception&) {
        }
        return -1.0;  // present but not a number
    };
    // On unless told otherwise: a request without the parameter switches the fault on, and only
    // "0" or "false" switches it off.
    auto on = [](const Request& req) { return req.get_param_value("on") != "0" && req.get_param_value("on") != "false"; };

    http.Post(R"(/_control/([a-z_]+))", [this, number, on](const Request& req, Response& res) {
        const std::string what = req.matches[1];
        auto value = [&](const char* name) { return number(req, name); };
        auto bad = [&res](const std::string& why) {
            res.status = 400;
            res.set_content(why + "\n", "text/plain");
        };
        if (what == "delay") {
            auto seconds = value("seconds");
            if (!seconds || *seconds < 0)
                return bad("delay needs seconds=S");
            switches.setDelay(*seconds, req.get_param_value("path"));
        } else if (what == "bandwidth") {
            auto rate = value("bytes_per_second");
            if (!rate || *rate < 0)
                return bad("bandwidth needs bytes_per_second=N");
            switches.setPackageBandwidth(static_cast<std::size_t>(*rate));
        } else if (what == "drop_after") {
            // Absent and zero differ here: without "bytes" the cut is switched off, while bytes=0
            // ends the connection before the first byte of the body.
            auto bytes = value("bytes");
            if (bytes && *bytes < 0)
                return bad("drop_after takes bytes=N, or nothing to switch it off");
            switches.setDropPackageAfter(bytes ? std::optional<std::size_t>(static_cast<std::size_t>(*bytes))
                                               : std::nullopt);
        } else if (what == "server_error") {
            switches.setServerError(on(req), req.get_param_value("path"));
        } else if (what == "malformed_json") {
            switches.setMalformedJson(on(req), req.get_param_value("path"));
        } else if (what == "failure_body") {
            switches.setFailureWithBody(on(req), req.get_param_value("path"));
        } else if (what == "cut_short") {
            switches.setCutShort(on(req), req.get_param_value("path"));
        } else if (what == "not_zip") {
            switches.setPackageNotZip(on(req));
        } else if (what == "session_lifetime") {
            auto seconds = value("seconds");
            if (seconds && *seconds < 0)
                return bad("session_lifetime takes seconds=S, or nothing for no limit");
            // Zero means no limit, the same as leaving the parameter out.
            switches.setSessionLifetime(seconds && *seconds > 0 ? seconds : std::nullopt);
        } else if (what == "expire_sessions") {
            // The guard ends with this branch. It has to, because stateJson() below takes the same
            // lock.
            std::lock_guard<std::mutex> guard(sessionLock);
            sessions.clear();
        } else if (what == "update_url") {
            const std::string url = req.get_param_value("url");
            switches.setUpdateUrl(url.empty() ? std::nullopt : std::optional<std::string>(url));
        } else if (what == "package_revision") {
            auto revision = value("revision");
            // Only whole numbers up to a million pass, so the cast to int is exact. The revision
            // is also the number of minutes added to the package's date.
            if (revision && (*revision < 0 || *revision != std::floor(*revision) || *revision > 1e6))
                return bad("package_revision takes revision=N, or nothing for the first");
            switches.setPackageRevision(revision ? static_cast<int>(*revision) : 0);
        } else if (what == "reset") {
            // Touches the switches alone; sessions and log have their own commands.
            switches.reset();
        } else if (what == "clear_log") {
            log.clear();
        } else {
            res.status = 404;
            return;
        }
        // Every accepted command answers with the resulting state, so the caller sees the effect
        // without a second request.
        res.set_content(stateJson().dump(2) + "\n", "application/json");
    });
    http.Get("/_control/state", [this](const Request&, Response& res) {
        res.set_content(stateJson().dump(2) + "\n", "application/json");
    });
    http.Get("/_control/log", [this](const Request&, Response& res) {
        json list = json::array();
        for (const LoggedRequest& r : log.entries()) {
            json headers = json::array();
            // Headers are written as [name, value] pairs and not as an object, so a name that
            // occurs twice keeps both values.
            for (const auto& [name, value] : r.headers)
                headers.push_back({name, value});
            list.push_back({{"method", r.method}, {"target", r.target}, {"headers", headers}});
        }
        // Logged text comes from clients and may not be valid UTF-8. The replace handler
        // substitutes such bytes, where the default would throw.
        res.set_content(list.dump(2, ' ', false, json::error_handler_t::replace) + "\n", "application/json");
    });
}

CatalogueServer::CatalogueServer(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

// Safe to run after an explicit stop(), since a second call finds no thread to join.
CatalogueServer::~CatalogueServer() { stop(); }

std::string CatalogueServer::defaultDataFolder() { return CATALOGUE_SERVER_DATA_DIR; }

bool CatalogueServer::start()
{
    Impl& d = *impl_;
    if (d.started) {
        d.error = "the server was started before";
        return false;
    }
    // Set before anything can fail, so a failed start cannot be repeated on the same object. This
    // also keeps the routes from being registered twice.
    d.started = true;
    const std::string folder = d.options.dataFolder.empty() ? defaultDataFolder() : d.options.dataFolder;
    d.content = ContentStore::forFolder(folder, d.error);
    if (!d.content)
        return false;

    // A client that hangs up mid-body must not end the process.
    struct sigaction previous {};
    // Replaces only the default action, so a program with its own SIGPIPE handler keeps it. The
    // setting holds for the whole process, and stop() does not undo it.
    if (::sigaction(SIGPIPE, nullptr, &previous) == 0 && previous.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);

    d.http.set_pre_routing_handler([&d](const Request& req, Response& res) {
        // Control requests skip the log, the delay and the error switch. Otherwise a server error
        // that applied to every path could not be switched off again over HTTP.
        if (req.path.compare(0, std::strlen(kControlPrefix), kControlPrefix) == 0)
            return httplib::Server::HandlerResponse::Unhandled;
        LoggedRequest entry;
        entry.method = req.method;
        entry.target = req.target;
        // Splits the target at the first "?": "/a/b?x=1" gives the path "/a/b" and the query
        // "x=1".
        auto question = req.target.find('?');
        entry.path = req.target.substr(0, question);
        entry.query = question == std::string::npos ? std::string() : req.target.substr(question + 1);
        for (const auto& [name, value] : req.headers)
            entry.headers.push_back({name, value});
        // Logged before any delay, so a request that is still being held back can already be seen
        // in the log.
        d.log.add(entry);
        if (d.options.onRequest)
            d.options.onRequest(entry);

        // Read after the callback, so a switch changed in onRequest already applies to the request
        // that triggered it.
        const Switches::State s = d.switches.state();
        // The delay comes first, so a server error can be delayed too. It occupies a worker thread
        // while it lasts; if the server stops meanwhile, the request ends with 503.
        if (s.delaySeconds > 0 && Switches::applies(s.delayPath, entry.path) && !d.pause(s.delaySeconds)) {
            res.status = 503;
            return httplib::Server::HandlerResponse::Handled;
        }
        if (s.serverError && Switches::applies(s.serverErrorPath, entry.path)) {
            res.status = 500;
            res.set_content("Internal Server Error\n", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    d.routeCatalogue();
    d.routeRecords();
    d.routeFiles();
    if (d.options.controlEndpoint)
        d.routeControl();

    // A kept-alive connection occupies a worker until it closes or times out, so too few threads
    // would leave new clients waiting behind idle ones.
    const int threads = std::max(4, d.options.threads);
    // The library takes ownership of the pool and deletes it.
    d.http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    d.http.set_keep_alive_timeout(std::max(1, d.options.keepAliveSeconds));

    // Comes last, because handlers and routes have to be in place before the first connection is
    // accepted. Port, thread and error are handed over to be filled in; nothing else in this class
    // assigns the port or the thread.
    return testserver::listenOnLoopback(d.http, d.options.port, d.port, d.thread, d.error);
}

void CatalogueServer::stop()
{
    Impl& d = *impl_;
    // The order matters. Ending the waits first frees workers held in a delay or a throttled
    // download; http.stop() then ends the accepting of new connections; shutting the remaining
    // ones wakes workers that wait on idle clients. Only then can join() return promptly and not
    // after the keep-alive time-out.
    d.waits.stop();
    if (d.thread.joinable()) {
        d.http.stop();
        shutDownConnections(d.port);
        d.thread.join();
    }
}

bool CatalogueServer::isRunning() const { return impl_->thread.joinable() && impl_->http.is_running(); }
const std::string& CatalogueServer::error() const { return impl_->error; }
int CatalogueServer::port() const { return impl_->port; }
std::string CatalogueServer::baseUrl() const { return impl_->base(); }
Switches& CatalogueServer::switches() { return impl_->switches; }
RequestLog& CatalogueServer::log() { return impl_->log; }
// Valid only once start() has loaded the data; before that there is no store to refer to.
const SampleCatalogue& CatalogueServer::catalogue() const { return impl_->cat(); }

// Makes a session without an HTTP login. The address is neither checked nor stored here; the login
// route does its own check.
std::string CatalogueServer::openSession(const std::string& mac) { return impl_->openSession(mac); }
bool CatalogueServer::isSessionLive(const std::string& sessionId) const { return impl_->isLive(sessionId); }

// Forgets the ids altogether, so unlike sessions past their lifetime they do not come back when
// the limit is raised.
void CatalogueServer::expireAllSessions()
{
    std::lock_guard<std::mutex> guard(impl_->sessionLock);
    impl_->sessions.clear();
}

std::size_t CatalogueServer::liveSessionCount() const
{
    // The ids are copied first because isLive() takes sessionLock itself and would deadlock if it
    // were called with the lock held. A session that ends between the copy and the check is simply
    // not counted.
    std::vector<std::string> ids;
    {
        std::lock_guard<std::mutex> guard(impl_->sessionLock);
        for (const auto& [id, made] : impl_->sessions)
            ids.push_back(id);
    }
    return static_cast<std::size_t>(
        std::count_if(ids.begin(), ids.end(), [this](const std::string& id) { return impl_->isLive(id); }));
}

std::string CatalogueServer::packageUrl(int issueId) const { return impl_->packageUrl(issueId); }
std::string CatalogueServer::pictureUrl(const std::string& kind, int id) const { return impl_->picture(kind, id); }

// Asks the store with the same padding and revision as servePackage(), so a caller can compare a
// download with it as long as the revision has not changed in between. Gives null before the data
// is loaded.
std::shared_ptr<const std::string> CatalogueServer::packageBytes(int issueId)
{
    if (!impl_->content)
        return nullptr;
    return impl_->content->package(issueId, impl_->options.packagePadding, impl_->switches.state().packageRevision);
}

}  // namespace catalogue
