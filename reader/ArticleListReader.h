#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// One entry of an issue's article list: the name of each child element of
// an `article` element and its text content. Keys the list carries besides
// aid, title, magid and coverimg are kept too.
using ArticleRecord = std::map<std::string, std::string>;

// What reading an article list gave: its entries in document order, or,
// when the file is missing, unreadable, empty or yields no document, no
// entries and the reason in `failure`. A document without any `article`
// element is no failure: it simply has no entries.
struct ArticleList {
    std::vector<ArticleRecord> entries;
    std::optional<std::string> failure;
};

// Reads an article list ("articlelist/<issue id>.xml" of the issue folder).
// The file is parsed as UTF-8 in recovering mode, so markup damaged in
// places still gives the entries the parser can save. Every `article`
// element at any depth is an entry; only its child elements count, each
// giving its name and its text content (CDATA included), a later element
// of the same name replacing an earlier one. Attributes and deeper
// elements are not keys.
//
// The readers then keep entries by their own rule (firstOfEachArticle):
//   page stack, pages             every entry, duplicates included
//   page stack, article sequence  SameArticle::ByText
//   contents list                 SameArticle::ByIntegerValue
//   favourites page               SameArticle::ByText
class ArticleListReader {
public:
    static ArticleList readIssue(uint32_t issueId);
    static ArticleList readFile(const std::string& path);
    static ArticleList parse(const std::string& bytes);

    enum class SameArticle {
        // Equal aid texts; an entry without an aid is never the same as
        // another and is always kept.
        ByText,
        // Equal integer values of the aid texts; no aid counts as 0.
        ByIntegerValue,
    };
    // The first entry of each article, in list order.
    static std::vector<ArticleRecord> firstOfEachArticle(const std::vector<ArticleRecord>& entries, SameArticle rule);

    // The value of `key` in the entry, none when the entry lacks the key.
    static std::optional<std::string> value(const ArticleRecord& entry, const std::string& key);
};
