#pragma once

#include "tools/catalogue-server/SampleCatalogue.h"

#include <cstddef>
#include <string>
#include <vector>

namespace catalogue {

// One entry of an issue package; a path ending in "/" is a folder.
struct PackageEntry {
    std::string path;
    std::string bytes;
    bool compress = true;
};

// Where the article files say their pictures came from. Readers take only
// the file name from it, so it names no reachable host.
inline constexpr const char* kPictureOrigin = "http://images.pelorareader.invalid";

// The in-text picture file names: twelve characters, as readers expect.
std::string articlePictureName(int picture);

std::string articleListXml(const SampleCatalogue& catalogue, const Issue& issue, const std::vector<Article>& articles);
std::string articleXml(const Issue& issue, const Article& article);

// Every entry of the package of `issue`, folders first in each branch:
//   articlelist/<sid>.xml, article/<aid>.xml, articlemisc/<aid>/<page>.jpg,
//   articlemisc/<aid>/picNNNNN.jpg, articlemisc/cover/<sid>.jpg
// and, with `paddingBytes`, extra/padding.bin of that many stored bytes.
// A `revision` above 0 puts revision.txt first, which moves every byte after it.
std::vector<PackageEntry> packageEntries(const SampleCatalogue& catalogue, const Issue& issue,
                                         std::size_t paddingBytes = 0, int revision = 0);

// A zip archive of the entries, every entry dated `date` ("YYYY-MM-DD") at noon.
// Empty when minizip fails.
std::string zipArchive(const std::vector<PackageEntry>& entries, const std::string& date);

}  // namespace catalogue
