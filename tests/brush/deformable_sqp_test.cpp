#include "brush/particles/deformable/sqp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace Brush = Zantiq::Orvella::Brush;

namespace {

// A problem given as a function, counting its evaluations.
class Problem : public Brush::CSqp {
public:
    using Function = std::function<void(double&, double*, const double*)>;
    Problem(uint64_t n, uint64_t p, uint64_t q, uint64_t limit, double tolerance, Function fn)
        : fn_(std::move(fn)) {
        Initialize(n, p, q, limit, tolerance);
    }
    void ObjectiveFunction(double& f, double* c, const double* x) override {
        ++calls;
        fn_(f, c, x);
    }
    int calls = 0;

private:
    Function fn_;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Known constrained minima: a quadratic on a line with a bound that is
// active or not, a point on a circle, and the Rosenbrock valley cut by the
// unit disc.
TEST(DeformableSqp, ReachesKnownConstrainedMinima) {
    struct Case {
        const char* name;
        uint64_t n, p, q;
        Problem::Function fn;
        std::vector<double> start, minimum;
        double accuracy;
    } cases[] = {
        {"unconstrained quadratic", 2, 0, 0,
         [](double& f, double*, const double* x) { f = (x[0] - 1) * (x[0] - 1) + 2 * (x[1] + 2) * (x[1] + 2); },
         {0, 0}, {1, -2}, 1e-4},
        {"equality, inequality active", 2, 1, 1,
         [](double& f, double* c, const double* x) {
             f = x[0] * x[0] + x[1] * x[1];
             c[0] = x[0] + x[1] - 1;
             c[1] = x[1] - 0.2;
         },
         {0, 0}, {0.8, 0.2}, 1e-4},
        {"equality, inequality slack", 2, 1, 1,
         [](double& f, double* c, const double* x) {
             f = x[0] * x[0] + x[1] * x[1];
             c[0] = x[0] + x[1] - 1;
             c[1] = x[1] - 0.9;
         },
         {0, 0}, {0.5, 0.5}, 1e-4},
        {"nearest point of a circle", 2, 1, 0,
         [](double& f, double* c, const double* x) {
             f = (x[0] - 2) * (x[0] - 2) + (x[1] - 2) * (x[1] - 2);
             c[0] = x[0] * x[0] + x[1] * x[1] - 1;
         },
         {1, 0}, {std::sqrt(0.5), std::sqrt(0.5)}, 1e-4},
        {"Rosenbrock in the unit disc", 2, 0, 1,
         [](double& f, double* c, const double* x) {
             f = (1 - x[0]) * (1 - x[0]) + 100 * (x[1] - x[0] * x[0]) * (x[1] - x[0] * x[0]);
             c[0] = x[0] * x[0] + x[1] * x[1] - 1;
         },
         {0, 0}, {0.7864, 0.6177}, 2e-3},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Problem problem(c.n, c.p, c.q, 1000, 1e-6, c.fn);
        std::vector<double> x = c.start;
        EXPECT_TRUE(problem.Sqp(x.data()));
        for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], c.minimum[i], c.accuracy) << i;
    }
}

