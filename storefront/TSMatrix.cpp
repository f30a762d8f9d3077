/*
 * Multiplies small float matrices and builds translations, returning results by value and keeping
 * no state.
 */
#include "storefront/TSMatrix.h"

#include <algorithm>

namespace {

// Keeps the loops inside data: a size of 7 becomes 4, and a negative one becomes 0.
int clampedSize(int n) { return std::clamp(n, 0, TSMatrix::kMaxSize); }

}  // namespace

TSMatrix TSMatrixMultiply(const TSMatrix& a, const TSMatrix& b)
{
    TSMatrix product;
    product.rows = clampedSize(a.rows);
    product.columns = clampedSize(b.columns);
    int inner = clampedSize(a.columns);
    for (int i = 0; i < product.rows; ++i) {
        for (int j = 0; j < product.columns; ++j) {
            float sum = 0;
            for (int k = 0; k < inner; ++k)
                sum += a.data[i][k] * b.data[k][j];
            product.data[i][j] = sum;
        }
    }
    return product;
}

TSMatrix TSMatrixMakeTranslation(float tx, float ty, float tz)
{
    TSMatrix m;
    m.rows = m.columns = TSMatrix::kMaxSize;
    for (int i = 0; i < TSMatrix::kMaxSize; ++i)
        m.data[i][i] = 1;
    // With tx = 3, the point (2, 0, 0, 1) gets x = 2 x 1 + 1 x 3 = 5.
    m.data[3][0] = tx;
    m.data[3][1] = ty;
    m.data[3][2] = tz;
    return m;
}
