// Opening and saving a 4000 x 3000 picture in each foreign format, in memory:
// our readers and writers, and beside them the plain library where the
// format has one (libpng, libjpeg, libtiff, giflib) doing the same work with
// the same settings, so the cost of our layer over it shows.
#include "formats/foreign_files.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace {

using namespace Zantiq::Orvella::Formats;

// Every buffer size and item count below follows from these two: 12,000,000 pixels, so 48,000,000
// bytes as RGBA and 36,000,000 as RGB.
constexpr uint32_t kFormatBenchWidth = 4000, kFormatBenchHeight = 3000;

// Smooth gradients with a little grain, opaque: something like a painting.
const PictureDescription& formatBenchPicture() {
    // The lambda runs once, on the first call; each later call returns the same picture, so all
    // the benchmarks work on identical pixels.
    static const PictureDescription picture = [] {
        PictureDescription p;
        p.width = kFormatBenchWidth;
        p.height = kFormatBenchHeight;
        p.rgba.resize(size_t(p.width) * p.height * 4);
        uint32_t seed = 12345;
        for (uint32_t y = 0; y < p.height; ++y)
            for (uint32_t x = 0; x < p.width; ++x) {
                // The product wraps modulo 2^32, which unsigned arithmetic defines, and the fixed
                // starting seed gives the same grain on every run.
                seed = seed * 1664525u + 1013904223u;
                uint8_t* px = &p.rgba[(size_t(y) * p.width + x) * 4];
                // Dividing by width - 1 makes the gradient reach both ends: x = 0 gives 0 and x =
                // 3999 gives 255. The largest product, 3999 * 255 = 1019745, fits easily in 32
                // bits. A width of 1 would divide by zero.
                px[0] = uint8_t(x * 255 / (p.width - 1));
                px[1] = uint8_t(y * 255 / (p.height - 1));
                // Blue climbs by 8 every 32 pixels along the diagonal, and the grain of 0 to 7
                // fills the three low bits left free. The mask makes it start over: x + y = 1000
                // gives 31 * 8 = 248 plus grain, x + y = 1024 gives 256, which becomes 0 plus
                // grain.
                px[2] = uint8_t(((x + y) / 32 * 8 + ((seed >> 28) & 7)) & 0xFF);
                px[3] = 255;
            }
        return p;
    }();
    return picture;
}

// The benchmark argument is an index into this table, so the DenseRange(0, 7) of both the save and
// the open benchmark has to change with its length.
const FileType kFormatBenchTypes[] = {FileType::PNG, FileType::JPEG, FileType::TIFF, FileType::GIF,
                                      FileType::PSD, FileType::BMP,  FileType::PCX,  FileType::Targa};

void formatBenchCount(benchmark::State& state, size_t bytes) {
    // The 64-bit iteration count comes first so that the whole product is 64-bit; at 12,000,000
    // pixels a pass, 200 passes already exceed a signed 32-bit integer.
    state.SetItemsProcessed(int64_t(state.iterations()) * kFormatBenchWidth * kFormatBenchHeight);
    state.counters["file_MB"] = double(bytes) / 1e6;
}

void BM_FormatSave(benchmark::State& state) {
    const FileType type = kFormatBenchTypes[state.range(0)];
    state.SetLabel(NameOf(type));
    std::vector<uint8_t> out;
    for (auto _ : state) {
        if (!WritePicture(formatBenchPicture(), type, out).ok) state.SkipWithError("not written");
        benchmark::DoNotOptimize(out.data());
    }
    formatBenchCount(state, out.size());
}
BENCHMARK(BM_FormatSave)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void BM_FormatOpen(benchmark::State& state) {
    const FileType type = kFormatBenchTypes[state.range(0)];
    state.SetLabel(NameOf(type));
    std::vector<uint8_t> file;
    // The file is made before the loop, so writing it is not timed. An error set here makes the
    // loop below run no iterations.
    if (!WritePicture(formatBenchPicture(), type, file).ok) state.SkipWithError("not written");
    for (auto _ : state) {
        ReadResult read = ReadPicture(file.data(), file.size(), type);
        if (!read.ok) state.SkipWithError(read.error.c_str());
        benchmark::DoNotOptimize(read.picture.rgba.data());
    }
    formatBenchCount(state, file.size());
}
BENCHMARK(BM_FormatOpen)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// The plain libraries, with the settings our writers use.

