#pragma once

#include "service/CatalogueRecord.h"

#include <cstdint>
#include <string>

class SlideClickInterfaceDelegate {
public:
    virtual ~SlideClickInterfaceDelegate() = default;
    virtual void commitSlideClickSuccessed() = 0;
    virtual void commitSlideClickFailed() = 0;
};

// The record of a tap on a slide. The answer is judged by its "result" header alone.
class SlideClickInterface : public CatalogueRecord<SlideClickInterfaceDelegate> {
public:
    SlideClickInterface();

    void commitSlideClickWithSlideId(int32_t slideId);
};
