#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Image;
class ImageView;
class TapGestureRecognizer;
}  // namespace platform

class MyScrollView;
class klpView;

// The pictures of an article full screen, one a page (each zooms, see
// MyScrollView), with a strip of thumbnails below, the current one framed,
// and a thin bar above to go back or save the picture shown to the photo
// album. A tap on a picture shows or hides both bars; they slide away once
// the viewer is on screen. Nothing is cropped.
//
// Made with ViewController::create<ImageCropper>("", picArray, index) and
// pushed animated; `index` is the picture shown first (brought into the
// list). A picture that could not be read is a null entry: its page and
// thumbnail show a placeholder and the others keep their places.
//
// Laid out for a screen 320 points wide; the heights follow the view when
// it loads.
class ImageCropper : public platform::ViewController, public platform::ScrollViewDelegate {
public:
    static constexpr int PagesTag = 1111;
    static constexpr int PageTagBase = 100;
    static constexpr double Width = 320;
    static constexpr double TitleBarHeight = 44;
    static constexpr double BottomBarHeight = 112;
    static constexpr double ThumbnailWidth = 100;
    static constexpr double ThumbnailPitch = 110;
    static constexpr platform::TimeInterval BarSlideDuration = 0.4;
    static constexpr platform::TimeInterval FrameFadeDuration = 0.2;
    static constexpr double FrameAlpha = 0.85;
    static constexpr const char* SavedNotice = "图片保存成功";
    static constexpr const char* SaveFailedNotice = "图片保存失败";
    static constexpr platform::TimeInterval NoticeDuration = 0.4;
    static constexpr const char* SavePicture = "iconForDownload.png";
    static constexpr const char* MissingPicture = "pic_missing.png";

    ImageCropper(std::vector<std::shared_ptr<const platform::Image>> picArray, int index);
    const std::vector<std::shared_ptr<const platform::Image>>& picArray() const { return picArray_; }
    // The picture shown, from 0.
    int index() const { return index_; }

    // Builds the whole viewer.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The bars: a tap on a picture toggles them.
    void toggleNavigationBar(platform::TapGestureRecognizer& recognizer);
    void cancel();  // slides them out
    void add();     // slides them in
    // Back to the article.
    void cancelCropping();
    // Saves the picture shown; the notice says whether it was saved.
    void savePic();
    // The save notice with its text; none while one shows.
    void startAnimation(const std::string& notice);
    void dismissLayer();

    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;
    // A thumbnail's picture becomes the one shown.
    void handleImageTap(platform::TapGestureRecognizer& recognizer);

    const std::shared_ptr<platform::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<platform::View>& titleGroupView() const { return titleGroupView_; }
    const std::shared_ptr<platform::View>& bottomView() const { return bottomView_; }
    const std::shared_ptr<platform::ScrollView>& smallPicScroll() const { return smallPicScroll_; }
    const std::vector<std::shared_ptr<platform::ImageView>>& thumbnails() const { return thumbnails_; }
    const std::shared_ptr<klpView>& klp() const { return klp_; }
    const std::shared_ptr<platform::View>& overLayer() const { return overLayer_; }
    // The page of picture i, or none.
    MyScrollView* page(int i) const;
    // True while the bars are out of sight.
    bool Hidden() const { return Hidden_; }

private:
    static platform::Rect thumbnailFrame(int i);
    // Frames thumbnail `index` again, fading in, and scrolls the strip to it.
    void moveFrameToCurrent();
    void scrollStripToCurrent();
    std::shared_ptr<const platform::Image> shownOrPlaceholder(int i) const;
    void slideBars(bool shown);

    std::vector<std::shared_ptr<const platform::Image>> picArray_;
    int index_ = 0;
    std::shared_ptr<platform::ScrollView> scrollView_;
    std::shared_ptr<platform::View> titleGroupView_;
    std::shared_ptr<platform::View> bottomView_;
    std::shared_ptr<platform::ScrollView> smallPicScroll_;
    std::vector<std::shared_ptr<platform::ImageView>> thumbnails_;
    std::shared_ptr<klpView> klp_;
    std::shared_ptr<platform::View> overLayer_;
    std::shared_ptr<platform::TapGestureRecognizer> barsTap_;
    bool Hidden_ = false;
};
