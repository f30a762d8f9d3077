#include "storefront/MainViewController.h"

#include "service/DeviceUtil.h"

namespace {
constexpr const char* kTitle = "PELORA杂志";
}  // namespace

MainViewController::~MainViewController()
{
    // The record may still be on its way: no answer may reach a screen that is gone.
    if (updateInterface_)
        updateInterface_->setDelegate(nullptr);
    updateInterface_.reset();
}

void MainViewController::initWithNibName(const std::string& nibName)
{
    ViewController::initWithNibName(nibName);
    updateInterface_ = std::make_shared<PeloraReaderAccessInterface>(
        Product, ChildVersion, Channel, VersionCode, DeviceUtil::getMacAddress());
    updateInterface_->setDelegate(this);
}

void MainViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    setTitle(kTitle);
}

void MainViewController::PeloraReaderProductUpdateConnectDidFinished(
    const std::string&, const std::optional<std::string>& updateurl)
{
    updateUrl_ = updateurl;
}

void MainViewController::PeloraReaderProductUpdateConnectDidFailed(const std::optional<std::string>&) {}
