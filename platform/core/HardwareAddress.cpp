#include "platform/core/HardwareAddress.h"

#include "platform/core/Files.h"
#include "platform/core/Md5.h"
#include "platform/core/Settings.h"

#include <cstring>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

std::optional<HardwareAddress> scan(const std::string* wanted)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::nullopt;
    std::optional<HardwareAddress> found;
    for (ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || !entry->ifa_name)
            continue;
        if (wanted ? *wanted != entry->ifa_name : (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_halen != 6)
            continue;
        HardwareAddress address;
        std::memcpy(address.data(), link->sll_addr, 6);
        bool allZero = true;
        for (auto byte : address)
            allZero = allZero && byte == 0;
        if (!allZero || wanted)
            found = address;
    }
    ::freeifaddrs(list);
    return found;
}

}  // namespace

std::optional<HardwareAddress> readHardwareAddress(const std::string& interfaceName) { return scan(&interfaceName); }

std::optional<HardwareAddress> readHardwareAddress()
{
    std::string name = Settings::shared().get("network_interface");
    if (!name.empty())
        return readHardwareAddress(name);
    return scan(nullptr);
}

HardwareAddress fallbackHardwareAddress()
{
    std::string seed = files::readFile("/etc/machine-id").value_or("");
    if (seed.empty()) {
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        seed = host;
    }
    auto digest = md5(seed);
    HardwareAddress address;
    std::memcpy(address.data(), digest.data(), 6);
    address[0] = uint8_t((address[0] | 0x02) & ~0x01);  // locally administered, unicast
    return address;
}

}  // namespace platform
