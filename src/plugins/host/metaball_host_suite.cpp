// The metal map suite.
#include "plugins/host/metaball_host_suite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "brush/engine/brush_host.h"
#include "picture/emap.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "platform/classic/memory.h"
#include "platform/core/main_thread.h"
#include "plugins/host/suite_table.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Plugins::Host {
namespace {

// What a metal reflects: a sky above the horizon and the ground below it,
// tinted by the metal's colour.
struct Metal {
    // Multiplied into the blended colour at the end, so it tints sky, horizon and ground alike.
    std::array<float, 3> tint;
    std::array<float, 3> sky, horizon, ground;
};

// Map numbers start at 1, so number 2 uses the second row. Reordering rows changes what existing
// numbers show.
const Metal kMetals[kMetalMapCount] = {
    {{1.00f, 1.00f, 1.00f}, {0.92f, 0.95f, 1.00f}, {0.55f, 0.58f, 0.62f}, {0.16f, 0.14f, 0.12f}},
    {{1.00f, 0.80f, 0.38f}, {1.00f, 0.97f, 0.90f}, {0.60f, 0.52f, 0.40f}, {0.20f, 0.12f, 0.04f}},
    {{0.96f, 0.62f, 0.45f}, {1.00f, 0.92f, 0.86f}, {0.58f, 0.45f, 0.38f}, {0.18f, 0.08f, 0.05f}},
    {{0.62f, 0.74f, 0.95f}, {0.90f, 0.95f, 1.00f}, {0.45f, 0.52f, 0.62f}, {0.08f, 0.10f, 0.16f}},
};

float mix(float a, float b, float t) { return a + (b - a) * t; }

// One map: texel (i, j) belongs to the normal x = (j + 0.5 - c) / c,
// y = (c - i - 0.5) / c (held to the rim), as the metal indexes it. Its
// colour is what that normal reflects of the sky and the ground, shaded by
// the environment lighting (the light from the upper left and its
// highlight).
std::vector<uint32_t> make_map(const Metal& metal) {
    CEmap lighting;
    lighting.shine = 3600;
    const int n = kMetalMapSize;
    // Half the size, 64: the texel centres lie evenly around it, with columns 63 and 64 at x =
    // -0.0078 and +0.0078.
    const float c = float(n) / 2.0f;
    std::vector<uint32_t> out(size_t(n) * size_t(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            float x = (float(j) + 0.5f - c) / c, y = (c - float(i) - 0.5f) / c;
            const float r = std::sqrt(x * x + y * y);
            // Corners lie outside the sphere and are pulled back to its rim. Texel (0, 0) starts
            // at x = -0.992, y = 0.992 with r = 1.403 and ends at about -0.707, 0.707.
            if (r > 1.0f) {
                x /= r;
                y /= r;
            }
            // On the rim, rounding can take the difference just below 0; without the max, the root
            // would be NaN and spoil the colour.
            const float z = std::sqrt(std::max(0.0f, 1.0f - x * x - y * y));
            // The reflected view ray's height: above 0 it sees the sky.
            const float up = 2.0f * z * y;
            uint16_t colour[3];
            for (int k = 0; k < 3; ++k) {
                // The root makes the colour leave the horizon quickly: up = 0.25 is already
                // halfway to the sky. The ground side starts from half the horizon colour, so a
                // sharp edge remains at up = 0; for the first metal, red drops from 0.55 to 0.275.
                const float seen = up >= 0.0f ? mix(metal.horizon[size_t(k)], metal.sky[size_t(k)], std::sqrt(up))
                                              : mix(metal.horizon[size_t(k)] * 0.5f, metal.ground[size_t(k)],
                                                    std::sqrt(-up));
                // Channels are 12-bit, 0 to 4095, and adding 0.5 rounds to nearest: 0.55 with tint
                // 1 gives 2252.75, stored as 2252.
                colour[k] = uint16_t(std::clamp(seen * metal.tint[size_t(k)] * 4095.0f + 0.5f, 0.0f, 4095.0f));
            }
            // Fixed point with 4096 as 1.0, so -0.707 becomes about -2896. Only x and y are passed
            // on.
            const int16_t normal[2] = {int16_t(std::lround(x * 4096.0f)), int16_t(std::lround(y * 4096.0f))};
            out[size_t(i) * size_t(n) + size_t(j)] = CEmap::shade_colour(lighting.light_of(normal), colour);
        }
    return out;
}

// A new handle of a map's bytes.
int32_t map_handle(int16_t rows, int16_t columns, const uint32_t* pixels, XqzHandle* out) {
    // Two 16-bit counts, then 4 bytes a pixel: 128 x 128 takes 65540 bytes. The size_t casts keep
    // large pictures from overflowing int.
    const size_t bytes = 4 + size_t(rows) * size_t(columns) * 4;
    Handle made = NewHandle(static_cast<Size>(bytes));
    if (made == nullptr || *made == nullptr) return kXqzOutOfMemory;
    std::memcpy(*made, &rows, 2);
    std::memcpy(*made + 2, &columns, 2);
    // With null pixels only the counts are written, and the caller must fill the rest. *out is set
    // only on success.
    if (pixels != nullptr) std::memcpy(*made + 4, pixels, bytes - 4);
    *out = made;
    return kXqzNoError;
}

int32_t count_maps(int16_t* out) {
    if (out == nullptr) return kXqzBadParameter;
    *out = kMetalMapCount;
    return kXqzNoError;
}

int32_t get_map(int16_t number, XqzHandle* out) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (out == nullptr) return kXqzBadParameter;
    *out = nullptr;
    // The number is not tested here: one outside the range comes back as an empty vector and turns
    // into kXqzCannot.
    const std::vector<uint32_t>& pixels = metal_map_pixels(number);
    if (pixels.empty()) return kXqzCannot;
    // The plug-in receives a fresh copy, so what it does to the handle cannot change the cached
    // pixels.
    return map_handle(kMetalMapSize, kMetalMapSize, pixels.data(), out);
}

int32_t get_clone_source_map(XqzHandle* out) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (out == nullptr) return kXqzBadParameter;
    *out = nullptr;
    picture* source = Brush::BrushHost::get().get_clone_info().source;
    if (source == nullptr || !source->pixel_db.valid() || source->height < 1 || source->width < 1) return kXqzCannot;
    const int16_t rows = source->height, columns = source->width;
    // A null pixel pointer avoids a second buffer: the rows are read straight into the new handle
    // below.
    if (int32_t result = map_handle(rows, columns, nullptr, out)) return result;
    // A raw pointer into the handle's block, past the two counts; resizing the handle during the
    // loop would leave it stale.
    auto* words = reinterpret_cast<unsigned int*>(**out + 4);
    // Every row has to be written, since map_handle left them unset. One that cannot be read
    // becomes zeros, and the map is still delivered.
    for (int v = 0; v < rows; ++v)
        if (!tile_store::get_row_extended(source->pixel_db.get(), v, 0, columns, words + size_t(v) * size_t(columns)))
            std::fill_n(words + size_t(v) * size_t(columns), columns, 0u);
    return kXqzNoError;
}

