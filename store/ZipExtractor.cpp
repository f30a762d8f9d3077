/*
 * Unpacks a zip package into a folder in two passes. The first walks the directory through
 * minizip, which reads from a memory mapping of the package, and turns each record into a checked
 * Entry with the position of its data. The second hands those entries to a Writer, which takes the
 * bytes directly from the mapping, copies or inflates them and compares the checksum. The first
 * failure ends the work and is returned as the result; files already written by then stay in the
 * folder, so cleaning up is left to the caller.
 */
#include "store/ZipExtractor.h"

#include "platform/core/Files.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

// Pieces small enough to stay in the processor's cache between the
// checksum and the write.
constexpr size_t ChunkSize = 256 * 1024;
constexpr unsigned HostUnix = 3;
constexpr unsigned long EncryptedFlag = 1;
constexpr int Stored = 0;

// A write may accept fewer bytes than asked, so the loop moves on by what was taken. An
// interrupted call is repeated and does not count as a failure.
bool writeAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

// The package, mapped whole: minizip reads its directory from memory, and
// each entry's bytes are checked and written (or inflated) straight from
// the mapping, with no copy on the way. The app replaces a package only by
// renaming a new file over it, so the mapped file never shrinks under us.
class MappedPackage {
public:
    // On failure data_ simply stays null, which Archive takes as nothing to open. An empty file is
    // turned away before mmap, which rejects a length of zero. The descriptor can be closed at the
    // end because the mapping stays valid without it.
    explicit MappedPackage(const std::string& path)
    {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
            size_ = uint64_t(info.st_size);
            void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (mapped != MAP_FAILED) {
                data_ = static_cast<const unsigned char*>(mapped);
                ::madvise(mapped, size_, MADV_SEQUENTIAL);
            }
        }
        ::close(fd);
    }
    ~MappedPackage()
    {
        if (data_)
            ::munmap(const_cast<unsigned char*>(data_), size_);
    }
    MappedPackage(const MappedPackage&) = delete;
    MappedPackage& operator=(const MappedPackage&) = delete;

    const unsigned char* data() const { return data_; }
    // Reports 0 when the mapping failed, even though size_ was already set by then.
    uint64_t size() const { return data_ ? size_ : 0; }

private:
    const unsigned char* data_ = nullptr;
    uint64_t size_ = 0;
};

// minizip's file functions over the mapping.
struct MemoryStream {
    // Borrowed: the package has to outlive the stream.
    const MappedPackage* package;
    uint64_t position = 0;
};

// The name minizip passes is ignored; opaque is the package that Archive put into the function
// table. memoryClose deletes the stream made here.
voidpf ZCALLBACK memoryOpen(voidpf opaque, const void*, int)
{
    return new MemoryStream{static_cast<const MappedPackage*>(opaque)};
}

// Reading past the end gives a short count and not an error: with 100 bytes mapped and the
// position at 90, a request for 20 returns 10.
uLong ZCALLBACK memoryRead(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* s = static_cast<MemoryStream*>(stream);
    uint64_t available = s->package->size() - std::min(s->position, s->package->size());
    uLong count = uLong(std::min<uint64_t>(size, available));
    std::memcpy(buffer, s->package->data() + s->position, count);
    s->position += count;
    return count;
}

uLong ZCALLBACK memoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK memoryTell(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->position; }

// Keeps the position within 0 to size, which memoryRead relies on for its pointer. With 100 bytes
// and the position at 40, moving on by 60 lands on the end, and 61 is refused with the position
// unchanged. Comparing with the remaining room avoids a sum that could wrap.
long ZCALLBACK memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* s = static_cast<MemoryStream*>(stream);
    uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0
        : origin == ZLIB_FILEFUNC_SEEK_CUR           ? s->position
                                                     : s->package->size();
    if (offset > s->package->size() - std::min(base, s->package->size()))
        return -1;
    s->position = base + offset;
    return 0;
}

int ZCALLBACK memoryClose(voidpf, voidpf stream)
{
    delete static_cast<MemoryStream*>(stream);
    return 0;
}

int ZCALLBACK memoryError(voidpf, voidpf) { return 0; }

