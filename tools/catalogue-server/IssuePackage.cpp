/*
 * Builds the package of an issue in two steps: packageEntries lists the folders, XML texts and
 * rendered pictures in archive order, and zipArchive writes that list through minizip into memory.
 * The XML and the picture entries are made from the same Article values and the same naming
 * function, so the names inside the texts match the stored paths. The minizip callbacks share one
 * MemoryFile, which belongs to zipArchive and has to outlive the zip handle.
 */
#include "tools/catalogue-server/IssuePackage.h"

#include "tools/catalogue-server/Cards.h"
#include "tools/server-support/RequestText.h"

#include <zip.h>

#include <cstdio>
#include <cstring>

namespace catalogue {

namespace {

using testserver::markupEscaped;

// Markup goes into CDATA; a "]]>" inside is split over two sections.
std::string cdata(const std::string& text)
{
    std::string out = "<![CDATA[";
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The first section ends after the two brackets and the next one starts with the ">", so
        // neither holds the whole terminator. Adding 2 here and 1 in the loop header skips the
        // three characters.
        if (text.compare(i, 3, "]]>") == 0) {
            out += "]]]]><![CDATA[>";
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out + "]]>";
}

// minizip writes through these into a string instead of a file.
struct MemoryFile {
    // `position` may lie past the end of `bytes` after a seek; memoryRead then returns nothing and
    // memoryWrite fills the gap.
    std::string bytes;
    std::size_t position = 0;
};

// The opaque pointer is the MemoryFile that zipArchive put into the function table; returning it
// makes it the `stream` of the other callbacks. The file name plays no part.
voidpf ZCALLBACK memoryOpen(voidpf opaque, const char*, int) { return opaque; }

uLong ZCALLBACK memoryRead(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* file = static_cast<MemoryFile*>(stream);
    // The inner min makes the remainder 0 instead of wrapping when the position is past the end.
    // With 10 bytes and position 8, a request for 5 reads 2.
    std::size_t n = std::min<std::size_t>(size, file->bytes.size() - std::min(file->position, file->bytes.size()));
    std::memcpy(buffer, file->bytes.data() + file->position, n);
    file->position += n;
    return static_cast<uLong>(n);
}

uLong ZCALLBACK memoryWrite(voidpf, voidpf stream, const void* buffer, uLong size)
{
    auto* file = static_cast<MemoryFile*>(stream);
    // Fills a gap left by a seek with zero bytes. It has to come before the subtraction below,
    // which would wrap for a position past the end.
    if (file->position > file->bytes.size())
        file->bytes.resize(file->position);
    // Overwrites what is there and appends the rest: with 10 bytes and position 8, writing 5
    // replaces 2 and leaves 13. Overwriting matters because minizip goes back to an entry's local
    // header to fill in checksum and sizes when the entry is closed.
    std::size_t overlap = std::min<std::size_t>(size, file->bytes.size() - file->position);
    file->bytes.replace(file->position, overlap, static_cast<const char*>(buffer), size);
    file->position += size;
    return size;
}

long ZCALLBACK memoryTell(voidpf, voidpf stream) { return static_cast<long>(static_cast<MemoryFile*>(stream)->position); }

long ZCALLBACK memorySeek(voidpf, voidpf stream, uLong offset, int origin)
{
    auto* file = static_cast<MemoryFile*>(stream);
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: file->position = offset; break;
    case ZLIB_FILEFUNC_SEEK_CUR: file->position += offset; break;
    case ZLIB_FILEFUNC_SEEK_END: file->position = file->bytes.size() + offset; break;
    default: return -1;
    }
    return 0;
}

// Closing leaves the bytes alone, since zipArchive returns them after zipClose.
int ZCALLBACK memoryClose(voidpf, voidpf) { return 0; }
int ZCALLBACK memoryError(voidpf, voidpf) { return 0; }

}  // namespace

std::string articlePictureName(int picture)
{
    char name[32];
    // Picture 7 gives "pic00007.jpg". Numbers above 99999 make the name longer, but any int fits
    // the buffer.
    std::snprintf(name, sizeof name, "pic%05d.jpg", picture);
    return name;
}

std::string articleListXml(const SampleCatalogue& catalogue, const Issue& issue, const std::vector<Article>& articles)
{
    const Title* title = catalogue.title(issue.title);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<articlelist>\n";
    xml += "  <magazine>" + markupEscaped(title ? title->name : std::string()) + "</magazine>\n";
    xml += "  <period>" + markupEscaped(issue.period) + "</period>\n";
    for (const Article& a : articles) {
        // An article with named pages has one entry per page, in page order.
        std::vector<std::string> pages = a.pages;
        // One empty name stands for "no named page": the loop still writes one entry, without a
        // coverimg. The lead article with page1 and page2 gets two entries with the same aid.
        if (pages.empty())
            pages.push_back({});
        for (const std::string& page : pages) {
            xml += "  <article>\n";
            xml += "    <aid>" + std::to_string(a.aid) + "</aid>\n";
            xml += "    <title>" + markupEscaped(a.title) + "</title>\n";
            xml += "    <magid>" + std::to_string(issue.id) + "</magid>\n";
            if (!page.empty())
                xml += "    <coverimg>" + page + "</coverimg>\n";
            xml += "    <author>" + markupEscaped(a.author) + "</author>\n";
            xml += "  </article>\n";
        }
    }
    return xml + "</articlelist>\n";
}

std::string articleXml(const Issue& issue, const Article& article)
{
    // Readers take markup stored either way: the lead article (the one with
    // named pages) has it escaped, the others in CDATA.
    auto block = [&article](const std::string& markup) {
        return "  <content>" + (article.pages.empty() ? cdata(markup) : markupEscaped(markup)) + "</content>\n";
    };
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<articledetail>\n";
    xml += "  <aid>" + std::to_string(article.aid) + "</aid>\n";
    xml += "  <magid>" + std::to_string(issue.id) + "</magid>\n";
    xml += "  <title>" + markupEscaped(article.title) + "</title>\n";
    xml += "  <author>" + markupEscaped(article.author) + "</author>\n";
    // Pictures sit after the first paragraphs, one after each.
    int picture = 0;
    // Three paragraphs and two pictures give paragraph, picture 1, paragraph, picture 2,
    // paragraph. Pictures beyond the number of paragraphs get no marker.
    for (std::size_t p = 0; p < article.paragraphs.size(); ++p) {
        xml += block("<p>" + article.paragraphs[p] + "</p>");
        if (picture < article.pictures) {
            ++picture;
            // The last two parts, aid and file name, are also the path below articlemisc/ where
            // packageEntries stores the picture; change both together.
            std::string marker = std::string("<!-- img:") + kPictureOrigin + "/" + std::to_string(issue.id) + "/" +
                                 std::to_string(article.aid) + "/" + articlePictureName(picture) + " -->";
            xml += block(marker);
        }
    }
    return xml + "</articledetail>\n";
}

std::vector<PackageEntry> packageEntries(const SampleCatalogue& catalogue, const Issue& issue, std::size_t paddingBytes,
                                         int revision)
{
    // Fetched once, so that the list, the article files and the picture folders agree on ids,
    // pages and pictures.
    const std::vector<Article> articles = catalogue.articlesOfIssue(issue.id);
    const std::string sid = std::to_string(issue.id);
    std::vector<PackageEntry> entries;
    if (revision > 0)
        entries.push_back({"revision.txt", "revision " + std::to_string(revision) + "\n", false});
    entries.push_back({"articlelist/", {}, false});
    entries.push_back({"articlelist/" + sid + ".xml", articleListXml(catalogue, issue, articles), true});
    entries.push_back({"article/", {}, false});
    for (const Article& a : articles)
        entries.push_back({"article/" + std::to_string(a.aid) + ".xml", articleXml(issue, a), true});
    entries.push_back({"articlemisc/", {}, false});
    for (const Article& a : articles) {
        const std::string folder = "articlemisc/" + std::to_string(a.aid) + "/";
        entries.push_back({folder, {}, false});
        // An article without named pages gets a single page named after its id, such as
        // articlemisc/122/122.jpg; the lead article gets page1.jpg and page2.jpg.
        std::vector<std::string> pages = a.pages.empty() ? std::vector<std::string>{std::to_string(a.aid)} : a.pages;
        // JPEG data is already compressed, so the pictures are stored and only the XML is
        // deflated.
        for (std::size_t p = 0; p < pages.size(); ++p)
            entries.push_back({folder + pages[p] + ".jpg",
                               renderJpeg(articlePageCard(catalogue, issue, a, static_cast<int>(p))), false});
        // Counts from 1, as articleXml does when it names the pictures in its markers.
        for (int n = 1; n <= a.pictures; ++n)
            entries.push_back({folder + articlePictureName(n), renderJpeg(articlePictureCard(catalogue, issue, a, n)),
                               false});
    }
    entries.push_back({"articlemisc/cover/", {}, false});
    entries.push_back({"articlemisc/cover/" + sid + ".jpg",
                       renderJpeg(coverCard(catalogue, issue, kPageWidth, kPageHeight)), false});
    if (paddingBytes > 0) {
        // Bytes that do not compress, so that the package is as large as asked.
        std::string padding(paddingBytes, '\0');
        // Seeding with the issue id gives the same padding each time the package of that issue is
        // built.
        unsigned state = static_cast<unsigned>(issue.id);
        for (char& c : padding) {
            state = state * 1664525u + 1013904223u;
            // Takes the top byte because the low bits of such a generator repeat after short
            // periods. The unsigned multiplication wraps by definition.
            c = static_cast<char>(state >> 24);
        }
        entries.push_back({"extra/", {}, false});
        entries.push_back({"extra/padding.bin", std::move(padding), false});
    }
    return entries;
}

std::string zipArchive(const std::vector<PackageEntry>& entries, const std::string& date)
{
    MemoryFile file;
    // minizip keeps the address of `file` from here on, so `file` must stay in place until
    // zipClose.
    zlib_filefunc_def io{memoryOpen, memoryRead, memoryWrite, memoryTell, memorySeek, memoryClose, memoryError, &file};
    zipFile zip = zipOpen2("package", APPEND_STATUS_CREATE, nullptr, &io);
    if (!zip)
        return {};
    zip_fileinfo info{};
    // Fields that sscanf does not reach keep these defaults. "2024-03-09" is passed on as year
    // 2024, month 2, day 9, because minizip counts months from 0.
    int year = 2013, month = 1, day = 1;
    std::sscanf(date.c_str(), "%d-%d-%d", &year, &month, &day);
    info.tmz_date.tm_year = static_cast<uInt>(year);
    info.tmz_date.tm_mon = static_cast<uInt>(month - 1);
    info.tmz_date.tm_mday = static_cast<uInt>(day);
    info.tmz_date.tm_hour = 12;
    bool ok = true;
    for (const PackageEntry& e : entries) {
        const bool folder = !e.path.empty() && e.path.back() == '/';
        // Folders carry the directory attribute as well as the trailing slash.
        info.external_fa = folder ? 0x10 : 0;
        const int method = (e.compress && !folder) ? Z_DEFLATED : 0;
        // Once `ok` is false, the short circuit skips the remaining entries. Method 0 stores the
        // bytes unchanged.
        ok = ok && zipOpenNewFileInZip(zip, e.path.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                       method ? Z_BEST_COMPRESSION : 0) == ZIP_OK;
        if (ok && !e.bytes.empty())
            ok = zipWriteInFileInZip(zip, e.bytes.data(), static_cast<unsigned>(e.bytes.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose stands on the left so that it runs after a failure too: it releases the handle, and
    // it writes the central directory without which the bytes are no archive.
    ok = (zipClose(zip, nullptr) == ZIP_OK) && ok;
    return ok ? file.bytes : std::string();
}

}  // namespace catalogue
