// One drop of spatter reaching the target: a round particle with a soft
// profile, or a single pixel. The drop's rectangle is worked out in picture
// coordinates and clipped to the target, repeated at every wrap-around copy
// of its position, and painted tile by tile. Particles can also lay pigment
// and water into a layer that keeps them in buffers of its own.
#pragma once

#include "brush/media/airbrush_common.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Brush {

// The pixels (right and bottom exclusive) of a particle of diameter `size`
// centred at (x, y), clipped to the picture; empty when it lies outside.
void ParticleRect(Zantiq::Orvella::Picture::picture* target, float x, float y, float size, Zantiq::Orvella::Utility::CRect& rect);
// The pixel at (floor(x + 0.5), floor(y + 0.5)); empty outside the picture.
void PixelRect(Zantiq::Orvella::Picture::picture* target, float x, float y, Zantiq::Orvella::Utility::CRect& rect);

// Paints one particle of `radius` at every wrap-around copy of (x, y) into
// `target` (stroke canvas `stroke_canvas`) for the stroke of `brush`;
// `changed` grows by each copy's rectangle.
void PictureRenderParticle(Zantiq::Orvella::Brush::ActiveBrush& brush, Zantiq::Orvella::Picture::picture* target,
                           Zantiq::Orvella::Picture::canvas* stroke_canvas, float x, float y, CPixel colour, float radius,
                           float opacity, short profile, Zantiq::Orvella::Utility::CRect& changed, bool depth_pass);
// Paints one pixel at every wrap-around copy of (x, y).
void PictureRenderPixel(Zantiq::Orvella::Brush::ActiveBrush& brush, Zantiq::Orvella::Picture::picture* target,
                        Zantiq::Orvella::Picture::canvas* stroke_canvas, float x, float y, CPixel colour, float opacity,
                        Zantiq::Orvella::Utility::CRect& changed, bool depth_pass);

// One particle of `diameter` into an opened tile, (x, y) in tile
// coordinates. With `pigment` it is laid into the tile's pigment buffer,
// with `wetness` into its wetness buffer, otherwise by the tile's mode.
// `changed` becomes the clipped rectangle (empty when none).
void RenderParticle(spray_tile& tile, bool pigment, bool wetness, float x, float y, CPixel colour,
                    float diameter, float opacity, short profile, Zantiq::Orvella::Utility::CRect& changed, bool depth_pass);
// One pixel into an opened tile, (x, y) in tile coordinates.
void RenderPixel(spray_tile& tile, float x, float y, CPixel colour, float opacity, Zantiq::Orvella::Utility::CRect& changed,
                 bool depth_pass);

// The weight of particle profile `profile` at distance rho (0 centre, 1
// rim) of a particle of radius r.
float spatter_particle_weight(int profile, float rho, float r);

} // namespace Zantiq::Orvella::Brush
