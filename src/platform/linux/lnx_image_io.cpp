// PNG and JPEG decoding and encoding for the image services stand-in, and the
// rules of reading those files that the document readers share. libpng and
// libjpeg report errors by longjmp: each codec call runs in a function of its
// own that keeps only plain data between setjmp and the library calls, frees
// everything it took on the error path, and reports failure.
#include "platform/linux/lnx_image_io.h"

#include "platform/core/registered.h"
#include "platform/linux/lnx_quartz_internal.h"
#include "platform/linux/lnx_replace_file.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <zlib.h>

const char* const kUTTypePNG = "public.png";
const char* const kUTTypeJPEG = "public.jpeg";

namespace {

void FreeDecodedPixels(void*, const void* data, size_t) { std::free(const_cast<void*>(data)); }

// Wraps decoded RGBA or RGBX rows (malloc'd, width x 4 bytes each) as an
// image that frees them; frees them itself when no image can be made.
CGImageRef MakeDecodedImage(unsigned char* pixels, size_t width, size_t height, bool alpha, bool interpolate) {
    CGDataProviderRef provider =
        CGDataProviderCreateWithData(nullptr, pixels, width * height * 4, FreeDecodedPixels);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(width, height, 8, 32, width * 4, space,
                                     alpha ? kCGImageAlphaLast : kCGImageAlphaNoneSkipLast, provider, nullptr,
                                     interpolate, kCGRenderingIntentDefault);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
    return image;
}

bool SizeAcceptable(size_t width, size_t height) {
    return width > 0 && height > 0 && width <= kKvoMaxDecodedSide && height <= kKvoMaxDecodedSide &&
           width * height <= kKvoMaxDecodedPixels;
}

// Whether width x height pixels of 4 bytes, and `otherBytes` the decoder
// holds beside them, fit the caller's budget (sides already acceptable, so
// the product cannot overflow).
bool WithinBudget(size_t width, size_t height, size_t mostBytes, uint64_t otherBytes = 0) {
    return width * height <= mostBytes / 4 && otherBytes <= mostBytes - width * height * 4;
}

// Declared pixels this many times the file's size, and above a floor, have
// their image data inflated once, unkept, before the pixels are allocated: a
// file whose data ends early (or is damaged) is then refused having held a
// scratch buffer, not its whole declared block.
constexpr size_t kCheckedInflation = 64;
constexpr size_t kCheckedFloorBytes = size_t(16) << 20;

// ---- PNG

// Allocates the decoded pixels; whatever it returns is released with std::free.
using PixelAllocator = void* (*)(size_t);

void* PlainAllocate(size_t bytes) { return std::malloc(bytes); }

struct PngDecoded {
    PixelAllocator allocate = PlainAllocate;
    // Most bytes the decoded pixels may take; a larger declared size is refused.
    size_t mostBytes = kKvoMostDecodedBytes;
    unsigned char* pixels = nullptr;
    png_bytep* rows = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool alpha = false;
    // Applied to the rows of a picture with alpha as each is done (the last
    // pass of an interlaced one), while the row is still in the cache.
    void (*finishRow)(unsigned char* row, size_t count, uint32_t color) = nullptr;
    uint32_t color = 0;
};

void PngRead(png_structp png, png_bytep out, png_size_t count) {
    KvoPngFeed* source = static_cast<KvoPngFeed*>(png_get_io_ptr(png));
    if (source->read(out, count) != KvoPngFeed::Read::Done) png_error(png, "truncated or too much image data");
}

void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Bytes the image data inflates to: the stored rows of every pass, a filter
// byte each. Asked after png_read_info, before any transformation is set.
uint64_t StoredImageBytes(png_structp png, png_infop info) {
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (png_get_interlace_type(png, info) == PNG_INTERLACE_NONE)
        return uint64_t(png_get_rowbytes(png, info) + 1) * height;
    const unsigned bits = unsigned(png_get_bit_depth(png, info)) * png_get_channels(png, info);
    uint64_t bytes = 0;
    for (int pass = 0; pass < 7; ++pass) {
        const png_uint_32 columns = PNG_PASS_COLS(width, pass), rows = PNG_PASS_ROWS(height, pass);
        if (columns > 0 && rows > 0) bytes += ((uint64_t(columns) * bits + 7) / 8 + 1) * rows;
    }
    return bytes;
}

// A read struct with its info struct; false (nothing kept) when either
// cannot be made.
bool CreatePngReader(png_structp& png, png_infop& info) {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return false;
    info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    return true;
}

// Decodes into out (malloc'd pixels, 4 bytes per pixel); false on any error.
// Everything it allocates is reached through out, so the error path frees it.
bool DecodePng(KvoPngFeed* source, PngDecoded* out) {
    png_structp png = nullptr;
    png_infop info = nullptr;
    if (!CreatePngReader(png, info)) return false;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(out->rows);
        std::free(out->pixels);
        out->rows = nullptr;
        out->pixels = nullptr;
        return false;
    }
    png_set_read_fn(png, source, PngRead);
    png_set_user_limits(png, kKvoMaxDecodedSide, kKvoMaxDecodedSide);
    KvoPngSkipAncillaryChunks(png, false);
    png_read_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    if (!SizeAcceptable(out->width, out->height) || !WithinBudget(out->width, out->height, out->mostBytes))
        png_error(png, "size");
    const size_t storedRow = png_get_rowbytes(png, info) + 1;
    if (!source->canHold(storedRow, out->height)) png_error(png, "size");
    const uint64_t declared = uint64_t(out->width) * out->height * 4;
    if (declared > kCheckedFloorBytes && declared / kCheckedInflation > source->size() &&
        !source->imageDataHolds(StoredImageBytes(png, info)))
        png_error(png, "truncated");
    const int colorType = png_get_color_type(png, info);
    out->alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);
    png_set_scale_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    if (!out->alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != (size_t)out->width * 4) png_error(png, "layout");
    out->pixels = static_cast<unsigned char*>(out->allocate((size_t)out->width * out->height * 4));
    out->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * out->height));
    if (!out->pixels || !out->rows) png_error(png, "memory");
    // Decoded into small pages faulted in one by one, a 4096 x 4096 picture took 16,384 page
    // faults, about a twelfth of its decoding time.
    kvo_quartz::MakeBlockPresent(out->pixels, (size_t)out->width * out->height * 4);
    for (png_uint_32 y = 0; y < out->height; ++y) out->rows[y] = out->pixels + (size_t)y * out->width * 4;
    const bool finish = out->alpha && out->finishRow != nullptr;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < out->height; ++y) {
            source->startRow(storedRow);
            png_read_row(png, out->rows[y], nullptr);
            if (finish && pass == passes - 1) out->finishRow(out->rows[y], out->width, out->color);
        }
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(out->rows);
    out->rows = nullptr;
    return true;
}

