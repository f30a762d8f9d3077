#pragma once

#include "platform/net/HttpTypes.h"
#include "platform/ui/ImageView.h"

#include <memory>
#include <string>

namespace platform {

class RemoteImageView;

// What a remote-image view tells about its load, on the main run loop.
class RemoteImageViewDelegate {
public:
    virtual ~RemoteImageViewDelegate() = default;
    virtual void imageViewLoadedImage(RemoteImageView&) {}
    virtual void imageViewFailedToLoadImage(RemoteImageView&, const HttpError&) {}
};

// An image view that shows a picture found at a URL. It shows its
// placeholder at once, then the picture, taken from the disk cache while
// it is younger than seven days, else fetched through the HTTP client and
// stored. Reading, decoding and storing run off the main thread. Giving it
// another URL, clearDelegatesAndCancel() or destroying it drops the load in
// progress: nothing of it arrives afterwards.
class RemoteImageView : public ImageView {
public:
    explicit RemoteImageView(std::shared_ptr<const Image> placeholder = nullptr);
    ~RemoteImageView() override;

    const std::shared_ptr<const Image>& placeholderImage() const { return placeholder_; }
    // Shown now unless the view already shows a loaded picture.
    void setPlaceholderImage(std::shared_ptr<const Image> image);

    const std::string& imageURL() const { return url_; }
    // Shows the placeholder and loads `url` (an empty URL only clears).
    // The same URL again while it loads or once shown changes nothing.
    void setImageURL(const std::string& url);
    bool isLoading() const { return static_cast<bool>(load_); }
    // Drops the load in progress; the delegate hears nothing of it.
    void cancelImageLoad();

    void setDelegate(std::weak_ptr<RemoteImageViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<RemoteImageViewDelegate> delegate() const { return delegate_.lock(); }
    // The owner going away: no delegate, no load.
    void clearDelegatesAndCancel();

    // Decoded pictures are also kept in memory (a few dozen, by URL), so that
    // a reused cell shows its cover at once. Memory pressure and tests drop them.
    static void purgeMemoryCache();

    // Made from an interface file, the picture the file gives is the placeholder.
    void awakeFromNib() override;

    // Seconds a fetch may take before it fails.
    static constexpr double kTimeOutSeconds = 20;

private:
    struct Load;
    friend struct Load;
    void finish(Load& load, std::shared_ptr<const Image> image, const HttpError* error);

    std::shared_ptr<const Image> placeholder_;
    std::string url_;
    bool showsLoaded_ = false;
    std::shared_ptr<Load> load_;
    std::weak_ptr<RemoteImageViewDelegate> delegate_;
};

}  // namespace platform
