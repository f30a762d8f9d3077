#pragma once

#include "platform/core/NotificationCenter.h"
#include "store/MagezineSaveModel.h"
#include "tests/support/AppTestSupport.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class BookShelfViewCell;
class DownLoadInformView;
class MyBookShelfView;

namespace shelftest {

using Model = std::shared_ptr<MagezineSaveModel>;

// The notifications the shelf and the download controls post and observe, in order.
class NoteLog {
public:
    NoteLog();
    std::vector<std::string> names;
    int count(const std::string& name) const;

private:
    std::vector<platform::Subscription> subscriptions_;
};

// The app launched against the sample server, with helpers to put issues on
// the shelf and to mount the bookshelf page in the main screen.
class ShelfTest : public testsupport::AppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // An issue of the sample catalogue as a screen builds it (state 4, not on the shelf).
    Model catalogueIssue(unsigned sid, const std::string& name) const;
    // Puts the issue on the shelf in that state and answers its stored row.
    Model shelve(unsigned sid, uint32_t state, double percent = 0, int readState = 0,
        std::optional<double> opened = std::nullopt);
    Model row(unsigned sid) const;

    // The main screen's view, under the navigation bar.
    platform::View& mainScreenView();
    // The bookshelf page loaded from its file and laid into the main screen at (0, 0, 320, 420).
    std::shared_ptr<MyBookShelfView> mountShelf();
    // The shelf's rows on screen, top first (the header's row not included).
    std::vector<BookShelfViewCell*> shelfCells();
    // The window point at the middle of a slot's cover.
    static platform::Point slotPoint(const BookShelfViewCell& cell, int slot);
    // The download overlays lying on the navigation controller's view, bottom first.
    std::vector<std::shared_ptr<DownLoadInformView>> overlays();

    std::unique_ptr<NoteLog> notes_;
    std::shared_ptr<MyBookShelfView> shelf_;
};

// Whether two pictures have the same size and pixels.
bool samePicture(const platform::Image* a, const platform::Image* b);
// The bundle's picture "name.png" read from its file.
std::shared_ptr<platform::Image> bundlePicture(const std::string& name);

}  // namespace shelftest
