#pragma once

// URLs belong to the network layer now; the web view's code includes this.
#include "platform/net/Url.h"
