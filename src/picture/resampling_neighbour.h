// What the picture model asks of the picture sampling and resampling. The
// headless default does nothing and answers "none"; the neighbour registers
// its own (Registered<I>::set).
#pragma once

#include <cstdint>

#include "platform/core/registered.h"

namespace Zantiq::Orvella::Picture {

class picture;

// Picture sampling and resampling.
class IResampling {
public:
    virtual ~IResampling() = default;
    // Reads one source row into the buffer, or takes one destination row from it.
    using row_proc = void (*)(void* context, unsigned int* row);
    // Resamples a source_height x source_width image into dest_height x
    // dest_width, pulling and pushing rows in order; false when not done.
    virtual bool resizepic(int /*source_height*/, int /*source_width*/, int /*dest_height*/,
                           int /*dest_width*/, row_proc /*read_row*/, void* /*read_context*/,
                           row_proc /*write_row*/, void* /*write_context*/) {
        return false;
    }
    // The average of the pixels within a radius (16.16) around a point,
    // honouring the picture's pattern wrap; false when it can't be had.
    virtual bool load_averaged_pixel(picture*, short /*column*/, short /*row*/, int /*radius*/,
                                     uint32_t& /*pixel*/) {
        return false;
    }
};

} // namespace Zantiq::Orvella::Picture
