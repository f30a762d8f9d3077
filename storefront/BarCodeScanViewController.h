#pragma once

#include "platform/media/CameraReaderView.h"
#include "platform/ui/ViewController.h"
#include "storefront/CustomNavigationItemBar.h"

#include <memory>
#include <string>
#include <vector>

// The barcode scanning screen: the camera picture and its decoder. The
// first code read after the screen comes into view opens the barcode
// result list with its text; the reader runs only while the screen is in
// view, so the list (or going back) stops it, and coming back allows one
// more result. Made with
// ViewController::create<BarCodeScanViewController>("BarCodeScanViewController").
class BarCodeScanViewController : public platform::ViewController,
                                  public CustomNavigationItemBar,
                                  public platform::CameraReaderViewDelegate {
public:
    static constexpr const char* Title = "条码扫描";
    // The model name of the devices whose camera cannot focus on a label.
    static constexpr const char* NoticeModel = "iPod touch";
    static constexpr const char* ResultInterface = "BarSearchDetailViewController";

    ~BarCodeScanViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void connectInterface(platform::InterfaceConnections& connections) override;

    void readerViewDidReadSymbols(platform::CameraReaderView& readerView,
        const std::vector<platform::BarcodeSymbol>& symbols,
        const std::shared_ptr<const platform::Image>& image) override;
    // Pushes the barcode result list for `text`.
    void jumpToBarSearchDetailViewController(const std::string& text);

    const std::shared_ptr<platform::CameraReaderView>& readerView() const { return readerView_; }
    const std::shared_ptr<platform::View>& remindView() const { return remindView_; }

private:
    std::shared_ptr<platform::CameraReaderView> readerView_;
    std::shared_ptr<platform::View> remindView_;
    // Whether this time in view has opened its result already.
    bool resultOpened_ = false;
};
