/*
 * Turns article list XML into one string map per article element and thins such lists to one entry
 * per article. Reading goes from issue id to path to bytes to parse, and a failure at any stage
 * travels back as text in the result beside an empty list. Nothing is kept between calls.
 */
#include "reader/ArticleListReader.h"

#include "platform/core/Files.h"
#include "reader/IssueFiles.h"
#include "reader/XmlDocument.h"

#include <set>

ArticleList ArticleListReader::readIssue(uint32_t issueId) { return readFile(IssueFiles::articleListPath(issueId)); }

ArticleList ArticleListReader::readFile(const std::string& path)
{
    auto bytes = platform::files::readFile(path);
    // Existence is asked only after the read has failed, to word the reason.
    if (!bytes)
        return {{}, (platform::files::exists(path) ? "cannot read " : "no file ") + path};
    ArticleList list = parse(*bytes);
    // parse sees bytes only, so the path is put in front of its reason here.
    if (list.failure)
        list.failure = path + ": " + *list.failure;
    return list;
}

ArticleList ArticleListReader::parse(const std::string& bytes)
{
    std::string failure;
    auto document = XmlDocument::parse(bytes, XmlDocument::Mode::Recovering, failure);
    if (!document)
        return {{}, failure};
    ArticleList list;
    for (xmlNode* article : document->select("//article")) {
        ArticleRecord entry;
        for (xmlNode* child = article->children; child; child = child->next)
            if (XmlDocument::isElement(child))
                entry[XmlDocument::name(child)] = XmlDocument::textContent(child);
        list.entries.push_back(std::move(entry));
    }
    return list;
}

std::vector<ArticleRecord> ArticleListReader::firstOfEachArticle(const std::vector<ArticleRecord>& entries,
    SameArticle rule)
{
    std::vector<ArticleRecord> kept;
    std::set<std::string> texts;
    std::set<int> numbers;
    for (const ArticleRecord& entry : entries) {
        // An insert reports true only the first time a value is seen. For the aids "5", none, "5",
        // none, ByText keeps the first three but the repeated "5", three entries in all, as an
        // absent aid skips the set; ByIntegerValue keeps two, as both absent aids count as 0.
        auto aid = value(entry, "aid");
        bool first = rule == SameArticle::ByText
            ? (!aid || texts.insert(*aid).second)
            : numbers.insert(IssueFiles::integerValue(aid.value_or(""))).second;
        if (first)
            kept.push_back(entry);
    }
    return kept;
}

std::optional<std::string> ArticleListReader::value(const ArticleRecord& entry, const std::string& key)
{
    auto it = entry.find(key);
    if (it == entry.end())
        return std::nullopt;
    return it->second;
}
