/*
 * Keeps HTTP replies on disk as pairs of files, headers and body, named by a digest of the URL
 * without its session id. A pair lives in a session store, emptied whenever the storage path is
 * set, or in a permanent one. Storing writes both files to an incoming folder without a lock, then
 * moves them into place under accessLock_. An empty storagePath_ means the cache is off: look-ups
 * find nothing and nothing is stored. The decisions work on RequestFacts, taken from the request
 * beforehand.
 */
#include "service/InterfaceCache.h"

#include "platform/core/Files.h"
#include "platform/core/Md5.h"
#include "platform/core/Reachability.h"
#include "platform/core/Sandbox.h"
#include "platform/net/HttpRequest.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::HeaderMap;
using platform::PlistValue;
namespace files = platform::files;

namespace {

std::string lowercase(std::string text)
{
    // The parameter is unsigned because std::tolower is undefined for negative char values. The
    // length does not change, and keyForURL relies on that for its offsets.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && lowercase(a) == lowercase(b);
}

// Cookies, credentials and the session id never go to disk.
bool isCredentialHeader(const std::string& name)
{
    static const char* const names[] = {
        "set-cookie", "set-cookie2", "cookie", "authorization", "proxy-authorization",
        "www-authenticate", "proxy-authenticate", "phpsessid",
    };
    std::string lower = lowercase(name);
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return lower == n; });
}

bool isStorableStatus(int status)
{
    // 304 is not in the list, so a "not modified" reply, which has no body, cannot replace a
    // stored one.
    return status == 200 || status == 301 || status == 302 || status == 303 || status == 307;
}

platform::TimeInterval dateNow()
{
    // Expiry dates made from a max-age and the check that reads them back share this clock.
    return platform::currentClock().dateNow();
}

// "max-age" followed by "=" and a number of seconds, in a lower-cased
// Cache-Control value.
std::optional<double> maxAgeIn(const std::string& cacheControl)
{
    const std::string name = "max-age";
    // Tries each place where the name occurs and passes over one without "=" or a number. "public,
    // max-age = 60" gives 60.
    for (size_t at = cacheControl.find(name); at != std::string::npos; at = cacheControl.find(name, at + 1)) {
        size_t i = at + name.size();
        while (i < cacheControl.size() && cacheControl[i] == ' ')
            ++i;
        if (i >= cacheControl.size() || cacheControl[i] != '=')
            continue;
        ++i;
        while (i < cacheControl.size() && cacheControl[i] == ' ')
            ++i;
        size_t start = i;
        // Takes only digits and dots, so "max-age=-5" leaves an empty range and yields no number.
        while (i < cacheControl.size() && (std::isdigit(static_cast<unsigned char>(cacheControl[i])) || cacheControl[i] == '.'))
            ++i;
        double seconds = 0;
        const char* first = cacheControl.data() + start;
        auto [end, ec] = std::from_chars(first, cacheControl.data() + i, seconds);
        if (ec == std::errc() && end != first)
            return seconds;
    }
    return std::nullopt;
}

// An RFC 1123 date, "Sun, 06 Nov 1994 08:49:37 GMT", as seconds since 1970.
std::optional<double> parseHttpDate(const std::string& text)
{
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    // Room for three letters and the terminating null, matching the %3 widths in the format below.
    char weekday[4] = {}, month[4] = {}, zone[4] = {};
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    int fields = std::sscanf(text.c_str(), " %3[A-Za-z], %2d %3[A-Za-z] %4d %2d:%2d:%2d %3s", weekday, &day, month,
                             &year, &hour, &minute, &second, zone);
    if (fields != 8 || std::string(zone) != "GMT")
        return std::nullopt;
    std::string name = lowercase(month);
    auto found = std::find_if(std::begin(months), std::end(months), [&](const char* m) { return name == m; });
    if (found == std::end(months))
        return std::nullopt;
    // Second 60 is let through for leap seconds; timegm carries it into the next minute.
    if (day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || year < 1900)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = int(found - std::begin(months));
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm reads the fields as UTC, where mktime would apply the local time zone.
    return double(::timegm(&tm));
}

