#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/View.h"
#include "service/AdClickInterface.h"
#include "service/McategoryRecommendsInterface.h"
#include "service/SlideClickInterface.h"
#include "storefront/CycleScrollView.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Label;
class RemoteImageView;
class ViewController;
}  // namespace platform

// Told when an issue is chosen on the recommendations page.
class SubCategoryViewDelegate {
public:
    virtual ~SubCategoryViewDelegate() = default;
    virtual void changeViewControllerWithMagID(uint32_t magID) = 0;
};

// The recommendations of a main category, the first page of the category
// screen: a carousel of slides that advances every five seconds, four
// featured magazines (laid out for the 3.5-inch or the 4-inch screen) and an
// advertisement picture. Loaded as the first object of the interface file
// "SubCategoryView"; setting the category sends the call, whose reply
// builds the carousel and fills the rest.
//
// A slide tap is recorded on the server, then opens its issue (type
// "magazine") or its link in the in-app web page; a featured magazine opens
// its issue; an advertisement tap is recorded, then opens its target
// outside the app (type "advertise") or the issue it names. Issues open
// through the delegate. Values of the wrong JSON type are treated as
// missing: what needs them does nothing. The auto-advance holds the page
// only weakly and ends with it, or with stopAutoAdvance().
class SubCategoryView : public platform::View,
                        public CycleScrollViewDatasource,
                        public CycleScrollViewDelegate,
                        public McategoryRecommendsInterfaceDelegate,
                        public SlideClickInterfaceDelegate,
                        public AdClickInterfaceDelegate {
public:
    static constexpr const char* InterfaceName = "SubCategoryView";
    static constexpr platform::TimeInterval kAutoAdvancePeriod = 5.0;
    static constexpr int kFeaturedCount = 4;
    static constexpr const char* kSlideTypeMagazine = "magazine";
    static constexpr const char* kAdTypeAdvertise = "advertise";
    // The carousel in its bordered container; W is the page's width.
    static constexpr platform::Rect kCarouselFrame{3, 2, 308, 132};
    static constexpr double kContainerX = 3, kContainerY = 2, kContainerInsetWidth = 6, kContainerHeight = 136;
    static constexpr platform::Rect kSlidePictureFrame{0, 0, 308, 130};
    static platform::Color borderColor();

    // The 4-inch layout is for a screen whose current mode is exactly 640 x 1136 pixels.
    static bool isFourInchScreen();

    ~SubCategoryView() override;
    // Chooses the featured layout for the screen.
    void awakeFromNib() override;
    void connectInterface(platform::InterfaceConnections& connections) override;

    std::shared_ptr<SubCategoryViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SubCategoryViewDelegate> delegate) { delegate_ = std::move(delegate); }

    uint32_t categoryID() const { return categoryID_; }
    // Stores the id and sends the call.
    void setCategoryID(uint32_t categoryID);

    // Moves the layout of one screen size into view and the other aside.
    void chooseLayout(bool fourInch);

    void getMcategoryRecommendsSuccessed(const std::shared_ptr<McategoryRecommendsModel>& recommends) override;
    void getMcategoryRecommendsFailed(const std::optional<std::string>& errorCode) override;
    void commitSlideClickSuccessed() override {}
    void commitSlideClickFailed() override {}
    void commitAdClickSuccessed() override {}
    void commitAdClickFailed() override {}

    // The carousel's datasource and delegate.
    int numberOfPages() override;
    std::shared_ptr<platform::View> pageAtIndex(int index) override;
    void didClickPage(CycleScrollView& csView, int index) override;

    // One auto-advance step; schedules the next.
    void scrollTimer();
    // No further steps.
    void stopAutoAdvance();

    // The taps of the interface file.
    void button1Clicked() { featuredClicked(1); }
    void button2Clicked() { featuredClicked(2); }
    void button3Clicked() { featuredClicked(3); }
    void button4Clicked() { featuredClicked(4); }
    void imageBackButton();

    const std::shared_ptr<CycleScrollView>& lunboScrollView() const { return lunboScrollView_; }
    const std::shared_ptr<McategoryRecommendsInterface>& mCategoryRecommend() const { return mCategoryRecommend_; }
    const std::shared_ptr<SlideClickInterface>& slideClickInterface() const { return slideClickInterface_; }
    const std::shared_ptr<AdClickInterface>& adClickInterface() const { return adClickInterface_; }
    const nlohmann::json& arraySlider() const { return arraySlider_; }
    const nlohmann::json& arrayMiddle() const { return arrayMiddle_; }
    const nlohmann::json& dictionaryDetail() const { return dictionaryDetail_; }
    const std::shared_ptr<platform::View>& middleView1() const { return middleView1_; }
    const std::shared_ptr<platform::View>& middleView2() const { return middleView2_; }
    // Featured block n (1 to 4): its name and period labels in the 3.5-inch
    // layout, and in the 4-inch one.
    platform::Label* upLabel(int n) const;
    platform::Label* downLabel(int n) const;
    platform::Label* upLabelView2(int n) const;
    platform::Label* downLabelView2(int n) const;
    const std::shared_ptr<platform::RemoteImageView>& imageViewDown() const { return imageViewDown_; }

    // Reading the reply: a text, or none for a missing value or another
    // type; an integer from a number or the leading digits of a text.
    static std::optional<std::string> textOf(const nlohmann::json& entry, const char* key);
    static std::optional<uint32_t> idOf(const nlohmann::json& entry, const char* key);
    static std::optional<int32_t> recordIdOf(const nlohmann::json& entry, const char* key);

private:
    void buildCarousel();
    void fillFeatured();
    void scheduleScrollTimer();
    void featuredClicked(int k);
    void openIssue(uint32_t magID);
    static void push(const std::shared_ptr<platform::ViewController>& screen);

    uint32_t categoryID_ = 0;
    std::weak_ptr<SubCategoryViewDelegate> delegate_;
    std::shared_ptr<McategoryRecommendsInterface> mCategoryRecommend_;
    nlohmann::json arraySlider_ = nlohmann::json::array();
    nlohmann::json arrayMiddle_ = nlohmann::json::array();
    nlohmann::json dictionaryDetail_;
    std::shared_ptr<CycleScrollView> lunboScrollView_;
    std::shared_ptr<platform::View> carouselContainer_;
    std::shared_ptr<platform::View> middleView1_, middleView2_;
    std::array<std::shared_ptr<platform::Label>, kFeaturedCount> upLabels_, downLabels_;
    std::array<std::shared_ptr<platform::Label>, kFeaturedCount> upLabelsView2_, downLabelsView2_;
    std::shared_ptr<platform::RemoteImageView> imageViewDown_;
    std::shared_ptr<SlideClickInterface> slideClickInterface_;
    std::shared_ptr<AdClickInterface> adClickInterface_;
    bool autoAdvanceStopped_ = false;
};
