// PNG through libpng: every colour type and depth read as 8-bit RGBA;
// written as 8-bit RGB, or RGBA when the picture has transparency to keep.
#include "formats/format_support.h"

#include <csetjmp>
#include <png.h>

namespace Zantiq::Orvella::Formats {

namespace {

struct PngSource {
    ByteReader bytes;
    std::string error;
};

void pngRead(png_structp png, png_bytep to, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (!source->bytes.bytes(to, count)) png_error(png, "the PNG file is truncated");
}

void pngError(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text->empty()) *text = message;
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngWrite(png_structp png, png_bytep from, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), from, from + count);
}

void pngFlush(png_structp) {}

} // namespace

ReadResult ReadPNG(const uint8_t* data, size_t size, const ReadLimits& limits) {
    ReadResult result;
    PngSource source{ByteReader(data, size), {}};
    std::vector<png_bytep> rows;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source.error, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Refused("there is not enough memory to read the PNG file");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        result.picture = {};
        result.error = source.error.empty() ? "the PNG file is damaged" : "the PNG file is damaged: " + source.error;
        if (source.error.find("truncated") != std::string::npos) result.error = source.error;
        return result;
    }
    png_set_read_fn(png, &source, pngRead);
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_chunk_malloc_max(png, 64u << 20);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    std::string error;
    if (!AllocatePicture(result.picture, width, height, 0, limits, "PNG", error, false)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Refused(error);
    }
    const int colorType = png_get_color_type(png, info);
    png_set_expand(png);
    // 16-bit samples rounded to 8 bits (not cut to their high byte).
    png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected row layout");
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = result.picture.rgba.data() + size_t(y) * width * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_uint_32 xRes = 0, yRes = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xRes, &yRes, &unit) && unit == PNG_RESOLUTION_METER && xRes > 0)
        result.picture.resolution = xRes * 0.0254;
    png_destroy_read_struct(&png, &info, nullptr);
    NoteAlpha(result.picture);
    result.ok = true;
    return result;
}

WriteResult WritePNG(const PictureDescription& picture, std::vector<uint8_t>& out, const WriteOptions& options) {
    WriteResult result;
    const bool alpha = options.saveAlpha && picture.hasAlpha;
    std::vector<uint8_t> rgb;
    std::vector<png_bytep> rows(picture.height);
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
        out.clear();
        result.error = "the PNG file cannot be encoded: " + error;
        return result;
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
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
    png_write_info(png, info);
    const uint8_t* base = picture.rgba.data();
    size_t stride = size_t(picture.width) * 4;
    if (!alpha) {
        rgb = RgbRows(picture);
        base = rgb.data();
        stride = size_t(picture.width) * 3;
    }
    for (uint32_t y = 0; y < picture.height; ++y) rows[y] = const_cast<png_bytep>(base + y * stride);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    result.ok = true;
    return result;
}

} // namespace Zantiq::Orvella::Formats
