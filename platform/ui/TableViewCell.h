#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class ImageView;
class Label;

// One row of a table. Its own subviews go into the content view; the
// platform's styles lay out a text label, a detail label and a picture.
// The table reuses cells by their reuse identifier. Selecting or
// highlighting a cell shows its selection background (unless the style is
// none) and highlights its labels and pictures; the cell is told through
// setSelected and setHighlighted in every case, as the platform does.
class TableViewCell : public View {
public:
    enum class Style { Default, Value1, Value2, Subtitle };
    enum class SelectionStyle { None, Blue, Gray };
    enum class AccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
    // Where the cell lies in a group of a grouped table.
    enum class GroupPosition { None, Single, Top, Middle, Bottom };

    static constexpr double kGroupInset = 9;

    explicit TableViewCell(Style style = Style::Default, std::string reuseIdentifier = {});
    ~TableViewCell() override;
    void initWithFrame(const Rect& frame) override;
    // The platform's "init with style and reuse identifier": a 320 x 44 cell.
    static std::shared_ptr<TableViewCell> withStyle(Style style, const std::string& reuseIdentifier);

    Style style() const { return style_; }
    // Interface files choose the style before the labels are made.
    void setStyle(Style style);
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }

    View* contentView() const { return contentView_.get(); }
    // Made when first asked for. The detail label exists for every style but the default one.
    Label* textLabel();
    Label* detailTextLabel();
    ImageView* imageView();

    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(SelectionStyle style);
    AccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(AccessoryType type);
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);
    // Drawn behind the content; none draws the background colour (or, in a
    // grouped table, the group's white rounded box).
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated);
    void setSelected(bool selected) { setSelected(selected, false); }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated);
    void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }

    // Called when the table hands the cell out again for another row.
    virtual void prepareForReuse();

    // In a grouped table the colour fills the group's rounded box.
    void setBackgroundColor(const Color& color) override;

    void layoutSubviews() override;
    void connectInterface(InterfaceConnections& connections) override;
    void drawRect(DrawingContext& context, const Rect& rect) override;
    void drawOverSubviews(DrawingContext& context, const Rect& rect) override;

    // --- The table's side -------------------------------------------------
    struct Appearance {
        bool grouped = false;
        GroupPosition position = GroupPosition::None;
        bool separator = true;
        Color separatorColor;
    };
    void setAppearance(const Appearance& appearance);
    const Appearance& appearance() const { return appearance_; }
    // The row the cell showed last, so that a reload gives a row its own cell back.
    std::optional<IndexPath> lastIndexPath;

private:
    void showHighlight();
    Rect groupRect() const;
    void drawSelection(DrawingContext& context, const Rect& box);
    void drawAccessory(DrawingContext& context, const Rect& bounds);

    Style style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> accessoryView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    SelectionStyle selectionStyle_ = SelectionStyle::Blue;
    AccessoryType accessoryType_ = AccessoryType::None;
    bool selected_ = false;
    bool highlighted_ = false;
    bool showingHighlight_ = false;
    // Backgrounds of labels cleared while the selection shows, to put back.
    std::vector<std::pair<std::weak_ptr<View>, Color>> savedBackgrounds_;
    Appearance appearance_;
    Color fill_ = Color::whiteColor();
};

}  // namespace platform
