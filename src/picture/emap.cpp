// The environment map: lights to map entries, lookups and shading (the model
// is in emap.h).
#include "picture/emap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Zantiq::Orvella::Picture {

namespace {

// Turns a set of lights into a square table of highlight and diffuse values indexed by surface
// normal, then shades pixels from it. compute_map builds the table from the lights and the
// exposure; each later lookup places a normal in it, blends four neighbouring entries and turns
// the result into a multiplier and an addend per colour channel. Normals, table entries and
// surface values are 16-bit fixed point with 4096 as 1.0, while colours are shaded in 12 bits and
// returned in 8. After a light or the exposure changes, compute_map must run again before shading
// shows it; amount, shine, picture and reflection are not part of the table. The packed record
// carries the values but not the table, so unpacking rebuilds it.
inline int16_t Fixed412(double v) {
    return int16_t(std::clamp(int(std::lround(v * 4096.0)), -32768, 32767));
}

// x to a whole power of at least 1.
inline double PowWhole(double x, int exponent) {
    // Squares the base once per bit of the exponent and multiplies in the powers whose bit is set:
    // exponent 5 (binary 101) gives x times x^4. An exponent of 0 gives 1.
    double result = 1.0;
    for (double base = x; exponent > 0; exponent >>= 1, base *= base)
        if (exponent & 1) result *= base;
    return result;
}

// The record is a plain byte array, so values go in and out through memcpy, which needs no
// alignment and keeps the byte order of the host.
inline void Put16(uint8_t* at, int16_t v) { std::memcpy(at, &v, 2); }
inline void PutF(uint8_t* at, float v) { std::memcpy(at, &v, 4); }
inline int16_t Get16(const uint8_t* at) {
    int16_t v;
    std::memcpy(&v, at, 2);
    return v;
}
inline float GetF(const uint8_t* at) {
    float v;
    std::memcpy(&v, at, 4);
    return v;
}

inline void Swap(uint8_t* at, int size) { std::reverse(at, at + size); }

// The unit vector of a light's direction; a zero or non-finite one points at the viewer.
inline void UnitDirection(const illuminant& light, double* out) {
    const double x = light.direction[0], y = light.direction[1], z = light.direction[2];
    const double length = std::sqrt(x * x + y * y + z * z);
    // The negated comparison also catches a NaN length, which would pass a plain "length <= 1e-6"
    // test.
    if (!(length > 1e-6) || !std::isfinite(length)) {
        out[0] = out[1] = 0.0;
        out[2] = 1.0;
        return;
    }
    out[0] = x / length;
    out[1] = y / length;
    out[2] = z / length;
}

// The direction is already of unit length within rounding and comes from the upper left, since
// positive y is up in the map.
void DefaultLight(illuminant& light) {
    light.kind = 0;
    light.concentration = 4;
    light.brightness = 1.0f;
    light.direction[0] = -0.5432f;
    light.direction[1] = 0.5432f;
    light.direction[2] = 0.6402f;
    light.color[0] = light.color[1] = light.color[2] = 1.0f;
}

} // namespace

// Reverses each field in place, so a second call restores the record. unpack_emap_impasto reads
// host byte order, so a record in the other order has to be swapped before it is unpacked.
void swap_packed_emap_impasto(packed_emap_impasto& record) {
    uint8_t* b = record.bytes;
    for (int at = 0; at < 6; at += 2) Swap(b + at, 2);
    for (int slot = 0; slot < kEmapSlots; ++slot) {
        uint8_t* light = b + packed_emap_impasto::kIlluminants + 32 * slot;
        Swap(light, 2);
        Swap(light + 2, 2);
        for (int k = 0; k < 7; ++k) Swap(light + 4 + 4 * k, 4);
    }
    // The bound is inclusive: the walk takes exposure, the framework vector and the framework
    // value as consecutive 4-byte floats, so this loop depends on their staying adjacent in the
    // layout.
    for (size_t at = packed_emap_impasto::kExposure; at <= packed_emap_impasto::kFrameworkValue; at += 4)
        Swap(b + at, 4);
    for (size_t at : {packed_emap_impasto::kAmount, packed_emap_impasto::kShine,
                      packed_emap_impasto::kPicture, packed_emap_impasto::kReflection})
        Swap(b + at, 2);
}

