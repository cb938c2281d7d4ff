/*
 * Loads a picture from disk into a fresh canvas by one of two routes. The file type found for the
 * path decides: the native type goes through the buffer reader, anything else through
 * ReadPictureFile, which hands its results back through two callbacks. makeRoom creates the canvas
 * once the size is known, and takeRows then flattens each band of rows onto white and stores it.
 * Both callbacks share the canvas and its size, so rows are refused until room has been made.
 */
#include "palettes/picture_file_canvas.h"

#include <cstdint>
#include <vector>

#include "fileio/open_dispatch.h"
#include "fileio/riff_document.h"
#include "formats/foreign_files.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "platform/strings/kvo_string.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Palettes {

Picture::canvas* ReadPictureCanvas(const std::string& path, std::string& why) {
    std::string error;
    const FileIO::FileType* type = FileIO::file_type_of(path, error);
    if (type != nullptr && type->number == FileIO::kNativeFileType) {
        FileIO::OpenOutcome opened = FileIO::open_and_read_buffer(path, FileIO::OpenRequest{false, false, false, nullptr});
        if (opened.document == nullptr) why = opened.error;
        return opened.document;
    }
    Picture::canvas* document = nullptr;
    uint32_t width = 0, height = 0;
    Formats::ReadLimits limits;
    limits.maxSide = Picture::kMaxDocumentSide;
    limits.makeRoom = [&](uint64_t w, uint64_t h, uint64_t) {
        // The sides are checked as 64-bit values before they are narrowed to short, and a second
        // request is refused, so one canvas exists per read.
        if (document != nullptr || w < 1 || h < 1 || w > uint64_t(Picture::kMaxDocumentSide) || h > uint64_t(Picture::kMaxDocumentSide))
            return false;
        TKvoStringUTF8 name;
        name.FromUTF8(path.c_str());
        document = Picture::make_picture(short(h), short(w), name, 0x00FFFFFFu, false, false);
        width = uint32_t(w), height = uint32_t(h);
        return document != nullptr;
    };
    std::vector<unsigned int> words;
    limits.takeRows = [&](uint32_t top, uint32_t rows, uint32_t w, const uint8_t* rgba) {
        // Testing top first keeps height - top from wrapping below zero.
        if (document == nullptr || w != width || top > height || rows > height - top) return false;
        words.resize(size_t(rows) * width);
        for (unsigned int& word : words) {
            // The added 127 rounds to nearest: channel 200 at alpha 128 gives 58112 / 255, stored
            // as 227.
            const unsigned a = rgba[3];
            unsigned c[3];
            // Transparent parts lie over white paper.
            for (int k = 0; k < 3; ++k) c[k] = (rgba[k] * a + 255 * (255 - a) + 127) / 255;
            word = c[0] << 16 | c[1] << 8 | c[2];
            rgba += 4;
        }
        return tile_store::put_rows(document->pixel_db.get(), int(top), 0, int(rows), int(width), words.data());
    };
    const Formats::ReadResult read = Formats::ReadPictureFile(path, limits);
    if (!read.ok) {
        // The read can fail after makeRoom succeeded, so the half-filled canvas is disposed of
        // here.
        if (document != nullptr) FileIO::dispose_document(document);
        why = path + " cannot be opened: " + (read.error.empty() ? "it is no picture this program reads" : read.error);
        return nullptr;
    }
    if (document == nullptr) why = path + " holds no pixels";
    return document;
}

} // namespace Zantiq::Orvella::Palettes
