/*
 * Turns the running system's version into the directory that holds the app's files and builds the
 * paths below it. Each path goes through path(), which picks the directory anew on every call.
 * backupExclusion splits at the same 5.0, so the documents directory goes with an exclusion mark
 * and the caches directory with none.
 */
#include "store/DataRoot.h"

#include "platform/core/Device.h"
#include "platform/core/Files.h"
#include "platform/core/Sandbox.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace {

// Ids are printed as the stored paths have always been printed: "%d".
std::string issueName(unsigned sid)
{
    char text[16];
    // An id above 2147483647 prints as a negative number: 4294967295 gives "-1".
    std::snprintf(text, sizeof text, "%d", static_cast<int>(sid));
    return text;
}

}  // namespace

double DataRoot::versionNumber(const std::string& systemVersion)
{
    // from_chars skips no leading space and takes no plus sign, so both are stepped over first.
    size_t start = 0;
    while (start < systemVersion.size() && std::isspace(static_cast<unsigned char>(systemVersion[start])))
        ++start;
    if (start < systemVersion.size() && systemVersion[start] == '+')
        ++start;
    double value = 0;
    auto* begin = systemVersion.data() + start;
    auto [end, error] = std::from_chars(begin, systemVersion.data() + systemVersion.size(), value,
        std::chars_format::fixed);
    if (error != std::errc())
        return 0;
    return value;
}

double DataRoot::versionNumber() { return versionNumber(platform::Device::systemVersion()); }

bool DataRoot::usesDocumentsDirectory() { return versionNumber() > 5.0; }

DataRoot::BackupExclusion DataRoot::backupExclusion()
{
    double version = versionNumber();
    if (version <= 5.0)
        return BackupExclusion::None;
    // The text "5.1" reads as the same double as this literal, so 5.1 itself falls to
    // ResourceValue.
    if (version < 5.1)
        return BackupExclusion::MobileBackup;
    return BackupExclusion::ResourceValue;
}

std::string DataRoot::path()
{
    return usesDocumentsDirectory() ? platform::Sandbox::documentsDirectory() : platform::Sandbox::cachesDirectory();
}

std::string DataRoot::path(const std::string& applicationTemplate)
{
    return platform::files::join(path(), applicationTemplate);
}

std::string DataRoot::applicationFolder() { return path("/Application"); }

std::string DataRoot::packagePath(unsigned sid) { return path("/Application/" + issueName(sid) + ".zip"); }

std::string DataRoot::partialFilePath(unsigned sid) { return path("/Application/" + issueName(sid) + ".temp"); }

std::string DataRoot::issueFolder(unsigned sid) { return path("/Application/" + issueName(sid)); }

// The BaseDao constructor joins the same file name to applicationFolder() itself, so a rename has
// to be made in both places.
std::string DataRoot::databasePath() { return path("/Application/PeloraReader.db"); }
