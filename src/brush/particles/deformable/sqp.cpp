// The deformable bristle optimiser: one Sqp call iterates KKT solves over
// the active constraints, a penalty-merit step-size search and a damped
// BFGS update until the Lagrangian's residual falls below the tolerance.
#include "brush/particles/deformable/sqp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Zantiq::Orvella::Brush {

namespace {

// Near the square root of double precision, where the truncation and rounding errors of a forward
// difference roughly balance.
constexpr double kRelativeStep = 1e-8;
// The weight of a valid constraint whose gradient vanishes at the start.
constexpr double kFlatConstraintWeight = 1e15;

bool all_finite(const matrix& m) {
    for (uint64_t i = 0; i < m.Count(); ++i)
        if (!std::isfinite(m[i])) return false;
    return true;
}

void copy_out(const matrix& x, double* out) {
    if (x.Count() != 0) std::memcpy(out, x.Values(), x.Count() * sizeof(double));
}

} // namespace

void CSqp::Initialize(uint64_t n, uint64_t p, uint64_t q, uint64_t iteration_limit, double tolerance) {
    n_ = n;
    p_ = p;
    q_ = q;
    iteration_limit_ = iteration_limit;
    tolerance_ = tolerance;
}

// Equalities are listed unconditionally. An inequality enters when it is violated and stays while
// its last multiplier is nonzero. Multipliers are stored by position in the old list, not by
// constraint number: with p = 1, an old list {0, 2} and multipliers {0.5, 0.3}, constraint 2 at
// -0.1 finds walk = 1, reads 0.3 and stays.
void CSqp::GetValidConstraints(const matrix& c, const matrix& previous_multipliers, valid_list& valid) {
    const valid_list previous = valid;
    valid.clear();
    const uint64_t m = std::min<uint64_t>(ConstraintCount(), c.Count());
    size_t walk = 0;
    for (uint64_t i = 0; i < m; ++i) {
        while (walk < previous.size() && previous[walk] < i) ++walk;
        const bool was_valid = walk < previous.size() && previous[walk] == i;
        if (i < p_ || c[i] > 0.0) {
            valid.push_back(i);
        } else if (was_valid && walk < previous_multipliers.Count() && previous_multipliers[walk] != 0.0) {
            valid.push_back(i);
        }
    }
}

// Makes one ObjectiveFunction call per variable, with that variable alone moved. f0 and c0 must
// have been taken at this same x, or the quotients mix two points. Row a of J belongs to
// constraint valid[a], so J, the multipliers and valid share one order.
void CSqp::GetGradients(double f0, const matrix& c0, const double* x, const valid_list& valid,
                        double relative_step, matrix& gradient, matrix& J) {
    const uint64_t k = valid.size();
    gradient.Resize(n_, 1);
    J.Resize(k, n_);
    std::vector<double>& probe = probe_;
    std::vector<double>& c = probe_c_;
    probe.assign(x, x + n_);
    c.assign(ConstraintCount() > 0 ? ConstraintCount() : 1, 0.0);
    for (uint64_t g = 0; g < n_; ++g) {
        // Below the tolerance the step is 1e-8 whatever the value; a zero
        // step (a variable at 0 with no tolerance) would divide by zero.
        double h = std::fabs(x[g] * relative_step);
        // Written as a negation so that a NaN step is replaced too. With x = 2 and tolerance 0.01
        // the scaled step 2e-8 is below the tolerance and becomes 1e-8; at that tolerance the
        // scaled step takes over only from about |x| = 1e6.
        if (!(h >= tolerance_) || h == 0.0) h = kRelativeStep;
        probe[g] = x[g] + h;
        double f = 0.0;
        ObjectiveFunction(f, c.data(), probe.data());
        probe[g] = x[g];
        gradient[g] = (f - f0) / h;
        for (uint64_t a = 0; a < k; ++a) J(a, g) = (c[valid[a]] - c0[valid[a]]) / h;
    }
}

