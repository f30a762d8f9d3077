/*
 * Shows one page picture and, on article pages, turns a tap into a push of the article view. The
 * tap recognizer and the interface's action both end in click(), which recovers the issue and
 * article ids from the picture path. The cover is kept inert at three points: its button is
 * hidden, its recognizer gets no touches, and click() returns at once.
 */
#include "reader/PicViewController.h"

#include "app/AppDelegate.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "reader/ArticleDetailViewController.h"
#include "reader/IssueFiles.h"
#include "reader/PicPageStackViewController.h"

namespace {

// Splits at each slash and keeps empty parts: /a/b gives an empty string, a and b. The last part
// has no slash after it and is added after the loop, so the result has at least one part.
std::vector<std::string> components(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1)
        parts.push_back(path.substr(start, slash - start));
    parts.push_back(path.substr(start));
    return parts;
}

}  // namespace

void PicViewController::connectInterface(platform::InterfaceConnections& c)
{
    ViewController::connectInterface(c);
    c.outlet("ShowImage", ShowImage_);
    c.outlet("buttonClick", buttonClick_);
    c.action("click", &PicViewController::click);
}

void PicViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (ShowImage_)
        ShowImage_->setImage(platform::Image::fromFile(dataObject));
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget(sharedAs<PicViewController>(), &PicViewController::tapped);
    tap->setDelegate(std::static_pointer_cast<platform::GestureRecognizerDelegate>(sharedAs<PicViewController>()));
    view()->addGestureRecognizer(tap);
    if (isCover() && buttonClick_)
        buttonClick_->setHidden(true);
}

void PicViewController::tapped(platform::TapGestureRecognizer&) { click(); }

bool PicViewController::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, const platform::Touch&)
{
    return !isCover();
}

void PicViewController::click()
{
    if (isCover())
        return;
    // .../<issue id>/articlemisc/<aid>/<picture>.jpg
    std::vector<std::string> parts = components(dataObject);
    // For x/7/articlemisc/12/p.jpg there are five parts: parts[3] is 12, the article, and parts[1]
    // is 7, the issue. The folder becomes x/7. The test also guarantees the three slashes that the
    // loop below erases from.
    if (parts.size() < 5)
        return;
    std::string folder = dataObject;
    for (int i = 0; i < 3; ++i)
        folder.erase(folder.rfind('/'));
    auto articleId = IssueFiles::articleIdNumber(parts[parts.size() - 2]);
    auto magId = static_cast<uint32_t>(IssueFiles::integerValue(parts[parts.size() - 4]));
    if (!articleId)
        return;

    auto article = ViewController::create<ArticleDetailViewController>("ArticleDetailViewController", folder, magId,
        *articleId, titleString);
    article->setArticleInfoArray(articleInfoArray);
    article->setPathStringArray(pathStringArray);
    article->setPicViewController(viewController.lock());
    article->setIsFavorView(false);
    article->setStartPage(pageNumber);

    auto navigation = AppDelegate::mainNavigation();
    if (!navigation)
        navigation = navigationController();
    if (navigation)
        navigation->pushViewController(article, true);
}
