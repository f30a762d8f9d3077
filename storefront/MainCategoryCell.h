#pragma once

#include "platform/ui/TableViewCell.h"
#include "service/MainCategoryModel.h"

#include <memory>

namespace platform {
class Button;
class Label;
}  // namespace platform

// Told when a category of a row is tapped.
class MainCategoryCellDelegate {
public:
    virtual ~MainCategoryCellDelegate() = default;
    virtual void doTapClick(const MainCategoryModel& model) = 0;
};

// A row of the categories page: two categories side by side, each shown
// with its name and its English name. Loaded as the first object of the
// interface file "MainCategoryCell"; each half is a view (`view1`, `view2`)
// holding a button (`button1`, `button2`, the tile, whose tap is the
// half's) and the two labels. A half without a category is hidden.
class MainCategoryCell : public platform::TableViewCell {
public:
    static constexpr const char* InterfaceName = "MainCategoryCell";
    static constexpr const char* ReuseIdentifier = "cell";

    std::shared_ptr<MainCategoryCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MainCategoryCellDelegate> delegate) { delegate_ = std::move(delegate); }

    // Keeps the category and shows it in the half, or hides the half for none.
    void setModel1(std::shared_ptr<MainCategoryModel> model);
    void setModel2(std::shared_ptr<MainCategoryModel> model);
    const std::shared_ptr<MainCategoryModel>& model1() const { return model1_; }
    const std::shared_ptr<MainCategoryModel>& model2() const { return model2_; }

    // The taps on the two halves.
    void view1TapAction();
    void view2TapAction();

    void connectInterface(platform::InterfaceConnections& connections) override;

    std::shared_ptr<platform::View> view1, view2;
    std::shared_ptr<platform::Button> button1, button2;
    std::shared_ptr<platform::Label> mNameNum1, mNameNum2;
    std::shared_ptr<platform::Label> eNameNum1, eNameNum2;

private:
    static void show(const std::shared_ptr<MainCategoryModel>& model, platform::View* half, platform::Label* name,
        platform::Label* englishName);
    void tapped(const std::shared_ptr<MainCategoryModel>& model);

    std::weak_ptr<MainCategoryCellDelegate> delegate_;
    std::shared_ptr<MainCategoryModel> model1_, model2_;
};
