#pragma once

#include "service/CatalogueRecord.h"

#include <cstdint>
#include <string>

class AdClickInterfaceDelegate {
public:
    virtual ~AdClickInterfaceDelegate() = default;
    virtual void commitAdClickSuccessed() = 0;
    virtual void commitAdClickFailed() = 0;
};

// The record of a tap on an advertisement. The answer is judged by its "result" header alone.
class AdClickInterface : public CatalogueRecord<AdClickInterfaceDelegate> {
public:
    AdClickInterface();

    void commitAdClickWithAid(int32_t aid);
};
