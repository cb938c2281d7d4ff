// The golden-image comparison of the tests: libpng's simplified interface
// decodes the stored file to RGB (whatever its encoding) and writes it anew;
// and the small PNG and CMYK JPEG files that the picture readers' tests decode.
#include "support/golden_image.h"
#include "support/test_support.h"

#include <png.h>
// jpeglib.h needs FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace orvella_test {

std::string GoldenPath(const std::string& folderAndName) {
    return test_data_path(folderAndName + ".png");
}

::testing::AssertionResult MatchesGoldenImage(const std::string& path, const std::vector<uint32_t>& pixels,
                                              int width, int height, int tolerance) {
    // The loops below index by pixel count, and the failure message divides by the width, so a bad
    // size must stop here.
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height))
        return ::testing::AssertionFailure() << "the picture is not " << width << " by " << height;
    std::vector<uint8_t> rgb(pixels.size() * 3);
    // The casts keep the low eight bits after each shift: 0x00123456 becomes 0x12, 0x34, 0x56.
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgb[3 * i] = uint8_t(pixels[i] >> 16);
        rgb[3 * i + 1] = uint8_t(pixels[i] >> 8);
        rgb[3 * i + 2] = uint8_t(pixels[i]);
    }
    // Only the exact value "1" writes the file; nothing is compared in that case and the result is
    // a success.
    if (const char* update = std::getenv("ORVELLA_UPDATE_GOLDEN"); update && std::strcmp(update, "1") == 0) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        png_image image;
        // libpng's simplified interface requires the struct zeroed and its version set before the
        // first call.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(width);
        image.height = png_uint_32(height);
        image.format = PNG_FORMAT_RGB;
        // A row stride of 0 means tightly packed rows, which is how `rgb` is laid out.
        if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr))
            return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess() << "wrote " << path;
    }

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return ::testing::AssertionFailure() << "missing golden image " << path;
    // Set after the header is read, because that call stores the file's own format here, and
    // before PNG_IMAGE_SIZE, which computes the buffer size from it.
    image.format = PNG_FORMAT_RGB;
    if (int(image.width) != width || int(image.height) != height) {
        // A successful begin keeps libpng's read state allocated until the finishing call, which
        // this return skips. Width and height stay readable for the message.
        png_image_free(&image);
        return ::testing::AssertionFailure() << path << " is " << image.width << " by " << image.height
                                             << ", the picture " << width << " by " << height;
    }
    std::vector<uint8_t> stored(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, stored.data(), 0, nullptr))
        return ::testing::AssertionFailure() << "cannot decode " << path;

    size_t differing = 0, first = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        bool same = true;
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(stored[3 * i + c]) - int(rgb[3 * i + c])) > tolerance) same = false;
        // A pixel counts once however many of its channels are off, and only the first one sets
        // `first`. In a picture 5 wide, index 7 is reported as x 2, y 1.
        if (!same && differing++ == 0) first = i;
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ from " << path << " by more than "
                                         << tolerance << "; the first at x " << first % size_t(width)
                                         << ", y " << first / size_t(width);
}

namespace {

void AppendPngBytes(png_structp png, png_bytep bytes, png_size_t count) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(bytes), count);
}

// Passing null instead would make libpng use its default flush, which treats the io pointer as a
// FILE, while here it is a string.
void FlushPngBytes(png_structp) {}

// The bytes of a PNG with this header; `body` writes what follows it (it must
// hold nothing that needs destroying, as libpng's errors jump over it). ""
// when libpng refuses.
template <class Body>
std::string WritePng(uint32_t width, uint32_t height, int bitDepth, int colorType, bool interlaced,
                     const Body& body) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error in any libpng call below, including those made by `body`, jumps back here; the
    // partly written bytes are dropped. `out` is constructed before this point, so the jump skips
    // no destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &out, AppendPngBytes, FlushPngBytes);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    body(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace

std::string HeaderOnlyPng(uint32_t width, uint32_t height) {
    return WritePng(width, height, 8, PNG_COLOR_TYPE_RGB, false, [](png_structp png, png_infop info) {
        png_write_info(png, info);
        // The two bytes are a zlib header with no deflate data after it. The chunks are written
        // one by one because png_write_end refuses a file whose image rows were never written;
        // png_write_chunk still gives each its right length and CRC.
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"),
                        reinterpret_cast<png_const_bytep>("\x78\x9c"), 2);
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    });
}