// The header's size only; no limit on the sides, so that an oversized
// picture is recognised as one.
bool ReadPngHeader(KvoPngFeed* source, png_uint_32* width, png_uint_32* height) {
    png_structp png = nullptr;
    png_infop info = nullptr;
    if (!CreatePngReader(png, info)) return false;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, source, PngRead);
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    KvoPngSkipAncillaryChunks(png, false);
    png_read_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

size_t OpaqueRun(const unsigned char* p, size_t count);

struct PngSink {
    unsigned char* data = nullptr;
    size_t size = 0;
    size_t capacity = 0;
};

void PngWrite(png_structp png, png_bytep bytes, png_size_t count) {
    PngSink* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (count > sink->capacity - sink->size) {
        size_t capacity = sink->capacity ? sink->capacity : 65536;
        while (capacity - sink->size < count) {
            if (capacity > SIZE_MAX / 2) png_error(png, "memory");
            capacity *= 2;
        }
        unsigned char* grown = static_cast<unsigned char*>(std::realloc(sink->data, capacity));
        if (!grown) png_error(png, "memory");
        sink->data = grown;
        sink->capacity = capacity;
    }
    std::memcpy(sink->data + sink->size, bytes, count);
    sink->size += count;
}

void PngFlush(png_structp) {}

// One image row as RGBA (alpha) or RGB bytes, colours unpremultiplied.
void ConvertRow(CGImageRef image, const kvo_quartz::PixelLayout& layout, size_t y, bool alpha, unsigned char* out) {
    const unsigned char* p = KvoImageGetBytes(image) + y * CGImageGetBytesPerRow(image);
    const size_t width = CGImageGetWidth(image);
    for (size_t x = 0; x < width; ++x, p += 4) {
        unsigned char r = p[layout.red], g = p[layout.green], b = p[layout.blue];
        const unsigned char a = layout.alpha >= 0 ? p[layout.alpha] : 255;
        if (layout.alpha >= 0 && layout.premultiplied && a < 255) {
            if (a == 0) {
                r = g = b = 0;
            } else {
                r = (unsigned char)std::min(255, (r * 255 + a / 2) / a);
                g = (unsigned char)std::min(255, (g * 255 + a / 2) / a);
                b = (unsigned char)std::min(255, (b * 255 + a / 2) / a);
            }
        }
        *out++ = r;
        *out++ = g;
        *out++ = b;
        if (alpha) *out++ = a;
    }
}

