/*
 * Helpers that look at the running app's views and move an article by synthetic finger. The two
 * predicates only inspect and return at once, so a caller has to keep the run loop turning between
 * calls. dragToFirstPicture() needs a loaded page, as it uses the web view and its document
 * directly.
 */
#include "tests/support/AppDriving.h"

#include "platform/core/RunLoop.h"
#include "platform/media/RemoteImageView.h"
#include "platform/ui/SyntheticInput.h"
#include "platform/ui/Window.h"
#include "platform/web/WebDocument.h"
#include "reader/ArticleDetailViewController.h"
#include "reader/TWebView.h"

namespace appdriving {

bool picturesLoading(platform::View& root)
{
    return !platform::views::all(root, [](platform::View& view) {
        auto* image = dynamic_cast<platform::RemoteImageView*>(&view);
        return image && image->isLoading() && platform::views::isVisible(*image);
    }).empty();
}

bool articlePageReady(const ArticleDetailViewController& article)
{
    auto web = article.currentWebView();
    return web && web->document() && !web->isLoading() && web->document()->body() && article.hasReadPictures();
}

std::optional<platform::Point> dragToFirstPicture(ArticleDetailViewController& article,
    platform::SyntheticInput& fingers, const platform::Window& window, double top)
{
    for (int i = 0; i < 12; ++i) {
        TWebView& web = *article.currentWebView();
        auto pictures = web.document()->root()->select_all("img");
        if (pictures.empty())
            return std::nullopt;
        // The frame is in page coordinates: it goes through the web view's own points to window
        // points.
        platform::Rect frame = platform::WebDocument::frameOf(pictures.front());
        platform::Point start = web.convertPointToView(web.viewPointFromPage(frame.origin), nullptr);
        platform::Point middle = web.convertPointToView(web.viewPointFromPage(frame.center()), nullptr);
        // Middle plus half the height is the bottom edge. In a 480 point window it may reach 470:
        // a middle of 360 and a height of 200 give 460, which fits.
        if (start.y >= top && middle.y + frame.height() / 2 <= window.bounds().height() - 10)
            return middle;
        fingers.drag({160, 400}, {160, 250}, 0.4, 10);
        platform::RunLoop::main().advance(1.5);
    }
    return std::nullopt;
}

}  // namespace appdriving
