#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

using HardwareAddress = std::array<uint8_t, 6>;

// The link-level address of a network interface: the one named by the
// setting "network_interface", else the first interface that is not the
// loopback and has a non-zero address. None when nothing can be read.
std::optional<HardwareAddress> readHardwareAddress();
std::optional<HardwareAddress> readHardwareAddress(const std::string& interfaceName);

// The address that stands in when none can be read: six bytes of the MD5 of
// /etc/machine-id (or of the host name), marked locally administered, so it
// is stable on one machine and cannot collide with a real card's address.
HardwareAddress fallbackHardwareAddress();

}  // namespace platform