// The path of a URL: after the authority, before the query and fragment.
std::string urlPath(const std::string& url)
{
    size_t start = 0;
    size_t scheme = url.find("://");
    if (scheme != std::string::npos && url.find_first_of("/?#") == scheme + 1) {
        start = url.find_first_of("/?#", scheme + 3);
        if (start == std::string::npos)
            return {};
    }
    size_t end = url.find_first_of("?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string bodyExtension(const std::string& url)
{
    std::string path = urlPath(url);
    // Only the last segment is searched for a dot, so "/v1.2/list" has no extension.
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    const auto& asHTML = InterfaceCache::fileExtensionsToHandleAsHTML();
    // Script extensions and a missing one become "html": "/list.php" and "/list" both do, while
    // "/a.PNG" keeps "PNG". Storing and looking up both use this function, so they agree on the
    // file name.
    if (extension.empty() || std::find(asHTML.begin(), asHTML.end(), lowercase(extension)) != asHTML.end())
        return "html";
    return extension;
}

std::string numberText(double value)
{
    char buffer[64];
    // Gives the shortest digits that read back as the same double, such as "0.5", whatever the
    // locale.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

bool syncAndClose(int fd)
{
    bool ok = ::fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is released even after a failed
    // fsync. Either failure makes the result false.
    return (::close(fd) == 0) && ok;
}

// Writes the whole content to `path` and flushes it to the disk.
bool writeDurably(const std::string& path, std::string_view content)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = files::writeAll(fd, content);
    // syncAndClose stands before `ok` for the same reason: a failed write must still close the
    // file.
    return syncAndClose(fd) && ok;
}

bool copyDurably(const std::string& from, const std::string& to)
{
    if (!files::copyFile(from, to))
        return false;
    // Reopened only to flush: fsync acts on the file's data, whichever descriptor wrote it.
    int fd = ::open(to.c_str(), O_WRONLY | O_CLOEXEC);
    return fd >= 0 && syncAndClose(fd);
}

bool hasContent(const std::string& path)
{
    // A missing, empty or unreadable file counts as having no content, so an empty body is neither
    // stored nor served.
    auto size = files::fileSize(path);
    return size && *size > 0 && !files::isDirectory(path);
}

bool isPlainFile(const std::string& path)
{
    return files::exists(path) && !files::isDirectory(path);
}

std::optional<uint64_t> decimal(std::string text)
{
    auto first = text.find_first_not_of(" \t");
    auto last = text.find_last_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    text = text.substr(first, last - first + 1);
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed text must be digits: " 12 " gives 12, while "12a", "+12" and a number
    // beyond 64 bits give nothing.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Names in the incoming folder: unique in the process, and across processes.
std::string incomingName(const std::string& finalPath)
{
    static std::atomic<uint64_t> counter{0};
    std::string name = std::filesystem::path(finalPath).filename().string();
    // For process 4321 and the seventh name this gives "4321-7-" and the final file name. The
    // process id separates processes and the counter separates threads.
    return std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" + name;
}

}  // namespace

// Where one reply goes: its final pair, and the files it is written to first.
struct InterfaceCache::Incoming {
    std::string storage;  // the storage path the paths were made for
    std::string headersPath;
    std::string bodyPath;
    // These two lie in a folder beside the storage folder, not inside it, so an unfinished file is
    // out of reach of look-ups.
    std::string incomingHeaders;
    std::string incomingBody;
};

InterfaceCache::RequestFacts InterfaceCache::RequestFacts::of(const platform::HttpRequest& request)
{
    // `storable` is not filled here; the storeResponseForRequest overload that takes the request
    // sets it afterwards.
    RequestFacts facts;
    facts.url = request.url();
    facts.cachePolicy = request.cachePolicy();
    facts.storagePolicy = request.storagePolicy();
    facts.statusCode = request.responseStatusCode();
    facts.headers = request.responseHeaders();
    facts.hasHeaders = request.hasResponseHeaders();
    facts.complete = request.isComplete();
    facts.failed = request.error().has_value();
    facts.compressed = request.isResponseCompressed();
    facts.body = request.responseData();
    facts.downloadPath = request.downloadDestinationPath();
    return facts;
}

InterfaceCache::InterfaceCache() : defaultCachePolicy_(platform::AskServerIfModifiedWhenStaleCachePolicy) {}

std::shared_ptr<InterfaceCache> InterfaceCache::sharedCache()
{
    static std::mutex creation;
    // Never destroyed: transfer threads may still ask it while the process ends.
    static auto* shared = new std::shared_ptr<InterfaceCache>();
    // Held through the whole set-up, so a second thread gets the cache only after its storage path
    // has been tried.
    std::lock_guard lock(creation);
    if (!*shared) {
        auto cache = std::make_shared<InterfaceCache>();
        // The result is not checked: when the folder cannot be set up, callers still get a cache,
        // one that stores and finds nothing.
        cache->setStoragePath(files::join(platform::Sandbox::cachesDirectory(), folderName));
        *shared = cache;
    }
    return *shared;
}

std::optional<std::string> InterfaceCache::keyForURL(const std::string& url)
{
    // Every "phpsessid=..." pair goes, in any letter case; the "?" or "&"
    // before it stays.
    const std::string name = "phpsessid=";
    // Searched in lower case but copied from `url`, so the rest of the address keeps its case in
    // the key.
    std::string lower = lowercase(url);
    std::string text;
    size_t from = 0;
    for (size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, from)) {
        text.append(url, from, at - from);
        size_t end = url.find('&', at + name.size());
        from = end == std::string::npos ? url.size() : end;
    }
    text.append(url, from, std::string::npos);
    if (text.empty())
        return std::nullopt;
    if (text.back() == '/')
        text.pop_back();
    return platform::md5Hex(text, platform::HexCase::Upper);
}

bool InterfaceCache::serverAllowsResponseCachingForRequest(const RequestFacts& request)
{
    // Only a value that is exactly one of these forbids; a list of
    // directives allows storing.
    auto cacheControl = platform::findHeaderIgnoringCase(request.headers, "Cache-Control");
    if (cacheControl) {
        // "no-store" alone forbids, but "no-store, private" is not equal to it and passes.
        std::string value = lowercase(*cacheControl);
        if (value == "no-cache" || value == "no-store")
            return false;
    }
    auto pragma = platform::findHeaderIgnoringCase(request.headers, "Pragma");
    return !(pragma && lowercase(*pragma) == "no-cache");
}

bool InterfaceCache::serverAllowsResponseCachingForRequest(platform::HttpRequest& request)
{
    return serverAllowsResponseCachingForRequest(RequestFacts::of(request));
}

const std::vector<std::string>& InterfaceCache::fileExtensionsToHandleAsHTML()
{
    static const std::vector<std::string> extensions = {"asp", "aspx", "jsp", "php", "rb", "py", "pl", "cgi"};
    return extensions;
}

std::optional<std::string> InterfaceCache::storagePath() const
{
    std::lock_guard lock(accessLock_);
    return storagePath_;
}

bool InterfaceCache::makeFolders(const std::string& path)
{
    // The parent comes first because mkdir creates a single level.
    for (const std::string& folder : {path, files::join(path, sessionStoreName), files::join(path, permanentStoreName)}) {
        if (files::exists(folder) && !files::isDirectory(folder))
            return false;  // a file where the folder belongs
        // The result of mkdir is not needed: the check below decides, and it also accepts a folder
        // that another process has just made.
        if (!files::exists(folder))
            ::mkdir(folder.c_str(), 0700);
        if (!files::isDirectory(folder))
            return false;
    }
    // Without it nothing is stored, but what is stored is still served.
    ::mkdir((path + incomingSuffix).c_str(), 0755);
    return true;
}

bool InterfaceCache::setStoragePath(const std::string& path)
{
    // The methods called below take this lock again, so it has to be one that the same thread can
    // lock repeatedly. That holds throughout this class.
    std::lock_guard lock(accessLock_);
    // The old folder is left behind; its emptying no longer matters.
    clearCachedResponsesForStoragePolicy(platform::CacheForSessionDurationCacheStoragePolicy);
    // Kept even when the set-up fails, so that clearCachedResponses can try the same place again.
    requestedPath_ = path;
    storagePath_.reset();
    if (!makeFolders(path))
        return false;
    // Must be set before the clearing below, which finds the session folder through it.
    storagePath_ = path;
    // What a process ended mid-write left behind.
    for (const auto& name : files::listDirectory(path + incomingSuffix).value_or(std::vector<std::string>{}))
        files::removeRecursively(files::join(path + incomingSuffix, name));
    if (!clearCachedResponsesForStoragePolicy(platform::CacheForSessionDurationCacheStoragePolicy)) {
        // If old session replies cannot be removed, the cache is switched off so that they are not
        // served in the new session.
        storagePath_.reset();
        return false;
    }
    return true;
}

void InterfaceCache::setDefaultCachePolicy(int policy)
{
    // "Use the default" cannot itself be the default: effectivePolicy would hand it on unresolved.
    // It is replaced by the built-in choice.
    defaultCachePolicy_.store(policy == platform::UseDefaultCachePolicy
                                  ? int(platform::AskServerIfModifiedWhenStaleCachePolicy)
                                  : policy);
}

int InterfaceCache::effectivePolicy(const RequestFacts& request) const
{
    return request.cachePolicy == platform::UseDefaultCachePolicy ? defaultCachePolicy() : request.cachePolicy;
}

std::optional<std::string> InterfaceCache::storeFolder(int storagePolicy) const
{
    std::lock_guard lock(accessLock_);
    if (!storagePath_)
        return std::nullopt;
    // Any policy other than the session one leads to the permanent store.
    bool session = storagePolicy == platform::CacheForSessionDurationCacheStoragePolicy;
    return files::join(*storagePath_, session ? sessionStoreName : permanentStoreName);
}

std::optional<InterfaceCache::StoredReply> InterfaceCache::storedReplyForURL(const std::string& url)
{
    std::lock_guard lock(accessLock_);
    auto key = keyForURL(url);
    if (!key || !storagePath_)
        return std::nullopt;
    std::string headersName = *key + "." + headersExtension;
    std::string bodyName = *key + "." + bodyExtension(url);
    // Both files of one store, or nothing: half a pair is never served.
    for (int policy : {platform::CacheForSessionDurationCacheStoragePolicy, platform::CachePermanentlyCacheStoragePolicy}) {
        // storeFolder cannot come back empty here, because storagePath_ was checked above under
        // the same lock.
        std::string folder = *storeFolder(policy);
        StoredReply reply{files::join(folder, headersName), files::join(folder, bodyName), {}};
        if (!isPlainFile(reply.headersPath) || !hasContent(reply.bodyPath))
            continue;
        // Damaged headers are moved aside: the pair is not served, and the
        // next reply stored replaces it.
        auto read = platform::readDictionaryFileSettingDamageAside(reply.headersPath);
        if (read.state != platform::DictionaryFileRead::State::Read)
            continue;
        reply.headers = std::move(read.dictionary);
        return reply;
    }
    return std::nullopt;
}

std::optional<HeaderMap> InterfaceCache::cachedResponseHeadersForURL(const std::string& url)
{
    auto stored = storedReplyForURL(url);
    if (!stored)
        return std::nullopt;
    // The store keeps typed values: the status code is an integer and the expiry date a real
    // number. Both become text here, and values of other types are left out.
    HeaderMap headers;
    for (const auto& [name, value] : stored->headers) {
        if (value.isString())
            headers[name] = *value.string();
        else if (value.isInteger())
            headers[name] = std::to_string(*value.integer());
        else if (value.isReal())
            headers[name] = numberText(*value.real());
    }
    return headers;
}

std::optional<std::string> InterfaceCache::cachedResponseDataForURL(const std::string& url)
{
    // Held across the look-up and the reading, so this cache cannot replace the file between the
    // two.
    std::lock_guard lock(accessLock_);
    auto path = pathToCachedResponseDataForURL(url);
    if (!path)
        return std::nullopt;
    return files::readFile(*path);
}

std::optional<InterfaceCache::StoredResponse> InterfaceCache::cachedResponseForURL(const std::string& url)
{
    // One lock around the inherited look-up, so this cache cannot swap in another reply halfway
    // through it.
    std::lock_guard lock(accessLock_);
    return ResponseCache::cachedResponseForURL(url);
}

std::optional<std::string> InterfaceCache::pathToCachedResponseHeadersForURL(const std::string& url)
{
    // The lock is released before the caller gets the path, so the file may have been replaced or
    // removed by the time it is opened.
    auto stored = storedReplyForURL(url);
    return stored ? std::optional(stored->headersPath) : std::nullopt;
}

std::optional<std::string> InterfaceCache::pathToCachedResponseDataForURL(const std::string& url)
{
    auto stored = storedReplyForURL(url);
    return stored ? std::optional(stored->bodyPath) : std::nullopt;
}

std::optional<InterfaceCache::Incoming> InterfaceCache::storingPaths(const RequestFacts& request)
{
    // Key, folder and storage path are read under one lock, so the paths belong to the same
    // storage. They are only names: nothing is created here.
    std::lock_guard lock(accessLock_);
    auto key = keyForURL(request.url);
    auto folder = storeFolder(request.storagePolicy);
    if (!key || !folder)
        return std::nullopt;
    Incoming paths;
    // Remembered so that a writer can tell later whether the storage path changed while it wrote.
    paths.storage = *storagePath_;
    paths.headersPath = files::join(*folder, *key + "." + headersExtension);
    paths.bodyPath = files::join(*folder, *key + "." + bodyExtension(request.url));
    paths.incomingHeaders = files::join(paths.storage + incomingSuffix, incomingName(paths.headersPath));
    paths.incomingBody = files::join(paths.storage + incomingSuffix, incomingName(paths.bodyPath));
    return paths;
}

std::optional<std::string> InterfaceCache::pathToStoreCachedResponseHeadersForRequest(const RequestFacts& request)
{
    auto paths = storingPaths(request);
    return paths ? std::optional(paths->headersPath) : std::nullopt;
}

std::optional<std::string> InterfaceCache::pathToStoreCachedResponseHeadersForRequest(platform::HttpRequest& request)
{
    return pathToStoreCachedResponseHeadersForRequest(RequestFacts::of(request));
}

std::optional<std::string> InterfaceCache::pathToStoreCachedResponseDataForRequest(const RequestFacts& request)
{
    auto paths = storingPaths(request);
    return paths ? std::optional(paths->bodyPath) : std::nullopt;
}

std::optional<std::string> InterfaceCache::pathToStoreCachedResponseDataForRequest(platform::HttpRequest& request)
{
    return pathToStoreCachedResponseDataForRequest(RequestFacts::of(request));
}

std::optional<std::string> InterfaceCache::pathToFile(const std::string& fileName)
{
    std::lock_guard lock(accessLock_);
    if (!storagePath_)
        return std::nullopt;
    // The session store is searched first, as in storedReplyForURL, so a name present in both
    // gives the session file.
    for (int policy : {platform::CacheForSessionDurationCacheStoragePolicy, platform::CachePermanentlyCacheStoragePolicy}) {
        std::string path = files::join(*storeFolder(policy), fileName);
        if (isPlainFile(path))
            return path;
    }
    return std::nullopt;
}

bool InterfaceCache::canUseCachedDataForRequest(const RequestFacts& request)
{
    // The policy is a set of flags tested in order of precedence: the ban on reading beats the
    // rest, and the "don't load" flag comes before the look-up, so it answers true even when
    // nothing is stored.
    int policy = effectivePolicy(request);
    if (policy & platform::DoNotReadFromCacheCachePolicy)
        return false;
    if (policy & platform::DontLoadCachePolicy)
        return true;
    if (!storedReplyForURL(request.url))
        return false;
    // The fallback flag counts only once the request is complete; before that the network still
    // has to be tried.
    if ((policy & platform::OnlyLoadIfNotCachedCachePolicy)
        || (request.complete && (policy & platform::FallbackToCacheIfLoadFailsCachePolicy)))
        return true;
    // With the plain "ask if modified" flag, the stored reply is compared only after the server's
    // headers have arrived. The "when stale" flag also allows the check beforehand.
    if ((policy & platform::AskServerIfModifiedWhenStaleCachePolicy)
        || ((policy & platform::AskServerIfModifiedCachePolicy) && request.hasHeaders))
        return isCachedDataCurrentForRequest(request);
    return false;
}

bool InterfaceCache::canUseCachedDataForRequest(platform::HttpRequest& request)
{
    return canUseCachedDataForRequest(RequestFacts::of(request));
}

bool InterfaceCache::isCachedDataCurrentForRequest(const RequestFacts& request)
{
    // While the server can be reached, it is always asked.
    if (platform::Reachability::isInternetReachable())
        return false;
    std::lock_guard lock(accessLock_);
    auto stored = storedReplyForURL(request.url);
    if (!stored)
        return false;
    // 304 is the server's own word that the stored reply is still good, so neither validators nor
    // expiry are checked.
    if (request.statusCode == 304)
        return true;
    // With a complete reply at hand, both validators have to match the stored ones.
    if (request.hasHeaders && request.complete) {
        HeaderMap storedText;
        for (const auto& [name, value] : stored->headers) {
            if (value.isString())
                storedText[name] = *value.string();
        }
        for (const char* name : {"Etag", "Last-Modified"}) {
            // `ours` comes from the reply just received and `theirs` from the store. A validator
            // missing on either side counts as a change.
            auto ours = platform::findHeaderIgnoringCase(request.headers, name);
            auto theirs = platform::findHeaderIgnoringCase(storedText, name);
            if (!ours || !theirs || *ours != *theirs)
                return false;
        }
    }
    if (!shouldRespectCacheControlHeaders())
        return true;
    auto expires = stored->headers.find(expiresHeader);
    // Without a stored expiry date the reply counts as stale. One that expires exactly now is
    // still current.
    return expires != stored->headers.end() && expires->second.real() && *expires->second.real() >= dateNow();
}

bool InterfaceCache::isCachedDataCurrentForRequest(platform::HttpRequest& request)
{
    return isCachedDataCurrentForRequest(RequestFacts::of(request));
}

std::optional<platform::TimeInterval> InterfaceCache::expiryDateForRequest(const RequestFacts& request,
                                                                           double maxAge) const
{
    // The first source that applies wins: the caller's maxAge, then the max-age directive, then
    // the Expires header. With the clock at 1000, "max-age=60" gives 1060, and "max-age=0" gives
    // 1000 without looking at Expires.
    if (maxAge != 0)
        return dateNow() + maxAge;
    if (auto cacheControl = platform::findHeaderIgnoringCase(request.headers, "Cache-Control")) {
        if (auto seconds = maxAgeIn(lowercase(*cacheControl)))
            return dateNow() + *seconds;
    }
    if (auto expires = platform::findHeaderIgnoringCase(request.headers, "Expires"))
        return parseHttpDate(*expires);
    return std::nullopt;
}

std::optional<platform::TimeInterval> InterfaceCache::expiryDateForRequest(platform::HttpRequest& request,
                                                                           double maxAge) const
{
    return expiryDateForRequest(RequestFacts::of(request), maxAge);
}

void InterfaceCache::setFileWriter(FileWriter writer)
{
    std::lock_guard lock(writerLock_);
    writer_ = std::move(writer);
}

InterfaceCache::FileWriter InterfaceCache::fileWriter() const
{
    std::lock_guard lock(writerLock_);
    // Returns a copy, so the writer runs without writerLock_ and may be exchanged meanwhile. With
    // none set, writeDurably does the work.
    return writer_ ? writer_ : FileWriter(writeDurably);
}

bool InterfaceCache::arrivedWhole(const RequestFacts& request)
{
    // A compressed reply announces the length of what was sent, not of the
    // body delivered.
    if (request.compressed)
        return true;
    auto announced = platform::findHeaderIgnoringCase(request.headers, "Content-Length");
    if (!announced)
        return true;
    auto length = decimal(*announced);
    uint64_t size = request.downloadPath.empty() ? request.body.size()
                                                 : files::fileSize(request.downloadPath).value_or(0);
    // A length that cannot be read counts as a mismatch. With 100 announced and 80 bytes received,
    // the reply is taken as cut short.
    return length && *length == size;
}

void InterfaceCache::storeResponseForRequest(const RequestFacts& request, double maxAge)
{
    // These refusals come before any file is touched, so a refused reply leaves the pair already
    // stored as it was.
    if (request.failed || !request.hasHeaders || (effectivePolicy(request) & platform::DoNotWriteToCacheCachePolicy))
        return;
    if (!isStorableStatus(request.statusCode))
        return;
    if (shouldRespectCacheControlHeaders() && !serverAllowsResponseCachingForRequest(request))
        return;
    // A reply its call cannot use, or one cut short, would be served in
    // place of the good one it replaces.
    if (!request.storable || !arrivedWhole(request))
        return;

    PlistValue::Dictionary headers;
    for (const auto& [name, value] : request.headers) {
        // The stored body is already decompressed, so keeping Content-Encoding would make a reader
        // decode it a second time.
        if (isCredentialHeader(name) || (request.compressed && equalsIgnoringCase(name, "Content-Encoding")))
            continue;
        headers[name] = value;
    }
    if (auto expiry = expiryDateForRequest(request, maxAge))
        headers[expiresHeader] = *expiry;
    // Set after the copying, so it overrides a received header of the same name.
    headers[statusCodeHeader] = request.statusCode;
    std::string headersText = platform::serializePropertyList(PlistValue(std::move(headers)));
    // Empty text means the headers could not be serialized. Stopping here keeps the old pair.
    if (headersText.empty())
        return;

    auto paths = storingPaths(request);
    if (!paths)
        return;

    // Written and flushed without the lock: look-ups go on meanwhile. An
    // empty body is never stored: it would be served as the reply and would
    // replace a good one.
    FileWriter write = fileWriter();
    // The body comes from one of three places: memory, a download already at its final path, or a
    // download elsewhere. Only the first and last need an incoming file.
    bool inMemory = request.downloadPath.empty();
    bool bodyInPlace = !inMemory && request.downloadPath == paths->bodyPath;
    bool ready = false;
    if (inMemory)
        ready = !request.body.empty() && write(paths->incomingBody, request.body);
    else if (bodyInPlace)
        ready = hasContent(paths->bodyPath);
    else
        ready = hasContent(request.downloadPath) && copyDurably(request.downloadPath, paths->incomingBody);
    // Headers are written only after the body is ready. Whatever fails, the unlink calls at the
    // end remove what was left in the incoming folder.
    ready = ready && write(paths->incomingHeaders, headersText);

    if (ready) {
        std::lock_guard lock(accessLock_);
        // The old headers go first and the new ones come last: a pair cut
        // short in between has no headers and is not served.
        if (storagePath_ == paths->storage) {
            ::unlink(paths->headersPath.c_str());
            // The && matters: headers move into place only after the body is there. If the body's
            // move fails, the pair stays without headers and look-ups pass over it.
            bool stored = (bodyInPlace || files::moveItem(paths->incomingBody, paths->bodyPath))
                && files::moveItem(paths->incomingHeaders, paths->headersPath);
            // An older reply of the same URL in the other store would be found first.
            bool session = request.storagePolicy == platform::CacheForSessionDurationCacheStoragePolicy;
            if (stored)
                removePair(session ? platform::CachePermanentlyCacheStoragePolicy
                                   : platform::CacheForSessionDurationCacheStoragePolicy,
                           request.url);
        }
    }
    ::unlink(paths->incomingHeaders.c_str());
    ::unlink(paths->incomingBody.c_str());
}

void InterfaceCache::removePair(int storagePolicy, const std::string& url)
{
    // storingPaths reads only the URL and the storage policy, so the other facts can keep their
    // defaults. The caller holds accessLock_, which keeps the storage path from changing during
    // the removal.
    RequestFacts other;
    other.url = url;
    other.storagePolicy = storagePolicy;
    if (auto paths = storingPaths(other)) {
        ::unlink(paths->headersPath.c_str());
        ::unlink(paths->bodyPath.c_str());
    }
}

void InterfaceCache::storeResponseForRequest(platform::HttpRequest& request, double maxAge)
{
    auto facts = RequestFacts::of(request);
    // Asked of the request itself, since only the call behind it knows which replies it can use.
    facts.storable = request.isReplyStorable();
    storeResponseForRequest(facts, maxAge);
}

void InterfaceCache::updateExpiryForRequest(const RequestFacts& request, double maxAge)
{
    auto expiry = expiryDateForRequest(request, maxAge);
    // Without a new date the old one stays in the stored headers.
    if (!expiry)
        return;
    auto paths = storingPaths(request);
    if (!paths)
        return;
    // The exact bytes are kept as well as the parsed form: comparing them later shows whether
    // another reply was stored meanwhile.
    auto before = files::readFile(paths->headersPath);
    auto stored = before ? platform::parsePropertyList(*before) : std::nullopt;
    // Missing or unreadable headers end the update, so it cannot create headers for a body that
    // has none.
    if (!stored || !stored->dictionary())
        return;
    (*stored->dictionary())[expiresHeader] = *expiry;
    // Written to the incoming folder first, so the old headers stay in place until the complete
    // new file is moved over them.
    if (fileWriter()(paths->incomingHeaders, platform::serializePropertyList(*stored))) {
        std::lock_guard lock(accessLock_);
        // Only over the headers it was made from, not over a newer reply's.
        if (storagePath_ == paths->storage && files::readFile(paths->headersPath) == before)
            files::moveItem(paths->incomingHeaders, paths->headersPath);
    }
    ::unlink(paths->incomingHeaders.c_str());
}

void InterfaceCache::updateExpiryForRequest(platform::HttpRequest& request, double maxAge)
{
    updateExpiryForRequest(RequestFacts::of(request), maxAge);
}

bool InterfaceCache::clearCachedResponsesForStoragePolicy(int storagePolicy)
{
    std::lock_guard lock(accessLock_);
    auto folder = storeFolder(storagePolicy);
    // No storage or no folder means there is nothing to clear, which counts as success. A folder
    // that cannot be listed is a failure.
    if (!folder || !files::isDirectory(*folder))
        return true;
    auto entries = files::listDirectory(*folder);
    if (!entries)
        return false;
    // In the loop below the removal stands before &&, so the remaining entries are still tried
    // after one has failed.
    bool removedAll = true;
    for (const auto& entry : *entries)
        removedAll = files::removeRecursively(files::join(*folder, entry)) && removedAll;
    return removedAll;
}

bool InterfaceCache::clearCachedResponses()
{
    std::lock_guard lock(accessLock_);
    // Empty until setStoragePath has been called; there is then no folder to remove or rebuild.
    if (requestedPath_.empty())
        return false;
    // Whatever is there goes, a file that blocked the set-up included.
    bool removed = files::removeRecursively(requestedPath_);
    // Switched off before the rebuilding, so a failure below leaves no path to folders that are
    // gone.
    storagePath_.reset();
    if (!makeFolders(requestedPath_))
        return false;
    storagePath_ = requestedPath_;
    // May be false although the cache works again: it tells whether the old content was removed
    // completely.
    return removed;
}
