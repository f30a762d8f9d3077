#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class ImageView;
}  // namespace platform

class NewPubsHeadView;

class NewPubsHeadViewDelegate {
public:
    virtual ~NewPubsHeadViewDelegate() = default;
    // The bar was touched.
    virtual void selectedWith(NewPubsHeadView& headView) = 0;
};

// The bar over one date group of the new issues: the date in the group's
// colour after a dot of the same colour. The whole bar is one button; a
// touch tells the delegate, which folds or unfolds the section. Open from
// creation; the bar keeps the state for its section.
class NewPubsHeadView : public platform::View {
public:
    static constexpr double Height = 45;
    static constexpr platform::Rect ButtonFrame{-15, 0, 320, Height};
    static constexpr double TitleFontSize = 24;
    static constexpr platform::EdgeInsets TitleInsets{22, 10, 15, 130};
    static constexpr double DotSide = 7;
    static constexpr double DotX = 18;
    // The colours cycle over this many sections.
    static constexpr unsigned ColourCount = 5;

    // One colour of the cycle: the dot's picture and the title's colour.
    struct Colour {
        const char* dotPicture;
        platform::Color title;
    };
    // Index 1 to 5 (green, blue, yellow, red, orange); none for any other.
    static std::optional<Colour> colourAt(unsigned index);
    // The index of a section's colour: section mod 5, plus 1.
    static unsigned colourIndexOfSection(int section);

    void initWithFrame(const platform::Rect& frame) override;

    // Dresses the bar: the title and, for an index of the cycle, its colour and dot.
    void getButtonTitle(const std::string& title, unsigned colorIndex);
    // The bar button's action.
    void doSelected();

    bool open() const { return open_; }
    void setOpen(bool open) { open_ = open; }
    int section() const { return section_; }
    void setSection(int section) { section_ = section; }
    std::shared_ptr<NewPubsHeadViewDelegate> headDelegate() const { return headDelegate_.lock(); }
    void setHeadDelegate(std::weak_ptr<NewPubsHeadViewDelegate> delegate) { headDelegate_ = std::move(delegate); }
    const std::shared_ptr<platform::Button>& titleButton() const { return titleButton_; }
    const std::shared_ptr<platform::ImageView>& dotView() const { return dotView_; }

private:
    bool open_ = true;
    int section_ = 0;
    std::weak_ptr<NewPubsHeadViewDelegate> headDelegate_;
    std::shared_ptr<platform::Button> titleButton_;
    std::shared_ptr<platform::ImageView> dotView_;
};
