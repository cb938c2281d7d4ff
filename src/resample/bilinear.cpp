/*
 * Reads picture planes between pixel centres by blending the 2 x 2 words around a 16.16 position.
 * fetch_neighbourhood shifts the position by half a pixel, clamps or wraps it, and fills in the
 * words and fractions; a blend by data type, byte, coverage or channel then makes the result. When
 * the fetch returns false the neighbourhood may be unset or part-filled, so the samplers return
 * before blending it. clip_pixel_coords applies the same wrapping rules to a position alone.
 */
#include "resample/bilinear.h"

#include <algorithm>
#include <cstring>

#include "picture/picture.h"
#include "resample/pixel_loads.h"
#include "rip/picture_database.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Resample = Zantiq::Orvella::Resample;

namespace Zantiq::Orvella::Resample {
namespace {

// Floor modulo of a 64-bit value into [0, period).
int64_t wrap_into(int64_t a, int64_t period) {
    // The % operator cuts toward zero, so a negative remainder needs one period added: -1 with
    // period 10 gives 9. The period must be above 0.
    int64_t r = a % period;
    return r < 0 ? r + period : r;
}

int64_t floor_quotient(int64_t a, int64_t period) {
    // Taking off the wrapped part first makes the division exact, so negatives round down too: -1
    // with period 10 gives (-1 - 9) / 10 = -1.
    return (a - wrap_into(a, period)) / period;
}

struct Place {
    int column, row;
};

bool read_pair(RIP::IPictureDatabase* db, int row, int column, uint32_t* out) {
    return db->pb_get(short(row), short(column), 2, out) == RIP::PixelStatus::done;
}

bool read_word(RIP::IPictureDatabase* db, Place at, uint32_t& out) {
    return db->pb_get(short(at.row), short(at.column), 1, &out) == RIP::PixelStatus::done;
}

// Every byte (or each of the given fields) interpolated vertically then
// horizontally.
uint32_t interpolate_fields(const Neighbourhood& n, const int* shifts, int count, uint32_t mask) {
    uint32_t result = 0;
    for (int i = 0; i < count; ++i) {
        const int s = shifts[i];
        // With 15-bit fractions the product in interp15 fits an int even for 16-bit fields: 65535
        // * 32767 is 2147385345, just under 2^31. Each result lies between its two inputs, so it
        // needs no clamp before the shift.
        const int left = interp15(int((n.t0 >> s) & mask), int((n.b0 >> s) & mask), n.fy);
        const int right = interp15(int((n.t1 >> s) & mask), int((n.b1 >> s) & mask), n.fy);
        result |= uint32_t(interp15(left, right, n.fx)) << s;
    }
    return result;
}

// The top byte's shift comes last, so a count of 3 leaves that byte 0 in the result.
constexpr int kByteShifts[4] = {0, 8, 16, 24};
constexpr int kHalfShifts[2] = {0, 16};
constexpr int kDyeShifts[3] = {0, 10, 20};

double bilinear_double(double t0, double t1, double b0, double b1, const Neighbourhood& n) {
    const double gx = n.gx * (1.0 / 65536.0);
    const double gy = n.gy * (1.0 / 65536.0);
    const double left = t0 + (b0 - t0) * gy;
    return left + gx * ((t1 - left) + gy * (b1 - t1));
}

float word_float(uint32_t w) {
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}

} // namespace

// A colour channel times 16 from the neighbourhood; `round` adds the half
// terms of the rounded form.
short channel16(const Neighbourhood& n, int shift, bool round) {
    const auto column = [&](uint32_t top, uint32_t bottom) {
        const int a = int((top >> shift) & 0xFF);
        const int b = int((bottom >> shift) & 0xFF);
        // Shifting by 11 instead of 15 keeps the step times 16: from 10 to 20 at fy = 16384 this
        // is 160 + 80 = 240, or 15 * 16. The highest result, 255 * 16 = 4080, fits a short.
        return a * 16 + (((b - a) * n.fy + (round ? 1024 : 0)) >> 11);
    };
    const int left = column(n.t0, n.b0);
    const int right = column(n.t1, n.b1);
    return short(left + (((right - left) * n.fx + (round ? 16384 : 0)) >> 15));
}

uint32_t interpolate_bytes(const Neighbourhood& n) {
    return interpolate_fields(n, kByteShifts, 4, 0xFF);
}

uint32_t interpolate_covered(const Neighbourhood& n, bool inverted) {
    if (one_coverage(n)) return interpolate_bytes(n);
    const uint32_t words[4] = {n.t0, n.t1, n.b0, n.b1};
    // The fractions' shares of the four words, times the words' coverage.
    const int64_t fx = n.fx, fy = n.fy;
    // The four shares add up to 2^30, so the sums outgrow 32 bits once coverage and colour are
    // multiplied in.
    const int64_t shares[4] = {(32768 - fx) * (32768 - fy), fx * (32768 - fy), (32768 - fx) * fy, fx * fy};
    int64_t total = 0, sums[3] = {0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const int t = int(words[k] >> 24);
        // A clear word gets weight 0. Halfway between an opaque word of red 200 and a clear one,
        // not inverted, red stays 200 while the top byte becomes 127.
        const int64_t w = shares[k] * (inverted ? t : 255 - t);
        total += w;
        for (int c = 0; c < 3; ++c) sums[c] += w * int64_t((words[k] >> (8 * c)) & 0xFFu);
    }
    const uint32_t topByte = interpolate_bytes(n) & 0xFF000000u;
    if (total == 0) return topByte;
    uint32_t colour = 0;
    // This is sum / total plus one half, cut to an integer. A weighted mean of bytes can't pass
    // 255, so no channel runs into the next.
    for (int c = 0; c < 3; ++c) colour |= uint32_t((2 * sums[c] + total) / (2 * total)) << (8 * c);
    return topByte | colour;
}

bool fetch_neighbourhood(Picture::picture* p, RIP::IPictureDatabase* db, int x, int y, Neighbourhood& n,
                         const FixRect* bounds, int offset) {
    if (db == nullptr) return false;
    const FixRect r = bounds ? *bounds : FixRect{0, 0, int32_t(p->width) << 16, int32_t(p->height) << 16};
    const int64_t wf = int64_t(r.right) - r.left;
    const int64_t hf = int64_t(r.bottom) - r.top;
    // Two pixels are needed each way; at one pixel or less the upper clamp limit below would fall
    // under the lower one.
    if (wf <= 0x10000 || hf <= 0x10000) return false;
    // Half a pixel back makes the fraction count from pixel centres: x = 0x38000, the centre of
    // pixel 3, gives 0x30000, so column 3 with fraction 0.
    int64_t u = int64_t(x) - 0x8000;
    int64_t v = int64_t(y) - 0x8000;
    const int type = p->is_pattern ? p->pattern_type : 0;
    const int64_t shift = bounds ? int64_t(offset) : int64_t(p->pattern_shift) << 16;
    switch (type) {
    case 0:
        // The limit stops just short of the last pixel, so that column cx + 1 can still be read:
        // at width 10 it is 0x8FFFF, column 8 with its neighbour 9.
        u = std::clamp<int64_t>(u, r.left, r.right - 0x10001);
        v = std::clamp<int64_t>(v, r.top, r.bottom - 0x10001);
        break;
    case 1:
        u = r.left + wrap_into(u - r.left, wf);
        v = r.top + wrap_into(v - r.top, hf);
        break;
    case 2: {
        // k counts the tile rows crossed and has to be taken before v is wrapped. With tiles 100
        // pixels high, v at 230 gives k = 2 and v = 30, and u moves by two shifts.
        const int64_t k = floor_quotient(v - r.top, hf);
        v = r.top + wrap_into(v - r.top, hf);
        u = r.left + wrap_into(u + k * shift - r.left, wf);
        break;
    }
    case 3: {
        const int64_t k = floor_quotient(u - r.left, wf);
        u = r.left + wrap_into(u - r.left, wf);
        v = r.top + wrap_into(v + k * shift - r.top, hf);
        break;
    }
    default:
        break;
    }
    const int cx = int(u >> 16);
    const int cy = int(v >> 16);
    n.gx = uint16_t(u & 0xFFFF);
    n.gy = uint16_t(v & 0xFFFF);
    n.fx = uint16_t(n.gx >> 1);
    n.fy = uint16_t(n.gy >> 1);
    const int w = p->width;
    const int h = p->height;
    const bool right_seam = type != 0 && cx + 1 >= w;
    const bool bottom_seam = type != 0 && cy + 1 >= h;
    if (!right_seam && !bottom_seam) {
        uint32_t top[2], bottom[2];
        if (!read_pair(db, cy, cx, top) || !read_pair(db, cy + 1, cx, bottom)) return false;
        n.t0 = top[0];
        n.t1 = top[1];
        n.b0 = bottom[0];
        n.b1 = bottom[1];
        return true;
    }
    // A pattern seam: each word from where the repeat continues.
    const int seam_offset = p->pattern_shift;
    Place t1{(cx + 1) % w, cy}, b0{cx, (cy + 1) % h}, b1{(cx + 1) % w, (cy + 1) % h};
    if (type == 2 && bottom_seam) {
        // The tile row below is shifted once more than this one, so the bottom pair starts one
        // pattern_shift further on: width 100, shift 30 and cx = 80 give columns 10 and 11 of row
        // 0.
        const int c = int(wrap_into(cx + seam_offset, w));
        b0 = {c, 0};
        b1 = {(c + 1) % w, 0};
    }
    if (type == 3 && right_seam) {
        // The next tile column is shifted once more vertically, so the right pair comes from
        // column 0 with its rows moved by one shift.
        const int r = int(wrap_into(cy + seam_offset, h));
        t1 = {0, r};
        b1 = {0, (r + 1) % h};
    }
    return read_word(db, {cx, cy}, n.t0) && read_word(db, t1, n.t1) && read_word(db, b0, n.b0) &&
           read_word(db, b1, n.b1);
}

uint32_t interpolate_by_data_type(RIP::IPictureDatabase* db, const Neighbourhood& n) {
    switch (int(db->DataType())) {
    case 1:
        return interpolate_fields(n, kHalfShifts, 2, 0xFFFF);
    case RIP::tile_data_int32: {
        // The words are read as signed, and a double holds them and their differences exactly,
        // where a float would lose bits above 2^24.
        const double value =
            bilinear_double(int32_t(n.t0), int32_t(n.t1), int32_t(n.b0), int32_t(n.b1), n);
        return uint32_t(int32_t(0.5 + value));
    }
    case RIP::tile_data_float: {
        const float value = float(bilinear_double(word_float(n.t0), word_float(n.t1),
                                                  word_float(n.b0), word_float(n.b1), n));
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    case RIP::tile_data_wet_oil:
        return interpolate_fields(n, kDyeShifts, 3, 0x3FF);
    default:
        return interpolate_fields(n, kByteShifts, 3, 0xFF);
    }
}

} // namespace Zantiq::Orvella::Resample

using Resample::Neighbourhood;

namespace {

// One plane's word at a 16.16 position, interpolated by the plane's kind of data.
uint32_t SampleByDataType(Picture::picture* p, RIP::IPictureDatabase* db, int x, int y) {
    Neighbourhood n;
    // The fetch turns down a null database before DataType() is asked of it.
    if (!Resample::fetch_neighbourhood(p, db, x, y, n)) return 0;
    return Resample::interpolate_by_data_type(db, n);
}

} // namespace

uint32_t pb_get_tmap(Picture::picture* p, int x, int y) {
    return SampleByDataType(p, Resample::plane_database(p, kPlaneImage), x, y);
}

uint32_t pb_get_tmap_depth(Picture::picture* p, int x, int y) {
    return SampleByDataType(p, Resample::plane_database(p, kPlaneDepth), x, y);
}

uint32_t pb_get_tmap_alpha(Picture::picture* p, int x, int y) {
    Neighbourhood n;
    if (!Resample::fetch_neighbourhood(p, Resample::plane_database(p, kPlaneImage), x, y, n)) {
        return 0;
    }
    if (Resample::one_coverage(n)) return Resample::interpolate_bytes(n);
    // A picture that isn't a layer gives null here and has its top byte read as transparency.
    const auto* l = dynamic_cast<const Picture::layer*>(p);
    return Resample::interpolate_covered(n, l != nullptr && l->mask_inverted);
}

void pb_get_tmap_color(Picture::picture* p, int x, int y, short* out) {
    Neighbourhood n;
    // When the fetch fails, out keeps whatever the caller had in it.
    if (!Resample::fetch_neighbourhood(p, Resample::plane_database(p, kPlaneImage), x, y, n)) {
        return;
    }
    out[0] = Resample::channel16(n, 16, false);
    out[1] = Resample::channel16(n, 8, false);
    out[2] = Resample::channel16(n, 0, false);
}

// Each channel is blended by the fractions alone, without the coverage weighting of
// pb_get_tmap_alpha; out is left untouched when the fetch fails.
void pb_get_tmap_color_alpha(Picture::picture* p, int x, int y, short* out) {
    Neighbourhood n;
    if (!Resample::fetch_neighbourhood(p, Resample::plane_database(p, kPlaneImage), x, y, n)) {
        return;
    }
    out[0] = Resample::channel16(n, 16, true);
    out[1] = Resample::channel16(n, 8, true);
    out[2] = Resample::channel16(n, 0, true);
    out[3] = Resample::channel16(n, 24, true);
}

uint32_t pb_get_tmap_pdb(RIP::IPictureDatabase* db, int x, int y, short height, short width) {
    // Below 2 pixels the clamp limits would cross and there would be no second word to read.
    if (db == nullptr || width < 2 || height < 2) return 0;
    const int64_t u = std::clamp<int64_t>(int64_t(x) - 0x8000, 0, (int64_t(width) << 16) - 0x10001);
    const int64_t v = std::clamp<int64_t>(int64_t(y) - 0x8000, 0, (int64_t(height) << 16) - 0x10001);
    Neighbourhood n;
    n.gx = uint16_t(u & 0xFFFF);
    n.gy = uint16_t(v & 0xFFFF);
    n.fx = uint16_t(n.gx >> 1);
    n.fy = uint16_t(n.gy >> 1);
    uint32_t top[2], bottom[2];
    if (!Resample::read_pair(db, int(v >> 16), int(u >> 16), top) ||
        !Resample::read_pair(db, int(v >> 16) + 1, int(u >> 16), bottom)) {
        return 0;
    }
    n.t0 = top[0];
    n.t1 = top[1];
    n.b0 = bottom[0];
    n.b1 = bottom[1];
    return Resample::interpolate_bytes(n);
}

void clip_pixel_coords(Picture::picture* p, int& x, int& y, const FixRect* bounds, int offset) {
    FixRect r{0, 0, int32_t(p->width) << 16, int32_t(p->height) << 16};
    int64_t shift = int64_t(p->pattern_shift) << 16;
    if (bounds != nullptr) {
        r = *bounds;
        shift = offset;
    }
    const int64_t width = int64_t(r.right) - r.left;
    const int64_t height = int64_t(r.bottom) - r.top;
    if (!p->is_pattern) {
        // The limit is the last 16.16 position inside, not the last pixel's start: width 10 allows
        // up to 0x9FFFF. No half pixel is taken off, as the position is handed back and not
        // sampled.
        x = std::clamp(x, r.left, r.right - 1);
        y = std::clamp(y, r.top, r.bottom - 1);
        return;
    }
    if (width <= 0 || height <= 0) return;
    int64_t k = 0;
    switch (p->pattern_type) {
    case 1:
        x = int(r.left + Resample::wrap_into(x - int64_t(r.left), width));
        y = int(r.top + Resample::wrap_into(y - int64_t(r.top), height));
        break;
    case 2:
        k = Resample::floor_quotient(y - int64_t(r.top), height);
        y = int(r.top + Resample::wrap_into(y - int64_t(r.top), height));
        x = int(r.left + Resample::wrap_into(x + k * shift - r.left, width));
        break;
    case 3:
        // As in fetch_neighbourhood, the tile count comes from x before x is wrapped; afterwards
        // it would be 0 and y would not shift.
        k = Resample::floor_quotient(x - int64_t(r.left), width);
        x = int(r.left + Resample::wrap_into(x - int64_t(r.left), width));
        y = int(r.top + Resample::wrap_into(y + k * shift - r.top, height));
        break;
    default:
        break;
    }
}
