#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace platform {

// Secrets by name (sign-in tokens), kept in one property-list file of the
// sandbox that only its owner may read (folder 0700, file 0600), written
// atomically. Nothing here prints or logs a value.
class CredentialStore {
public:
    static CredentialStore& shared();

    std::optional<std::string> item(const std::string& name) const;
    bool setItem(const std::string& name, const std::string& value);
    bool removeItem(const std::string& name);

    static std::string path();

private:
    mutable std::mutex mutex_;
};

}  // namespace platform
