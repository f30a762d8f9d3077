#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// How a tap on a picture of an article page reaches the article view: the
// page's script object JsUseJave asks the web view to load "image++"
// followed by the picture's absolute address, and the article view takes
// that load for a tap instead of letting it happen. No state.
class ArticlePictureBridge {
public:
    // Defines the page's JsUseJave, run once a page has loaded.
    static constexpr const char* Script =
        "var JsUseJave={\tsetImgSrc:function(src){window.location='image++'+src;\t}};";
    static constexpr const char* Scheme = "image";
    static constexpr const char* Separator = "++";

    // Whether a load's address is a picture tap: "image++" and an address.
    static bool isPictureTap(const std::string& address);
    // The file a tapped picture's address names: a file address, wholly
    // percent-decoded, its path normalised; none for anything else.
    static std::optional<std::string> tappedFile(const std::string& address);
    // The position in `paths` (the picture list's file paths) of the tapped
    // picture; the later of two equal paths wins, and a tap that matches no
    // path opens the first picture.
    static size_t pictureIndex(const std::string& address, const std::vector<std::string>& paths);

    // A path as the bridge compares it.
    static std::string normalised(const std::string& path);
};