void CSqp::GetLagrangeVariables(const double* x, const valid_list& valid, double& f, matrix& c,
                                matrix& gradient, matrix& J, matrix& JT) {
    c.Resize(ConstraintCount(), 1);
    f = 0.0;
    ObjectiveFunction(f, c.Values(), x);
    GetGradients(f, c, x, valid, kRelativeStep, gradient, J);
    J.GetTranspose(JT);
}

void CSqp::GetLagrangeVariables(const double* x, const matrix& previous_multipliers, double& f,
                                matrix& c, matrix& gradient, matrix& J, matrix& JT,
                                valid_list& valid) {
    c.Resize(ConstraintCount(), 1);
    f = 0.0;
    ObjectiveFunction(f, c.Values(), x);
    GetValidConstraints(c, previous_multipliers, valid);
    GetGradients(f, c, x, valid, kRelativeStep, gradient, J);
    J.GetTranspose(JT);
}

// Matches the rows of K in Sqp: the first n ask that B d + JT mu = -gradient, the rest that J d =
// -c, so a full step brings the linearised valid constraints to 0.
void CSqp::Get_b(const matrix& gradient, const matrix& c, const valid_list& valid, matrix& b) {
    for (uint64_t g = 0; g < n_; ++g) b[g] = -gradient[g];
    for (uint64_t a = 0; a < valid.size(); ++a) b[n_ + a] = -c[valid[a]];
}

void CSqp::InitializePenaltyParameter(matrix& r) {
    for (uint64_t i = 0; i < r.Count(); ++i) r[i] = 0.0;
}

// A weight jumps up to |mu| at once but comes down by less than half per call: 1 with mu = 4
// becomes 4, while 4 with mu = 1 becomes 2.5. Constraints outside valid keep their weight.
void CSqp::UpdatePenaltyParameter(const matrix& multipliers, const valid_list& valid, matrix& r) {
    for (uint64_t a = 0; a < valid.size(); ++a) {
        const double mu = std::fabs(multipliers[a]);
        double& weight = r[valid[a]];
        weight = std::max(mu, (weight + mu) / 2.0);
    }
}

// Every constraint is looked at here, not just the valid ones, so a step that breaks an inactive
// inequality raises the merit if its weight is above 0.
double CSqp::Penalty(const matrix& x, const matrix& r) {
    std::vector<double>& c = merit_c_;
    c.assign(ConstraintCount() > 0 ? ConstraintCount() : 1, 0.0);
    double f = 0.0;
    ObjectiveFunction(f, c.data(), x.Values());
    double merit = f;
    for (uint64_t i = 0; i < p_; ++i) merit += r[i] * std::fabs(c[i]);
    for (uint64_t i = p_; i < ConstraintCount(); ++i)
        if (c[i] >= 0.0) merit += r[i] * c[i];
    return merit;
}

// Tries the full step, then 1/3, 1/9 and so on, and takes the first whose merit is not above the
// one at x; no minimum decrease is asked for. Each try costs one ObjectiveFunction call.
double CSqp::Get_x1(const matrix& d, const matrix& r, const matrix& x, matrix& x1) {
    const double phi0 = Penalty(x, r);
    double alpha = 1.0;
    const uint64_t n = x.Count();
    x1.Resize(x.Rows(), x.Columns());
    const auto step = [&] {
        for (uint64_t i = 0; i < n; ++i) x1[i] = x[i] + alpha * d[i];
    };
    step();
    double phi = Penalty(x1, r);
    // A NaN merit fails the comparison and ends the search; alpha reaching
    // 0 leaves x1 at x, where the merit cannot exceed phi0.
    while (phi > phi0 && alpha != 0.0) {
        alpha = alpha / 3.0;
        step();
        phi = Penalty(x1, r);
    }
    return phi;
}

