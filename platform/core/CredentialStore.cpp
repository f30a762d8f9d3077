/*
 * Keeps named secrets in a property-list file that is read afresh for each call, with no copy held
 * in memory between calls. A change loads the whole dictionary, edits it and writes it all back;
 * the mutex spans these steps, so two threads using the shared store cannot lose each other's
 * items.
 */
#include "platform/core/CredentialStore.h"

#include "platform/core/Files.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Sandbox.h"

#include <sys/stat.h>

namespace platform {

CredentialStore& CredentialStore::shared()
{
    static CredentialStore* store = new CredentialStore();
    return *store;
}

std::string CredentialStore::path() { return files::join(Sandbox::home(), "Library/Credentials/credentials.plist"); }

namespace {

// A damaged file is moved aside (keeping its mode), so that signing in
// again does not write over what it held.
PlistValue::Dictionary load() { return readDictionaryFileSettingDamageAside(CredentialStore::path()).dictionary; }

bool save(const PlistValue::Dictionary& items)
{
    std::string file = CredentialStore::path();
    std::string folder = file.substr(0, file.rfind('/'));
    // The chmod is needed even when creation succeeds, because createDirectories() leaves the mode
    // of an existing folder alone.
    if (!files::createDirectories(folder) || ::chmod(folder.c_str(), 0700) != 0)
        return false;
    return files::writeFileAtomically(file, serializePropertyList(PlistValue(items)), 0600);
}

}  // namespace

std::optional<std::string> CredentialStore::item(const std::string& name) const
{
    std::lock_guard lock(mutex_);
    auto items = load();
    auto it = items.find(name);
    // An entry of another type than string reads as absent.
    if (it == items.end() || !it->second.string())
        return std::nullopt;
    return *it->second.string();
}

bool CredentialStore::setItem(const std::string& name, const std::string& value)
{
    std::lock_guard lock(mutex_);
    auto items = load();
    items[name] = value;
    return save(items);
}

bool CredentialStore::removeItem(const std::string& name)
{
    std::lock_guard lock(mutex_);
    auto items = load();
    // Removing an unknown name succeeds without rewriting the file.
    if (items.erase(name) == 0)
        return true;
    return save(items);
}

}  // namespace platform
