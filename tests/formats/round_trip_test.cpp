// Every format we write reads back as what was written: exactly for the
// lossless ones (alpha where the format keeps it), closely for JPEG.
#include "format_test_pictures.h"
#include "support/test_support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <tiffio.h>

using namespace format_tests;

namespace {

// Builds small pictures in memory, encodes them, decodes the bytes again and compares the two,
// byte for byte or by a mean error per colour sample. The table of cases feeds the lossless test;
// the other tests set up their own pictures and options. Wherever pixels are compared, the read is
// first asserted to be ok, so a failed decode ends the test with its error text instead of
// indexing pixels that are not there. The FormatFiles tests mostly go through real files in a
// scratch folder, and also check the wording of refusals.
struct RoundTripCase {
    const char* label;
    FileType type;
    bool keepsAlpha;
    WriteOptions options;
};

// One raw value serves TIFF, PSD and Targa alike, which is why it sets both compress and
// psdUncompressed. PCX is the one entry that does not keep alpha, so its reads are expected to
// come back opaque.
std::vector<RoundTripCase> roundTripCases() {
    WriteOptions plain;
    WriteOptions raw;
    raw.compress = false;
    raw.psdUncompressed = true;
    return {
        {"PNG", FileType::PNG, true, plain},      {"TIFF LZW", FileType::TIFF, true, plain},
        {"TIFF raw", FileType::TIFF, true, raw},  {"PSD PackBits", FileType::PSD, true, plain},
        {"PSD raw", FileType::PSD, true, raw},    {"BMP", FileType::BMP, true, plain},
        {"Targa RLE", FileType::Targa, true, plain}, {"Targa raw", FileType::Targa, true, raw},
        {"PCX", FileType::PCX, false, plain},
    };
}

// Nine cases, each opaque and with alpha, in three sizes, make 54 round trips. An ASSERT leaves
// the whole test at the first mismatch, so the trace is what tells which combination failed; later
// ones do not run.
TEST(FormatRoundTrip, LosslessFormatsGiveBackEveryPixel) {
    // Odd sizes catch row padding; a width of one catches run coding at edges.
    for (const RoundTripCase& c : roundTripCases())
        for (const bool alpha : {false, true})
            for (const auto& [w, h] : std::vector<std::pair<uint32_t, uint32_t>>{{1, 1}, {37, 5}, {130, 3}}) {
                SCOPED_TRACE(std::string(c.label) + (alpha ? " with alpha " : " opaque ") + std::to_string(w) + "x" +
                             std::to_string(h));
                const PictureDescription picture = Pattern(w, h, alpha);
                const std::vector<uint8_t> bytes = Encode(picture, c.type, c.options);
                ASSERT_FALSE(bytes.empty());
                // SniffType gets the start of the file and its last 26 bytes. The min keeps the
                // tail pointer from landing before the buffer: a file of 20 bytes gives an offset
                // of 20 - 20 = 0 and a length of 20. It relies on the check above that the bytes
                // are not empty.
                EXPECT_EQ(SniffType(bytes.data(), bytes.size(), bytes.data() + bytes.size() - std::min<size_t>(26, bytes.size()),
                                    std::min<size_t>(26, bytes.size())),
                          c.type);
                const ReadResult read = Read(bytes);
                ASSERT_TRUE(read.ok) << read.error;
                ASSERT_EQ(read.picture.width, w);
                ASSERT_EQ(read.picture.height, h);
                // Alpha is expected back only if the picture had it and the format keeps it.
                // Otherwise each pixel must read as 255, even one that was clear in the source, so
                // for PCX the skip below never happens and all colours are compared.
                const bool alphaKept = alpha && c.keepsAlpha;
                EXPECT_EQ(read.picture.hasAlpha, alphaKept);
                for (size_t i = 0; i < picture.rgba.size(); i += 4) {
                    const uint8_t expectedAlpha = alphaKept ? picture.rgba[i + 3] : 255;
                    ASSERT_EQ(read.picture.rgba[i + 3], expectedAlpha) << "pixel " << i / 4;
                    // Colour under a fully clear pixel is not kept by every writer.
                    if (expectedAlpha == 0) continue;
                    for (int k = 0; k < 3; ++k)
                        ASSERT_EQ(read.picture.rgba[i + size_t(k)], picture.rgba[i + size_t(k)]) << "pixel " << i / 4;
                }
            }
}

// Nine rows are enough to put rows in each of the four interlace passes of GIF: 0 and 8, then 4,
// then 2 and 6, then the odd ones. A wrong row order therefore shows up as wrong pixels. The
// comparison starts at byte 4, past the clear first pixel, whose colour need not survive; it
// covers alpha as well for all the others.
TEST(FormatRoundTrip, GifKeepsFewColoursExactlyAndClearPixels) {
    PictureDescription picture = FewColors(40, 9);
    picture.rgba[3] = 0; // one clear pixel
    picture.hasAlpha = true;
    for (const bool interlaced : {false, true}) {
        WriteOptions options;
        options.gifInterlaced = interlaced;
        const ReadResult read = Read(Encode(picture, FileType::GIF, options));
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_TRUE(read.picture.hasAlpha);
        EXPECT_EQ(Pixel(read.picture, 0, 0)[3], 0u);
        for (size_t i = 4; i < picture.rgba.size(); ++i) ASSERT_EQ(read.picture.rgba[i], picture.rgba[i]) << i;
    }
}

// The error is the mean absolute difference over 64 * 64 * 3 = 12288 colour samples, alpha left
// out. A mean below 24 allows single pixels to be further off, so this checks the table as a whole
// and not each entry.
TEST(FormatRoundTrip, GifQuantisesManyColoursCloseToTheOriginal) {
    const PictureDescription picture = Pattern(64, 64, false);
    WriteOptions options;
    options.gifColors = 64;
    const ReadResult read = Read(Encode(picture, FileType::GIF, options));
    ASSERT_TRUE(read.ok) << read.error;
    double error = 0;
    for (size_t i = 0; i < picture.rgba.size(); i += 4)
        for (int k = 0; k < 3; ++k) error += std::abs(int(read.picture.rgba[i + size_t(k)]) - int(picture.rgba[i + size_t(k)]));
    EXPECT_LT(error / (64 * 64 * 3), 24.0);
}

TEST(FormatRoundTrip, GifKeepsColoursThatCoverMuchOfAPictureOfManyColoursExact) {
    // A ground colour over most of the picture, a second over a band, and a
    // patch of some three hundred other colours that forces a reduced table.
    const struct {
        const char* label;
        uint8_t ground[3], band[3];
        int colors;
        bool clearPixel;
    } cases[] = {
        {"white paper", {255, 255, 255}, {0, 0, 0}, 256, false},
        {"colours off the cube's cell centres", {37, 201, 90}, {250, 1, 129}, 256, false},
        {"a small table with a clear pixel", {255, 255, 255}, {128, 64, 9}, 16, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PictureDescription picture = Pattern(64, 64, false);
        // Rows 0 to 9 become the band (640 pixels) and rows 10 to 58 the ground (3136), while rows
        // 59 to 63 keep the pattern (320 pixels). Only three bytes are copied per pixel, so the
        // alpha of the pattern stays.
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x) {
                uint8_t* p = &picture.rgba[(size_t(y) * 64 + x) * 4];
                if (y >= 59) continue; // the patch of many colours: five rows
                const uint8_t* colour = y < 10 ? c.band : c.ground;
                std::copy(colour, colour + 3, p);
            }
        if (c.clearPixel) {
            picture.hasAlpha = true;
            picture.rgba[size_t(63 * 64 + 63) * 4 + 3] = 0;
        }
        WriteOptions options;
        options.gifColors = c.colors;
        const ReadResult read = Read(Encode(picture, FileType::GIF, options));
        ASSERT_TRUE(read.ok) << read.error;
        const std::vector<unsigned> ground{c.ground[0], c.ground[1], c.ground[2], 255},
            band{c.band[0], c.band[1], c.band[2], 255};
        // Column 5 of row 30 lies in the ground and column 40 of row 3 in the band. Both must
        // match exactly, even when only 16 colours are allowed and one pixel is clear.
        EXPECT_EQ(Pixel(read.picture, 5, 30), ground);
        EXPECT_EQ(Pixel(read.picture, 40, 3), band);
        if (c.clearPixel) EXPECT_EQ(Pixel(read.picture, 63, 63)[3], 0u);
        // The patch is still near its colours.
        double error = 0;
        // Starts at row 59, the first of the patch, and stops before the last pixel, which is
        // clear in the third case and so has no colour to compare.
        for (size_t i = size_t(59 * 64) * 4; i < size_t(63 * 64 + 63) * 4; i += 4)
            for (int k = 0; k < 3; ++k)
                error += std::abs(int(read.picture.rgba[i + size_t(k)]) - int(picture.rgba[i + size_t(k)]));
        EXPECT_LT(error / (5 * 64 * 3), c.colors == 16 ? 48.0 : 24.0);
    }
}

// The low quality file is also progressive, so reading it back covers that kind of JPEG too. Its
// pixels are not compared; only its size and a successful read count. The mean error of the large
// file must stay below 6 levels.
TEST(FormatRoundTrip, JpegIsCloseAtHighQualityAndSmallerAtLow) {
    const PictureDescription picture = Pattern(64, 48, false);
    WriteOptions best, worst;
    best.jpegQuality = 1.0f;
    worst.jpegQuality = 0.1f;
    worst.jpegProgressive = true;
    const std::vector<uint8_t> large = Encode(picture, FileType::JPEG, best);
    const std::vector<uint8_t> small = Encode(picture, FileType::JPEG, worst);
    ASSERT_FALSE(large.empty());
    EXPECT_LT(small.size(), large.size());
    const ReadResult read = Read(large);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_TRUE(Read(small).ok);
    double error = 0;
    for (size_t i = 0; i < picture.rgba.size(); i += 4)
        for (int k = 0; k < 3; ++k) error += std::abs(int(read.picture.rgba[i + size_t(k)]) - int(picture.rgba[i + size_t(k)]));
    EXPECT_LT(error / (64 * 48 * 3), 6.0);
    EXPECT_FALSE(read.picture.hasAlpha);
}

// The tolerance is there because some formats store the value in other units. PNG and BMP hold
// whole dots per metre, so 300 per inch becomes 11811 and comes back as about 299.9994.
TEST(FormatRoundTrip, ResolutionIsKept) {
    for (FileType type : {FileType::PNG, FileType::JPEG, FileType::TIFF, FileType::PSD, FileType::BMP, FileType::PCX}) {
        SCOPED_TRACE(NameOf(type));
        PictureDescription picture = Pattern(8, 8, false);
        picture.resolution = 300;
        const ReadResult read = Read(Encode(picture, type));
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_NEAR(read.picture.resolution, 300.0, 0.5);
    }
}

// A file of several pictures opens its first, and says so.
TEST(FormatRoundTrip, MultiPageTiffOpensItsFirstPageWithANote) {
    std::vector<uint8_t> bytes;
    // Two pages: libtiff appends the second directory after the first.
    {
        // The callbacks are lambdas without captures, as libtiff takes plain function pointers, so
        // all state travels through the handle. Memory only points at the byte vector, which is
        // declared outside the block and is still there for the read after TIFFClose.
        struct Memory {
            std::vector<uint8_t>* out;
            uint64_t at = 0;
        } memory{&bytes};
        auto write = [](thandle_t h, void* from, tmsize_t n) -> tmsize_t {
            auto* m = static_cast<Memory*>(h);
            // Grows the vector only when a write ends past it. A write inside overwrites in place,
            // which libtiff needs when it goes back to link the first directory to the second.
            if (m->at + uint64_t(n) > m->out->size()) m->out->resize(size_t(m->at + uint64_t(n)));
            std::memcpy(m->out->data() + m->at, from, size_t(n));
            m->at += uint64_t(n);
            return n;
        };
        auto read = [](thandle_t h, void* to, tmsize_t n) -> tmsize_t {
            auto* m = static_cast<Memory*>(h);
            // The inner min keeps the unsigned subtraction from wrapping when the position is past
            // the end: size 10 at position 12 gives 10 - 10 = 0 bytes. At position 8, a request
            // for 4 bytes gives 2.
            const size_t count = size_t(std::min<uint64_t>(uint64_t(n), m->out->size() - std::min<uint64_t>(m->at, m->out->size())));
            std::memcpy(to, m->out->data() + m->at, count);
            m->at += count;
            return tmsize_t(count);
        };
        auto seek = [](thandle_t h, toff_t off, int whence) -> toff_t {
            auto* m = static_cast<Memory*>(h);
            m->at = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : m->out->size()) + off;
            return m->at;
        };
        auto close = [](thandle_t) { return 0; };
        auto size = [](thandle_t h) -> toff_t { return static_cast<Memory*>(h)->out->size(); };
        // Returning 0 says that the data cannot be mapped, so libtiff uses the read callback
        // instead.
        auto map = [](thandle_t, void**, toff_t*) { return 0; };
        auto unmap = [](thandle_t, void*, toff_t) {};
        TIFF* tiff = TIFFClientOpen("pages", "w", &memory, read, write, seek, close, size, map, unmap);
        ASSERT_NE(tiff, nullptr);
        // The grey level tells the pages apart: the read below expects 10, and 200 would mean the
        // second page was opened. TIFFWriteDirectory starts a fresh directory, so every tag has to
        // be set again for each page.
        for (uint8_t page : {10, 200}) {
            TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 2);
            TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1);
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
            TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            uint8_t row[2] = {page, page};
            ASSERT_EQ(TIFFWriteScanline(tiff, row, 0, 0), 1);
            ASSERT_TRUE(TIFFWriteDirectory(tiff));
        }
        TIFFClose(tiff);
    }
    const ReadResult read = Read(bytes);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(Pixel(read.picture, 1, 0), (std::vector<unsigned>{10, 10, 10, 255}));
    ASSERT_EQ(read.picture.notes.size(), 1u);
    EXPECT_NE(read.picture.notes[0].find("first picture"), std::string::npos);
    // A single picture gives no note.
    EXPECT_TRUE(Read(Encode(Pattern(3, 3, false), FileType::TIFF)).picture.notes.empty());
}