void CSqp::Get_L_grad(const matrix& x, const matrix& multipliers, const valid_list& valid,
                      matrix& gradient) {
    double f = 0.0;
    matrix& c = work_c_;
    matrix& J = work_J_;
    c.Resize(ConstraintCount(), 1);
    ObjectiveFunction(f, c.Values(), x.Values());
    GetGradients(f, c, x.Values(), valid, kRelativeStep, gradient, J);
    if (multipliers.Rows() == 0 || valid.empty()) return;
    for (uint64_t g = 0; g < n_; ++g) {
        double sum = 0.0;
        for (uint64_t a = 0; a < valid.size(); ++a) sum += J(a, g) * multipliers[a];
        gradient[g] += sum;
    }
}

void CSqp::UpdateHessian(matrix& B, const matrix& x, const matrix& x1, const matrix& multipliers,
                         const valid_list& valid) {
    const uint64_t n = n_;
    // Both gradients use the same multipliers and valid list, so y reflects the move from x to x1
    // alone. They need separate outputs, and the second call overwrites the shared work_c_ and
    // work_J_.
    Get_L_grad(x1, multipliers, valid, work_g1_);
    Get_L_grad(x, multipliers, valid, work_g0_);
    s_.resize(n);
    y_.resize(n);
    Bs_.resize(n);
    eta_.resize(n);
    sTB_.resize(n);
    for (uint64_t i = 0; i < n; ++i) {
        s_[i] = x1[i] - x[i];
        y_[i] = work_g1_[i] - work_g0_[i];
    }
    // The products sum in increasing index order from 0.
    double sy = 0.0;
    for (uint64_t i = 0; i < n; ++i) sy += s_[i] * y_[i];
    for (uint64_t i = 0; i < n; ++i) {
        double sum = 0.0;
        for (uint64_t k = 0; k < n; ++k) sum += B(i, k) * s_[k];
        Bs_[i] = sum;
    }
    double sBs = 0.0;
    for (uint64_t i = 0; i < n; ++i) sBs += s_[i] * Bs_[i];
    // Damping holds eta^T s at 0.2 sBs or more, so a positive definite B stays so even where the
    // measured curvature is negative. With sBs = 1 and sy = -1, theta is 0.8 / 2 = 0.4 and eta^T s
    // = 0.6 * 1 + 0.4 * -1 = 0.2.
    const double theta = sy >= 0.2 * sBs ? 1.0 : 0.8 * sBs / (sBs - sy);
    for (uint64_t i = 0; i < n; ++i) eta_[i] = (1.0 - theta) * Bs_[i] + theta * y_[i];
    double eta_s = 0.0;
    for (uint64_t i = 0; i < n; ++i) eta_s += eta_[i] * s_[i];
    for (uint64_t j = 0; j < n; ++j) {
        double sum = 0.0;
        for (uint64_t k = 0; k < n; ++k) sum += s_[k] * B(k, j);
        sTB_[j] = sum;
    }
    // B + (eta eta^T) / (eta^T s) - (Bs s^T B) / (s^T B s). A step that did
    // not move (the search shrank it to nothing) gives 0/0: the update then
    // carries no curvature, and B stays as it was.
    matrix& updated = work_B_;
    updated.Resize(n, n);
    bool finite = true;
    for (uint64_t i = 0; i < n; ++i)
        for (uint64_t j = 0; j < n; ++j) {
            const double v = (B(i, j) + (eta_[i] * eta_[j]) / eta_s) - (Bs_[i] * sTB_[j]) / sBs;
            finite = finite && std::isfinite(v);
            updated(i, j) = v;
        }
    // The result is built aside so that B is replaced whole or not at all; one non-finite entry
    // rejects the update.
    if (finite) std::swap(B, updated);
}

