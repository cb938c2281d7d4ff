// The dense matrix of the deformable bristle solver: storage, arithmetic,
// blocks, and inversion by Gauss-Jordan elimination with partial pivoting.
#include "brush/particles/deformable/matrix.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Zantiq::Orvella::Brush {

namespace {

// Stores a matrix row by row in one buffer and builds arithmetic, block copies and linear solving
// on it. Solving goes through GetInverse, which runs the shared elimination on a widened copy and
// multiplies the result by the right-hand side. Mismatched shapes in arithmetic and blocks outside
// the matrix throw, whereas inversion and the solvers answer false for a wrong shape or a zero
// pivot. Resizing does not preserve contents, so results are written after it.
[[noreturn]] void shape_error(const char* what) {
    throw std::invalid_argument(std::string("matrix: ") + what);
}

// The division tests for overflow before the product is formed, since a wrapped count would
// allocate too small a buffer. The test on cols keeps an empty shape from dividing by zero.
uint64_t element_count(uint64_t rows, uint64_t cols) {
    if (cols != 0 && rows > UINT64_MAX / cols) throw std::length_error("matrix: too large");
    return rows * cols;
}

// Gauss-Jordan elimination of the first `pivots` columns of a rows x cols
// array in place (rows >= pivots): for each column the largest absolute
// value from the pivot row down becomes the pivot (the first on ties); an
// exact zero fails.
bool eliminate(double* a, uint64_t rows, uint64_t cols, uint64_t pivots) {
    // Clears each pivot column above the pivot as well as below it, so no back substitution is
    // needed. Columns past `pivots` undergo the same row operations and end up holding the
    // solution for what they held at the start.
    for (uint64_t i = 0; i < pivots; ++i) {
        uint64_t best = i;
        double largest = std::fabs(a[i * cols + i]);
        for (uint64_t r = i + 1; r < rows; ++r) {
            const double v = std::fabs(a[r * cols + i]);
            if (v > largest) {
                largest = v;
                best = r;
            }
        }
        if (largest == 0.0) return false;
        // A NaN pivot column leaves largest NaN: nothing usable follows.
        if (std::isnan(largest)) return false;
        double* row_i = a + i * cols;
        if (best != i) {
            double* row_b = a + best * cols;
            for (uint64_t c = 0; c < cols; ++c) std::swap(row_i[c], row_b[c]);
        }
        // Taken before the loop, which turns row_i[i] into 1 partway; dividing by the element
        // itself would leave the later columns unscaled.
        const double reciprocal = 1.0 / row_i[i];
        for (uint64_t c = 0; c < cols; ++c) row_i[c] *= reciprocal;
        for (uint64_t k = 0; k < rows; ++k) {
            if (k == i) continue;
            double* row_k = a + k * cols;
            // Copied first because the loop brings row_k[i] to zero at c == i, and the columns
            // after it still need the factor.
            const double w = row_k[i];
            for (uint64_t c = 0; c < cols; ++c) row_k[c] -= w * row_i[c];
        }
    }
    return true;
}

} // namespace

// A default matrix is 1 x 1 holding 1, not empty; pass (0, 0) for an empty one.
matrix::matrix() : count_(1), rows_(1), columns_(1), values_(new double[1]) { values_[0] = 1.0; }

// The elements are left uninitialised, so the caller has to write them before reading. A shape
// with no elements allocates nothing.
matrix::matrix(uint64_t rows, uint64_t cols)
    : count_(element_count(rows, cols)), rows_(rows), columns_(cols) {
    if (count_ != 0) values_.reset(new double[count_]);
}

// `values` has to supply rows * cols doubles in row order; they are copied.
matrix::matrix(uint64_t rows, uint64_t cols, const double* values) : matrix(rows, cols) {
    if (count_ != 0) std::memcpy(values_.get(), values, count_ * sizeof(double));
}

matrix::matrix(const matrix& other) : count_(other.count_), rows_(other.rows_), columns_(other.columns_) {
    if (count_ != 0) {
        values_.reset(new double[count_]);
        std::memcpy(values_.get(), other.values_.get(), count_ * sizeof(double));
    }
}

matrix::matrix(matrix&& other) noexcept
    : count_(other.count_), rows_(other.rows_), columns_(other.columns_), values_(std::move(other.values_)) {
    // The source becomes an empty 0 x 0 matrix, so its counts agree with the buffer it gave up.
    other.count_ = other.rows_ = other.columns_ = 0;
}

matrix::~matrix() = default;

// Old elements are not rearranged for the new shape, so treat the contents as undefined
// afterwards. The buffer's true capacity is not remembered: going from 3 x 3 to 2 x 2 and back
// allocates again, because 9 is compared with 4. A failed allocation leaves the matrix as it was.
void matrix::Reshape(uint64_t rows, uint64_t cols) {
    const uint64_t count = element_count(rows, cols);
    // A larger element count than the current one needs a fresh buffer; a
    // smaller one reuses the buffer (which then counts as that size).
    if (count > count_) values_.reset(new double[count]);
    count_ = count;
    rows_ = rows;
    columns_ = cols;
}

