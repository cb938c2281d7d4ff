// The constrained optimiser that poses the deformable bristles: sequential
// quadratic programming with an active set, an L1 penalty merit with a
// step-size search and a damped BFGS Hessian, all derivatives by forward
// differences. A problem derives from CSqp and describes itself through
// ObjectiveFunction.
#pragma once

#include <cstdint>
#include <vector>

#include "brush/particles/deformable/matrix.h"

namespace Zantiq::Orvella::Brush {

class CSqp {
public:
    // Constraint numbers of the active ("valid") set, ascending.
    using valid_list = std::vector<uint64_t>;

    CSqp() = default;
    virtual ~CSqp() = default;

    // The problem: the objective at the n variables x into f, and the
    // p + q constraint values into c, first the p equalities (met at 0),
    // then the q inequalities (met at or below 0). Deterministic; must not
    // keep x.
    virtual void ObjectiveFunction(double& f, double* c, const double* x) = 0;

    // Sizes the problem: n variables, p equality and q inequality
    // constraints, the most iterations of one Sqp call (at least one always
    // runs) and the convergence tolerance.
    void Initialize(uint64_t n, uint64_t p, uint64_t q, uint64_t iteration_limit, double tolerance);
    // Optimises the n values of x in place from x as the starting point;
    // true when the convergence test passed. On false (singular KKT system,
    // iteration limit, or a non-finite value met on the way) x holds the
    // last point whose values were all finite.
    bool Sqp(double* x);
    void Terminate() {}

    uint64_t VariableCount() const { return n_; }
    uint64_t EqualityCount() const { return p_; }
    uint64_t InequalityCount() const { return q_; }
    uint64_t IterationLimit() const { return iteration_limit_; }
    double Tolerance() const { return tolerance_; }

    // The steps of Sqp, usable on their own.

    // Rebuilds valid from the constraint values c (1 x m or m x 1) and the
    // previous iteration's valid list (valid on entry) and multipliers.
    void GetValidConstraints(const matrix& c, const matrix& previous_multipliers, valid_list& valid);
    // Forward-difference gradient (n x 1) of f and Jacobian (k x n) of the
    // valid constraints at x, given f0 and c0 (m values) there.
    void GetGradients(double f0, const matrix& c0, const double* x, const valid_list& valid,
                      double relative_step, matrix& gradient, matrix& J);
    // f and c (m x 1) at x, then the gradient, J and its transpose.
    void GetLagrangeVariables(const double* x, const valid_list& valid, double& f, matrix& c,
                              matrix& gradient, matrix& J, matrix& JT);
    // As above, rebuilding valid with GetValidConstraints right after c.
    void GetLagrangeVariables(const double* x, const matrix& previous_multipliers, double& f,
                              matrix& c, matrix& gradient, matrix& J, matrix& JT,
                              valid_list& valid);
    // The KKT right-hand side ((n + k) x 1, already sized): minus the
    // gradient, then minus c of each valid constraint.
    void Get_b(const matrix& gradient, const matrix& c, const valid_list& valid, matrix& b);
    void InitializePenaltyParameter(matrix& r);
    void UpdatePenaltyParameter(const matrix& multipliers, const valid_list& valid, matrix& r);
    // The merit at x (n x 1): f plus the weighted equality magnitudes and
    // the weighted violated inequalities.
    double Penalty(const matrix& x, const matrix& r);
    // Step-size search along d from x into x1; the merit at x1.
    double Get_x1(const matrix& d, const matrix& r, const matrix& x, matrix& x1);
    // Lagrangian gradient (n x 1) at x for the given multipliers (k x 1).
    void Get_L_grad(const matrix& x, const matrix& multipliers, const valid_list& valid,
                    matrix& gradient);
    // Powell-damped BFGS update of B from the step x -> x1.
    void UpdateHessian(matrix& B, const matrix& x, const matrix& x1, const matrix& multipliers,
                       const valid_list& valid);
    // The convergence test at x1.
    bool IsSolutionSatisfied(matrix& x1, matrix& multipliers, const valid_list& valid);

protected:
    uint64_t n_ = 0;
    uint64_t p_ = 0;
    uint64_t q_ = 0;
    uint64_t iteration_limit_ = 1000;
    double tolerance_ = 0.0;

private:
    uint64_t ConstraintCount() const { return p_ + q_; }

    // Scratch of the steps, kept so that iterations do not allocate (an
    // instance runs one Sqp at a time).
    std::vector<double> probe_, probe_c_, merit_c_;
    std::vector<double> s_, y_, Bs_, eta_, sTB_;
    matrix work_c_{0, 0}, work_J_{0, 0}, work_g0_{0, 0}, work_g1_{0, 0}, work_B_{0, 0};
};

} // namespace Zantiq::Orvella::Brush