CEmap::CEmap() {
    // Slots beyond num_illuminants are filled too, because pack_values writes every slot whether
    // or not it is in use.
    for (illuminant& light : illuminants) DefaultLight(light);
    (void)compute_map();
}

CEmap::CEmap(const CEmap& other) { *this = other; }

CEmap::~CEmap() = default;

// Copies the table itself, so the two objects never share one and either may be rebuilt or
// destroyed alone.
CEmap& CEmap::operator=(const CEmap& other) {
    if (this == &other) return *this;
    emap_size = other.emap_size;
    emap_center = other.emap_center;
    std::memcpy(framework_vector, other.framework_vector, sizeof framework_vector);
    num_illuminants = other.num_illuminants;
    max_illuminants = other.max_illuminants;
    std::memcpy(illuminants, other.illuminants, sizeof illuminants);
    exposure = other.exposure;
    framework_value = other.framework_value;
    amount = other.amount;
    shine = other.shine;
    picture = other.picture;
    reflection = other.reflection;
    if (other.mMap && other.mMapSize > 0) {
        const size_t count = size_t(other.mMapSize) * size_t(other.mMapSize);
        // A table of the same size is reused; otherwise a new one is allocated, and on failure
        // mMapSize becomes 0 to match the empty pointer.
        if (mMapSize != other.mMapSize) {
            mMap.reset(new (std::nothrow) emap_entry[count]);
            mMapSize = mMap ? other.mMapSize : 0;
        }
        if (mMap) std::memcpy(mMap.get(), other.mMap.get(), count * sizeof(emap_entry));
    }
    // emap has to point at this object's own table, not at the one of the source. Without a table
    // the size goes to 0, and lookups then answer the flat surface.
    emap = mMap.get();
    if (emap == nullptr) emap_size = 0;
    return *this;
}

// Normalizes the stored directions in place and leaves the map alone. compute_map normalizes its
// own copies, so it does not need this call first.
void CEmap::init_lightvec() {
    for (illuminant& light : illuminants) {
        double d[3];
        UnitDirection(light, d);
        for (int k = 0; k < 3; ++k) light.direction[k] = float(d[k]);
    }
}

namespace {

// The light a slope turned away from the lights keeps: shadows darken the
// paint towards this share of its colour and never to black; the flat
// surface (1.0) and the lit side are left as the lights make them.
constexpr double kShadowFloor = 0.35;

double ShadowSide(double light) {
    if (light >= 1.0) return light;
    return kShadowFloor + (1.0 - kShadowFloor) * std::max(0.0, light);
}

} // namespace

