// The simulated bristle spines: joint transforms, forward kinematics, the
// optimiser's problem (bending and friction energy, no joint below the paper)
// and the limited move toward its solution.
#include "brush/particles/deformable/spine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "brush/engine/engine_context.h"

namespace Zantiq::Orvella::Brush {

namespace {

constexpr double kSpinePi = 3.14159265358979323846;
constexpr double kSpineHalfPi = kSpinePi / 2.0;
constexpr double kSpineTwoPi = 6.283185307179586;
// Most joints a spine takes: the solver's system grows with the square of
// this, so a hostile count cannot stall a stroke.
constexpr int kSpineMaxJoints = 32;
// Largest length, size or coordinate (in pixels) the spine takes.
constexpr double kSpineMaxExtent = 1.0e5;
// The distance (pixels) below which a joint's drag is rounded off.
constexpr double kFrictionSmoothing = 1.0e-3;
// How much less deep (pixels) below the paper an unfinished solve must leave
// the spine for its pose to be taken.
constexpr double kDepthGain = 1.0e-3;
// How far (radians) a restart of the solver leans a straight spine.
constexpr double kRestartLean = 0.01;

void spine_identity(double (*m)[4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0 : 0.0;
}

void spine_set_point(double* p) {
    p[0] = p[1] = p[2] = 0.0;
    p[3] = 1.0;
}

// A finite value clamped to [lo, hi]; `fallback` for a NaN or infinity.
double spine_finite_in(double v, double lo, double hi, double fallback) {
    if (!std::isfinite(v)) return fallback;
    return std::min(hi, std::max(lo, v));
}

// out = a x b for 4 x 4 matrices (out may not alias a or b).
void spine_product(const double (*a)[4], const double (*b)[4], double (*out)[4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += a[r][k] * b[k][c];
            out[r][c] = sum;
        }
}

// Cosine and sine of an angle (0 for one that is not finite). The spine
// computes them with the library rather than the shared table: the optimiser
// differentiates the energy and the constraints with steps of 1e-8 and asks
// for a residual below 1e-4, and the table's entries, about 1e-4 apart, are
// flat steps with no slope at that scale (read linearly between entries they
// still leave kinks the residual cannot get under), so the solver would never
// converge and the spines would never bend.
void joint_cos_sin(double theta, double& c, double& s) {
    if (!std::isfinite(theta)) theta = 0.0;
    c = std::cos(theta);
    s = std::sin(theta);
}

double joint_cos(double angle) {
    double c, s;
    joint_cos_sin(angle, c, s);
    return c;
}

// The bend angle of a joint from its two angle differences.
double spine_bend_angle(double da, double db) {
    const double c = joint_cos(da) * joint_cos(db);
    return std::acos(std::min(1.0, std::max(-1.0, c)));
}

}  // namespace

// ---- CJoint

CJoint::CJoint()
    : length(0), angle_a(0), angle_b(0), angle_c(0), rest_a(0), rest_b(0), rest_c(0),
      stiffness(0) {
    spine_set_point(position);
    spine_set_point(previous_position);
}

void CJoint::Initialize(double len, double a, double b, double c, double k) {
    length = len;
    angle_a = rest_a = a;
    angle_b = rest_b = b;
    angle_c = rest_c = c;
    stiffness = k;
}

void CJoint::GetTransfo(double (*m)[4], double len, double a, double b, double c) {
    double ca, sa, cb, sb, cc, sc;
    joint_cos_sin(a, ca, sa);
    joint_cos_sin(b, cb, sb);
    joint_cos_sin(c, cc, sc);
    // Rx(a) Ry(b) Rz(c) written out; T(0, 0, len) in front puts len times
    // its third row into the translation.
    m[0][0] = cb * cc;
    m[0][1] = cb * sc;
    m[0][2] = -sb;
    m[1][0] = sa * sb * cc - ca * sc;
    m[1][1] = sa * sb * sc + ca * cc;
    m[1][2] = sa * cb;
    m[2][0] = ca * sb * cc + sa * sc;
    m[2][1] = ca * sb * sc - sa * cc;
    m[2][2] = ca * cb;
    m[0][3] = m[1][3] = m[2][3] = 0.0;
    m[3][0] = len * m[2][0];
    m[3][1] = len * m[2][1];
    m[3][2] = len * m[2][2];
    m[3][3] = 1.0;
}

void CJoint::Update(double* origin, double (*m)[4]) {
    std::memcpy(previous_position, position, sizeof position);
    for (int i = 0; i < 3; ++i) position[i] = m[3][i] + origin[i];
}

void CJoint::MultTransfo(double (*a)[4], double (*b)[4]) {
    double out[4][4];
    spine_product(a, b, out);
    std::memcpy(a, out, sizeof out);
}

double CJoint::Norm(int n, double* v) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += v[i] * v[i];
    return std::sqrt(sum);
}

void CJoint::InitializeRoot(double x, double y, bool knife) {
    const double r = std::sqrt(x * x + y * y);
    if (!knife) {
        double c = 0.0;
        if (r > 0.0) c = std::atan(y / x) + (x < 0.0 ? kSpinePi : 0.0);
        Initialize(r, kSpineHalfPi, 0.0, c, 0.0);
    } else {
        Initialize(x < 0.0 ? -r : r, x < 0.0 ? kSpinePi / 4.0 : 2.356194490192345, kSpinePi / 4.0, -kSpineHalfPi,
                   0.0);
    }
    rest_a = rest_b = rest_c = 0.0;
}

double CJoint::RestLength(double length, int n, int j, bool knife, double x, double size) {
    const double sum = n * (n + 1) / 2.0;
    double len = length * (n - j) / sum;
    if (knife && size > 0.0) len *= std::max(0.0, 1.0 - std::fabs(std::trunc(x)) / size);
    return len;
}

double CJoint::FirstAngle(bool knife, double x, double firstAngle) {
    return knife ? (x < 0.0 ? 2.356194490192345 : kSpinePi / 4.0) : firstAngle;
}

// ---- CSpine

CSpine::CSpine()
    : spine_length(0), profile_value(0), joint_count(0), friction(0), dab_type(8),
      solver_counter(0), solver_period(0) {
    spine_set_point(origin);
    spine_identity(brush_transform);
    spine_identity(root_transform);
}

CSpine::~CSpine() = default;

bool CSpine::IsKnifeDabType(int dabType) { return dabType == 10 || dabType == 22 || dabType == 28; }

void CSpine::Initialize(const BrushDef::BrushDefinition& built_for, double size, double x, double y, int n,
                        double length, double profileValue, double firstAngle, double rigidity,
                        double friction_setting, int dabType) {
    x = spine_finite_in(x, -kSpineMaxExtent, kSpineMaxExtent, 0.0);
    y = spine_finite_in(y, -kSpineMaxExtent, kSpineMaxExtent, 0.0);
    size = spine_finite_in(size, 0.0, kSpineMaxExtent, 0.0);
    length = spine_finite_in(length, 0.0, kSpineMaxExtent, 0.0);
    firstAngle = spine_finite_in(firstAngle, -kSpineTwoPi, kSpineTwoPi, kSpineHalfPi);
    rigidity = spine_finite_in(rigidity, 0.0, 1.0, 0.0);
    friction_setting = spine_finite_in(friction_setting, 0.0, 1.0, 0.0);
    n = std::min(std::max(n, 0), kSpineMaxJoints);
    const bool knife = IsKnifeDabType(dabType);

    InitializeRoot(x, y, knife);

    spine_length = length;
    profile_value = profileValue;
    joint_count = n;
    joints.assign(size_t(n), CJoint());
    variables.assign(size_t(2 * n), 0.0);

    for (int j = 0; j < n; ++j) {
        const double len = RestLength(length, n, j, knife, x, size);
        const double a = j == 0 ? FirstAngle(knife, x, firstAngle) : 0.0;
        const double k = 10.0 * (double(n - j) / n) * std::pow(5.0, rigidity * (n - j)) /
                         std::pow(5.0, rigidity * n);
        joints[size_t(j)].Initialize(len, a, 0.0, 0.0, k);
    }

    friction = (0.25 + friction_setting) * 0.05;
    dab_type = dabType;
    CSqp::Initialize(uint64_t(2 * n), 0, uint64_t(n), 20, 0.0001);

    // The solver runs every period + 1 steps: less often for large brushes,
    // more often with boost.
    variant = &built_for;
    const double radius = spine_finite_in(built_for.radius, 0.0, kSpineMaxExtent, 0.0);
    const double boost = spine_finite_in(built_for.boost, 0.0, 1.0, 0.0);
    const double slow = std::max(25.0, radius);
    solver_period = int(slow + boost * (std::max(5.0, radius / 5.0) - slow));
}

void CSpine::Update(double* o, double (*m)[4], bool optimise) {
    // A brush place or transform that is not finite is not taken: the spine
    // stays where it was rather than carry it into the bristles' positions.
    bool finite = true;
    for (int i = 0; i < 4; ++i) finite = finite && std::isfinite(o[i]);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) finite = finite && std::isfinite(m[r][c]);
    if (finite) {
        std::memcpy(origin, o, sizeof origin);
        std::memcpy(brush_transform, m, sizeof brush_transform);
    }
    double root[4][4];
    GetTransfo(root, length, angle_a, angle_b, angle_c);
    spine_product(root, brush_transform, root_transform);
    CJoint::Update(origin, root_transform);
    UpdateJoints();
    if (optimise) {
        Optimize();
        UpdateJoints();
    }
}