// Encodes the image as PNG into sink; false on any error.
bool EncodePng(CGImageRef image, PngSink* sink, unsigned char* volatile* row) {
    kvo_quartz::PixelLayout layout;
    if (!kvo_quartz::LayoutFor(CGImageGetBitmapInfo(image), layout)) return false;
    const bool alpha = layout.alpha >= 0;
    const size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, PngWrite, PngFlush);
    // zlib's default level with the Paeth filter on every row: smaller and
    // quicker than trying every filter per row on painted and grainy images.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    *row = static_cast<unsigned char*>(std::malloc(width * 4));
    if (!*row) png_error(png, "memory");
    // Rows already in PNG's byte order (red, green, blue, alpha, colours
    // not premultiplied, or premultiplied but opaque) go to the encoder as
    // they lie; the others are converted first.
    const bool rgbaOrder = alpha && layout.red == 0 && layout.green == 1 && layout.blue == 2 && layout.alpha == 3;
    for (size_t y = 0; y < height; ++y) {
        const unsigned char* source = KvoImageGetBytes(image) + y * CGImageGetBytesPerRow(image);
        bool asItLies = rgbaOrder && !layout.premultiplied;
        if (rgbaOrder && layout.premultiplied) asItLies = OpaqueRun(source, width) == width;
        if (asItLies) {
            png_write_row(png, const_cast<png_bytep>(source));
            continue;
        }
        ConvertRow(image, layout, y, alpha, *row);
        png_write_row(png, *row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// ---- JPEG

struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }

// Warnings (level -1) mean damaged or truncated data: the decoder would go on
// with made-up pixels, so they end decoding as errors do.
void JpegEmitMessage(j_common_ptr info, int level) {
    if (level < 0) std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void JpegOutputMessage(j_common_ptr) {}

struct JpegDecoded {
    PixelAllocator allocate = PlainAllocate;
    size_t mostBytes = kKvoMostDecodedBytes;
    // A CMYK picture's conversion (none: the plain one).
    KvoCmykConversion::Rows inks;
    unsigned char* pixels = nullptr;
    JDIMENSION width = 0;
    JDIMENSION height = 0;
};

// Routes the decoder's errors to errors.jump and keeps its messages quiet.
void UseJpegErrors(jpeg_decompress_struct& info, JpegErrors& errors) {
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegErrorExit;
    errors.manager.emit_message = JpegEmitMessage;
    errors.manager.output_message = JpegOutputMessage;
}

bool DecodeJpeg(const unsigned char* data, size_t size, JpegDecoded* out) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    UseJpegErrors(info, errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(out->pixels);
        out->pixels = nullptr;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, (unsigned long)size);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) ERREXIT(&info, JERR_NO_IMAGE);
    out->width = info.image_width;
    out->height = info.image_height;
    // A progressive picture's coefficients are held until its last scan.
    if (!SizeAcceptable(out->width, out->height) ||
        !WithinBudget(out->width, out->height, out->mostBytes, KvoJpegScanBufferBytes(&info)))
        ERREXIT(&info, JERR_IMAGE_TOO_BIG);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // A CMYK picture's inks go through the program's conversion for its profile (the one a
    // document opened from the file takes), else the plain one.
    if (cmyk) {
        std::vector<uint8_t> icc;
        JOCTET* profile = nullptr;
        unsigned int profileBytes = 0;
        if (jpeg_read_icc_profile(&info, &profile, &profileBytes) && profile != nullptr)
            icc.assign(profile, profile + profileBytes);
        std::free(profile);
        out->inks = Registered<KvoCmykConversion>::get().rowsFor(icc);
    }
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBX;
    jpeg_start_decompress(&info);
    if (info.output_width != out->width || info.output_height != out->height || info.output_components != 4)
        ERREXIT(&info, JERR_BAD_LENGTH);
    out->pixels = static_cast<unsigned char*>(out->allocate((size_t)out->width * out->height * 4));
    if (!out->pixels) ERREXIT(&info, JERR_OUT_OF_MEMORY);
    // Decoded into small pages faulted in one by one, a 4096 x 4096 picture took 16,384 page
    // faults, about a twelfth of its decoding time.
    kvo_quartz::MakeBlockPresent(out->pixels, (size_t)out->width * out->height * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->pixels + (size_t)info.output_scanline * out->width * 4;
        if (jpeg_read_scanlines(&info, &row, 1) != 1) ERREXIT(&info, JERR_INPUT_EOF);
        if (cmyk && out->inks) {
            KvoJpegSamplesToInks(row, out->width, row);
            out->inks(row, out->width, row);
            for (size_t x = 0; x < out->width; ++x) row[x * 4 + 3] = 255;
        } else if (cmyk) {
            KvoJpegCmykToRgba(row, out->width);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool ReadJpegHeader(const unsigned char* data, size_t size, JDIMENSION* width, JDIMENSION* height) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    UseJpegErrors(info, errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, (unsigned long)size);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) ERREXIT(&info, JERR_NO_IMAGE);
    *width = info.image_width;
    *height = info.image_height;
    jpeg_destroy_decompress(&info);
    return true;
}

// A growable memory destination whose buffer stays reachable (and freeable)
// whichever way encoding ends.
struct JpegSink {
    jpeg_destination_mgr manager;
    unsigned char* data = nullptr;
    size_t capacity = 0;
    size_t size = 0;
};

void JpegInitDestination(j_compress_ptr info) {
    JpegSink* sink = reinterpret_cast<JpegSink*>(info->dest);
    sink->capacity = 65536;
    sink->data = static_cast<unsigned char*>(std::malloc(sink->capacity));
    if (!sink->data) ERREXIT(info, JERR_OUT_OF_MEMORY);
    sink->manager.next_output_byte = sink->data;
    sink->manager.free_in_buffer = sink->capacity;
}

boolean JpegEmptyOutputBuffer(j_compress_ptr info) {
    JpegSink* sink = reinterpret_cast<JpegSink*>(info->dest);
    if (sink->capacity > SIZE_MAX / 2) ERREXIT(info, JERR_OUT_OF_MEMORY);
    unsigned char* grown = static_cast<unsigned char*>(std::realloc(sink->data, sink->capacity * 2));
    if (!grown) ERREXIT(info, JERR_OUT_OF_MEMORY);
    sink->data = grown;
    sink->manager.next_output_byte = grown + sink->capacity;
    sink->manager.free_in_buffer = sink->capacity;
    sink->capacity *= 2;
    return TRUE;
}

void JpegTermDestination(j_compress_ptr info) {
    JpegSink* sink = reinterpret_cast<JpegSink*>(info->dest);
    sink->size = sink->capacity - sink->manager.free_in_buffer;
}

bool EncodeJpeg(CGImageRef image, JpegSink* sink, unsigned char* volatile* row) {
    kvo_quartz::PixelLayout layout;
    if (!kvo_quartz::LayoutFor(CGImageGetBitmapInfo(image), layout)) return false;
    const size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    if (width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) return false;
    jpeg_compress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegErrorExit;
    errors.manager.output_message = JpegOutputMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    sink->manager.init_destination = JpegInitDestination;
    sink->manager.empty_output_buffer = JpegEmptyOutputBuffer;
    sink->manager.term_destination = JpegTermDestination;
    info.dest = &sink->manager;
    info.image_width = (JDIMENSION)width;
    info.image_height = (JDIMENSION)height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    *row = static_cast<unsigned char*>(std::malloc(width * 3));
    if (!*row) ERREXIT(&info, JERR_OUT_OF_MEMORY);
    jpeg_start_compress(&info, TRUE);
    for (size_t y = 0; y < height; ++y) {
        ConvertRow(image, layout, y, false, *row);
        JSAMPROW rowPointer = *row;
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}


} // namespace

CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef provider, const CGFloat*, bool shouldInterpolate,
                                            CGColorRenderingIntent) {
    if (!provider || KvoDataProviderGetSize(provider) < 8 ||
        png_sig_cmp(KvoDataProviderGetBytes(provider), 0, 8) != 0)
        return nullptr;
    PngDecoded decoded;
    KvoPngFeed source(KvoDataProviderGetBytes(provider), KvoDataProviderGetSize(provider));
    if (!DecodePng(&source, &decoded)) return nullptr;
    return MakeDecodedImage(decoded.pixels, decoded.width, decoded.height, decoded.alpha, shouldInterpolate);
}

