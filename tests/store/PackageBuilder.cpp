/*
 * Writes zip packages from a list of entries and makes up the entries of a small issue.
 * writePackage opens the archive, passes each entry to addEntry and closes it again. addEntry
 * normally lets minizip compress and measure the content, but an entry with a declared size is
 * compressed here and written raw, so that a false size can be recorded.
 */
#include "tests/store/PackageBuilder.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <sys/stat.h>

namespace storetest {

namespace {

// The high byte 3 names Unix as the host system and the low byte 20 means zip version 2.0. With
// it, readers take the upper half of the external attributes as a Unix mode, which is how a link
// is recognised.
constexpr unsigned long UnixVersionMadeBy = (3u << 8) | 20u;

std::string rawDeflate(const std::string& data)
{
    z_stream stream {};
    // Negative window bits leave out the zlib header and trailer, since a zip entry holds bare
    // deflate data.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives room for the worst case, so a single Z_FINISH call completes the stream;
    // the buffer is then cut to the bytes produced.
    std::string out(deflateBound(&stream, uLong(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

bool addEntry(zipFile zip, const PackageEntry& entry)
{
    zip_fileinfo info {};
    info.tmz_date.tm_year = 2013;
    // Months count from 0 here, so 4 is May.
    info.tmz_date.tm_mon = 4;
    info.tmz_date.tm_mday = 1;
    unsigned long mode = entry.kind == PackageEntry::Kind::Symlink ? (S_IFLNK | 0777)
        : entry.kind == PackageEntry::Kind::Directory                 ? (S_IFDIR | 0755)
                                                                      : (S_IFREG | 0644);
    // The mode goes in the upper 16 bits: a link's 0120777 is 0xA1FF and becomes 0xA1FF0000.
    info.external_fa = mode << 16;
    bool raw = entry.declaredSize.has_value();
    int method = entry.stored || entry.kind != PackageEntry::Kind::File ? 0 : Z_DEFLATED;
    if (zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
            Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, UnixVersionMadeBy, 0,
            0)
        != ZIP_OK)
        return false;
    if (raw) {
        std::string data = method == Z_DEFLATED ? rawDeflate(entry.content) : entry.content;
        if (zipWriteInFileInZip(zip, data.data(), unsigned(data.size())) != ZIP_OK)
            return false;
        // The checksum is that of the true content, so the declared size is the one false value in
        // the entry.
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()), uInt(entry.content.size()));
        return zipCloseFileInZipRaw64(zip, *entry.declaredSize, crc) == ZIP_OK;
    }
    if (!entry.content.empty()
        && zipWriteInFileInZip(zip, entry.content.data(), unsigned(entry.content.size())) != ZIP_OK)
        return false;
    return zipCloseFileInZip(zip) == ZIP_OK;
}

}  // namespace

bool writePackage(const std::string& path, const std::vector<PackageEntry>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    // After a failure the remaining entries are skipped, but the loop still ends at zipClose.
    for (auto& entry : entries)
        ok = ok && addEntry(zip, entry);
    // zipClose stands first so that it runs, and frees the handle, even when an entry failed.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Gives three entries per article plus the list and the cover, so three articles make 11.
std::vector<PackageEntry> issueEntries(unsigned sid, int articles)
{
    std::string id = std::to_string(sid);
    std::vector<PackageEntry> entries;
    std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<articlelist>\n";
    for (int aid = 1; aid <= articles; ++aid) {
        std::string a = std::to_string(aid);
        list += "  <article><aid>" + a + "</aid><title>第" + a + "篇</title><magid>" + id + "</magid></article>\n";
        entries.push_back({"article/" + a + ".xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><content><![CDATA[<p>正文 " + a
                + "</p>]]></content></root>\n"});
        entries.push_back({"articlemisc/" + a + "/", "", PackageEntry::Kind::Directory});
        // Article 1 gets 2010 bytes of 'B', article 2 gets 2020 of 'C', so mixed-up pictures would
        // show.
        entries.push_back({"articlemisc/" + a + "/" + a + ".jpg", std::string(2000 + aid * 10, char('A' + aid)),
            PackageEntry::Kind::File, true});
    }
    list += "</articlelist>\n";
    // The list is complete only after the loop but must be the first entry, ahead of article 1.
    entries.insert(entries.begin(), {"articlelist/" + id + ".xml", list});
    entries.push_back({"articlemisc/cover/" + id + ".jpg", std::string(4096, 'C'), PackageEntry::Kind::File, true});
    return entries;
}

}  // namespace storetest
