// The settings block of the metal layers, as documents carry it: a plug-in
// layer's save object ("PGFL", in file order) of the metal kind, or a bare
// block. A block the check accepts must write back to the same bytes (the
// flags as 0 or 1, the unused bytes as 0), and its metaballs, added into a
// small field and drawn in every shading, must stay within the layer; a
// refused one is never read further.
#include "fileio/native_records.h"
#include "plugins/builtin/liquid_lens_field.h"
#include "plugins/builtin/metaball_draw.h"
#include "plugins/builtin/metaball_field.h"
#include "plugins/builtin/metaball_layer.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace FileIO = Zantiq::Orvella::FileIO;

namespace metaball_settings_fuzz {

namespace Metal = Zantiq::Orvella::Plugins::Builtin::DodoviVarud;

// The picture beneath: grey everywhere.
int32_t Beneath(XqzPicture, uint32_t* out, int32_t, int32_t) {
    *out = 0xFF808080u;
    return kXqzNoError;
}

void check(const uint8_t* block, size_t size) {
    if (metaball_block_fault(block, size) != nullptr) return;
    const int32_t n = metaball_block_count(block);
    MetaballSettings s = metaball_initial_settings();
    metaball_read_settings(block, size, &s);
    std::vector<Metaball> balls(static_cast<size_t>(n));
    MetaballLinks head;
    metaball_list_init(&head);
    for (int32_t i = 0; i < n; ++i) {
        metaball_read_record(block, i, &balls[size_t(i)]);
        metaball_list_append(&head, &balls[size_t(i)]);
    }
    std::vector<uint8_t> again(size_t(metaball_block_size(n)));
    metaball_write_block(&s, &head, again.data());
    for (size_t k = 0; k < size_t(metaball_block_size(n)) - 4; ++k) {
        const bool zeroed = k == 3 || k == 10 || k == 11 || (k >= 36 && (k - 36) % 28 >= 26);
        const bool flag = k == 0 || k == 2 || (k >= 36 && ((k - 36) % 28 == 24 || (k - 36) % 28 == 25));
        const uint8_t want = zeroed ? 0 : flag ? uint8_t(block[k] != 0) : block[k];
        if (again[k] != want) std::abort();
    }
    // A small layer: the first few metaballs, moved into it, on a cleared field.
    const int16_t rows = 24, columns = 32;
    std::vector<uint32_t> field(size_t(rows) * columns), pixels(field.size(), kMetaballClearPixel);
    LiquidMemoryPicture base, result;
    std::vector<uint32_t> rows3(3 * (size_t(columns) + 1));
    MetaballLinks few;
    metaball_list_init(&few);
    MetaballCanvas c;
    metaball_bind_memory(&c, &base, &result, field.data(), pixels.data(), rows, columns, rows3.data(), &few);
    c.sample = Beneath;
    if (metaball_clear_field(&c.field, c.rowval1) != kXqzNoError) std::abort();
    for (int32_t i = 0; i < n && i < 8; ++i) {
        Metaball& b = balls[size_t(i)];
        metaball_list_remove(&b);
        b.center_x = float(std::fmod(double(b.center_x), 40.0));
        b.center_y = float(std::fmod(double(b.center_y), 30.0));
        if (b.radius > 20.0f) b.radius = 20.0f;
        metaball_calc_dependents(&b);
        metaball_list_append(&few, &b);
        if (metaball_add_in(&c.field, &b, c.rowval1) != kXqzNoError) std::abort();
    }
    const uint32_t map_pixels[4] = {0x102030u, 0x405060u, 0x708090u, 0xA0B0C0u};
    const MetaballMap map{2, 2, map_pixels};
    c.map = &map;
    const XqzRect whole{0, 0, rows, columns};
    for (int32_t refraction : {int32_t(0), s.global_refraction, int32_t(65536)}) {
        s.global_refraction = refraction;
        c.interest = whole;
        if (metaball_draw(&c, &s, &whole) != kXqzNoError) std::abort();
    }
}

} // namespace metaball_settings_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace Metal = Zantiq::Orvella::Plugins::Builtin::DodoviVarud;
    FileIO::PluginRecord record;
    std::string error;
    if (FileIO::unpack_plugin(data, size, record, error)) {
        if (record.kind() == Metal::kIdentifier) {
            const std::vector<uint8_t> pack = record.pack();
            metaball_settings_fuzz::check(pack.data(), pack.size());
        }
        return 0;
    }
    metaball_settings_fuzz::check(data, size);
    return 0;
}