CGImageRef CGImageCreateWithJPEGDataProvider(CGDataProviderRef provider, const CGFloat*, bool shouldInterpolate,
                                             CGColorRenderingIntent) {
    if (!provider || KvoDataProviderGetSize(provider) < 4) return nullptr;
    const unsigned char* bytes = KvoDataProviderGetBytes(provider);
    if (bytes[0] != 0xFF || bytes[1] != 0xD8) return nullptr;
    JpegDecoded decoded;
    if (!DecodeJpeg(bytes, KvoDataProviderGetSize(provider), &decoded)) return nullptr;
    return MakeDecodedImage(decoded.pixels, decoded.width, decoded.height, false, shouldInterpolate);
}

namespace {

// Premultiplied channel of every alpha and straight channel value, as drawing a decoded image
// into a cleared premultiplied bitmap gives it: the channel and alpha read as c/255 and a/255,
// multiplied in single precision and written back rounded.
struct PremultiplyTable {
    unsigned char channel[256][256]; // [alpha][value]
    unsigned char alpha[256];
    PremultiplyTable() {
        constexpr float k = 1.0f / 255.0f;
        for (int a = 0; a < 256; ++a) {
            const float fa = a * k;
            alpha[a] = kvo_quartz::ToByte(fa);
            for (int c = 0; c < 256; ++c) channel[a][c] = kvo_quartz::ToByte(c * k * fa);
        }
    }
};

// How many of the `count` RGBA pixels at p, from the first, are opaque. Most decoded
// pictures are opaque throughout: their rows are passed over sixteen bytes at a time.
size_t OpaqueRun(const unsigned char* p, size_t count) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= count; i += 4) {
        const __m128i alpha = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i * 4)), opaque);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, opaque)) != 0xFFFF) break;
    }