void plainPngWrite(png_structp png, png_bytep from, png_size_t count) {
    // The pointer is the vector that png_set_write_fn was given, so each chunk libpng hands over
    // is appended to the caller's output.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), from, from + count);
}

void BM_PlainLibrarySavePNG(benchmark::State& state) {
    const PictureDescription& p = formatBenchPicture();
    std::vector<uint8_t> rgb(size_t(p.width) * p.height * 3);
    // Alpha is dropped before timing starts; nothing is lost, since the picture is opaque.
    for (size_t i = 0; i < size_t(p.width) * p.height; ++i) std::memcpy(&rgb[i * 3], &p.rgba[i * 4], 3);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        // Clearing keeps the vector's capacity, so later passes append without growing it again.
        out.clear();
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(png, &out, plainPngWrite, nullptr);
        // Only the Paeth filter is allowed, which spares libpng from trying several filters on
        // each row. The filter and the compression level are set before any row is compressed.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
        png_set_compression_level(png, 3);
        png_set_IHDR(png, info, p.width, p.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (uint32_t y = 0; y < p.height; ++y) png_write_row(png, &rgb[size_t(y) * p.width * 3]);
        // With a null info no further text or time chunks are written after the pixels, only the
        // end of the file.
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
    }
    formatBenchCount(state, out.size());
}
BENCHMARK(BM_PlainLibrarySavePNG)->Unit(benchmark::kMillisecond);

void BM_PlainLibraryOpenPNG(benchmark::State& state) {
    std::vector<uint8_t> file;
    if (!WritePicture(formatBenchPicture(), FileType::PNG, file).ok) state.SkipWithError("not written");
    std::vector<uint8_t> rgba(size_t(kFormatBenchWidth) * kFormatBenchHeight * 4);
    for (auto _ : state) {
        // libpng's simplified interface needs the structure zeroed and its version set before the
        // first call.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        // The output format is chosen between the two calls: the first fills in the format found
        // in the file, the second converts to whatever stands here.
        image.format = PNG_FORMAT_RGBA;
        // A row stride of 0 means tightly packed rows. No background colour is needed because
        // alpha is kept, and no colour map because the output is not indexed.
        png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr);
        benchmark::DoNotOptimize(rgba.data());
    }
    formatBenchCount(state, file.size());
}
BENCHMARK(BM_PlainLibraryOpenPNG)->Unit(benchmark::kMillisecond);

void BM_PlainLibrarySaveJPEG(benchmark::State& state) {
    const PictureDescription& p = formatBenchPicture();
    std::vector<uint8_t> rgb(size_t(p.width) * p.height * 3);
    for (size_t i = 0; i < size_t(p.width) * p.height; ++i) std::memcpy(&rgb[i * 3], &p.rgba[i * 4], 3);
    // Declared outside the loop so that the size of the last file is still there for the count
    // after it.
    unsigned long length = 0;
    for (auto _ : state) {
        jpeg_compress_struct info{};
        jpeg_error_mgr errors{};
        // The error manager has to be in place before jpeg_create_compress, which may already
        // report through it.
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        unsigned char* buffer = nullptr;
        length = 0;
        // Starting from a null buffer and zero length, libjpeg allocates the memory itself. Both
        // variables hold their final values only after jpeg_finish_compress, and the buffer is
        // then ours to free.
        jpeg_mem_dest(&info, &buffer, &length);
        info.image_width = p.width;
        info.image_height = p.height;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        // The defaults depend on in_color_space, so that is set first; they also overwrite the
        // quality tables, so the quality is set afterwards.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 75, TRUE);
        jpeg_start_compress(&info, TRUE);
        // jpeg_write_scanlines advances next_scanline itself, which is what ends this loop.
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = &rgb[size_t(info.next_scanline) * p.width * 3];
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        // jpeg_destroy_compress does not release the output buffer, so without this each pass
        // would leak one compressed file.
        std::free(buffer);
    }
    formatBenchCount(state, length);
}
BENCHMARK(BM_PlainLibrarySaveJPEG)->Unit(benchmark::kMillisecond);