matrix& matrix::operator=(const matrix& other) {
    if (this == &other) return *this;
    Reshape(other.rows_, other.columns_);
    if (count_ != 0) std::memcpy(values_.get(), other.values_.get(), count_ * sizeof(double));
    return *this;
}

matrix& matrix::operator=(matrix&& other) noexcept {
    // Without this test a self-move would set the matrix's own counts to zero.
    if (this == &other) return *this;
    count_ = other.count_;
    rows_ = other.rows_;
    columns_ = other.columns_;
    values_ = std::move(other.values_);
    other.count_ = other.rows_ = other.columns_ = 0;
    return *this;
}

void matrix::Resize(uint64_t rows, uint64_t cols) { Reshape(rows, cols); }

double& matrix::operator()(uint64_t r, uint64_t c) {
    // The index checks here and in operator[] are asserts, so builds with NDEBUG do not check.
    assert(r < rows_ && c < columns_);
    return values_[r * columns_ + c];
}

double matrix::operator()(uint64_t r, uint64_t c) const {
    assert(r < rows_ && c < columns_);
    return values_[r * columns_ + c];
}

// Counts elements row by row: in a 2 x 3 matrix, index 5 is row 1, column 2.
double& matrix::operator[](uint64_t i) {
    assert(i < count_);
    return values_[i];
}

double matrix::operator[](uint64_t i) const {
    assert(i < count_);
    return values_[i];
}

matrix& matrix::operator+=(const matrix& other) {
    // Tested before any element changes, so a throwing call leaves the matrix intact.
    if (other.rows_ != rows_ || other.columns_ != columns_) shape_error("+= of different shapes");
    for (uint64_t i = 0; i < count_; ++i) values_[i] += other.values_[i];
    return *this;
}

matrix& matrix::operator-=(const matrix& other) {
    if (other.rows_ != rows_ || other.columns_ != columns_) shape_error("-= of different shapes");
    for (uint64_t i = 0; i < count_; ++i) values_[i] -= other.values_[i];
    return *this;
}

matrix operator*(const matrix& a, const matrix& b) {
    if (a.Columns() != b.Rows()) shape_error("product of mismatched shapes");
    matrix out(a.Rows(), b.Columns());
    // `inner` is also the row stride of `a`, as its column count was just found equal to b's row
    // count. When it is 0, the sums stay 0 and the product is all zeros.
    const uint64_t inner = b.Rows(), cols = b.Columns();
    const double* av = a.Values();
    const double* bv = b.Values();
    double* ov = out.Values();
    for (uint64_t i = 0; i < a.Rows(); ++i) {
        for (uint64_t j = 0; j < cols; ++j) {
            double sum = 0.0;
            for (uint64_t k = 0; k < inner; ++k) sum += av[i * inner + k] * bv[k * cols + j];
            ov[i * cols + j] = sum;
        }
    }
    return out;
}

matrix operator*(double s, const matrix& a) {
    matrix out(a.Rows(), a.Columns());
    for (uint64_t i = 0; i < a.Count(); ++i) out[i] = s * a[i];
    return out;
}

matrix operator+(const matrix& a, const matrix& b) {
    if (a.Rows() != b.Rows() || a.Columns() != b.Columns()) shape_error("sum of different shapes");
    matrix out(b.Rows(), b.Columns());
    for (uint64_t i = 0; i < b.Count(); ++i) out[i] = a[i] + b[i];
    return out;
}

void matrix::GetTranspose(matrix& out) const {
    // Writing in place would overwrite elements still to be read, so a matrix transposed into
    // itself is copied first.
    if (&out == this) {
        matrix copy(*this);
        copy.GetTranspose(out);
        return;
    }
    out.Reshape(columns_, rows_);
    for (uint64_t i = 0; i < rows_; ++i)
        for (uint64_t j = 0; j < columns_; ++j) out.values_[j * rows_ + i] = values_[i * columns_ + j];
}

// The shape `out` already has selects the size of the block, so size it before the call. The
// limits are tested by subtraction because r0 + out.rows_ could wrap: with 4 rows and r0 = 2, a
// 3-row block fails as 3 > 2.
void matrix::GetSubMatrix(uint64_t r0, uint64_t c0, matrix& out) const {
    if (r0 > rows_ || out.rows_ > rows_ - r0 || c0 > columns_ || out.columns_ > columns_ - c0)
        throw std::out_of_range("matrix: sub-matrix outside the matrix");
    for (uint64_t i = 0; i < out.rows_; ++i)
        for (uint64_t j = 0; j < out.columns_; ++j)
            out.values_[i * out.columns_ + j] = values_[(r0 + i) * columns_ + c0 + j];
}

