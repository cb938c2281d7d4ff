// Fields of the current brush variant that the media tools, the dynamic
// stamps and the dab previews read beyond brush_def_record: kept beside it
// (the brush definition code fills both), with the copy taken when the
// speckle table was last built.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Brush {

struct brush_def_extras {
    float mouse_tilt = 0.0f;      // tilt setting 0..1, mapped to the squeeze transition
    float particle_count = 0.0f;
    // The speckles a dynamic stamp is composed of.
    float speckle_thickness = 1.0f;
    float speckle_min_thickness = 1.0f;
    float speckle_thickness_clumpiness = 0.0f;
    float speckle_thickness_clumpiness_scale = 0.0f;
    float speckle_opacity_clumpiness = 0.0f;
    float speckle_opacity_clumpiness_scale = 0.0f;
    bool speckle_thickness_noise = false; // noise instead of random numbers
    bool speckle_opacity_noise = false;
};

} // namespace Zantiq::Orvella::Brush
