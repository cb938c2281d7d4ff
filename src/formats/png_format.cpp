// PNG through libpng: every colour type and depth read as 8-bit RGBA;
// written as 8-bit RGB, or RGBA when the picture has transparency to keep.
#include "formats/format_support.h"
#include "platform/linux/lnx_image_io.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <png.h>

namespace Zantiq::Orvella::Formats {

namespace {

struct PngSource {
    KvoPngFeed bytes;
    std::string error;
    // Whether the rows' taker stopped the reading.
    bool stopped = false;
    // Why libpng left out the colour profile the file carries, if it did.
    std::string profileRefusal;
};

void pngRead(png_structp png, png_bytep to, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    switch (source->bytes.read(to, count)) {
    case KvoPngFeed::Read::Done: return;
    case KvoPngFeed::Read::Ended: png_error(png, "the PNG file is truncated");
    case KvoPngFeed::Read::TooMuchImageData: png_error(png, "its image data goes on past its rows");
    }
}

void pngError(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text->empty()) *text = message;
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// libpng leaves out a damaged colour profile, or one of another colour space
// than the picture's, with a warning that names its chunk; the first such
// word is kept for the person opening the file.
void pngReadWarning(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source != nullptr && source->profileRefusal.empty() && std::strncmp(message, "iCCP", 4) == 0)
        source->profileRefusal = message;
}

void pngWrite(png_structp png, png_bytep from, png_size_t count) {
    auto* out = static_cast<ByteSink*>(png_get_io_ptr(png));
    if (!out->append(from, count)) png_error(png, "the file cannot be written");
}

void pngFlush(png_structp) {}

// libpng knows the 3,144-byte "sRGB IEC61966-2.1" profile of 1998, embedded in
// countless pictures, as "known incorrect": with its sRGB check on it drops
// that profile when reading and refuses to write it. A picture's profile is
// carried as it came, so the check is off both ways; the profile's size,
// header and tags are still checked.
void pngCarryAnyProfile(png_structp png) {
#if defined(PNG_SKIP_sRGB_CHECK_PROFILE) && defined(PNG_SET_OPTION_SUPPORTED)
    png_set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
#endif
}

} // namespace

// A PNG file starts with its eight-byte signature.
bool SniffPNG(const uint8_t* head, size_t size, const uint8_t*, size_t) {
    return StartsWith(head, size, "\x89PNG\r\n\x1a\n", 8);
}

ReadResult ReadPNG(const uint8_t* data, size_t size, const ReadLimits& limits) {
    ReadResult result;
    PngSource source{KvoPngFeed(data, size), {}, false, {}};
    // Made before the jump point below, so that an error's jump leaves it whole.
    std::optional<RowsInOrder> rows;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source.error, pngError, pngReadWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Refused("there is not enough memory to read the PNG file");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        result.picture = {};
        result.error = source.error.empty() ? "the PNG file is damaged" : "the PNG file is damaged: " + source.error;
        if (source.error.find("truncated") != std::string::npos || source.stopped) result.error = source.error;
        return result;
    }
    png_set_read_fn(png, &source, pngRead);
    pngCarryAnyProfile(png);
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_chunk_malloc_max(png, 64u << 20);
    // Text and profiles are never read, so that no deflated chunk before the
    // image data costs what it inflates to.
    KvoPngSkipAncillaryChunks(png, true);
    // The colour profile is kept; libpng bounds what it inflates to by the
    // chunk limit above.
    static const png_byte kProfile[] = {'i', 'C', 'C', 'P', '\0'};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kProfile, 1);
    png_read_info(png, info);
    {
        png_charp profileName = nullptr;
        int compression = 0;
        png_bytep profile = nullptr;
        png_uint_32 profileBytes = 0;
        if (png_get_iCCP(png, info, &profileName, &compression, &profile, &profileBytes) && profile &&
            profileBytes > 0)
            result.picture.iccProfile.assign(profile, profile + profileBytes);
        else if (!source.profileRefusal.empty())
            result.picture.notes.push_back("its colour profile cannot be used and was left out (" +
                                           source.profileRefusal + ")");
    }
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // Interlaced rows come in passes over the whole picture, so it is held
    // whole; other pictures are handed over a band at a time when asked.
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    const uint32_t bandRows = interlaced ? 0 : BandRows(limits);
    std::string error;
    if (!CheckPictureHolding(width, height, bandRows, 0, limits, "PNG", error)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Refused(error);
    }
    // A file too short to hold the rows it declares is refused before any is decoded.
    const size_t storedRow = png_get_rowbytes(png, info) + 1;
    if (!source.bytes.canHold(storedRow, height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Refused(Truncated("PNG"));
    }
    result.picture.width = width;
    result.picture.height = height;
    const int colorType = png_get_color_type(png, info);
    png_set_expand(png);
    // 16-bit samples rounded to 8 bits (not cut to their high byte).
    png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t stride = size_t(width) * 4;
    if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row layout");
    // A file that declares a large picture but holds few rows costs those
    // rows: the first pass takes memory as its rows arrive (a band, or the
    // whole picture once the first row has decoded); later passes of an
    // interlaced picture fill in the picture held whole.
    rows.emplace(result.picture, limits, bandRows);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) {
            source.bytes.startRow(storedRow);
            if (pass > 0) {
                png_read_row(png, result.picture.rgba.data() + size_t(y) * stride, nullptr);
                continue;
            }
            png_read_row(png, rows->row(y), nullptr);
            if (!rows->finish(y)) {
                source.stopped = true;
                source.error = "the picture's pixels could not be kept";
                png_error(png, "stopped");
            }
        }
    png_read_end(png, nullptr);
    png_uint_32 xRes = 0, yRes = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xRes, &yRes, &unit) && unit == PNG_RESOLUTION_METER && xRes > 0)
        result.picture.resolution = xRes * 0.0254;
    png_destroy_read_struct(&png, &info, nullptr);
    if (bandRows == 0) NoteAlpha(result.picture);
    result.ok = true;
    return result;
}

