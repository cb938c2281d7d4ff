/*
 * Checks a dense row-major matrix of doubles: its storage, inversion, elimination with row
 * exchanges and the solvers on top of it. Small systems with known answers are solved, and results
 * are multiplied back to compare with the identity. Bad input is reported in two ways, and the
 * tests keep them apart: the inverse and the solvers return false, while operators, block copies
 * and exchanges throw. Several tests also pin down what the output holds after a failure, and when
 * a resize keeps its buffer.
 */
#include "brush/particles/deformable/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace Brush = Zantiq::Orvella::Brush;

namespace {

// The vector ends with this call, so the matrix must hold its own copy of the values.
Brush::matrix make(uint64_t rows, uint64_t cols, std::vector<double> values) {
    return Brush::matrix(rows, cols, values.data());
}

void expect_identity(const Brush::matrix& m, double tolerance) {
    for (uint64_t i = 0; i < m.Rows(); ++i)
        for (uint64_t j = 0; j < m.Columns(); ++j)
            EXPECT_NEAR(m(i, j), i == j ? 1.0 : 0.0, tolerance) << i << "," << j;
}

} // namespace

TEST(DeformableMatrix, DefaultIsOneByOneHoldingOneAndStorageIsRowMajor) {
    const Brush::matrix one;
    ASSERT_EQ(one.Rows(), 1u);
    ASSERT_EQ(one.Columns(), 1u);
    EXPECT_EQ(one(0, 0), 1.0);

    const Brush::matrix m = make(2, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(m(0, 2), 3.0);
    EXPECT_EQ(m(1, 0), 4.0);
    EXPECT_EQ(m.GetColumn(1), (std::vector<double>{2, 5}));
    // Column 3 is one past the last: the answer is an empty vector, not an exception.
    EXPECT_TRUE(m.GetColumn(3).empty());

    // The output starts with no elements, so the transpose has to give it its shape.
    Brush::matrix t(0, 0);
    m.GetTranspose(t);
    ASSERT_EQ(t.Rows(), 3u);
    EXPECT_EQ(t(2, 1), 6.0);
    EXPECT_EQ(Brush::matrix(0, 5).Values(), nullptr);
}

TEST(DeformableMatrix, InverseOfEachKindOfPivotColumn) {
    struct Case {
        const char* name;
        std::vector<double> values;
        bool invertible;
    } cases[] = {
        {"diagonal", {2, 0, 0, 0, 4, 0, 0, 0, 0.5}, true},
        {"zero corner, rows exchanged", {0, 1, 2, 1, 0, 3, 4, -3, 8}, true},
        {"tiny pivots are still pivots", {1e-300, 0, 0, 1e-300}, true},
        {"zero column from the pivot row down", {1, 2, 3, 2, 4, 5, 3, 6, 7}, false},
        {"zero matrix", {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gets the side from the number of values: 9 gives 3, 4 gives 2.
        const uint64_t n = uint64_t(std::lround(std::sqrt(double(c.values.size()))));
        const Brush::matrix a = make(n, n, c.values);
        Brush::matrix inverse(1, 1);
        ASSERT_EQ(a.GetInverse(inverse), c.invertible);
        // Even on failure the output has taken the square shape.
        EXPECT_EQ(inverse.Rows(), n);
        EXPECT_EQ(inverse.Columns(), n);
        if (c.invertible && c.values[0] != 1e-300) expect_identity(a * inverse, 1e-12);
        // The inverse is about 1e300 here, so it is compared as a ratio: an absolute tolerance
        // means nothing at that size.
        if (c.invertible && c.values[0] == 1e-300) EXPECT_NEAR(inverse(0, 0) / 1e300, 1.0, 1e-15);
    }
    Brush::matrix untouched = make(1, 1, {7});
    // A matrix that is not square is refused before the output is touched, unlike a singular one.
    EXPECT_FALSE(make(2, 3, {1, 2, 3, 4, 5, 6}).GetInverse(untouched));
    EXPECT_EQ(untouched.Rows(), 1u);
    EXPECT_EQ(untouched(0, 0), 7.0);
    Brush::matrix empty(0, 0), empty_inverse(3, 3);
    // An empty matrix counts as invertible, with an empty inverse.
    EXPECT_TRUE(empty.GetInverse(empty_inverse));
    EXPECT_EQ(empty_inverse.Count(), 0u);
}

TEST(DeformableMatrix, EliminationSolvesAugmentedSystemsAndTheUpperTiedRowPivots) {
    // The zero in the first corner forces a row exchange. The last column then holds the solution:
    // y = 4 / 2 = 2 and x = (5 - 2) / 3 = 1.
    Brush::matrix augmented = make(2, 3, {0, 2, 4, 3, 1, 5}); // 2y = 4, 3x + y = 5
    ASSERT_TRUE(augmented.GaussJordenEliminate());
    EXPECT_NEAR(augmented(0, 2), 1.0, 1e-15);
    EXPECT_NEAR(augmented(1, 2), 2.0, 1e-15);

    // Column 0 ties at |2| between rows 1 and 2; column 1 then has no pivot,
    // so the partly reduced first row shows which row was taken.
    Brush::matrix tie = make(3, 3, {0, 0, 5, 2, 4, 6, -2, -4, 8});
    EXPECT_FALSE(tie.GaussJordenEliminate());
    // Row 1 divided by its pivot 2 is 1, 2, 3. Had row 2 been taken, the last value would be 8 /
    // -2 = -4.
    EXPECT_EQ(tie(0, 0), 1.0);
    EXPECT_EQ(tie(0, 1), 2.0);
    EXPECT_EQ(tie(0, 2), 3.0);

    Brush::matrix no_rows(0, 4);
    EXPECT_TRUE(no_rows.GaussJordenEliminate());
}

TEST(DeformableMatrix, SolvesCheckShapesAndLeaveTheOutputOnFailure) {
    const Brush::matrix a = make(2, 2, {4, 1, 2, 3});
    const Brush::matrix b = make(2, 1, {1, 2});
    Brush::matrix x(0, 0);
    ASSERT_TRUE(SolveSystem(a, b, x));
    ASSERT_EQ(x.Rows(), 2u);
    ASSERT_EQ(x.Columns(), 1u);
    EXPECT_NEAR(4 * x[0] + x[1], 1.0, 1e-14);
    EXPECT_NEAR(2 * x[0] + 3 * x[1], 2.0, 1e-14);

    struct Case {
        const char* name;
        Brush::matrix A, b;
    } failures[] = {
        {"two columns", a, make(2, 2, {1, 2, 3, 4})},
        {"rows differ", a, make(3, 1, {1, 2, 3})},
        {"not square", make(2, 3, {1, 2, 3, 4, 5, 6}), b},
        {"singular", make(2, 2, {1, 2, 2, 4}), b},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        Brush::matrix out = make(1, 1, {9});
        EXPECT_FALSE(SolveSystem(c.A, c.b, out));
        // Wrong shapes are found before any work, so the mark 9 must survive. For a singular
        // matrix only the false result is checked.
        if (std::string(c.name) != "singular") {
            EXPECT_EQ(out.Rows(), 1u);
            EXPECT_EQ(out(0, 0), 9.0);
        }
    }

    // The right sides may differ in width, but each needs as many rows as the matrix.
    Brush::matrix rhs[3] = {b, make(2, 1, {0, 1}), make(2, 2, {1, 0, 0, 1})};
    Brush::matrix xs[3] = {Brush::matrix(0, 0), Brush::matrix(0, 0), Brush::matrix(0, 0)};
    // A count of zero is a failure, not an empty success.
    EXPECT_FALSE(SolveSystems(a, rhs, xs, 0));
    ASSERT_TRUE(SolveSystems(a, rhs, xs, 3));
    EXPECT_NEAR(xs[0][0], x[0], 1e-15);
    expect_identity(a * xs[2], 1e-14); // a whole inverse from the identity
    Brush::matrix wrong[2] = {b, make(3, 1, {1, 2, 3})};
    EXPECT_FALSE(SolveSystems(a, wrong, xs, 2));
}

TEST(DeformableMatrix, ShrinkKeepsTheBufferAndGrowingAgainAllocates) {
    Brush::matrix m(3, 3);
    const double* first = m.Values();
    m.Resize(2, 2);
    EXPECT_EQ(m.Values(), first);
    EXPECT_EQ(m.Count(), 4u);
    m.Resize(3, 3);
    // The shrunk matrix does not remember its earlier room for nine values, so growing back takes
    // another buffer.
    EXPECT_NE(m.Values(), first);

    Brush::matrix small = make(1, 2, {5, 6});
    const double* kept = m.Values();
    m = small;
    EXPECT_EQ(m.Values(), kept);
    EXPECT_EQ(m.Rows(), 1u);
    EXPECT_EQ(m(0, 1), 6.0);
}

TEST(DeformableMatrix, BlocksAndExchanges) {
    Brush::matrix big(3, 4);
    // The value at row r, column c is 4r + c, so the block taken at (1, 2) starts with 6 and ends
    // with 11.
    for (uint64_t i = 0; i < big.Count(); ++i) big[i] = double(i);
    Brush::matrix block(2, 2);
    big.GetSubMatrix(1, 2, block);
    EXPECT_EQ(block(0, 0), 6.0);
    EXPECT_EQ(block(1, 1), 11.0);
    big.SetSubMatrix(0, 0, block);
    EXPECT_EQ(big(1, 1), 11.0);
    big.SwapRows(0, 2);
    // Row 0 is now the old last row 8, 9, 10, 11, and the column exchange below swaps its ends.
    EXPECT_EQ(big(0, 0), 8.0);
    EXPECT_EQ(big(2, 0), 6.0);
    big.SwapColumns(0, 3);
    EXPECT_EQ(big(0, 3), 8.0);
    EXPECT_EQ(big(0, 0), 11.0);
}

// Mismatched operands throw instead of reading or writing past a buffer.
TEST(DeformableMatrix, MismatchedShapesThrow) {
    // a has three columns: it cannot multiply b with two rows, but it can multiply the column with
    // three.
    const Brush::matrix a(2, 3), b(2, 2), column(3, 1);
    Brush::matrix target(2, 2);
    EXPECT_THROW((void)(a * b), std::invalid_argument);
    EXPECT_NO_THROW((void)(a * column));
    EXPECT_THROW((void)(a + b), std::invalid_argument);
    EXPECT_THROW(target += a, std::invalid_argument);
    EXPECT_THROW(target -= a, std::invalid_argument);
    // Two rows placed from row 1 would need a third row in the target.
    EXPECT_THROW(target.SetSubMatrix(1, 0, b), std::out_of_range);
    EXPECT_THROW(b.GetSubMatrix(0, 1, target), std::out_of_range);
    EXPECT_THROW(target.SwapRows(0, 2), std::out_of_range);
    EXPECT_THROW(target.SwapColumns(2, 0), std::out_of_range);
    // Elimination needs at least as many columns as rows.
    Brush::matrix tall(3, 2);
    EXPECT_THROW(tall.GaussJordenEliminate(), std::invalid_argument);
}
