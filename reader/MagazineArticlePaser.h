#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Image;
}

// One picture of an article's picture list.
struct PictureListEntry {
    // The picture folder joined with the file name the marker gives.
    std::string filePath;
    // The decoded picture; none when the file is missing or does not decode.
    std::shared_ptr<platform::Image> image;
};

// Builds the picture list of one article: the pictures its markers name,
// for the picture viewer. No state; class operations only.
//
// Unlike the article page, the list parses the article file in recovering
// mode without removing control characters, takes `content` elements at
// any depth and recognises a marker only at the start of a block, with any
// address form. So a damaged file may still list pictures, and a block one
// rule accepts may be refused by the other.
class MagazineArticlePaser {
public:
    // The entries of the article file at `filePath`, one per marker block in
    // document order, their files looked up in the picture folder
    // `sourcePath`. Empty when the file gives none; `failure`, when given,
    // then says why the file could not be read at all.
    static std::vector<PictureListEntry> parseArticleDetailFilePath(const std::string& filePath,
        const std::string& sourcePath, std::string* failure = nullptr);

    // One block: none unless its text begins with "<!-- img:" and more than
    // 4 characters follow its last "/". The file name is that last piece
    // without its last 4 characters (the end of the comment, " -->").
    static std::optional<PictureListEntry> dealDate(const std::string& text, const std::string& sourcePath);

    static constexpr const char* MarkerStart = "<!-- img:";
    static constexpr size_t MarkerEndLength = 4;
};
