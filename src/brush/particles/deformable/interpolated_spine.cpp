// The interpolated bristle spines: the footprint mapping of each bristle, its
// weights from the weights grid, and the three blend stages of a step, each
// one parallel loop in which an iteration writes only its own spine.
#include "brush/particles/deformable/interpolated_spine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "brush/engine/cbrush.h"
#include "brush/media/bristle_brush.h"
#include "brush/particles/deformable/weights_grid.h"

namespace Zantiq::Orvella::Brush {

namespace {

// Turns each bristle's offset into a root position, a first joint angle and a row of blend
// weights, then on each step rebuilds the bristle chains from the simulated spines with those
// weights. Initialize has to run first, since the weight rows, their stride and the kept pointer
// to the simulated spines come from it. A step blends root positions, then joint positions, then
// scales the tips about the last simulated spine's tip. The simulated spines are only read, and
// have to be in their new places before the step begins.
constexpr double kTipHalfPi = 1.5707963267948966;
constexpr double kTipMaxExtent = 1.0e5;
constexpr int kTipMaxJoints = 32;
// Normalised footprint positions are kept within this many radii, so a stray
// bristle far outside the brush cannot extrapolate the weights without bound.
constexpr double kTipMaxNormalised = 4.0;
// A loop shorter than this runs on the calling thread.
constexpr int kTipParallelCount = 256;

// A NaN or an infinity gives `fallback`, not the nearer bound: +inf does not become `hi`. Finite
// values are clamped to [lo, hi].
double tip_finite_in(double v, double lo, double hi, double fallback) {
    if (!std::isfinite(v)) return fallback;
    return std::min(hi, std::max(lo, v));
}

bool tip_flat_dab_type(int t) { return t == 9 || t == 21 || t == 27 || t == 33; }

void tip_identity(double (*m)[4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0 : 0.0;
}

// The y of a flat head's bristle at (x, y): the round footprint squeezed into
// a band of half-height 0.3 r whose ends are rounded over the outer
// 0.3 roundness r. A bristle outside the disc (beyond its chord, or on or
// beyond the radius, where there is no chord to scale by) goes to the band's
// edge on its side (the centre line when y is 0).
double tip_flat_footprint_y(double x, double y, double r, double roundness) {
    // For r = 10, x = 6, y = 4 the half-chord is 8, so y sits halfway up it; 4 * 0.3 / 0.8 = 1.5
    // is likewise halfway up the band's half-height of 3.
    const double a = std::fabs(x);
    const double q = a / r;
    double scaled;
    if (q < 1.0) {
        scaled = std::min(0.3 * r, std::max(-0.3 * r, y * (0.3 / std::sqrt(1.0 - q * q))));
    } else {
        scaled = y > 0.0 ? 0.3 * r : y < 0.0 ? -0.3 * r : 0.0;
    }
    const double b = (1.0 - 0.3 * roundness) * r;
    // With roundness 0, b equals r and the division below would be by zero, so the test on
    // roundness is needed for bristles beyond the radius. With r = 10 and roundness 1 the ends
    // start at b = 7: x = 8.5 gives t = 0.5 and a factor of about 0.87, and x = 10 gives 0.
    if (a > b && roundness > 0.0) {
        const double t = std::min(1.0, (a - b) / (0.3 * roundness * r));
        scaled *= std::sqrt(1.0 - t * t) * roundness + (1.0 - roundness);
    }
    return scaled;
}

}  // namespace

// ---- CInterpolatedSpine

CInterpolatedSpine::CInterpolatedSpine()
    : spine_length(0), profile_value(0), root_x(0), root_y(0), joint_count(0), dab_type(8) {
    tip_identity(root_transform);
}

CInterpolatedSpine::~CInterpolatedSpine() = default;

// Inputs are clamped before anything is stored or allocated, so a negative joint count builds an
// empty chain and one above kTipMaxJoints is cut to it. Calling it again discards the former
// joints. Positions are not worked out here; that takes a call to Update.
void CInterpolatedSpine::Initialize(double size, double x, double y, int n, double length,
                                    double profileValue, double firstAngle, int dabType) {
    x = tip_finite_in(x, -kTipMaxExtent, kTipMaxExtent, 0.0);
    y = tip_finite_in(y, -kTipMaxExtent, kTipMaxExtent, 0.0);
    size = tip_finite_in(size, 0.0, kTipMaxExtent, 0.0);
    length = tip_finite_in(length, 0.0, kTipMaxExtent, 0.0);
    firstAngle = tip_finite_in(firstAngle, -6.283185307179586, 6.283185307179586, kTipHalfPi);
    n = std::min(std::max(n, 0), kTipMaxJoints);
    const bool knife = CSpine::IsKnifeDabType(dabType);

    InitializeRoot(x, y, knife);

    root_x = x;
    root_y = y;
    spine_length = length;
    profile_value = profileValue;
    joint_count = n;
    dab_type = dabType;
    joints.assign(size_t(n), CJoint());

    for (int j = 0; j < n; ++j) {
        // Only the first joint gets a bend of its own. The others start at angle 0 relative to the
        // joint before them.
        const double a = j == 0 ? FirstAngle(knife, x, firstAngle) : 0.0;
        joints[size_t(j)].Initialize(RestLength(length, n, j, knife, x, size), a, 0.0, 0.0, 0.0);
    }
}

void CInterpolatedSpine::Update() {
    // `length` is the root joint's own, inherited from CJoint, and not spine_length, which is the
    // length of the whole chain.
    GetTransfo(root_transform, length, angle_a, angle_b, angle_c);
    std::memcpy(previous_position, position, sizeof position);
    // Transforms keep their translation in row 3, so that row is where the root ends up.
    for (int i = 0; i < 3; ++i) position[i] = root_transform[3][i];
    UpdateJoints();
}

void CInterpolatedSpine::UpdateJoints() {
    const double zero[4] = {0.0, 0.0, 0.0, 1.0};
    // `g` holds the accumulated transform of the joint before, starting from the root's. Each
    // joint's own transform is combined with it and becomes the next `g`, so the joints have to be
    // visited in chain order.
    double g[4][4], local[4][4];
    std::memcpy(g, root_transform, sizeof g);
    for (CJoint& joint : joints) {
        GetTransfo(local, joint.length, joint.angle_a, joint.angle_b, joint.angle_c);
        MultTransfo(local, g);
        joint.Update(const_cast<double*>(zero), local);
        std::memcpy(g, local, sizeof g);
    }
}

// ---- CInterpolatedSpineTips

CInterpolatedSpineTips::CInterpolatedSpineTips()
    : count(0), simulated_count(0), simulated_spines(nullptr), dab_type(8), oil_profile(1) {
    target_point[0] = target_point[1] = target_point[2] = 0.0;
    target_point[3] = 1.0;
}

CInterpolatedSpineTips::~CInterpolatedSpineTips() {
    while (!spines.empty()) spines.pop_back();
}

void CInterpolatedSpineTips::Initialize(const CWeightsGrid& grid, int m, TBristlePoint* points, double R, double L,
                                        double fanness, double roundness, double profile, int s,
                                        int jointsPerSpine, CSpine* spinesIn, int dabType,
                                        int oilProfile) {
    // Without bristle points there is nothing to place, and without simulated spines nothing to
    // blend, so either null pointer leaves zero interpolated spines. The pointer to the simulated
    // spines is kept and not owned: that array has to outlive this object or be replaced by
    // another Initialize.
    if (!points || !spinesIn) m = 0;
    m = std::max(m, 0);
    s = spinesIn ? std::max(s, 0) : 0;
    simulated_count = s;
    simulated_spines = spinesIn;
    dab_type = dabType;
    oil_profile = oilProfile;
    count = m;
    spines.assign(size_t(m), CInterpolatedSpine());
    // Row i starts at i * s. Later stages use simulated_count as the stride, even when a step
    // blends fewer spines than that.
    weights.assign(size_t(m) * size_t(s), 0.0);

    // Hostile settings are brought into range where they are read.
    R = tip_finite_in(R, 0.0, kTipMaxExtent, 0.0);
    L = tip_finite_in(L, 0.0, kTipMaxExtent, 0.0);
    fanness = tip_finite_in(fanness, 0.0, 1.0, 0.0);
    roundness = tip_finite_in(roundness, 0.0, 1.0, 1.0);
    profile = tip_finite_in(profile, 0.0, 1.0, 0.0);
    const double r = R / 1.4142135623730951;
    // A brush of no size has every bristle at its centre.
    const double inv_r = r > 0.0 ? 1.0 / r : 0.0;
    const bool knife = CSpine::IsKnifeDabType(dabType);
    const bool flat = tip_flat_dab_type(dabType);

    for (int i = 0; i < m; ++i) {
        double x = tip_finite_in(points[i].offsetX, -kTipMaxExtent, kTipMaxExtent, 0.0);
        double y = tip_finite_in(points[i].offsetY, -kTipMaxExtent, kTipMaxExtent, 0.0);
        if (r > 0.0) {
            y = flat ? tip_flat_footprint_y(x, y, r, roundness) : y * roundness;
        } else {
            x = y = 0.0;
        }
        double rho;
        if (knife) {
            // A blade measures rho from its edge at x = -r, so it runs from 0 there to 2 at x = r
            // on the centre line; other heads measure it from the centre. A blade bristle beyond
            // that edge gets a negative rho, which turns its first angle past a quarter turn,
            // while the length profile below takes the absolute value.
            rho = std::sqrt((x + r) * (x + r) + y * y) * inv_r;
            if (x + r < 0.0) rho = -rho;
        } else {
            rho = std::sqrt(x * x + y * y) * inv_r;
        }
        const double e = GetSpineNormalizedLength(oilProfile, profile, std::fabs(rho), 0.0);
        // The shift puts the blade's edge at x = 0. It has to follow the rho computation, which
        // adds r itself.
        if (knife) x += r;
        CInterpolatedSpine& spine = spines[size_t(i)];
        // The first angle falls from a quarter turn as rho and fanness grow: rho = 1 with fanness
        // 0.5 gives pi / 4, and rho = 2 gives 0.
        spine.Initialize(R, x, y, jointsPerSpine, L, e, kTipHalfPi - rho * fanness * kTipHalfPi,
                         dabType);
        // Places the joints now, because the next loop reads the first joint's position.
        spine.Update();
    }

    for (int i = 0; i < m; ++i) {
        const CInterpolatedSpine& spine = spines[size_t(i)];
        double w[CWeightsGrid::kWeights];
        // The grid is addressed in radii from the stored root, so a blade's x is counted from its
        // edge and not from the brush centre.
        grid.GetWeights(tip_finite_in(spine.root_x * inv_r, -kTipMaxNormalised, kTipMaxNormalised, 0.0),
                        tip_finite_in(spine.root_y * inv_r, -kTipMaxNormalised, kTipMaxNormalised, 0.0), w);
        // Overwritten for each bristle, so after the loop target_point belongs to the last bristle
        // that has joints.
        if (spine.joint_count > 0) std::memcpy(target_point, spine.joints[0].position, sizeof target_point);
        // The grid supplies kWeights values; simulated spines beyond that number get weight 0 and
        // do not move the bristles.
        for (int k = 0; k < s; ++k)
            weights[size_t(i) * size_t(s) + size_t(k)] = k < CWeightsGrid::kWeights ? w[k] : 0.0;
    }
}

void CInterpolatedSpineTips::Update(int s, CSpine* spinesIn, double sizeFactor) {
    // One parallel region for the three stages; each loop ends in a barrier.
    const Blend blend = PrepareBlend(s, spinesIn);
    // The pull depends on the simulated spines alone, so it can be worked out before the blends
    // have run.
    const Pull pull = PreparePull(sizeFactor);
    const int m = count;
#pragma omp parallel if (m >= kTipParallelCount)
    {
#pragma omp for schedule(static)
        for (int i = 0; i < m; ++i) BlendRoot(blend, i);
#pragma omp for schedule(static)
        for (int i = 0; i < m; ++i) BlendJoints(blend, i);
#pragma omp for schedule(static)
        // Has to come after the joint blend, which rewrites the tips from scratch; pulled earlier,
        // they would lose the scaling.
        for (int i = 0; i < m; ++i) PullTip(pull, i);
    }
}

void CInterpolatedSpineTips::UpdateRoot(int s, CSpine* spinesIn) {
    const Blend blend = PrepareBlend(s, spinesIn);
    const int m = count;
#pragma omp parallel for schedule(static) if (m >= kTipParallelCount)
    for (int i = 0; i < m; ++i) BlendRoot(blend, i);
}

void CInterpolatedSpineTips::UpdateJoints(int s, CSpine* spinesIn) {
    const Blend blend = PrepareBlend(s, spinesIn);
    const int m = count;
#pragma omp parallel for schedule(static) if (m >= kTipParallelCount)
    for (int i = 0; i < m; ++i) BlendJoints(blend, i);
}

// Works on the tips as they stand, so repeated calls compound: 0.5 applied twice leaves a quarter
// of the offset. UpdateJoints puts the unscaled tips back.
void CInterpolatedSpineTips::ApplyDamping(double f) {
    const Pull pull = PreparePull(f);
    const int m = count;
#pragma omp parallel for schedule(static) if (m >= kTipParallelCount)
    for (int i = 0; i < m; ++i) PullTip(pull, i);
}

CInterpolatedSpineTips::Blend CInterpolatedSpineTips::PrepareBlend(int s, const CSpine* spinesIn) const {
    Blend blend;
    // The default Blend has null spines, which makes BlendRoot and BlendJoints return at once, so
    // the bristles keep their last positions.
    if (!spinesIn || s < 1 || simulated_count < 1) return blend;
    blend.spines = spinesIn;
    // Capped at the row length, as a larger s would read weights belonging to the next bristle.
    blend.count = std::min(s, simulated_count);
    // Joints every simulated spine has (they all have as many as spine 0).
    blend.joints = spinesIn[0].joint_count;
    for (int k = 1; k < blend.count; ++k)
        blend.joints = std::min(blend.joints, spinesIn[k].joint_count);
    return blend;
}

// Writes position alone; the root's angles and previous_position stay as they were. The fourth
// component is blended too, so it comes out as 1 only when the weights used add up to 1.
void CInterpolatedSpineTips::BlendRoot(const Blend& blend, int i) {
    if (!blend.spines) return;
    const double* w = &weights[size_t(i) * size_t(simulated_count)];
    double sum[4] = {0.0, 0.0, 0.0, 0.0};
    for (int k = 0; k < blend.count; ++k)
        for (int c = 0; c < 4; ++c) sum[c] += w[k] * blend.spines[k].position[c];
    std::memcpy(spines[size_t(i)].position, sum, sizeof sum);
}

void CInterpolatedSpineTips::BlendJoints(const Blend& blend, int i) {
    if (!blend.spines) return;
    CInterpolatedSpine& spine = spines[size_t(i)];
    const double* w = &weights[size_t(i) * size_t(simulated_count)];
    // Joints beyond the shorter of the two chains keep their former positions.
    const int joints_here = std::min(blend.joints, spine.joint_count);
    for (int t = 0; t < joints_here; ++t) {
        double sum[4] = {0.0, 0.0, 0.0, 0.0};
        for (int k = 0; k < blend.count; ++k)
            for (int c = 0; c < 4; ++c) sum[c] += w[k] * blend.spines[k].joints[size_t(t)].position[c];
        std::memcpy(spine.joints[size_t(t)].position, sum, sizeof sum);
    }
}

CInterpolatedSpineTips::Pull CInterpolatedSpineTips::PreparePull(double f) const {
    Pull pull;
    if (!simulated_spines || simulated_count < 1) return pull;
    // The last simulated spine serves as the centre. It is taken from the array kept by
    // Initialize, not from the one passed to Update.
    const CSpine& centre = simulated_spines[simulated_count - 1];
    pull.tip = centre.joint_count - 1;
    if (pull.tip < 0) return pull;
    // A size factor beyond what the adapters give is brought into range.
    pull.factor = tip_finite_in(f, 0.0, 16.0, 1.0);
    pull.x = centre.joints[size_t(pull.tip)].position[0];
    pull.y = centre.joints[size_t(pull.tip)].position[1];
    return pull;
}

// Moves x and y and leaves the height alone. With the centre tip at x = 10 and a bristle tip at
// 14, a factor of 0.5 gives 12, 0 gives 10 and 2 gives 18. A bristle without a joint at the
// centre's tip index is skipped.
void CInterpolatedSpineTips::PullTip(const Pull& pull, int i) {
    CInterpolatedSpine& spine = spines[size_t(i)];
    if (pull.tip < 0 || pull.tip >= spine.joint_count) return;
    double* p = spine.joints[size_t(pull.tip)].position;
    p[0] = pull.x + (p[0] - pull.x) * pull.factor;
    p[1] = pull.y + (p[1] - pull.y) * pull.factor;
}

// `w` needs simulated_count values and `g` room for two. Squared weights times squared distances
// make far spines costly; g[0] is zero when the weights add up to 1 and g[1] when the blend hits
// the target. Spines at x = 0 and x = 4, target x = 1 and weights 0.75 and 0.25 give f = 0.5625 +
// 0.5625 = 1.125 with both constraints zero.
void CInterpolatedSpineTips::ObjectiveFunction(double& f, double* g, const double* w) {
    f = 0.0;
    double blend[3] = {0.0, 0.0, 0.0};
    double sum = 0.0;
    for (int k = 0; k < simulated_count; ++k) {
        const CSpine& spine = simulated_spines[k];
        const double* p = spine.joint_count > 0 ? spine.joints[0].position : spine.position;
        double d2 = 0.0;
        for (int c = 0; c < 3; ++c) {
            const double d = p[c] - target_point[c];
            d2 += d * d;
            blend[c] += w[k] * p[c];
        }
        f += w[k] * w[k] * d2;
        sum += w[k];
    }
    g[0] = sum - 1.0;
    double miss = 0.0;
    for (int c = 0; c < 3; ++c) {
        const double d = blend[c] - target_point[c];
        miss += d * d;
    }
    g[1] = miss;
}

} // namespace Zantiq::Orvella::Brush
