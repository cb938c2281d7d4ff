// The small dense matrix of doubles the deformable bristle solver builds its
// Jacobians, Hessian and KKT systems from, with Gauss-Jordan inversion and
// the linear solves that multiply by the inverse.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Zantiq::Orvella::Brush {

// A row-major matrix of doubles: element (r, c) is values[r * columns + c].
// The operand shapes of the arithmetic and block operations are checked:
// a mismatch throws std::invalid_argument (std::out_of_range for a block or
// row that does not fit), so a wrong caller fails at once instead of reading
// past a buffer. Element access is checked by assert in debug builds.
class matrix {
public:
    // A 1 x 1 matrix holding 1.0.
    matrix();
    // rows x cols, contents undefined; no buffer when rows * cols is 0.
    matrix(uint64_t rows, uint64_t cols);
    // rows x cols, copying rows * cols doubles (row-major) from values.
    matrix(uint64_t rows, uint64_t cols, const double* values);
    matrix(const matrix& other);
    matrix(matrix&& other) noexcept;
    ~matrix();

    // Takes the other's shape, reusing the buffer unless the new element
    // count exceeds the current one.
    matrix& operator=(const matrix& other);
    matrix& operator=(matrix&& other) noexcept;
    // Sets the shape with the same allocation rule as assignment; the
    // contents are undefined afterwards.
    void Resize(uint64_t rows, uint64_t cols);

    uint64_t Rows() const { return rows_; }
    uint64_t Columns() const { return columns_; }
    // rows * columns of the current shape.
    uint64_t Count() const { return count_; }
    double* Values() { return values_.get(); }
    const double* Values() const { return values_.get(); }

    double& operator()(uint64_t r, uint64_t c);
    double operator()(uint64_t r, uint64_t c) const;
    // Flat (row-major) element i.
    double& operator[](uint64_t i);
    double operator[](uint64_t i) const;

    // Element-wise over this matrix's elements; the shapes must match.
    matrix& operator+=(const matrix& other);
    matrix& operator-=(const matrix& other);

    // out becomes columns x rows with out(j, i) = this(i, j).
    void GetTranspose(matrix& out) const;
    // Fills out (keeping its shape) from the block starting at (r0, c0).
    void GetSubMatrix(uint64_t r0, uint64_t c0, matrix& out) const;
    // Writes in's elements into the block starting at (r0, c0).
    void SetSubMatrix(uint64_t r0, uint64_t c0, const matrix& in);
    // Exchanges rows a and b whole.
    void SwapRows(uint64_t a, uint64_t b);
    // Exchanges columns a and b whole (for a one-row matrix: two elements).
    void SwapColumns(uint64_t a, uint64_t b);
    // Column c, one value per row; empty when c is not below the column count.
    std::vector<double> GetColumn(uint64_t c) const;

    // Reduces the matrix in place by Gauss-Jordan elimination with partial
    // pivoting over its first `rows` columns; false when a pivot column holds
    // only exact zeros (the matrix is then partly reduced). On an
    // n x (n + 1) augmented matrix the solution ends in the last column.
    bool GaussJordenEliminate();
    // The inverse of a square matrix into out (n x n); false when the matrix
    // is not square (out untouched) or singular (out is n x n, undefined).
    bool GetInverse(matrix& out) const;

private:
    void Reshape(uint64_t rows, uint64_t cols);

    uint64_t count_ = 0;
    uint64_t rows_ = 0;
    uint64_t columns_ = 0;
    std::unique_ptr<double[]> values_;
};

// a.rows x b.columns; needs a.columns == b.rows.
matrix operator*(const matrix& a, const matrix& b);
matrix operator*(double s, const matrix& a);
// Element-wise; the shapes must match.
matrix operator+(const matrix& a, const matrix& b);

// x = A^-1 b (n x 1) when A is square, b is one column of A's row count and
// A is invertible; false otherwise (x untouched when the shapes are wrong).
bool SolveSystem(const matrix& A, const matrix& b, matrix& x);
// Inverts A once and sets x[i] = A^-1 b[i] for i < count; false when count
// is 0, A is not square, b[0] is not one column of A's row count, or A is
// singular.
bool SolveSystems(const matrix& A, const matrix* b, matrix* x, uint64_t count);

} // namespace Zantiq::Orvella::Brush
