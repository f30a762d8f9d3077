/*
 * Shows a category's recommendations and turns taps into click records, opened issues and links.
 * setCategoryID sends the request; the reply is kept as raw JSON in arraySlider_, arrayMiddle_ and
 * dictionaryDetail_, which the carousel callbacks and tap handlers read again later, so values are
 * checked when used, not when stored. A tap on a slide or the advertisement is recorded through a
 * fresh request object before anything opens. Delayed steps move the carousel, one pending at a
 * time, until the page goes or stopAutoAdvance is called.
 */
#include "storefront/SubCategoryView.h"

#include "app/AppDelegate.h"
#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UrlOpener.h"
#include "platform/graphics/Image.h"
#include "platform/media/RemoteImageView.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "service/CatalogueReply.h"
#include "storefront/WebViewController.h"

#include <cmath>
#include <limits>

using nlohmann::json;
using platform::Rect;
using platform::View;

namespace {

constexpr const char* kSlidePlaceholder = "slide_default.png";
// The current mode of the 4-inch screen, in pixels.
constexpr double kFourInchPixelWidth = 640, kFourInchPixelHeight = 1136;

// The entry at an index, or JSON null when there is none. The result is a reference into the list,
// so it is good only while the list is left unchanged.
const json& element(const json& list, size_t index)
{
    // Static, because the function returns a reference that must outlive the call. The const
    // operator[] of the JSON library does not check the index, hence the test before it.
    static const json none;
    return list.is_array() && index < list.size() ? list[index] : none;
}

// The leading decimal digits of a text, after white space and a sign; none without digits.
std::optional<double> leadingInteger(const std::string& text)
{
    size_t i = text.find_first_not_of(" \t\n\r\f\v");
    if (i == std::string::npos)
        return std::nullopt;
    bool negative = text[i] == '-';
    if (text[i] == '+' || text[i] == '-')
        ++i;
    // Summed as a double, so a long run of digits grows large instead of overflowing an integer;
    // recordIdOf checks the range afterwards.
    double value = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
        value = value * 10 + (text[i] - '0');
    // " -12abc" gives -12, since reading stops at the first other character; "abc" or a lone "-"
    // has no digits and gives none, not 0.
    if (digits == 0)
        return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

platform::Color SubCategoryView::borderColor() { return platform::Color::rgb255(199, 199, 199, 0.9); }

bool SubCategoryView::isFourInchScreen()
{
    // Both sides must match in this order: a mode of 640 x 960 gets the layout of middleView1_.
    const auto& screen = platform::Screen::main();
    return screen.pixelWidth() == kFourInchPixelWidth && screen.pixelHeight() == kFourInchPixelHeight;
}

SubCategoryView::~SubCategoryView()
{
    // The request objects and the carousel are shared and may outlive the page, so each is
    // detached here, and the pending carousel step is dropped.
    platform::RunLoop::main().cancelPerformRequests(this);
    if (lunboScrollView_) {
        lunboScrollView_->setDataource({});
        lunboScrollView_->setDelegate({});
    }
    if (mCategoryRecommend_)
        mCategoryRecommend_->setDelegate({});
    if (slideClickInterface_)
        slideClickInterface_->setDelegate({});
    if (adClickInterface_)
        adClickInterface_->setDelegate({});
}

void SubCategoryView::connectInterface(platform::InterfaceConnections& c)
{
    View::connectInterface(c);
    c.outlet("middleView1", middleView1_);
    c.outlet("middleView2", middleView2_);
    c.outlet("imageViewDown", imageViewDown_);
    // The outlet names count from 1 and the arrays from 0: n = 2 ties "upLabel2" and
    // "upLabel2View2" to index 1 of their arrays. The names must match the interface file.
    for (int n = 1; n <= kFeaturedCount; ++n) {
        std::string number = std::to_string(n);
        c.outlet("upLabel" + number, upLabels_[n - 1]);
        c.outlet("downLabel" + number, downLabels_[n - 1]);
        c.outlet("upLabel" + number + "View2", upLabelsView2_[n - 1]);
        c.outlet("downLabel" + number + "View2", downLabelsView2_[n - 1]);
    }
    c.action("button1Clicked", &SubCategoryView::button1Clicked);
    c.action("button2Clicked", &SubCategoryView::button2Clicked);
    c.action("button3Clicked", &SubCategoryView::button3Clicked);
    c.action("button4Clicked", &SubCategoryView::button4Clicked);
    c.action("imageBackButton", &SubCategoryView::imageBackButton);
}

void SubCategoryView::awakeFromNib()
{
    View::awakeFromNib();
    // Moves the two blocks, so their outlets must be connected by now; a block that is not
    // connected is skipped.
    chooseLayout(isFourInchScreen());
}

void SubCategoryView::chooseLayout(bool fourInch)
{
    // The other layout waits beyond the right edge, outside what the page shows.
    double aside = bounds().width();
    auto place = [](const std::shared_ptr<View>& block, double x) {
        if (!block)
            return;
        // Only x changes. On a page 320 wide, the 4-inch case puts middleView2_ at 0 and
        // middleView1_ at 320, just past the edge.
        Rect frame = block->frame();
        block->setFrame({x, frame.y(), frame.width(), frame.height()});
    };
    place(middleView1_, fourInch ? aside : 0);
    place(middleView2_, fourInch ? 0 : aside);
}

// --- Reading the reply -----------------------------------------------------------------

std::optional<std::string> SubCategoryView::textOf(const json& entry, const char* key)
{
    if (!entry.is_object())
        return std::nullopt;
    auto it = entry.find(key);
    // A number is not turned into text: {"name": 12} gives none. Asking the library for a string
    // from another type would throw.
    if (it == entry.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::optional<uint32_t> SubCategoryView::idOf(const json& entry, const char* key)
{
    if (!entry.is_object())
        return std::nullopt;
    auto it = entry.find(key);
    // A boolean is turned away here, before the shared integer reading gets to see it.
    if (it == entry.end() || it->is_boolean())
        return std::nullopt;
    return cataloguereply::integerFromJson(*it);
}

// Unlike idOf, this accepts negative values and checks the signed 32-bit range itself.
std::optional<int32_t> SubCategoryView::recordIdOf(const json& entry, const char* key)
{
    if (!entry.is_object())
        return std::nullopt;
    auto it = entry.find(key);
    if (it == entry.end())
        return std::nullopt;
    // Records take any whole number, negative ones too.
    std::optional<double> value;
    // The fraction is dropped towards zero: 7.9 gives 7 and -7.9 gives -7.
    if (it->is_number())
        value = std::trunc(it->get<double>());
    else if (it->is_string())
        value = leadingInteger(it->get<std::string>());
    // The range is tested while the value is still a double, because casting one that does not fit
    // is undefined. Written as a negated "inside the range", the test also refuses a NaN.
    // 2147483647 passes, 2147483648 gives none.
    if (!value || !(*value >= std::numeric_limits<int32_t>::min() && *value <= std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return static_cast<int32_t>(*value);
}

// --- Loading ---------------------------------------------------------------------------

void SubCategoryView::setCategoryID(uint32_t categoryID)
{
    categoryID_ = categoryID;
    // The earlier request is cut off first, so that a late reply for the previous category cannot
    // fill the page over the new one.
    if (mCategoryRecommend_)
        mCategoryRecommend_->setDelegate({});
    mCategoryRecommend_ = std::make_shared<McategoryRecommendsInterface>();
    // The delegate is in place before the call goes out, so the reply has somewhere to land.
    mCategoryRecommend_->setDelegate(weakAs<McategoryRecommendsInterfaceDelegate>());
    mCategoryRecommend_->getMcatagoryRecommendsWithMcategoryid(categoryID);
}

void SubCategoryView::getMcategoryRecommendsSuccessed(const std::shared_ptr<McategoryRecommendsModel>& recommends)
{
    if (!recommends)
        return;
    // Stored before the carousel is built, because setting the datasource makes it read the slides
    // through numberOfPages and pageAtIndex. A value that is not an array becomes an empty one, so
    // later code can index without asking the type.
    arraySlider_ = recommends->topArray.is_array() ? recommends->topArray : json::array();
    buildCarousel();
    scheduleScrollTimer();

    arrayMiddle_ = recommends->middleArray.is_array() ? recommends->middleArray : json::array();
    fillFeatured();

    // Anything but an object becomes null, which imageBackButton takes as nothing to open.
    dictionaryDetail_ = recommends->bottomDic.is_object() ? recommends->bottomDic : json();
    if (imageViewDown_)
        imageViewDown_->setImageURL(textOf(dictionaryDetail_, "image").value_or(""));
}

// A failure leaves the content as it was and starts no carousel steps.
void SubCategoryView::getMcategoryRecommendsFailed(const std::optional<std::string>&) {}

void SubCategoryView::buildCarousel()
{
    auto self = sharedAs<SubCategoryView>();
    if (lunboScrollView_) {
        lunboScrollView_->setDataource(self);  // a later reply reloads the slides
        return;
    }
    // The member is assigned before the datasource is set: pageAtIndex writes the caption through
    // lunboScrollView_ and would skip it while that is null.
    lunboScrollView_ = View::create<CycleScrollView>(kCarouselFrame);
    lunboScrollView_->setDelegate(self);
    lunboScrollView_->setDataource(self);
    lunboScrollView_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);

    // On a page 320 wide the container is 314 wide from x = 3, leaving 3 on either side. The
    // carousel inside it, 308 wide at x = 3, keeps the same margin.
    carouselContainer_ = View::create<View>(
        {kContainerX, kContainerY, bounds().width() - kContainerInsetWidth, kContainerHeight});
    carouselContainer_->setBackgroundColor(platform::Color::whiteColor());
    carouselContainer_->layer().setBorderWidth(1);
    carouselContainer_->layer().setBorderColor(borderColor());
    carouselContainer_->setAutoresizingMask(platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight);
    carouselContainer_->addSubview(lunboScrollView_);
    addSubview(carouselContainer_);
}

void SubCategoryView::fillFeatured()
{
    // Entries past the fourth have no block to go to and are ignored.
    size_t count = std::min<size_t>(arrayMiddle_.size(), kFeaturedCount);
    for (size_t n = 0; n < count; ++n) {
        const json& entry = arrayMiddle_[n];
        if (!entry.is_object())
            return;  // the blocks filled so far keep their texts
        std::string name = textOf(entry, "name").value_or("");
        std::string period = textOf(entry, "period").value_or("");
        // Both layouts are filled, the one set aside too, so chooseLayout can switch between them
        // without another reply.
        for (const auto* labels : {&upLabels_, &upLabelsView2_})
            if (const auto& label = (*labels)[n])
                label->setText(name);
        for (const auto* labels : {&downLabels_, &downLabelsView2_})
            if (const auto& label = (*labels)[n])
                label->setText(period);
    }
}

// Counts from 1. Null comes back for a number out of range and for a label that was not connected;
// the view keeps ownership. The three getters below work alike.
platform::Label* SubCategoryView::upLabel(int n) const
{
    return n >= 1 && n <= kFeaturedCount ? upLabels_[n - 1].get() : nullptr;
}

platform::Label* SubCategoryView::downLabel(int n) const
{
    return n >= 1 && n <= kFeaturedCount ? downLabels_[n - 1].get() : nullptr;
}

platform::Label* SubCategoryView::upLabelView2(int n) const
{
    return n >= 1 && n <= kFeaturedCount ? upLabelsView2_[n - 1].get() : nullptr;
}

platform::Label* SubCategoryView::downLabelView2(int n) const
{
    return n >= 1 && n <= kFeaturedCount ? downLabelsView2_[n - 1].get() : nullptr;
}

// --- The carousel ----------------------------------------------------------------------

int SubCategoryView::numberOfPages() { return static_cast<int>(arraySlider_.size()); }

std::shared_ptr<View> SubCategoryView::pageAtIndex(int index)
{
    auto page = View::create<platform::RemoteImageView>(kSlidePictureFrame, platform::Image::named(kSlidePlaceholder));
    int count = numberOfPages();
    if (index < 0 || index >= count)
        return page;  // an empty page rather than a slide that is not there
    page->setImageURL(textOf(arraySlider_[static_cast<size_t>(index)], "image").value_or(""));
    // Asked for previous, current and next in turn, so the caption left is the current slide's.
    size_t captioned = index == 0 ? static_cast<size_t>(count - 1) : static_cast<size_t>(index - 1);
    // With five slides and slide 0 current, the requests are 4, 0, 1 and set the captions of 3, 4,
    // 0 in turn, so slide 0's stays. Asking in another order would leave the wrong caption.
    if (lunboScrollView_)
        lunboScrollView_->titleLabel()->setText(textOf(arraySlider_[captioned], "intro").value_or(""));
    return page;
}

void SubCategoryView::didClickPage(CycleScrollView&, int index)
{
    if (index < 0 || index >= numberOfPages())
        return;
    // A copy, so the slide stays the same even if arraySlider_ is replaced while the tap is
    // handled.
    const json slide = arraySlider_[static_cast<size_t>(index)];

    // The record goes out first, whatever becomes of it; the one before is
    // given up. A slide without a readable id has nothing to record.
    if (auto slideId = recordIdOf(slide, "slide_id")) {
        if (slideClickInterface_)
            slideClickInterface_->setDelegate({});
        slideClickInterface_ = std::make_shared<SlideClickInterface>();
        slideClickInterface_->setDelegate(weakAs<SlideClickInterfaceDelegate>());
        slideClickInterface_->commitSlideClickWithSlideId(*slideId);
    }

    // A missing type equals nothing and so goes on to the link. A magazine slide without a
    // readable id opens nothing, even if it has a link.
    if (textOf(slide, "type") == kSlideTypeMagazine) {
        if (auto magID = idOf(slide, "id"))
            openIssue(*magID);
    } else if (auto link = textOf(slide, "link")) {
        push(platform::ViewController::create<WebViewController>("WebViewController", *link));
    }
}

void SubCategoryView::scheduleScrollTimer()
{
    // One chain of steps, however often the reply comes.
    platform::RunLoop::main().cancelPerformRequests(this);
    if (autoAdvanceStopped_)
        return;
    // Held weakly inside the step, so a waiting step does not keep the page alive; if the page has
    // gone, it does nothing.
    std::weak_ptr<SubCategoryView> weak = sharedAs<SubCategoryView>();
    platform::RunLoop::main().performAfter(kAutoAdvancePeriod, sharedAs<SubCategoryView>(), [weak] {
        if (auto self = weak.lock())
            self->scrollTimer();
    });
}

void SubCategoryView::scrollTimer()
{
    platform::RunLoop::main().cancelPerformRequests(this);
    if (autoAdvanceStopped_)
        return;
    // Without slides nothing moves, but the next step is still scheduled.
    if (lunboScrollView_ && numberOfPages() > 0) {
        const auto& pages = lunboScrollView_->scrollView();
        // One page width to the right of the present offset, animated: from 308 with a width of
        // 308 it goes to 616.
        pages->setContentOffset({pages->contentOffset().x + pages->frame().width(), 0}, true);
    }
    scheduleScrollTimer();
}

void SubCategoryView::stopAutoAdvance()
{
    // Nothing sets this back, so a later reply fills the carousel but does not start it moving
    // again.
    autoAdvanceStopped_ = true;
    platform::RunLoop::main().cancelPerformRequests(this);
}

// --- Featured magazines and the advertisement ------------------------------------------

void SubCategoryView::featuredClicked(int k)
{
    // k counts from 1 like the buttons: with two entries, button 3 does nothing.
    if (k < 1 || static_cast<size_t>(k) > arrayMiddle_.size())
        return;
    if (auto magID = idOf(element(arrayMiddle_, static_cast<size_t>(k - 1)), "id"))
        openIssue(*magID);
}

void SubCategoryView::imageBackButton()
{
    if (!dictionaryDetail_.is_object())
        return;  // no reply yet, or a failed one
    const json ad = dictionaryDetail_;
    // As for slides: recorded first, and only with a readable id.
    if (auto aid = recordIdOf(ad, "aid")) {
        if (adClickInterface_)
            adClickInterface_->setDelegate({});
        adClickInterface_ = std::make_shared<AdClickInterface>();
        adClickInterface_->setDelegate(weakAs<AdClickInterfaceDelegate>());
        adClickInterface_->commitAdClickWithAid(*aid);
    }

    // The type decides how "target" is read: a text to open for an advertisement, otherwise an
    // issue id. A missing type takes the second way.
    if (textOf(ad, "type") == kAdTypeAdvertise) {
        if (auto target = textOf(ad, "target"))
            platform::UrlOpener::open(*target);
    } else if (auto magID = idOf(ad, "target")) {
        openIssue(*magID);
    }
}

// --- Opening ---------------------------------------------------------------------------

void SubCategoryView::openIssue(uint32_t magID)
{
    // The delegate may take the page off the screen.
    auto protector = sharedAs<SubCategoryView>();
    if (auto delegate = delegate_.lock())
        delegate->changeViewControllerWithMagID(magID);
}

void SubCategoryView::push(const std::shared_ptr<platform::ViewController>& screen)
{
    // Web pages are pushed here directly, while issues go through the delegate. Without a main
    // navigation nothing happens.
    if (auto navigation = AppDelegate::mainNavigation())
        navigation->pushViewController(screen, true);
}
