#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Where the files of an unpacked issue lie, as every reader forms their
// paths. The issue folder is DataRoot's "/Application/<issue id>":
//
//   articlelist/<issue id>.xml         the article list, one entry per page
//   article/<aid>.xml                  one article's text blocks
//   articlemisc/<aid>/                 its page picture and in-text pictures
//   articlemisc/<aid>/<coverimg>.jpg   the page picture (<aid>.jpg without coverimg)
//   articlemisc/cover/<issue id>.jpg   the cover
//
// The article ids and picture names come from the issue's own files, so a
// name goes into a path only when it cannot leave the issue folder: an
// article id only when it is all digits, a picture base name only when it
// holds no "/". The operations that take such a name answer none otherwise.
class IssueFiles {
public:
    static std::string issueFolder(uint32_t issueId);
    static std::string articleListPath(uint32_t issueId);
    static std::string coverPicturePath(uint32_t issueId);

    // "<folder>/article/<aid>.xml".
    static std::optional<std::string> articleFilePath(const std::string& issueFolder, const std::string& aid);
    // "<folder>/articlemisc/<aid>/", with its trailing "/".
    static std::optional<std::string> pictureFolder(const std::string& issueFolder, const std::string& aid);
    // The picture shown for the article in the page stack: the base name is
    // `coverimg` when the entry has one (an empty one gives ".jpg"), else the aid.
    static std::optional<std::string> pagePicturePath(uint32_t issueId, const std::string& aid,
        const std::optional<std::string>& coverimg);

    // An article id that may name a file: one or more ASCII digits.
    static bool isSafeArticleId(const std::string& aid);
    // A picture base name that stays inside its folder: no "/" and no NUL.
    static bool isSafePictureName(const std::string& name);

    // The article id as a number: all digits and within 32 bits; none otherwise.
    static std::optional<uint32_t> articleIdNumber(const std::string& aid);

    // A text read as an integer the way the stored texts always were: leading
    // blanks, an optional sign, then digits up to the first other character;
    // 0 when there are none; clamped to the range of int.
    static int integerValue(const std::string& text);
};
