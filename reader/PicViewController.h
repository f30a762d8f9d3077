#pragma once

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "reader/CatalogPicModel.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class TapGestureRecognizer;
}  // namespace platform

class PicPageStackViewController;

// One page of the page stack: the page picture, and on an article page a
// tap (or its read button) opens the article in the article view. Made by
// the page stack with the interface file "PicViewController"; the page
// stack sets its data before the view loads.
class PicViewController : public platform::ViewController, public platform::GestureRecognizerDelegate {
public:
    static constexpr const char* CoverTitle = "cover";

    // The page picture's path.
    std::string dataObject;
    // "cover" on the cover, else the entry's title.
    std::string titleString;
    // The 1-based position of the page's article in the article sequence; 0 on the cover.
    int pageNumber = 0;
    // The position in the stack: two pages may show one picture.
    size_t pageIndex = 0;
    // Handed on to the article view: one issue folder per page after the
    // cover, and the article sequence.
    std::vector<std::string> pathStringArray;
    std::vector<CatalogPicModel> articleInfoArray;
    // The page stack. Not held: the stack holds its pages.
    std::weak_ptr<PicPageStackViewController> viewController;

    bool isCover() const { return pageIndex == 0; }

    void viewDidLoad() override;
    void connectInterface(platform::InterfaceConnections& connections) override;

    // Opens the page's article; nothing on the cover.
    void click();

    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
        const platform::Touch& touch) override;

    const std::shared_ptr<platform::ImageView>& ShowImage() const { return ShowImage_; }
    const std::shared_ptr<platform::Button>& buttonClick() const { return buttonClick_; }

private:
    void tapped(platform::TapGestureRecognizer& tap);

    std::shared_ptr<platform::ImageView> ShowImage_;
    std::shared_ptr<platform::Button> buttonClick_;
};