TEST(FormatFiles, WriteAndReadThroughFilesByContentNotName) {
    orvella_test::ScratchFolder folder;
    const PictureDescription picture = Pattern(20, 10, true);
    // A Targa file named as a PNG still opens by what it holds.
    const std::string path = folder / "misnamed.png";
    ASSERT_TRUE(WritePictureFile(picture, path, FileType::Targa).ok);
    EXPECT_EQ(SniffFile(path), FileType::Targa);
    const ReadResult read = ReadPictureFile(path);
    ASSERT_TRUE(read.ok) << read.error;
    // Compares the whole buffer, so colour under clear pixels counts here, unlike in the lossless
    // test.
    EXPECT_EQ(read.picture.rgba, picture.rgba);
}

TEST(FormatFiles, AFailedSaveLeavesTheOldFileAndSaysWhy) {
    orvella_test::ScratchFolder folder;
    const std::string path = folder / "kept.bmp";
    ASSERT_TRUE(WritePictureFile(Pattern(4, 4, false), path, FileType::BMP).ok);
    std::ifstream before(path, std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(before)), {});
    // A picture whose pixels do not match its size is never written.
    PictureDescription broken = Pattern(4, 4, false);
    // A 4 x 4 picture needs 64 bytes; 3 makes the size check fail. The bytes on disk are compared
    // afterwards, to show that the refusal came before the old file was touched.
    broken.rgba.resize(3);
    const WriteResult refused = WritePictureFile(broken, path, FileType::BMP);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("do not match"), std::string::npos) << refused.error;
    std::ifstream after(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), old);
    // A folder that does not exist.
    const WriteResult missing = WritePictureFile(Pattern(4, 4, false), folder / "no/such/folder.png", FileType::PNG);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("cannot be written"), std::string::npos) << missing.error;
}

