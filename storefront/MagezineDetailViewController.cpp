/*
 * Shows one issue and keeps the screen in step with the catalogue's answer and the downloads.
 * Loading the view subscribes to the download notifications, sends the detail call, fits the
 * layout to the screen and only then notes where the series mark lies. The answer fills the labels
 * and pictures and rebuilds the grid from the parsed series, whose indexes the buttons carry as
 * tags so that a tap finds its entry. Neither fold keeps a flag: both read the current frame
 * height to decide which way to go.
 */
#include "storefront/MagezineDetailViewController.h"

#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/media/RemoteImageView.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "service/CatalogueReply.h"
#include "storefront/CustomButton.h"
#include "storefront/IntroductionFold.h"
#include "storefront/IssueDownloadModel.h"

using platform::Rect;
using platform::View;

MagezineDetailViewController::MagezineDetailViewController(uint32_t magId)
    : magId_(magId)
{
}

MagezineDetailViewController::~MagezineDetailViewController()
{
    // The request exists only once viewDidLoad has run, so a screen destroyed before that has
    // nothing to detach.
    if (mMagazineDetailInterface_)
        mMagazineDetailInterface_->setDelegate({});
}

// Binds the interface file's objects and the series button's action by name, so these strings must
// match the file. The methods below test each outlet for null before they use it.
void MagezineDetailViewController::connectInterface(platform::InterfaceConnections& c)
{
    ViewController::connectInterface(c);
    c.outlet("titleLabel", titleLabel_);
    c.outlet("dateLabel", dateLabel_);
    c.outlet("viewCoverImageView", viewCoverImageView_);
    c.outlet("viewDetailImageView", viewDetailImageView_);
    c.outlet("magezineIntro", magezineIntro_);
    c.outlet("introExpensiveBtn", introExpensiveBtn_);
    c.outlet("seriesViewGroup", seriesViewGroup_);
    c.outlet("seriesExpensiveBtn", seriesExpensiveBtn_);
    c.outlet("seriesTitleLabel", seriesTitleLabel_);
    c.outlet("myScrollView", myScrollView_);
    c.outlet("downReadButton", downReadButton_);
    c.action("seriesExpensiveBtnAction", &MagezineDetailViewController::seriesExpensiveBtnAction);
}

void MagezineDetailViewController::viewDidLoad()
{
    ViewController::viewDidLoad();

    // The observers hold the screen weakly. A strong pointer would keep it alive for as long as
    // they are registered, and they are released only with the screen.
    std::weak_ptr<MagezineDetailViewController> weak = sharedAs<MagezineDetailViewController>();
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : DownloadNotifications) {
        observations_.push_back(center.addObserver(name, [weak](const platform::Notification&) {
            if (auto self = weak.lock())
                self->initMageZineMode();
        }));
    }

    setSubDetailViewNavigationBar(Title);

    mMagazineDetailInterface_ = std::make_shared<MagazineDetailInterface>();
    mMagazineDetailInterface_->setDelegate(weakAs<MagazineDetailInterfaceDelegate>());
    mMagazineDetailInterface_->getMagezineDetailWithMagid(static_cast<int32_t>(magId_));

    // Must come before the mark's position is read below, since on a tall screen it moves the
    // views under the picture.
    fitTallScreen();
    const auto& root = view();
    // The starting content size is one full view; seriesExpensiveBtnAction replaces it whenever
    // the grid folds or unfolds.
    if (myScrollView_)
        myScrollView_->setContentSize(root->frame().size);
    if (seriesExpensiveBtn_)
        seriesMarkY_ = seriesExpensiveBtn_->frame().y();

    tapGr_ = std::make_shared<platform::TapGestureRecognizer>();
    tapGr_->addTarget(sharedAs<MagezineDetailViewController>(), &MagezineDetailViewController::viewTapped);
    // Touches still reach the buttons and other views under the finger, as this recogniser covers
    // the whole view. Its delegate method limits it to the introduction's band.
    tapGr_->setCancelsTouchesInView(false);
    tapGr_->setDelegate(weakAs<platform::GestureRecognizerDelegate>());
    root->addGestureRecognizer(tapGr_);
}

