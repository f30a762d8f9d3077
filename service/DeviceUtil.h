#pragma once

#include "platform/core/HardwareAddress.h"

#include <string>

// The device identity the catalogue server knows this device by.
class DeviceUtil {
public:
    // The hardware address of the network interface as six pairs of
    // upper-case hexadecimal digits joined by colons. A machine whose
    // address cannot be read sends its stable stand-in address.
    static std::string getMacAddress();

    static std::string formatMacAddress(const platform::HardwareAddress& address);
};