// Builds the table in a local buffer and installs it only when complete, so a failed allocation
// returns false with the previous table still in use.
bool CEmap::compute_map() {
    const int n = kEmapSize, c = (n - 1) / 2;
    std::unique_ptr<emap_entry[]> made(new (std::nothrow) emap_entry[size_t(n) * n]);
    if (!made) return false;
    const int lights = std::clamp<int>(num_illuminants, 0, kEmapSlots);
    struct prepared {
        double l[3], h[3], d0, flat, brightness, colour[3], mean;
        int power;
    } prep[kEmapSlots];
    double spread = 0.0;
    for (int k = 0; k < lights; ++k) {
        const illuminant& light = illuminants[k];
        prepared& p = prep[k];
        UnitDirection(light, p.l);
        // What this light gives a flat surface facing the viewer. It is subtracted from every
        // entry below, so the flat normal keeps a diffuse factor of exactly 1.0 before the
        // exposure, whatever the lights are.
        p.d0 = std::max(0.0, p.l[2]);
        spread += p.d0;
        // The half vector between the light and the viewer at (0, 0, 1), used for the highlight. A
        // light from straight behind makes the sum zero, and the viewer's direction then stands
        // in.
        const double hx = p.l[0], hy = p.l[1], hz = p.l[2] + 1.0;
        const double hl = std::sqrt(hx * hx + hy * hy + hz * hz);
        if (hl > 1e-6) {
            p.h[0] = hx / hl;
            p.h[1] = hy / hl;
            p.h[2] = hz / hl;
        } else {
            p.h[0] = p.h[1] = 0.0;
            p.h[2] = 1.0;
        }
        // One is added so that concentration 0 still gives a power of 1; a power of 0 would make
        // the highlight term constant over all normals.
        p.power = std::clamp<int>(light.concentration, 0, 255) + 1;
        p.flat = PowWhole(p.h[2], p.power);
        p.brightness = std::isfinite(light.brightness) ? light.brightness : 0.0;
        for (int ch = 0; ch < 3; ++ch)
            p.colour[ch] = std::isfinite(light.color[ch]) ? std::clamp(double(light.color[ch]), 0.0, 1.0) : 0.0;
        p.mean = (p.colour[0] + p.colour[1] + p.colour[2]) / 3.0;
    }
    // The floor keeps the division below finite when there are no lights or all of them graze the
    // surface or come from behind it.
    spread = std::max(0.1, spread);
    const double gain = std::isfinite(exposure) ? std::clamp(double(exposure), 0.0, 8.0) : 1.0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // Column 0 is x = -1 and row 0 is y = +1, so rows run downward while y runs upward.
            // PlaceIn negates y for this reason.
            double nx = double(j - c) / c, ny = double(c - i) / c;
            const double m = nx * nx + ny * ny;
            // Entries outside the unit circle take the normal on the rim in the same direction,
            // such as (1, 1) becoming about (0.707, 0.707). Blending near the rim therefore reads
            // usable values from the corners.
            if (m > 1.0) {
                const double r = std::sqrt(m);
                nx /= r;
                ny /= r;
            }
            // Rounding can bring the difference slightly below zero on the rim, and the square
            // root would then be NaN.
            const double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
            double diffuse[3] = {0.0, 0.0, 0.0}, highlight = 0.0;
            for (int k = 0; k < lights; ++k) {
                const prepared& p = prep[k];
                const double d = std::max(0.0, nx * p.l[0] + ny * p.l[1] + nz * p.l[2]);
                for (int ch = 0; ch < 3; ++ch) diffuse[ch] += p.brightness * p.colour[ch] * (d - p.d0);
                const double nh = std::max(0.0, nx * p.h[0] + ny * p.h[1] + nz * p.h[2]);
                highlight += p.brightness * p.mean * std::max(0.0, PowWhole(nh, p.power) - p.flat);
            }
            emap_entry& e = made[size_t(i) * n + j];
            e.e[0] = Fixed412(gain * std::max(0.0, highlight));
            // With one white light of brightness 1, the default direction and exposure 1, a normal
            // facing the light gives 1 + (1 - 0.6402) / 0.6402, about 1.56, stored as about 6398.
            // A normal turned away gives 1 - 1 = 0, raised by ShadowSide to 0.35 and stored as
            // 1434.
            for (int ch = 0; ch < 3; ++ch) e.e[1 + ch] = Fixed412(gain * ShadowSide(1.0 + diffuse[ch] / spread));
        }
    }
    // The move frees the previous table, so a pointer read from emap earlier is no longer valid.
    // The pointer, size and centre are replaced together because lookups use the pointer with the
    // size.
    mMap = std::move(made);
    mMapSize = int16_t(n);
    emap = mMap.get();
    emap_size = int16_t(n);
    emap_center = int16_t(c);
    return true;
}

