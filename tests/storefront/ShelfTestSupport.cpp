/*
 * Gives the shelf tests a launched app, a log of notifications and a mounted bookshelf page.
 * Issues are written straight into the store through MagezineDao, not through the screens.
 * mountShelf then loads the page, lays it into the first view controller's view and keeps it in
 * shelf_, which shelfCells reads, so it must run before shelfCells can answer anything but an
 * empty list. The free functions compare pictures by pixel and read them from the bundle.
 */
#include "tests/storefront/ShelfTestSupport.h"

#include "platform/core/Sandbox.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "store/MagezineDao.h"
#include "storefront/BookShelfViewCell.h"
#include "storefront/DownLoadInformView.h"
#include "storefront/MyBookShelfView.h"

#include <algorithm>

namespace shelftest {

NoteLog::NoteLog()
{
    for (const char* name : {"downloadStart", "downloadFinished", "downloadFailed", "stopDownLoad", "removeDownLoad",
             "DownloadProcessing", "updateBookShel", "updateFavoriteView", "changeHistoryTable"}) {
        // The handler captures this, so the log must stay at one address; the fixture holds it by
        // unique_ptr. subscriptions_ is declared after names and so is destroyed before the vector
        // the handlers write to.
        subscriptions_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            name, [this](const platform::Notification& note) { names.push_back(note.name); }));
    }
}

int NoteLog::count(const std::string& name) const
{
    return static_cast<int>(std::count(names.begin(), names.end(), name));
}

void ShelfTest::SetUp()
{
    AppTest::SetUp();
    launch();
    // Made after launch(), so the notifications posted during that call are not counted.
    notes_ = std::make_unique<NoteLog>();
}

void ShelfTest::TearDown()
{
    // An alert left up by a failed test must not outlive the window.
    for (auto& alert : platform::AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
    shelf_.reset();
    notes_.reset();
    AppTest::TearDown();
}

Model ShelfTest::catalogueIssue(unsigned sid, const std::string& name) const
{
    auto model = std::make_shared<MagezineSaveModel>();
    model->sid = sid;
    model->name = name;
    // Both addresses follow from the sid: 7 gives /pictures/cover/7.jpg and
    // /pelorareader/package/7.zip.
    model->logoPath = server_->baseUrl() + "/pictures/cover/" + std::to_string(sid) + ".jpg";
    model->fileUrl = server_->baseUrl() + "/pelorareader/package/" + std::to_string(sid) + ".zip";
    model->downloadState = MagezineSaveModel::NotOnShelf;
    return model;
}

Model ShelfTest::shelve(unsigned sid, uint32_t state, double percent, int readState, std::optional<double> opened)
{
    MagezineDao dao;
    dao.addMagezineWithMagezinSaveModel(catalogueIssue(sid, "第" + std::to_string(sid) + "期"));
    // The row goes in as NotOnShelf and is then moved to the wanted state, so the adding has to
    // come first.
    dao.updateTheStateWithSid(sid, state);
    dao.updatePercentDown(percent, static_cast<int>(sid));
    // An opened time of 0 still counts as given, because the optional is tested for presence, not
    // for its value.
    if (opened || readState)
        dao.updateTheStateWithSid(sid, opened, readState);
    return dao.getTheMagezineWithSid(sid);
}

Model ShelfTest::row(unsigned sid) const { return MagezineDao().getTheMagezineWithSid(sid); }

platform::View& ShelfTest::mainScreenView() { return *navigation().viewControllers().front()->view(); }

std::shared_ptr<MyBookShelfView> ShelfTest::mountShelf()
{
    auto loaded = platform::InterfaceFile::load(MyBookShelfView::InterfaceName, navigation().viewControllers().front().get());
    EXPECT_TRUE(loaded) << loaded.error();
    shelf_ = loaded.first<MyBookShelfView>();
    // The expectation above reports a failure but does not stop, so a missing page is answered
    // with null here.
    if (!shelf_)
        return nullptr;
    shelf_->setFrame({0, 0, 320, 420});
    mainScreenView().addSubview(shelf_);
    window().layoutTree();
    return shelf_;
}

std::vector<BookShelfViewCell*> ShelfTest::shelfCells()
{
    window().layoutTree();
    std::vector<BookShelfViewCell*> cells;
    if (!shelf_ || !shelf_->myTable())
        return cells;
    // The pointers do not own their cells, and a visible row of another cell class would give a
    // null entry.
    for (auto& path : shelf_->myTable()->indexPathsForVisibleRows())
        cells.push_back(dynamic_cast<BookShelfViewCell*>(shelf_->myTable()->cellForRowAtIndexPath(path).get()));
    return cells;
}

platform::Point ShelfTest::slotPoint(const BookShelfViewCell& cell, int slot)
{
    // A slot other than 1 or 2 is taken as the third.
    const platform::View* view = slot == 1 ? cell.bookView1.get() : slot == 2 ? cell.bookView2.get() : cell.bookView3.get();
    // The cover's middle: the slot's upper part.
    return view->convertPointToView({view->bounds().width() / 2, 50}, nullptr);
}

std::vector<std::shared_ptr<DownLoadInformView>> ShelfTest::overlays()
{
    std::vector<std::shared_ptr<DownLoadInformView>> found;
    for (auto& view : navigation().view()->subviews())
        if (auto overlay = std::dynamic_pointer_cast<DownLoadInformView>(view))
            found.push_back(overlay);
    return found;
}

bool samePicture(const platform::Image* a, const platform::Image* b)
{
    // Two null pictures count as the same; one null and one picture do not.
    if (!a || !b)
        return a == b;
    // Equal sizes also keep the reads of b below within its bounds.
    if (a->pixelWidth() != b->pixelWidth() || a->pixelHeight() != b->pixelHeight())
        return false;
    for (int y = 0; y < a->pixelHeight(); ++y)
        for (int x = 0; x < a->pixelWidth(); ++x)
            if (a->pixel(x, y) != b->pixel(x, y))
                return false;
    return true;
}

std::shared_ptr<platform::Image> bundlePicture(const std::string& name)
{
    auto path = platform::Bundle::main().pathForResource(name, "png");
    return path ? platform::Image::fromFile(*path) : nullptr;
}

}  // namespace shelftest
