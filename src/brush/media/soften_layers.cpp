#include "brush/media/soften_layers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Zantiq::Orvella::Brush {

int SoftenSidebearing(float radius) {
    if (radius == 0) return 0;
    return int(std::floor(1.25f * radius)) + 1;
}

namespace {

// The passes of a soften of `radius` over a block: n plain passes at
// spacings 1, 2, 4 ... and one blended pass at 2^n with amount v - n. The
// level cap of small blocks can leave v - n above 1, which would extrapolate
// past the last pass; the amount is held at 1 instead.
template <class Layer>
void sl_soften_block(Layer& layer, float radius) {
    if (radius < 2 || layer.samples == nullptr || layer.scratch == nullptr) return;
    const int smaller = std::min(layer.columns / 2, layer.rows / 2);
    if (smaller < 1) return;
    const int level_cap = int(std::floor(std::log2(double(smaller))));
    const double v = std::log2(double(radius));
    const int n = std::min(int(std::floor(v)), level_cap);
    Layer view;
    view.rows = layer.rows;
    view.columns = layer.columns;
    view.samples = layer.scratch;
    for (int i = 0; i < n; ++i) layer.SoftenConvolution(&view, 1 << i);
    layer.InterpolatedSoftenConvolution(&view, 1 << n, float(std::min(1.0, v - n)));
    view.samples = nullptr;
}

float sl_tap(float a, float b, float c) { return (a + 2 * b + c) / 4; }

uint32_t sl_tap(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF, z = (c >> shift) & 0xFF;
        out |= ((x + 2 * y + z + 2) >> 2) << shift;
    }
    return out;
}

float sl_blend(float s, float r, float amount, int) { return s + (r - s) * amount; }

uint32_t sl_blend(uint32_t s, uint32_t r, float, int k) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((s >> shift) & 0xFF), b = int((r >> shift) & 0xFF);
        const int v = a + (((b - a) * k + 32768) >> 16);
        out |= uint32_t(std::clamp(v, 0, 255)) << shift;
    }
    return out;
}

// One separable pass; with `blended`, each result is mixed with the sample
// as it was before the pass. Its code starts on a cache line and is kept in
// one piece (GCC would split or clone it, and the copies lose the
// alignment): the liquid ink stroke's speed moved by a tenth with where the
// linker happened to place it.
#if defined(__GNUC__) && !defined(__clang__)
#define SL_WHOLE __attribute__((noipa))
#else
#define SL_WHOLE
#endif
template <class T>
[[gnu::aligned(64)]] SL_WHOLE void sl_convolve(T* samples, T* scratch, int rows, int columns, int d,
                                               bool blended, float amount) {
    if (samples == nullptr || scratch == nullptr || rows < 1 || columns < 1) return;
    for (int y = 0; y < rows; ++y) {
        const T* up = samples + size_t(std::max(y - d, 0)) * size_t(columns);
        const T* mid = samples + size_t(y) * size_t(columns);
        const T* down = samples + size_t(std::min(y + d, rows - 1)) * size_t(columns);
        T* out = scratch + size_t(y) * size_t(columns);
        for (int x = 0; x < columns; ++x) out[x] = sl_tap(up[x], mid[x], down[x]);
    }
    const int k = int(amount * 65536 + 0.5f);
    for (int y = 0; y < rows; ++y) {
        const T* in = scratch + size_t(y) * size_t(columns);
        T* out = samples + size_t(y) * size_t(columns);
        for (int x = 0; x < columns; ++x) {
            const T r = sl_tap(in[std::max(x - d, 0)], in[x], in[std::min(x + d, columns - 1)]);
            out[x] = blended ? sl_blend(out[x], r, amount, k) : r;
        }
    }
}

} // namespace

CFloatLayer::~CFloatLayer() {
    if (owns_samples) delete[] samples;
}

void CFloatLayer::Soften(float radius) { sl_soften_block(*this, radius); }

void CFloatLayer::SoftenConvolution(CFloatLayer* view, int spacing) {
    if (view) sl_convolve(samples, view->samples, rows, columns, spacing, false, 1.0f);
}

void CFloatLayer::InterpolatedSoftenConvolution(CFloatLayer* view, int spacing, float amount) {
    if (view) sl_convolve(samples, view->samples, rows, columns, spacing, true, amount);
}

CPixelLayer::~CPixelLayer() {
    if (owns_samples) delete[] samples;
}

void CPixelLayer::Soften(float radius) { sl_soften_block(*this, radius); }

void CPixelLayer::SoftenConvolution(CPixelLayer* view, int spacing) {
    if (view) sl_convolve(samples, view->samples, rows, columns, spacing, false, 1.0f);
}

void CPixelLayer::InterpolatedSoftenConvolution(CPixelLayer* view, int spacing, float amount) {
    if (view) sl_convolve(samples, view->samples, rows, columns, spacing, true, amount);
}

} // namespace Zantiq::Orvella::Brush