namespace {

// Where a normal falls in a map of n >= 2 entries a side: the first of the
// four entries round it and the fractions toward the next column and row in
// 1/4096; normals beyond the rim fall on the rim.
struct MapPlace {
    int at, fx, fy;
};

// In a map of 5 entries a side c is 2, so x = 1024 gives 5120 x 2 = 10240: column 2 and fraction
// 2048, halfway to column 3.
inline MapPlace PlaceIn(int n, const short* normal) {
    const int c = (n - 1) / 2;
    // Position in the map in 1/4096 of an entry: (4096 + x) x c columns from the left.
    const auto place = [&](int v, int& index, int& fraction) {
        const int pos = (4096 + std::clamp(v, -4096, 4096)) * c; // c < 2^14: under 2^27
        index = pos >> 12;
        fraction = pos & 4095;
        // On the last row or column the place steps back one entry with the full weight of 4096 on
        // the next. The result is the last entry itself, and Between never reads past the map.
        if (index >= n - 1) {
            index = n - 2;
            fraction = 4096;
        }
    };
    int j, i;
    MapPlace p;
    place(normal[0], j, p.fx);
    place(-int(normal[1]), i, p.fy);
    p.at = i * n + j;
    return p;
}

// The four values at a place: bilinear in integers between its four
// entries, rounded to the nearest 1/2^24 of the weights (half up).
inline emap_entry Between(const emap_entry* map, int n, const MapPlace& p) {
    const emap_entry& a = map[p.at];
    const emap_entry& b = map[p.at + 1];
    const emap_entry& d = map[p.at + n];
    const emap_entry& e = map[p.at + n + 1];
    const int fx = p.fx, fy = p.fy;
    emap_entry out;
    for (int k = 0; k < 4; ++k) {
        // The column and row weights multiply to a total of 2^24, so the sums need 64 bits. With 0
        // and 4096 in the top row, fx = 2048 and fy = 0, the result is 2048.
        const int64_t top = int64_t(a.e[k]) * (4096 - fx) + int64_t(b.e[k]) * fx;
        const int64_t bottom = int64_t(d.e[k]) * (4096 - fx) + int64_t(e.e[k]) * fx;
        const int64_t v = (top * (4096 - fy) + bottom * fy + (int64_t(1) << 23)) >> 24;
        out.e[k] = int16_t(std::clamp<int64_t>(v, -32768, 32767));
    }
    return out;
}

// No highlight and a diffuse factor of 1.0 in each channel, the same as the centre of a computed
// map at exposure 1.
constexpr emap_entry kFlatEntry = {{0, 4096, 4096, 4096}};

// The four values for a normal from a map of n entries a side; without a
// map, those of the flat surface.
inline emap_entry MapEntry(const emap_entry* map, int n, const short* normal) {
    // Blending needs two entries in each direction, so a map smaller than 2 x 2 counts as none.
    if (map == nullptr || n < 2) return kFlatEntry;
    return Between(map, n, PlaceIn(n, normal));
}

// The surface values as light_of uses them: picture and reflection as
// shares, shine as a share of the map's highlight.
struct SurfaceShares {
    float picture, reflection, shine;
};

// A stored 2048 is a share of 0.5. Picture and reflection are held to 0..1 because SharesFor uses
// their complements; shine only scales the highlight and is not limited.
SurfaceShares SharesOf(const CEmap& lighting) {
    return {std::clamp(float(lighting.picture) / 4096.0f, 0.0f, 1.0f),
            std::clamp(float(lighting.reflection) / 4096.0f, 0.0f, 1.0f), float(lighting.shine) / 4096.0f};
}

// The clone colour light_of mixes in at the normal's place; the reflection
// is dropped (0) where there is no clone source.
inline float CloneAt(const CEmap& lighting, const int16_t* normal, float reflection, short* clone) {
    if (!(reflection > 0.0f)) return reflection;
    // Shifts the normal into 0..8192 with y downward, as in the map, so the flat normal asks for
    // (4096, 4096).
    const int x = 4096 + std::clamp<int>(normal[0], -4096, 4096);
    const int y = 4096 - std::clamp<int>(normal[1], -4096, 4096);
    return lighting.get_clone_color(x, y, clone) ? reflection : 0.0f;
}

// The parts of a shading that do not depend on the map entry: picture share
// p, reflection r of the clone colour. A shading is mul = colour x d and
// add = base[k] x d + highlight, d the entry's diffuse factor.
struct ShadeShares {
    float colour;
    float base[3];
};

inline ShadeShares SharesFor(float p, float r, const short* clone) {
    ShadeShares t;
    t.colour = p * (1.0f - r);
    // What the picture does not supply is filled with the 12-bit middle grey 2048, and the
    // reflection then replaces its share of both. With p = 0.5, r = 0.5 and a clone value of 4000,
    // the colour share is 0.25 and the base is 512 + 2000 = 2512.
    for (int k = 0; k < 3; ++k) t.base[k] = 2048.0f * (1.0f - p) * (1.0f - r) + float(clone[k]) * r;
    return t;
}

inline CEmap::shade_light LightFrom(const emap_entry& e, const ShadeShares& t, float shine) {
    // The same amount goes to all three channels and is not scaled by the diffuse factor, so
    // highlights are white. An entry of 2048 with shine 0.5 adds 0.25 x 4095, about 1024.
    const float highlight = float(e.e[0]) / 4096.0f * shine * 4095.0f;
    CEmap::shade_light light;
    for (int k = 0; k < 3; ++k) {
        const float d = float(e.e[1 + k]) / 4096.0f;
        light.mul[k] = t.colour * d;
        light.add[k] = t.base[k] * d + highlight;
    }
    return light;
}

// The 12-bit colour of an 8-bit pixel, as xrender_shade is handed it.
inline void Colour12(uint32_t p, uint16_t* colour) {
    colour[0] = uint16_t(((p >> 16) & 0xFFu) * 16u);
    colour[1] = uint16_t(((p >> 8) & 0xFFu) * 16u);
    colour[2] = uint16_t((p & 0xFFu) * 16u);
}

} // namespace

