/*
 * Keeps two user settings as text, each in its own property list with a single key. The public
 * functions convert between text and typed values, and readText and writeText do the file work.
 * Nothing is cached, so a read sees the last successful write.
 */
#include "store/SettingsFiles.h"

#include "platform/core/Files.h"
#include "platform/core/PropertyList.h"
#include "store/DataRoot.h"

#include <charconv>
#include <optional>

namespace {

constexpr const char* kFontFile = "/Application/SetFont.plist";
constexpr const char* kFontKey = "font";
constexpr const char* kSoundFile = "/Application/SetSound.plist";
constexpr const char* kSoundKey = "sound";

std::optional<std::string> readText(const char* file, const char* key)
{
    // The found value points into plist, so the text is copied out before plist goes away.
    auto plist = platform::readPropertyListFile(DataRoot::path(file));
    const platform::PlistValue* value = plist ? plist->find(key) : nullptr;
    if (!value || !value->string())
        return std::nullopt;
    return *value->string();
}

bool writeText(const char* file, const char* key, const std::string& text)
{
    // The folder may not exist yet when nothing else has been stored.
    platform::files::createDirectories(DataRoot::applicationFolder());
    // The new dictionary holds just this key, so a second setting in the same file would be lost
    // on writing.
    platform::PlistValue::Dictionary dictionary{{key, platform::PlistValue(text)}};
    return platform::writePropertyListFile(DataRoot::path(file), platform::PlistValue(std::move(dictionary)));
}

}  // namespace

namespace SettingsFiles {

int fontSize()
{
    auto text = readText(kFontFile, kFontKey);
    if (!text)
        return DefaultFontSize;
    int size = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), size);
    // The end test refuses trailing characters: for "17pt" the parse stops after 17, and the
    // default is returned. A number too big for int sets error, and 40 fails the range test.
    if (error != std::errc() || end != text->data() + text->size() || size < MinimumFontSize || size > MaximumFontSize)
        return DefaultFontSize;
    return size;
}

bool setFontSize(int size) { return writeText(kFontFile, kFontKey, std::to_string(size)); }

// A missing value is an empty optional, which compares unequal to "YES" and so reads as off.
bool pageTurnSound() { return readText(kSoundFile, kSoundKey) == "YES"; }

bool setPageTurnSound(bool on) { return writeText(kSoundFile, kSoundKey, on ? "YES" : "NO"); }

}  // namespace SettingsFiles
