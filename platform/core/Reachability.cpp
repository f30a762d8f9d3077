/*
 * Answers whether some running, non-loopback interface carries a default route, by matching
 * getifaddrs against the kernel's route tables under /proc/net. The setting is consulted first,
 * and "online" or "offline" ends the matter without a look at the system. The route check sends no
 * packet, so a true answer speaks of local configuration, not of a host that replies.
 */
#include "platform/core/Reachability.h"

#include "platform/core/Files.h"
#include "platform/core/Settings.h"

#include <cstdlib>
#include <net/if.h>
#include <set>
#include <sstream>
#include <ifaddrs.h>

namespace platform {

namespace {

std::set<std::string> interfacesUp()
{
    std::set<std::string> up;
    ifaddrs* list = nullptr;
    // With no list the set stays empty, so no route can match and the answer is unreachable.
    if (::getifaddrs(&list) != 0)
        return up;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (entry->ifa_name && (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING)
            && !(entry->ifa_flags & IFF_LOOPBACK))
            up.insert(entry->ifa_name);
    }
    ::freeifaddrs(list);
    return up;
}

bool hasDefaultRoute(const std::set<std::string>& up)
{
    // IPv4: "Iface Destination Gateway Flags ..." with hexadecimal fields.
    if (auto table = files::readFile("/proc/net/route")) {
        std::istringstream lines(*table);
        std::string line;
        // The first line holds column titles; the IPv6 table below has none.
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string iface, destination, gateway, flags;
            if (!(fields >> iface >> destination >> gateway >> flags))
                continue;
            // Flags are hexadecimal: 0003 gives 3, whose lowest bit is set, so the route counts.
            unsigned long bits = std::strtoul(flags.c_str(), nullptr, 16);
            if (destination == "00000000" && (bits & 0x1) && up.count(iface))
                return true;
        }
    }
    // IPv6: destination, prefix length, ..., flags, interface last.
    if (auto table = files::readFile("/proc/net/ipv6_route")) {
        std::istringstream lines(*table);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string destination, prefix, f[6], flags, iface;
            // A line with too few fields leaves the later texts empty and so fails the test below.
            fields >> destination >> prefix;
            for (auto& field : f)
                fields >> field;
            fields >> flags >> iface;
            unsigned long bits = std::strtoul(flags.c_str(), nullptr, 16);
            if (destination == std::string(32, '0') && prefix == "00" && (bits & 0x1) && up.count(iface))
                return true;
        }
    }
    return false;
}

}  // namespace

bool Reachability::isInternetReachable()
{
    // Any value but the two tested here behaves like "auto".
    std::string forced = Settings::shared().get("reachability", "auto");
    if (forced == "online")
        return true;
    if (forced == "offline")
        return false;
    return hasDefaultRoute(interfacesUp());
}

}  // namespace platform