void CSpine::UpdateJoints() {
    double g[4][4], local[4][4], p[4][4];
    std::memcpy(g, root_transform, sizeof g);
    for (CJoint& joint : joints) {
        GetTransfo(local, joint.length, joint.angle_a, joint.angle_b, joint.angle_c);
        spine_product(local, g, p);
        joint.Update(origin, p);
        std::memcpy(g, p, sizeof g);
    }
}

void CSpine::TrialAngles(const double* x, int l, double& a, double& b, double& c) const {
    const CJoint& joint = joints[size_t(l)];
    a = joint.angle_a;
    b = joint.angle_b;
    c = joint.angle_c;
    const int n = joint_count;
    if (!IsKnifeDabType(dab_type)) {
        a = x[l];
        (l == 0 ? c : b) = x[n + l];
    } else {
        (l == 0 ? c : b) = x[l];
    }
}

void CSpine::SpineConstraints(const double* x, double* g) {
    double frame[4][4], local[4][4], p[4][4];
    std::memcpy(frame, root_transform, sizeof frame);
    for (int l = 0; l < joint_count; ++l) {
        CJoint& joint = joints[size_t(l)];
        double a, b, c;
        TrialAngles(x, l, a, b, c);
        GetTransfo(local, joint.length, a, b, c);
        spine_product(local, frame, p);
        g[l] = -(p[3][2] + origin[2]);
        for (int i = 0; i < 3; ++i) joint.position[i] = p[3][i] + origin[i];
        std::memcpy(frame, p, sizeof frame);
    }
}