void MagezineDetailViewController::fitTallScreen()
{
    // Screens up to 480 high keep the layout of the file.
    if (platform::Screen::main().height() <= kShortScreenHeight || !viewDetailImageView_)
        return;
    View* page = viewDetailImageView_->superview();
    if (!page)
        return;
    Rect picture = viewDetailImageView_->frame();
    // Only the picture's siblings are considered. Those starting below its top move by 270 - 233 =
    // 37, so a view at y 233 lands at 270; those level with its top or above stay where they are.
    for (const auto& view : page->subviews()) {
        if (view == viewDetailImageView_ || view->frame().y() <= picture.y())
            continue;
        Rect frame = view->frame();
        frame.origin.y += kTallScreenShift;
        view->setFrame(frame);
    }
    // The picture keeps its top and grows by the same 37, so the distance from its bottom edge to
    // the views moved down is unchanged.
    picture.size.height += kTallScreenShift;
    viewDetailImageView_->setFrame(picture);
}

// --- The detail --------------------------------------------------------------

void MagezineDetailViewController::getMagazineDetailSuccessed(const std::shared_ptr<MagezineDetailModel>& detail)
{
    // An empty answer leaves the screen as it was, including any detail already shown.
    if (!detail)
        return;
    magezineDeatilModel_ = detail;
    initView();
}

void MagezineDetailViewController::getMagazineDetailFailed(const std::optional<std::string>&) {}

void MagezineDetailViewController::initView()
{
    // Runs before the check for a detail, so the download button gets a model even when there is
    // none.
    initMageZineMode();
    if (!magezineDeatilModel_)
        return;
    const MagezineDetailModel& detail = *magezineDeatilModel_;
    if (titleLabel_)
        titleLabel_->setText(detail.name.value_or(""));
    if (dateLabel_)
        dateLabel_->setText(detail.period.value_or(""));
    if (viewCoverImageView_)
        viewCoverImageView_->setImageURL(detail.imageCover.value_or(""));
    if (viewDetailImageView_)
        viewDetailImageView_->setImageURL(detail.imageDetail.value_or(""));
    if (magezineIntro_)
        magezineIntro_->setText(detail.intro.value_or(""));

    // Entries and buttons are replaced together; a tag from an old grid would otherwise point into
    // the new list.
    series_ = seriesEntries(detail.series);
    buildSeriesButtons();
}

