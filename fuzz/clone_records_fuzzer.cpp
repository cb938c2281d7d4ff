// The clone-source records of a document file: any bytes carved into a
// preference record and a run of embedded images (name, size, pixels), each
// handed to its reader with exactly the bytes it was given. A record the
// readers accept must be kept whole; anything they refuse must leave the
// document as it was.
#include "picture/clone_sources.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "rip/tile_manager.h"

#include "picture_fuzz_support.h"

#include <cstdint>
#include <cstdlib>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

// Takes `count` bytes from the front of the input; null when fewer are left.
const uint8_t* Take(const uint8_t*& data, size_t& size, size_t count) {
    if (count > size) return nullptr;
    const uint8_t* at = data;
    data += count;
    size -= count;
    return at;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Picture::canvas* doc = orvella_fuzz::SmallPicture();
    if (doc == nullptr) return 0;
    Picture::canvas::SetCanvasMainBuffer(doc);

    const uint8_t* length = Take(data, size, 1);
    if (length != nullptr) {
        const size_t n = *length % 16;
        if (const uint8_t* prefs = Take(data, size, n)) {
            const float before = doc->clone_prefs.tracing_weight;
            const Picture::clone_record_status status = read_clone_source_prefs(*doc, prefs, n);
            const float after = doc->clone_prefs.tracing_weight;
            if (status == Picture::clone_record_status::ok ? !(after >= 0.0f && after <= 1.0f)
                                                  : after != before)
                std::abort();
        }
    }
    for (;;) {
        const uint8_t* name_length = Take(data, size, 1);
        if (name_length == nullptr) break;
        const uint8_t* name = Take(data, size, *name_length);
        const uint8_t* dims = Take(data, size, 4);
        if (name == nullptr || dims == nullptr) break;
        const int height = int8_t(dims[0]), width = int8_t(dims[1]);
        const size_t count = size_t(dims[2]) << 8 | dims[3];
        const uint8_t* pixels = Take(data, size, count);
        if (pixels == nullptr) break;
        const size_t before = doc->clone_images.size();
        const Picture::clone_record_status status =
            read_clone_source_image(*doc, name, *name_length, height, width, pixels, count);
        const size_t expected = before + (status == Picture::clone_record_status::ok ? 1 : 0);
        if (doc->clone_images.size() != expected) std::abort();
        if (status == Picture::clone_record_status::ok) {
            const Picture::CloneSourceImage* added = doc->clone_images[before];
            if (added->height != height || added->width != width) std::abort();
            doc->clone_prefs.current_name = added->name;
        }
    }
    LoadCloneSourceList(*doc);
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    dispose_picture(doc);
    return 0;
}