void CSpine::SpringEnergy(const double* x, double& e) {
    e = 0.0;
    const int n = joint_count;
    const bool knife = IsKnifeDabType(dab_type);
    for (int l = 0; l < n; ++l) {
        const CJoint& joint = joints[size_t(l)];
        const double rest2 = l == 0 ? joint.rest_c : joint.rest_b;
        double theta;
        if (!knife)
            theta = spine_bend_angle(x[l] - joint.rest_a, x[n + l] - rest2);
        else
            theta = x[l] - rest2;
        e += 0.5 * joint.stiffness * theta * theta;
    }
}

void CSpine::FrictionEnergy(const double*, double& e) {
    e = 0.0;
    const bool knife = IsKnifeDabType(dab_type);
    double load = 0.0;
    for (int j = 1; j < joint_count; ++j) {
        const CJoint& joint = joints[size_t(j)];
        const CJoint& parent = joints[size_t(j - 1)];
        // The load grows with the bend of every joint from the root out. A
        // knife's bend counts by its size, whichever way it bends, so the
        // load never turns negative and rewards dragging.
        const double bend = knife ? std::fabs(joint.angle_b - joint.rest_b) / kSpinePi
                                  : spine_bend_angle(joint.angle_a - joint.rest_a,
                                               joint.angle_b - joint.rest_b) /
                                        kSpinePi;
        load += joint.stiffness * bend;
        if (!(joint.previous_position[2] < 0.01)) continue;
        double d[3];
        for (int i = 0; i < 3; ++i) d[i] = parent.previous_position[i] - joint.previous_position[i];
        const double dn = Norm(3, d);
        double c = 0.0;
        if (dn > 0.001) {
            for (double& v : d) v /= dn;
            c = d[0] * brush_transform[2][0] + d[1] * brush_transform[2][1] +
                d[2] * brush_transform[2][2];
        }
        double v[3];
        for (int i = 0; i < 3; ++i) v[i] = joint.position[i] - joint.previous_position[i];
        const double eps = kFrictionSmoothing;
        const double moved = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + eps * eps) - eps;
        e += friction * load * moved * std::sqrt(d[0] * d[0] + d[1] * d[1]) * (1.0 - c);
    }
}

