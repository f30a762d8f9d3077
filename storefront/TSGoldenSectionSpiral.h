#pragma once

#include "storefront/TSPoint.h"

#include <vector>

// Points spread evenly over the unit sphere along the golden-section
// spiral: from the top (y near -1) to the bottom (y near 1), each turned by
// the golden angle from the one before.
class TSGoldenSectionSpiral {
public:
    // The golden angle, in radians.
    static constexpr float kGoldenAngle = 2.3999631f;

    // n points; none when n is 0 or less.
    static std::vector<TSPoint> sphere(int n);
};
