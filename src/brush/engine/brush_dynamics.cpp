/*
 * Holds the shared dynamics record and the host's default blend of one packed pixel over another,
 * rounded in integers.
 */
#include "brush/engine/brush_dynamics.h"

namespace Zantiq::Orvella::Brush {

BrushDynamicsContext glbDynamics;

void IBrushDynamicsHost::pixel_combine(picture*, uint32_t* below, const uint32_t* over) {
    // Transparency bytes: 0 opaque, 255 clear.
    const uint32_t o = *over, b = *below;
    const uint32_t cover = 255 - (o >> 24);
    // Transparencies multiply, so 128 over 128 gives 64.
    uint32_t out = (((b >> 24) * (o >> 24) + 127) / 255) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t oc = (o >> shift) & 0xFF, bc = (b >> shift) & 0xFF;
        // The weights sum to 255, so no channel spills into the next.
        out |= ((oc * cover + bc * (255 - cover) + 127) / 255) << shift;
    }
    *below = out;
}

} // namespace Zantiq::Orvella::Brush
