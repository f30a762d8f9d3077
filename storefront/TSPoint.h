#pragma once

// A point on the unit sphere of the tag sphere, in single precision. x grows
// to the right and y downwards (as on screen); z grows towards the viewer:
// 1 is the front, -1 the back.
struct TSPoint {
    float x = 0;
    float y = 0;
    float z = 0;

    bool operator==(const TSPoint&) const = default;
};
