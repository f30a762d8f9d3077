/*
 * Runs the barcode reader while its screen is in view and turns the first code read into a pushed
 * result list. Appearing clears resultOpened_ and starts the reader, and disappearing stops it. A
 * reading passes through readerViewDidReadSymbols, which lets one through per appearance, to the
 * jump method that does the push.
 */
#include "storefront/BarCodeScanViewController.h"

#include "platform/core/Device.h"
#include "platform/media/MediaInterfaceClasses.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/NavigationController.h"
#include "storefront/BarSearchDetailViewController.h"

BarCodeScanViewController::~BarCodeScanViewController()
{
    // The capture ends before the view can go, and reports to nobody.
    if (readerView_) {
        readerView_->stop();
        readerView_->setReaderDelegate({});
    }
}

void BarCodeScanViewController::loadView()
{
    // The interface file names the camera reader view.
    platform::registerMediaInterfaceClasses();
    // The load follows the registration, since it has to find the reader's class by name.
    ViewController::loadView();
}

void BarCodeScanViewController::connectInterface(platform::InterfaceConnections& c)
{
    ViewController::connectInterface(c);
    c.outlet("readerView", readerView_);
    c.outlet("remindView", remindView_);
}

void BarCodeScanViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    setDetailViewNavigationBar(Title);
    if (readerView_)
        readerView_->setReaderDelegate(weakAs<platform::CameraReaderViewDelegate>());
    // The notice stays hidden unless the model name equals NoticeModel exactly.
    if (remindView_)
        remindView_->setHidden(platform::Device::model() != NoticeModel);
}

void BarCodeScanViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Cleared before the reader starts, so that its first reading is not refused because of the
    // previous visit.
    resultOpened_ = false;
    if (readerView_)
        readerView_->start();
}

void BarCodeScanViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    if (readerView_)
        readerView_->stop();
}

void BarCodeScanViewController::readerViewDidReadSymbols(platform::CameraReaderView&,
    const std::vector<platform::BarcodeSymbol>& symbols, const std::shared_ptr<const platform::Image>&)
{
    // One result a time in view: the camera keeps reading the same label.
    if (symbols.empty() || resultOpened_ || !isVisible())
        return;
    // Set before the push, so further readings during the transition cannot open a second list.
    // When several symbols come in one reading, the first alone is used.
    resultOpened_ = true;
    jumpToBarSearchDetailViewController(symbols.front().data);
}

void BarCodeScanViewController::jumpToBarSearchDetailViewController(const std::string& text)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    navigation->pushViewController(
        platform::ViewController::create<BarSearchDetailViewController>(ResultInterface, text), true);
}