// The counterpart of GetSubMatrix, with the block's size taken from `in`. The bounds are tested
// first, so a throw leaves the matrix unchanged.
void matrix::SetSubMatrix(uint64_t r0, uint64_t c0, const matrix& in) {
    if (r0 > rows_ || in.rows_ > rows_ - r0 || c0 > columns_ || in.columns_ > columns_ - c0)
        throw std::out_of_range("matrix: sub-matrix outside the matrix");
    for (uint64_t i = 0; i < in.rows_; ++i)
        for (uint64_t j = 0; j < in.columns_; ++j)
            values_[(r0 + i) * columns_ + c0 + j] = in.values_[i * in.columns_ + j];
}

void matrix::SwapRows(uint64_t a, uint64_t b) {
    if (a >= rows_ || b >= rows_) throw std::out_of_range("matrix: row outside the matrix");
    // Besides saving work, this keeps memcpy from being given the same row as source and
    // destination, which it does not allow.
    if (a == b) return;
    std::vector<double> row(values_.get() + a * columns_, values_.get() + (a + 1) * columns_);
    std::memcpy(values_.get() + a * columns_, values_.get() + b * columns_, columns_ * sizeof(double));
    std::memcpy(values_.get() + b * columns_, row.data(), columns_ * sizeof(double));
}

void matrix::SwapColumns(uint64_t a, uint64_t b) {
    if (a >= columns_ || b >= columns_) throw std::out_of_range("matrix: column outside the matrix");
    for (uint64_t r = 0; r < rows_; ++r) std::swap(values_[r * columns_ + a], values_[r * columns_ + b]);
}

std::vector<double> matrix::GetColumn(uint64_t c) const {
    std::vector<double> out;
    // A column out of range gives an empty vector here, where SwapColumns throws.
    if (c >= columns_) return out;
    out.reserve(rows_);
    for (uint64_t r = 0; r < rows_; ++r) out.push_back(values_[r * columns_ + c]);
    return out;
}

// Works in place: on success the leading square is the identity and further columns hold the
// solutions. On false the matrix is left partly reduced, so keep a copy if the original is still
// needed.
bool matrix::GaussJordenEliminate() {
    if (rows_ == 0) return true;
    // Each row's pivot sits in its own column: a matrix narrower than it is
    // tall has no pivot column for its last rows.
    if (columns_ < rows_) shape_error("elimination needs at least as many columns as rows");
    return eliminate(values_.get(), rows_, columns_, rows_);
}

// [2 1; 4 3] shows the steps: 4 is the larger first pivot, so the rows swap, and the right half
// ends as [1.5 -0.5; -2 1], the inverse. A non-square matrix leaves `out` untouched, but after a
// failed elimination `out` is already n x n without holding an inverse.
bool matrix::GetInverse(matrix& out) const {
    if (rows_ != columns_) return false;
    const uint64_t n = rows_;
    const uint64_t w = 2 * n;
    // Work on [this | I] (the matrix may be out itself).
    std::vector<double> work(element_count(n, w), 0.0);
    for (uint64_t i = 0; i < n; ++i) {
        for (uint64_t j = 0; j < n; ++j) work[i * w + j] = values_[i * n + j];
        work[i * w + n + i] = 1.0;
    }
    out.Reshape(n, n);
    if (!eliminate(work.data(), n, w, n)) return false;
    for (uint64_t i = 0; i < n; ++i)
        for (uint64_t j = 0; j < n; ++j) out.values_[i * n + j] = work[i * w + n + j];
    return true;
}

bool SolveSystem(const matrix& A, const matrix& b, matrix& x) {
    if (A.Rows() != A.Columns() || b.Columns() != 1 || b.Rows() != A.Rows()) return false;
    matrix inverse(0, 0);
    if (!A.GetInverse(inverse)) return false;
    // The product is a separate temporary, so `x` may be the same matrix as `b`. On either false
    // return `x` is not written.
    x = inverse * b;
    return true;
}

// `b` and `x` each need `count` matrices. A is inverted once and the inverse reused for each
// right-hand side, and the shape checks and the inversion come before the first write, so a false
// return leaves every x as it was. A count of 0 is answered with false before b[0] is read.
bool SolveSystems(const matrix& A, const matrix* b, matrix* x, uint64_t count) {
    if (count == 0 || A.Rows() != A.Columns() || b[0].Columns() != 1 || b[0].Rows() != A.Rows())
        return false;
    // Every right-hand side must fit the inverse, not only the first.
    for (uint64_t i = 1; i < count; ++i)
        if (b[i].Rows() != A.Rows()) return false;
    matrix inverse(0, 0);
    if (!A.GetInverse(inverse)) return false;
    for (uint64_t i = 0; i < count; ++i) x[i] = inverse * b[i];
    return true;
}

} // namespace Zantiq::Orvella::Brush
