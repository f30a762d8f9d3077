#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace readertest {

// JPEG bytes of a plain picture of one colour (0xRRGGBB).
std::string jpegOfColour(uint32_t rgb, int width = 64, int height = 84);

// Writes `content` at `path`, creating the folders above it.
void writeFile(const std::string& path, const std::string& content);

// An article list of entries written as they stand inside <articlelist>.
std::string articleList(const std::vector<std::string>& articles);
// One <article> element of aid, title and, when not empty, coverimg.
std::string article(const std::string& aid, const std::string& title, const std::string& coverimg = {});

// An issue folder under the data root, as the download service leaves it:
// the article list, a page picture for every entry and the cover.
struct IssueEntry {
    std::string aid;
    std::string title;
    std::string coverimg;  // empty: the page picture is named by the aid
};
void writeIssue(uint32_t issueId, const std::vector<IssueEntry>& entries);

}  // namespace readertest
