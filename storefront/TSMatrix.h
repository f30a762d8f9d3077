#pragma once

// A small matrix of floats, row-major, of which the first rows x columns
// entries are used. Points are row vectors (x, y, z, 1) multiplied on the
// right by 4 x 4 matrices.
struct TSMatrix {
    static constexpr int kMaxSize = 4;

    int rows = 0;
    int columns = 0;
    float data[kMaxSize][kMaxSize] = {};
};

// A x B: the rows of A and the columns of B; entry (i, j) sums A(i, k) x
// B(k, j) over A's columns, in floats, k increasing. The sizes are not
// checked against each other; sizes beyond 4 count as 4, and entries
// outside the result's size are 0.
TSMatrix TSMatrixMultiply(const TSMatrix& a, const TSMatrix& b);

// The 4 x 4 identity with (tx, ty, tz, 1) as its last row: (x, y, z, 1)
// times it is (x + tx, y + ty, z + tz, 1).
TSMatrix TSMatrixMakeTranslation(float tx, float ty, float tz);
