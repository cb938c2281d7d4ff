// The golden-ratio ("GGIO") and layout ("LGIO") grid records of a document
// file. The first byte picks the record and the picture size the grid is
// drawn on; the rest is the record. A record the reader refuses leaves the
// grid as it was; one it accepts writes back to a form that reads to the same
// settings again, and draws on any picture size with finite, whole 16.16
// points only.
#include "palettes/composition_grids.h"
#include "picture/canvas.h"
#include "picture/guide_settings.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

void GridRecordsCountLine(Picture::guide_draw_context&, const int32_t*, const int32_t*, uint32_t, int32_t) {}

std::vector<uint8_t> GridRecordsStored(Picture::canvas& c, FourCharCode type) {
    std::vector<uint8_t> out;
    if (!write_guide_record(c, type, out)) std::abort();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const FourCharCode type = (data[0] & 1) ? Picture::kLayoutGridType : Picture::kGoldenGridType;
    const int width = (data[0] >> 1) & 7, height = (data[0] >> 4) & 7;
    Picture::canvas c(false);
    const Picture::GoldenGridSettings golden = c.golden_grid;
    const Picture::guide_record_status status = read_guide_record(c, type, data + 1, size - 1);
    if (status != Picture::guide_record_status::ok) {
        if (c.golden_grid_enabled || c.layout_grid_enabled) std::abort();
        if (c.golden_grid.orientation != golden.orientation || c.golden_grid.size != golden.size) std::abort();
        return 0;
    }
    const bool enabled = type == Picture::kGoldenGridType ? c.golden_grid_enabled : c.layout_grid_enabled;
    if (enabled) {
        const std::vector<uint8_t> once = GridRecordsStored(c, type);
        Picture::canvas again(false);
        if (read_guide_record(again, type, once.data(), once.size()) != Picture::guide_record_status::ok) std::abort();
        if (GridRecordsStored(again, type) != once) std::abort();
    }
    Picture::guide_draw_context context{};
    const int sizes[] = {0, 1, 7, 100, 640, 1000, 4000, 32767};
    if (type == Picture::kGoldenGridType)
        Zantiq::Orvella::Palettes::draw_golden_grid(c.golden_grid, sizes[width], sizes[height], context, &GridRecordsCountLine);
    else
        Zantiq::Orvella::Palettes::draw_layout_grid(c.layout_grid, sizes[width], sizes[height], context, &GridRecordsCountLine);
    return 0;
}
