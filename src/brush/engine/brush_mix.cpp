/*
 * Mixes one brush value into one stored pixel and returns the result, keeping nothing between
 * calls. NewBrushMix turns to mix_depth first, then sends a colour to mix_transparent or
 * mix_opaque by the state's target. Both colour paths share build_up_factor and build_up_targets
 * for the build-up mode, and the transparent one uses the table to take white back out of a
 * covered pixel. A pixel's top byte is a mask on an opaque target but transparency on a
 * transparent one.
 */
#include "brush/engine/brush_mix.h"

#include <algorithm>
#include <cmath>

#include "brush/engine/engine_context.h"

namespace Zantiq::Orvella::Brush {

const recip_rows mRecipArrayData = [] {
    recip_rows t{};
    for (int k = 0; k < 256; ++k) t.rows[0][k] = t.rows[255][k] = k;
    for (int n = 1; n <= 254; ++n) {
        // This is 255 / (255 - n) with 15 fraction bits, and the 16384 below rounds. Row 55 has e
        // = 41779, so k = 55 gives 0, k = 105 gives 64 and k = 255 gives 255.
        const int32_t e = 8355840 / (255 - n);
        for (int k = 0; k < 256; ++k) t.rows[n][k] = (16384 + (k - n) * e) >> 15;
    }
    return t;
}();

namespace {

int mix_clamp(int v, int lo, int hi) { return std::clamp(v, lo, hi); }

unsigned mix_depth(const brush_state_record& s, int dab, unsigned color, unsigned pixel, int weight) {
    if (weight == 0) return pixel;
    int64_t p = int64_t(pixel);
    // Only these dab types are first drawn toward the brush's own depth, 256 in depth_pull_scale
    // being the whole pull; the step below applies to every type.
    const bool pulls = dab == 8 || dab == 9 || dab == 10 || dab == 11 || dab == 15 || dab == 32 || dab == 33;
    if (pulls && s.depth_pull > 0)
        p += ((((int64_t(color) - p) * weight) >> 16) * s.depth_pull_scale) >> 8;
    // The shift by 15 doubles the step at full weight: a depth_step of 100 moves 200 at 65536 and
    // 100 at 32768.
    const int64_t k = (int64_t(s.depth_step) * weight) >> 15;
    const int64_t r = (s.z_drawing_mask & 8) ? p - k : p + k;
    return unsigned(std::clamp<int64_t>(r, 0, 65535));
}

int mix_channel(unsigned v, int shift) { return int((v >> shift) & 0xFF); }

// The build-up targets of the colour's channels a[] over the channels
// d[] left after subtraction, with the overflow of each spread over the
// other two.
void build_up_targets(const int a[3], const int d[3], int t[3]) {
    int o[3];
    for (int i = 0; i < 3; ++i) o[i] = std::max(0, a[i] + d[i] - 255);
    // Each channel takes a quarter of the others' overflow, rounded up: a = 200, 100, 50 on d =
    // 100 each gives 255, 212, 162.
    t[0] = mix_clamp(a[0] + d[0] + ((o[1] + o[2] + 3) >> 2), 0, 255);
    t[1] = mix_clamp(a[1] + d[1] + ((o[0] + o[2] + 3) >> 2), 0, 255);
    t[2] = mix_clamp(a[2] + d[2] + ((o[0] + o[1] + 3) >> 2), 0, 255);
}

float build_up_factor(const int a[3], int weight) {
    const int sum = a[0] + a[1] + a[2];
    // White would divide by zero below, and has nothing to subtract.
    if (sum == 765) return 0.0f;
    // Makes the three subtractions (255 - a) * f add up to the colour's own sum at this weight; a
    // sum of 255 at full weight gives 0.5.
    return (float(sum) * float(weight) / 65536.0f) / float(765 - sum);
}

unsigned mix_pack(int mask, const int c[3]) {
    return (unsigned(mask & 0xFF) << 24) | (unsigned(c[0] & 0xFF) << 16) | (unsigned(c[1] & 0xFF) << 8) |
           unsigned(c[2] & 0xFF);
}

unsigned mix_opaque(const brush_state_record& s, unsigned color, unsigned pixel, int weight, BlendMode mode) {
    const int m = mix_channel(pixel, 24);
    int w = weight;
    if (s.span_mode != 1) {
        const int64_t t = int64_t(weight) * (s.span_mode == 2 ? m : 255 - m);
        // Close to a division by 255: a mask of 255 turns 65536 into 65535.
        w = int((t + (t >> 8)) >> 8);
    }
    const int a[3] = {mix_channel(color, 16), mix_channel(color, 8), mix_channel(color, 0)};
    const int p[3] = {mix_channel(pixel, 16), mix_channel(pixel, 8), mix_channel(pixel, 0)};
    int out[3];
    if (mode == kBlendCover) {
        for (int i = 0; i < 3; ++i)
            out[i] = p[i] + int((int64_t(a[i] - p[i]) * w + 32768) >> 16);
        out[1] &= 0xFFFF;
        out[2] &= 0xFFFF;
        return mix_pack(m, out);
    }
    const float f = build_up_factor(a, w);
    int d[3], t[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = p[i] - int(float(255 - a[i]) * f);
        if (d[i] < 1) d[i] = 0;
    }
    build_up_targets(a, d, t);
    for (int i = 0; i < 3; ++i) {
        // The distance has no sign, so a target below the pixel raises it too: p = 200 and t = 150
        // at half weight give 225.
        const int64_t dist = t[i] > p[i] ? t[i] - p[i] : p[i] - t[i];
        out[i] = std::min(255, p[i] + int((dist * w) >> 16));
    }
    return mix_pack(m, out);
}

unsigned mix_transparent(unsigned color, unsigned pixel, int weight, BlendMode mode) {
    // Coverage 0..255 from the weight: 65536 gives 255, 32768 gives 127.
    const int k = (weight - (weight >> 8)) >> 8;
    const int m = mix_channel(pixel, 24), h = 255 - m;
    const int a[3] = {mix_channel(color, 16), mix_channel(color, 8), mix_channel(color, 0)};
    int p[3] = {mix_channel(pixel, 16), mix_channel(pixel, 8), mix_channel(pixel, 0)};
    if (mode == kBlendCover) {
        if (k == 0) return pixel;
        int t = 0;
        if (m != 0) {
            // Lays the pixel over white by its opacity, so an empty one counts as white whatever
            // colour it holds.
            for (int& c : p) c = 255 - (((255 - c) * h * 257 + 32768) >> 16);
            t = (k == 255 || m == 255) ? 255 - k : (255 - k) - ((h * (255 - k) * 257 + 32768) >> 16);
        }
        int out[3];
        for (int i = 0; i < 3; ++i) out[i] = p[i] + int((int64_t(a[i] - p[i]) * weight + 32768) >> 16);
        if (t == 0 || t == 255) return mix_pack(t, out);
        // Rescaling from n removes the white again. Black at half weight on an empty pixel gives
        // out = 128 and t = 128, stored as 0 with transparency 128. The minimum keeps a channel
        // rounded below t from going negative.
        const int n = std::min({out[0], out[1], out[2], t});
        const int rescaled[3] = {mRecipArrayData[n][out[0]], mRecipArrayData[n][out[1]], mRecipArrayData[n][out[2]]};
        return mix_pack(n, rescaled);
    }
    const float f = build_up_factor(a, weight);
    int d[3], t[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = ((p[i] * 16512 * h) >> 22) - int(float(255 - a[i]) * f);
        if (d[i] < 1) d[i] = 0;
    }
    build_up_targets(a, d, t);
    if (k == 0) return pixel;
    if (k == 255 || h == 0) return mix_pack(255 - k, t);
    int v, kk;
    if (h == 255) {
        v = 255;
        kk = k * 257;
    } else {
        // The joint coverage, and in kk the dab's 16.16 share of it: h = 128 and k = 127 give v =
        // 191, kk = 43576 and transparency 64.
        v = k + ((h * (255 - k) * 257) >> 16);
        kk = (k << 16) / v;
    }
    int out[3];
    for (int i = 0; i < 3; ++i) out[i] = mix_clamp(p[i] + ((t[i] - p[i]) * kk >> 16), 0, 255);
    return mix_pack(255 - v, out);
}

} // namespace

unsigned NewBrushMix(const brush_state_record& state, int dab_type, unsigned color, unsigned pixel,
                     int weight, bool depth, BlendMode mode) {
    if (depth) return mix_depth(state, dab_type, color, pixel, weight);
    if (mode != kBlendCover && mode != kBlendBuildUp) return pixel;
    return state.transparent_target ? mix_transparent(color, pixel, weight, mode)
                                    : mix_opaque(state, color, pixel, weight, mode);
}

int NewBrushMaskMix(unsigned char value, unsigned char mask, int weight) {
    return mask + int((int64_t(int(value) - int(mask)) * weight + 32768) >> 16);
}

} // namespace Zantiq::Orvella::Brush