// With no constraints the first step is the negative gradient, divided by 3
// until f does not rise; a limit of 0 still runs that one iteration, which
// costs 4n + 6 evaluations when it does not converge.
TEST(DeformableSqp, FirstStepIsTheShortenedNegativeGradient) {
    struct Case {
        double a;        // f = a x^2 from x = 1
        double expected; // 1 - 2a / 3^k for the first k that does not rise
    } cases[] = {{1.0, -1.0}, {4.0, 1.0 - 8.0 / 9.0}, {0.25, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        Problem problem(1, 0, 0, 0, 1e-9, [a = c.a](double& f, double*, const double* x) { f = a * x[0] * x[0]; });
        double x = 1.0;
        EXPECT_FALSE(problem.Sqp(&x));
        EXPECT_NEAR(x, c.expected, 1e-6);
    }
    Problem counted(2, 0, 0, 0, 1e-12, [](double& f, double*, const double* x) { f = x[0] * x[0] + x[1] * x[1]; });
    double x[2] = {1, 1};
    counted.Sqp(x);
    EXPECT_EQ(counted.calls, 4 * 2 + 6);
}

// Dependent constraint gradients make the KKT matrix singular: the call
// fails at once and leaves the start point.
TEST(DeformableSqp, SingularKktSystemKeepsTheStartPoint) {
    Problem problem(2, 2, 0, 100, 1e-6, [](double& f, double* c, const double* x) {
        f = x[0] * x[0] + x[1] * x[1];
        c[0] = x[0] + x[1] - 1;
        c[1] = 2 * x[0] + 2 * x[1] - 2;
    });
    double x[2] = {3, -1};
    EXPECT_FALSE(problem.Sqp(x));
    EXPECT_EQ(x[0], 3.0);
    EXPECT_EQ(x[1], -1.0);
}

// A non-finite objective or constraint stops the solver with the last point
// whose values were finite, never a NaN.
TEST(DeformableSqp, NonFiniteValuesStopAtTheLastGoodPoint) {
    struct Case {
        const char* name;
        uint64_t p;
        Problem::Function fn;
        double start;
    } cases[] = {
        {"NaN at the start", 0, [](double& f, double*, const double*) { f = kNaN; }, 5.0},
        {"NaN past 2", 0,
         [](double& f, double*, const double* x) { f = x[0] > 2.0 ? kNaN : (x[0] - 3) * (x[0] - 3); }, 0.0},
        {"infinite past 2", 0,
         [](double& f, double*, const double* x) {
             f = x[0] > 2.0 ? std::numeric_limits<double>::infinity() : (x[0] - 3) * (x[0] - 3);
         },
         0.0},
        {"NaN constraint past 1", 1,
         [](double& f, double* c, const double* x) {
             f = (x[0] - 3) * (x[0] - 3);
             c[0] = x[0] > 1.0 ? kNaN : 0.0 * x[0];
         },
         0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Problem problem(1, c.p, 0, 1000, 1e-8, c.fn);
        double x = c.start;
        EXPECT_FALSE(problem.Sqp(&x));
        ASSERT_TRUE(std::isfinite(x));
        if (x == c.start) continue; // stopped before any step
        double f = 0.0, g[1] = {0.0};
        c.fn(f, g, &x);
        EXPECT_TRUE(std::isfinite(f));
        EXPECT_TRUE(std::isfinite(g[0]) || c.p == 0);
    }
}

TEST(DeformableSqp, ValidConstraintsFollowValuesAndBindingMultipliers) {
    Problem problem(1, 1, 3, 10, 1e-6, [](double&, double*, const double*) {});
    struct Case {
        const char* name;
        std::vector<double> c;
        Brush::CSqp::valid_list previous;
        std::vector<double> multipliers;
        Brush::CSqp::valid_list expected;
    } cases[] = {
        {"equality always, zero inequality not", {0, 0, -1, -1}, {}, {}, {0}},
        {"just above zero is violated", {0, 1e-300, -1, 2}, {}, {}, {0, 1, 3}},
        {"binding stays, released leaves", {0, -1, -1, -1}, {0, 1, 2}, {0.5, 0.25, 0.0}, {0, 1}},
        {"kept with a negative multiplier", {0, -1, -1, -1}, {0, 3}, {1, -2}, {0, 3}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Brush::matrix values(1, 4, c.c.data());
        const Brush::matrix mu(c.multipliers.size(), 1, c.multipliers.data());
        Brush::CSqp::valid_list valid = c.previous;
        problem.GetValidConstraints(values, mu, valid);
        EXPECT_EQ(valid, c.expected);
    }
}

TEST(DeformableSqp, PenaltyCountsEqualitiesAndOnlyViolatedInequalities) {
    Problem problem(1, 1, 2, 10, 1e-6, [](double& f, double* c, const double* x) {
        f = x[0];
        c[0] = -2.0;       // equality: |c| counts
        c[1] = x[0] - 1.0; // counts when >= 0
        c[2] = -x[0];      // counts when >= 0
    });
    const double weights[3] = {10, 100, 1000};
    const Brush::matrix r(3, 1, weights);
    struct Case {
        double x, merit;
    } cases[] = {{0.5, 0.5 + 20}, {1.0, 1.0 + 20}, {3.0, 3.0 + 20 + 200}, {-1.0, -1.0 + 20 + 1000}};
    for (const Case& c : cases) {
        const Brush::matrix x(1, 1, &c.x);
        EXPECT_DOUBLE_EQ(problem.Penalty(x, r), c.merit) << c.x;
    }
}

// With no tolerance a variable at 0 still gets a non-zero difference step.
TEST(DeformableSqp, DifferenceStepAtZeroWithNoToleranceIsFinite) {
    Problem problem(2, 0, 1, 10, 0.0, [](double& f, double* c, const double* x) {
        f = 3 * x[0] + x[1] * x[1];
        c[0] = x[0] - x[1];
    });
    const double x[2] = {0.0, 2.0};
    double f0 = 0.0, c[1] = {0.0};
    problem.ObjectiveFunction(f0, c, x);
    const Brush::matrix c0(1, 1, c);
    Brush::matrix gradient(0, 0), J(0, 0);
    problem.GetGradients(f0, c0, x, {0}, 1e-8, gradient, J);
    EXPECT_NEAR(gradient[0], 3.0, 1e-6);
    EXPECT_NEAR(gradient[1], 4.0, 1e-4);
    EXPECT_NEAR(J(0, 0), 1.0, 1e-6);
    EXPECT_NEAR(J(0, 1), -1.0, 1e-6);
}

// Every shorter step rises, so the search shrinks the step to nothing and
// the BFGS update would be 0/0: the Hessian is kept and the point stays.
TEST(DeformableSqp, StepShrunkToNothingKeepsTheHessianFinite) {
    Problem problem(1, 0, 0, 5, 1e-9,
                    [](double& f, double*, const double* x) { f = x[0] * x[0] + (x[0] < 1.0 ? 1.0 : 0.0); });
    double x = 1.0;
    EXPECT_FALSE(problem.Sqp(&x));
    EXPECT_EQ(x, 1.0);
}
