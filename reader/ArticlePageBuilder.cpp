/*
 * Assembles an article page as a string: a body tag carrying the inline style, then the article's
 * blocks as picture tags and filtered fragments. read finds and loads the article file and returns
 * the text without the body tag, so colour, size and mode can be chosen separately through
 * bodyTag. readPictures resolves the same two paths but hands them to MagazineArticlePaser
 * instead.
 */
#include "reader/ArticlePageBuilder.h"

#include "reader/ArticleFragmentFilter.h"
#include "reader/IssueFiles.h"

#include <cstdio>

namespace {

std::string withParagraphBreaks(std::string text)
{
    const std::string from = ArticlePageBuilder::LineBreak;
    const std::string to = ArticlePageBuilder::ParagraphBreak;
    // The search resumes behind the inserted text, so a replacement is not scanned again. Only the
    // exact spelling in LineBreak matches; other forms of a break go on to the filter unchanged.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

std::string ArticlePageBuilder::bodyTag(const std::string& textColor, int fontSize, Mode mode)
{
    // The colour lands inside a single-quoted attribute, so a quote in it must not end the style.
    std::string color = ArticleFragmentFilter::escapeAttribute(textColor);
    // A font size of 18 gives 108 percent.
    std::string size = std::to_string(fontSize * TextSizeFactor);
    if (mode == Mode::Favourites)
        return "<body style='background-color: transparent;color:" + color + ";-webkit-text-size-adjust: " + size +
            "%;line-height:25px;text-indent:1em;'>";
    return "<body style='background-color: transparent;color:" + color + ";-webkit-text-size-adjust: " + size +
        "%;font-family:" + FontFamily + ";line-height:25px;text-indent:1em;word-break:break-all;'>";
}

std::optional<std::string> ArticlePageBuilder::pictureTag(const std::string& markerText)
{
    // A marker can fail twice: its tail may be too short to hold a name, or the name may not be a
    // plain file name.
    auto name = ArticlePageReader::pictureFileName(markerText);
    if (!name || !ArticleFragmentFilter::isPlainFileName(*name))
        return std::nullopt;
    return "<img src='" + ArticleFragmentFilter::escapeAttribute(*name) +
        "' style= 'margin-left:-1em;width:300px;' onclick='window.JsUseJave.setImgSrc(this.src)'>";
}

std::string ArticlePageBuilder::blocksText(const std::vector<ArticleBlock>& blocks)
{
    std::string text;
    std::string run;
    auto flush = [&] {
        text += ArticleFragmentFilter::filter(run);
        run.clear();
    };
    for (const ArticleBlock& block : blocks) {
        if (!block.isPicture) {
            run += withParagraphBreaks(block.text);
            continue;
        }
        // Text gathered before the picture must be written first to keep the order. The picture
        // tag itself bypasses the filter, which lets no event handlers through and would cost it
        // its onclick.
        flush();
        if (auto picture = pictureTag(block.text))
            text += *picture;
    }
    // Fragments after the last picture are still waiting in the run.
    flush();
    return text;
}

std::string ArticlePageBuilder::pageText(const std::vector<ArticleBlock>& blocks, const std::string& textColor,
    int fontSize, Mode mode)
{
    return bodyTag(textColor, fontSize, mode) + blocksText(blocks);
}

ArticlePage ArticlePageBuilder::read(const std::string& issueFolder, const std::string& aid)
{
    ArticlePage page;
    auto file = IssueFiles::articleFilePath(issueFolder, aid);
    auto folder = IssueFiles::pictureFolder(issueFolder, aid);
    if (!file || !folder) {
        page.failure = "no article file for the article id \"" + aid + "\"";
        return page;
    }
    // Set before the file is read, so a page whose file fails still names its folder.
    page.pictureFolder = *folder;
    ArticleBlocks blocks = ArticlePageReader::readFile(*file);
    page.failure = blocks.failure;
    page.blocksText = blocksText(blocks.blocks);
    return page;
}

std::vector<PictureListEntry> ArticlePageBuilder::readPictures(const std::string& issueFolder, const std::string& aid)
{
    auto file = IssueFiles::articleFilePath(issueFolder, aid);
    auto folder = IssueFiles::pictureFolder(issueFolder, aid);
    if (!file || !folder)
        return {};
    return MagazineArticlePaser::parseArticleDetailFilePath(*file, *folder);
}
