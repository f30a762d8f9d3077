/*
 * Shows a list of pictures full screen, one per page of a paging scroll view, with a title bar for
 * back and save and a strip of thumbnails below. viewDidLoad builds all the views, and the
 * handlers work on them afterwards. index_ is the shared state: a finished swipe or a tapped
 * thumbnail changes it, and saving, the strip position and the highlight frame follow it. Hidden_
 * records whether the two bars are out of sight, so that a tap on the pages knows which way to
 * slide them.
 */
#include "reader/ImageCropper.h"

#include "platform/core/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "reader/MyScrollView.h"
#include "reader/NoticeLayer.h"
#include "reader/klpView.h"

#include <algorithm>

namespace {

using platform::Rect;

const Rect kBackFrame{8, 7, 30, 30};
const Rect kSaveFrame{280, 7, 30, 30};
// The bar slides this far up, clear of the status bar.
constexpr double kTitleBarHiddenY = -64;
constexpr double kBarAlpha = 0.4;
// The strip is a little wider than its thumbnails.
constexpr double kStripSlack = 60;

platform::Color translucentBlack() { return platform::Color::blackColor().withAlpha(kBarAlpha); }

}  // namespace

// The index is brought into range, so 9 with three pictures becomes 2. The empty list is handled
// apart because clamp is undefined when its upper bound, here -1, lies below the lower one. index_
// reads the member picArray_, which therefore has to be initialised first.
ImageCropper::ImageCropper(std::vector<std::shared_ptr<const platform::Image>> picArray, int index)
    : picArray_(std::move(picArray))
    , index_(picArray_.empty() ? 0 : std::clamp(index, 0, static_cast<int>(picArray_.size()) - 1))
{
}

Rect ImageCropper::thumbnailFrame(int i) { return {i * ThumbnailPitch, 0, ThumbnailWidth, BottomBarHeight}; }

std::shared_ptr<const platform::Image> ImageCropper::shownOrPlaceholder(int i) const
{
    // The caller must pass an index within the list. An entry may be null, which stands for a
    // picture that is missing.
    const auto& picture = picArray_[static_cast<size_t>(i)];
    return picture ? picture : platform::Image::named(MissingPicture);
}