#endif
    while (i < count && p[i * 4 + 3] == 255) ++i;
    return i;
}

// RGBA rows in place; opaque pixels are stored as they are.
void PremultiplyInPlace(unsigned char* p, size_t count) {
    static const PremultiplyTable table;
    for (size_t i = OpaqueRun(p, count); i < count; i += 1 + OpaqueRun(p + (i + 1) * 4, count - i - 1)) {
        unsigned char* q = p + i * 4;
        const unsigned a = q[3];
        q[0] = table.channel[a][q[0]];
        q[1] = table.channel[a][q[1]];
        q[2] = table.channel[a][q[2]];
        q[3] = table.alpha[a];
    }
}

// Each pixel laid over the opaque colour (0x00RRGGBB): c·a + paper·(255 − a), divided by 255
// and rounded to nearest; every pixel comes out opaque.
void CompositeOverColorInPlace(unsigned char* p, size_t count, uint32_t color) {
    const unsigned paper[3] = {(color >> 16) & 0xFFu, (color >> 8) & 0xFFu, color & 0xFFu};
    for (size_t i = OpaqueRun(p, count); i < count; i += 1 + OpaqueRun(p + (i + 1) * 4, count - i - 1)) {
        unsigned char* q = p + i * 4;
        const unsigned a = q[3];
        for (int c = 0; c < 3; ++c) q[c] = (unsigned char)((q[c] * a + paper[c] * (255 - a) + 127) / 255);
        q[3] = 255;
    }
}

