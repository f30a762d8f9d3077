#pragma once

#include "service/BarCodeSearchInterface.h"
#include "storefront/IssueListViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class View;
}

// The issues of the title a scanned barcode names, under the bar "条码扫描":
// the same list as a title's issue list, fed by the barcode search. When
// the search finds nothing (or cannot be made) the remind view says so over
// the list; the next answer hides it. The layout is the interface file
// "BarSearchDetailViewController".
// Made with ViewController::create<BarSearchDetailViewController>("BarSearchDetailViewController", searchString).
class BarSearchDetailViewController : public IssueListViewController, public BarCodeSearchInterfaceDelegate {
public:
    static constexpr const char* InterfaceName = "BarSearchDetailViewController";
    static constexpr const char* Title = "条码扫描";

    explicit BarSearchDetailViewController(const std::string& searchString);
    // Clears the page call's delegate.
    ~BarSearchDetailViewController() override;

    const std::string& searchString() const { return searchString_; }
    const std::shared_ptr<BarCodeSearchInterface>& mMagazinesInterface() const { return mMagazinesInterface_; }
    const std::shared_ptr<platform::View>& remindView() const { return remindView_; }

    void connectInterface(platform::InterfaceConnections& connections) override;
    void viewDidLoad() override;

    void getBarBookSucceed(const std::shared_ptr<MagezineDetailModel>& magazines, uint32_t totalCount,
        uint32_t pageNum) override;
    void getBarBookFailed(const std::optional<std::string>& errorCode) override;

protected:
    void requestPage(int page) override;

private:
    std::string searchString_;
    std::shared_ptr<BarCodeSearchInterface> mMagazinesInterface_;
    std::shared_ptr<platform::View> remindView_;
};
