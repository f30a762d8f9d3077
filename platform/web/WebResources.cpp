/*
 * Keeps one entry per address, keyed without its fragment, and settles each as Loaded or Failed.
 * request() makes the entry: files settle inside that call, while http goes out with link_ as
 * delegate and comes back through settle(), which counts the arrival and calls onArrival. The
 * lookups compare the key as a plain string, so an address passed with a fragment is not found. A
 * picture with a readable header stays undecoded until image() wants it. snapshot() copies the
 * settled results out for a build elsewhere, and adopt() brings back what that build read and
 * asked for.
 */
#include "platform/web/WebResources.h"

#include "platform/core/Files.h"
#include "platform/graphics/Image.h"
#include "platform/web/CookieStore.h"

namespace platform {

namespace {

// Does no range check: the caller makes sure that at + bytes lies within b. The bytes 01 2C give 1
// * 256 + 44 = 300.
uint32_t bigEndian(const std::string& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

// The pixel size a PNG or JPEG file gives in its header.
std::optional<Size> headerSize(const std::string& b)
{
    // The signature takes 8 bytes and the chunk length 4, so "IHDR" sits at 12, the width at 16
    // and the height at 20: 24 bytes are enough.
    if (b.size() >= 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && b.compare(12, 4, "IHDR") == 0)
        return Size{double(bigEndian(b, 16, 4)), double(bigEndian(b, 20, 4))};
    if (b.size() < 4 || static_cast<unsigned char>(b[0]) != 0xff || static_cast<unsigned char>(b[1]) != 0xd8)
        return std::nullopt;
    size_t i = 2;
    // The furthest byte read below is i + 8, the low byte of the width, so this bound covers every
    // read in the loop.
    while (i + 9 < b.size()) {
        if (static_cast<unsigned char>(b[i]) != 0xff)
            return std::nullopt;
        unsigned marker = static_cast<unsigned char>(b[i + 1]);
        // A marker may be preceded by extra 0xff fill bytes: move one byte on and look again.
        if (marker == 0xff) {
            ++i;
            continue;
        }
        size_t length = bigEndian(b, i + 2, 2);
        // The three markers left out lie in the same range but carry no frame size. In a frame
        // header the height comes before the width.
        bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame)
            return Size{double(bigEndian(b, i + 7, 2)), double(bigEndian(b, i + 5, 2))};
        // Past the end of the image or the start of the scan data there is no header left to walk.
        // A length counts its own two bytes, so less than 2 cannot be right.
        if (marker == 0xd9 || marker == 0xda || length < 2)
            return std::nullopt;
        // The length leaves out the two marker bytes: a segment at 2 with length 16 is followed by
        // one at 20.
        i += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

WebResources::~WebResources()
{
    // The requests share ownership of link_ and may outlive this object, so it is cut before
    // anything else is torn down.
    link_->cut();
    clear();
}

std::optional<Size> WebResources::pictureSize(const std::string& bytes) { return headerSize(bytes); }

void WebResources::takePicture(Entry& entry, std::string bytes)
{
    entry.size = headerSize(bytes);
    // A header with a zero side is not believed either: it takes the decoding path below, which
    // replaces the size if it succeeds.
    if (entry.size && entry.size->width > 0 && entry.size->height > 0) {
        entry.bytes = std::move(bytes);
        entry.state = State::Loaded;
        return;
    }
    // No header we know: decode now to learn whether it is a picture at all.
    entry.image = Image::fromData(bytes);
    if (entry.image)
        entry.size = Size{double(entry.image->pixelWidth()), double(entry.image->pixelHeight())};
    entry.state = entry.image ? State::Loaded : State::Failed;
}

void WebResources::requestImage(const Url& url) { request(url, true); }

void WebResources::requestStyleSheet(const Url& url) { request(url, false); }

void WebResources::request(const Url& url, bool isImage)
{
    std::string key = url.withoutFragment();
    // An entry in any state stops a second request, a failed one too: only clear() lets an address
    // be tried again.
    if (entries_.count(key))
        return;
    Entry& entry = entries_[key];
    entry.isImage = isImage;
    if (url.isFile()) {
        // A file is settled on return, without counting an arrival or calling onArrival.
        takeFile(entry, files::readFile(url.filePath()));
        return;
    }
    if (!url.isHttp()) {
        entry.state = State::Failed;
        return;
    }
    entry.request = HttpRequest::create(key);
    entry.request->setTimeOutSeconds(timeout);
    entry.request->setCookieJar(CookieStore::shared().jar());
    entry.request->setDelegate(link_);
    entry.request->startAsynchronous();
}

void WebResources::takeFile(Entry& entry, std::optional<std::string> bytes)
{
    if (!bytes) {
        entry.state = State::Failed;
    } else if (entry.isImage) {
        takePicture(entry, std::move(*bytes));
    } else {
        entry.text = std::move(*bytes);
        entry.state = State::Loaded;
    }
}

WebResourceSnapshot WebResources::snapshot() const
{
    WebResourceSnapshot snapshot;
    snapshot.arrivals = arrivals_;
    // Pending entries are left out, so the build sees them as neither loaded nor failed.
    for (const auto& [url, entry] : entries_) {
        if (entry.state == State::Failed)
            snapshot.failed.insert(url);
        else if (entry.state == State::Loaded && entry.isImage && entry.size)
            snapshot.imageSizes[url] = *entry.size;
        else if (entry.state == State::Loaded && !entry.isImage)
            snapshot.styleSheets[url] = entry.text;
    }
    return snapshot;
}

void WebResources::adopt(WebResourceSnapshot&& snapshot)
{
    auto take = [&](const Url& url, bool isImage) {
        std::string key = url.withoutFragment();
        auto file = snapshot.files.find(key);
        // The bytes are moved out, so they are used only while the address has no entry. A
        // repeated address falls through to request(), which then does nothing. One asked for both
        // ways stays a picture, as the pictures are taken first.
        if (url.isFile() && file != snapshot.files.end() && !entries_.count(key)) {
            Entry& entry = entries_[key];
            entry.isImage = isImage;
            takeFile(entry, std::move(file->second));
            return;
        }
        request(url, isImage);
    };
    for (const Url& url : snapshot.askedImages)
        take(url, true);
    for (const Url& url : snapshot.askedStyleSheets)
        take(url, false);
}

std::optional<WebResources::State> WebResources::state(const std::string& url) const
{
    auto found = entries_.find(url);
    if (found == entries_.end())
        return std::nullopt;
    return found->second.state;
}

std::optional<Size> WebResources::imageSize(const std::string& url) const
{
    auto found = entries_.find(url);
    if (found == entries_.end() || found->second.state != State::Loaded || !found->second.isImage)
        return std::nullopt;
    return found->second.size;
}

std::shared_ptr<Image> WebResources::image(const std::string& url)
{
    auto found = entries_.find(url);
    if (found == entries_.end() || found->second.state != State::Loaded || !found->second.isImage)
        return nullptr;
    Entry& entry = found->second;
    // Decoding is tried once: the bytes are dropped either way, and a failure turns the entry to
    // Failed, after which imageSize() gives none as well.
    if (!entry.image && !entry.bytes.empty()) {
        entry.image = Image::fromData(entry.bytes);
        entry.bytes.clear();
        if (!entry.image)
            entry.state = State::Failed;  // a damaged picture behind a good header
    }
    return entry.image;
}

std::optional<std::string> WebResources::styleSheet(const std::string& url) const
{
    auto found = entries_.find(url);
    if (found == entries_.end() || found->second.state != State::Loaded || found->second.isImage)
        return std::nullopt;
    return found->second.text;
}

bool WebResources::hasPending() const
{
    for (const auto& [url, entry] : entries_)
        if (entry.state == State::Pending)
            return true;
    return false;
}

// The requests lose their delegate before the entries go. arrivals_ is not reset, so the count
// keeps growing from one page to the next.
void WebResources::clear()
{
    for (auto& [url, entry] : entries_)
        if (entry.request)
            entry.request->clearDelegatesAndCancel();
    entries_.clear();
}

void WebResources::requestFinished(HttpRequest& request)
{
    int status = request.responseStatusCode();
    settle(request, status >= 200 && status < 300);
}

void WebResources::requestFailed(HttpRequest& request) { settle(request, false); }

void WebResources::settle(HttpRequest& request, bool ok)
{
    auto found = entries_.find(request.url());
    // After a clear() the same address may have been asked for again. Comparing the request itself
    // keeps a late answer of the old one out of the new entry.
    if (found == entries_.end() || found->second.request.get() != &request)
        return;
    Entry& entry = found->second;
    if (!ok) {
        entry.state = State::Failed;
    } else if (entry.isImage) {
        takePicture(entry, request.responseData());
    } else {
        entry.text = request.responseData();
        entry.state = State::Loaded;
    }
    // The request ends with this call: the client keeps it alive until then.
    entry.request.reset();
    ++arrivals_;
    // Comes last because the callback may change entries_, even clear it: entry is not used after
    // this.
    if (onArrival)
        onArrival();
}

}  // namespace platform
