/*
 * Shows a picture from a URL, trying decoded pictures in memory first, then the disk cache, then
 * the network. setImageURL makes one Load per request; the Load reads and decodes on the global
 * queue, posts back to the main run loop and hands its outcome to finish. Two checks keep late
 * results out: the Load's cancelled flag and finish's test that the Load is still the view's own.
 * The memory cache is shared by the views and, like the view's state, is touched on the main
 * thread only.
 */
#include "platform/media/RemoteImageView.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/media/ImageCache.h"
#include "platform/net/HttpRequest.h"
#include "platform/graphics/Image.h"

#include <list>
#include <set>
#include <unordered_map>

namespace platform {

namespace {

// Decoded pictures by URL, most recently used first; main thread only.
class MemoryCache {
public:
    static constexpr size_t kCapacity = 48;

    static MemoryCache& shared()
    {
        static MemoryCache cache;
        return cache;
    }

    // A memory entry obeys the disk cache's age limit, so a picture does not outlive its file's
    // freshness by staying in memory. A stale entry is dropped here and the caller goes on to the
    // disk.
    std::shared_ptr<const Image> find(const std::string& url, const ImageCache& disk)
    {
        auto found = index_.find(url);
        if (found == index_.end())
            return nullptr;
        if (!disk.isFresh(found->second->stored)) {
            entries_.erase(found->second);
            index_.erase(found);
            return nullptr;
        }
        // splice moves the node without copying it, so the iterator held in index_ stays valid.
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->image;
    }

    void insert(const std::string& url, std::shared_ptr<const Image> image, TimeInterval stored)
    {
        // An older entry for the URL goes first; otherwise the list would keep a node that index_
        // no longer points to, and evicting it would erase the newer entry's index.
        if (auto found = index_.find(url); found != index_.end()) {
            entries_.erase(found->second);
            index_.erase(found);
        }
        entries_.push_front({url, std::move(image), stored});
        index_[url] = entries_.begin();
        while (entries_.size() > kCapacity) {
            // The index entry goes before the node because its key is read from that node. With 48
            // pictures held, a new one pushes out the least recently used.
            index_.erase(entries_.back().url);
            entries_.pop_back();
        }
    }

    void clear()
    {
        index_.clear();
        entries_.clear();
    }

private:
    struct Entry {
        std::string url;
        std::shared_ptr<const Image> image;
        TimeInterval stored;
    };
    std::list<Entry> entries_;
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

// Stale files are swept once per cache folder and process, in the background.
void sweepOnce(const ImageCache& cache)
{
    static std::set<std::string> swept;
    if (!swept.insert(cache.folder()).second)
        return;
    // The lambda takes its own copy of the cache, so the sweep does not depend on the load that
    // started it.
    globalQueue().async([cache] { cache.removeExpired(); });
}

bool isSuccess(int status) { return status >= 200 && status < 300; }

}  // namespace

// One load of one URL. The view holds it while it is current; background
// work holds it until it has posted back. Everything but the background
// step runs on the main thread, where `cancelled` is read and written.
struct RemoteImageView::Load final : HttpRequestDelegate, std::enable_shared_from_this<Load> {
    Load(std::weak_ptr<RemoteImageView> owner, std::string address)
        : view(std::move(owner))
        , url(std::move(address))
        , cache(ImageCache::standard())
    {
    }

    // Weak, because the view owns the load: a strong pointer would form a cycle and keep both
    // alive.
    std::weak_ptr<RemoteImageView> view;
    std::string url;
    ImageCache cache;
    std::shared_ptr<HttpRequest> request;
    bool cancelled = false;

    // Work already on the global queue is not stopped; it finishes, and the flag makes deliver
    // ignore it. Moving the request out first leaves the member empty before the client is called.
    void cancel()
    {
        cancelled = true;
        if (auto running = std::move(request))
            running->clearDelegatesAndCancel();
    }

    // Main thread: hands the outcome to the view if this load is still its own.
    void deliver(std::shared_ptr<const Image> image, std::optional<HttpError> error)
    {
        if (cancelled)
            return;
        if (auto owner = view.lock())
            owner->finish(*this, std::move(image), error ? &*error : nullptr);
    }

    void startFromDisk()
    {
        sweepOnce(cache);
        globalQueue().async([self = shared_from_this()] {
            std::shared_ptr<const Image> image;
            std::optional<TimeInterval> stored = self->cache.storedDate(self->url);
            if (stored && self->cache.isFresh(*stored))
                if (auto bytes = files::readFile(self->cache.pathForURL(self->url)))
                    image = Image::fromData(*bytes);
            RunLoop::main().post([self, image, stored] {
                if (self->cancelled)
                    return;
                // No image means a missing, stale, unreadable or undecodable file; each of these
                // leads to a fetch.
                if (!image) {
                    self->fetch();
                    return;
                }
                // The file's own date goes along, so a picture stored six days ago has one day
                // left in memory too, not seven.
                MemoryCache::shared().insert(self->url, image, *stored);
                self->deliver(image, std::nullopt);
            });
        });
    }

