#pragma once

#include "tools/catalogue-server/SampleCatalogue.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace catalogue {

// The sample catalogue with the pictures and packages made from it. Each is
// made on first use and kept; the same data folder gives one store per process,
// so that servers started one after another share the work.
class ContentStore {
public:
    struct Picture {
        std::shared_ptr<const std::string> bytes;
        std::string mimeType;
    };

    // nullptr with `error` filled when the folder's data cannot be read.
    static std::shared_ptr<ContentStore> forFolder(const std::string& dataFolder, std::string& error);

    explicit ContentStore(SampleCatalogue catalogue) : catalogue_(std::move(catalogue)) {}

    const SampleCatalogue& catalogue() const { return catalogue_; }

    // `kind` is cover, detail, slide, ad, logo or icon; the extension must be
    // the one the catalogue's addresses use. Nothing for anything else.
    std::optional<Picture> picture(const std::string& kind, int id, const std::string& extension);
    // The zip package of an issue; nullptr for an unknown issue.
    std::shared_ptr<const std::string> package(int issueId, std::size_t paddingBytes = 0, int revision = 0);

    static const char* extensionOf(const std::string& kind);

private:
    std::shared_ptr<const std::string> cached(const std::string& key, const std::function<std::string()>& make);

    const SampleCatalogue catalogue_;
    std::mutex lock_;
    std::map<std::string, std::shared_ptr<const std::string>> made_;
};

}  // namespace catalogue
