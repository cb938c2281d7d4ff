// The deformable brush head: a few simulated spines (chains of joints kept
// above the paper and settled by the optimiser) and one interpolated spine
// per bristle of the tool, stepped once per stroke sample with the brush's
// position, height and orientation. Computes in double; y points up.
#pragma once

#include <memory>

#include "brush/engine/brush_forward.h"
#include "brush/particles/deformable/interpolated_spine.h"
#include "brush/particles/deformable/spine.h"

namespace Zantiq::Orvella::Brush {

class CDeformableMedia {
public:
    explicit CDeformableMedia(bool flag);
    ~CDeformableMedia();
    CDeformableMedia(const CDeformableMedia&) = delete;
    CDeformableMedia& operator=(const CDeformableMedia&) = delete;

    // Builds the head once: `spineCount` simulated spines of `jointsPerSpine`
    // joints (a blade for the palette-knife dab types, a ring round a centre
    // spine otherwise) and one interpolated spine per bristle, for
    // `variant`, whose boost paces the steps; the bristles' weights come from
    // the engine's weights grid `grid`. The context pointers are not read.
    void Initialize(const CWeightsGrid& grid, const Zantiq::Orvella::BrushDef::BrushDefinition& variant, void* context1, void* context2,
                    int bristleCount, Zantiq::Orvella::Brush::TBristlePoint* bristles, double radius, double fanness,
                    double roundness, double profile, double length, double rigidity,
                    double friction, int spineCount, int jointsPerSpine, int dabType,
                    int oilProfile);
    void InitializeBristleBrush(double R, double L, int spineCount, int jointsPerSpine);
    void InitializePaletteKnife(double R, double L, int spineCount, int jointsPerSpine);
    // Frees the spines and makes `spineCount` fresh ones, at least one;
    // answers how many.
    int NewSpines(int spineCount);
    // The brush back at the origin, upright; every spine's next optimising
    // step runs the solver.
    void Reset();
    // One step: smooths the orientation toward the arguments (or takes them
    // when `restart`), lifts a blade whose first joints would dip below the
    // paper (written back into position[2]), moves and settles the spines,
    // then the interpolated spines follow. position is (x, y, height, 1).
    void Update(double* globalPosition, double* position, double bearing, double tilt,
                double rotation, double zoom, double sizeFactor, bool samplePresent, bool restart);
    // The brush transform: T(0, 0, len) Rz Rx Ry with the tilt split along
    // the bearing; reads no field.
    void GetTransfo(double (*m)[4], double len, double bearing, double tilt, double rotation) const;

    void GetSpineTipPos(int i, double* out) const;
    void GetInterpolatedSpineTipPos(int i, double* out) const;
    double GetInterpolatedSpineProfile(int i) const;
    // Mean tip of the interpolated spines minus the brush position (0, 0
    // without interpolated spines).
    void GetCenterSpineTrans(double& dx, double& dy) const;
    void GetCenterSpinePos(double& x, double& y) const;
    void Display(double*, double) const {}

    int InterpolatedSpineCount() const;
    bool IsKnife() const { return IsPaletteKnifeDabType(m_dabType); }
    static bool IsPaletteKnifeDabType(int dabType) {
        return dabType == 10 || dabType == 22 || dabType == 28;
    }

    // The reference joint: position, previous position, reference length
    // and the smoothed bearing (A), tilt (B) and rotation (C).
    CJoint m_brush;
    double m_R = 0;
    double m_L = 0;
    int m_spineCount = 0;
    std::unique_ptr<CSpine[]> m_spines;
    std::unique_ptr<CInterpolatedSpineTips> m_tips;
    int m_dabType = 8;
    int m_oilProfile = 1;
    double m_fanness = 0, m_roundness = 0, m_profile = 0, m_length = 0, m_rigidity = 0,
           m_friction = 0;
    bool m_flag;
    const Zantiq::Orvella::BrushDef::BrushDefinition* m_variant = nullptr;

private:
    // The stored orientation value moved toward v by the step s, the short
    // way round the turn.
    static double Smooth(double o, double v, double s);
};

} // namespace Zantiq::Orvella::Brush
