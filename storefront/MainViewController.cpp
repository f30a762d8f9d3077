#include "storefront/MainViewController.h"

#include "platform/ui/InterfaceClasses.h"
#include "service/DeviceUtil.h"

namespace {
constexpr const char* kTitle = "PELORA杂志";
}  // namespace

MainViewController::~MainViewController() = default;

void MainViewController::registerInterfaceClass() { PELORA_INTERFACE_CLASS(MainViewController); }

void MainViewController::initWithNibName(const std::string& nibName)
{
    ViewController::initWithNibName(nibName);
    updateInterface_ = std::make_shared<PeloraReaderAccessInterface>(
        Product, ChildVersion, Channel, VersionCode, DeviceUtil::getMacAddress());
    updateInterface_->setDelegate(weakAs<PeloraReaderAccessInterfaceDelegate>());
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
