#pragma once

#include "platform/graphics/AffineTransform.h"

namespace platform {

// A 4 x 4 layer transform in row-vector form: (x, y, z, 1) times the matrix.
// Views draw its flat projection (the affine part); depth ordering is the
// layer's zPosition.
struct Transform3D {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Transform3D identity() { return {}; }
    static Transform3D translation(double tx, double ty, double tz);
    static Transform3D scale(double sx, double sy, double sz);
    // About the axis (x, y, z), which need not be of unit length.
    static Transform3D rotation(double radians, double x, double y, double z);
    static Transform3D fromAffine(const AffineTransform& t);

    bool operator==(const Transform3D& o) const;
    bool isIdentity() const { return *this == Transform3D(); }
    // First this, then `then`.
    Transform3D concat(const Transform3D& then) const;
    struct Vector {
        double x = 0, y = 0, z = 0;
    };
    Vector apply(Vector p) const;
    // The part that acts in the screen's plane.
    AffineTransform affine() const { return {m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]}; }
};

}  // namespace platform