    void fetch()
    {
        request = HttpRequest::create(url);
        request->setTimeOutSeconds(kTimeOutSeconds);
        // The request gets only a weak pointer to the load, while the load holds the request.
        request->setDelegate(weak_from_this());
        request->startAsynchronous();
    }

    void requestFinished(HttpRequest& done) override
    {
        // The client keeps the request alive while it calls us.
        auto finished = std::move(request);
        if (!isSuccess(done.responseStatusCode())) {
            deliver(nullptr, HttpError{HttpError::Kind::Other,
                                 "HTTP status " + std::to_string(done.responseStatusCode()), {}});
            return;
        }
        globalQueue().async([self = shared_from_this(), bytes = done.responseData()] {
            std::shared_ptr<const Image> image = Image::fromData(bytes);
            TimeInterval stored = currentClock().dateNow();
            // Only bytes that decode are stored, so an error page sent with status 200 does not
            // end up in the cache. A failed store is ignored, as the decoded picture can still be
            // shown.
            if (image)
                self->cache.storeData(self->url, bytes);
            RunLoop::main().post([self, image, stored] {
                if (!image) {
                    self->deliver(nullptr, HttpError{HttpError::Kind::Other, "not a PNG or JPEG picture", {}});
                    return;
                }
                // This happens even for a cancelled load: the picture is already decoded and
                // serves the next request for its URL. deliver then drops the outcome for this
                // view.
                MemoryCache::shared().insert(self->url, image, stored);
                self->deliver(image, std::nullopt);
            });
        });
    }

    void requestFailed(HttpRequest& failed) override
    {
        auto ended = std::move(request);
        deliver(nullptr, failed.error().value_or(HttpError{HttpError::Kind::Other, "failed", {}}));
    }
};

RemoteImageView::RemoteImageView(std::shared_ptr<const Image> placeholder)
    : ImageView(placeholder)
    , placeholder_(std::move(placeholder))
{
}

RemoteImageView::~RemoteImageView() { cancelImageLoad(); }

void RemoteImageView::setPlaceholderImage(std::shared_ptr<const Image> image)
{
    placeholder_ = std::move(image);
    if (!showsLoaded_)
        setImage(placeholder_);
}

void RemoteImageView::awakeFromNib()
{
    ImageView::awakeFromNib();
    // The picture from the interface file is taken over only while nothing else has been set or
    // requested, so that a loaded picture is not mistaken for the placeholder.
    if (!placeholder_ && !showsLoaded_ && url_.empty())
        placeholder_ = image();
}

void RemoteImageView::setImageURL(const std::string& url)
{
    // After a failed load neither condition holds, so setting the same URL again retries it.
    if (!url.empty() && url == url_ && (isLoading() || showsLoaded_))
        return;
    cancelImageLoad();
    url_ = url;
    showsLoaded_ = false;
    setImage(placeholder_);
    if (url.empty())
        return;
    load_ = std::make_shared<Load>(weakAs<RemoteImageView>(), url);
    // On a hit the picture shows at once, but load_ stays set until the posted deliver runs. Until
    // then isLoading() is true, and a new URL or a cancel still withholds the delegate call.
    if (auto image = MemoryCache::shared().find(url, load_->cache)) {
        setImage(image);
        showsLoaded_ = true;
        // The delegate hears of it later, as of any load.
        RunLoop::main().post([load = load_, image] { load->deliver(image, std::nullopt); });
        return;
    }
    load_->startFromDisk();
}

void RemoteImageView::cancelImageLoad()
{
    if (auto load = std::move(load_))
        load->cancel();
}

void RemoteImageView::clearDelegatesAndCancel()
{
    delegate_.reset();
    cancelImageLoad();
}

void RemoteImageView::purgeMemoryCache() { MemoryCache::shared().clear(); }

void RemoteImageView::finish(Load& load, std::shared_ptr<const Image> image, const HttpError* error)
{
    // A load that has been replaced is told apart by address, not by URL, since the same URL may
    // have been requested again.
    if (load_.get() != &load)
        return;
    auto keep = sharedAs<RemoteImageView>();  // the delegate may drop the view
    // Cleared before the delegate is called, so that isLoading() is already false there and the
    // delegate can start another load from its callback.
    load_.reset();
    if (image) {
        setImage(std::move(image));
        showsLoaded_ = true;
        if (auto target = delegate_.lock())
            target->imageViewLoadedImage(*this);
        return;
    }
    // The placeholder set by setImageURL stays on screen after a failure.
    if (auto target = delegate_.lock())
        target->imageViewFailedToLoadImage(*this, error ? *error : HttpError{});
}

}  // namespace platform
