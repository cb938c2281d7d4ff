// The environment map that shades impasto: a set of up to twenty coloured
// directional lights and the surface values (amount, shine, picture,
// reflection, exposure), turned into a square table of shading values indexed
// by surface normal. The canvas's display, the composited rows and the
// liquid-ink layer shade through it; the wet area derives the interactive
// lighting from it.
//
// The shading model
// -----------------
// Normals are unit vectors x right, y up, z toward the viewer; callers hand in
// x and y times 4096 (4.12 fixed point), z implied. The map is emap_size x
// emap_size entries (kEmapSize, centre (n - 1) / 2); entry (row i, column j)
// belongs to the normal x = (j - c) / c, y = (c - i) / c, normals beyond the
// rim taken on the rim. An entry holds four 4.12 values:
//   e0  the highlight: exposure x sum over lights of brightness x mean colour
//       x max(0, (N.H)^p - (H.z)^p), H the half vector between the light and a
//       viewer straight above, p = concentration + 1 (0..255 -> 1..256);
//   e1..e3  the red, green and blue diffuse factors: exposure x max(0, 1 +
//       sum over lights of brightness x colour x (max(0, N.L) - max(0, L.z)) / D),
//       D = max(0.1, sum over lights of max(0, L.z)).
// A flat surface (normal (0, 0)) therefore gets e0 = 0 and e1..e3 = exposure:
// its colour shows unchanged under any lighting at exposure 1. A slope facing
// a light brightens and catches its highlight; one facing away darkens.
// Lookups between entries are bilinear in integers, so every reader gets the
// same bits on any thread.
//
// The surface values act at shading time and need no new map:
//   amount      depth scale of height differences, in hundredths;
//   picture     how much of the picture's colour shows (0..4096 -> 0..1); the
//               rest is mid grey, so at 0 only the relief shows;
//   reflection  how much of the clone source shows (0..4096 -> 0..1), read
//               through get_clone_color at the normal's place (none: 0);
//   shine       the highlight's strength (4096 = the map's e0 in full).
// Per channel, with colours of 12 bits (8-bit x 16) and d the diffuse factor:
//   base  = colour x picture + 2048 x (1 - picture)
//   value = (base x (1 - reflection) + clone x reflection) x d
//           + e0 x shine x 4095
// which is kept as value = colour x mul + add (shade_light), rounded,
// clamped to 0..4095 and narrowed to 8 bits.
//
// `kind`, `framework_vector` and `framework_value` are kept and stored, not
// used. All reading calls are const and keep no state: they are safe for
// concurrent readers while the lighting does not change (it changes on the
// main thread only, never during a drawing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "picture/emap_types.h"

namespace Zantiq::Orvella::Picture {

// One entry of the map: e0 the highlight, e1..e3 red, green, blue; 4.12.
struct emap_entry {
    int16_t e[4];
};

// One light: 32 bytes, as stored.
struct illuminant {
    int16_t kind;
    int16_t concentration; // 0..255
    float brightness;      // -1.0 .. 2.0
    float direction[3];    // unit vector x right, y up, z toward the viewer
    float color[3];        // red, green, blue, 0.0 .. 1.0
};
static_assert(sizeof(illuminant) == 32, "a light is stored as 32 bytes");

constexpr int kEmapSlots = 20;
constexpr int16_t kEmapSize = 129;

// The stored lighting: 702 bytes in host byte order (files hold every field
// big-endian; see swap_packed_emap_impasto). Fields sit at the offsets below,
// unaligned, so the record is kept as bytes.
struct packed_emap_impasto {
    static constexpr size_t kSize = 702;
    static constexpr size_t kNumIlluminants = 4;
    static constexpr size_t kIlluminants = 6; // 20 x 32 bytes
    static constexpr size_t kExposure = 646;
    static constexpr size_t kFrameworkVector = 650;
    static constexpr size_t kFrameworkValue = 662;
    static constexpr size_t kAmount = 666;
    static constexpr size_t kShine = 668;
    static constexpr size_t kPicture = 670;
    static constexpr size_t kReflection = 676;
    uint8_t bytes[kSize];
};

// Reverses the byte order of every field of the record in place (the three
// leading shorts, each light's two shorts and seven 32-bit values, the five
// 32-bit values at 646..662 and the shorts at 666, 668, 670 and 676).
void swap_packed_emap_impasto(packed_emap_impasto& record);

class CEmap {
public:
    // The colour changes a normal makes: value = colour x mul + add (12 bits).
    struct shade_light {
        float mul[3] = {1.0f, 1.0f, 1.0f};
        float add[3] = {0.0f, 0.0f, 0.0f};
    };

