// The particle brushes the engine starts: each registers the factories of its
// kind's four brush types (plain, liquid ink, watercolour, thick) with
// register_particle_brush, so a variant of dab type 36 … 50 selects its brush.
#include "brush/engine/brush_media.h"
#include "brush/particles/particles_brush.h"

ORVELLA_BRUSH_MEDIA_TABLE(particles) {
    // One line per particle brush, each in its own slot below (replace the
    // slot's comment with the line, keep the separators):
    // orbit: media.add("orbit particles", register_orbit_particles_brush);
    //
    // flow: media.add("flow particles", register_flow_particles_brush);
    //
    // spring: media.add("spring particles", register_spring_particles_brush);
    (void)media;
}
