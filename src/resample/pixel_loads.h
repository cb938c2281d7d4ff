// Single-pixel access to pictures: the coordinate rule (clamp, or wrap a
// pattern), one word of any plane read or written, the composite of a
// document at a point, and the five-point averages brushes pick colour up
// with. Positions are (horizontal, vertical) in the picture's own pixels;
// radii are 16.16. Nothing here allocates or reports: a missing picture or
// plane reads 0 and writes nothing.
#pragma once

#include "picture/picture_forward.h"
#include "rip/rip_forward.h"

#include <cstdint>

// The planes a load can name (only the low byte of the code counts).
enum PictureLayerType : int {
    kPlaneImage = 0,
    kPlaneWater = 1,
    kPlaneMask = 2,
    kPlaneWet = 3,
    kPlaneDepth = 4,
    kPlaneUnderCanvas = 5,
};

namespace Zantiq::Orvella::Resample {

// Brings (h, v) into a picture of the given size: clamped to the edges, or
// wrapped by the pattern's type (1 plain, 2 rows shifted, 3 columns shifted).
void wrap_coord(const Picture::picture& p, int& h, int& v);
// The same rule for a picture described by its size and pattern settings
// (the shift of the shifted kinds as `shift`); positions are 16-bit, so the
// arithmetic cannot overflow for them.
void wrap_coord(int width, int height, bool pattern, int type, int shift, int& h, int& v);

// Remainder of a over a positive period, from 0 to period - 1.
template <class T> T pattern_floor_mod(T a, T period) {
    const T r = a % period;
    return r < 0 ? r + period : r;
}

// Wraps (h, v) into a pattern tile of width by height (whole pixels, or 16.16
// in a wider type) by the pattern's type: 1 plain, 2 each row of tiles moved
// by shift for every tile row above, 3 each column likewise downward; other
// types leave the point as it is.
template <class T> void wrap_into_pattern(int type, T width, T height, T shift, T& h, T& v) {
    switch (type) {
    case 1:
        h = pattern_floor_mod(h, width);
        v = pattern_floor_mod(v, height);
        break;
    case 2: {
        const T rows = (v - pattern_floor_mod(v, height)) / height;
        v = pattern_floor_mod(v, height);
        h = pattern_floor_mod(h + rows * shift, width);
        break;
    }
    case 3: {
        const T columns = (h - pattern_floor_mod(h, width)) / width;
        h = pattern_floor_mod(h, width);
        v = pattern_floor_mod(v + columns * shift, height);
        break;
    }
    default:
        break;
    }
}
// Reach of the five-point cross of the plain and dye averages: half the
// radius rounded to whole pixels; 0 (no cross) below 1.5 pixels.
int cross_reach(int radius);
// The database of a plane that the point loads read, or null.
RIP::IPictureDatabase* plane_database(Picture::picture* p, int kind);

} // namespace Zantiq::Orvella::Resample

uint32_t load_pixel(Zantiq::Orvella::Picture::picture* p, short h, short v);
// Wet paint: a stored 0 (none) reads as 0xFFFFFFFF.
uint32_t load_pixel_layer(Zantiq::Orvella::Picture::picture* p, int kind, short h, short v);
// As load_pixel_layer with wet words returned as stored.
uint32_t load_pixel_layer_plugin(Zantiq::Orvella::Picture::picture* p, int kind, short h, short v);
void save_pixel(Zantiq::Orvella::Picture::picture* p, short h, short v, uint32_t word);
void save_pixel_layer(Zantiq::Orvella::Picture::picture* p, int kind, short h, short v, uint32_t word);

// The document's colour at a point (24 bits); with no layers the canvas word
// as stored, top byte included.
uint32_t load_pixel_composited(Zantiq::Orvella::Picture::canvas* c, short h, short v);

// The colour (24 bits) of everything below `floater` at a canvas point: the
// canvas word with the visible pixel layers under the floater composited
// over it (a floater not in the list leaves nothing out).
uint32_t load_pixel_composited_below_floater(Zantiq::Orvella::Picture::canvas* c, Zantiq::Orvella::Picture::cruiser* floater, short h, short v);

// The colour (24 bits) of a group's members alone at a point in the group's
// coordinates, over clear white; an empty group gives 0xFFFFFFFF.
uint32_t load_pixel_composited_group(Zantiq::Orvella::Picture::cruiser_group* group, short h, short v);
// The colour (24 bits) of one layer at a point of its own over the
// document's paper colour.
uint32_t load_pixel_with_paper(Zantiq::Orvella::Picture::canvas* c, Zantiq::Orvella::Picture::cruiser* layer, short h, short v);

// Five-point averages: below 1.5 pixels the single pixel; otherwise the mean
// of the point and the points half the radius away left, right, up, down.
uint32_t load_averaged_pixel(Zantiq::Orvella::Picture::picture* p, short h, short v, int radius);
uint32_t load_averaged_pixel_composited(Zantiq::Orvella::Picture::canvas* c, short h, short v, int radius);
int32_t load_averaged_pixel_depth(Zantiq::Orvella::Picture::picture* p, short h, short v, int radius);
// Opacity-weighted averages; the top byte carries the least opacity of the
// five as transparency, and the pickup form also gives it as a fraction.
uint32_t load_averaged_pixel_alpha(Zantiq::Orvella::Picture::picture* p, short h, short v, int radius);
uint32_t load_averaged_pixel_alpha_pickup_min_alpha(Zantiq::Orvella::Picture::picture* p, short h, short v, int radius,
                                                    float& min_alpha);
