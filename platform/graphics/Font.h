#pragma once

#include <memory>
#include <string>

typedef struct _PangoFontDescription PangoFontDescription;

namespace platform {

// A font by size and weight. The system font and every named family fall
// back to a Chinese face (Noto Sans CJK SC), so that Chinese always renders;
// a family that is not installed ("Arial", "Helvetica") gets the closest
// installed face.
class Font {
public:
    static Font systemFont(double size);
    static Font boldSystemFont(double size);
    // A family or face name as the screens give it: "Arial", "Helvetica-Bold".
    static Font named(const std::string& name, double size);

    const std::string& name() const;
    double pointSize() const;
    bool isBold() const;
    Font withSize(double size) const;

    // The height of one line of text, and the parts above and below the baseline.
    double lineHeight() const;
    double ascender() const;
    double descender() const;

    // The pango description, kept for the life of the process.
    const PangoFontDescription* description() const;

    bool operator==(const Font& o) const { return data_ == o.data_; }

    struct Data;

private:
    explicit Font(std::shared_ptr<const Data> data)
        : data_(std::move(data))
    {
    }
    static Font make(const std::string& name, const std::string& families, double size, bool bold);
    std::shared_ptr<const Data> data_;
};

}  // namespace platform
