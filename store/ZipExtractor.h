#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Unpacks a zip package into a folder, refusing anything that would write
// outside it: absolute names, "..", drive letters and links fail the whole
// package. Sizes are bounded so that a small package cannot fill the disk.
class ZipExtractor {
public:
    struct Limits {
        uint64_t maxEntries = 65535;
        // Sum of the uncompressed sizes.
        uint64_t maxTotalBytes = uint64_t(2) << 30;
        // Uncompressed size against the package's size, once the
        // uncompressed size passes the floor (small files may compress well).
        uint64_t maxRatio = 100;
        uint64_t ratioFloorBytes = uint64_t(64) << 20;
    };

    enum class Result {
        Success,
        CannotOpen,    // missing, or not a zip archive
        UnsafeEntry,   // a name or kind that could escape the folder
        TooLarge,      // over the limits
        Corrupt,       // truncated, bad checksum, encrypted, unknown method
        WriteFailed,
        Cancelled,
    };

    // One entry name made safe: the relative path it is written at, and
    // whether it names a folder. None when the name must be refused; an
    // empty path (a name of only "/" or ".") is the folder itself.
    struct EntryPath {
        std::string path;
        bool isDirectory = false;
    };
    static std::optional<EntryPath> safeEntryPath(const std::string& name);

    // Writes every entry of `package` under `folder` (created when
    // missing). `cancelled` is asked between pieces of work; when it answers
    // true the extraction stops. A failure may leave some files in `folder`:
    // callers extract into a folder of their own and discard it.
    static Result extract(const std::string& package, const std::string& folder, const Limits& limits,
        const std::function<bool()>& cancelled = {});
    static Result extract(const std::string& package, const std::string& folder)
    {
        return extract(package, folder, Limits());
    }

    static const char* describe(Result result);
};
