// The settings blocks of the built-in lens layers, as documents carry them:
// a plug-in layer's save object ("PGFL", in file order) whose kind is one of
// the table of lens kinds. A block the kind's check accepts must have the
// kind's size, and its tone table must turn every pixel into one with 0 in
// its top byte; a block of another size must be refused; a usable liquid
// lens block reads into settings that pack back to the same bytes (its three
// unused bytes aside). Input that is no save object is taken as a kind's
// number (first byte) and a bare block, and those bytes taken as a liquid
// lens's displacement field render a small layer without reading or writing
// outside it, whatever floats they hold. A usable glass distortion block
// distorts a small picture in memory (both forms) keeping every mask byte.
#include "fileio/native_records.h"
#include "plugins/builtin/equalize_kernels.h"
#include "plugins/builtin/glass_displace.h"
#include "plugins/builtin/glass_layer.h"
#include "plugins/builtin/layer_plugin.h"
#include "plugins/builtin/liquid_lens_field.h"
#include "plugins/builtin/liquid_lens_layer.h"
#include "plugins/builtin/liquid_lens_settings.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace FileIO = Zantiq::Orvella::FileIO;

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

int GlassHeights(void*, int32_t, int32_t count, const uint32_t* row, int16_t* heights) {
    glass_luminance_heights(row, 9, count, 0, heights);
    return 1;
}

void DistortAsGlass(const uint8_t* block) {
    namespace Glass = Zantiq::Orvella::Plugins::Builtin::GlassDistortion;
    const Glass::Settings s = Glass::unpack(block);
    constexpr int kRows = 7, kColumns = 9;
    std::vector<uint32_t> image(kRows * kColumns), line(kColumns + 1);
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint32_t(i % 5) << 24 | uint32_t(i * 0x2F1B37u & 0xFFFFFF);
    const std::vector<uint32_t> prepared = image;
    std::vector<int16_t> a(kColumns + 1), b(kColumns + 1);
    std::vector<int32_t> field(image.size()), blur(size_t(glass_blur_length(kColumns, kRows, s.softness)) + 1);
    GlassWork work{image.data(), {a.data(), b.data()}, line.data(), field.data(), blur.data()};
    const GlassSettings glass{s.amount, s.normalize, s.softness, s.samples, s.using_source, s.inverted};
    struct Rows {
        const std::vector<uint32_t>* prepared;
    } rows{&prepared};
    auto out = [](void* c, int32_t y, const uint32_t* pixels) -> int32_t {
        const auto& p = *static_cast<Rows*>(c)->prepared;
        for (int x = 0; x < kColumns; ++x)
            if ((pixels[x] >> 24) != (p[size_t(y) * kColumns + x] >> 24)) std::abort();
        return 0;
    };
    int32_t stopped = 0;
    (void)glass_distort_plain(&glass, kColumns, kRows, &work, GlassHeights, nullptr, out, &rows, &stopped);
    image = prepared;
    (void)glass_distort_soft(&glass, kColumns, kRows, &work, GlassHeights, nullptr, out, &rows, &stopped);
}

void check(const Zantiq::Orvella::Plugins::Builtin::LensSettingsKind& kind, const uint8_t* block, size_t size) {
    const bool usable = Zantiq::Orvella::Plugins::Builtin::lens_settings_usable(kind, block, size);
    if (usable && size != kind.size) std::abort();
    if (std::strcmp(kind.identifier, Zantiq::Orvella::Plugins::Builtin::LiquidLens::kIdentifier) == 0)
        CheckLiquidBlock(block, size);
    if (usable && std::strcmp(kind.identifier, Zantiq::Orvella::Plugins::Builtin::GlassDistortion::kIdentifier) == 0)
        DistortAsGlass(block);
    if (!usable || kind.table == nullptr) return;
    uint8_t table[256];
    kind.table(block, table);
    uint32_t row[256];
    for (uint32_t i = 0; i < 256; ++i) row[i] = 0xFF000000u | i * 0x010101u;
    tone_map_row(table, row, 256);
    for (uint32_t i = 0; i < 256; ++i)
        if ((row[i] >> 24) != 0 || (row[i] & 0xFF) != table[i]) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto kinds = Zantiq::Orvella::Plugins::Builtin::lens_settings_kinds();
    FileIO::PluginRecord record;
    std::string error;
    if (FileIO::unpack_plugin(data, size, record, error)) {
        const std::string identifier = record.kind();
        const std::vector<uint8_t> pack = record.pack();
        for (const auto& kind : kinds)
            if (identifier == kind.identifier) check(kind, pack.data(), pack.size());
        return 0;
    }
    if (size == 0) return 0;
    check(kinds[data[0] % kinds.size()], data + 1, size - 1);
    RenderAsField(data + 1, size - 1);
    return 0;
}