void BM_PlainLibraryOpenJPEG(benchmark::State& state) {
    std::vector<uint8_t> file;
    if (!WritePicture(formatBenchPicture(), FileType::JPEG, file).ok) state.SkipWithError("not written");
    std::vector<uint8_t> rgb(size_t(kFormatBenchWidth) * kFormatBenchHeight * 3);
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), file.size());
        jpeg_read_header(&info, TRUE);
        // Reading the header sets a default output colour space, so this choice has to come after
        // it and before decompression starts.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            // Rows are placed by the decoder's own width, while the buffer was sized from the
            // constants, so the file must really be 4000 x 3000.
            JSAMPROW row = &rgb[size_t(info.output_scanline) * info.output_width * 3];
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(rgb.data());
    }
    formatBenchCount(state, file.size());
}
BENCHMARK(BM_PlainLibraryOpenJPEG)->Unit(benchmark::kMillisecond);

// libtiff on a memory file of its own.
struct PlainTiffFile {
    std::vector<uint8_t> bytes;
    // Byte position shared by the read, write and seek callbacks; a seek may leave it beyond the
    // end. The GIF reader uses it too.
    uint64_t at = 0;
};

tmsize_t plainTiffRead(thandle_t h, void* to, tmsize_t n) {
    auto* f = static_cast<PlainTiffFile*>(h);
    // The inner minimum keeps the subtraction from wrapping when the position is past the end.
    // With 100 bytes, a read of 20 at 90 gets 10, and one at 120 gets 100 - 100 = 0.
    const size_t count = size_t(std::min<uint64_t>(uint64_t(n), f->bytes.size() - std::min<uint64_t>(f->at, f->bytes.size())));
    std::memcpy(to, f->bytes.data() + f->at, count);
    f->at += count;
    return tmsize_t(count);
}
tmsize_t plainTiffWrite(thandle_t h, void* from, tmsize_t n) {
    auto* f = static_cast<PlainTiffFile*>(h);
    // The vector grows only when the write passes its end: 8 bytes at 96 of 100 make it 104.
    // Writes over earlier bytes, as when libtiff goes back to fill in an offset, leave the size
    // alone.
    if (f->at + uint64_t(n) > f->bytes.size()) f->bytes.resize(size_t(f->at + uint64_t(n)));
    std::memcpy(f->bytes.data() + f->at, from, size_t(n));
    f->at += uint64_t(n);
    return n;
}
toff_t plainTiffSeek(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<PlainTiffFile*>(h);
    // The offset type is unsigned, so a backward step arrives as a huge value and the sum wraps
    // round to the right position.
    f->at = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->at : f->bytes.size()) + off;
    return f->at;
}
int plainTiffClose(thandle_t) {
    // Nothing is released: the bytes belong to the benchmark, which still reads their size after
    // TIFFClose.
    return 0;
}
toff_t plainTiffSize(thandle_t h) {
    return static_cast<PlainTiffFile*>(h)->bytes.size();
}
int plainTiffMap(thandle_t, void**, toff_t*) {
    // Zero tells libtiff that mapping is not available, so it goes through the read callback
    // instead.
    return 0;
}
void plainTiffUnmap(thandle_t, void*, toff_t) {}

TIFF* plainTiffOpen(PlainTiffFile& f, const char* mode) {
    // The previous pass left the position elsewhere, so it is rewound. The structure itself is the
    // handle and must outlive the TIFF. Old bytes are not dropped here; a writer clears them
    // first.
    f.at = 0;
    return TIFFClientOpen("bench", mode, &f, plainTiffRead, plainTiffWrite, plainTiffSeek, plainTiffClose, plainTiffSize,
                          plainTiffMap, plainTiffUnmap);
}

void BM_PlainLibrarySaveTIFF(benchmark::State& state) {
    const PictureDescription& p = formatBenchPicture();
    std::vector<uint8_t> rgb(size_t(p.width) * p.height * 3);
    for (size_t i = 0; i < size_t(p.width) * p.height; ++i) std::memcpy(&rgb[i * 3], &p.rgba[i * 4], 3);
    PlainTiffFile file;
    for (auto _ : state) {
        file.bytes.clear();
        TIFF* t = plainTiffOpen(file, "w");
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // The predictor tag belongs to the LZW codec and is known only once the compression has
        // been set.
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        // The default strip size is worked out from the row's byte count, so width, samples and
        // bits must already be set.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
        for (uint32_t y = 0; y < p.height; ++y) TIFFWriteScanline(t, &rgb[size_t(y) * p.width * 3], y, 0);
        // Closing writes out the last strip and the directory, so the byte count is complete only
        // after this.
        TIFFClose(t);
    }
    formatBenchCount(state, file.bytes.size());
}
BENCHMARK(BM_PlainLibrarySaveTIFF)->Unit(benchmark::kMillisecond);

