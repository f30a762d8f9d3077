/*
 * Builds the paths of an issue's files by joining strings and reads the numbers its texts hold; no
 * file is opened here and no state is kept. Names taken from the issue pass a check before they
 * enter a path, and a refused name comes back as nullopt, which the caller has to test. Ids are
 * read in two ways: articleIdNumber refuses anything doubtful, while integerValue makes a number
 * of any text.
 */
#include "reader/IssueFiles.h"

#include "store/DataRoot.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>

namespace {

// The cast to int matters for ids above INT_MAX: 4294967295 prints as "-1".
std::string printed(uint32_t issueId)
{
    // As the issue folder is named.
    return std::to_string(static_cast<int>(issueId));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string IssueFiles::issueFolder(uint32_t issueId) { return DataRoot::issueFolder(issueId); }

std::string IssueFiles::articleListPath(uint32_t issueId)
{
    return issueFolder(issueId) + "/articlelist/" + printed(issueId) + ".xml";
}

std::string IssueFiles::coverPicturePath(uint32_t issueId)
{
    return issueFolder(issueId) + "/articlemisc/cover/" + printed(issueId) + ".jpg";
}

std::optional<std::string> IssueFiles::articleFilePath(const std::string& folder, const std::string& aid)
{
    if (!isSafeArticleId(aid))
        return std::nullopt;
    return folder + "/article/" + aid + ".xml";
}

std::optional<std::string> IssueFiles::pictureFolder(const std::string& folder, const std::string& aid)
{
    if (!isSafeArticleId(aid))
        return std::nullopt;
    return folder + "/articlemisc/" + aid + "/";
}

std::optional<std::string> IssueFiles::pagePicturePath(uint32_t issueId, const std::string& aid,
    const std::optional<std::string>& coverimg)
{
    const std::string& base = coverimg ? *coverimg : aid;
    // The aid is checked even when coverimg gives the base name, because it still names the
    // folder.
    if (!isSafeArticleId(aid) || !isSafePictureName(base))
        return std::nullopt;
    return issueFolder(issueId) + "/articlemisc/" + aid + "/" + base + ".jpg";
}

bool IssueFiles::isSafeArticleId(const std::string& aid)
{
    return !aid.empty() && std::all_of(aid.begin(), aid.end(), isDigit);
}

bool IssueFiles::isSafePictureName(const std::string& name)
{
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

std::optional<uint32_t> IssueFiles::articleIdNumber(const std::string& aid)
{
    if (!isSafeArticleId(aid))
        return std::nullopt;
    uint32_t value = 0;
    auto [end, error] = std::from_chars(aid.data(), aid.data() + aid.size(), value);
    // Ten digits can exceed 32 bits: "4294967296" gives an error, not a wrapped 0. Leading zeros
    // pass, so "007" gives 7.
    if (error != std::errc() || end != aid.data() + aid.size())
        return std::nullopt;
    return value;
}

int IssueFiles::integerValue(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Stops long before long long could overflow. The limit is INT_MAX + 1 so that
        // "-2147483648" is still read exactly; without the sign the same digits clamp to
        // 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}
