#include "storefront/TSGoldenSectionSpiral.h"

#include <cmath>

std::vector<TSPoint> TSGoldenSectionSpiral::sphere(int n)
{
    std::vector<TSPoint> points;
    float count = static_cast<float>(n);
    if (!(count > 0))
        return points;
    points.reserve(static_cast<size_t>(n));
    // Single precision throughout, but for the cosine and sine: the sphere's
    // places are fixed by these roundings.
    float off = 2 / count;
    for (int i = 0; i < n; ++i) {
        float k = static_cast<float>(i);
        float y = (k * off - 1) + off / 2;
        float r = std::sqrt(1 - y * y);
        float phi = k * kGoldenAngle;
        float x = static_cast<float>(std::cos(static_cast<double>(phi)) * r);
        float z = static_cast<float>(std::sin(static_cast<double>(phi)) * r);
        points.push_back({x, y, z});
    }
    return points;
}
