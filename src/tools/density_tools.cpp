/*
 * Gives the dodge and burn tools their brushes and swaps them in while either tool is active. The
 * constructor settles once whether the brush goes by file path or by number, and substitute and
 * reset both follow that choice, so they act on the same brush. Beginning a tool runs the base
 * tool's start before substituting; ending it runs the base's end before the substitution stops.
 */
#include "tools/density_tools.h"

namespace Zantiq::Orvella::Tools {

CDensityTool::CDensityTool(const wchar_t* fileKey, short number) : number_(number) {
    const std::wstring file = BrushString(fileKey);
    // An empty file name must leave name_ empty: joined to the path it would name a bare folder,
    // and the number would never be used.
    if (!file.empty()) name_ = BrushString(L"BlenderXMLPath") + L"/" + file;
}

void CDensityTool::substitute() {
    if (name_.empty())
        SubstituteTo(number_);
    else
        SubstituteTo(name_);
}

void CDensityTool::reset() {
    if (name_.empty())
        Reset(number_);
    else
        Reset(name_);
}

void CDensityTool::BeginTool(short previousTool) {
    CBrushTool::BeginTool(previousTool);
    substitute();
}
void CDensityTool::EndTool(short next) {
    CBrushTool::EndTool(next);
    StopSubstitute();
}

void CBurnTool::ResetTool() {
    StopSubstitute();
    reset();
    substitute();
}

void CDodgeTool::ResetTool() {
    reset();
    substitute();
}

void CDensityTool::DefaultsBothShare(BrushDefinition& b) {
    RoundPen(b);
    b.behavior_flags = 1; // grain
    b.radius = 44.96f;
    // Natural logarithm: ln 44.96 is about 3.80577, times 65536 about 249415. Change it together
    // with radius.
    b.radius_log = 249415.0f; // the 16.16 logarithm of 44.96
    b.base_angle = 24.9f;
    b.spread = 0.7f;
    b.feature_size = b.min_feature_size = 1.0f;
    b.profile = 4; // rounded
    b.factor = 0.25f;
    b.rand_rad = 0.5f;
    b.speckle_scale = 5.0f;
    b.random_size = 0.3f;
    b.bristle_random_size = 0.7f;
    b.opacity = 0.033f;
    b.grain = 1.0f;
    b.smoothing = b.plow = 1.0f;
    b.diffuse_accurate = 1;
    b.smoothness = 1.42f;
    b.volume = 1.2f;
    b.min_volume = 1.0f;
    b.random_volume = 0.3f;
    b.bristle_random_volume = 0.6f;
    b.wetness = 38.0f;
    b.dry_rate = 0.03f;
    b.evaporation_threshold = 0.53f;
    b.diffusion_amount = 0.87f;
    b.diffuse_direction = 270.0f;
    b.advance = 0.499f;
    b.min_advance = 1.0f;
    b.flow = 400.0f;
    b.damping = 0.5f;
    b.ncubicintermediates = 3;
    b.njitter = 10;
    HandResponse(b);
}

void CBurnTool::GetDefault(BrushDefinition& b) {
    DefaultsBothShare(b);
    b.dab_flags = 2; // new format
    b.pen_type = 20; // increase density
    b.min_radius_fraction = 1.0f;
}

void CDodgeTool::GetDefault(BrushDefinition& b) {
    // Runs first, so the dodge brush's own fields below win over anything set there.
    DefaultsBothShare(b);
    b.pen_type = 19; // remove density
    b.min_radius_fraction = 0.356f;
    b.radius_animator = 4; // pressure
}

} // namespace Zantiq::Orvella::Tools
