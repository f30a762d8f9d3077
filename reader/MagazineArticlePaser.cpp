/*
 * Turns an article file into its list of pictures: the file is read and parsed, each content block
 * goes to dealDate, and the blocks that are markers become entries with their picture decoded at
 * once. `failure` is written only when reading or parsing fails, so an article without markers
 * gives an empty list and leaves it untouched.
 */
#include "reader/MagazineArticlePaser.h"

#include "platform/core/Files.h"
#include "platform/graphics/Image.h"
#include "reader/Utf8Text.h"
#include "reader/XmlDocument.h"

std::vector<PictureListEntry> MagazineArticlePaser::parseArticleDetailFilePath(const std::string& filePath,
    const std::string& sourcePath, std::string* failure)
{
    std::vector<PictureListEntry> pictures;
    auto bytes = platform::files::readFile(filePath);
    std::string why;
    std::optional<XmlDocument> document;
    if (!bytes)
        why = (platform::files::exists(filePath) ? "cannot read " : "no file ") + filePath;
    else if (!(document = XmlDocument::parse(*bytes, XmlDocument::Mode::Recovering, why)))
        why = filePath + ": " + why;
    if (!document) {
        if (failure)
            *failure = why;
        return pictures;
    }
    for (xmlNode* block : document->select("//content"))
        if (auto entry = dealDate(XmlDocument::textContent(block), sourcePath))
            pictures.push_back(std::move(*entry));
    return pictures;
}

std::optional<PictureListEntry> MagazineArticlePaser::dealDate(const std::string& text, const std::string& sourcePath)
{
    // Searching backwards from position 0 can match only at the very start.
    if (text.rfind(MarkerStart, 0) != 0)
        return std::nullopt;
    size_t slash = text.rfind('/');
    std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
    if (utf8text::characterCount(last) <= MarkerEndLength)
        return std::nullopt;
    PictureListEntry entry;
    // "<!-- img:a/b.jpg -->" leaves "b.jpg -->" after the slash, 9 characters; dropping 4 gives
    // "b.jpg".
    entry.filePath = platform::files::join(sourcePath, utf8text::withoutLastCharacters(last, MarkerEndLength));
    // A null image does not drop the entry; its path is still listed.
    entry.image = platform::Image::fromFile(entry.filePath);
    return entry;
}
