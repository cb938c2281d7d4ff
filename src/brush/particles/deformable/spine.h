// The simulated bristle spines of the deformable media: a chain of rigid
// segments hanging from the brush head, posed on every optimising step by the
// constrained optimiser so that its joints bend least, drag least over the
// paper and never sink below it (z = 0).
#pragma once

#include <vector>

#include "brush/particles/deformable/sqp.h"
#include "brushdef/brush_definition.h"

namespace Zantiq::Orvella::Brush {

// One joint of a spine: its world position and the three angles (about x, y
// and z) that orient it relative to its parent. Transforms are 4 x 4
// row-major matrices applied to row vectors, translation in the fourth row.
class CJoint {
public:
    CJoint();

    // Length, angles and rest angles (a, b, c) and the bending stiffness k.
    void Initialize(double len, double a, double b, double c, double k);
    // The joint transform T(0, 0, len) Rx(a) Ry(b) Rz(c).
    static void GetTransfo(double (*m)[4], double len, double a, double b, double c);
    // Keeps the position as the previous one and takes m's translation plus
    // the origin as the new one.
    void Update(double* origin, double (*m)[4]);
    // a <- a x b.
    static void MultTransfo(double (*a)[4], double (*b)[4]);
    // The Euclidean norm of n values; 0 when n < 1.
    static double Norm(int n, double* v);
    // This joint as the root of a spine placed at (x, y) from the brush axis:
    // a round head's stands up from the axis out to the place, a knife's lies
    // along the blade. The rest angles are 0.
    void InitializeRoot(double x, double y, bool knife);
    // The rest length of joint j of n of a spine `length` long: the lengths
    // fall off linearly toward the tip and sum to the length; a knife's joints
    // shorten toward the blade's ends (x along the blade, size its half width).
    static double RestLength(double length, int n, int j, bool knife, double x, double size);
    // The first joint's rest angle: a knife's leans toward its end of the blade.
    static double FirstAngle(bool knife, double x, double firstAngle);

    double position[4];
    double previous_position[4];
    double length;
    double angle_a, angle_b, angle_c;
    double rest_a, rest_b, rest_c;
    double stiffness;
};

// One simulated bristle. The CJoint base is the root joint that attaches the
// spine to the brush head; joints[0] is nearest the root, the last one is the
// tip. Two angles per joint are the optimiser's unknowns.
class CSpine : public CSqp, public CJoint {
public:
    CSpine();
    ~CSpine() override;

    // Builds the spine of n joints at (x, y) from the brush axis (size is
    // the brush size the palette knives scale their joints by) for
    // `variant`, whose radius and boost set the solver period and whose
    // boost paces each solver step. Hostile settings are brought into range
    // here.
    void Initialize(const Zantiq::Orvella::BrushDef::BrushDefinition& variant, double size, double x, double y, int n,
                    double length, double profileValue, double firstAngle, double rigidity,
                    double friction, int dabType);
    // One step: follows the brush to origin with brush transform m and, when
    // optimise is set, moves the angles toward the optimiser's pose.
    void Update(double* origin, double (*m)[4], bool optimise);
    // Forward kinematics from the root transform.
    void UpdateJoints();
    // One solver step (every solver_period + 1 steps) with the limited move.
    void Optimize();

    void ObjectiveFunction(double& f, double* g, const double* x) override;
    // Heights below the paper of each joint at the trial angles x (g <= 0
    // holds a joint on or above it); writes the trial positions.
    void SpineConstraints(const double* x, double* g);
    void SpringEnergy(const double* x, double& e);
    void FrictionEnergy(const double* x, double& e);
    void SpineEnergy(const double* x, double& e);
    void Display(double*, double, bool) {}

    // True for the palette-knife dab types (10, 22, 28).
    static bool IsKnifeDabType(int dabType);

    double origin[4];
    double brush_transform[4][4];
    double root_transform[4][4];
    double spine_length;
    double profile_value;
    int joint_count;
    std::vector<CJoint> joints;
    std::vector<double> variables;
    double friction;
    int dab_type;
    int solver_counter;
    int solver_period;
    const Zantiq::Orvella::BrushDef::BrushDefinition* variant = nullptr;

private:
    // How far the deepest joint is below the paper at the unknowns x (0 when
    // none is).
    double WorstDepth(const double* x);
    // The trial angles of joint l with the unknowns x substituted.
    void TrialAngles(const double* x, int l, double& a, double& b, double& c) const;
};

// The bristle profile: the relative length of a bristle at normalised radius
// (0 centre, 1 edge) for profile type, with strength in 0..1. The fourth
// argument is not used.
double GetSpineNormalizedLength(int profileType, double strength, double radius, double);

} // namespace Zantiq::Orvella::Brush