// How decoded pixels with alpha are finished.
enum class AlphaFinish { Premultiply, OverColor };

// The provider's bytes (PNG first, then JPEG) decoded into one block of 8-bit RGBA from
// `allocate`; alpha finished as asked, 255 where the file has none.
bool DecodeImageFinished(CGDataProviderRef provider, void* (*allocate)(size_t), AlphaFinish finish,
                         uint32_t color, size_t mostBytes, unsigned char** pixels, size_t* width,
                         size_t* height) {
    if (!provider || !allocate || !pixels || !width || !height) return false;
    const unsigned char* bytes = KvoDataProviderGetBytes(provider);
    const size_t size = KvoDataProviderGetSize(provider);
    if (size >= 8 && png_sig_cmp(bytes, 0, 8) == 0) {
        PngDecoded decoded;
        decoded.allocate = allocate;
        decoded.mostBytes = mostBytes;
        // Without alpha the filler byte is already 255.
        if (finish == AlphaFinish::Premultiply)
            decoded.finishRow = [](unsigned char* row, size_t count, uint32_t) { PremultiplyInPlace(row, count); };
        else
            decoded.finishRow = CompositeOverColorInPlace;
        decoded.color = color;
        KvoPngFeed source(bytes, size);
        if (DecodePng(&source, &decoded)) {
            *pixels = decoded.pixels;
            *width = decoded.width;
            *height = decoded.height;
            return true;
        }
    }
    if (size >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
        JpegDecoded decoded;
        decoded.allocate = allocate;
        decoded.mostBytes = mostBytes;
        if (DecodeJpeg(bytes, size, &decoded)) {
            // The ignored byte becomes 255, as drawing an image without alpha writes it.
            unsigned char* p = decoded.pixels;
            for (size_t i = 0, n = (size_t)decoded.width * decoded.height; i < n; ++i, p += 4) p[3] = 255;
            *pixels = decoded.pixels;
            *width = decoded.width;
            *height = decoded.height;
            return true;
        }
    }
    return false;
}

} // namespace

bool KvoDecodeImagePremultiplied(CGDataProviderRef provider, void* (*allocate)(size_t), unsigned char** pixels,
                                 size_t* width, size_t* height, size_t mostBytes) {
    return DecodeImageFinished(provider, allocate, AlphaFinish::Premultiply, 0, mostBytes, pixels, width, height);
}

bool KvoDecodeImageOverColor(CGDataProviderRef provider, void* (*allocate)(size_t), uint32_t color,
                             unsigned char** pixels, size_t* width, size_t* height, size_t mostBytes) {
    return DecodeImageFinished(provider, allocate, AlphaFinish::OverColor, color, mostBytes, pixels, width,
                               height);
}

bool KvoImageDeclaredSize(CGDataProviderRef provider, size_t* width, size_t* height) {
    if (!provider || !width || !height) return false;
    const unsigned char* bytes = KvoDataProviderGetBytes(provider);
    const size_t size = KvoDataProviderGetSize(provider);
    if (size >= 8 && png_sig_cmp(bytes, 0, 8) == 0) {
        KvoPngFeed source(bytes, size);
        png_uint_32 w = 0, h = 0;
        if (!ReadPngHeader(&source, &w, &h)) return false;
        *width = w;
        *height = h;
        return true;
    }
    if (size >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
        JDIMENSION w = 0, h = 0;
        if (!ReadJpegHeader(bytes, size, &w, &h)) return false;
        *width = w;
        *height = h;
        return true;
    }
    return false;
}

