// The interpolated bristle spines of the deformable media: one passive chain
// of joints per bristle of the tool, placed on every step as a fixed blend of
// the few simulated spines, its tip then pulled toward the centre spine's tip
// by the size factor.
#pragma once

#include <vector>

#include "brush/engine/brush_forward.h"
#include "brush/particles/deformable/spine.h"
#include "brush/particles/deformable/sqp.h"

namespace Zantiq::Orvella::Brush {

class CWeightsGrid;

// One interpolated spine; the CJoint base is its root joint. Its joints are
// never optimised (stiffness 0).
class CInterpolatedSpine : public CJoint {
public:
    CInterpolatedSpine();
    virtual ~CInterpolatedSpine();

    // Builds the chain as a simulated spine's (root joint, joint lengths,
    // palette-knife length factor, first angle), without stiffness or solver.
    void Initialize(double size, double x, double y, int n, double length, double profileValue,
                    double firstAngle, int dabType);
    // Places the chain in its own frame (no brush transform, origin 0).
    void Update();
    void UpdateJoints();
    void Display(double*, double) {}

    double root_transform[4][4];
    double spine_length;
    double profile_value;
    double root_x, root_y;
    int joint_count;
    std::vector<CJoint> joints;
    int dab_type;
};

// All interpolated spines of the media with their blend weights: row i of
// `weights` (s values) blends the simulated spines into interpolated spine i.
class CInterpolatedSpineTips : public CSqp {
public:
    CInterpolatedSpineTips();
    ~CInterpolatedSpineTips() override;

    // One interpolated spine per bristle point (its offset from the brush
    // centre is read), weights from the engine's weights grid `grid`. R is
    // the brush size (the radius is R / sqrt 2), L the spine length.
    void Initialize(const CWeightsGrid& grid, int m, Zantiq::Orvella::Brush::TBristlePoint* points, double R, double L, double fanness,
                    double roundness, double profile, int s, int jointsPerSpine, CSpine* spines,
                    int dabType, int oilProfile);
    // The three stages of a step, one after another.
    void Update(int s, CSpine* spines, double sizeFactor);
    void UpdateRoot(int s, CSpine* spines);
    void UpdateJoints(int s, CSpine* spines);
    // Scales every tip's planar offset from the centre spine's tip by f.
    void ApplyDamping(double sizeFactor);

    // The fit of one weight row w to the target point.
    void ObjectiveFunction(double& f, double* g, const double* w) override;

    int count;
    std::vector<CInterpolatedSpine> spines;
    std::vector<double> weights;
    int simulated_count;
    CSpine* simulated_spines;
    double target_point[4];
    int dab_type;
    int oil_profile;

private:
    // What one stage needs of the simulated spines, worked out once per step.
    struct Blend {
        const CSpine* spines = nullptr;
        int count = 0;  // simulated spines blended
        int joints = 0; // joints all of them have
    };
    struct Pull {
        int tip = -1; // the centre spine's tip joint, -1 for none
        double factor = 1.0;
        double x = 0.0, y = 0.0;
    };
    Blend PrepareBlend(int s, const CSpine* spines) const;
    Pull PreparePull(double sizeFactor) const;
    void BlendRoot(const Blend& blend, int i);
    void BlendJoints(const Blend& blend, int i);
    void PullTip(const Pull& pull, int i);
};

} // namespace Zantiq::Orvella::Brush