// Owns the minizip handle, which is null when the package could not be mapped or has no readable
// zip directory. It must be destroyed before the MappedPackage it reads from.
class Archive {
public:
    explicit Archive(const MappedPackage& package)
    {
        if (!package.data())
            return;
        zlib_filefunc64_def io {memoryOpen, memoryRead, memoryWrite, memoryTell, memorySeek, memoryClose, memoryError,
            const_cast<MappedPackage*>(&package)};
        file_ = unzOpen2_64("package", &io);
    }
    ~Archive()
    {
        if (file_)
            unzClose(file_);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    unzFile get() const { return file_; }

private:
    unzFile file_ = nullptr;
};

// One entry as the directory and its local header describe it.
struct Entry {
    ZipExtractor::EntryPath target;
    int method = Stored;
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    uint64_t dataOffset = 0;  // of its bytes in the package
};

// The upper half of the external attributes holds Unix mode bits only if the entry was made on a
// Unix host, so other hosts are ruled out before the bits are read as a file type.
bool isLink(const unz_file_info64& info)
{
    if ((info.version >> 8) != HostUnix)
        return false;
    return ((info.external_fa >> 16) & S_IFMT) == S_IFLNK;
}

using Result = ZipExtractor::Result;

// Reads the entry the archive stands on; the data's place comes from its
// local header, which minizip checks against the directory.
Result readEntry(unzFile zip, uint64_t packageSize, Entry& entry)
{
    unz_file_info64 info {};
    // A zip name length is a 16-bit number, at most 65535, so the longest name fits here with its
    // terminator.
    char name[65536];
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
        return Result::Corrupt;
    auto target = ZipExtractor::safeEntryPath(
        std::string(name, info.size_filename < sizeof name ? info.size_filename : sizeof name - 1));
    if (!target || isLink(info))
        return Result::UnsafeEntry;
    if (info.flag & EncryptedFlag)
        return Result::Corrupt;
    entry.target = std::move(*target);
    entry.method = int(info.compression_method);
    entry.crc = uint32_t(info.crc);
    entry.compressedSize = info.compressed_size;
    entry.size = info.uncompressed_size;
    // Directories carry no data to locate, so their dataOffset stays 0 and write must not read
    // from it.
    if (entry.target.isDirectory)
        return Result::Success;
    if (entry.method != Stored && entry.method != Z_DEFLATED)
        return Result::Corrupt;
    // The bounds test below covers compressedSize, while copy reads entry.size bytes. Only their
    // equality keeps copy inside the mapping.
    if (entry.method == Stored && entry.compressedSize != entry.size)
        return Result::Corrupt;
    int method = 0, level = 0;
    // The last argument asks for raw access: the entry is opened just to have its local header
    // checked and its data position found, without inflating anything.
    if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK)
        return Result::Corrupt;
    entry.dataOffset = uint64_t(unzGetCurrentFileZStreamPos64(zip));
    unzCloseCurrentFile(zip);
    // Written as a subtraction so that huge sizes cannot wrap. In a package of 1000 bytes with
    // data at 900, a compressed size of 100 passes and 101 does not.
    if (entry.dataOffset > packageSize || entry.compressedSize > packageSize - entry.dataOffset)
        return Result::Corrupt;
    return Result::Success;
}

