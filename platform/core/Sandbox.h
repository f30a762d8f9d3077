#pragma once

#include "platform/core/PropertyList.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The application's home, laid out as the phone lays out an app's sandbox:
// Documents, Library/Caches, Library/Preferences and tmp. The default home
// is $XDG_DATA_HOME/pelorareader (~/.local/share/pelorareader); PELORA_HOME
// or the option --home choose another; tests use a fresh temporary folder.
class Sandbox {
public:
    static std::string home();
    static std::string documentsDirectory();
    static std::string cachesDirectory();
    static std::string preferencesDirectory();
    static std::string temporaryDirectory();

    // Makes `path` the home and creates its folders.
    static void setHome(const std::string& path);
    static std::string defaultHome();
};

// The application bundle: the resources folder, plus the information keys
// of "Info.plist". An installed app reads the resources installed beside it
// (<prefix>/share/pelorareader for <prefix>/bin/pelorareader); a program
// run from a build reads the repository's resources/ and the build's
// generated resources. PELORA_RESOURCES names a folder looked in first.
class Bundle {
public:
    static Bundle& main();

    // The installed resources of the program at `executablePath`: the
    // folder at the installed layout's place from it, when that folder
    // holds an "Info.plist".
    static std::optional<std::string> installedResourceDirectory(const std::string& executablePath);

    // The path of "name.type" in the first resource folder that has it.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const;
    std::optional<std::string> pathForResource(const std::string& fileName) const;
    std::optional<std::string> infoValue(const std::string& key) const;
    // The app's localised text for `key` from the strings table
    // "Localizable.json" (an object of texts by key); the key itself when
    // the table has none, or no table can be read.
    std::string localizedString(const std::string& key) const;

    const std::vector<std::string>& resourceDirectories() const { return roots_; }
    // Tests: look in `directory` first.
    void addResourceDirectory(const std::string& directory);
    void removeResourceDirectory(const std::string& directory);

private:
    Bundle();
    std::vector<std::string> roots_;
    mutable std::mutex mutex_;
    mutable std::optional<PlistValue> info_;
    mutable std::optional<std::map<std::string, std::string>> strings_;
};

}  // namespace platform