// The caller's map must have emap_size entries a side, since only the pointer is passed and the
// size comes from this object.
void CEmap::get_emap(const emap_entry* map, const short* normal, emap_entry* out) const {
    *out = MapEntry(map, emap_size, normal);
}

// The result depends on the normal and the surface values but not on the pixel, so one light can
// be applied through shade_colour to several colours that share a normal.
CEmap::shade_light CEmap::light_of(const int16_t* normal) const {
    const emap_entry e = MapEntry(emap, emap_size, normal);
    const SurfaceShares s = SharesOf(*this);
    short clone[3] = {0, 0, 0};
    const float r = CloneAt(*this, normal, s.reflection, clone);
    return LightFrom(e, SharesFor(s.picture, r, clone), s.shine);
}

uint32_t CEmap::shade_colour(const shade_light& light, const uint16_t* colour) {
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        const float value = float(colour[k]) * light.mul[k] + light.add[k];
        // Adding 0.5 rounds to the nearest 12-bit value before the clamp. The shift then undoes
        // the times 16 of Colour12, so with mul 1 and add 0 an 8-bit 255 becomes 4080 and returns
        // as 255. The top byte of the result stays 0.
        const int c12 = std::clamp(int(value + 0.5f), 0, 4095);
        out |= uint32_t(c12 >> 4) << (16 - 8 * k);
    }
    return out;
}

