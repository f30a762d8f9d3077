#pragma once

#include "platform/ui/TableViewCell.h"
#include "service/AppRecommendModel.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class Label;
class RemoteImageView;
}  // namespace platform

class SoftwareDownloadRecordInterface;

// A row of the recommended apps, loaded from the interface file
// "ApplicationCell" (its first object; reuse identifier "cellIdentifier", 62
// points high): the app's icon, name and short description and a download
// button. The button records the download on the catalogue server and opens
// the app's link outside the application, when the link is a web address.
class ApplicationCell : public platform::TableViewCell {
public:
    using Model = std::shared_ptr<AppRecommendModel>;

    static constexpr const char* InterfaceName = "ApplicationCell";
    static constexpr const char* ReuseIdentifier = "cellIdentifier";
    static constexpr double RowHeight = 62;

    const Model& nm() const { return nm_; }
    // Keeps the app and shows it; none hides the icon and the texts.
    void setNm(Model model);
    // The download button's action.
    void buttonAction(platform::Button& sender);
    // The last download record sent, while its call lasts: the record keeps
    // itself alive until then, the cell does not.
    std::weak_ptr<SoftwareDownloadRecordInterface> lastRecord() const { return lastRecord_; }

    // Only an absolute http or https address with a host is opened: a link
    // from the server must not reach other programs of the desktop.
    static bool isOpenableAppLink(const std::string& link);

    void connectInterface(platform::InterfaceConnections& connections) override;

    std::shared_ptr<platform::RemoteImageView> appImageview;
    std::shared_ptr<platform::Label> titleLable;
    std::shared_ptr<platform::Label> intrLable;
    std::shared_ptr<platform::Button> downBtn;

private:
    Model nm_;
    std::weak_ptr<SoftwareDownloadRecordInterface> lastRecord_;
};