void BM_PlainLibraryOpenTIFF(benchmark::State& state) {
    PlainTiffFile file;
    if (!WritePicture(formatBenchPicture(), FileType::TIFF, file.bytes).ok) state.SkipWithError("not written");
    std::vector<uint32_t> raster(size_t(kFormatBenchWidth) * kFormatBenchHeight);
    for (auto _ : state) {
        // The "m" turns off memory mapping.
        TIFF* t = plainTiffOpen(file, "rm");
        // Rows are asked for top first, where the plain TIFFReadRGBAImage would give them bottom
        // first; the final 1 stops at the first error. Each pixel arrives as one packed 32-bit
        // value.
        TIFFReadRGBAImageOriented(t, kFormatBenchWidth, kFormatBenchHeight, raster.data(), ORIENTATION_TOPLEFT, 1);
        TIFFClose(t);
        benchmark::DoNotOptimize(raster.data());
    }
    formatBenchCount(state, file.bytes.size());
}
BENCHMARK(BM_PlainLibraryOpenTIFF)->Unit(benchmark::kMillisecond);

int plainGifWrite(GifFileType* gif, const GifByteType* from, int n) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), from, from + n);
    // giflib compares this with the count it asked for and takes any other value as a failed
    // write.
    return n;
}

int plainGifRead(GifFileType* gif, GifByteType* to, int n) {
    auto* f = static_cast<PlainTiffFile*>(gif->UserData);
    // Borrows the TIFF read callback for its clamping, so at the end of the data giflib gets a
    // short count.
    return int(plainTiffRead(f, to, n));
}

// giflib's own quantiser (GifQuantizeBuffer) and encoder.
void BM_PlainLibrarySaveGIF(benchmark::State& state) {
    const PictureDescription& p = formatBenchPicture();
    const size_t count = size_t(p.width) * p.height;
    // GifQuantizeBuffer takes each channel as a separate plane, so the picture is split once,
    // outside the timed loop.
    std::vector<GifByteType> r(count), g(count), b(count), indices(count);
    for (size_t i = 0; i < count; ++i) {
        r[i] = p.rgba[i * 4];
        g[i] = p.rgba[i * 4 + 1];
        b[i] = p.rgba[i * 4 + 2];
    }
    std::vector<uint8_t> out;
    for (auto _ : state) {
        out.clear();
        // The size goes in as the most colours allowed and comes back as the number found; the map
        // below is made with 256 regardless, as giflib accepts only powers of two.
        int size = 256, error = 0;
        GifColorType colors[256];
        GifQuantizeBuffer(p.width, p.height, &size, r.data(), g.data(), b.data(), indices.data(), colors);
        GifFileType* gif = EGifOpen(&out, plainGifWrite, &error);
        ColorMapObject* map = GifMakeMapObject(256, colors);
        EGifPutScreenDesc(gif, int(p.width), int(p.height), 256, 0, map);
        // The null map makes the image use the screen's global colours.
        EGifPutImageDesc(gif, 0, 0, int(p.width), int(p.height), false, nullptr);
        for (uint32_t y = 0; y < p.height; ++y) EGifPutLine(gif, &indices[size_t(y) * p.width], int(p.width));
        EGifCloseFile(gif, &error);
        // EGifPutScreenDesc keeps a copy of its own, so this map is still ours to free.
        GifFreeMapObject(map);
    }
    formatBenchCount(state, out.size());
}
BENCHMARK(BM_PlainLibrarySaveGIF)->Unit(benchmark::kMillisecond);

void BM_PlainLibraryOpenGIF(benchmark::State& state) {
    PlainTiffFile file;
    if (!WritePicture(formatBenchPicture(), FileType::GIF, file.bytes).ok) state.SkipWithError("not written");
    for (auto _ : state) {
        // The last pass left the position where its reading stopped, and DGifOpen reads the
        // signature at once, so it must start from 0.
        file.at = 0;
        int error = 0;
        GifFileType* gif = DGifOpen(&file, plainGifRead, &error);
        // This decodes the whole file into palette indices, without turning them into RGBA.
        DGifSlurp(gif);
        benchmark::DoNotOptimize(gif->SavedImages);
        // Closing frees the decoded images as well, so the result has to be used before it.
        DGifCloseFile(gif, &error);
    }
    formatBenchCount(state, file.bytes.size());
}
BENCHMARK(BM_PlainLibraryOpenGIF)->Unit(benchmark::kMillisecond);

} // namespace
