// The settings blocks of the built-in lens layers, as documents carry them:
// a plug-in layer's save object ("PGFL", in file order) whose kind is one of
// the table of lens kinds. A block the kind's check accepts must have the
// kind's size, and its tone table must turn every pixel into one with 0 in
// its top byte; a block of another size must be refused. Input that is no
// save object is taken as a kind's number (first byte) and a bare block.
#include "fileio/native_records.h"
#include "plugins/builtin/equalize_kernels.h"
#include "plugins/builtin/layer_plugin.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(const Zantiq::Orvella::Builtin::LensSettingsKind& kind, const uint8_t* block, size_t size) {
    const bool usable = Zantiq::Orvella::Builtin::lens_settings_usable(kind, block, size);
    if (usable && size != kind.size) std::abort();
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
    const auto kinds = Zantiq::Orvella::Builtin::lens_settings_kinds();
    fileio::PluginRecord record;
    std::string error;
    if (fileio::unpack_plugin(data, size, record, error)) {
        const std::string identifier = record.kind();
        const std::vector<uint8_t> pack = record.pack();
        for (const auto& kind : kinds)
            if (identifier == kind.identifier) check(kind, pack.data(), pack.size());
        return 0;
    }
    if (size == 0) return 0;
    check(kinds[data[0] % kinds.size()], data + 1, size - 1);
    return 0;
}
