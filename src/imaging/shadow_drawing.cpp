// Shadow and emphasis drawing: the fall-off table, the weight of a pixel
// across a band, and the bands, corners and interiors of each shadow.
#include "imaging/shadow_drawing.h"

#include <algorithm>
#include <array>

namespace Zantiq::Orvella::Imaging {

namespace {

// Scales the colour bytes of a block in place towards 0 or 255, by an intensity and a weight that
// fades across a band. A drawing first has ShadowTargetOf check the block and cut the clip to it,
// then passes rectangles in the caller's coordinates to ShadeArea along with a function for the
// weight. Those weights come through shadow_band_weight from one fall-off table, built on first
// use. Each step reads what the last one left, so areas that overlap compound and the order of
// drawings matters.
constexpr int kShadowTableSize = 512;

// The curve 1 - 3a^2 + 2a^3 with a = i / 512, worked in 16.16 and shifted down to a top of 4096.
// Entry 256 has a = 32768, p = -65536 and q = -32768, so it holds 32768 >> 4 = 2048, half weight.
const std::array<int16_t, kShadowTableSize>& ShadowTable() {
    static const std::array<int16_t, kShadowTableSize> table = [] {
        std::array<int16_t, kShadowTableSize> t{};
        for (int i = 0; i < kShadowTableSize; ++i) {
            const int64_t a = int64_t(i) * 128;
            const int64_t p = (2 * a - 196608) * a / 65536;
            const int64_t q = p * a / 65536;
            t[size_t(i)] = int16_t((q + 65536) >> 4);
        }
        return t;
    }();
    return table;
}

// A rectangle in ints, bottom and right exclusive.
struct ShadowArea {
    int top, left, bottom, right;
};

// One drawing's block: its pixels, row stride and extent, and the clip in
// the caller's coordinates held to the block.
struct ShadowTarget {
    uint32_t* pixels = nullptr;
    int stride = 0;
    ShadowArea clip{0, 0, 0, 0};
    int32_t intensity = 0;
    bool light = false;
};

// Fills `t`, or returns false when nothing can be drawn: a null handle or block, a block without
// pixels, or a clip left empty. The clip's top-left corner is also the block's pixel (0, 0), so
// only its bottom and right need cutting.
bool ShadowTargetOf(ShadowBlock block, const Rect& clip, int32_t intensity, bool light, ShadowTarget& t) {
    if (block == nullptr || *block == nullptr) return false;
    const ShadowBlockHeader& h = **block;
    const int stride = h.right - h.left, rows = h.bottom - h.top;
    if (stride <= 0 || rows <= 0) return false;
    t.pixels = shadow_block_pixels(*block);
    t.stride = stride;
    // The clip never reaches past the block's own rows and columns.
    t.clip = {clip.top, clip.left, std::min<int>(clip.bottom, clip.top + rows),
              std::min<int>(clip.right, clip.left + stride)};
    // Keeps the share worked out in ShadeArea within 0 to 4096; a larger intensity would turn it
    // negative and spill bits into other bytes.
    t.intensity = std::clamp<int32_t>(intensity, 0, 65536);
    t.light = light;
    return t.clip.top < t.clip.bottom && t.clip.left < t.clip.right;
}

// `v` is the share kept, 4096 being all. A shadow scales the byte, a highlight its distance from
// 255: at v = 2048 a byte of 200 becomes 100 in shadow and 255 - 27 = 228 in light.
uint32_t ShadowPixel(uint32_t p, int v, bool light) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int c = int((p >> shift) & 0xFF);
        const int n = light ? 255 - (((255 - c) * v) >> 12) : (c * v) >> 12;
        out |= uint32_t(n) << shift;
    }
    return out; // the mask byte 0
}

// Applies weight(y, x) (0..4096) to every pixel of `area` inside the clip.
template <class Weight> void ShadeArea(const ShadowTarget& t, ShadowArea area, Weight weight) {
    const int top = std::max(area.top, t.clip.top), bottom = std::min(area.bottom, t.clip.bottom);
    const int left = std::max(area.left, t.clip.left), right = std::min(area.right, t.clip.right);
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = t.pixels + size_t(y - t.clip.top) * size_t(t.stride);
        for (int x = left; x < right; ++x) {
            const int k = weight(y, x);
            const int v = 4096 - int((int64_t(t.intensity) * k + 32768) >> 16);
            uint32_t& p = row[x - t.clip.left];
            p = ShadowPixel(p, v, t.light);
        }
    }
}

