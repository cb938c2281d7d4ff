// Bilinear sampling of pictures at 16.16 positions (pixel i covers [i, i + 1),
// its centre at i + 0.5). Positions outside a plain picture clamp to its
// edges, a pattern wraps by its type; the 2 x 2 neighbourhood is interpolated
// vertically first, then horizontally, with exact floor rounding and 15-bit
// fractions, so results are the same on every machine and thread.
#pragma once

#include "picture/picture_forward.h"
#include "rip/rip_forward.h"

#include <cstdint>

// Four 16.16 values: left, top, right, bottom.
struct FixRect {
    int32_t left, top, right, bottom;
};

namespace Zantiq::Orvella::Resample {

// The four words around a shifted position and its fractions (15 bits).
struct Neighbourhood {
    uint32_t t0, t1, b0, b1;
    uint16_t fx, fy;
    // The full 16-bit fractions, for the integer and float word formats.
    uint16_t gx, gy;
};

// Fetches the neighbourhood of the 16.16 position (x, y) from one plane of a
// picture, clamped or wrapped within the bounds (the picture's own when
// null; `offset` is then the wrap offset in 16.16); false when the plane
// can't be read.
bool fetch_neighbourhood(Picture::picture* p, RIP::IPictureDatabase* db, int x, int y, Neighbourhood& n,
                         const FixRect* bounds = nullptr, int offset = 0);

// One channel interpolated: a + floor((b - a) * f / 32768).
inline int interp15(int a, int b, int f) {
    return a + (((b - a) * f) >> 15);
}
// Every byte of the words interpolated.
uint32_t interpolate_bytes(const Neighbourhood& n);
// The words of a layer's image plane interpolated by coverage: the top byte
// (transparency, or opacity when `inverted`) as interpolate_bytes gives it,
// each colour channel weighted by its word's coverage as well as by the
// fractions, so a clear neighbour brings in no colour and the layer laid over
// any background shows the interpolation of the words laid over it. Words of
// one coverage (an opaque picture) give interpolate_bytes's word.
uint32_t interpolate_covered(const Neighbourhood& n, bool inverted);
// Whether the words the fractions weigh have one top byte (the plain
// interpolation then weights them by coverage already).
inline bool one_coverage(const Neighbourhood& n) {
    const uint32_t top = n.t0 >> 24;
    return (n.fx == 0 || (n.t1 >> 24) == top) && (n.fy == 0 || (n.b0 >> 24) == top) &&
           (n.fx == 0 || n.fy == 0 || (n.b1 >> 24) == top);
}
// One colour channel (at `shift`) times 16; `round` rounds both steps half up.
short channel16(const Neighbourhood& n, int shift, bool round);
// The neighbourhood of a plane of `db`'s kind interpolated as pb_get_tmap
// interpolates it.
uint32_t interpolate_by_data_type(RIP::IPictureDatabase* db, const Neighbourhood& n);

} // namespace Zantiq::Orvella::Resample

// The three colour channels interpolated, top byte 0; other word formats
// (signed integers, floats, two 16-bit halves, three 10-bit fields) by the
// plane's kind of data.
uint32_t pb_get_tmap(Zantiq::Orvella::Picture::picture* p, int x, int y);
// The impasto depth plane's word, interpolated as pb_get_tmap interpolates
// by the plane's kind of data (0 without the plane).
uint32_t pb_get_tmap_depth(Zantiq::Orvella::Picture::picture* p, int x, int y);
// All four bytes interpolated, the colour weighted by coverage (interpolate_covered).
uint32_t pb_get_tmap_alpha(Zantiq::Orvella::Picture::picture* p, int x, int y);
// Red, green, blue times 16 (truncated) in out[0..2].
void pb_get_tmap_color(Zantiq::Orvella::Picture::picture* p, int x, int y, short* out);
// Red, green, blue and top byte times 16 (rounded half up) in out[0..3].
void pb_get_tmap_color_alpha(Zantiq::Orvella::Picture::picture* p, int x, int y, short* out);
// A bare database of the given size, clamped, all four bytes.
uint32_t pb_get_tmap_pdb(Zantiq::Orvella::RIP::IPictureDatabase* db, int x, int y, short height, short width);
// Brings a 16.16 position into the bounds (the picture's own when null),
// clamping or wrapping; `offset` is the wrap offset (16.16) for given bounds.
void clip_pixel_coords(Zantiq::Orvella::Picture::picture* p, int& x, int& y, const FixRect* bounds, int offset);
