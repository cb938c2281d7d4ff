/*
 * Models a painting tool, either a round bristle brush or a palette knife, as a set of jointed
 * spines and a set of interpolated spines built from them. Initialize lays out the spines, poses
 * them at rest and then builds the interpolated tips, so it must come before Update and the tip
 * queries. Each Update smooths the stylus angles, turns them into a matrix, moves the spines with
 * it and only then refreshes the tips. Angles are held in turns (1.0 is a full circle) and become
 * radians in GetTransfo.
 */
#include "brush/particles/deformable/deformable_media.h"

#include <algorithm>
#include <cmath>

#include "brush/engine/engine_context.h"
#include "brush/particles/deformable/fast_trig.h"

namespace Zantiq::Orvella::Brush {

namespace {

constexpr double kMediaTwoPi = 6.283185307179586;
constexpr double kMediaHalfPi = 1.5707963267948966;
constexpr double kMediaSqrt2 = 1.4142135623730951;

using MediaMat = double[4][4];

void media_identity(MediaMat m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0 : 0.0;
}

// a <- a x b.
void media_mult(MediaMat a, const MediaMat b) {
    // The product is collected in t because the old elements of a are still being read while the
    // new ones are formed.
    MediaMat t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a[r][k] * b[k][c];
            t[r][c] = s;
        }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) a[r][c] = t[r][c];
}

// The rotation matrices are laid out for row vectors (p x M), so in a chain of products the
// leftmost factor acts first.
void media_rot_x(MediaMat m, double c, double s) {
    media_identity(m);
    m[1][1] = c, m[1][2] = s, m[2][1] = -s, m[2][2] = c;
}
void media_rot_y(MediaMat m, double c, double s) {
    media_identity(m);
    m[0][0] = c, m[0][2] = -s, m[2][0] = s, m[2][2] = c;
}
void media_rot_z(MediaMat m, double c, double s) {
    media_identity(m);
    m[0][0] = c, m[0][1] = s, m[1][0] = -s, m[1][1] = c;
}

// A variant's "boost", held to 0..1 so a hostile value cannot make the
// smoothing overshoot (a value that is no number counts as 0).
double media_boost(const BrushDef::BrushDefinition& variant) {
    const double b = variant.boost;
    // The finite test comes first because clamp would hand a NaN straight through; an infinite
    // boost also becomes 0.
    return std::isfinite(b) ? std::clamp(b, 0.0, 1.0) : 0.0;
}

// Needs a spine with at least one joint; the reference points into the spine and lasts only as
// long as its joints.
const CJoint& media_tip_joint(const CSpine& s) { return s.joints[s.joint_count - 1]; }

} // namespace

CDeformableMedia::CDeformableMedia(bool flag) : m_flag(flag) {}

CDeformableMedia::~CDeformableMedia() {
    // The tips refer to the spines: they go first.
    m_tips.reset();
    m_spines.reset();
}

int CDeformableMedia::InterpolatedSpineCount() const { return m_tips ? m_tips->count : 0; }

void CDeformableMedia::Initialize(const CWeightsGrid& grid, const BrushDef::BrushDefinition& variant, void*, void*, int bristleCount,
                                  TBristlePoint* bristles, double radius, double fanness,
                                  double roundness, double profile, double length, double rigidity,
                                  double friction, int spineCount, int jointsPerSpine, int dabType,
                                  int oilProfile) {
    // Only the address is kept, and Update reads the boost through it each time, so the variant
    // must outlive the use of this object.
    m_variant = &variant;
    m_brush.length = 0;
    m_brush.angle_a = m_brush.angle_b = m_brush.angle_c = 0;
    m_brush.position[0] = m_brush.position[1] = m_brush.position[2] = 0;
    // Only the layout radius is widened by the square root of 2; the length uses the plain radius.
    // Radius 10 and length 2 give m_R = 14.14 and m_L = 20.
    m_R = radius * kMediaSqrt2;
    m_L = radius * length;
    m_dabType = dabType;
    m_oilProfile = oilProfile;
    m_fanness = fanness;
    m_roundness = roundness;
    m_profile = profile;
    m_length = length;
    m_rigidity = rigidity;
    m_friction = friction;
    if (IsKnife())
        InitializePaletteKnife(m_R, m_L, spineCount, jointsPerSpine);
    else
        InitializeBristleBrush(m_R, m_L, spineCount, jointsPerSpine);
    MediaMat B;
    GetTransfo(B, 0, 0, 0, 0);
    // The spines take their rest pose here, before they are handed to the tips below.
    for (int i = 0; i < m_spineCount; ++i) m_spines[i].Update(m_brush.position, B, false);
    m_tips = std::make_unique<CInterpolatedSpineTips>();
    m_tips->Initialize(grid, bristleCount, bristles, m_R, m_L, fanness, roundness, profile, m_spineCount,
                       jointsPerSpine, m_spines.get(), dabType, oilProfile);
}