std::string EncodePng(const PngContent& content) {
    int channels = 1;
    if (content.colorType == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
    if (content.colorType == PNG_COLOR_TYPE_RGB) channels = 3;
    if (content.colorType == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
    const size_t rowSamples = size_t(content.width) * channels;
    // The packing loop reads samples without further checks, so the count must match exactly.
    if (content.samples.size() != rowSamples * content.height) return std::string();
    // Samples packed as the file holds them: 16 bits big-endian, 8 bits a
    // byte, smaller depths several to a byte from the high bits down.
    const int depth = content.bitDepth;
    // Each row starts on a whole byte: 5 samples of 2 bits need 10 bits, and (10 + 7) / 8 gives 2
    // bytes.
    const size_t rowBytes = depth == 16 ? rowSamples * 2 : (rowSamples * size_t(depth) + 7) / 8;
    std::vector<png_byte> bytes(rowBytes * content.height, 0);
    for (uint32_t y = 0; y < content.height; ++y) {
        png_byte* row = bytes.data() + y * rowBytes;
        for (size_t i = 0; i < rowSamples; ++i) {
            const uint16_t sample = content.samples[y * rowSamples + i];
            if (depth == 16) {
                row[2 * i] = png_byte(sample >> 8);
                row[2 * i + 1] = png_byte(sample);
            } else {
                const size_t bit = i * size_t(depth);
                // For depth 2 and i = 5, bit is 10, so the sample goes into byte 1 shifted left by
                // 8 - 2 - 2 = 4. The mask keeps an oversized sample out of its neighbours, and the
                // OR relies on the bytes starting at zero.
                row[bit / 8] |= png_byte((sample & ((1u << depth) - 1)) << (8 - depth - bit % 8));
            }
        }
    }
    std::vector<png_color> palette;
    for (const auto& entry : content.palette) palette.push_back(png_color{entry[0], entry[1], entry[2]});
    std::vector<png_bytep> rows(content.height);
    for (uint32_t y = 0; y < content.height; ++y) rows[y] = bytes.data() + y * rowBytes;
    png_color_16 transparent{};
    if (content.transparent) {
        // Grey and red both take the first value, so one array serves either colour type.
        transparent.gray = transparent.red = (*content.transparent)[0];
        transparent.green = (*content.transparent)[1];
        transparent.blue = (*content.transparent)[2];
    }
    return WritePng(content.width, content.height, depth, content.colorType, content.interlaced,
                    [&](png_structp png, png_infop info) {
                        // Palette and transparency must be set before png_write_info, which writes
                        // their chunks. The vectors used here belong to EncodePng, so an error
                        // jump out of this lambda passes over nothing that needs destroying.
                        if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
                        if (!content.paletteAlpha.empty())
                            png_set_tRNS(png, info, content.paletteAlpha.data(), int(content.paletteAlpha.size()),
                                         nullptr);
                        if (content.transparent) png_set_tRNS(png, info, nullptr, 0, &transparent);
                        png_write_info(png, info);
                        // Writes all the passes itself when the header asks for interlacing.
                        png_write_image(png, rows.data());
                        png_write_end(png, info);
                    });
}

std::string PngChunk(const char* type, const std::string& data) {
    std::string chunk;
    auto be32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(char(v >> shift));
    };
    be32(uint32_t(data.size()));
    // Exactly four characters are read, so `type` must have at least that many.
    chunk.append(type, 4);
    chunk.append(data);
    uint32_t crc = 0xFFFFFFFFu;
    // The CRC covers type and data but not the length, hence the start at 4.
    for (size_t i = 4; i < chunk.size(); ++i) {
        crc ^= uint8_t(chunk[i]);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied only for a set bit.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    be32(~crc);
    return chunk;
}

std::string StoredZlib(const std::string& data) {
    std::string stream = "\x78\x01";
    size_t at = 0;
    // The body runs at least once, so empty data still gets its one final block of length 0.
    do {
        // A stored block's length field has 16 bits. 70000 bytes become a block of 65535 and a
        // last one of 4465.
        const size_t n = std::min<size_t>(65535, data.size() - at);
        const bool last = at + n == data.size();
        stream.push_back(char(last ? 1 : 0));
        // The length goes low byte first, followed by its complement in the same order; the
        // checksum at the end goes high byte first.
        stream.push_back(char(n & 0xFF));
        stream.push_back(char(n >> 8));
        stream.push_back(char(~n & 0xFF));
        stream.push_back(char((~n >> 8) & 0xFF));
        stream.append(data, at, n);
        at += n;
    } while (at < data.size());
    // The single byte 97 gives a = 98 and b = 98, so the checksum is 0x00620062.
    uint32_t a = 1, b = 0;
    for (const char c : data) {
        a = (a + uint8_t(c)) % 65521;
        b = (b + a) % 65521;
    }
    const uint32_t adler = b << 16 | a;
    for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(char(adler >> shift));
    return stream;
}

std::string EncodeFlatJpeg(const FlatJpeg& content, const std::vector<uint8_t>& icc) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    // libjpeg's own error exit ends the test program: nothing here can be refused.
    jpeg_create_compress(&info);
    // With a null buffer libjpeg allocates the output itself and may replace it as it grows, so
    // the caller must free it.
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&info, &buffer, &length);
    // Any count other than four is taken as RGB, so the caller must then give exactly three
    // samples.
    const bool cmyk = content.samples.size() == 4;
    info.image_width = content.width;
    info.image_height = content.height;
    info.input_components = cmyk ? 4 : 3;
    info.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // Needs in_color_space set already and overwrites the other settings, so quality, marker and
    // progression have to follow it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    if (cmyk) info.write_Adobe_marker = content.adobeMarker ? TRUE : FALSE;
    if (content.progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // The profile's markers may only be written between starting the compression and the first
    // scanline.
    if (!icc.empty()) jpeg_write_icc_profile(&info, icc.data(), unsigned(icc.size()));
    std::vector<JSAMPLE> row;
    // One line serves for the whole picture: width 2 with samples 10, 20, 30 gives 10 20 30 10 20
    // 30.
    for (size_t x = 0; x < content.width; ++x) row.insert(row.end(), content.samples.begin(), content.samples.end());
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // `buffer` and `length` describe the complete file only after this call. Destroying the
    // compressor leaves the buffer alone, so it can still be copied and is then freed.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), length);
    std::free(buffer);
    return bytes;
}

} // namespace orvella_test
