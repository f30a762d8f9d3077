#pragma once

#include "platform/graphics/Color.h"

// The paper the storefront's list screens are painted on: the bundle picture
// "index_bg" (type "png", read from its file) as a pattern colour; clear
// when the picture is missing.
platform::Color indexBackgroundColor();
