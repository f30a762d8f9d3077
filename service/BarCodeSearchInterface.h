/*
 * Pairs a barcode lookup with the delegate that hears its outcome. A code that is empty, "." or
 * ".." is treated as a failure without a request being sent.
 */
#pragma once

#include "service/CatalogueRead.h"
#include "service/MagezineDetailModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BarCodeSearchInterfaceDelegate {
public:
    virtual ~BarCodeSearchInterfaceDelegate() = default;
    // Both numbers are read from the reply's headers, so pageNum is the server's, not the one
    // asked for.
    virtual void getBarBookSucceed(
        const std::shared_ptr<MagezineDetailModel>& magazines, uint32_t totalCount, uint32_t pageNum)
        = 0;
    virtual void getBarBookFailed(const std::optional<std::string>& errorCode) = 0;
};

// The issues of the title a scanned barcode names, one page at a time.
class BarCodeSearchInterface : public CatalogueRead<BarCodeSearchInterfaceDelegate> {
public:
    BarCodeSearchInterface();

    void getBarBookWithBarNumber(const std::string& barNumber, uint32_t pageNum);

protected:
    Answer success(const platform::HeaderMap& headers, const nlohmann::json& body) const override;
};
