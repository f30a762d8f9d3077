#pragma once

#include "platform/ui/ViewController.h"
#include "service/PeloraReaderAccessInterface.h"

#include <memory>
#include <optional>
#include <string>

// The first and root screen of the application's navigation controller. It
// lives from start-up to the end of the process. Creating it sends the
// app-start record, which it keeps for its whole life and answers as its
// delegate. Its layout comes from the interface file "MainViewController";
// for now that is a placeholder page: the pager of the storefront and the
// update offer come with the main screen's own work.
class MainViewController : public platform::ViewController, public PeloraReaderAccessInterfaceDelegate {
public:
    // What the app-start record tells the catalogue server about this build.
    static constexpr const char* Product = "pelorareader";
    static constexpr const char* ChildVersion = "appStore";
    static constexpr const char* Channel = "appstore";
    static constexpr uint32_t VersionCode = 212;

    ~MainViewController() override;

    void initWithNibName(const std::string& nibName) override;
    void viewDidLoad() override;

    const std::shared_ptr<PeloraReaderAccessInterface>& updateInterface() const { return updateInterface_; }
    const std::optional<std::string>& updateUrl() const { return updateUrl_; }

    // The app-start record's answers. The update offer is not built yet: the
    // link the server offers is only kept (updateUrl()).
    void PeloraReaderProductUpdateConnectDidFinished(
        const std::string& result, const std::optional<std::string>& updateurl) override;
    void PeloraReaderProductUpdateConnectDidFailed(const std::optional<std::string>& errorCode) override;


private:
    std::shared_ptr<PeloraReaderAccessInterface> updateInterface_;
    std::optional<std::string> updateUrl_;
};
