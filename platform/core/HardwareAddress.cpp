/*
 * Finds a link-level address by reading the small text files that the system keeps for each
 * network interface. The overloads of readHardwareAddress() narrow down to
 * readHardwareAddressIn(), which either reads the named interface or walks the sorted list for the
 * first suitable card. Unreadable or malformed files turn into nullopt on the way up, so one bad
 * interface does not end the walk. fallbackHardwareAddress() is separate: a caller has to ask for
 * it when the reading gives none.
 */
#include "platform/core/HardwareAddress.h"

#include "platform/core/Files.h"
#include "platform/core/Md5.h"
#include "platform/core/Settings.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <net/if.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The ARP hardware type of the loopback.
constexpr long LoopbackType = 772;

std::optional<std::string> firstLine(const std::string& path)
{
    auto text = files::readFile(path);
    if (!text)
        return std::nullopt;
    // Without a newline find() gives npos, and the whole text is taken.
    return text->substr(0, text->find('\n'));
}

std::optional<long> number(const std::string& path)
{
    auto text = firstLine(path);
    if (!text || text->empty())
        return std::nullopt;
    char* end = nullptr;
    long value = std::strtol(text->c_str(), &end, 0);  // "flags" is written in hexadecimal, "type" in decimal
    // The whole line must be a number; trailing characters make it none.
    if (end == text->c_str() || *end != '\0')
        return std::nullopt;
    return value;
}

// "00:1a:2b:3c:4d:5e"
std::optional<HardwareAddress> parseAddress(const std::string& text)
{
    HardwareAddress address;
    // Six pairs of digits and five colons make 17 characters, so the indexing below stays in
    // range.
    if (text.size() != 17)
        return std::nullopt;
    for (size_t i = 0; i < address.size(); ++i) {
        // Byte i has its digits at i*3 and i*3+1 and its colon just before them: for i = 1 the
        // colon is at 2 and the digits at 3 and 4.
        if (i > 0 && text[i * 3 - 1] != ':')
            return std::nullopt;
        unsigned value = 0;
        for (size_t k = 0; k < 2; ++k) {
            char c = text[i * 3 + k];
            int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : std::isxdigit(static_cast<unsigned char>(c))      ? std::tolower(c) - 'a' + 10
                                                                     : -1;
            if (digit < 0)
                return std::nullopt;
            // "1a" goes from 1 to 1 * 16 + 10 = 26.
            value = value * 16 + unsigned(digit);
        }
        address[i] = uint8_t(value);
    }
    return address;
}

std::optional<HardwareAddress> addressOf(const std::string& interfaceFolder)
{
    auto text = firstLine(files::join(interfaceFolder, "address"));
    return text ? parseAddress(*text) : std::nullopt;
}

bool isRealCard(const std::string& interfaceFolder)
{
    auto flags = number(files::join(interfaceFolder, "flags"));
    auto type = number(files::join(interfaceFolder, "type"));
    // Either sign is enough, so the loopback is still recognised when one of the two files cannot
    // be read. An empty `type` compares unequal to the constant.
    bool loopback = (flags && (*flags & IFF_LOOPBACK)) || type == LoopbackType;
    // Unreadable flags count as down, which rules the interface out.
    bool up = flags && (*flags & IFF_UP);
    return up && !loopback && files::exists(files::join(interfaceFolder, "device"));
}

}  // namespace

std::optional<HardwareAddress> readHardwareAddressIn(const std::string& folder, const std::string& interfaceName)
{
    if (!interfaceName.empty()) {
        // The name becomes a path part, so anything that would lead out of `folder` or name the
        // folder itself is refused.
        if (interfaceName.find('/') != std::string::npos || interfaceName == "." || interfaceName == "..")
            return std::nullopt;
        // A named interface is taken as it is: neither isRealCard() nor the non-zero test applies,
        // so a bridge or an interface that is down can be chosen.
        return addressOf(files::join(folder, interfaceName));
    }
    // Listed in name order.
    for (const auto& name : files::listDirectory(folder).value_or(std::vector<std::string>{})) {
        std::string interfaceFolder = files::join(folder, name);
        if (!isRealCard(interfaceFolder))
            continue;
        auto address = addressOf(interfaceFolder);
        // A value-initialised address is six zero bytes; such a card is passed over and the search
        // goes on.
        if (address && *address != HardwareAddress{})
            return address;
    }
    return std::nullopt;
}

std::optional<HardwareAddress> readHardwareAddress(const std::string& interfaceName)
{
    return readHardwareAddressIn(NetworkInterfacesFolder, interfaceName);
}

std::optional<HardwareAddress> readHardwareAddress()
{
    // An empty setting leads to the automatic choice.
    return readHardwareAddress(Settings::shared().get("network_interface"));
}

HardwareAddress fallbackHardwareAddress()
{
    std::string seed = files::readFile("/etc/machine-id").value_or("");
    if (seed.empty()) {
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        // The buffer starts zeroed and its last byte is never offered to gethostname(), so the
        // name is terminated even when cut short.
        seed = host;
    }
    auto digest = md5(seed);
    HardwareAddress address;
    std::memcpy(address.data(), digest.data(), 6);
    // For example 0x41 becomes 0x43 with the local bit set, then 0x42 with the multicast bit
    // cleared.
    address[0] = uint8_t((address[0] | 0x02) & ~0x01);  // locally administered, unicast
    return address;
}

}  // namespace platform