unsigned CEmap::xrender_shade(const short* normal, const photvecent* record, const short* rgb) const {
    uint16_t colour[3];
    for (int k = 0; k < 3; ++k) colour[k] = uint16_t(std::clamp<int>(rgb[k], 0, 4095));
    // Without a lit record the object's own surface values apply. A lit record replaces them with
    // its ambient, diffuse and specular factors, so picture, reflection and shine have no effect
    // below.
    if (record == nullptr || !record->lit) return shade_colour(light_of(normal), colour);
    emap_entry e;
    get_emap(emap, normal, &e);
    shade_light light;
    const float highlight = record->specular * float(e.e[0]) / 4096.0f * 4095.0f;
    for (int k = 0; k < 3; ++k) {
        light.mul[k] = record->ambient + record->diffuse * float(e.e[1 + k]) / 4096.0f;
        light.add[k] = highlight;
    }
    return shade_colour(light, colour);
}

// Shades count pixels in place and keeps their top byte, which shade_colour leaves empty. Normals
// are interleaved x, y pairs, two per pixel, and a count of 0 or less does nothing.
void CEmap::shade_row(const int16_t* normals, int count, uint32_t* pixels) const {
    const SurfaceShares s = SharesOf(*this);
    const emap_entry* const map = emap;
    const int n = emap_size;
    if (s.reflection > 0.0f) {
        // The clone colour, and whether there is one, changes with the normal.
        for (int k = 0; k < count; ++k) {
            const int16_t* normal = normals + 2 * k;
            short clone[3] = {0, 0, 0};
            const float r = CloneAt(*this, normal, s.reflection, clone);
            uint16_t colour[3];
            Colour12(pixels[k], colour);
            const shade_light light = LightFrom(MapEntry(map, n, normal), SharesFor(s.picture, r, clone), s.shine);
            pixels[k] = shade_colour(light, colour) | (pixels[k] & 0xFF000000u);
        }
        return;
    }
    // Without a clone colour the shares hold for the row. The entries of a
    // stretch are looked up first, then its pixels shaded in one loop.
    const short none[3] = {0, 0, 0};
    const ShadeShares t = SharesFor(s.picture, 0.0f, none);
    constexpr int kStretch = 64;
    int16_t entries[4][kStretch];
    for (int start = 0; start < count; start += kStretch) {
        // The last stretch takes what is left, so 150 pixels run as 64, 64 and 22 and the fixed
        // buffers are never overrun.
        const int m = std::min(kStretch, count - start);
        if (map == nullptr || n < 2) {
            for (int c = 0; c < 4; ++c) std::fill(entries[c], entries[c] + m, kFlatEntry.e[c]);
        } else {
            MapPlace places[kStretch];
            for (int k = 0; k < m; ++k) places[k] = PlaceIn(n, normals + 2 * (start + k));
            for (int k = 0; k < m; ++k) {
                const emap_entry e = Between(map, n, places[k]);
                for (int c = 0; c < 4; ++c) entries[c][k] = e.e[c];
            }
        }
        uint32_t* row = pixels + start;
        for (int k = 0; k < m; ++k) {
            const emap_entry e = {{entries[0][k], entries[1][k], entries[2][k], entries[3][k]}};
            uint16_t colour[3];
            Colour12(row[k], colour);
            row[k] = shade_colour(LightFrom(e, t, s.shine), colour) | (row[k] & 0xFF000000u);
        }
    }
}

// Reports no clone source and leaves the colour untouched; CloneAt then drops the reflection to 0.
bool CEmap::get_clone_color(int, int, short*) const { return false; }