WriteResult WritePNG(const PictureDescription& picture, std::vector<uint8_t>& out, const WriteOptions& options) {
    return WriteIntoVector(out, [&](ByteSink& sink) { return WritePNG(picture, sink, options); });
}

WriteResult WritePNG(const PictureDescription& picture, ByteSink& out, const WriteOptions& options) {
    WriteResult result;
    // Held in memory, not in a register, across the encoder's error jump.
    const volatile bool alpha = options.saveAlpha && picture.hasAlpha;
    std::vector<uint8_t> rgb, band;
    std::string error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        result.error = "there is not enough memory to write the PNG file";
        return result;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        result.error = "the PNG file cannot be encoded: " + error;
        return result;
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    pngCarryAnyProfile(png);
    // One filter for every row and zlib's level 3: a painted picture of
    // 4000 x 3000 saves about three times as fast as with libpng's defaults
    // (all five filters tried on each row, level 6), for a file about 1%
    // larger.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, picture.width, picture.height, 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const auto perMeter = png_uint_32(picture.resolution / 0.0254 + 0.5);
    png_set_pHYs(png, info, perMeter, perMeter, PNG_RESOLUTION_METER);
    if (!picture.iccProfile.empty() && picture.iccProfile.size() <= 0x7FFFFFFFu) {
        // libpng reads some profiles that it refuses to write (one of a class
        // it does not know, say), and would fail the whole file for them: such
        // a profile is written as it came, and one it cannot store is left out.
        png_set_benign_errors(png, 1);
        png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, picture.iccProfile.data(),
                     png_uint_32(picture.iccProfile.size()));
    }
    png_write_info(png, info);
    // Without alpha each row is written from a row of RGB bytes, so that the
    // picture is never held a second time; rows asked for come a band at a
    // time.
    const size_t stride = size_t(picture.width) * 4;
    const bool banded = options.giveRows && picture.rgba.empty();
    const uint32_t bandRows = banded ? std::max<uint32_t>(options.bandRows, 1) : picture.height;
    if (banded) band.resize(stride * std::min(bandRows, picture.height));
    if (!alpha) rgb.resize(size_t(picture.width) * 3);
    for (uint32_t y = 0; y < picture.height; ++y) {
        if (banded && y % bandRows == 0 &&
            !options.giveRows(y, std::min(bandRows, picture.height - y), band.data())) {
            error = "the picture's pixels could not be had";
            png_error(png, "stopped");
        }
        const uint8_t* from =
            banded ? band.data() + (y % bandRows) * stride : picture.rgba.data() + y * stride;
        if (alpha) {
            png_write_row(png, const_cast<png_bytep>(from));
            continue;
        }
        uint8_t* to = rgb.data();
        for (uint32_t x = 0; x < picture.width; ++x, from += 4, to += 3) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
        png_write_row(png, rgb.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    result.ok = true;
    return result;
}

} // namespace Zantiq::Orvella::Formats