void MagezineDetailViewController::buildSeriesButtons()
{
    // Takes the previous grid down first, so that a second answer does not stack new buttons on
    // old ones. If the new list is empty, the grid is left without buttons.
    for (const auto& button : seriesButtons_)
        button->removeFromSuperview();
    seriesButtons_.clear();
    if (series_.empty() || !seriesViewGroup_)
        return;

    auto self = sharedAs<MagezineDetailViewController>();
    auto background = platform::Image::named(std::string(kSeriesButtonPicture) + ".png");
    for (size_t i = 0; i < series_.size(); ++i) {
        int index = static_cast<int>(i);
        // Four buttons to a row, with 4 points between neighbours both ways. Index 5 is column 1
        // of row 1, at x = 74 and y = 24.
        auto button = View::create<platform::Button>({kSeriesPitchX * (index % kSeriesColumns),
            kSeriesPitchY * (index / kSeriesColumns), kSeriesButtonWidth, kSeriesButtonHeight});
        button->titleLabel()->setFont(platform::Font::systemFont(kSeriesFontSize));
        // A long period ("2013年第12期") shrinks a little rather than leave the button.
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        button->titleLabel()->setMinimumFontSize(kSeriesSmallestFontSize);
        button->setContentEdgeInsets({0, kSeriesTitleInset, 0, kSeriesTitleInset});
        button->setTitleColor(platform::Color::rgb255(47, 47, 47));
        button->setBackgroundImage(background);
        button->setTitle(series_[i].period);
        // The tag is the index into series_, which seriesTapAction uses to look up the issue.
        button->setTag(index);
        button->setUserInteractionEnabled(true);
        // Each button has a recogniser of its own, because seriesTapAction learns which button was
        // touched from the recogniser's view.
        auto tap = std::make_shared<platform::TapGestureRecognizer>();
        tap->addTarget(self, &MagezineDetailViewController::seriesTapAction);
        button->addGestureRecognizer(tap);
        seriesViewGroup_->addSubview(button);
        seriesButtons_.push_back(button);
    }

    // Only the first row shows, with the mark under it.
    Rect group = seriesViewGroup_->frame();
    // A height of 20 shows exactly row 0. Row 1 starts at 24 and is hidden only because the group
    // clips its contents.
    group.size.height = kFoldedSeriesHeight;
    seriesViewGroup_->setFrame(group);
    seriesViewGroup_->setClipsToBounds(true);
    if (seriesExpensiveBtn_) {
        Rect mark = seriesExpensiveBtn_->frame();
        // Counted from the remembered position, not the current frame, so that rebuilding does not
        // push the mark further down. A mark that the file put at 300 goes to 320 every time,
        // where adding to its frame would give 340 on the second build.
        mark.origin.y = seriesMarkY_.value_or(mark.y()) + kFoldedSeriesHeight;
        seriesExpensiveBtn_->setFrame(mark);
        seriesExpensiveBtn_->setHidden(false);
    }
    if (seriesTitleLabel_)
        seriesTitleLabel_->setHidden(false);
}

