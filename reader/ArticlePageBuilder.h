#pragma once

#include "reader/ArticlePageReader.h"
#include "reader/MagazineArticlePaser.h"

#include <optional>
#include <string>
#include <vector>

// What the article view loads into a web view for one article: the text
// after the body tag and the picture folder the page's relative names
// resolve in.
struct ArticlePage {
    std::string blocksText;
    std::string pictureFolder;  // with its trailing "/"; empty when the article id names no folder
    // Why the page has no blocks, when it has none (missing, not UTF-8, not well-formed...).
    std::optional<std::string> failure;
};

// Builds the HTML of an article page from the article file:
//
//   <body style='...'>                         (bodyTag: colour, size, mode)
//   <img src='pic00001.jpg' style= '...' onclick='window.JsUseJave.setImgSrc(this.src)'>
//   <p>...</p> <p>...</p>                      (a fragment; "<br />" -> "</p> <p>")
//
// blocks in file order, with no closing tag and no document head. A picture
// block shows the picture its marker names (the first 12 characters after
// its last "/") only when that is a plain file name; the fragments pass
// ArticleFragmentFilter, so nothing from the package runs or loads from
// outside. No state.
class ArticlePageBuilder {
public:
    enum class Mode { Normal, Favourites };

    static constexpr const char* FontFamily = "黑体";
    static constexpr const char* LineBreak = "<br />";
    static constexpr const char* ParagraphBreak = "</p> <p>";
    // The size adjustment is the font size times this, in percent.
    static constexpr int TextSizeFactor = 6;

    static std::string bodyTag(const std::string& textColor, int fontSize, Mode mode);
    // The picture of a marker, none when it names no plain file.
    static std::optional<std::string> pictureTag(const std::string& markerText);
    // The blocks after the body tag: runs of fragments filtered together, so
    // that markup split over blocks stays one piece as a page would read it.
    static std::string blocksText(const std::vector<ArticleBlock>& blocks);
    static std::string pageText(const std::vector<ArticleBlock>& blocks, const std::string& textColor, int fontSize,
        Mode mode);

    // Reads the article `aid` of the issue folder for its page. Any thread.
    static ArticlePage read(const std::string& issueFolder, const std::string& aid);
    // The article's picture list, its pictures decoded. Any thread.
    static std::vector<PictureListEntry> readPictures(const std::string& issueFolder, const std::string& aid);
};