    // One white light from the upper left, about 40 degrees up; amount 100,
    // shine 0.35, picture 1.0, no reflection, exposure 1.0; the map computed.
    CEmap();
    CEmap(const CEmap& other);
    virtual ~CEmap();
    // Copies every lighting value and the map.
    CEmap& operator=(const CEmap& other);

    // Makes the lights' directions unit vectors (a zero one points at the
    // viewer); called once on a new lighting before its first compute_map.
    void init_lightvec();
    // Rebuilds the map from the current values; false (the old map kept)
    // when its storage cannot be had.
    virtual bool compute_map();
    // The four values for a normal (x, y times 4096) from a map of
    // emap_size entries a side; normals beyond the rim read the rim.
    void get_emap(const emap_entry* map, const short* normal, emap_entry* out) const;
    // The colour rgb (8-bit x 16 each) under the normal, 0x00RRGGBB. A null
    // or unlit record shades as the canvas does (light_of); a lit one takes
    // its ambient, diffuse and specular terms instead of picture, shine and
    // reflection: value = rgb x (ambient + diffuse x d) + specular x e0 x 4095.
    unsigned xrender_shade(const short* normal, const photvecent* record, const short* rgb) const;
    // Shades `count` pixels (0xAARRGGBB, 8 bits a channel) in place under
    // their normals (x, y pairs, times 4096), each as xrender_shade with no
    // record shades it, the top byte kept; the surface values are read once
    // for the row.
    void shade_row(const int16_t* normals, int count, uint32_t* pixels) const;
    // Loads every value of the record (host byte order) and rebuilds the
    // map. A record with a light count outside 1..20, a non-finite value or a
    // concentration outside 0..255 is refused: false and nothing changes.
    bool unpack_emap_impasto(const packed_emap_impasto* record);
    // Fills the record with every value (host byte order), all twenty slots.
    void pack_values(packed_emap_impasto* record) const;
    // The clone source's colour at (x, y), fractions of its size in 1/8192,
    // as three values 8-bit x 16; false when there is no clone source.
    virtual bool get_clone_color(int x, int y, short* out) const;

    // The shading of a normal (x, y times 4096) with the surface values.
    shade_light light_of(const int16_t* normal) const;
    // The colour (12 bits a channel) under a shading, 0x00RRGGBB.
    static uint32_t shade_colour(const shade_light& light, const uint16_t* colour);
    // How far height differences are stretched: amount / 100.
    float depth_scale() const { return float(amount) / 100.0f; }

    int16_t emap_size = kEmapSize;
    emap_entry* emap = nullptr;
    int16_t emap_center = (kEmapSize - 1) / 2;
    float framework_vector[3] = {0.0f, 0.0f, 0.0f};
    int16_t num_illuminants = 1;
    int16_t max_illuminants = kEmapSlots;
    illuminant illuminants[kEmapSlots] = {};
    float exposure = 1.0f;
    float framework_value = 0.0f;
    int16_t amount = 100;
    int16_t shine = 1434;
    int16_t picture = 4096;
    int16_t reflection = 0;

private:
    std::unique_ptr<emap_entry[]> mMap; // emap points here
    int16_t mMapSize = 0;               // entries a side of mMap
};

// The lighting a canvas without its own shades with.
const CEmap& default_emap();

} // namespace Zantiq::Orvella::Picture
