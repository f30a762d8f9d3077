#pragma once

#include "service/MainCategoryModel.h"

// Told when a category of the categories page is tapped: the main screen
// opens the category's screen. The categories page offers its link to it as
// the outlet "CellViewdelegate" (connectInterface), through which the main
// screen connects itself when it makes the page.
class MainCategoryCellViewDelegate {
public:
    virtual ~MainCategoryCellViewDelegate() = default;
    virtual void changeViewController(const MainCategoryModel& model) = 0;
};
