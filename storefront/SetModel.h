#pragma once

#include <string>

// One row of the settings screen's first section: its title and subtitle.
struct SetModel {
    std::string setClass;
    std::string intro;

    bool operator==(const SetModel&) const = default;
};
