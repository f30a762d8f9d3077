/*
 * Decides where the app keeps its files and finds the resources it ships with. The home is worked
 * out on first use or set beforehand, and its folders are created at that moment; the directory
 * getters ask for it afresh, so a change of home reaches the next call. Resource lookups walk a
 * list of root folders in order and take the first hit. Info values and localised texts are read
 * through that lookup, then served from caches that are dropped when the root list changes.
 */
#include "platform/core/Sandbox.h"

#include "platform/core/Files.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace platform {

namespace {

// Guards homePath(), including the check for an empty path and the folder creation that follows
// it.
std::mutex homeMutex;
std::string& homePath()
{
    static std::string* path = new std::string();
    return *path;
}

void createFolders(const std::string& home)
{
    files::createDirectories(files::join(home, "Documents"));
    files::createDirectories(files::join(home, "Library/Caches"));
    files::createDirectories(files::join(home, "Library/Preferences"));
    files::createDirectories(files::join(home, "tmp"));
}

}  // namespace

std::string Sandbox::defaultHome()
{
    // A variable that is set but empty counts as unset, here and below. With none of the three set
    // the result lies under /tmp.
    if (const char* env = std::getenv("PELORA_HOME"); env && *env)
        return env;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return files::join(data, "pelorareader");
    const char* user = std::getenv("HOME");
    return files::join(user && *user ? user : "/tmp", ".local/share/pelorareader");
}

std::string Sandbox::home()
{
    std::lock_guard lock(homeMutex);
    // An empty path means no home has been chosen yet, so a setHome() before the first use keeps
    // the default folders from being created.
    if (homePath().empty()) {
        homePath() = defaultHome();
        createFolders(homePath());
    }
    return homePath();
}

void Sandbox::setHome(const std::string& path)
{
    std::lock_guard lock(homeMutex);
    homePath() = path;
    createFolders(path);
}

std::string Sandbox::documentsDirectory() { return files::join(home(), "Documents"); }
std::string Sandbox::cachesDirectory() { return files::join(home(), "Library/Caches"); }
std::string Sandbox::preferencesDirectory() { return files::join(home(), "Library/Preferences"); }
std::string Sandbox::temporaryDirectory() { return files::join(home(), "tmp"); }

Bundle& Bundle::main()
{
    static Bundle* bundle = new Bundle();
    return *bundle;
}

std::optional<std::string> Bundle::installedResourceDirectory(const std::string& executablePath)
{
    auto slash = executablePath.rfind('/');
    if (slash == std::string::npos)
        return std::nullopt;
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(executablePath.substr(0, slash)) / PELORA_INSTALLED_RESOURCES_FROM_BIN;
    folder = std::filesystem::weakly_canonical(folder, error);
    if (error || !files::exists(files::join(folder.string(), "Info.plist")))
        return std::nullopt;
    return folder.string();
}

Bundle::Bundle()
{
    if (const char* env = std::getenv("PELORA_RESOURCES"); env && *env)
        roots_.push_back(env);
    // Installed, the app never reads a source tree, which may have moved on or gone.
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // Finding installed resources ends the list here, so the two build folders are added only when
    // there are none. PELORA_RESOURCES, if set, stays in front either way.
    if (auto installed = error ? std::nullopt : installedResourceDirectory(executable.string())) {
        roots_.push_back(*installed);
        return;
    }
    roots_.push_back(PELORA_RESOURCES_DIR);
    roots_.push_back(PELORA_GENERATED_RESOURCES_DIR);
}

void Bundle::addResourceDirectory(const std::string& directory)
{
    std::lock_guard lock(mutex_);
    roots_.insert(roots_.begin(), directory);
    // Both caches may hold content from a root that no longer comes first, so the next lookup must
    // read again.
    info_.reset();
    strings_.reset();
}

void Bundle::removeResourceDirectory(const std::string& directory)
{
    std::lock_guard lock(mutex_);
    std::erase(roots_, directory);
    info_.reset();
    strings_.reset();
}

std::optional<std::string> Bundle::pathForResource(const std::string& fileName) const
{
    // A name that climbs out of the bundle is not a resource.
    if (fileName.empty() || fileName.front() == '/' || fileName.find("..") != std::string::npos)
        return std::nullopt;
    std::lock_guard lock(mutex_);
    for (auto& root : roots_) {
        std::string path = files::join(root, fileName);
        if (files::exists(path) && !files::isDirectory(path))
            return path;
    }
    return std::nullopt;
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type) const
{
    return pathForResource(type.empty() ? name : name + "." + type);
}

std::optional<std::string> Bundle::infoValue(const std::string& key) const
{
    {
        // Held only for the cache check: pathForResource() below takes the same non-recursive
        // mutex, so calling it with the lock held would deadlock.
        std::lock_guard lock(mutex_);
        if (info_) {
            auto* value = info_->find(key);
            if (value && value->string())
                return *value->string();
            return std::nullopt;
        }
    }
    auto path = pathForResource("Info", "plist");
    auto info = path ? readPropertyListFile(*path) : std::nullopt;
    std::lock_guard lock(mutex_);
    // A missing or unreadable file is cached as an empty value, so it is not looked for again
    // until the roots change.
    info_ = info.value_or(PlistValue());
    auto* value = info_->find(key);
    if (value && value->string())
        return *value->string();
    return std::nullopt;
}

std::string Bundle::localizedString(const std::string& key) const
{
    {
        std::lock_guard lock(mutex_);
        if (strings_) {
            auto it = strings_->find(key);
            return it == strings_->end() ? key : it->second;
        }
    }
    std::map<std::string, std::string> table;
    if (auto path = pathForResource("Localizable", "json")) {
        if (auto text = files::readFile(*path)) {
            // With exceptions turned off a syntax error gives a discarded value, which is not an
            // object, so the table stays empty and each key comes back as its own text.
            auto json = nlohmann::json::parse(*text, nullptr, false);
            if (json.is_object())
                for (auto& [k, v] : json.items())
                    if (v.is_string())
                        table[k] = v.get<std::string>();
        }
    }
    std::lock_guard lock(mutex_);
    strings_ = std::move(table);
    auto it = strings_->find(key);
    return it == strings_->end() ? key : it->second;
}

}  // namespace platform