// A band `width` wide whose start side is at `start`, running towards
// increasing (step 1) or decreasing (step -1) coordinates.
struct ShadowBand {
    int start, width, step;
    int at(int coordinate) const { return shadow_band_weight(width, (coordinate - start) * step); }
};

void ShadowOffsetAndGrow(const Rect& r, int dx, int dy, int g, ShadowArea& out) {
    out = {r.top + dy - g, r.left + dx - g, r.bottom + dy + g, r.right + dx + g};
}

Rect ShadowRectOf(const ShadowArea& a) {
    // Saturates, so a bottom of 32760 moved down by 20 becomes 32767; a plain cast would wrap it
    // to a negative edge.
    const auto hold = [](int v) { return int16_t(std::clamp(v, -32768, 32767)); };
    return Rect{hold(a.top), hold(a.left), hold(a.bottom), hold(a.right)};
}

} // namespace

int16_t shadow_falloff(int i) { return ShadowTable()[size_t(std::clamp(i, 0, kShadowTableSize - 1))]; }

// Samples the table at the middle of each pixel: half a step plus d steps, rounded, in 16.16. For
// width 4 a step is 128 entries, so d = 0 to 3 read entries 64, 192, 320 and 448, and the first
// and last weights are 3920 and 176. The early return also keeps a width of 0 out of the division.
int shadow_band_weight(int width, int d) {
    if (width <= 0) return 0;
    const int64_t step = 33554432 / width;
    const int64_t index = (33554432 / (2 * int64_t(width)) + int64_t(d) * step + 32768) >> 16;
    // A band wider than the table reaches one past its last entry at its far end.
    return ShadowTable()[size_t(std::clamp<int64_t>(index, 0, kShadowTableSize - 1))];
}

void get_outside_shadow_rect(const Rect& rect, int dx, int dy, int blur, Rect* out) {
    ShadowArea a{};
    ShadowOffsetAndGrow(rect, dx, dy, blur / 2, a);
    if (out != nullptr) *out = ShadowRectOf(a);
}

void get_outside_emphasis_rect(const Rect& rect, int dx, int dy, int blur, Rect* out) {
    ShadowArea a{}, b{};
    ShadowOffsetAndGrow(rect, dx, dy, blur / 2, a);
    ShadowOffsetAndGrow(rect, -dx, -dy, blur / 2, b);
    const ShadowArea m{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                       std::max(a.right, b.right)};
    if (out != nullptr) *out = ShadowRectOf(m);
}

void render_top_shadow(const Rect& rect, int32_t intensity, ShadowBlock block, const Rect& clip) {
    ShadowTarget t;
    if (!ShadowTargetOf(block, clip, intensity, false, t)) return;
    // The band is as wide as the rectangle is high, so the fade runs over its full height,
    // strongest at the top.
    const ShadowBand band{rect.top, rect.bottom - rect.top, 1};
    ShadeArea(t, {rect.top, rect.left, rect.bottom, rect.right}, [&](int y, int) { return band.at(y); });
}

void render_left_shadow(const Rect& rect, int32_t intensity, ShadowBlock block, const Rect& clip) {
    ShadowTarget t;
    if (!ShadowTargetOf(block, clip, intensity, false, t)) return;
    const ShadowBand band{rect.left, rect.right - rect.left, 1};
    ShadeArea(t, {rect.top, rect.left, rect.bottom, rect.right}, [&](int, int x) { return band.at(x); });
}

void render_inside_shadow(const Rect& rect, int depth, int32_t intensity, ShadowBlock block, const Rect& clip,
                          bool light) {
    ShadowTarget t;
    if (depth <= 0 || !ShadowTargetOf(block, clip, intensity, light, t)) return;
    // Both bands cover the top-left corner, which is therefore shaded twice: at half intensity and
    // depth 4 its first pixel goes from 200 to 104, then to 54. A depth beyond the rectangle keeps
    // its slope and is cut off at the far edge.
    const ShadowBand top{rect.top, depth, 1}, left{rect.left, depth, 1};
    ShadeArea(t, {rect.top, rect.left, std::min<int>(rect.top + depth, rect.bottom), rect.right},
              [&](int y, int) { return top.at(y); });
    ShadeArea(t, {rect.top, rect.left, rect.bottom, std::min<int>(rect.left + depth, rect.right)},
              [&](int, int x) { return left.at(x); });
}

