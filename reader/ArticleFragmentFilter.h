#pragma once

#include <string>

// The markup of an article's text blocks comes from the issue package, so it
// reaches the article page only through an allow-list: the text is parsed by
// libxml2's HTML parser (which repairs what it can, as a browser would) and
// written out again holding only
//   - text and the elements of an article's body (paragraphs, breaks,
//     emphasis, headings, lists, quotes, tables, spans, links, pictures);
//     other elements give their content, and script, style, frames, objects
//     and forms go with everything inside them;
//   - plain attributes of those elements; no event handlers;
//   - links to http, https and mailto addresses and to anchors of the page,
//     never a script address;
//   - pictures named by a plain file name of the article's picture folder,
//     never an outside address;
//   - inline style limited to text and box properties, without addresses.
// Comments go, so a picture marker that is not the article page's own is
// nothing on the page.
class ArticleFragmentFilter {
public:
    // The markup as the page may show it (UTF-8 in, UTF-8 out).
    static std::string filter(const std::string& markup);

    // A picture name that may go into an attribute: a file of the folder
    // itself (no path, no scheme, no escapes, not "." or "..").
    static bool isPlainFileName(const std::string& name);
    // Text for an attribute in either kind of quotes.
    static std::string escapeAttribute(const std::string& text);
    // Text between elements.
    static std::string escapeText(const std::string& text);
    // The declarations of a style attribute that may stay, joined again; empty when none.
    static std::string filterStyle(const std::string& style);
    // A link address that may stay.
    static bool isAllowedLink(const std::string& href);
};
