/*
 * Builds 4 x 4 matrices, multiplies them and applies them to points taken as row vectors.
 * Translation therefore sits in row 3, and in a product the left operand acts first. The builders
 * start from the identity that a default Transform3D holds and overwrite the cells they need.
 */
#include "platform/graphics/Transform3D.h"

#include <cmath>

namespace platform {

Transform3D Transform3D::translation(double tx, double ty, double tz)
{
    Transform3D t;
    t.m[3][0] = tx;
    t.m[3][1] = ty;
    t.m[3][2] = tz;
    return t;
}

Transform3D Transform3D::scale(double sx, double sy, double sz)
{
    Transform3D t;
    t.m[0][0] = sx;
    t.m[1][1] = sy;
    t.m[2][2] = sz;
    return t;
}

Transform3D Transform3D::rotation(double radians, double x, double y, double z)
{
    double length = std::sqrt(x * x + y * y + z * z);
    // A zero axis has no direction and would divide by 0, so it gives the identity.
    if (length == 0)
        return {};
    x /= length;
    y /= length;
    z /= length;
    // Axis-angle formula laid out for row vectors: 90 degrees about (0, 0, 1) gives m[0][1] = 1,
    // so (1, 0, 0) goes to (0, 1, 0).
    double c = std::cos(radians), s = std::sin(radians), k = 1 - c;
    Transform3D t;
    t.m[0][0] = x * x * k + c;
    t.m[0][1] = x * y * k + z * s;
    t.m[0][2] = x * z * k - y * s;
    t.m[1][0] = y * x * k - z * s;
    t.m[1][1] = y * y * k + c;
    t.m[1][2] = y * z * k + x * s;
    t.m[2][0] = z * x * k + y * s;
    t.m[2][1] = z * y * k - x * s;
    t.m[2][2] = z * z * k + c;
    return t;
}

Transform3D Transform3D::fromAffine(const AffineTransform& a)
{
    Transform3D t;
    t.m[0][0] = a.a;
    t.m[0][1] = a.b;
    t.m[1][0] = a.c;
    t.m[1][1] = a.d;
    t.m[3][0] = a.tx;
    t.m[3][1] = a.ty;
    return t;
}

bool Transform3D::operator==(const Transform3D& o) const
{
    // Exact comparison: values that differ by rounding alone are unequal.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != o.m[i][j])
                return false;
    return true;
}

Transform3D Transform3D::concat(const Transform3D& o) const
{
    Transform3D r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += m[i][k] * o.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

Transform3D::Vector Transform3D::apply(Vector p) const
{
    double v[4] = {p.x, p.y, p.z, 1};
    double out[4] = {0, 0, 0, 0};
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k)
            out[j] += v[k] * m[k][j];
    // Perspective divide; a w of 0 leaves the coordinates undivided.
    double w = out[3] == 0 ? 1 : out[3];
    return {out[0] / w, out[1] / w, out[2] / w};
}

}  // namespace platform