void CSpine::SpineEnergy(const double* x, double& e) {
    double spring = 0.0, drag = 0.0;
    SpringEnergy(x, spring);
    FrictionEnergy(x, drag);
    e = spring + drag;
}

void CSpine::ObjectiveFunction(double& f, double* g, const double* x) {
    // The constraints write the trial positions the friction energy reads.
    SpineConstraints(x, g);
    SpineEnergy(x, f);
}

double CSpine::WorstDepth(const double* x) {
    std::vector<double> g(size_t(joint_count), 0.0);
    double f = 0.0;
    ObjectiveFunction(f, g.data(), x);
    double worst = 0.0;
    for (double v : g) worst = std::isfinite(v) ? std::max(worst, v) : kSpineMaxExtent;
    return worst;
}

void CSpine::Optimize() {
    const int n = joint_count;
    if (n < 1) return;
    const double boost = spine_finite_in(variant->boost, 0.0, 1.0, 0.0);
    const double step = 0.09817477042468103 * (1.0 + boost);
    const bool knife = IsKnifeDabType(dab_type);

    // Where each unknown lives in the joints.
    auto slot = [&](int v) -> double* {
        if (!knife) {
            if (v < n) return &joints[size_t(v)].angle_a;
            const int l = v - n;
            return l == 0 ? &joints[0].angle_c : &joints[size_t(l)].angle_b;
        }
        if (v >= n) return nullptr;
        return v == 0 ? &joints[0].angle_c : &joints[size_t(v)].angle_b;
    };
    for (int v = 0; v < 2 * n; ++v) {
        const double* angle = slot(v);
        variables[size_t(v)] = angle ? *angle : 0.0;
    }

    if (solver_counter == 0) {
        bool usable = true;
        for (const double* p = origin; p < origin + 3; ++p) usable = usable && std::isfinite(*p);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) usable = usable && std::isfinite(root_transform[r][c]);
        const std::vector<double> start = variables;
        bool solved = usable && Sqp(variables.data());
        if (usable && !solved && variables == start && !knife) {
            // The solver stopped where it started: its system was singular
            // there. That is the pose of a spine hanging straight along the
            // brush axis, whose heights do not change to first order with
            // any bend, so a straight spine pressed onto the paper would
            // never bend. Start again from the first joint leaning slightly.
            variables[0] -= kRestartLean;
            solved = Sqp(variables.data());
        }
        if (usable && !solved && variables != start && WorstDepth(variables.data()) + kDepthGain <
                                                           WorstDepth(start.data())) {
            // Out of iterations, but deeper than the paper at the start and
            // less deep where the solver stopped: keeping the angles would
            // leave the bristle in the paper, so take the move toward it.
            solved = true;
        }
        if (solved) {
            for (double v : variables) usable = usable && std::isfinite(v);
            for (int v = 0; usable && v < 2 * n; ++v) {
                double* angle = slot(v);
                if (!angle) continue;
                const double d = std::fmod(variables[size_t(v)], kSpineTwoPi) - *angle;
                *angle += d * std::max(0.1, 1.0 - std::fabs(d) / step);
            }
        }
    }
    solver_counter = solver_counter == solver_period ? 0 : solver_counter + 1;
}

double GetSpineNormalizedLength(int profileType, double p, double rho, double) {
    if (!std::isfinite(p)) p = 0.0;
    if (!std::isfinite(rho)) rho = 0.0;
    const double g = 1.0 - rho;
    switch (profileType) {
    case 1: return (1.0 - p) + p * g * g;
    case 2: return (1.0 - p) + p * (3.0 * g * g - 2.0 * g * g * g);
    case 3: return (1.0 - p) + p * g;
    case 4: return (1.0 - p) + p * (1.0 - rho * rho);
    case 8: {
        if (!(g < 0.25)) return 1.0;
        const double e = 1.0 - 4.0 * g;
        return (1.0 - p) + p * (1.0 - e * e);
    }
    case 9: return std::sin(31.41592653589793 * g) * ((1.0 - p) + p * g);
    case 10: return std::sin(31.41592653589793 * g);
    default: return 1.0;
    }
}

} // namespace Zantiq::Orvella::Brush
