/*
 * Fills the two halves of a category row and passes a tap on either half to the row's delegate.
 * Each setter stores its category before drawing it through the shared show(), so a tap reports
 * the category last set for that half. The delegate is held weakly, and a tap after it is gone
 * does nothing.
 */
#include "storefront/MainCategoryCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/InterfaceConnections.h"
#include "platform/ui/Label.h"

void MainCategoryCell::connectInterface(platform::InterfaceConnections& c)
{
    TableViewCell::connectInterface(c);
    c.outlet("view1", view1);
    c.outlet("view2", view2);
    c.outlet("button1", button1);
    c.outlet("button2", button2);
    c.outlet("mNameNum1", mNameNum1);
    c.outlet("mNameNum2", mNameNum2);
    c.outlet("eNameNum1", eNameNum1);
    c.outlet("eNameNum2", eNameNum2);
    c.action("view1TapAction", &MainCategoryCell::view1TapAction);
    c.action("view2TapAction", &MainCategoryCell::view2TapAction);
}

void MainCategoryCell::show(const std::shared_ptr<MainCategoryModel>& model, platform::View* half,
    platform::Label* name, platform::Label* englishName)
{
    if (!half)
        return;
    // Hiding must follow the model both ways, because a reused cell may have had this half hidden
    // or shown for its previous row.
    half->setHidden(!model);
    if (!model)
        return;
    // A missing name is written as empty text, otherwise a reused cell would keep the previous
    // category's name.
    if (name)
        name->setText(model->mname.value_or(""));
    if (englishName)
        englishName->setText(model->ename.value_or(""));
    half->setTag(static_cast<int>(model->mcategoryid));
}

void MainCategoryCell::setModel1(std::shared_ptr<MainCategoryModel> model)
{
    model1_ = std::move(model);
    show(model1_, view1.get(), mNameNum1.get(), eNameNum1.get());
}

void MainCategoryCell::setModel2(std::shared_ptr<MainCategoryModel> model)
{
    model2_ = std::move(model);
    show(model2_, view2.get(), mNameNum2.get(), eNameNum2.get());
}

void MainCategoryCell::view1TapAction() { tapped(model1_); }

void MainCategoryCell::view2TapAction() { tapped(model2_); }

void MainCategoryCell::tapped(const std::shared_ptr<MainCategoryModel>& model)
{
    if (!model)
        return;
    // The model is held here: a reload during the call may give the cell another row.
    auto shown = model;
    if (auto delegate = delegate_.lock())
        delegate->doTapClick(*shown);
}