void KvoPngSkipAncillaryChunks(png_structp png, bool keepResolution) {
    // A negative count names every chunk libpng knows but IHDR, PLTE, tRNS, IDAT and IEND.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    if (keepResolution) {
        static const png_byte kResolution[] = {'p', 'H', 'Y', 's', '\0'};
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kResolution, 1);
    }
}

KvoPngFeed::Read KvoPngFeed::read(unsigned char* to, size_t count) {
    if (count > mSize - mPos) return Read::Ended;
    mRowImageBytes += imageBytes(mPos, mPos + count);
    if (mRowImageBytes > mMostRowImageBytes) return Read::TooMuchImageData;
    std::memcpy(to, mData + mPos, count);
    mPos += count;
    return Read::Done;
}

void KvoPngFeed::startRow(size_t storedRowBytes) {
    // A row's data never takes more than twice its bytes, whatever the encoder (stored
    // blocks add a few bytes, the longest codes under two bytes a byte); libpng asks for
    // image data 8 KB at a time, and the margin also holds the stream's end.
    mRowImageBytes = 0;
    mMostRowImageBytes = uint64_t(storedRowBytes) * 2 + (uint64_t(64) << 10);
}

bool KvoPngFeed::canHold(size_t storedRowBytes, uint64_t rows) const {
    constexpr uint64_t kMostInflation = 1100;
    return storedRowBytes == 0 || rows <= (uint64_t(mSize) * kMostInflation + 1024) / storedRowBytes;
}

bool KvoPngFeed::imageDataHolds(uint64_t bytes) const {
    if (bytes == 0) return true;
    // Raw deflate: the stream's two-byte header is passed over and its checksum never
    // reached, as the decoding that follows judges both.
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
    unsigned char scratch[32768];
    uint64_t inflated = 0;
    size_t headerLeft = 2;
    bool ended = false;
    for (uint64_t chunk = 8; inflated < bytes && !ended && chunk + 8 <= mSize;) {
        const unsigned char* header = mData + chunk;
        const uint64_t length = uint64_t(header[0]) << 24 | uint64_t(header[1]) << 16 |
                                uint64_t(header[2]) << 8 | header[3];
        uint64_t from = chunk + 8;
        const uint64_t to = std::min<uint64_t>(from + length, mSize);
        chunk = from + length + 4;
        if (std::memcmp(header + 4, "IDAT", 4) != 0 || from >= to) continue;
        const uint64_t skipped = std::min<uint64_t>(headerLeft, to - from);
        headerLeft -= size_t(skipped);
        from += skipped;
        stream.next_in = const_cast<Bytef*>(mData + from);
        stream.avail_in = uInt(to - from);
        while (stream.avail_in > 0 && inflated < bytes) {
            stream.next_out = scratch;
            stream.avail_out = sizeof scratch;
            const int result = inflate(&stream, Z_NO_FLUSH);
            inflated += sizeof scratch - stream.avail_out;
            if (result != Z_OK) {
                ended = result != Z_BUF_ERROR;
                break;
            }
        }
    }
    inflateEnd(&stream);
    return inflated >= bytes;
}

uint64_t KvoPngFeed::imageBytes(uint64_t from, uint64_t to) {
    uint64_t image = 0;
    while (from < to) {
        if (from >= mNextChunk) {
            // libpng reads in order, so `from` is the header of the next chunk.
            if (mNextChunk + 8 > mSize) {
                mNextChunk = UINT64_MAX;
                mImageFrom = mImageTo = 0;
                break;
            }
            const unsigned char* header = mData + mNextChunk;
            const uint64_t length = uint64_t(header[0]) << 24 | uint64_t(header[1]) << 16 |
                                    uint64_t(header[2]) << 8 | header[3];
            mImageFrom = mNextChunk + 8;
            mImageTo = std::memcmp(header + 4, "IDAT", 4) == 0 ? mImageFrom + length : mImageFrom;
            mNextChunk = mImageFrom + length + 4;
        }
        const uint64_t end = std::min(to, mNextChunk);
        const uint64_t first = std::max(from, mImageFrom), last = std::min(end, mImageTo);
        if (last > first) image += last - first;
        from = end;
    }
    return image;
}

