#pragma once

#include "platform/net/HttpRequest.h"
#include "platform/graphics/Geometry.h"
#include "platform/net/Url.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Image;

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

    std::map<std::string, Entry> entries_;
    // What the requests hold: the resources live inside their web view.
    std::shared_ptr<HttpRequestDelegateLink> link_ = std::make_shared<HttpRequestDelegateLink>(*this);
};

}  // namespace platform
