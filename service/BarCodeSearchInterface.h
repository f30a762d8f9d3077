#pragma once

#include "service/BaseInteerface.h"
#include "service/CatalogueReply.h"
#include "service/MagezineDetailModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BarCodeSearchInterfaceDelegate {
public:
    virtual ~BarCodeSearchInterfaceDelegate() = default;
    virtual void getBarBookSucceed(
        const std::shared_ptr<MagezineDetailModel>& magazines, uint32_t totalCount, uint32_t pageNum)
        = 0;
    virtual void getBarBookFailed(const std::optional<std::string>& errorCode) = 0;
};

// One page of the issues found by a magazine's barcode.
class BarCodeSearchInterface : public BaseInteerface, public BaseInterfaceDelegate {
public:
    BarCodeSearchInterface() = default;
    ~BarCodeSearchInterface() override;

    BarCodeSearchInterfaceDelegate* delegate() const { return delegate_; }
    void setDelegate(BarCodeSearchInterfaceDelegate* delegate) { delegate_ = delegate; }

    void getBarBookWithBarNumber(const std::string& barNumber, uint32_t pageNum);

    void parseResult(platform::HttpRequest& request) override;
    void requestIsFailed(const std::optional<std::string>& errorCode) override;
    // What parseResult does with the reply it reads from the request.
    void parseReply(const cataloguereply::Reply& reply);

private:
    BarCodeSearchInterfaceDelegate* delegate_ = nullptr;
};
