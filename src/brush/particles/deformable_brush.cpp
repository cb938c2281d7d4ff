/*
 * Drives a simulated deformable head from tracked pen samples: the bitmap tool moves one spine and
 * rewrites the sample's position with its tip, the bristle tool moves five spines and writes
 * position and opacity into the caller's bristles. Raw settings are first held to ranges, and the
 * present head is kept only if it was built from the same ones. In a bristle stroke the
 * first-point call resets the head, each next-point call poses and then may paint, and the end
 * call paints a click. The point counter, ramp, lag and centre offset carry over between samples.
 */
#include "brush/particles/deformable_brush.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/engine_context.h"
#include "brush/media/bristle_brush.h"
#include "brush/particles/deformable/deformable_media.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::Brush {

namespace {

constexpr int kDmSizeInvertBit = 3;

// A 16.16 sample value as the head reads it: through single precision.
double dm_from_fixed(int32_t v) { return double(float(v) * (1.0f / 65536.0f)); }

// A value from a variant or a script held to [lo, hi]; one that is no
// number takes `fallback`.
double dm_held(double v, double lo, double hi, double fallback) {
    // std::clamp would let a NaN through, since its comparisons are all false. An infinity takes
    // the fallback too, not the nearer bound.
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

double adapter_boost(const BrushDef::BrushDefinition& brush) { return dm_held(brush.boost, 0.0, 1.0, 0.0); }

// 16.16 of a coordinate, rounded by adding 0.5 and truncating, held to the
// 32-bit range.
int32_t dm_to_fixed(double v) {
    const double f = v * 65536.0 + 0.5;
    if (!std::isfinite(f)) return 0;
    return int32_t(std::clamp(f, -2147483647.0, 2147483647.0));
}

void dm_identity(double (*m)[4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0 : 0.0;
}

} // namespace

bool deformable_dynamic_stamp_dab_type(int t) { return t == 48 || t == 49 || t == 50 || t == 52; }

// ---- the common base ---------------------------------------------------------

CDeformableBrush::CDeformableBrush() = default;
CDeformableBrush::~CDeformableBrush() = default;

void CDeformableBrush::TerminateDeformableMedia() { m_media.reset(); }

// These members describe one head and must change hands together: m_nTips, for instance, goes with
// the two tip arrays sized from it. The point counter, ramp and lag stay with the brush.
void CDeformableBrush::SwapHead(Head& head) {
    std::swap(m_media, head.media);
    std::swap(m_built, head.built);
    std::swap(m_nSpines, head.spines);
    std::swap(m_nJointsPerSpine, head.jointsPerSpine);
    std::swap(m_dRestHeight, head.restHeight);
    std::swap(m_dHeightRange, head.heightRange);
    std::swap(m_nTips, head.tips);
    std::swap(m_tipPositions, head.tipPositions);
    std::swap(m_tipProfiles, head.tipProfiles);
}

void CDeformableBrush::SetHeadAside() {
    // A head already set aside must not be replaced, so a second call changes nothing until
    // GiveHeadBack.
    if (m_asideHead) return;
    m_asideHead = std::make_unique<Head>();
    SwapHead(*m_asideHead);
}

bool CDeformableBrush::GiveHeadBack() {
    if (!m_asideHead) return false;
    SwapHead(*m_asideHead);
    m_asideHead.reset();
    return true;
}

// Sets a to a times b. With points as row vectors, a acts first and b second. The product is built
// in t because a row of a is still being read while its new values appear.
void CDeformableBrush::MultTransfo(double (*a)[4], double (*b)[4]) {
    double t[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a[r][k] * b[k][c];
            t[r][c] = s;
        }
    std::memcpy(a, t, sizeof t);
}

// Moves the pivot (x, y, z) to the origin, turns about z, then x, then y, and moves back, so the
// pivot maps to itself. With the pivot at (1, 0, 0) and az a quarter turn, (2, 0, 0) becomes (1,
// 0, 0), then (0, 1, 0), then (1, 1, 0).
void CDeformableBrush::GetProjection(double (*m)[4], double x, double y, double z, double ax,
                                     double ay, double az) {
    double r[4][4];
    dm_identity(m);
    m[3][0] = -x, m[3][1] = -y, m[3][2] = -z;
    dm_identity(r);
    r[0][0] = std::cos(az), r[0][1] = std::sin(az), r[1][0] = -std::sin(az), r[1][1] = std::cos(az);
    MultTransfo(m, r);
    dm_identity(r);
    r[1][1] = std::cos(ax), r[1][2] = std::sin(ax), r[2][1] = -std::sin(ax), r[2][2] = std::cos(ax);
    MultTransfo(m, r);
    dm_identity(r);
    r[0][0] = std::cos(ay), r[0][2] = -std::sin(ay), r[2][0] = std::sin(ay), r[2][2] = std::cos(ay);
    MultTransfo(m, r);
    dm_identity(r);
    r[3][0] = x, r[3][1] = y, r[3][2] = z;
    MultTransfo(m, r);
}

void CDeformableBrush::ConvertPositionToGlobalPosition(double*, double* global, double& scale,
                                                       double& angle) {
    scale = CanvasZoom();
    const Picture::canvas* c = Picture::main_drawing_buffer;
    angle = c ? c->rotation / 65536.0 : 0.0;
    global[0] = global[1] = 0;
}

double CDeformableBrush::CanvasZoom() {
    const Picture::canvas* c = Picture::main_drawing_buffer;
    return c && c->zoom > 0 ? c->zoom / 65536.0 : 1.0;
}

CDeformableBrush::Settings CDeformableBrush::TransformSettings(double radius, int dabType, int oilProfile,
                                                               double fanness, double roundness,
                                                               double profile, double length,
                                                               double rigidity, double friction,
                                                               double heightMin) {
    // Variant files and script lines can carry any value: each is held to
    // the range the simulation is stable in.
    Settings s;
    s.dabType = dabType;
    s.oilProfile = oilProfile;
    s.radius = dm_held(radius, 0.5, 4096.0, 1.0);
    // The unit range is mapped to 0.1..0.45 after the hold, so the fallback is mapped as well: a
    // NaN gives 0.1 + 0.035 = 0.135. Roundness goes to 0.1..1 and height to 0.35..1 in the same
    // way.
    s.fanness = 0.1 + 0.35 * dm_held(fanness, 0.0, 1.0, 0.1);
    s.roundness = 0.1 + 0.9 * dm_held(roundness, 0.0, 1.0, 1.0);
    s.profile = dm_held(profile, 0.0, 1.0, 1.0);
    s.length = dm_held(length, 0.05, 10.0, 3.0);
    s.rigidity = dm_held(rigidity, 0.0, 1.0, 0.5);
    s.friction = dm_held(friction, 0.0, 1.0, 0.5);
    s.height = 0.35 + 0.65 * dm_held(heightMin, 0.0, 1.0, 0.5);
    return s;
}

// Exact comparison of doubles works because both sides come out of TransformSettings: equal inputs
// give equal results, and no NaN is left that would differ from itself and force a rebuild every
// time.
bool CDeformableBrush::KeepsMedia(const Settings& s, int bristleCount) const {
    // The radius is part of the key: a head kept across a size change
    // would go on painting at the old size.
    const Settings& b = m_built;
    return m_media && !m_media->m_flag && b.dabType == s.dabType && b.oilProfile == s.oilProfile &&
           b.radius == s.radius && b.fanness == s.fanness && b.roundness == s.roundness &&
           b.profile == s.profile && b.length == s.length && b.rigidity == s.rigidity &&
           b.friction == s.friction && m_dRestHeight == s.height &&
           m_media->InterpolatedSpineCount() == bristleCount;
}

void CDeformableBrush::BuildMedia(brush_engine& engine, const BrushDef::BrushDefinition& variant,
                                  const Settings& s, int spines, int bristleCount,
                                  TBristlePoint* bristles) {
    m_media.reset();
    m_nSpines = spines;
    m_nJointsPerSpine = 3;
    m_dRestHeight = s.height;
    // The head's z, in units of m_L, runs from 1.1 at no pressure down to s.height at full
    // pressure. With s.height = 0.675 the range is 0.425 and half pressure gives 0.8875. As
    // TransformSettings keeps s.height at or below 1, the range stays positive.
    m_dHeightRange = 1.1 - s.height;
    auto media = std::make_unique<CDeformableMedia>(false);
    media->Initialize(engine.deformable_grid, variant, nullptr, nullptr, bristleCount, bristles, s.radius, s.fanness, s.roundness,
                      s.profile, s.length, s.rigidity, s.friction, m_nSpines, m_nJointsPerSpine,
                      s.dabType, s.oilProfile);
    m_media = std::move(media);
    m_built = s;
}

// ---- the bitmap tools ----------------------------------------------------------

void CDeformableBitmapBrush::InitializeDeformableMedia(brush_engine& engine,
                                                       const BrushDef::BrushDefinition& brush, int dabType,
                                                       int oilProfile, double fanness,
                                                       double roundness, double profile,
                                                       double length, double rigidity,
                                                       double friction, double heightMin) {
    const Settings s = TransformSettings(brush.radius, dabType, oilProfile, fanness, roundness,
                                         profile, length, rigidity, friction, heightMin);
    if (KeepsMedia(s, 0)) return;
    TerminateDeformableMedia();
    BuildMedia(engine, brush, s, 1, 0, nullptr);
    m_tip.reset(new double[size_t(4 * m_nSpines)]());
}

void CDeformableBitmapBrush::UpdateDeformableMedia(BrushTrackingState* sample, bool restart) {
    if (!m_media) return;
    CDeformableMedia& media = *m_media;
    double global[4] = {0, 0, 0, 1};
    double position[4] = {0, 0, 0, 1};
    const Utility::BrushSavePnt* p = sample ? sample->point : nullptr;
    if (p) {
        const double pressure = dm_held(dm_from_fixed(p->pressure), 0.0, 1.0, 0.0);
        position[0] = dm_from_fixed(p->x);
        // y is negated on the way in and again on the way out, so the sample keeps its own
        // orientation.
        position[1] = -dm_from_fixed(p->y);
        position[2] = media.IsKnife() ? 0.0
                                      : (m_dRestHeight + (1 - pressure) * m_dHeightRange) * media.m_L;
        media.Update(global, position, dm_from_fixed(p->bearing), dm_from_fixed(p->tilt),
                     dm_from_fixed(p->rotation), CanvasZoom(), 1.0, true, restart);
        media.GetSpineTipPos(0, m_tip.get());
        // The caller's sample is overwritten with the tip position, so what reads it afterwards
        // follows the bent head, not the pen.
        sample->point->x = dm_to_fixed(m_tip[0]);
        sample->point->y = dm_to_fixed(-m_tip[1]);
    } else {
        position[2] = 1.1 * media.m_L;
        media.Update(global, position, 0, 0, 0, CanvasZoom(), 1.0, false, restart);
    }
}

void CDeformableBitmapBrush::TerminateDeformableMedia() {
    CDeformableBrush::TerminateDeformableMedia();
    m_tip.reset();
}

// ---- the bristle tools ---------------------------------------------------------

void CDeformableBristleBrush::InitializeDeformableMedia(brush_engine& engine,
                                                        DeformableBristleSet bristles, int dabType,
                                                        int oilProfile, double fanness,
                                                        double roundness, double profile,
                                                        double length, double rigidity,
                                                        double friction, double heightMin) {
    const Settings s = TransformSettings(bristles.brush->radius, dabType, oilProfile, fanness,
                                         roundness, profile, length, rigidity, friction, heightMin);
    const int count = std::max(0, bristles.count);
    if (KeepsMedia(s, count)) return;
    TerminateDeformableMedia();
    // Set after the terminate call, which zeroes it.
    m_nTips = count;
    BuildMedia(engine, *bristles.brush, s, 5, count, bristles.bristles);
    m_tipPositions.reset(new double[size_t(4) * size_t(std::max(count, 1))]());
    m_tipProfiles.reset(new double[size_t(std::max(count, 1))]());
}

void CDeformableBristleBrush::TerminateDeformableMedia() {
    CDeformableBrush::TerminateDeformableMedia();
    m_tipPositions.reset();
    m_tipProfiles.reset();
    m_firstPoint.reset();
    m_nTips = 0;
}

void CDeformableBristleBrush::DeformableMediaFirstPoint(DeformableBristleSet bristles,
                                                        BrushTrackingState* first) {
    m_firstPoint.reset();
    if (!m_media || first == nullptr || first->point == nullptr) return;
    m_firstPoint = std::make_unique<OwnedTrackingState>();
    // Copied before the pressure is zeroed below; DeformableMediaEndStroke needs the original
    // pressure for a click.
    m_firstPoint->pnt = *first->point;
    m_firstPoint->velocity = first->velocity;
    m_firstPoint->dir_x = first->dir_x;
    m_firstPoint->dir_y = first->dir_y;
    m_media->Reset();
    if (deformable_dynamic_stamp_dab_type(m_media->m_dabType)) {
        m_nRamp = 1;
    } else {
        const float b = float(adapter_boost(*bristles.brush));
        // The ramp runs from the longest at boost 0 to the shortest at boost 1: with lengths of 30
        // and 10, say, a boost of 0.25 gives 25 points.
        m_nRamp = int(float(m_nShortestRamp - m_nLongestRamp) * b + float(m_nLongestRamp));
    }
    m_nRamp = std::max(m_nRamp, 1);
    m_dCenterX = m_dCenterY = 0;
    // The stroke starts with a raised head: the caller's own sample is changed to zero pressure
    // before the restarting pose.
    first->point->pressure = 0;
    m_nPointCounter = 0;
    UpdateDeformableMedia(bristles, first, true);
    m_nPointCounter = 0;
    m_dLag = 0;
}

void CDeformableBristleBrush::DeformableMediaNextPoint(DeformableBristleSet bristles,
                                                       BrushTrackingState* previous,
                                                       BrushTrackingState* current,
                                                       BlendMode mode, Utility::CRect& changed, int index) {
    if (!m_media) return;
    // The pose comes first and uses the counter as it stands. The first call after
    // DeformableMediaFirstPoint finds 0 and paints nothing, the second finds 1 and paints the
    // first point, and later ones paint onward.
    UpdateDeformableMedia(bristles, current, false);
    if (m_nPointCounter == 1)
        PaintFirstPoint(previous, current, index);
    else if (m_nPointCounter >= 2)
        PaintNextPoint(previous, current, mode, changed, index);
    ++m_nPointCounter;
}

void CDeformableBristleBrush::DeformableMediaEndStroke(DeformableBristleSet bristles,
                                                       Utility::CRect& changed) {
    if (m_firstPoint && m_media && m_nPointCounter < 1) {
        // A click: one dab at the first sample with its full pressure.
        changed.Nullify();
        OwnedTrackingState first = *m_firstPoint;
        m_nPointCounter = 0;
        UpdateDeformableMedia(bristles, &first, false);
        PaintFirstPoint(&first, &first, 0);
        // At m_nRamp the ramp is N * N / (N * N) = 1, so this pose takes the full pressure; the
        // one before, at counter 0, had none unless the stroke is a preview.
        m_nPointCounter = m_nRamp;
        UpdateDeformableMedia(bristles, &first, false);
        PaintNextPoint(&first, &first, BlendMode(1), changed, 0);
    }
    m_firstPoint.reset();
}

// Poses the head, reads back the tips, updates the lag and then writes the bristles. The tips and
// the lag must belong to the new pose, so both follow media.Update.
void CDeformableBristleBrush::UpdateDeformableMedia(DeformableBristleSet bristles,
                                                    BrushTrackingState* sample, bool restart) {
    if (!m_media) return;
    CDeformableMedia& media = *m_media;
    const brush_def_record& b = *bristles.brush;
    const double L = media.m_L;
    const int N = std::max(m_nRamp, 1);
    // Pressure fades in with the square of the count: with N = 10, point 5 has a ramp of 0.25, so
    // a pressure of 0.8 acts as 0.2.
    const double ramp = m_nPointCounter <= N
                            ? double(m_nPointCounter) * m_nPointCounter / (double(N) * N)
                            : 1.0;
    double global[4] = {0, 0, 0, 1};
    double position[4] = {0, 0, 0, 1};
    double P = 0;
    const Utility::BrushSavePnt* p = sample ? sample->point : nullptr;
    if (p) {
        const double pressure = dm_held(dm_from_fixed(p->pressure), 0.0, 1.0, 0.0);
        // A stroke preview takes the whole pressure at once.
        const bool preview = sample->stroke != nullptr && sample->stroke->preview;
        P = (m_nPointCounter > N || preview) ? pressure : ramp * pressure;
        position[0] = dm_from_fixed(p->x) - m_dCenterX;
        position[1] = -dm_from_fixed(p->y) - m_dCenterY;
        position[2] = media.IsKnife() ? 0.0 : (m_dRestHeight + (1 - P) * m_dHeightRange) * L;
        const double f = dm_held(b.min_radius_fraction, 0.0, 1.0, 1.0);
        const double a = bristle_fraction(*bristles.engine, b, b.radius_animator, kDmSizeInvertBit,
                                          b.direction_size, kAnglePlain, sample, kControllerSize);
        // Size varies between the minimum fraction and 1: f = 0.25 and a = 0.5 give 0.625. An
        // animator value that is no number gives full size.
        const double size = f + dm_held(a, 0.0, 1.0, 1.0) * (1 - f);
        media.Update(global, position, dm_from_fixed(p->bearing), dm_from_fixed(p->tilt),
                     dm_from_fixed(p->rotation) + 0.125, CanvasZoom(), size, true, restart);
    } else {
        position[0] = -m_dCenterX;
        position[1] = -m_dCenterY;
        position[2] = (m_dRestHeight + m_dHeightRange) * L;
        media.Update(global, position, 0, 0, 0, CanvasZoom(), 1.0, false, restart);
    }
    const int n = std::min(m_nTips, media.InterpolatedSpineCount());
    for (int i = 0; i < n; ++i) {
        media.GetInterpolatedSpineTipPos(i, &m_tipPositions[size_t(4 * i)]);
        m_tipProfiles[size_t(i)] = media.GetInterpolatedSpineProfile(i);
    }
    // The lag grows while the brush moves against the way its bristles lean
    // and shrinks while it moves along them.
    double T[4][4];
    media.GetTransfo(T, media.m_brush.length, media.m_brush.angle_a, media.m_brush.angle_b,
                     media.m_brush.angle_c);
    const double* at = media.m_brush.position;
    const double* was = media.m_brush.previous_position;
    const double v[3] = {at[0] - was[0], at[1] - was[1], at[2] - was[2]};
    // The lag changes by 0.005 per unit moved in the plane, so 10 units count 0.05; during the
    // ramp the change is scaled down like the pressure.
    double w = 0.005 * std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (m_nPointCounter <= N) w *= ramp;
    const double along = v[0] * T[2][0] + v[1] * T[2][1] + v[2] * T[2][2];
    if (along >= 0) {
        m_dLag = std::max(0.0, m_dLag - w);
    } else {
        // A fully rigid head, or one without friction, has a cap of 0 and gets no lag; 0.5 for
        // both gives 0.25.
        const double cap = (1 - media.m_rigidity) * media.m_friction;
        m_dLag = std::min(cap, m_dLag + w);
    }
    if (bristles.bristles && bristles.count > 0) {
        const double lag = m_dLag;
        // Two parabolas joined at lag 0.5, where both give 0.5: small lags are softened (0.25
        // gives 0.125) and large ones level off towards 1 (0.75 gives 0.875).
        const double s = lag < 0.5 ? 2 * lag * lag : 1 - 2 * (1 - lag) * (1 - lag);
        const double q = P < 0.75 ? 0.33333 * P + 0.5 : P;
        const double quarter = L / 4;
        const int count = std::min(n, int(bristles.count));
        for (int i = 0; i < count; ++i) {
            const double* t = &m_tipPositions[size_t(4 * i)];
            TBristlePoint& bp = bristles.bristles[i];
            // Pushes the tip further from the head's position by the fraction s and turns y back
            // to the sample's orientation.
            const double x = t[0] + (t[0] - at[0]) * s, y = -t[1] - (t[1] - at[1]) * s;
            // D is the gap that decides opacity, which is P at 0 and gone at a quarter of L. With
            // L = 8, P = 0.75, profile 0.5 and t[2] = 0, q is 0.75, D = 8 * 0.4 * 0.5 = 1.6, and o
            // = (2 - 1.6) / 2 * 0.75 = 0.15.
            const double D = std::max(0.0, L * (1 - 0.8 * q) * (1 - m_tipProfiles[size_t(i)]) + t[2]);
            const double o = D < quarter && quarter > 0 ? (quarter - D) / quarter * P : 0.0;
            // A bristle the simulation lost (no number) stays where the
            // tool put it and paints nothing.
            if (std::isfinite(x) && std::isfinite(y) && std::isfinite(o)) {
                bp.x = float(x);
                bp.y = float(y);
                bp.deformOpacity = float(o);
            } else {
                bp.deformOpacity = 0.0f;
            }
        }
    }
    // Kept for the next call, which subtracts it from the pen position. A non-finite offset is
    // dropped, or the next pose would inherit it.
    media.GetCenterSpineTrans(m_dCenterX, m_dCenterY);
    if (!std::isfinite(m_dCenterX) || !std::isfinite(m_dCenterY)) m_dCenterX = m_dCenterY = 0;
}

} // namespace Zantiq::Orvella::Brush