void render_outside_shadow(const Rect& rect, int dx, int dy, int blur, int32_t intensity, ShadowBlock block,
                           const Rect& clip, bool light) {
    ShadowTarget t;
    if (!ShadowTargetOf(block, clip, intensity, light, t)) return;
    // A blur below 0 is none.
    const int g = std::max(blur, 0);
    ShadowArea s{};
    // Half the blur falls outside the moved rectangle, the rest inside. With blur 4 and a moved
    // top of 10, s.top is 8 and the top band covers rows 8 to 11, row 11 being d = 0 and row 8 d =
    // 3.
    ShadowOffsetAndGrow(rect, dx, dy, g / 2, s);
    if (s.top >= s.bottom || s.left >= s.right) return;
    // The bands start on their inner side, the side facing the centre.
    const ShadowBand fromTop{s.top + g - 1, g, -1}, fromBottom{s.bottom - g, g, 1};
    const ShadowBand fromLeft{s.left + g - 1, g, -1}, fromRight{s.right - g, g, 1};
    if (g > 0) {
        // When both sides of the area are at least 2 * g, corners, edges and interior share no
        // pixel, so each is shaded once. A corner multiplies its row and column weights: 2048 by
        // 2048 gives 1024.
        const struct {
            ShadowArea area;
            const ShadowBand& rows;
            const ShadowBand& columns;
        } corners[] = {
            {{s.top, s.left, s.top + g, s.left + g}, fromTop, fromLeft},
            {{s.top, s.right - g, s.top + g, s.right}, fromTop, fromRight},
            {{s.bottom - g, s.left, s.bottom, s.left + g}, fromBottom, fromLeft},
            {{s.bottom - g, s.right - g, s.bottom, s.right}, fromBottom, fromRight},
        };
        for (const auto& c : corners)
            ShadeArea(t, c.area, [&](int y, int x) { return (c.rows.at(y) * c.columns.at(x)) >> 12; });
        ShadeArea(t, {s.top, s.left + g, s.top + g, s.right - g}, [&](int y, int) { return fromTop.at(y); });
        ShadeArea(t, {s.bottom - g, s.left + g, s.bottom, s.right - g}, [&](int y, int) { return fromBottom.at(y); });
        ShadeArea(t, {s.top + g, s.left, s.bottom - g, s.left + g}, [&](int, int x) { return fromLeft.at(x); });
        ShadeArea(t, {s.top + g, s.right - g, s.bottom - g, s.right}, [&](int, int x) { return fromRight.at(x); });
    }
    if (s.right - s.left > 2 * g && s.bottom - s.top > 2 * g) {
        // The interior at full weight: c x (65536 - I) >> 16.
        const ShadowArea inner{s.top + g, s.left + g, s.bottom - g, s.right - g};
        const int top = std::max(inner.top, t.clip.top), bottom = std::min(inner.bottom, t.clip.bottom);
        const int left = std::max(inner.left, t.clip.left), right = std::min(inner.right, t.clip.right);
        // This share keeps all 16 fraction bits, where ShadeArea rounds to 12, and the results can
        // differ: an intensity of 1 takes a byte of 255 to 254 here, but ShadeArea would leave it
        // at 255.
        const int64_t keep = 65536 - t.intensity;
        for (int y = top; y < bottom; ++y) {
            uint32_t* row = t.pixels + size_t(y - t.clip.top) * size_t(t.stride);
            for (int x = left; x < right; ++x) {
                uint32_t& p = row[x - t.clip.left];
                uint32_t out = 0;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const int64_t c = (p >> shift) & 0xFF;
                    const int64_t n = light ? 255 - (((255 - c) * keep) >> 16) : (c * keep) >> 16;
                    out |= uint32_t(n) << shift;
                }
                p = out;
            }
        }
    }
}

void render_outside_emphasis(const Rect& rect, int dx, int dy, int blur, int32_t intensity, ShadowBlock block,
                             const Rect& clip) {
    // The highlight goes first, so where the two areas overlap the shadow darkens pixels already
    // brightened; swapping the calls would change them.
    render_outside_shadow(rect, dx, dy, blur, intensity, block, clip, true);
    render_outside_shadow(rect, -dx, -dy, blur, intensity, block, clip, false);
}

} // namespace Zantiq::Orvella::Imaging
