#pragma once

#include "platform/net/HttpRequest.h"
#include "platform/graphics/Geometry.h"
#include "platform/net/Url.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {

class Image;

// What a page built away from the main loop knows of its resources: what
// had arrived when the build began, and the files the build reads itself.
// The build notes what the page asks for, so that the web view's resources
// ask for it once the page is back on the main thread (WebResources::adopt).
struct WebResourceSnapshot {
    std::map<std::string, Size> imageSizes;          // loaded pictures, by address
    std::map<std::string, std::string> styleSheets;  // loaded style sheets
    std::set<std::string> failed;                    // asked for and failed
    uint64_t arrivals = 0;                           // WebResources::arrivals() then

    // Filled by the build.
    std::vector<Url> askedImages;
    std::vector<Url> askedStyleSheets;
    // Files read by the build, by address: their bytes, or none when unreadable.
    std::map<std::string, std::optional<std::string>> files;
};

// The pictures and style sheets of the page a web view shows, by address.
// Files are read at once; http and https go through the HTTP client, and
// each one that arrives (or fails) is announced through onArrival, so that
// the page is laid out again. Main thread.
class WebResources : public HttpRequestDelegate {
public:
    enum class State { Pending, Loaded, Failed };

    WebResources() = default;
    ~WebResources() override;
    WebResources(const WebResources&) = delete;
    WebResources& operator=(const WebResources&) = delete;

    // Told after a resource that was pending has arrived or failed.
    std::function<void()> onArrival;
    double timeout = 30;

    void requestImage(const Url& url);
    void requestStyleSheet(const Url& url);
    std::optional<State> state(const std::string& url) const;
    // A loaded picture's size in pixels, read from its header: the layout
    // needs no decoding.
    std::optional<Size> imageSize(const std::string& url) const;
    // The picture once loaded, decoded on first use (when it is drawn).
    std::shared_ptr<Image> image(const std::string& url);
    std::optional<std::string> styleSheet(const std::string& url) const;
    bool hasPending() const;
    // Cancels what is under way and forgets everything.
    void clear();
    // How many requests have settled (arrived or failed) so far.
    uint64_t arrivals() const { return arrivals_; }

    // What a page built away from the main loop may use.
    WebResourceSnapshot snapshot() const;
    // Takes over the files a page built away read and asks for what it named.
    void adopt(WebResourceSnapshot&& snapshot);

    // The pixel size a PNG or JPEG gives in its header; none for other bytes.
    static std::optional<Size> pictureSize(const std::string& bytes);

    void requestFinished(HttpRequest& request) override;
    void requestFailed(HttpRequest& request) override;

private:
    struct Entry {
        bool isImage = true;
        State state = State::Pending;
        std::shared_ptr<Image> image;
        std::string bytes;  // a picture not decoded yet
        std::optional<Size> size;
        std::string text;
        std::shared_ptr<HttpRequest> request;
    };
    void request(const Url& url, bool isImage);
    void settle(HttpRequest& request, bool ok);
    static void takePicture(Entry& entry, std::string bytes);
    static void takeFile(Entry& entry, std::optional<std::string> bytes);

    std::map<std::string, Entry> entries_;
    uint64_t arrivals_ = 0;
    // What the requests hold: the resources live inside their web view.
    std::shared_ptr<HttpRequestDelegateLink> link_ = std::make_shared<HttpRequestDelegateLink>(*this);
};

}  // namespace platform
