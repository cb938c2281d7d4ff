// The ruler and guide records of a document file and the saved grid
// settings. With the input's first byte below 0x80 it gives the length (mod
// 32) of a ruler record carved from the front and the rest is a guide record;
// otherwise the rest is a grid settings record. A ruler or grid record the
// reader accepts must pack back to the same bytes (less the padding of the
// grid record); a guide record it accepts adds one guide per entry; anything
// refused must leave the document or the grid as it was.
#include "document/grid.h"
#include "document/guides.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "rip/tile_manager.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        (void)orvella_fuzz::ScratchFolder();
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    if (data[0] >= 0x80) {
        const Picture::grid_record savedGrid = Picture::global_grid_read();
        const grid_extra_settings savedExtras = grid_extras();
        const std::vector<uint8_t> before = pack_grid_settings();
        const Picture::guide_record_status status = unpack_grid_settings(data + 1, size - 1);
        std::vector<uint8_t> after = pack_grid_settings();
        if (status == Picture::guide_record_status::ok) {
            std::vector<uint8_t> expected(data + 1, data + size);
            for (size_t pad : {49, 63, 66, 67}) expected[pad] = 0;
            if (after != expected) std::abort();
            int p[2] = {int32_t(size * 977), -int32_t(size * 131)};
            Picture::grid_tracing = true;
            snap_point_to_grid(p);
            Picture::grid_tracing = false;
        } else if (after != before) {
            std::abort();
        }
        Picture::global_grid_data() = savedGrid;
        grid_extras() = savedExtras;
        return 0;
    }
    Picture::canvas* doc = Picture::make_picture(16, 16, "fuzz", 0xFFFFFFFF, false, false);
    if (doc == nullptr) return 0;
    add_guide_direct(doc, 3 << 16, true);

    size_t rulerLength = data[0] % 32;
    ++data;
    --size;
    if (rulerLength > size) rulerLength = size;
    const std::vector<uint8_t> rulerBefore = pack_ruler_guide_prefs(doc);
    const Picture::guide_record_status rulerStatus = unpack_ruler_guide_prefs(doc, data, rulerLength);
    const std::vector<uint8_t> rulerAfter = pack_ruler_guide_prefs(doc);
    if (rulerStatus == Picture::guide_record_status::ok
            ? rulerAfter != std::vector<uint8_t>(data, data + rulerLength)
            : rulerAfter != rulerBefore)
        std::abort();
    data += rulerLength;
    size -= rulerLength;

    const size_t guidesBefore = pack_guides(doc).size();
    const Picture::guide_record_status guideStatus = unpack_guides(doc, data, size);
    const size_t guidesAfter = pack_guides(doc).size();
    if (guidesAfter != guidesBefore + (guideStatus == Picture::guide_record_status::ok ? size : 0)) std::abort();
    if (guideStatus == Picture::guide_record_status::ok) {
        // Unpacking what was packed gives the same record again.
        const std::vector<uint8_t> packed = pack_guides(doc);
        Picture::canvas* copy = Picture::make_picture(16, 16, "copy", 0xFFFFFFFF, false, false);
        if (copy != nullptr) {
            if (unpack_guides(copy, packed.data(), packed.size()) != Picture::guide_record_status::ok ||
                pack_guides(copy) != packed)
                std::abort();
            dispose_picture(copy);
        }
    }
    dispose_picture(doc);
    return 0;
}
