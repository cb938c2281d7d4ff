#include "brush/media/wc_line_ops.h"

#include <algorithm>
#include <cstring>

#include "brush/engine/color_converter.h"
#include "brush/engine/method_table.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace Zantiq::Orvella::Brush {

wc_line_settings g_wc_line_settings;

namespace {

constexpr float kWcInv1023 = 0.0009775171f;

// The absorption density (0..1023) of each channel of the colour, from the
// stroke brush's absorption table, or the colour converter's without one.
void wc_channel_densities(const int16_t* atab, uint32_t color, int d[3]) {
    if (atab == nullptr) {
        Brush::ColorConverter::Initialize();
        atab = Brush::ColorConverter::m_atab;
    }
    const int ch[3] = {int((color >> 16) & 0xFF), int((color >> 8) & 0xFF), int(color & 0xFF)};
    for (int i = 0; i < 3; ++i) d[i] = atab ? atab[ch[i]] : 0;
}

void wc_unpack(uint32_t word, int d[3]) {
    d[0] = int((word >> 20) & 0x3FF);
    d[1] = int((word >> 10) & 0x3FF);
    d[2] = int(word & 0x3FF);
}

uint32_t wc_pack(const int d[3]) {
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const int v = std::clamp(d[i], 0, 1023);
        out = (out << 10) | uint32_t(v);
    }
    return out;
}

float wc_load_float(const uint32_t* bits) {
    float f;
    std::memcpy(&f, bits, sizeof f);
    return f;
}

void wc_store_float(uint32_t* bits, float f) { std::memcpy(bits, &f, sizeof f); }

} // namespace

void WCGrainyWetBuildup(const int16_t* absorption, uint32_t color, uint32_t* density,
                        uint32_t* water, int coverage) {
    int a[3], d[3];
    wc_channel_densities(absorption, color, a);
    wc_unpack(*density, d);
    for (int i = 0; i < 3; ++i) d[i] += int((int64_t(a[i]) * coverage) >> 16);
    *density = wc_pack(d);
    wc_store_float(water, wc_load_float(water) + float(coverage) * (1.0f / 65536.0f) * g_wc_line_settings.grainy_wetness);
}

void WCGrainyWetAbrasive(const int16_t* absorption, uint32_t color, uint32_t* density,
                         uint32_t* water, int coverage) {
    int a[3], d[3];
    wc_channel_densities(absorption, color, a);
    wc_unpack(*density, d);
    for (int i = 0; i < 3; ++i) d[i] += int((int64_t(a[i] - d[i]) * coverage) >> 16);
    *density = wc_pack(d);
    wc_store_float(water, wc_load_float(water) + float(coverage) * (1.0f / 65536.0f) * g_wc_line_settings.grainy_wetness);
}

namespace {

// What the real-wet line ops paint a pixel with: its coverage as a fraction
// `f`, the water added at full coverage and the pigment factor `k`.
struct wc_real_wet_amounts {
    float f, amount, k;
};

// The amounts for `coverage`; false when the pixel gets nothing (no coverage
// to speak of, or no water).
bool wc_real_wet_of(int coverage, wc_real_wet_amounts& out) {
    const wc_line_settings& s = g_wc_line_settings;
    out.f = float(coverage) * (1.0f / 65536.0f);
    if (out.f <= 0.0001f) return false;
    out.amount = s.lattice_wetness * s.opacity * 10.0f;
    if (out.amount <= 0.0f) return false;
    out.k = s.concentration * s.opacity * kWcInv1023;
    return true;
}

} // namespace

void WCRealWetBuildup(const int16_t* absorption, uint32_t color, uint32_t* density, uint32_t* water,
                      int coverage) {
    wc_real_wet_amounts m;
    if (!wc_real_wet_of(coverage, m)) return;
    const float f = m.f, amount = m.amount, k = m.k;
    int a[3], d[3];
    wc_channel_densities(absorption, color, a);
    wc_unpack(*density, d);
    const float w0 = wc_load_float(water);
    const float add = f * amount;
    const float w1 = (100.0f - w0) * 0.01f * add + w0;
    wc_store_float(water, w1);
    // Pigment present (density times water) plus pigment added, over the new
    // water. w1 is positive: add > 0 and the water never falls below w0.
    for (int i = 0; i < 3; ++i) {
        const float v = (float(d[i]) * kWcInv1023 * w0 + float(a[i]) * k * add) * (1023.0f / w1);
        d[i] = v >= 1023.0f ? 1023 : int(v);
    }
    *density = wc_pack(d);
}

void WCRealWetCover(const int16_t* absorption, uint32_t color, uint32_t* density, uint32_t* water,
                    int coverage) {
    wc_real_wet_amounts m;
    if (!wc_real_wet_of(coverage, m)) return;
    const float f = m.f, amount = m.amount, k = m.k;
    const float w = wc_load_float(water);
    wc_store_float(water, w + (100.0f - w) * 0.01f * amount * f);
    int a[3], d[3];
    wc_channel_densities(absorption, color, a);
    wc_unpack(*density, d);
    for (int i = 0; i < 3; ++i) {
        const float n = float(d[i]) * kWcInv1023;
        const float delta = (float(a[i]) * k - n) * f;
        const float v = (n + std::max(delta, 0.0f)) * 1023.0f;
        d[i] = v >= 1023.0f ? 1023 : int(v);
    }
    *density = wc_pack(d);
}

void register_wc_line_ops(Brush::brush_engine& e) {
    register_line_proc(e, "WCGrainyWetBuildup", WCGrainyWetBuildup);
    register_line_proc(e, "WCGrainyWetAbrasive", WCGrainyWetAbrasive);
    register_line_proc(e, "WCRealWetBuildup", WCRealWetBuildup);
    register_line_proc(e, "WCRealWetCover", WCRealWetCover);
}

} // namespace Zantiq::Orvella::Brush
