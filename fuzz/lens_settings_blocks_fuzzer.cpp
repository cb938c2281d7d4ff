// A lens layer's settings block as a document or script brings it, any
// bytes: the first byte picks the kind, the rest is the block. A block of
// the wrong size is never usable; a usable liquid lens block reads into
// settings that pack back to the same bytes (its three unused bytes aside);
// and the bytes taken as a liquid lens's displacement field render a small
// layer without reading or writing outside it, whatever floats they hold.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plugins/builtin/layer_plugin.h"
#include "plugins/builtin/liquid_lens_field.h"
#include "plugins/builtin/liquid_lens_layer.h"
#include "plugins/builtin/liquid_lens_settings.h"

namespace {

void CheckLiquidBlock(const uint8_t* block, size_t size) {
    LiquidSettings read{};
    if (liquid_read_settings(block, size, &read) != kXqzNoError) return;
    uint8_t again[kLiquidSettingsSize];
    liquid_pack_settings(&read, again);
    for (size_t i = 0; i < kLiquidSettingsSize; ++i)
        if (i < 1 || i > 3 ? again[i] != block[i] : again[i] != 0) std::abort();
    if (liquid_work_area_bytes(read.global_size, read.global_smoothness) <= 0) std::abort();
}

// The bytes as the field of a 6 x 7 layer over a 9 x 9 picture beneath,
// rendered, then one ball of each kind from the first floats.
void RenderAsField(const uint8_t* data, size_t size) {
    constexpr int kRows = 6, kColumns = 7;
    std::vector<uint32_t> dx(kRows * kColumns), dy(dx.size()), pixels(dx.size()), beneath(81, 0x00808080u);
    std::memcpy(dx.data(), data, std::min(size, dx.size() * 4));
    if (size > dx.size() * 4) std::memcpy(dy.data(), data + dx.size() * 4, std::min(size - dx.size() * 4, dy.size() * 4));
    LiquidMemoryPicture base{}, result{}, under{};
    base.planes[kLiquidDxPlane] = dx.data();
    base.planes[kLiquidDyPlane] = dy.data();
    result.planes[0] = pixels.data();
    under.planes[0] = beneath.data();
    base.rows = result.rows = kRows;
    base.columns = result.columns = kColumns;
    under.rows = under.columns = 9;
    std::vector<uint32_t> rows(3 * kColumns);
    LiquidLensBinding b{};
    liquid_bind_memory(&b, &base, &result, &under, 1, 2, rows.data());
    if (liquid_render_rect(&b, &b.clip) != kXqzNoError) std::abort();
    std::vector<uint32_t> work(2 * kRows * kColumns);
    for (uint8_t kind = 1; kind <= 6; ++kind) {
        LiquidMetaball ball{};
        std::memcpy(&ball.center_x, data, std::min<size_t>(size, 6 * sizeof(float)));
        ball.ball_kind = kind;
        ball.invert = kind & 1;
        liquid_calc_dependents(&ball);
        const int32_t added = liquid_add_ball(&b, &ball, 0.5f, work.data(), work.size());
        if (added != kXqzNoError && added != kXqzCannot) std::abort();
    }
    if (liquid_render_rect(&b, &b.clip) != kXqzNoError) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zantiq::Orvella::Builtin;
    if (size < 1) return 0;
    const auto kinds = lens_settings_kinds();
    const LensSettingsKind& kind = kinds[data[0] % kinds.size()];
    const uint8_t* block = data + 1;
    const size_t length = size - 1;
    const bool usable = lens_settings_usable(kind, block, length);
    if (usable && length != kind.size) std::abort();
    if (usable && kind.table != nullptr) {
        uint8_t table[256];
        kind.table(block, table);
    }
    if (std::strcmp(kind.identifier, LiquidLens::kIdentifier) == 0) CheckLiquidBlock(block, length);
    RenderAsField(block, length);
    return 0;
}
