// The particle brushes the engine starts: each registers the factories of its
// kind's four brush types (plain, liquid ink, watercolour, thick) with
// register_particle_brush, so a variant of dab type 36 … 50 selects its brush.
#include "brush/engine/brush_media.h"
#include "brush/particles/flow_particles_brush.h"
#include "brush/particles/orbit_particles_brush.h"
#include "brush/particles/particles_brush.h"
#include "brush/particles/spring_particles_brush.h"

namespace Zantiq::Orvella::Brush {

ORVELLA_BRUSH_MEDIA_TABLE(particles) {
    media.add("orbit particles", register_orbit_particles_brush);
    media.add("flow particles", register_flow_particles_brush);
    media.add("spring particles", register_spring_particles_brush);
}

} // namespace Zantiq::Orvella::Brush
