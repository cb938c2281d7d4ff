// The image-hose layout of a stroke, which the engine forwards unchanged to
// the image-hose store and the media tools.
#pragma once

#include "picture/picture_forward.h"

#include <cstdint>

namespace Zantiq::Orvella::Brush {

struct StructuredCloneParams {
    int16_t columns = 1; // item columns of the nozzle grid
    int16_t item_width = 0;
    int16_t item_height = 0;
    int16_t rank_counts[3] = {0, 0, 0}; // items of each of the three ranks
    int16_t index_rank = 0;             // the rank used for indexing
    int16_t grid = 0;
    // The capacity of the row buffers in pixels, the three row buffers (each
    // a std::vector<uint32_t>: item row, destination row, saved destination
    // or mask row) and the sequence counters of the ranks, all kept by the
    // image hose and grown or stepped in place by the placement.
    int32_t* buffer_width = nullptr;
    void* item_buffers[3] = {nullptr, nullptr, nullptr};
    int32_t* last_item[3] = {nullptr, nullptr, nullptr};
    Zantiq::Orvella::Picture::picture* source = nullptr;
};

} // namespace Zantiq::Orvella::Brush
