#include "storefront/NewPubsHeadView.h"

#include "platform/core/Sandbox.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "storefront/IndexBackground.h"

#include <iterator>

std::optional<NewPubsHeadView::Colour> NewPubsHeadView::colourAt(unsigned index)
{
    static const Colour colours[ColourCount] = {
        {"greenPoint", platform::Color::rgb255(142, 175, 23)},
        {"bluePoint", platform::Color::rgb255(0, 112, 201)},
        {"yellowPoint", platform::Color::rgb255(242, 161, 7)},
        {"redPoint", platform::Color::rgb255(200, 0, 0)},
        {"orangePoint", platform::Color::rgb255(236, 80, 0)},
    };
    if (index < 1 || index > std::size(colours))
        return std::nullopt;
    return colours[index - 1];
}

unsigned NewPubsHeadView::colourIndexOfSection(int section)
{
    // Sections are never negative; the remainder is kept positive all the same.
    int r = section % static_cast<int>(ColourCount);
    return static_cast<unsigned>(r < 0 ? r + static_cast<int>(ColourCount) : r) + 1;
}

namespace {
// The bar stays at the top while its section scrolls under it: it is paper
// like the screen, with a hairline along its foot.
constexpr double kRuleHeight = 0.5;
const platform::Color kRuleColour = platform::Color::rgb255(221, 211, 193);
}  // namespace

void NewPubsHeadView::initWithFrame(const platform::Rect& frame)
{
    View::initWithFrame(frame);
    open_ = true;
    setBackgroundColor(indexBackgroundColor());
    auto rule = View::create<View>({0, Height - kRuleHeight, ButtonFrame.width(), kRuleHeight});
    rule->setBackgroundColor(kRuleColour);
    rule->setUserInteractionEnabled(false);
    addSubview(rule);
    titleButton_ = platform::Button::withType(platform::Button::Type::Custom, ButtonFrame);
    titleButton_->addTarget(sharedAs<NewPubsHeadView>(), &NewPubsHeadView::doSelected,
        platform::ControlEventTouchUpInside);
    addSubview(titleButton_);
}

void NewPubsHeadView::getButtonTitle(const std::string& title, unsigned colorIndex)
{
    if (!titleButton_)
        return;
    titleButton_->setTitle(title, platform::ControlStateNormal);
    titleButton_->titleLabel()->setFont(platform::Font::systemFont(TitleFontSize));
    titleButton_->setTitleEdgeInsets(TitleInsets);

    // Dressed again, the bar shows one dot, not two.
    if (dotView_)
        dotView_->removeFromSuperview();
    double y = titleButton_->frame().height() * 0.5 - DotSide / 2;
    dotView_ = platform::View::create<platform::ImageView>({DotX, y, DotSide, DotSide});
    if (auto colour = colourAt(colorIndex)) {
        titleButton_->setTitleColor(colour->title, platform::ControlStateNormal);
        auto path = platform::Bundle::main().pathForResource(colour->dotPicture, "png");
        dotView_->setImage(path ? platform::Image::fromFile(*path) : nullptr);
    }
    titleButton_->addSubview(dotView_);
}

void NewPubsHeadView::doSelected()
{
    // The delegate reloads the table, which may let go of this bar.
    auto protector = sharedAs<NewPubsHeadView>();
    if (auto delegate = headDelegate_.lock())
        delegate->selectedWith(*this);
}
