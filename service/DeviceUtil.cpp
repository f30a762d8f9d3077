/*
 * Gives the device's hardware address as text, using the fallback address when none can be read.
 */
#include "service/DeviceUtil.h"

#include <cstdio>

std::string DeviceUtil::getMacAddress()
{
    auto address = platform::readHardwareAddress();
    return formatMacAddress(address ? *address : platform::fallbackHardwareAddress());
}

std::string DeviceUtil::formatMacAddress(const platform::HardwareAddress& address)
{
    // Six digit pairs, five colons and the terminating null make 18.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", address[0], address[1], address[2], address[3],
        address[4], address[5]);
    return text;
}
