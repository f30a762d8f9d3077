/*
 * Renders pictures and packages from catalogue records on demand and keeps the bytes. Servers get
 * a store through forFolder, which shares one per data folder; picture and package then look the
 * record up, wrap the drawing in a closure and hand it to cached with a text key. The closures
 * hold raw pointers into catalogue_, which is const and lives as long as the store, and cached
 * runs them before it returns. All results share one map, so the key's prefix keeps the kinds
 * apart.
 */
#include "tools/catalogue-server/ContentStore.h"

#include "tools/catalogue-server/Cards.h"
#include "tools/catalogue-server/IssuePackage.h"

#include <filesystem>
#include <functional>

namespace catalogue {

std::shared_ptr<ContentStore> ContentStore::forFolder(const std::string& dataFolder, std::string& error)
{
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<ContentStore>> stores;
    std::error_code ignored;
    // On failure weakly_canonical returns an empty path, and the folder as given becomes the key.
    // For an existing folder, "data" and "data/." give the same key.
    std::string key = std::filesystem::weakly_canonical(dataFolder, ignored).string();
    if (key.empty())
        key = dataFolder;
    // Held while loading too, so two callers cannot both read the same folder. A failed load is
    // not stored, and the next call tries again.
    std::lock_guard<std::mutex> guard(lock);
    if (auto it = stores.find(key); it != stores.end())
        return it->second;
    auto catalogue = SampleCatalogue::load(dataFolder, error);
    if (!catalogue)
        return nullptr;
    auto store = std::make_shared<ContentStore>(std::move(*catalogue));
    stores[key] = store;
    return store;
}

const char* ContentStore::extensionOf(const std::string& kind)
{
    if (kind == "logo" || kind == "icon")
        return "png";
    if (kind == "cover" || kind == "detail" || kind == "slide" || kind == "ad")
        return "jpg";
    return nullptr;
}

std::shared_ptr<const std::string> ContentStore::cached(const std::string& key,
                                                         const std::function<std::string()>& make)
{
    // Making holds the lock: drawing is one at a time anyway, and two
    // requests for the same picture must not make it twice.
    std::lock_guard<std::mutex> guard(lock_);
    // The mutex is not recursive, so `make` must not call back into cached. If `make` throws,
    // nothing is stored.
    if (auto it = made_.find(key); it != made_.end())
        return it->second;
    auto bytes = std::make_shared<const std::string>(make());
    made_[key] = bytes;
    return bytes;
}

std::optional<ContentStore::Picture> ContentStore::picture(const std::string& kind, int id,
                                                           const std::string& extension)
{
    const char* expected = extensionOf(kind);
    if (!expected || extension != expected)
        return std::nullopt;
    std::function<std::string()> make;
    if (kind == "cover" || kind == "detail") {
        const Issue* issue = catalogue_.issue(id);
        if (!issue)
            return std::nullopt;
        make = [this, issue, kind] {
            return renderJpeg(kind == "cover" ? coverCard(catalogue_, *issue, kCoverWidth, kCoverHeight)
                                              : detailCard(catalogue_, *issue));
        };
    } else if (kind == "slide") {
        const Slide* slide = catalogue_.slide(id);
        if (!slide)
            return std::nullopt;
        make = [this, slide] { return renderJpeg(slideCard(catalogue_, *slide)); };
    } else if (kind == "ad") {
        const Advertisement* ad = catalogue_.advertisement(id);
        if (!ad)
            return std::nullopt;
        make = [ad] { return renderJpeg(advertisementCard(*ad)); };
    } else if (kind == "logo") {
        const Title* title = catalogue_.title(id);
        if (!title)
            return std::nullopt;
        make = [title] { return renderPng(logoCard(*title)); };
    } else {
        // Only "icon" gets here, as extensionOf has already turned away unknown kinds.
        const App* app = catalogue_.app(id);
        if (!app)
            return std::nullopt;
        make = [app] { return renderPng(iconCard(*app)); };
    }
    auto bytes = cached(kind + "/" + std::to_string(id), make);
    return Picture{bytes, extension == "png" ? "image/png" : "image/jpeg"};
}

std::shared_ptr<const std::string> ContentStore::package(int issueId, std::size_t paddingBytes, int revision)
{
    const Issue* issue = catalogue_.issue(issueId);
    if (!issue)
        return nullptr;
    // Issue 12 with 500 padding bytes gives "package/12+500", and at revision 3
    // "package/12+500r3". Revisions of 0 or less share the plain key, because packageEntries adds
    // nothing for them.
    std::string key = "package/" + std::to_string(issueId) + "+" + std::to_string(paddingBytes);
    if (revision > 0)
        key += "r" + std::to_string(revision);
    return cached(key, [this, issue, paddingBytes, revision] {
        return zipArchive(packageEntries(catalogue_, *issue, paddingBytes, revision), issue->date);
    });
}

}  // namespace catalogue
