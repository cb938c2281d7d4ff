// JPEG through libjpeg: greyscale, YCbCr and CMYK pictures read as RGB;
// written as three-channel YCbCr at the options' quality and smoothing.
#include "formats/format_support.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace Zantiq::Orvella::Formats {

namespace {

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegFail(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings of damaged data end the read: a corrupt picture is refused, not
// opened half grey.
void jpegWarn(j_common_ptr info, int level) {
    if (level < 0) jpegFail(info);
}

} // namespace

ReadResult ReadJPEG(const uint8_t* data, size_t size, const ReadLimits& limits) {
    ReadResult result;
    std::vector<uint8_t> row;
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFail;
    errors.manager.emit_message = jpegWarn;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        result.picture = {};
        result.error = std::string("the JPEG file is damaged: ") + errors.message;
        return result;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    std::string error;
    if (!AllocatePicture(result.picture, info.image_width, info.image_height, 0, limits, "JPEG", error, false)) {
        jpeg_destroy_decompress(&info);
        return Refused(error);
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // Colour pictures decode straight into the RGBA rows (libjpeg-turbo's
    // extended colour spaces); CMYK goes through a row of its own.
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const int components = info.output_components;
    if (components != 4 || info.output_width != result.picture.width) {
        jpeg_destroy_decompress(&info);
        return Refused("the JPEG file's colour layout is not supported");
    }
    if (cmyk) row.resize(size_t(info.output_width) * 4);
    // Adobe's CMYK JPEGs store inverted ink values.
    const bool inverted = cmyk && info.saw_Adobe_marker;
    while (info.output_scanline < info.output_height) {
        const size_t y = info.output_scanline;
        uint8_t* to = result.picture.rgba.data() + y * info.output_width * 4;
        JSAMPROW rows[1] = {cmyk ? row.data() : to};
        jpeg_read_scanlines(&info, rows, 1);
        for (size_t x = 0; cmyk && x < info.output_width; ++x, to += 4) {
            const uint8_t* s = row.data() + x * 4;
            const unsigned k = inverted ? s[3] : 255 - s[3];
            for (int c = 0; c < 3; ++c) {
                const unsigned ink = inverted ? s[c] : 255 - s[c];
                to[c] = uint8_t((ink * k + 127) / 255);
            }
            to[3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    if (info.density_unit == 1 && info.X_density > 0) result.picture.resolution = info.X_density;
    if (info.density_unit == 2 && info.X_density > 0) result.picture.resolution = info.X_density * 2.54;
    jpeg_destroy_decompress(&info);
    result.ok = true;
    return result;
}

WriteResult WriteJPEG(const PictureDescription& picture, std::vector<uint8_t>& out, const WriteOptions& options) {
    WriteResult result;
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_compress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFail;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        out.clear();
        result.error = std::string("the JPEG file cannot be encoded: ") + errors.message;
        return result;
    }
    if (!FitsSides(picture, JPEG_MAX_DIMENSION, "JPEG", result)) return result;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = picture.width;
    info.image_height = picture.height;
    // The RGBA rows go in as they are; the encoder skips the fourth byte.
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    const int quality = std::clamp(int(options.jpegQuality * 100.0f + 0.5f), 1, 100);
    jpeg_set_quality(&info, quality, TRUE);
    info.smoothing_factor = std::clamp(int(options.jpegSmoothing * 100.0f + 0.5f), 0, 100);
    if (options.jpegProgressive) jpeg_simple_progression(&info);
    info.density_unit = 1;
    info.X_density = info.Y_density = UINT16(std::clamp(picture.resolution + 0.5, 1.0, 65535.0));
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {const_cast<uint8_t*>(picture.rgba.data()) + size_t(info.next_scanline) * picture.width * 4};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    out.assign(buffer, buffer + length);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    result.ok = true;
    return result;
}

} // namespace Zantiq::Orvella::Formats