const XqzMetalMapSuite kMetalMapFunctions = {count_maps, get_map, get_clone_source_map};
static_assert(sizeof(XqzMetalMapSuite) == 3 * sizeof(void*));

int32_t show_metal_dialog(void* layer, char** settings, uint8_t is_new, const XqzMetalDialogTools* tools) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (layer == nullptr || settings == nullptr || *settings == nullptr || tools == nullptr ||
        tools->Track == nullptr || tools->Command == nullptr || tools->Outline == nullptr || tools->Finish == nullptr)
        return kXqzBadParameter;
    return MetalLayerDialog::get().show(layer, settings, is_new != 0, *tools);
}

const XqzMetalDialogSuite kMetalDialogFunctions = {show_metal_dialog};


} // namespace

const std::vector<uint32_t>& metal_map_pixels(int16_t number) {
    static const std::vector<uint32_t> none;
    static std::vector<uint32_t> made[kMetalMapCount];
    if (number < 1 || number > kMetalMapCount) return none;
    std::vector<uint32_t>& map = made[number - 1];
    // An empty vector marks a map not yet built. make_map returns 16384 words, so each map is made
    // once and its reference stays good afterwards. The fill takes no lock; get_map asserts the
    // main thread before coming here.
    if (map.empty()) map = make_map(kMetals[number - 1]);
    return map;
}

const void* xqzMetalMapInit() { return keep_table(kMetalMapFunctions, false); }
const void* xqzMetalMapInitCFM() { return keep_table(kMetalMapFunctions, true); }
const void* xqzMetalDialogInit() { return keep_table(kMetalDialogFunctions, false); }
const void* xqzMetalDialogInitCFM() { return keep_table(kMetalDialogFunctions, true); }

} // namespace Zantiq::Orvella::Plugins::Host