// Writes entries below one folder and carries work over between them: the output buffer, the set
// of folders already made and the inflate state. It holds references to the package and the cancel
// function, so both must outlive it.
class Writer {
public:
    Writer(const MappedPackage& package, std::string folder, const std::function<bool()>& cancelled)
        : package_(package)
        , folder_(std::move(folder))
        , cancelled_(cancelled)
        , buffer_(ChunkSize)
    {
    }
    ~Writer()
    {
        if (inflating_)
            inflateEnd(&stream_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    Result write(const Entry& entry)
    {
        // An empty path stands for the destination folder itself, which extract has already
        // created.
        if (entry.target.isDirectory)
            return entry.target.path.empty() || makeFolder(entry.target.path) ? Result::Success : Result::WriteFailed;
        size_t slash = entry.target.path.rfind('/');
        if (slash != std::string::npos && !makeFolder(entry.target.path.substr(0, slash)))
            return Result::WriteFailed;
        std::string path = folder_ + "/" + entry.target.path;
        // A file already at this path is emptied and rewritten, so of two entries with the same
        // path the later one remains. O_NOFOLLOW makes the open fail if the last part of the path
        // is a symbolic link.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            return Result::WriteFailed;
        Result outcome = entry.method == Stored ? copy(entry, fd) : inflate(entry, fd);
        // Some file systems report a failed write only on close, so a failure here turns success
        // into WriteFailed. An earlier failure keeps its own result.
        if (::close(fd) != 0 && outcome == Result::Success)
            outcome = Result::WriteFailed;
        return outcome;
    }

private:
    bool isCancelled() const { return cancelled_ && cancelled_(); }

    // Each folder once, with the folders above it; false where something
    // other than a folder is in the way.
    bool makeFolder(const std::string& relative)
    {
        if (made_.count(relative))
            return true;
        size_t slash = relative.rfind('/');
        if (slash != std::string::npos && !makeFolder(relative.substr(0, slash)))
            return false;
        std::string path = folder_ + "/" + relative;
        if (::mkdir(path.c_str(), 0755) != 0) {
            struct stat info {};
            // lstat looks at the path itself, so a symbolic link to a folder does not pass as a
            // folder. errno is tested first because lstat may overwrite it.
            if (errno != EEXIST || ::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                return false;
        }
        // Recorded only once the folder is known to exist; later entries in it then need no system
        // calls for the folder.
        made_.insert(relative);
        return true;
    }

    Result copy(const Entry& entry, int fd)
    {
        const unsigned char* data = package_.data() + entry.dataOffset;
        uLong crc = crc32_z(0, nullptr, 0);
        // An entry of 600 KiB goes out as pieces of 256, 256 and 88 KiB. An empty entry skips the
        // loop and succeeds only if its recorded checksum is 0.
        for (uint64_t done = 0; done < entry.size;) {
            size_t piece = size_t(std::min<uint64_t>(ChunkSize, entry.size - done));
            crc = crc32_z(crc, data + done, piece);
            if (!writeAll(fd, data + done, piece))
                return Result::WriteFailed;
            done += piece;
            // Asked after every piece, so a large entry does not delay a cancel until its end.
            if (isCancelled())
                return Result::Cancelled;
        }
        return crc == entry.crc ? Result::Success : Result::Corrupt;
    }

    Result inflate(const Entry& entry, int fd)
    {
        // The first deflated entry sets up the zlib state and later ones reset it, which saves
        // allocating it again. The negative window size selects raw deflate data, since zip
        // entries have no zlib header.
        if (!inflating_) {
            std::memset(&stream_, 0, sizeof stream_);
            if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK)
                return Result::WriteFailed;
            inflating_ = true;
        } else if (inflateReset(&stream_) != Z_OK) {
            return Result::Corrupt;
        }
        const unsigned char* input = package_.data() + entry.dataOffset;
        uint64_t inputLeft = entry.compressedSize;
        uint64_t written = 0;
        uLong crc = crc32_z(0, nullptr, 0);
        for (;;) {
            if (stream_.avail_in == 0 && inputLeft > 0) {
                stream_.next_in = const_cast<unsigned char*>(input);
                // avail_in is only an unsigned int, so compressed data of 4 GiB or more is handed
                // over in several parts.
                stream_.avail_in = uInt(std::min<uint64_t>(inputLeft, UINT_MAX));
                input += stream_.avail_in;
                inputLeft -= stream_.avail_in;
            }
            // Never more than the entry said it holds: a byte past it is
            // enough to tell.
            uint64_t room = std::min<uint64_t>(buffer_.size(), entry.size - written + 1);
            stream_.next_out = buffer_.data();
            stream_.avail_out = uInt(room);
            int rc = ::inflate(&stream_, Z_NO_FLUSH);
            size_t produced = size_t(room - stream_.avail_out);
            if (rc != Z_OK && rc != Z_STREAM_END)
                return Result::Corrupt;
            if (written + produced > entry.size)
                return Result::TooLarge;
            crc = crc32_z(crc, buffer_.data(), produced);
            if (!writeAll(fd, buffer_.data(), produced))
                return Result::WriteFailed;
            written += produced;
            if (rc == Z_STREAM_END)
                break;
            if (produced == 0 && stream_.avail_in == 0 && inputLeft == 0)
                return Result::Corrupt;  // the data ends before the stream does
            if (isCancelled())
                return Result::Cancelled;
        }
        // A stream that ends early is caught by the length, altered bytes by the checksum.
        return written == entry.size && crc == entry.crc ? Result::Success : Result::Corrupt;
    }

    const MappedPackage& package_;
    std::string folder_;
    const std::function<bool()>& cancelled_;
    std::vector<unsigned char> buffer_;
    std::unordered_set<std::string> made_;
    z_stream stream_ {};
    bool inflating_ = false;
};

}  // namespace

// Rebuilds the name from its parts, so "a\.\b//c.html" becomes "a/b/c.html". Backslashes are
// converted before any test, which lets the tests for a leading slash and for ".." cover both
// separators.
std::optional<ZipExtractor::EntryPath> ZipExtractor::safeEntryPath(const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    std::string normal = name;
    // Packages made on Windows may separate with backslashes.
    for (char& c : normal) {
        if (c == '\\')
            c = '/';
    }
    if (normal.front() == '/')
        return std::nullopt;

    EntryPath result;
    // Taken from the trailing slash now, because the loop drops empty parts and the slash with
    // them.
    result.isDirectory = normal.back() == '/';
    size_t start = 0;
    bool first = true;
    while (start < normal.size()) {
        size_t slash = normal.find('/', start);
        size_t end = slash == std::string::npos ? normal.size() : slash;
        std::string part = normal.substr(start, end - start);
        start = end + 1;
        if (first && part.find(':') != std::string::npos)
            return std::nullopt;  // a drive ("C:") or a scheme
        first = false;
        if (part.empty() || part == ".")
            continue;
        // Refused wherever it stands, even in "a/../b", which would stay inside the folder; no
        // part is ever resolved against the one before it.
        if (part == "..")
            return std::nullopt;
        if (!result.path.empty())
            result.path += '/';
        result.path += part;
    }
    // Names such as "./" leave nothing behind and mean the destination folder.
    if (result.path.empty())
        result.isDirectory = true;
    return result;
}

// The declaration order matters: mapped comes before archive and writer, so it is destroyed after
// both of them. An empty cancelled function means the work cannot be cancelled.
ZipExtractor::Result ZipExtractor::extract(const std::string& package, const std::string& folder,
    const Limits& limits, const std::function<bool()>& cancelled)
{
    MappedPackage mapped(package);
    Archive archive(mapped);
    unzFile zip = archive.get();
    if (!zip)
        return Result::CannotOpen;

    unz_global_info64 global {};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK)
        return Result::Corrupt;
    if (global.number_entry > limits.maxEntries)
        return Result::TooLarge;

