// Damaged, truncated and oversized files are refused with a clear message,
// before their pixels are allocated; nothing partial comes back.
#include "format_test_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace format_tests;

namespace {

constexpr FileType kAllTypes[] = {FileType::PNG, FileType::JPEG, FileType::TIFF, FileType::GIF,
                                  FileType::PSD, FileType::BMP,  FileType::PCX,  FileType::Targa};

TEST(DamagedInput, EveryCutShortFileIsRefused) {
    for (FileType type : kAllTypes) {
        SCOPED_TRACE(NameOf(type));
        PictureDescription picture = Pattern(9, 7, true);
        picture.layers.push_back({"layer", 1, 1, 3, 2, Pattern(3, 2, true).rgba, 255, true, 0, false, {}, {}});
        const std::vector<uint8_t> whole = Encode(picture, type);
        ASSERT_FALSE(whole.empty());
        // Every length short of the whole: the Targa footer and the PCX
        // alignment byte are no picture data, so those may still open.
        const size_t spare = type == FileType::Targa ? 26 : 0;
        for (size_t length = 1; length + spare < whole.size(); ++length) {
            const ReadResult read = ReadPicture(whole.data(), length, type);
            if (read.ok) {
                // Only the end of the stream past the pixels may go (a PNG's
                // or JPEG's closing chunk is required, so those never open).
                EXPECT_NE(type, FileType::PNG);
                EXPECT_NE(type, FileType::JPEG);
                EXPECT_EQ(read.picture.rgba.size(), picture.rgba.size());
                continue;
            }
            ASSERT_FALSE(read.error.empty()) << length;
            ASSERT_TRUE(read.picture.rgba.empty()) << length;
            ASSERT_TRUE(read.picture.layers.empty()) << length;
        }
    }
}

// A byte flipped anywhere in a PNG's image data fails its chunk's CRC-32: the file is refused
// as damaged, nothing kept, wherever the byte lies (the stream's header, its rows, its Adler-32).
TEST(DamagedInput, EveryFlippedPngImageDataByteIsRefused) {
    const std::vector<uint8_t> whole = Encode(Pattern(9, 7, true), FileType::PNG);
    ASSERT_FALSE(whole.empty());
    ASSERT_TRUE(ReadPicture(whole.data(), whole.size(), FileType::PNG).ok);
    size_t flipped = 0;
    for (size_t at = 8; at + 12 <= whole.size();) {
        const size_t length = size_t(whole[at]) << 24 | size_t(whole[at + 1]) << 16 | size_t(whole[at + 2]) << 8 |
                              whole[at + 3];
        if (std::equal(whole.begin() + at + 4, whole.begin() + at + 8, "IDAT"))
            for (size_t i = at + 8; i < at + 8 + length; ++i, ++flipped) {
                std::vector<uint8_t> damaged = whole;
                damaged[i] ^= 0x10;
                const ReadResult read = ReadPicture(damaged.data(), damaged.size(), FileType::PNG);
                ASSERT_FALSE(read.ok) << "byte " << i;
                EXPECT_NE(read.error.find("damaged"), std::string::npos) << "byte " << i << ": " << read.error;
                ASSERT_TRUE(read.picture.rgba.empty()) << "byte " << i;
            }
        at += length + 12;
    }
    EXPECT_GT(flipped, 20u);
}

TEST(DamagedInput, OverflowingSizesAreRefusedFromTheHeader) {
    const struct {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* says;
    } table[] = {
        {"BMP of 2^31-1 a side", Bytes().text("BM").fill(8).le32(54).le32(40).le32(0x7FFFFFFF).le32(0x7FFFFFFF)
                                     .le16(1).le16(24).fill(24).data, "truncated"},
        {"BMP of negative width", Bytes().text("BM").fill(8).le32(54).le32(40).le32(0x80000000).le32(1)
                                     .le16(1).le16(24).fill(24).data, "damaged width"},
        {"PCX of 32768 a side", Bytes().list({10, 5, 1, 8}).le16(0).le16(0).le16(0x7FFF).le16(0x7FFF)
                                    .fill(53).u8(3).le16(0x8000).fill(60).data, "truncated"},
        {"PCX with max below min", Bytes().list({10, 5, 1, 8}).le16(10).le16(0).le16(5).le16(5)
                                       .fill(53).u8(3).le16(8).fill(60).data, "damaged size"},
        {"Targa of 65535 a side", Bytes().list({0, 0, 2}).fill(9).le16(65535).le16(65535).list({32, 8}).fill(40).data,
         "truncated"},
        {"GIF of 65535 a side", Bytes().text("GIF89a").le16(65535).le16(65535).list({0, 0, 0}).u8(';').data,
         "needs more memory"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        const ReadResult read = Read(row.bytes);
        EXPECT_FALSE(read.ok);
        EXPECT_NE(read.error.find(row.says), std::string::npos) << read.error;
    }
}

TEST(DamagedInput, LimitsAndTheMemoryHookAreAskedBeforeAllocating) {
    const std::vector<uint8_t> bytes = Encode(Pattern(40, 30, false), FileType::BMP);
    ReadLimits narrow;
    narrow.maxSide = 32;
    ReadResult read = Read(bytes, narrow);
    EXPECT_FALSE(read.ok);
    EXPECT_NE(read.error.find("larger than 32 pixels a side"), std::string::npos) << read.error;

    ReadLimits small;
    small.maxBytes = 40 * 30 * 4 - 1;
    read = Read(bytes, small);
    EXPECT_NE(read.error.find("needs more memory"), std::string::npos) << read.error;

    for (FileType type : kAllTypes) {
        SCOPED_TRACE(NameOf(type));
        uint64_t asked = 0;
        ReadLimits hook;
        hook.makeRoom = [&](uint64_t width, uint64_t height, uint64_t bytesWanted) {
            EXPECT_EQ(width, 40u);
            EXPECT_EQ(height, 30u);
            asked = bytesWanted;
            return false;
        };
        read = Read(Encode(Pattern(40, 30, false), type), hook);
        EXPECT_FALSE(read.ok);
        EXPECT_GE(asked, 40u * 30 * 4);
        EXPECT_NE(read.error.find("not enough memory"), std::string::npos) << read.error;
    }
}

// Whatever a caller allows, no reader allocates a picture beyond the
// largest document side: a picture one pixel wider or higher than 16382 is
// refused after the memory hook was asked (which words the caller's own
// refusal) and before its pixels are allocated; 16382 itself reads.
TEST(DamagedInput, NoReaderAllocatesAPictureBeyondTheLargestDocumentSide) {
    EXPECT_EQ(kMostPictureSide, 16382u);
    for (FileType type : kAllTypes) {
        for (const auto& [width, height, reads] :
             {std::tuple{16383u, 1u, false}, std::tuple{1u, 16383u, false}, std::tuple{16382u, 1u, true}}) {
            SCOPED_TRACE(testing::Message() << NameOf(type) << " " << width << " x " << height);
            const std::vector<uint8_t> bytes = Encode(Pattern(width, height, false), type);
            ASSERT_FALSE(bytes.empty());
            ReadLimits generous;
            generous.maxSide = 1u << 24;
            generous.maxBytes = ~uint64_t(0) >> 2;
            bool asked = false;
            generous.makeRoom = [&](uint64_t, uint64_t, uint64_t) { return asked = true; };
            const ReadResult read = Read(bytes, generous);
            EXPECT_EQ(read.ok, reads) << read.error;
            EXPECT_TRUE(asked);
            if (reads) continue;
            EXPECT_NE(read.error.find("larger than 16382 pixels a side"), std::string::npos) << read.error;
            EXPECT_TRUE(read.picture.rgba.empty());
        }
    }
}

// A caller's words for a picture too large a side are what every reader
// says, whether the side passes the caller's limit or the largest side any
// reader decodes.
TEST(DamagedInput, ACallersSideWordsSayEveryPictureTooLargeASide) {
    for (FileType type : kAllTypes)
        for (const auto& [width, height, maxSide] :
             {std::tuple{40u, 30u, 32u}, std::tuple{30u, 40u, 32u}, std::tuple{16383u, 1u, 1u << 24}}) {
            SCOPED_TRACE(testing::Message() << NameOf(type) << " " << width << " x " << height);
            ReadLimits limits;
            limits.maxSide = maxSide;
            limits.maxBytes = ~uint64_t(0) >> 2;
            limits.makeRoom = [&](uint64_t, uint64_t, uint64_t) { return true; };
            limits.sideRefusal = [](uint64_t w, uint64_t h) {
                return "too large a side: " + std::to_string(w) + " x " + std::to_string(h);
            };
            const ReadResult read = Read(Encode(Pattern(width, height, false), type), limits);
            EXPECT_FALSE(read.ok);
            EXPECT_EQ(read.error, "too large a side: " + std::to_string(width) + " x " + std::to_string(height));
        }
}

// A file of a picture type that holds no picture says so in one wording,
// whichever type it is.
TEST(DamagedInput, AFileWithoutAPictureSaysItHoldsNone) {
    const struct {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* says;
    } table[] = {
        {"JPEG start and end alone", Bytes().list({0xFF, 0xD8, 0xFF, 0xD9}).data, "the JPEG file holds no picture"},
        {"JPEG of tables alone",
         Bytes().list({0xFF, 0xD8, 0xFF, 0xDB}).be16(67).u8(0).fill(64).list({0xFF, 0xD9}).data,
         "the JPEG file holds no picture"},
        {"GIF without an image", Bytes().text("GIF89a").le16(4).le16(4).list({0, 0, 0}).u8(';').data,
         "the GIF file holds no picture"},
        {"TIFF without a directory (II)", Bytes().text("II").le16(42).le32(0).fill(8).data,
         "the TIFF file holds no picture"},
        {"TIFF without a directory (MM)", Bytes().text("MM").be16(42).be32(0).fill(8).data,
         "the TIFF file holds no picture"},
        {"BigTIFF without a directory", Bytes().text("II").le16(43).le16(8).le16(0).le32(0).le32(0).fill(8).data,
         "the TIFF file holds no picture"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        const ReadResult read = Read(row.bytes);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.error, row.says);
    }
}

TEST(DamagedInput, BadPalettesAreRefusedOrReadAsBlackNeverPastTheirEnd) {
    // An 8-bit BMP that claims 1000 colours.
    const std::vector<uint8_t> tooMany = Bytes().text("BM").fill(8).le32(54 + 4).le32(40).le32(1).le32(1).le16(1)
                                             .le16(8).le32(0).fill(12).le32(1000).le32(0).fill(4).data;
    EXPECT_NE(Read(tooMany).error.find("palette is damaged"), std::string::npos) << Read(tooMany).error;
    // An 8-bit BMP of two colours whose pixels use index 200: read as black.
    const std::vector<uint8_t> shortPalette = Bytes().text("BM").fill(8).le32(54 + 8).le32(40).le32(2).le32(1)
                                                  .le16(1).le16(8).le32(0).fill(12).le32(2).le32(0)
                                                  .list({0, 0, 255, 0, 255, 0, 0, 0}).list({1, 200, 0, 0}).data;
    ReadResult read = Read(shortPalette);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(Pixel(read.picture, 0, 0), (std::vector<unsigned>{0, 0, 255, 255}));
    EXPECT_EQ(Pixel(read.picture, 1, 0), (std::vector<unsigned>{0, 0, 0, 255}));
    // An 8-bit PCX without its 256-colour palette.
    const std::vector<uint8_t> noPalette = Bytes().list({10, 5, 1, 8}).le16(0).le16(0).le16(1).le16(0).fill(53)
                                               .u8(1).le16(2).fill(60).list({1, 2}).data;
    EXPECT_NE(Read(noPalette).error.find("palette is missing"), std::string::npos) << Read(noPalette).error;
    // A colour-mapped Targa with 7-bit map entries, and one with no map.
    const std::vector<uint8_t> oddMap = Bytes().list({0, 1, 1}).le16(0).le16(2).u8(7).fill(4).le16(1).le16(1)
                                            .list({8, 0}).list({0, 0, 0}).data;
    const ReadResult odd = ReadPicture(oddMap.data(), oddMap.size(), FileType::Targa);
    EXPECT_NE(odd.error.find("colour map is damaged"), std::string::npos) << odd.error;
    const std::vector<uint8_t> noMap = Bytes().list({0, 1, 1}).le16(0).le16(0).u8(24).fill(4).le16(1).le16(1)
                                           .list({8, 0}).list({0}).data;
    EXPECT_NE(Read(noMap).error.find("colour map is missing"), std::string::npos) << Read(noMap).error;
    // Targa indices outside the map read as black.
    const std::vector<uint8_t> outside = Bytes().list({0, 1, 1}).le16(5).le16(1).u8(24).fill(4).le16(2).le16(1)
                                             .list({8, 0x20}).list({10, 20, 30}).list({5, 4}).data;
    read = Read(outside);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(Pixel(read.picture, 0, 0), (std::vector<unsigned>{30, 20, 10, 255}));
    EXPECT_EQ(Pixel(read.picture, 1, 0), (std::vector<unsigned>{0, 0, 0, 255}));
    // A GIF with no colour table at all.
    const std::vector<uint8_t> noTable = Bytes().text("GIF89a").le16(1).le16(1).list({0, 0, 0}).u8(',').le16(0)
                                             .le16(0).le16(1).le16(1).u8(0).list({2, 2, 0x4C, 0x01, 0}).u8(';').data;
    EXPECT_NE(Read(noTable).error.find("no colour table"), std::string::npos) << Read(noTable).error;
}

TEST(DamagedInput, UnsupportedVariantsSayWhatIsNotSupported) {
    const struct {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* says;
    } table[] = {
        {"BMP holding a JPEG", Bytes().text("BM").fill(8).le32(54).le32(40).le32(1).le32(1).le16(1).le16(24)
                                   .le32(4).fill(20).fill(4).data, "compression (4)"},
        {"BMP of 2 bits", Bytes().text("BM").fill(8).le32(54).le32(40).le32(1).le32(1).le16(1).le16(2)
                              .le32(0).fill(20).fill(4).data, "2 bits"},
        {"PCX of 2 bits", Bytes().list({10, 5, 1, 2}).le16(0).le16(0).le16(0).le16(0).fill(53).u8(1).le16(2)
                              .fill(60).list({0, 0}).data, "not supported"},
        {"TIFF with no directory", Bytes().list({'I', 'I', 42, 0}).le32(0).data, "TIFF"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        const ReadResult read = Read(row.bytes);
        EXPECT_FALSE(read.ok);
        EXPECT_NE(read.error.find(row.says), std::string::npos) << read.error;
    }
    // A Targa header no reader would take for one is only read when named so.
    const std::vector<uint8_t> grey24 = Bytes().list({0, 0, 3}).fill(9).le16(1).le16(1).list({24, 0}).fill(3).data;
    EXPECT_NE(Read(grey24).error.find("not a picture"), std::string::npos);
    EXPECT_NE(ReadPicture(grey24.data(), grey24.size(), FileType::Targa).error.find("24 bits"), std::string::npos);
}

} // namespace
