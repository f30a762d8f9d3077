#pragma once

#include <optional>
#include <string>
#include <vector>

// One text block (`content` element) of an article file.
struct ArticleBlock {
    std::string text;
    // A picture marker ("<!-- img:http:" anywhere in the text); otherwise an
    // HTML fragment of the article body.
    bool isPicture = false;
};

// What reading an article file for its page gave: the blocks in document
// order, or none and the reason in `failure` (missing, unreadable, not
// UTF-8, not well-formed, no root element).
struct ArticleBlocks {
    std::vector<ArticleBlock> blocks;
    std::optional<std::string> failure;
};

// Reads an article file ("article/<aid>.xml" of the issue folder) the way
// the article page shows it: the whole file as UTF-8 text, control
// characters removed, then parsed strictly - a file that is not well-formed
// has no blocks. The blocks are the `content` elements that are direct
// children of the root element; nested ones are not blocks.
//
// A picture block names its picture by a marker such as
//   <!-- img:http://host/1001/10011/pic00001.jpg -->
// stored escaped (&lt;!-- ... --&gt;) or in CDATA, so that it is text.
class ArticlePageReader {
public:
    static ArticleBlocks readFile(const std::string& path);
    static ArticleBlocks parse(const std::string& text);

    // Removes U+0000-U+0008, U+000B, U+000C and U+000E-U+001F; tab, line
    // feed and carriage return stay.
    static std::string removeControlCharacters(std::string text);

    static bool isPictureBlock(const std::string& text);
    // The page's picture name of a marker: the first 12 characters after
    // the block's last "/"; none when fewer than 12 follow it.
    static std::optional<std::string> pictureFileName(const std::string& text);

    static constexpr const char* PictureMarker = "<!-- img:http:";
    static constexpr size_t PictureNameLength = 12;
};
