#pragma once

#include "platform/graphics/Geometry.h"
#include "tests/support/AppTestSupport.h"

#include <memory>
#include <string>
#include <vector>

class MainViewController;
class MagazineSelectionView;
class MagezineDetailViewController;
class MagezineSaveModel;

namespace platform {
class Button;
class View;
}  // namespace platform

namespace journey {

// Window points of the app's fixed furniture: the status bar, the bar
// under it with its back, search and "more" buttons, the tab strip.
inline constexpr platform::Point kBackButton{22, 42};
inline constexpr platform::Point kSearchButton{236, 42};
inline constexpr platform::Point kMoreButton{286, 42};
inline constexpr double kPagesTop = 64 + 32;

// The app as a reader meets it: started as the process starts it, against
// the sample catalogue server, and moved only by fingers on the window.
// Every touch goes to a point a reader could touch: a view looked up by
// what it shows is touched at its middle only when it is on screen and
// nothing lies over it there.
//
// shot() keeps a picture of each key step in $PELORA_TEST_ARTIFACTS as
// <journey>-<nn>-<what>.png, the journey being the test's name.
class JourneyTest : public testsupport::AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The launch as the process does it; returns with the launch picture
    // still covering the window (startAndWait lets it slide away).
    void start();
    void startAndWait();
    void waitForLaunchPictureToGo();

    // A picture of the window now, once the pictures on screen have come.
    void shot(const std::string& what);
    // Runs until the remote pictures in view have loaded (or failed).
    void waitForPictures(double seconds = 10);

    // Touches.
    void touch(const platform::View& view);
    void touch(platform::Point point);
    // The view showing exactly `text` that a reader can see; touched at its middle.
    void touchText(const std::string& text);
    void back();
    // A finger across the window, quick enough to fling a pager.
    void swipe(platform::Point from, platform::Point to, double duration = 0.15);
    // Scrolls a list by finger until `done`, a screen at a time.
    bool scrollUntil(const platform::View& list, const std::function<bool()>& done, int most = 20);
    // The "more" menu, then its row.
    void openMoreMenuRow(const std::string& row);

    // Whether a reader can see and touch `view` at its middle.
    bool touchable(const platform::View& view) const;
    static bool takesTouches(const platform::View& view);
    bool drawnBefore(const platform::View& a, const platform::View& b) const;
    platform::View* visibleText(const std::string& text) const;

    std::shared_ptr<MainViewController> mainScreen() const;
    // The page the main screen's pager shows.
    int currentPage() const;
    // Taps the strip's tabs, one neighbour at a time, as far as `page`.
    void goToPage(int page);
    void popToMainScreen();

    std::shared_ptr<MagazineSelectionView> home() const;
    // Touches the home page's recommended cover of that index and waits for its detail.
    std::shared_ptr<MagezineDetailViewController> openCoverDetail(size_t index = 0);
    // Touches the detail's download button and waits until the issue is on the shelf, unpacked.
    void downloadAndWait(const MagezineDetailViewController& detail);

    // The shelf row of an issue, read from the store.
    std::shared_ptr<MagezineSaveModel> shelfRow(unsigned sid) const;
    uint32_t downloadState(unsigned sid) const;
    double downloadPercent(unsigned sid) const;
    // The issue package as the server hands it out.
    std::string packageBytes(unsigned sid);
    std::string packageFile(unsigned sid) const;

    std::string journey_;
    int shots_ = 0;
};

}  // namespace journey
