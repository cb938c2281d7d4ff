// Fuzz target: a nozzle document's note read against a picture size. The
// first four bytes give the picture's width and height (16 bits each, low
// byte first), the rest is the note. A grid the reader accepts must fit the
// picture and hold every item its ranks address, and the description the
// program writes of it must read back as the same grid.
#include "brush/engine/nozzle_note.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace Brush = Zantiq::Orvella::Brush;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int width = data[0] | (data[1] << 8), height = data[2] | (data[3] << 8);
    const std::string_view note(reinterpret_cast<const char*>(data + 4), size - 4);
    Brush::NozzleGrid grid;
    if (!ReadNozzleNote(note, width, height, grid)) {
        if (!(grid == Brush::NozzleGrid{})) std::abort();
        return 0;
    }
    if (grid.index_rank < 1 || grid.index_rank > 3) std::abort();
    if (grid.item_width < 1 || grid.item_height < 1 || grid.columns < 1 || grid.rows < 1) std::abort();
    if (int64_t(grid.columns) * grid.item_width > width || int64_t(grid.rows) * grid.item_height > height)
        std::abort();
    for (const int16_t n : grid.rank_items)
        if (n < 1) std::abort();
    if (int64_t(grid.columns) * grid.rows < grid.addressed()) std::abort();
    Brush::NozzleGrid back;
    if (!ReadNozzleNote(NozzleNoteText(grid), width, height, back) || !(back == grid)) std::abort();
    return 0;
}
