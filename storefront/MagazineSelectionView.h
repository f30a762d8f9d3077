#pragma once

#include "platform/core/Clock.h"
#include "platform/ui/ScrollView.h"
#include "service/IndexRecommendsInterface.h"
#include "service/IndexSlideInterface.h"
#include "service/IndexSlideModel.h"
#include "service/SlideClickInterface.h"
#include "storefront/CycleScrollView.h"
#include "storefront/MagazineCoverView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class ViewController;
}  // namespace platform

// The home page: the catalogue's slides in a carousel that advances every
// five seconds, the buttons to the ranking and the new issues, and the
// recommended covers three to a row. Loaded as the first object of the
// interface file "MagazineSelectionView"; loading it sends the two catalogue
// calls and starts the auto-advance, which runs until the page is destroyed.
// A slide tap is recorded on the server, then opens the detail (type
// "magazine") or the slide's link in the in-app web page; a cover opens the
// issue's detail.
class MagazineSelectionView : public platform::ScrollView,
                              public IndexRecommendsInterfaceDelegate,
                              public IndexSlideInterfaceDelegate,
                              public SlideClickInterfaceDelegate,
                              public CycleScrollViewDatasource,
                              public CycleScrollViewDelegate,
                              public MagazineCoverViewDelegate {
public:
    static constexpr platform::TimeInterval kAutoAdvancePeriod = 5.0;
    static constexpr int kCoversPerRow = 3;
    static constexpr const char* kSlideTypeMagazine = "magazine";
    static constexpr const char* kCoverInterface = "MagazineCoverView";
    // Where the slides lie: the bordered container, the carousel inside it
    // and each slide picture (carousel coordinates). W is the page's width.
    static constexpr double kContainerX = 3, kContainerY = 4, kContainerInsetWidth = 6, kContainerHeight = 136;
    static constexpr double kCarouselX = 3, kCarouselInsetWidth = 12, kCarouselHeight = 132;
    static constexpr platform::Rect kSlidePictureFrame{0, 3, 308, 130};
    // The first row of covers starts this far plus one cover's height down
    // the page, under the slides and the buttons.
    static constexpr double kGridTopMargin = 75;
    // Without covers the content still holds the slides.
    static constexpr double kSlideAreaBottom = kContainerY + kContainerHeight + kContainerY;
    static platform::Color borderColor();

    ~MagazineSelectionView() override;
    void awakeFromNib() override;
    void connectInterface(platform::InterfaceConnections& connections) override;

    // The catalogue's answers.
    void getIndexSlidePictureSuccessed(const std::vector<std::shared_ptr<IndexSlideModel>>& slides) override;
    void getIndexSlidePictureFailed(const std::optional<std::string>& errorCode) override;
    void getIndexRecommendsSuccessed(const std::vector<std::shared_ptr<IndexSlideModel>>& recommends) override;
    void getIndexRecommendsFailed(const std::optional<std::string>& errorCode) override;
    void commitSlideClickSuccessed() override {}
    void commitSlideClickFailed() override {}

    // Lays out the recommended covers and sizes the content to the last row.
    void initPic();
    // One auto-advance step; schedules the next.
    void scrollTimer();

    // The carousel's datasource and delegate.
    int numberOfPages() override;
    std::shared_ptr<platform::View> pageAtIndex(int index) override;
    void didClickPage(CycleScrollView& csView, int index) override;

    void tapMagazineCover(uint32_t magId) override;
    // The buttons of the interface file.
    void topBtnAction(platform::Button& sender);
    void newPubsAction(platform::Button& sender);

    const std::shared_ptr<CycleScrollView>& lunboScrollView() const { return lunboScrollView_; }
    const std::vector<std::shared_ptr<IndexSlideModel>>& arraySlider() const { return arraySlider_; }
    const std::vector<std::shared_ptr<IndexSlideModel>>& arrayRecommender() const { return arrayRecommender_; }
    const std::shared_ptr<IndexSlideInterface>& indexSlideInterface() const { return indexSlideInterface_; }
    const std::shared_ptr<IndexRecommendsInterface>& recommenderInterface() const { return recommenderInterface_; }
    const std::shared_ptr<SlideClickInterface>& slideClickInterface() const { return slideClickInterface_; }

private:
    void scheduleScrollTimer();
    static void push(const std::shared_ptr<platform::ViewController>& screen);
    static void pushMagazineDetail(uint32_t magId);

    std::shared_ptr<CycleScrollView> lunboScrollView_;
    std::vector<std::shared_ptr<IndexSlideModel>> arraySlider_;
    std::vector<std::shared_ptr<IndexSlideModel>> arrayRecommender_;
    std::shared_ptr<IndexSlideInterface> indexSlideInterface_;
    std::shared_ptr<IndexRecommendsInterface> recommenderInterface_;
    std::shared_ptr<SlideClickInterface> slideClickInterface_;
    bool coversBuilt_ = false;
};