TEST(FormatFiles, WritersRefusePicturesWiderThanTheirFormatHolds) {
    const struct {
        FileType type;
        uint32_t width;
        const char* says;
    } table[] = {{FileType::PCX, 32768, "32767 pixels"},  {FileType::PSD, 30001, "30000 pixels"},
                 {FileType::Targa, 65536, "65535 pixels"}, {FileType::GIF, 65536, "65535 pixels"},
                 {FileType::JPEG, 65501, "65500 pixels"}};
    // Each width is one pixel over the limit named in the message, and one pixel less must be
    // accepted, so both sides of the limit are tested. A height of 1 keeps even the widest picture
    // at 256 KB. A refused write must leave the output empty.
    for (const auto& row : table) {
        SCOPED_TRACE(NameOf(row.type));
        std::vector<uint8_t> out;
        const WriteResult written = WritePicture(Pattern(row.width, 1, false), row.type, out);
        EXPECT_FALSE(written.ok);
        EXPECT_NE(written.error.find(row.says), std::string::npos) << written.error;
        EXPECT_TRUE(out.empty());
        EXPECT_TRUE(WritePicture(Pattern(row.width - 1, 1, false), row.type, out).ok);
    }
}

TEST(FormatFiles, UnreadableFilesAreRefusedWithTheirReason) {
    orvella_test::ScratchFolder folder;
    EXPECT_NE(ReadPictureFile(folder / "absent.png").error.find("cannot be read"), std::string::npos);
    EXPECT_NE(ReadPictureFile(folder.path()).error.find("not a regular file"), std::string::npos);
    std::ofstream(folder / "empty.png").close();
    EXPECT_EQ(ReadPictureFile(folder / "empty.png").error, "the file is empty");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read. The same holds for the EPS file below.
    std::ofstream(folder / "text.png") << "this is a script, not a picture\n";
    EXPECT_NE(ReadPictureFile(folder / "text.png").error.find("not a picture"), std::string::npos);
    std::ofstream(folder / "art.eps") << "%!PS-Adobe-3.0 EPSF-3.0\n";
    EXPECT_EQ(ReadPictureFile(folder / "art.eps").error, "EPS files cannot be opened");
}

} // namespace
