#pragma once

#include "service/MagazinesInterface.h"
#include "storefront/IssueListViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The issues of a magazine title under the title's name: the current issue
// in the header row, the back issues below it, paged. Failed calls are
// silent: the list keeps what it shows. The layout is the interface file
// "MagazineDetailListViewController".
// Made with ViewController::create<MagazineDetailListViewController>("MagazineDetailListViewController", magId, headTitle).
class MagazineDetailListViewController : public IssueListViewController, public MagazinesInterfaceDelegate {
public:
    static constexpr const char* InterfaceName = "MagazineDetailListViewController";

    MagazineDetailListViewController(uint32_t magId, const std::string& headTitle);
    // Clears the page call's delegate.
    ~MagazineDetailListViewController() override;

    uint32_t magId() const { return magId_; }
    const std::string& headTitle() const { return titleString_; }
    const std::string& titleString() const { return titleString_; }
    const std::shared_ptr<MagazinesInterface>& mMagazinesInterface() const { return mMagazinesInterface_; }

    void viewDidLoad() override;

    void getMagazinesSuccess(const std::shared_ptr<MagezineDetailModel>& magazines, uint32_t totalCount,
        uint32_t pageNum) override;
    void getMagazinesFailed(const std::optional<std::string>& errorCode) override;

protected:
    void requestPage(int page) override;

private:
    uint32_t magId_{};
    std::string titleString_;
    std::shared_ptr<MagazinesInterface> mMagazinesInterface_;
};
