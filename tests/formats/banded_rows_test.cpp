// Pictures handed over and asked for a band of rows at a time: every type
// reads the same pixels as when it is read whole and writes the same bytes
// as from a whole picture; the readers that decode rows in order hold one
// band (and say so to the memory hook), and a file that declares a huge
// picture with almost no data costs no more than a band before it is refused.
#include "format_test_pictures.h"
#include "support/golden_image.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <functional>
#include <dirent.h>
#include <set>

using namespace format_tests;

namespace {

constexpr uint32_t kBand = 16;

// The bands a reading handed over, put together, and what it was asked.
struct BandedRead {
    ReadResult result;
    std::vector<uint8_t> rgba;
    std::vector<uint32_t> tops, counts;
    uint64_t asked = 0;
    bool widthsMatch = true;
};

BandedRead ReadInBands(const std::vector<uint8_t>& bytes, ReadLimits limits = {}, int stopAt = -1) {
    BandedRead read;
    uint64_t askedWidth = 0;
    limits.bandRows = kBand;
    limits.makeRoom = [&](uint64_t width, uint64_t, uint64_t bytesWanted) {
        askedWidth = width;
        read.asked = bytesWanted;
        return true;
    };
    limits.takeRows = [&](uint32_t top, uint32_t rows, uint32_t width, const uint8_t* rgba) {
        read.tops.push_back(top);
        read.counts.push_back(rows);
        read.widthsMatch = read.widthsMatch && width == askedWidth;
        read.rgba.insert(read.rgba.end(), rgba, rgba + size_t(width) * rows * 4);
        return int(read.tops.size()) != stopAt;
    };
    read.result = Read(bytes, limits);
    return read;
}

// An Adam7-interlaced PNG of the picture.
std::vector<uint8_t> InterlacedPng(const PictureDescription& picture) {
    orvella_test::PngContent content;
    content.width = picture.width;
    content.height = picture.height;
    content.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    content.samples.assign(picture.rgba.begin(), picture.rgba.end());
    content.interlaced = true;
    const std::string bytes = orvella_test::EncodePng(content);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// An RGB PNG whose header declares width x height and whose only data is a
// zlib stream of a few zero bytes (one stored block): what a deflate bomb
// that stops short looks like to the reader.
std::vector<uint8_t> PngDeclaringMore(uint32_t width, uint32_t height) {
    Bytes png = PngStart(width, height, 8, 2);
    const std::vector<uint8_t> zeros(8, 0);
    Bytes zlib;
    zlib.list({0x78, 0x01, 0x01}).le16(unsigned(zeros.size())).le16(unsigned(~zeros.size() & 0xFFFF));
    zlib.data.insert(zlib.data.end(), zeros.begin(), zeros.end());
    zlib.be32((uint32_t(zeros.size()) << 16) | 1u); // Adler-32 of zeros: a = 1, b = count
    PngChunk(png, "IDAT", zlib.data);
    PngChunk(png, "IEND", {});
    return png.data;
}

// What a reader says it holds: one band (PNG, JPEG), one band and a piece of
// the file's own (a TIFF's 8 KB strip, a progressive JPEG's coefficients of
// 4:2:0 colour, a GIF's line of colour indices), or the whole picture.
enum class Holds { Band, BandAndMore, Whole };

TEST(BandedReading, EveryTypeHandsOverTheSamePixelsInOrderedBands) {
    const uint32_t width = 37, height = 300;
    const PictureDescription picture = Pattern(width, height, true);
    WriteOptions progressive;
    progressive.jpegProgressive = true;
    WriteOptions interlaced;
    interlaced.gifInterlaced = true;
    const struct {
        const char* label;
        std::vector<uint8_t> bytes;
        Holds holds;
    } table[] = {
        {"PNG", Encode(picture, FileType::PNG), Holds::Band},
        {"interlaced PNG", InterlacedPng(picture), Holds::Whole},
        {"JPEG", Encode(picture, FileType::JPEG), Holds::Band},
        {"progressive JPEG", Encode(picture, FileType::JPEG, progressive), Holds::BandAndMore},
        {"turned JPEG", WithExifOrientation(Encode(picture, FileType::JPEG), 6, false), Holds::Whole},
        {"TIFF", Encode(picture, FileType::TIFF), Holds::BandAndMore},
        {"TIFF without alpha", Encode(Pattern(width, height, false), FileType::TIFF), Holds::BandAndMore},
        {"GIF", Encode(FewColors(width, height), FileType::GIF), Holds::BandAndMore},
        {"interlaced GIF", Encode(FewColors(width, height), FileType::GIF, interlaced), Holds::Whole},
        {"PSD", Encode(picture, FileType::PSD), Holds::Whole},
        {"BMP", Encode(picture, FileType::BMP), Holds::Whole},
        {"PCX", Encode(picture, FileType::PCX), Holds::Whole},
        {"Targa", Encode(picture, FileType::Targa), Holds::Whole},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        ASSERT_FALSE(row.bytes.empty());
        const ReadResult whole = Read(row.bytes);
        ASSERT_TRUE(whole.ok) << whole.error;
        const BandedRead banded = ReadInBands(row.bytes);
        ASSERT_TRUE(banded.result.ok) << banded.result.error;
        const PictureDescription& read = banded.result.picture;
        EXPECT_TRUE(read.rgba.empty());
        EXPECT_EQ(read.width, whole.picture.width);
        EXPECT_EQ(read.height, whole.picture.height);
        EXPECT_EQ(read.hasAlpha, whole.picture.hasAlpha);
        EXPECT_EQ(read.resolution, whole.picture.resolution);
        EXPECT_TRUE(banded.widthsMatch);
        EXPECT_TRUE(banded.rgba == whole.picture.rgba);
        // Bands from the top, each at a multiple of the band, the last short.
        const uint32_t shown = whole.picture.height;
        ASSERT_EQ(banded.tops.size(), (shown + kBand - 1) / kBand);
        for (size_t i = 0; i < banded.tops.size(); ++i) {
            EXPECT_EQ(banded.tops[i], i * kBand);
            EXPECT_EQ(banded.counts[i], std::min(kBand, shown - uint32_t(i) * kBand));
        }
        const uint64_t pictureBytes = uint64_t(width) * height * 4;
        const uint64_t bandBytes = uint64_t(whole.picture.width) * kBand * 4;
        switch (row.holds) {
        case Holds::Band: EXPECT_EQ(banded.asked, bandBytes); break;
        case Holds::BandAndMore:
            EXPECT_GT(banded.asked, bandBytes);
            EXPECT_LT(banded.asked, pictureBytes);
            break;
        case Holds::Whole: EXPECT_GE(banded.asked, pictureBytes); break;
        }
    }
}

// What a reader holds besides the flattened picture is counted too: a
// progressive JPEG's coefficients, a turned JPEG's turned copy, a PSD's row
// of each channel, a TIFF's strip.
TEST(BandedReading, TheMemoryHookCountsWhatTheReaderHolds) {
    const uint32_t width = 64, height = 48;
    const PictureDescription picture = Pattern(width, height, true);
    const uint64_t pictureBytes = uint64_t(width) * height * 4;
    WriteOptions progressive;
    progressive.jpegProgressive = true;
    const struct {
        const char* label;
        std::vector<uint8_t> bytes;
        uint64_t least;
    } table[] = {
        // Three components of at least a quarter of the blocks, 128 bytes a block.
        {"progressive JPEG", Encode(picture, FileType::JPEG, progressive), uint64_t(width) * height / 64 * 128},
        {"turned JPEG", WithExifOrientation(Encode(picture, FileType::JPEG), 6, false), 2 * pictureBytes},
        {"PSD", Encode(picture, FileType::PSD), pictureBytes + width * 4},
        // At least one decoded strip of a row of RGBA samples.
        {"TIFF", Encode(picture, FileType::TIFF), pictureBytes + width * 4},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        uint64_t asked = 0;
        ReadLimits limits;
        limits.makeRoom = [&](uint64_t, uint64_t, uint64_t bytes) {
            asked = bytes;
            return true;
        };
        const ReadResult read = Read(row.bytes, limits);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_GE(asked, row.least);
    }
}

TEST(BandedReading, TheRowsTakerStopsTheReading) {
    const PictureDescription picture = Pattern(20, 70, false);
    for (FileType type : {FileType::PNG, FileType::JPEG, FileType::TIFF, FileType::BMP}) {
        SCOPED_TRACE(NameOf(type));
        const BandedRead read = ReadInBands(Encode(picture, type), {}, 2);
        EXPECT_FALSE(read.result.ok);
        EXPECT_NE(read.result.error.find("could not be kept"), std::string::npos) << read.result.error;
        EXPECT_EQ(read.tops.size(), 2u);
        EXPECT_TRUE(read.result.picture.rgba.empty());
    }
}

// A header of 16382 x 16382 pixels (the largest side a reader takes) over a
// few bytes of deflate data: read whole, the size alone refuses it; read in
// bands, the reader asks for one band, finds the data far too short for its
// rows and hands nothing over. A larger side is refused from the header.
TEST(BandedReading, AHugeDeclaredPictureWithLittleDataCostsAtMostABand) {
    const std::vector<uint8_t> beyond = PngDeclaringMore(60000, 60000);
    ReadLimits any;
    any.makeRoom = [](uint64_t, uint64_t, uint64_t) { return true; };
    const BandedRead refused = ReadInBands(beyond, any);
    EXPECT_NE(refused.result.error.find("larger than 16382 pixels a side"), std::string::npos) << refused.result.error;
    EXPECT_TRUE(refused.tops.empty());

    const std::vector<uint8_t> bomb = PngDeclaringMore(16382, 16382);
    ASSERT_LT(bomb.size(), 100u);
    ReadLimits limits;
    limits.maxBytes = uint64_t(256) << 20;
    bool asked = false;
    limits.makeRoom = [&](uint64_t, uint64_t, uint64_t) { return asked = true; };
    const ReadResult whole = Read(bomb, limits);
    EXPECT_FALSE(whole.ok);
    EXPECT_NE(whole.error.find("needs more memory"), std::string::npos) << whole.error;
    EXPECT_FALSE(asked);

    const BandedRead banded = ReadInBands(bomb, limits);
    EXPECT_FALSE(banded.result.ok);
    EXPECT_NE(banded.result.error.find("truncated"), std::string::npos) << banded.result.error;
    EXPECT_EQ(banded.asked, uint64_t(16382) * kBand * 4);
    EXPECT_TRUE(banded.tops.empty());
    EXPECT_TRUE(banded.result.picture.rgba.empty());
}

// Written from rows asked for in bands, every type gives the bytes it gives
// from the whole picture; a PNG asks band by band as it encodes.
TEST(BandedWriting, EveryTypeWritesTheSameBytesFromBands) {
    const PictureDescription picture = Pattern(29, 70, true);
    for (FileType type : {FileType::PNG, FileType::JPEG, FileType::TIFF, FileType::GIF, FileType::PSD,
                          FileType::BMP, FileType::PCX, FileType::Targa, FileType::EPS}) {
        SCOPED_TRACE(NameOf(type));
        const std::vector<uint8_t> whole = Encode(picture, type);
        ASSERT_FALSE(whole.empty());
        PictureDescription empty = picture;
        empty.rgba.clear();
        std::vector<uint32_t> tops;
        WriteOptions options;
        options.bandRows = kBand;
        options.giveRows = [&](uint32_t top, uint32_t rows, uint8_t* rgba) {
            tops.push_back(top);
            std::memcpy(rgba, picture.rgba.data() + size_t(top) * picture.width * 4, size_t(rows) * picture.width * 4);
            return true;
        };
        std::vector<uint8_t> banded;
        const WriteResult written = WritePicture(empty, type, banded, options);
        ASSERT_TRUE(written.ok) << written.error;
        EXPECT_TRUE(banded == whole);
        EXPECT_EQ(tops, (std::vector<uint32_t>{0, 16, 32, 48, 64}));
    }
}

TEST(BandedWriting, TheRowsGiverStopsTheWriting) {
    PictureDescription picture = Pattern(20, 70, false);
    picture.rgba.clear();
    for (FileType type : {FileType::PNG, FileType::TIFF, FileType::PSD, FileType::JPEG, FileType::BMP}) {
        SCOPED_TRACE(NameOf(type));
        int asked = 0;
        WriteOptions options;
        options.bandRows = kBand;
        options.giveRows = [&](uint32_t, uint32_t, uint8_t*) { return ++asked < 2; };
        std::vector<uint8_t> out = {1, 2, 3};
        const WriteResult written = WritePicture(picture, type, out, options);
        EXPECT_FALSE(written.ok);
        EXPECT_NE(written.error.find("could not be had"), std::string::npos) << written.error;
        EXPECT_EQ(asked, 2);
        EXPECT_TRUE(out.empty());
    }
}

// A picture of 29 x 70 with layers for the PSD writer: one over the whole
// picture, one reaching outside it with a mask, one empty.
PictureDescription LayeredPattern(bool alpha) {
    PictureDescription picture = Pattern(29, 70, alpha);
    const auto layerOf = [](const char* name, int left, int top, uint32_t width, uint32_t height) {
        LayerDescription layer;
        layer.name = name;
        layer.left = left;
        layer.top = top;
        layer.width = width;
        layer.height = height;
        layer.rgba = Pattern(width ? width : 1, height ? height : 1, true).rgba;
        layer.rgba.resize(size_t(width) * height * 4);
        return layer;
    };
    picture.layers.push_back(layerOf("Canvas", 0, 0, 29, 70));
    LayerDescription masked = layerOf("masked", -4, 9, 40, 37);
    masked.hasMask = true;
    masked.mask.left = 1;
    masked.mask.top = 2;
    masked.mask.width = 5;
    masked.mask.height = 6;
    masked.mask.gray.assign(30, 0x80);
    picture.layers.push_back(masked);
    picture.layers.push_back(layerOf("empty", 3, 3, 0, 5));
    return picture;
}

// A rows giver over whole rows: records the tops asked and every buffer
// given to fill.
struct RecordingGiver {
    RecordingGiver(const std::vector<uint8_t>* rows = nullptr, uint32_t columns = 0) : rgba(rows), width(columns) {}
    const std::vector<uint8_t>* rgba;
    uint32_t width;
    std::vector<uint32_t> tops;
    std::set<const uint8_t*> buffers;
    std::function<bool(uint32_t, uint32_t, uint8_t*)> giver() {
        return [this](uint32_t top, uint32_t rows, uint8_t* to) {
            tops.push_back(top);
            buffers.insert(to);
            std::memcpy(to, rgba->data() + size_t(top) * width * 4, size_t(rows) * width * 4);
            return true;
        };
    }
};

// PNG, TIFF, PSD and JPEG encode as the rows arrive: every band of the picture,
// and of each PSD layer, is asked for in turn into the one band the writer
// holds, in each of the writers' codings, and the bytes are those written
// from the whole picture.
TEST(BandedWriting, StreamingWritersHoldOneBand) {
    const struct {
        const char* name;
        FileType type;
        bool alpha, compress, psdUncompressed;
    } cases[] = {
        {"PNG", FileType::PNG, false, true, false},      {"PNG with alpha", FileType::PNG, true, true, false},
        {"TIFF LZW", FileType::TIFF, true, true, false}, {"TIFF plain", FileType::TIFF, false, false, false},
        {"PSD PackBits", FileType::PSD, true, true, false}, {"PSD raw", FileType::PSD, false, true, true},
        {"JPEG", FileType::JPEG, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureDescription picture =
            c.type == FileType::PSD ? LayeredPattern(c.alpha) : Pattern(29, 70, c.alpha);
        WriteOptions options;
        options.compress = c.compress;
        options.psdUncompressed = c.psdUncompressed;
        const std::vector<uint8_t> whole = Encode(picture, c.type, options);
        ASSERT_FALSE(whole.empty());

        PictureDescription asked = picture;
        asked.rgba.clear();
        RecordingGiver flat(&picture.rgba, picture.width);
        std::vector<RecordingGiver> layers(picture.layers.size());
        for (size_t i = 0; i < layers.size(); ++i) {
            layers[i] = RecordingGiver(&picture.layers[i].rgba, picture.layers[i].width);
            asked.layers[i].rgba.clear();
            asked.layers[i].giveRows = layers[i].giver();
        }
        options.bandRows = kBand;
        options.giveRows = flat.giver();
        std::vector<uint8_t> banded;
        const WriteResult written = WritePicture(asked, c.type, banded, options);
        ASSERT_TRUE(written.ok) << written.error;
        EXPECT_TRUE(banded == whole);
        EXPECT_EQ(flat.tops, (std::vector<uint32_t>{0, 16, 32, 48, 64}));
        EXPECT_EQ(flat.buffers.size(), 1u);
        for (size_t i = 0; i < layers.size(); ++i) {
            SCOPED_TRACE(picture.layers[i].name);
            std::vector<uint32_t> tops;
            for (uint32_t top = 0; picture.layers[i].width && top < picture.layers[i].height; top += kBand)
                tops.push_back(top);
            EXPECT_EQ(layers[i].tops, tops);
            EXPECT_LE(layers[i].buffers.size(), 1u);
        }
    }
}

// The names in a folder, but for "." and "..".
std::set<std::string> FolderNames(const std::string& path) {
    std::set<std::string> names;
    if (DIR* dir = ::opendir(path.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.insert(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

// A file is written as it is encoded, through a temporary file beside it:
// it holds the bytes encoding into memory gives, for the types that stream
// and the others; a writing stopped part way leaves the old file as it was
// and nothing else in its folder.
TEST(BandedWriting, AFileIsWrittenAsItIsEncoded) {
    orvella_test::ScratchFolder folder;
    for (FileType type : {FileType::PNG, FileType::TIFF, FileType::PSD, FileType::BMP}) {
        SCOPED_TRACE(NameOf(type));
        const PictureDescription picture = type == FileType::PSD ? LayeredPattern(true) : Pattern(29, 70, true);
        const std::vector<uint8_t> whole = Encode(picture, type);
        ASSERT_FALSE(whole.empty());
        PictureDescription asked = picture;
        asked.rgba.clear();
        RecordingGiver flat(&picture.rgba, picture.width);
        WriteOptions options;
        options.bandRows = kBand;
        options.giveRows = flat.giver();
        const std::string path = folder / (std::string("picture.") + NameOf(type));
        const WriteResult written = WritePictureFile(asked, path, type, options);
        ASSERT_TRUE(written.ok) << written.error;
        const std::string stored = orvella_test::ScratchFolder::read(path);
        EXPECT_TRUE(std::vector<uint8_t>(stored.begin(), stored.end()) == whole);

        int given = 0;
        options.giveRows = [&](uint32_t, uint32_t, uint8_t*) { return ++given < 3; };
        const WriteResult stopped = WritePictureFile(asked, path, type, options);
        EXPECT_FALSE(stopped.ok);
        EXPECT_NE(stopped.error.find("could not be had"), std::string::npos) << stopped.error;
        EXPECT_EQ(orvella_test::ScratchFolder::read(path), stored);
    }
    EXPECT_EQ(FolderNames(folder.path()).size(), 4u);
}

// A file the disk will not take whole (here a file-size limit below its
// size) fails with the reason, whether the bytes go at the end or back to a
// length, and leaves the old file and nothing else.
TEST(BandedWriting, AFileThatCannotBeWrittenLeavesTheOldOne) {
    orvella_test::ScratchFolder folder;
    const std::string path = folder.write("old", "the old file");
    for (FileType type : {FileType::PNG, FileType::TIFF, FileType::PSD, FileType::BMP}) {
        SCOPED_TRACE(NameOf(type));
        const PictureDescription picture = type == FileType::PSD ? LayeredPattern(true) : Pattern(29, 70, true);
        ASSERT_GT(Encode(picture, type).size(), 300u);
        WriteResult written;
        {
            orvella_test::ScopedFileSizeLimit limit(300);
            ASSERT_TRUE(limit.active());
            written = WritePictureFile(picture, path, type);
        }
        EXPECT_FALSE(written.ok);
        EXPECT_NE(written.error.find("cannot be written"), std::string::npos) << written.error;
        EXPECT_EQ(orvella_test::ScratchFolder::read(path), "the old file");
        EXPECT_EQ(FolderNames(folder.path()), std::set<std::string>{"old"});
    }
}

} // namespace
