#pragma once

#include <compare>

namespace platform {

// A row of a table: its section and its place in the section.
struct IndexPath {
    int section = 0;
    int row = 0;

    static IndexPath forRow(int row, int section) { return {section, row}; }
    auto operator<=>(const IndexPath&) const = default;
};

}  // namespace platform
