// The ready-made row callbacks that connect the streaming resampler to
// picture databases (a region of rows, colour or mask), to whole pictures
// and to in-memory image buffers, and the resizing of an image buffer in
// place with the bicubic resampler.
#pragma once

#include <cstdint>

#include "picture/database_handle.h"
#include "picture/picture_forward.h"
#include "platform/image/image_forward.h"

struct OpaqueDialogPtr;

namespace Zantiq::Orvella::Resample {

// A region of a picture database read or written row by row. The handle
// keeps the database alive while the record lives. A row that cannot be read
// or written sets `failed`; a failed write also stops the run.
struct resize_vars {
    Picture::picture_database database;
    int16_t row_count = 0; // rows read or written so far
    int16_t height = 0;
    int16_t width = 0;
    int16_t left = 0;
    int16_t top = 0;
    float progress_base = 0.0f; // progress already done before this run
    float progress_step = 0.0f; // progress one written row adds
    bool failed = false;
};

// A whole picture's colour plane, row by row from row 0.
struct resize_rec {
    Picture::picture* pic = nullptr;
    int16_t row_count = 0;
    bool failed = false;
};

// Rows of an image buffer, top to bottom.
struct ImageBufferIterator {
    Zantiq::Orvella::Platform::ImageBuffer* image = nullptr;
    uint64_t row_count = 0;
};

// Region rows; a read past the region's last row repeats that row. Writes
// report progress base + rows written * step.
short getscan(resize_vars* v, unsigned int* row);
short putscan(resize_vars* v, unsigned int* row);
// Mask rows: each mask byte travels in the top byte of a word.
short getmaskscan(resize_vars* v, unsigned int* row);
short putmaskscan(resize_vars* v, unsigned int* row);
short pfgetscan(resize_rec* r, unsigned int* row);
short pfputscan(resize_rec* r, unsigned int* row);
short ImageBufferResampleGetProc(ImageBufferIterator* it, unsigned int* row);
short ImageBufferResampleStoreProc(ImageBufferIterator* it, unsigned int* row);

// Scales the image so that its longer side becomes `longest`, keeping the
// aspect, when it is longer than that; true when it was small enough or was
// resampled, false (image unchanged) when it could not be or `longest` is 0.
bool Resample(Zantiq::Orvella::Platform::ImageBuffer& image, unsigned long longest);
// Resamples the image to exactly width by height; false (image unchanged)
// when it could not be.
bool Resample(Zantiq::Orvella::Platform::ImageBuffer& image, unsigned long width,
              unsigned long height);

// The update hook of a resize dialog: nothing to do.
void resize_update(OpaqueDialogPtr* dialog, short item);

} // namespace Zantiq::Orvella::Resample
