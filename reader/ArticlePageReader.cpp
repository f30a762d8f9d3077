/*
 * Splits an article file into its blocks and marks those that stand for pictures. Control
 * characters are removed before the strict parse, because XML 1.0 forbids them and a single one
 * would cost the whole article. The picture helpers work on a block's text alone, so they can be
 * used without a file.
 */
#include "reader/ArticlePageReader.h"

#include "platform/core/Files.h"
#include "reader/Utf8Text.h"
#include "reader/XmlDocument.h"

#include <algorithm>

namespace {

bool isControlCharacter(char c)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass the first comparison,
    // which would strip every non-ASCII character.
    auto u = static_cast<unsigned char>(c);
    return u <= 0x08 || u == 0x0B || u == 0x0C || (u >= 0x0E && u <= 0x1F);
}

}  // namespace

ArticleBlocks ArticlePageReader::readFile(const std::string& path)
{
    auto bytes = platform::files::readFile(path);
    if (!bytes)
        return {{}, (platform::files::exists(path) ? "cannot read " : "no file ") + path};
    ArticleBlocks blocks = parse(*bytes);
    if (blocks.failure)
        blocks.failure = path + ": " + *blocks.failure;
    return blocks;
}

ArticleBlocks ArticlePageReader::parse(const std::string& text)
{
    std::string failure;
    auto document = XmlDocument::parse(removeControlCharacters(text), XmlDocument::Mode::Strict, failure);
    if (!document)
        return {{}, failure};
    ArticleBlocks result;
    for (xmlNode* child = document->root()->children; child; child = child->next) {
        if (!XmlDocument::isElement(child) || XmlDocument::name(child) != "content")
            continue;
        std::string blockText = XmlDocument::textContent(child);
        // Must be worked out before the text is moved into the block.
        bool picture = isPictureBlock(blockText);
        result.blocks.push_back({std::move(blockText), picture});
    }
    return result;
}

std::string ArticlePageReader::removeControlCharacters(std::string text)
{
    // These are single bytes in UTF-8 and never part of a longer character.
    text.erase(std::remove_if(text.begin(), text.end(), isControlCharacter), text.end());
    return text;
}

// A block mixing a marker with prose counts wholly as a picture, and ArticlePageBuilder then shows
// only the picture.
bool ArticlePageReader::isPictureBlock(const std::string& text) { return text.find(PictureMarker) != std::string::npos; }

std::optional<std::string> ArticlePageReader::pictureFileName(const std::string& text)
{
    size_t slash = text.rfind('/');
    std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
    // Length is counted in characters, not bytes. A tail of "pic00001.jpg --" gives
    // "pic00001.jpg", while "a1.jpg --" has only 9 characters and gives none.
    if (utf8text::characterCount(last) < PictureNameLength)
        return std::nullopt;
    return utf8text::firstCharacters(last, PictureNameLength);
}
