// The resample library as the picture model's IResampling, installed once at
// start-up together with the choice of the plain or SSE2 texture-map
// procedures.
#pragma once

#include "picture/resampling_neighbour.h"

namespace Zantiq::Orvella::Resample {

class ResampleService final : public Picture::IResampling {
public:
    bool resizepic(int source_height, int source_width, int dest_height, int dest_width,
                   row_proc read_row, void* read_context, row_proc write_row,
                   void* write_context) override;
    bool load_averaged_pixel(Picture::picture* p, short column, short row, int radius,
                             uint32_t& pixel) override;
};

// Registers the service and the pyramid builder (once) and chooses the
// texture-map procedures.
void install(bool sse2);

} // namespace Zantiq::Orvella::Resample