// Allocates at least one spine even for n <= 0, so the last-spine lookups have something to read.
// Callers must go on with the returned count, not the one they asked for.
int CDeformableMedia::NewSpines(int n) {
    m_spines.reset();
    m_spineCount = 0;
    m_spines.reset(new CSpine[size_t(std::max(n, 1))]);
    m_spineCount = std::max(n, 1);
    return m_spineCount;
}

// Puts n - 1 spines on a circle of radius R and the last one at its centre; the centre queries
// rely on that order. With n = 5 the ring sits at 90, 180, 270 and 360 degrees. With n = 1 the
// loop is skipped, so the division by n - 1 never happens.
void CDeformableMedia::InitializeBristleBrush(double R, double L, int n, int j) {
    n = NewSpines(n);
    const CFastTrigLUT& trig = glbFastTrig();
    for (int i = 0; i + 1 < n; ++i) {
        const double phi = double(i + 1) * kMediaTwoPi / double(n - 1);
        const double x = R * trig.Cos(phi), y = R * trig.Sin(phi);
        const double E = GetSpineNormalizedLength(m_oilProfile, m_profile, 1.0, 0.0);
        // Fanness opens the ring: at 0 its spines get the same 90 degree angle as the centre one,
        // at 1 they get 0.
        m_spines[i].Initialize(*m_variant, R, x, y, j, L, E, (1 - m_fanness) * kMediaHalfPi,
                               m_rigidity, m_friction, m_dabType);
    }
    const double E = GetSpineNormalizedLength(m_oilProfile, m_profile, 0.0, 0.0);
    m_spines[n - 1].Initialize(*m_variant, R, 0, 0, j, L, E, kMediaHalfPi, m_rigidity, m_friction, m_dabType);
}

void CDeformableMedia::InitializePaletteKnife(double R, double L, int n, int j) {
    n = NewSpines(n);
    // Spines stand in a line from -R to R; a single spine has no spacing and stays at -R.
    const double step = n > 1 ? 2 * R / double(n - 1) : 0.0;
    double x = -R;
    for (int i = 0; i < n; ++i, x += step) {
        const double q = R != 0 ? x / R : 0.0;
        // The cast truncates, so rho is 1 at the ends and 0 between: with n = 5, q runs -1, -0.5,
        // 0, 0.5, 1 and rho 1, 0, 0, 0, 1.
        const double rho = std::abs(double(int(q)));
        const double E = GetSpineNormalizedLength(m_oilProfile, m_profile, rho, 0.0);
        m_spines[i].Initialize(*m_variant, R, x, 0, j, L, E,
                               kMediaHalfPi - m_fanness * kMediaHalfPi * q, m_rigidity, m_friction,
                               m_dabType);
    }
}

// Returns the spines to the rest pose and clears their solver counters. The interpolated tips keep
// their old positions until the next Update.
void CDeformableMedia::Reset() {
    m_brush.length = 0;
    m_brush.angle_a = m_brush.angle_b = m_brush.angle_c = 0;
    m_brush.position[0] = m_brush.position[1] = m_brush.position[2] = 0;
    MediaMat B;
    GetTransfo(B, 0, 0, 0, 0);
    for (int i = 0; i < m_spineCount; ++i) {
        m_spines[i].Update(m_brush.position, B, false);
        m_spines[i].solver_counter = 0;
    }
}

double CDeformableMedia::Smooth(double o, double v, double s) {
    if (std::abs(v - o) < 0.5)
        o += (v - o) * s;
    else if (o > v)
        o += (v + 1 - o) * s;
    else
        o += (v - 1 - o) * s;
    if (o > 1) o -= 1;
    if (o < 0) o += 1;
    return o;
}

