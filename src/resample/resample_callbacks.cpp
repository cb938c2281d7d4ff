/*
 * Feeds rows to the streaming resampler and takes its rows back, with a pair of callbacks for each
 * kind of storage: a database region in colour or mask, a picture's colour plane, and an image
 * buffer. The row counter in each record is the only position kept, so rows pass strictly top to
 * bottom and a pass needs a record that starts at zero. A failed database read doesn't stop the
 * run, so callers must check `failed` as well as the result.
 */
#include "resample/resample_callbacks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "picture/picture.h"
#include "platform/image/image_buffer.h"
#include "resample/resizepic.h"
#include "resources/progress.h"
#include "rip/picture_database.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Resample {
namespace {

// Mask bytes travel in the top byte of each word.
constexpr int kMaskByteInTop = 3;

void report_progress(const resize_vars* v) {
    (void)wk_fraction(v->progress_base + float(v->row_count) * v->progress_step, false);
}

// Counts a written row and reports progress; a failed write marks the run
// failed and stops it (1).
short finish_put_row(resize_vars* v, bool written) {
    // Counted before the report, so with base 0.5 and step 0.01 the first row reports 0.51. A
    // failed row is counted and reported too.
    ++v->row_count;
    report_progress(v);
    if (!written) {
        v->failed = true;
        return 1;
    }
    return 0;
}

// The resampler's sides are 16-bit.
bool fits_resampler(unsigned long side) { return side >= 1 && side <= 32767; }

} // namespace

short getscan(resize_vars* v, unsigned int* row) {
    const int last = v->top + v->height - 1;
    // With top 10 and height 5 the rows run from 10 to 14, and a seventh read (row_count 6) gets
    // row 14 again.
    const int y = std::min(v->top + int(v->row_count), last);
    if (v->database.get() == nullptr ||
        v->database->pb_get(short(y), v->left, v->width, row) != RIP::PixelStatus::done) {
        // The filter would otherwise take in whatever the buffer held before. The lower bound of 0
        // keeps the range from ending before its start when the width is negative.
        std::fill(row, row + std::max<int>(v->width, 0), 0u);
        v->failed = true;
    }
    ++v->row_count;
    return 0;
}

short putscan(resize_vars* v, unsigned int* row) {
    // Not clamped as reads are: an extra row would overwrite the region's last one.
    const int y = v->top + v->row_count;
    const bool written = v->database.get() != nullptr &&
                         v->database->pb_put(short(y), v->left, v->width, row) == RIP::PixelStatus::done;
    return finish_put_row(v, written);
}

short getmaskscan(resize_vars* v, unsigned int* row) {
    // Clamped like colour rows: a read past the region stays inside it.
    const int y = std::min(v->top + int(v->row_count), v->top + v->height - 1);
    if (v->database.get() == nullptr ||
        v->database->pb_get_mask(short(y), v->left, v->width, row, kMaskByteInTop, false) !=
            RIP::PixelStatus::done) {
        std::fill(row, row + std::max<int>(v->width, 0), 0u);
        v->failed = true;
    }
    ++v->row_count;
    return 0;
}

short putmaskscan(resize_vars* v, unsigned int* row) {
    const int y = v->top + v->row_count;
    const bool written =
        v->database.get() != nullptr &&
        v->database->pb_put_mask(short(y), v->left, v->width, row, kMaskByteInTop, false) ==
            RIP::PixelStatus::done;
    return finish_put_row(v, written);
}

short pfgetscan(resize_rec* r, unsigned int* row) {
    RIP::IPictureDatabase* db = r->pic ? r->pic->pixel_db.get() : nullptr;
    if (db == nullptr || db->pb_get(r->row_count, 0, r->pic->width, row) != RIP::PixelStatus::done) {
        // The row's length comes from the picture, so without one there is no length to clear.
        if (r->pic) std::fill(row, row + std::max<int>(r->pic->width, 0), 0u);
        r->failed = true;
    }
    ++r->row_count;
    return 0;
}

short pfputscan(resize_rec* r, unsigned int* row) {
    RIP::IPictureDatabase* db = r->pic ? r->pic->pixel_db.get() : nullptr;
    // db is non-null only when r->pic is, so the width is read after that test.
    const bool written = db != nullptr && db->pb_put(r->row_count, 0, r->pic->width, row) == RIP::PixelStatus::done;
    ++r->row_count;
    if (!written) {
        r->failed = true;
        return 1;
    }
    return 0;
}

short ImageBufferResampleGetProc(ImageBufferIterator* it, unsigned int* row) {
    const auto& image = *it->image;
    // Needs a height of at least 1, since 0 - 1 would wrap to a huge unsigned row; Resample checks
    // this before the run.
    const uint64_t y = std::min<uint64_t>(it->row_count, image.height - 1);
    std::memcpy(row, image.getPixels() + y * image.width, image.width * sizeof(unsigned int));
    ++it->row_count;
    return 0;
}

short ImageBufferResampleStoreProc(ImageBufferIterator* it, unsigned int* row) {
    Zantiq::Orvella::Platform::PixelBuffer view = it->image->accessPixels();
    // Rows beyond the buffer are dropped but still counted.
    if (it->row_count < view.height && view.pixels != nullptr)
        std::memcpy(view.pixels + it->row_count * view.width, row, view.width * sizeof(unsigned int));
    ++it->row_count;
    return 0;
}

bool Resample(Zantiq::Orvella::Platform::ImageBuffer& image, unsigned long longest) {
    const unsigned long m = std::max(image.width, image.height);
    if (longest >= m) return true;
    if (longest == 0) return false; // no image is zero pixels long
    // 4000 x 3000 with longest 1000 gives 0.25, so 1000 x 750.
    const double ratio = double(longest) / double(m);
    // A very thin image keeps at least one pixel across.
    const auto side = [ratio](unsigned long s) {
        return std::max(1ul, static_cast<unsigned long>(std::trunc(double(s) * ratio)));
    };
    return Resample(image, side(image.width), side(image.height));
}

bool Resample(Zantiq::Orvella::Platform::ImageBuffer& image, unsigned long width,
              unsigned long height) {
    if (image.getPixels() == nullptr || !fits_resampler(image.width) ||
        !fits_resampler(image.height) || !fits_resampler(width) || !fits_resampler(height))
        return false;
    // The rows go to a second buffer that is swapped in only after the whole run succeeds, so a
    // failure leaves the image as it was.
    Zantiq::Orvella::Platform::ImageBuffer resized;
    resized.makeBlankPicture(width, height);
    if (resized.getPixels() == nullptr) return false;
    ImageBufferIterator from{&image, 0};
    ImageBufferIterator to{&resized, 0};
    // resizepic takes height before width for both sizes, the reverse of this method's own order.
    const short result = resizepic(
        true, int(image.height), int(image.width), int(height), int(width),
        [](void* c, void* row) {
            return ImageBufferResampleGetProc(static_cast<ImageBufferIterator*>(c),
                                              static_cast<unsigned int*>(row));
        },
        &from,
        [](void* c, void* row) {
            return ImageBufferResampleStoreProc(static_cast<ImageBufferIterator*>(c),
                                                static_cast<unsigned int*>(row));
        },
        &to, false, RIP::tile_data_pixels, 0.0, 0.0);
    if (result != kResizeDone) return false;
    image.swap(resized);
    return true;
}

void resize_update(OpaqueDialogPtr*, short) {}

} // namespace Zantiq::Orvella::Resample