void ImageCropper::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto self = sharedAs<ImageCropper>();
    const auto& root = view();
    const double H = root->bounds().height();
    const double W = Width;
    const int n = static_cast<int>(picArray_.size());
    root->setBackgroundColor(platform::Color::blackColor());

    titleGroupView_ = platform::View::create<platform::View>({0, 0, Width, TitleBarHeight});
    titleGroupView_->setBackgroundColor(translucentBlack());
    auto back = platform::Button::withType(platform::Button::Type::Custom, kBackFrame);
    back->setBackgroundImage(platform::Image::named("back_btn.png"), platform::ControlStateNormal);
    back->setBackgroundImage(platform::Image::named("back_btn_selected.png"), platform::ControlStateHighlighted);
    back->addTarget(self, &ImageCropper::cancelCropping, platform::ControlEventTouchUpInside);
    titleGroupView_->addSubview(back);
    auto save = platform::Button::withType(platform::Button::Type::Custom, kSaveFrame);
    save->setBackgroundImage(platform::Image::named(SavePicture), platform::ControlStateNormal);
    save->addTarget(self, &ImageCropper::savePic, platform::ControlEventTouchUpInside);
    titleGroupView_->addSubview(save);

    scrollView_ = platform::View::create<platform::ScrollView>({0, 0, W, H});
    scrollView_->setDelegate(std::static_pointer_cast<platform::ScrollViewDelegate>(self));
    scrollView_->setAutoresizingMask(platform::AutoresizingFlexibleHeight);
    // scrollViewDidEndDecelerating uses this tag to tell the pages from other scroll views.
    scrollView_->setTag(PagesTag);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setPagingEnabled(true);
    scrollView_->setContentSize({W * n, H});
    for (int i = 0; i < n; ++i) {
        auto page = platform::View::create<MyScrollView>({i * W, 0, W, H});
        page->setBackgroundColor(platform::Color::blackColor());
        // The tag is how page(i) finds this view again.
        page->setTag(PageTagBase + i);
        page->imageView()->setImage(shownOrPlaceholder(i));
        // The original entry is tested, since shownOrPlaceholder gives no hint which of the two it
        // returned. Center draws the placeholder at its own size.
        if (!picArray_[static_cast<size_t>(i)])
            page->imageView()->setContentMode(platform::ContentMode::Center);
        scrollView_->addSubview(page);
    }
    // Set without animation, after the content size, so the viewer opens directly on the chosen
    // picture.
    scrollView_->setContentOffset({W * index_, 0}, false);
    root->addSubview(scrollView_);
    // Added after the pages so that the bar lies above them.
    root->addSubview(titleGroupView_);

    bottomView_ = platform::View::create<platform::View>({0, H - BottomBarHeight, Width, BottomBarHeight});
    smallPicScroll_ = platform::View::create<platform::ScrollView>({0, 0, Width, BottomBarHeight});
    smallPicScroll_->setBackgroundColor(translucentBlack());
    smallPicScroll_->setShowsHorizontalScrollIndicator(false);
    for (int i = 0; i < n; ++i) {
        auto thumbnail = platform::View::create<platform::ImageView>(thumbnailFrame(i));
        thumbnail->setContentMode(platform::ContentMode::ScaleAspectFit);
        thumbnail->setImage(shownOrPlaceholder(i));
        thumbnail->setUserInteractionEnabled(true);
        auto tap = std::make_shared<platform::TapGestureRecognizer>();
        tap->addTarget(self, &ImageCropper::handleImageTap);
        thumbnail->addGestureRecognizer(tap);
        smallPicScroll_->addSubview(thumbnail);
        // Kept in picture order: handleImageTap takes a thumbnail's position here as the picture's
        // index.
        thumbnails_.push_back(std::move(thumbnail));
    }
    // Wide enough that the last thumbnail can be scrolled fully into view.
    double lastEdge = (n - 1) * ThumbnailPitch + ThumbnailWidth;
    // Thumbnails end at n widths plus n - 1 gaps. On a long list the gaps can add up to more than
    // the fixed slack of 60, so the larger of the two widths is taken.
    smallPicScroll_->setContentSize({std::max(n * ThumbnailWidth + kStripSlack, lastEdge), BottomBarHeight});

    // Added after the thumbnails so that it lies over them. With no pictures index_ is 0, so the
    // frame still gets a valid place and is merely hidden.
    klp_ = platform::View::create<klpView>(thumbnailFrame(index_));
    smallPicScroll_->addSubview(klp_);
    klp_->setHidden(n == 0);
    // Needs the strip's content size, which limits how far it scrolls.
    scrollStripToCurrent();

    bottomView_->addSubview(smallPicScroll_);
    root->addSubview(bottomView_);
}

void ImageCropper::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, true);
    // This method runs at each appearance; the check keeps a second recogniser from being
    // attached, which would toggle the bars twice per tap.
    if (!barsTap_ && scrollView_) {
        barsTap_ = std::make_shared<platform::TapGestureRecognizer>();
        barsTap_->addTarget(sharedAs<ImageCropper>(), &ImageCropper::toggleNavigationBar);
        scrollView_->addGestureRecognizer(barsTap_);
    }
}

void ImageCropper::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // The bars show while the viewer slides in, then get out of the way.
    cancel();
    // Must agree with the slide just started, or the first tap would hide bars that are already
    // gone.
    Hidden_ = true;
}

void ImageCropper::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    // Undoes the hiding in viewWillAppear, so the next screen has its navigation bar again.
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
}

void ImageCropper::toggleNavigationBar(platform::TapGestureRecognizer&)
{
    if (Hidden_) {
        add();
        Hidden_ = false;
    } else {
        cancel();
        Hidden_ = true;
    }
}

void ImageCropper::cancel() { slideBars(false); }

void ImageCropper::add() { slideBars(true); }

void ImageCropper::slideBars(bool shown)
{
    // The bars exist only once viewDidLoad has run.
    if (!titleGroupView_)
        return;
    auto top = titleGroupView_;
    auto bottom = bottomView_;
    double height = view()->bounds().height();
    // The block captures locals by reference, so it is valid only while this call runs.
    platform::View::animate(BarSlideDuration, [&] {
        top->setFrame({0, shown ? 0 : kTitleBarHiddenY, Width, TitleBarHeight});
        // Hidden means the top edge sits at the view's full height, just below the visible area.
        bottom->setFrame({0, shown ? height - BottomBarHeight : height, Width, BottomBarHeight});
    });
}

