#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

// The settings of the build: catalogue base URL, service keys and addresses,
// device and network choices. Defaults come from the bundle's
// "settings.json"; a file named by PELORA_SETTINGS overrides them; an
// environment variable PELORA_<KEY IN CAPITALS> overrides both. Secrets have
// no value in the repository.
class Settings {
public:
    static Settings& shared();

    std::string get(const std::string& key, const std::string& fallback = "") const;
    std::optional<std::string> find(const std::string& key) const;
    // Tests and command-line options: a value that wins over every source.
    void set(const std::string& key, const std::string& value);
    void unset(const std::string& key);
    // Reads the files and the environment again, dropping values set in code.
    void reload();

    static std::string environmentName(const std::string& key);

private:
    Settings();
    mutable std::mutex mutex_;
    std::map<std::string, std::string> values_;
};

}  // namespace platform
