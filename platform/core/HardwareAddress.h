#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

using HardwareAddress = std::array<uint8_t, 6>;

// The interfaces' folder of the system: one folder per interface holding its
// "address", "flags", "type" and, for an interface backed by a device (a
// real card, not a bridge, tunnel or other virtual one), "device".
constexpr const char* NetworkInterfacesFolder = "/sys/class/net";

// The link-level address of a network interface: the one named by the
// setting "network_interface", else the first interface in name order that
// is up, not the loopback and backed by a device, with a non-zero address.
// None when nothing can be read.
std::optional<HardwareAddress> readHardwareAddress();
std::optional<HardwareAddress> readHardwareAddress(const std::string& interfaceName);
// The same choice in `folder`, laid out as NetworkInterfacesFolder; an empty
// name picks the first real card.
std::optional<HardwareAddress> readHardwareAddressIn(const std::string& folder, const std::string& interfaceName);

// The address that stands in when none can be read: six bytes of the MD5 of
// /etc/machine-id (or of the host name), marked locally administered, so it
// is stable on one machine and cannot collide with a real card's address.
HardwareAddress fallbackHardwareAddress();

}  // namespace platform