void ImageCropper::cancelCropping()
{
    // The viewer leaves the stack from its own button: keep it until the call returns.
    auto keep = sharedAs<ImageCropper>();
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void ImageCropper::savePic()
{
    // index_ is 0 for an empty list too, so indexing without this check would read past the end.
    if (picArray_.empty()) {
        startAnimation(SaveFailedNotice);
        return;
    }
    // The album writes off the main thread; the notice waits for its answer,
    // so that it never calls a failed write a success.
    std::weak_ptr<ImageCropper> weak = sharedAs<ImageCropper>();
    platform::PhotoAlbum::saveImage(picArray_[static_cast<size_t>(index_)],
        [weak](const platform::PhotoAlbum::Result& result) {
            // If the viewer is gone by the time the album answers, the notice is simply dropped.
            if (auto self = weak.lock())
                self->startAnimation(result.saved ? SavedNotice : SaveFailedNotice);
        });
}

void ImageCropper::startAnimation(const std::string& notice)
{
    // One notice at a time: a request made while a layer is up is ignored, not queued.
    if (overLayer_ || !isViewLoaded())
        return;
    overLayer_ = presentNoticeLayer(*view(), notice);
    std::weak_ptr<ImageCropper> weak = sharedAs<ImageCropper>();
    platform::RunLoop::main().performAfter(NoticeDuration, sharedAs<ImageCropper>(), [weak] {
        if (auto self = weak.lock())
            self->dismissLayer();
    });
}

void ImageCropper::dismissLayer()
{
    if (overLayer_)
        overLayer_->removeFromSuperview();
    // Clearing the pointer is what lets startAnimation show the next notice.
    overLayer_.reset();
}

void ImageCropper::scrollViewDidEndDecelerating(platform::ScrollView& scrollView)
{
    // The empty check also keeps the clamp below from getting an upper bound of -1.
    if (scrollView.tag() != PagesTag || picArray_.empty())
        return;
    double W = scrollView.bounds().width();
    // Clamping keeps an offset beyond either end of the pages from giving an index outside the
    // list.
    int p = std::clamp(platform::ScrollView::nearestPage(scrollView.contentOffset().x, W), 0,
        static_cast<int>(picArray_.size()) - 1);
    if (p != index_) {
        // The page being left is looked up while index_ still names it, and returns to normal
        // scale so that it is not found zoomed later.
        if (auto* left = page(index_))
            left->setZoomScale(1, false);
        index_ = p;
    }
    // Runs even when the page stayed the same, which brings the strip back to the current
    // thumbnail if it was scrolled away.
    moveFrameToCurrent();
}

void ImageCropper::handleImageTap(platform::TapGestureRecognizer& recognizer)
{
    // One handler serves all thumbnails, so the tapped one is found by comparing view pointers.
    auto it = std::find_if(thumbnails_.begin(), thumbnails_.end(),
        [&](const auto& thumbnail) { return thumbnail.get() == recognizer.view(); });
    if (it == thumbnails_.end())
        return;
    // Changed at once, so a save during the animated scroll already takes the tapped picture.
    index_ = static_cast<int>(it - thumbnails_.begin());
    const Rect pages = scrollView_->bounds();
    scrollView_->scrollRectToVisible({pages.width() * index_, 0, pages.width(), pages.height()}, true);
    moveFrameToCurrent();
}

void ImageCropper::moveFrameToCurrent()
{
    auto frame = klp_;
    frame->setFrame(thumbnailFrame(index_));
    // The frame jumps to its new place invisibly and fades in there, instead of sliding across the
    // strip.
    frame->setAlpha(0);
    platform::View::animate(FrameFadeDuration, [&] { frame->setAlpha(FrameAlpha); });
    scrollStripToCurrent();
}

void ImageCropper::scrollStripToCurrent()
{
    // The current thumbnail goes to the strip's left edge, as far as the
    // strip's content reaches.
    double furthest = std::max(0.0, smallPicScroll_->contentSize().width - smallPicScroll_->bounds().width());
    // With content 700 wide in a strip of 320 the furthest offset is 380, so a thumbnail starting
    // at 500 scrolls only to 380. Content narrower than the strip gives 0 and stays put.
    smallPicScroll_->setContentOffset({std::min(index_ * ThumbnailPitch, furthest), 0}, true);
}

MyScrollView* ImageCropper::page(int i) const
{
    if (!scrollView_)
        return nullptr;
    // The cast passes over a subview that has the tag but is not a picture page. The pointer
    // returned is not owning; the scroll view keeps the page alive.
    for (const auto& subview : scrollView_->subviews())
        if (subview->tag() == PageTagBase + i)
            if (auto* page = dynamic_cast<MyScrollView*>(subview.get()))
                return page;
    return nullptr;
}
