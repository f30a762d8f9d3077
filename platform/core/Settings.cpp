/*
 * Keeps the settings as one map of texts built from layered sources. A reload fills it from the
 * bundle's file, then the file named in the environment, then variables matching the keys found,
 * each layer replacing the one before. Lookups read the map first and fall back to the
 * environment, which is why a value set in code wins until the next reload.
 */
#include "platform/core/Settings.h"

#include "platform/core/Files.h"
#include "platform/core/Sandbox.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>

namespace platform {

namespace {

void mergeJsonFile(const std::string& path, std::map<std::string, std::string>& into)
{
    auto text = files::readFile(path);
    if (!text)
        return;
    auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object())
        return;
    for (auto& [key, value] : json.items()) {
        // Numbers and booleans are kept as their JSON text, 8080 as "8080" and true as "true";
        // null, arrays and objects leave the earlier value in place.
        if (value.is_string())
            into[key] = value.get<std::string>();
        else if (value.is_number() || value.is_boolean())
            into[key] = value.dump();
    }
}

}  // namespace

Settings& Settings::shared()
{
    static Settings* settings = new Settings();
    return *settings;
}

Settings::Settings() { reload(); }

// Letters and digits go to capitals and everything else to an underscore: "api.base-url" gives
// PELORA_API_BASE_URL, as would "api_base_url".
std::string Settings::environmentName(const std::string& key)
{
    std::string name = "PELORA_";
    for (char c : key)
        name += std::isalnum(static_cast<unsigned char>(c)) ? char(std::toupper(static_cast<unsigned char>(c))) : '_';
    return name;
}

void Settings::reload()
{
    std::map<std::string, std::string> values;
    if (auto path = Bundle::main().pathForResource("settings", "json"))
        mergeJsonFile(*path, values);
    if (const char* own = std::getenv("PELORA_SETTINGS"))
        mergeJsonFile(own, values);
    for (auto& [key, value] : values) {
        if (const char* env = std::getenv(environmentName(key).c_str()))
            value = env;
    }
    std::lock_guard lock(mutex_);
    values_ = std::move(values);
}

std::optional<std::string> Settings::find(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it != values_.end())
        return it->second;
    // A key without a default can still come from the environment.
    if (const char* env = std::getenv(environmentName(key).c_str()))
        return std::string(env);
    return std::nullopt;
}

std::string Settings::get(const std::string& key, const std::string& fallback) const
{
    return find(key).value_or(fallback);
}

void Settings::set(const std::string& key, const std::string& value)
{
    std::lock_guard lock(mutex_);
    values_[key] = value;
}

void Settings::unset(const std::string& key)
{
    std::lock_guard lock(mutex_);
    // The default from the files does not come back until reload(); until then find() sees only
    // the environment.
    values_.erase(key);
}

}  // namespace platform