void CEmap::pack_values(packed_emap_impasto* record) const {
    // Clearing first gives the bytes that no field covers a fixed value, so equal settings pack to
    // equal records.
    std::memset(record->bytes, 0, sizeof record->bytes);
    uint8_t* b = record->bytes;
    Put16(b + packed_emap_impasto::kNumIlluminants, num_illuminants);
    for (int slot = 0; slot < kEmapSlots; ++slot) {
        // Each slot takes 32 bytes: two 16-bit values, the brightness at 4, the direction at 8 and
        // the colour at 20. swap_packed_emap_impasto and unpack_emap_impasto use the same offsets,
        // so all three must change together.
        uint8_t* at = b + packed_emap_impasto::kIlluminants + 32 * slot;
        const illuminant& light = illuminants[slot];
        Put16(at, light.kind);
        Put16(at + 2, light.concentration);
        PutF(at + 4, light.brightness);
        for (int k = 0; k < 3; ++k) PutF(at + 8 + 4 * k, light.direction[k]);
        for (int k = 0; k < 3; ++k) PutF(at + 20 + 4 * k, light.color[k]);
    }
    PutF(b + packed_emap_impasto::kExposure, exposure);
    for (int k = 0; k < 3; ++k) PutF(b + packed_emap_impasto::kFrameworkVector + 4 * k, framework_vector[k]);
    PutF(b + packed_emap_impasto::kFrameworkValue, framework_value);
    Put16(b + packed_emap_impasto::kAmount, amount);
    Put16(b + packed_emap_impasto::kShine, shine);
    Put16(b + packed_emap_impasto::kPicture, picture);
    Put16(b + packed_emap_impasto::kReflection, reflection);
}

// Reads the lights into a local array and checks them and the exposure before it touches a member,
// so a rejected record leaves the object as it was.
bool CEmap::unpack_emap_impasto(const packed_emap_impasto* record) {
    if (record == nullptr) return false;
    const uint8_t* b = record->bytes;
    const int16_t count = Get16(b + packed_emap_impasto::kNumIlluminants);
    if (count < 1 || count > kEmapSlots || count > max_illuminants) return false;
    illuminant lights[kEmapSlots];
    for (int slot = 0; slot < kEmapSlots; ++slot) {
        const uint8_t* at = b + packed_emap_impasto::kIlluminants + 32 * slot;
        illuminant& light = lights[slot];
        light.kind = Get16(at);
        light.concentration = Get16(at + 2);
        light.brightness = GetF(at + 4);
        for (int k = 0; k < 3; ++k) light.direction[k] = GetF(at + 8 + 4 * k);
        for (int k = 0; k < 3; ++k) light.color[k] = GetF(at + 20 + 4 * k);
        if (slot >= count) continue; // unused slots are carried as they are
        bool finite = std::isfinite(light.brightness);
        for (int k = 0; k < 3; ++k) finite = finite && std::isfinite(light.direction[k]) && std::isfinite(light.color[k]);
        if (!finite || light.concentration < 0 || light.concentration > 255) return false;
    }
    const float newExposure = GetF(b + packed_emap_impasto::kExposure);
    if (!std::isfinite(newExposure)) return false;
    // The new values have to be in the members before compute_map can use them, so the old ones
    // are kept here in case it fails.
    const CEmap before(*this);
    num_illuminants = count;
    std::memcpy(illuminants, lights, sizeof illuminants);
    exposure = newExposure;
    for (int k = 0; k < 3; ++k) framework_vector[k] = GetF(b + packed_emap_impasto::kFrameworkVector + 4 * k);
    framework_value = GetF(b + packed_emap_impasto::kFrameworkValue);
    amount = Get16(b + packed_emap_impasto::kAmount);
    shine = Get16(b + packed_emap_impasto::kShine);
    picture = Get16(b + packed_emap_impasto::kPicture);
    reflection = Get16(b + packed_emap_impasto::kReflection);
    if (!compute_map()) {
        // compute_map keeps the old table when it fails, so putting the old values back makes the
        // lights and the table agree again.
        CEmap::operator=(before);
        return false;
    }
    return true;
}

const CEmap& default_emap() {
    // Built on the first call and shared by all callers after that; C++ makes this initialization
    // happen once even when threads arrive together.
    static const CEmap lighting;
    return lighting;
}

} // namespace Zantiq::Orvella::Picture