uint64_t KvoJpegScanBufferBytes(jpeg_decompress_struct* info) {
    if (!jpeg_has_multiple_scans(info)) return 0;
    uint64_t bytes = 0;
    for (int c = 0; c < info->num_components; ++c)
        bytes += uint64_t(info->comp_info[c].width_in_blocks) * info->comp_info[c].height_in_blocks * 128;
    return bytes;
}

void KvoJpegSamplesToInks(const unsigned char* samples, size_t count, unsigned char* inks) {
    for (size_t i = 0; i < count * 4; ++i) inks[i] = (unsigned char)(255u - samples[i]);
}

void KvoJpegCmykToRgba(unsigned char* p, size_t count) {
    // An inverted sample is what is left of its ink's light.
    for (size_t i = 0; i < count; ++i, p += 4) {
        const unsigned k = p[3];
        for (int c = 0; c < 3; ++c) p[c] = (unsigned char)((p[c] * k + 127) / 255);
        p[3] = 255;
    }
}

struct CGImageDestination {
    bool jpeg = false;
    std::vector<unsigned char>* data = nullptr;
    std::string path;
    size_t count = 0;
    std::vector<CGImageRef> images;
};

namespace {

CGImageDestination* NewDestination(const char* type, size_t count) {
    if (!type || count == 0) return nullptr;
    const std::string kind = type;
    if (kind != kUTTypePNG && kind != kUTTypeJPEG) return nullptr;
    CGImageDestination* destination = new CGImageDestination();
    destination->jpeg = kind == kUTTypeJPEG;
    destination->count = count;
    return destination;
}

} // namespace

CGImageDestinationRef CGImageDestinationCreateWithData(std::vector<unsigned char>* data, const char* type,
                                                       size_t count, const void*) {
    if (!data) return nullptr;
    CGImageDestination* destination = NewDestination(type, count);
    if (destination) destination->data = data;
    return destination;
}

CGImageDestinationRef CGImageDestinationCreateWithFilename(const char* path, const char* type, size_t count,
                                                           const void*) {
    if (!path || !*path) return nullptr;
    CGImageDestination* destination = NewDestination(type, count);
    if (destination) destination->path = path;
    return destination;
}

void CGImageDestinationAddImage(CGImageDestinationRef destination, CGImageRef image, const void*) {
    if (!destination || !image || destination->images.size() >= destination->count) return;
    destination->images.push_back(CGImageRetain(image));
}

bool CGImageDestinationFinalize(CGImageDestinationRef destination) {
    if (!destination || destination->images.empty()) return false;
    CGImageRef image = destination->images.front();
    unsigned char* bytes = nullptr;
    size_t size = 0;
    unsigned char* volatile row = nullptr;
    bool ok;
    if (destination->jpeg) {
        JpegSink sink;
        ok = EncodeJpeg(image, &sink, &row);
        bytes = sink.data;
        size = sink.size;
    } else {
        PngSink sink;
        ok = EncodePng(image, &sink, &row);
        bytes = sink.data;
        size = sink.size;
    }
    std::free(row);
    if (ok && bytes) {
        if (destination->data) {
            try {
                destination->data->assign(bytes, bytes + size);
            } catch (...) {
                ok = false;
            }
        } else {
            // Through a temporary file and a rename: a failed write keeps the old file.
            ok = Zantiq::Orvella::Platform::Linux::ReplaceFileContents(destination->path, bytes, size) == 0;
        }
    }
    std::free(bytes);
    return ok && size > 0;
}

void CGImageDestinationRelease(CGImageDestinationRef destination) {
    if (!destination) return;
    for (CGImageRef image : destination->images) CGImageRelease(image);
    delete destination;
}