// The norm covers the Lagrangian gradient and the valid constraints' values together: a length of
// 0.006 in each gives about 0.0085, which passes at 0.01. The comparison is strict, so a tolerance
// of 0 never passes, and neither does a NaN sum.
bool CSqp::IsSolutionSatisfied(matrix& x1, matrix& multipliers, const valid_list& valid) {
    double f = 0.0;
    matrix& c = work_c_;
    matrix& J = work_J_;
    matrix& gradient = work_g0_;
    c.Resize(ConstraintCount(), 1);
    ObjectiveFunction(f, c.Values(), x1.Values());
    GetGradients(f, c, x1.Values(), valid, kRelativeStep, gradient, J);
    double sum = 0.0;
    for (uint64_t g = 0; g < n_; ++g) {
        double gl = gradient[g];
        for (uint64_t a = 0; a < valid.size() && a < multipliers.Count(); ++a) gl += J(a, g) * multipliers[a];
        sum += gl * gl;
    }
    for (uint64_t a = 0; a < valid.size(); ++a) sum += c[valid[a]] * c[valid[a]];
    return std::sqrt(sum) < tolerance_;
}

bool CSqp::Sqp(double* x_in) {
    const uint64_t n = n_;
    const uint64_t m = ConstraintCount();
    matrix x(n, 1, x_in);
    matrix B(n, n);
    for (uint64_t i = 0; i < n; ++i)
        for (uint64_t j = 0; j < n; ++j) B(i, j) = i == j ? 1.0 : 0.0;
    matrix r(m, 1);
    InitializePenaltyParameter(r);
    valid_list valid;
    matrix previous_multipliers(0, 0);
    matrix c0(0, 0), gradient(0, 0), J(0, 0), JT(0, 0), K(0, 0), b(0, 0), z(0, 0), d(n, 1), mu(0, 0), x1(0, 0);

    uint64_t iteration = 0;
    do {
        double f0 = 0.0;
        GetLagrangeVariables(x.Values(), previous_multipliers, f0, c0, gradient, J, JT, valid);
        // Nothing sound follows from a non-finite value: keep the last point.
        if (!std::isfinite(f0) || !all_finite(c0) || !all_finite(gradient) || !all_finite(J)) break;
        const uint64_t k = valid.size();

        K.Resize(n + k, n + k);
        // K is reused between iterations, and the three blocks set below leave its lower right k x
        // k corner untouched; that corner has to be 0.
        std::fill(K.Values(), K.Values() + K.Count(), 0.0);
        K.SetSubMatrix(0, 0, B);
        K.SetSubMatrix(n, 0, J);
        K.SetSubMatrix(0, n, JT);
        b.Resize(n + k, 1);
        Get_b(gradient, c0, valid, b);
        if (!SolveSystem(K, b, z) || !all_finite(z)) break;
        z.GetSubMatrix(0, 0, d);
        mu.Resize(k, 1);
        z.GetSubMatrix(n, 0, mu);

        // No earlier weights exist yet, so each valid constraint gets the ratio of gradient
        // lengths: 6 for the objective and 2 for the constraint give 3. The rest stay at 0 until
        // UpdatePenaltyParameter first sees them valid.
        if (iteration == 0) {
            double g2 = 0.0;
            for (uint64_t g = 0; g < n; ++g) g2 += gradient[g] * gradient[g];
            const double G = std::sqrt(g2);
            for (uint64_t a = 0; a < k; ++a) {
                double row2 = 0.0;
                for (uint64_t g = 0; g < n; ++g) row2 += J(a, g) * J(a, g);
                const double N = std::sqrt(row2);
                r[valid[a]] = N == 0.0 ? kFlatConstraintWeight : G / N;
            }
        } else {
            UpdatePenaltyParameter(mu, valid, r);
        }

        const double merit = Get_x1(d, r, x, x1);
        if (!std::isfinite(merit) || !all_finite(x1)) break;
        if (IsSolutionSatisfied(x1, mu, valid)) {
            copy_out(x1, x_in);
            return true;
        }
        // The Hessian update needs both points, so it comes before x is overwritten.
        // previous_multipliers must come from the same iteration as valid, because
        // GetValidConstraints pairs them by position.
        UpdateHessian(B, x, x1, mu, valid);
        x = x1;
        previous_multipliers = mu;
        ++iteration;
    } while (iteration < iteration_limit_);
    copy_out(x, x_in);
    return false;
}

} // namespace Zantiq::Orvella::Brush