void CDeformableMedia::Update(double*, double* position, double bearing, double tilt,
                              double rotation, double, double sizeFactor, bool, bool restart) {
    if (restart) {
        m_brush.angle_a = bearing;
        m_brush.angle_b = tilt;
        m_brush.angle_c = rotation;
    } else {
        // The share of the remaining angle covered per call runs from 0.01 at boost 0 to 0.1 at
        // boost 1; a restart skips the smoothing so that a stroke does not swing in from the old
        // angles.
        const double s = 0.01 + 0.09 * media_boost(*m_variant);
        m_brush.angle_a = Smooth(m_brush.angle_a, bearing, s);
        m_brush.angle_b = Smooth(m_brush.angle_b, tilt, s);
        m_brush.angle_c = Smooth(m_brush.angle_c, rotation, s);
    }
    MediaMat B;
    // A knife is posed once on trial to find how far its first joints reach below zero. The height
    // is then raised by that depth, in the caller's array too: a lowest z of -3 adds 3. As u
    // starts at 0, the knife is never lowered.
    if (IsKnife()) {
        GetTransfo(B, m_brush.length, m_brush.angle_a, m_brush.angle_b, m_brush.angle_c);
        double u = 0;
        for (int i = 0; i < m_spineCount; ++i) {
            m_spines[i].Update(position, B, false);
            u = std::min(u, m_spines[i].joints[0].position[2]);
        }
        position[2] -= u;
    }
    // The old position must be saved before the next loop overwrites it.
    for (int k = 0; k < 4; ++k) m_brush.previous_position[k] = m_brush.position[k];
    for (int k = 0; k < 3; ++k) m_brush.position[k] = position[k];
    GetTransfo(B, m_brush.length, m_brush.angle_a, m_brush.angle_b, m_brush.angle_c);
    for (int i = 0; i < m_spineCount; ++i) m_spines[i].Update(m_brush.position, B, true);
    if (m_tips) m_tips->Update(m_spineCount, m_spines.get(), sizeFactor);
}

void CDeformableMedia::GetTransfo(double (*m)[4], double len, double bearing, double tilt,
                                  double rotation) const {
    const CFastTrigLUT& trig = glbFastTrig();
    const double g = kMediaTwoPi * rotation;
    const double b = kMediaTwoPi * bearing + kMediaHalfPi;
    const double a = kMediaHalfPi * tilt * trig.Cos(b);
    const double be = kMediaHalfPi * tilt * trig.Sin(b);
    media_identity(m);
    m[3][2] = len;
    MediaMat r;
    media_rot_z(r, trig.Cos(g), trig.Sin(g));
    media_mult(m, r);
    media_rot_x(r, trig.Cos(a), trig.Sin(a));
    media_mult(m, r);
    media_rot_y(r, trig.Cos(be), trig.Sin(be));
    media_mult(m, r);
}

void CDeformableMedia::GetSpineTipPos(int i, double* out) const {
    const CJoint& t = media_tip_joint(m_spines[i]);
    for (int k = 0; k < 4; ++k) out[k] = t.position[k];
}

// Requires i below InterpolatedSpineCount(), which is 0 until Initialize has run; out receives
// four values.
void CDeformableMedia::GetInterpolatedSpineTipPos(int i, double* out) const {
    const CInterpolatedSpine& s = m_tips->spines[i];
    const CJoint& t = s.joints[s.joint_count - 1];
    for (int k = 0; k < 4; ++k) out[k] = t.position[k];
}

double CDeformableMedia::GetInterpolatedSpineProfile(int i) const {
    return m_tips->spines[i].profile_value;
}

// Gives the offset of the interpolated spines' mean position from the brush position, or zero when
// there are none. Each is sampled at the last spine's tip index, held to its own last joint if it
// has fewer.
void CDeformableMedia::GetCenterSpineTrans(double& dx, double& dy) const {
    dx = dy = 0;
    const int m = InterpolatedSpineCount();
    if (m <= 0 || m_spineCount <= 0) return;
    const int tip = m_spines[m_spineCount - 1].joint_count - 1;
    double sx = 0, sy = 0;
    for (int i = 0; i < m; ++i) {
        const CInterpolatedSpine& s = m_tips->spines[i];
        const CJoint& t = s.joints[std::min(tip, s.joint_count - 1)];
        sx += t.position[0];
        sy += t.position[1];
    }
    dx = sx / m - m_brush.position[0];
    dy = sy / m - m_brush.position[1];
}

// Returns the last spine's tip with both signs flipped, as an absolute position rather than an
// offset from the brush.
void CDeformableMedia::GetCenterSpinePos(double& x, double& y) const {
    const CJoint& t = media_tip_joint(m_spines[m_spineCount - 1]);
    x = -t.position[0];
    y = -t.position[1];
}

} // namespace Zantiq::Orvella::Brush