std::vector<MagezineDetailViewController::SeriesEntry> MagezineDetailViewController::seriesEntries(
    const nlohmann::json& series)
{
    std::vector<SeriesEntry> entries;
    if (!series.is_array())
        return entries;
    for (const auto& element : series) {
        // An entry that is not an object keeps its place (the buttons' tags
        // count entries) and opens nothing.
        SeriesEntry entry;
        if (element.is_object()) {
            // A missing or unreadable id becomes 0, which seriesTapAction takes as nothing to
            // open. A period that is not a string leaves the button's title empty.
            if (auto id = element.find("id"); id != element.end())
                entry.id = cataloguereply::integerFromJson(*id).value_or(0);
            if (auto period = element.find("period"); period != element.end() && period->is_string())
                entry.period = period->get<std::string>();
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

int MagezineDetailViewController::seriesRows(size_t count)
{
    // Rounds up to whole rows: 4 buttons take 1 row, 5 take 2, and 0 take none.
    return static_cast<int>(count / kSeriesColumns + (count % kSeriesColumns != 0 ? 1 : 0));
}

// --- The download/read button --------------------------------------------------

void MagezineDetailViewController::initMageZineMode()
{
    // A notification may arrive before the detail does. The issue's fields are then left at their
    // defaults and magId_ alone identifies it.
    IssueDownloadModel::Issue issue;
    if (magezineDeatilModel_) {
        issue.sid = magezineDeatilModel_->sid;
        issue.name = magezineDeatilModel_->name;
        issue.fileUrl = magezineDeatilModel_->downLoadUrl;
        issue.logoPath = magezineDeatilModel_->imageCover;
    }
    magSaveModel_ = IssueDownloadModel::make(issue, magId_);
    if (downReadButton_)
        IssueDownloadModel::show(*downReadButton_, magSaveModel_);
}

// --- The introduction ---------------------------------------------------------

MagezineDetailViewController::Band MagezineDetailViewController::introductionBand()
{
    // A height of exactly 480 still counts as short, the same test as in fitTallScreen, so the
    // band and the layout always agree.
    return platform::Screen::main().height() <= kShortScreenHeight ? kShortScreenBand : kTallScreenBand;
}

bool MagezineDetailViewController::gestureRecognizerShouldReceiveTouch(
    platform::GestureRecognizer&, const platform::Touch& touch)
{
    // Asking view() for a view that is not loaded would load it, so the touch is refused first.
    if (!isViewLoaded())
        return false;
    // Measured in the screen's own view, not in the scroll view's content. On a short screen a
    // touch at y 303 is accepted and one at 304 is not.
    double y = touch.locationInView(view().get()).y;
    Band band = introductionBand();
    return y >= band.top && y <= band.bottom;
}

void MagezineDetailViewController::viewTapped(platform::TapGestureRecognizer&)
{
    if (!magezineDeatilModel_ || magezineDeatilModel_->intro.value_or("").empty())
        return;
    if (!magezineIntro_ || !introExpensiveBtn_)
        return;
    // The direction and the target height are both worked out before the animation, which changes
    // the very height they are read from.
    bool unfolding = !IntroductionFold::folds(magezineIntro_->frame().height());
    double height = IntroductionFold::heightAfterTap(*magezineIntro_, magezineIntro_->frame().height());
    auto label = magezineIntro_;
    auto mark = introExpensiveBtn_;
    // The first block refers to local variables, so it has to run before this call returns. The
    // completion may run later, even after the screen is gone, and therefore holds its own copy of
    // the mark.
    View::animate(IntroductionFold::kDuration, 0, platform::AnimationOptionNone,
        [&] { IntroductionFold::place(*label, *mark, height); },
        [mark, unfolding](bool) { IntroductionFold::showMark(*mark, unfolding); });
}

// --- The title's other issues ---------------------------------------------------

void MagezineDetailViewController::seriesExpensiveBtnAction(platform::Button&)
{
    if (series_.empty() || !seriesViewGroup_ || !seriesExpensiveBtn_)
        return;
    auto group = seriesViewGroup_;
    auto mark = seriesExpensiveBtn_;
    // A folded grid is 20 high and a single unfolded row is 24, so the comparison tells the two
    // states apart even with one row.
    bool folding = group->frame().height() > kFoldedSeriesHeight;
    double rowsHeight = seriesRows(series_.size()) * kSeriesPitchY;
    View::animate(kSeriesFoldDuration, 0, platform::AnimationOptionNone,
        [&] {
            Rect groupFrame = group->frame();
            groupFrame.size.height = folding ? kFoldedSeriesHeight : rowsHeight;
            group->setFrame(groupFrame);
            Rect markFrame = mark->frame();
            // The mark follows the grid's lower edge. Six issues make two rows, so unfolding gives
            // a height of 48 and puts the mark 48 below the grid's top; folding brings it back to
            // 24 below.
            markFrame.origin.y = groupFrame.y() + (folding ? kSeriesMarkBelowFoldedGroup : rowsHeight);
            mark->setFrame(markFrame);
            // The content is made to end 20 below the mark, so the page can be scrolled to the
            // last row when unfolded and has no empty stretch when folded.
            if (myScrollView_)
                myScrollView_->setContentSize({view()->frame().width(), markFrame.maxY() + kContentBottomMargin});
        },
        [mark, folding](bool) {
            // The picture changes once the movement has ended, to the mark for the state just
            // reached.
            mark->setImage(platform::Image::named(folding ? kSeriesFoldedMark : kSeriesUnfoldedMark));
        });
}

void MagezineDetailViewController::seriesTapAction(platform::TapGestureRecognizer& recognizer)
{
    View* button = recognizer.view();
    // The tag is checked against the current list before it serves as an index; a negative one
    // would turn into a huge number in the cast.
    if (!button || button->tag() < 0 || static_cast<size_t>(button->tag()) >= series_.size())
        return;
    uint32_t id = series_[static_cast<size_t>(button->tag())].id;
    auto navigation = navigationController();
    if (id == 0 || !navigation)
        return;
    // The new screen fetches its own detail by this id, and the present one stays beneath it to
    // return to.
    navigation->pushViewController(
        ViewController::create<MagezineDetailViewController>(InterfaceName, id), true);
}
