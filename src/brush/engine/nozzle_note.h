// The item grid of an image-hose nozzle as its document's note describes it
// ("image hose 4 by 3 items (height 40, width 30)"): the reader that checks a
// note against the nozzle picture's size, the text the program writes back,
// and the check of a nozzle file name that a script carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Zantiq::Orvella::Brush {

// A nozzle's grid: cells of item_width by item_height, `columns` across and
// `rows` down, addressed through up to three ranks (rank 1 varies fastest).
struct NozzleGrid {
    int16_t item_width = 0;
    int16_t item_height = 0;
    int16_t columns = 0;
    int16_t rows = 0;
    int16_t index_rank = 1;                // ranks in use, 1 to 3
    int16_t rank_items[3] = {1, 1, 1};     // items of each rank; an unused rank counts 1

    // Items the ranks address: n1 x n2 x n3 (a rank not in use counts 1).
    int64_t addressed() const;
    bool operator==(const NozzleGrid&) const = default;
};

// The note is read as a C string of at most this many bytes, its end
// included: what lies beyond byte 1023 (or after a NUL) is not read.
constexpr std::size_t kNozzleNoteBytes = 1024;
// The largest count a rank may give.
constexpr int kMostRankItems = 32767;

// Reads the note of a nozzle picture `width` x `height`; true, with `grid`
// filled, when it is a whole description whose grid holds every item the
// ranks address. A false answer leaves `grid` as it was.
bool ReadNozzleNote(std::string_view note, int width, int height, NozzleGrid& grid);

// The description of `grid` in the form the program writes it.
std::string NozzleNoteText(const NozzleGrid& grid);

// Whether a script's nozzle file name may be joined to the nozzle folder: a
// plain name, not empty, with no folder separator, no ".." and no NUL.
bool PlainNozzleFileName(std::string_view name);

} // namespace Zantiq::Orvella::Brush
