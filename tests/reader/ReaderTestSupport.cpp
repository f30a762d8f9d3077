/*
 * Builds small issues on disk for the reader tests, with an article list, a picture for each
 * usable entry and a cover. The paths come from IssueFiles, the same helper the tests use.
 */
#include "tests/reader/ReaderTestSupport.h"

#include "platform/core/Files.h"
#include "platform/graphics/ImageEncoding.h"
#include "reader/IssueFiles.h"

#include <cairo.h>
#include <gtest/gtest.h>

namespace readertest {

std::string jpegOfColour(uint32_t rgb, int width, int height)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    // Cairo takes channels from 0 to 1, so 0xAA3322 becomes about 0.67, 0.2 and 0.13.
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string bytes = platform::jpegData(surface, 90);
    cairo_surface_destroy(surface);
    return bytes;
}

void writeFile(const std::string& path, const std::string& content)
{
    // The folder is what precedes the last slash, so the path must contain one.
    ASSERT_TRUE(platform::files::createDirectories(path.substr(0, path.rfind('/'))));
    ASSERT_TRUE(platform::files::writeFileAtomically(path, content)) << path;
}

std::string articleList(const std::vector<std::string>& articles)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<articlelist>\n";
    for (const auto& a : articles)
        xml += a + "\n";
    return xml + "</articlelist>\n";
}

std::string article(const std::string& aid, const std::string& title, const std::string& coverimg)
{
    // Text goes in unescaped, so callers pass only what is valid inside an element.
    std::string xml = "<article><aid>" + aid + "</aid><title>" + title + "</title><magid>7</magid>";
    if (!coverimg.empty())
        xml += "<coverimg>" + coverimg + "</coverimg>";
    return xml + "</article>";
}

void writeIssue(uint32_t issueId, const std::vector<IssueEntry>& entries)
{
    std::vector<std::string> articles;
    uint32_t colour = 0x336699;
    for (const auto& e : entries) {
        articles.push_back(article(e.aid, e.title, e.coverimg));
        auto picture = IssueFiles::pagePicturePath(issueId, e.aid,
            e.coverimg.empty() ? std::nullopt : std::optional<std::string>(e.coverimg));
        // A name that yields no path gets no picture, yet its entry stays in the list. The colour
        // step tells neighbouring pages apart.
        if (picture)
            writeFile(*picture, jpegOfColour(colour += 0x101010));
    }
    writeFile(IssueFiles::articleListPath(issueId), articleList(articles));
    writeFile(IssueFiles::coverPicturePath(issueId), jpegOfColour(0xAA3322));
}

}  // namespace readertest