    // Every name, size and local header is checked before anything is
    // written, so a refused package writes nothing at all.
    std::vector<Entry> entries;
    uint64_t total = 0;
    // An archive without entries skips the walk, since there is no first file to go to; the folder
    // is still created and the result is Success.
    if (global.number_entry > 0) {
        for (int rc = unzGoToFirstFile(zip); rc != UNZ_END_OF_LIST_OF_FILE; rc = unzGoToNextFile(zip)) {
            if (rc != UNZ_OK)
                return Result::Corrupt;
            // Counts the entries actually walked, independently of the number the archive declares
            // about itself.
            if (entries.size() >= limits.maxEntries)
                return Result::TooLarge;
            Entry entry;
            if (Result read = readEntry(zip, mapped.size(), entry); read != Result::Success)
                return read;
            total += entry.size;
            if (total > limits.maxTotalBytes)
                return Result::TooLarge;
            entries.push_back(std::move(entry));
        }
    }
    // Small results are exempt from the ratio test. With a maxRatio of 100, a package of 2 MB is
    // refused from 200 MB unpacked. The divisor is not zero, because an archive opens only over a
    // mapping that holds data.
    if (total > limits.ratioFloorBytes && total / mapped.size() >= limits.maxRatio)
        return Result::TooLarge;

    if (!platform::files::createDirectories(folder))
        return Result::WriteFailed;
    Writer writer(mapped, folder, cancelled);
    for (const Entry& entry : entries) {
        // Also asked between entries, because folders and empty files pass through write without
        // reaching a check of their own.
        if (cancelled && cancelled())
            return Result::Cancelled;
        if (Result written = writer.write(entry); written != Result::Success)
            return written;
    }
    return Result::Success;
}

const char* ZipExtractor::describe(Result result)
{
    switch (result) {
    case Result::Success:
        return "unpacked";
    case Result::CannotOpen:
        return "not a zip archive";
    case Result::UnsafeEntry:
        return "an entry would be written outside the issue folder";
    case Result::TooLarge:
        return "the package unpacks to more than allowed";
    case Result::Corrupt:
        return "the package is damaged";
    case Result::WriteFailed:
        return "cannot write the issue's files";
    case Result::Cancelled:
        return "cancelled";
    }
    // Reached only by a value outside the enumeration; a new result needs its own case above.
    return "unknown";
}
