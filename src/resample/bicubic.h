// Bicubic sampling at 16.16 positions through the 4 x 4 pixels around a
// point with the four-point cubic weights: colour words, impasto depth, wet
// paint and the second pixel plane, each by its plane's kind of data. The
// colour interpolation exists in a plain and an SSE2 form, chosen once at
// start-up (select_texture_map_procs).
#pragma once

#include "picture/picture_forward.h"
#include "rip/rip_forward.h"

#include <cstdint>

namespace Zantiq::Orvella::Resample {

// Four rows of four words and the two 16-bit fractions.
struct Neighbourhood4x4 {
    uint32_t rows[4][4] = {};
    uint16_t fx = 0, fy = 0;
};

using fetch_4x4_proc = void (*)(Picture::picture*, int kind, int x, int y, Neighbourhood4x4&);
using interpolate_4x4_proc = uint32_t (*)(const Neighbourhood4x4&);

// The 4 x 4 fetch of one plane (0, 1, 3, 4); a plane it can't read leaves
// the words as they were (the samplers pass them zeroed).
void fetch_4x4(Picture::picture* p, int kind, int x, int y, Neighbourhood4x4& n);
void fetch_4x4_sse2(Picture::picture* p, int kind, int x, int y, Neighbourhood4x4& n);
// All four bytes, single precision, rounded by adding one half.
uint32_t interpolate_4x4(const Neighbourhood4x4& n);
// The same sums in 4-lane vectors, rounded to nearest even: may differ by one.
uint32_t interpolate_4x4_sse2(const Neighbourhood4x4& n);
// Three 10-bit fields, limited to 1023.
uint32_t interpolate_4x4_dyes(const Neighbourhood4x4& n);
// Integers and floats in double precision, clamped to the database's range.
uint32_t interpolate_4x4_long(RIP::IPictureDatabase* db, const Neighbourhood4x4& n);
uint32_t interpolate_4x4_float(RIP::IPictureDatabase* db, const Neighbourhood4x4& n);

// The fetch and colour interpolation in use; plain until start-up chooses.
struct TextureMapProcs {
    fetch_4x4_proc fetch = &fetch_4x4;
    interpolate_4x4_proc interpolate = &interpolate_4x4;

    static TextureMapProcs& get();
};
void select_texture_map_procs(bool sse2);

} // namespace Zantiq::Orvella::Resample

// The image's colour word, all four bytes, bicubic.
uint32_t pb_get_cubic_tmap_alpha(Zantiq::Orvella::Picture::picture* p, int x, int y);
// Bicubic samples of the depth (plane 4), wet (3) and second (1) planes.
uint32_t pb_get_tmap_dd(Zantiq::Orvella::Picture::picture* p, int x, int y);
uint32_t pb_get_tmap_fd(Zantiq::Orvella::Picture::picture* p, int x, int y);
uint32_t pb_get_tmap_wd(Zantiq::Orvella::Picture::picture* p, int x, int y);
