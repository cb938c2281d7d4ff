// File-type numbers, codes and extensions, and telling types by content.
#include "formats/file_types.h"
#include "format_test_pictures.h"
#include "support/file_type_numbers.h"

#include <gtest/gtest.h>

using namespace format_tests;

namespace {

// Packs the first four characters into a number, first character highest, so "TIFF" becomes
// 0x54494646. Going through uint8_t keeps a negative char from spreading its sign bits over the
// others. The string needs four characters, hence the trailing spaces in "BMP " and "PCX ".
uint32_t code(const char* c) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 | uint8_t(c[3]);
}

// Takes each type from its code, then checks that its number, extension and code agree with the
// row and that the number and a file name lead back to the same type.
TEST(FileTypes, CodesNumbersAndExtensionsAgree) {
    const struct {
        const char* code;
        int number;
        const char* extension;
    } table[] = {{"RIFF", 1, ".rif"}, {"TIFF", 2, ".tif"}, {"PNGf", 3, ".png"}, {"8BPS", 4, ".psd"},
                 {"BMP ", 5, ".bmp"}, {"PCX ", 6, ".pcx"}, {"TPIC", 7, ".tga"}, {"GIFf", 8, ".gif"},
                 {"JPEG", 9, ".jpg"}, {"EPSF", 10, ".eps"}, {"FSFS", 30, ".frm"}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.code);
        const FileType type = TypeFromCode(code(row.code));
        EXPECT_EQ(int(type), row.number);
        EXPECT_STREQ(ExtensionOf(type), row.extension);
        EXPECT_EQ(CodeOfType(type), code(row.code));
        EXPECT_EQ(TypeFromNumber(row.number), type);
        // The folder and base name in front show that only the ending decides the type.
        EXPECT_EQ(TypeFromName(std::string("a/picture") + row.extension), type);
    }
    // A well-formed code that belongs to no picture type gives None.
    EXPECT_EQ(TypeFromCode(code("TEXT")), FileType::None);
    for (short none : orvella_test::kFileTypeNumbersOfNoType) EXPECT_EQ(TypeFromNumber(none), FileType::None) << none;
    // The comparison tells a null pointer from an empty string, so None must give a real, empty
    // string.
    EXPECT_STREQ(ExtensionOf(FileType::None), "");
}

// Covers mixed case and the longer spellings .jpeg and .targa beside the table's short ones. A dot
// in a folder name does not count as an ending, so "folder.png/readme" has no type.
TEST(FileTypes, NamesAreReadByTheirEndingInAnyCase) {
    EXPECT_EQ(TypeFromName("PHOTO.JPEG"), FileType::JPEG);
    EXPECT_EQ(TypeFromName("scan.TiFf"), FileType::TIFF);
    EXPECT_EQ(TypeFromName("art.Targa"), FileType::Targa);
    EXPECT_EQ(TypeFromName("folder.png/readme"), FileType::None);
    EXPECT_EQ(TypeFromName("noending"), FileType::None);
    EXPECT_EQ(TypeFromName("notes.txt"), FileType::None);
}

// Hand-made heads come first, then files from our own writers. Near misses sit beside the matches:
// "BM" with a header size of 99 is no BMP, and an 18-byte Targa header passes with picture type 3
// but not with 5.
TEST(FileTypes, ContentIsToldBySignatureAndTargaByItsHeader) {
    const struct {
        const char* label;
        std::vector<uint8_t> head;
        FileType type;
    } table[] = {
        {"TIFF little-endian", {'I', 'I', 42, 0, 8, 0, 0, 0}, FileType::TIFF},
        {"TIFF big-endian", {'M', 'M', 0, 42, 0, 0, 0, 8}, FileType::TIFF},
        {"GIF87a", {'G', 'I', 'F', '8', '7', 'a'}, FileType::GIF},
        {"EPS text", {'%', '!', 'P', 'S', '-'}, FileType::EPS},
        {"BMP with an unknown header size", Bytes().text("BM").fill(12).le32(99).data, FileType::None},
        {"Targa header of a grey picture", Bytes().list({0, 0, 3}).fill(9).le16(4).le16(4).list({8, 0x20}).data,
         FileType::Targa},
        {"Targa-like header of an unknown type", Bytes().list({0, 0, 5}).fill(9).le16(4).le16(4).list({8, 0}).data,
         FileType::None},
        {"text", Bytes().text("stroke 1 2 3\n").data, FileType::None},
        {"nothing", {}, FileType::None},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        // Only the head is passed here, so a Targa must be told by its header fields alone, and
        // the last row asks about zero bytes.
        EXPECT_EQ(SniffType(row.head.data(), row.head.size()), row.type);
    }
    // Every format we write is told by its content.
    for (FileType type : {FileType::PNG, FileType::JPEG, FileType::TIFF, FileType::GIF, FileType::PSD, FileType::BMP,
                          FileType::PCX, FileType::Targa}) {
        SCOPED_TRACE(NameOf(type));
        const std::vector<uint8_t> bytes = Encode(Pattern(5, 3, false), type);
        // Passes at most the first 64 bytes and the last 26, the length of a Targa footer. The
        // file must hold at least 26 bytes for the tail pointer to stay inside it.
        EXPECT_EQ(SniffType(bytes.data(), std::min<size_t>(64, bytes.size()), bytes.data() + bytes.size() - 26, 26), type);
    }
}

// Reading and writing are asked separately because they differ: the eight picture types do both,
// while EPS can be written but not read.
TEST(FileTypes, ReadersAndWritersCoverThePictureTypes) {
    for (FileType type : {FileType::PNG, FileType::JPEG, FileType::TIFF, FileType::GIF, FileType::PSD, FileType::BMP,
                          FileType::PCX, FileType::Targa}) {
        EXPECT_TRUE(CanRead(type)) << NameOf(type);
        EXPECT_TRUE(CanWrite(type)) << NameOf(type);
    }
    EXPECT_FALSE(CanRead(FileType::EPS));
    EXPECT_TRUE(CanWrite(FileType::EPS)) << "EPS is written only";
    EXPECT_FALSE(CanRead(FileType::Native));
    EXPECT_TRUE(CanSaveAlpha(FileType::Targa));
    EXPECT_FALSE(CanSaveAlpha(FileType::JPEG));
    EXPECT_FALSE(CanSaveAlpha(FileType::PCX));
}

// Which types keep a picture's transparency and carry its colour profile,
// every type asked.
TEST(FileTypes, AlphaAndProfilesAreKeptByTheirTypes) {
    // The two flags are independent: JPEG carries a profile without alpha, while BMP, Targa and
    // GIF keep alpha without a profile. A new type needs a row here to be checked.
    const struct {
        FileType type;
        bool alpha, profile;
    } table[] = {{FileType::Native, false, false}, {FileType::TIFF, true, true},  {FileType::PNG, true, true},
                 {FileType::PSD, true, true},      {FileType::BMP, true, false},  {FileType::PCX, false, false},
                 {FileType::Targa, true, false},   {FileType::GIF, true, false},  {FileType::JPEG, false, true},
                 {FileType::EPS, false, false},    {FileType::FrameStack, false, false}, {FileType::None, false, false}};
    for (const auto& row : table) {
        // These expectations do not stop the loop, so one run reports every type that disagrees,
        // by name.
        EXPECT_EQ(CanSaveAlpha(row.type), row.alpha) << NameOf(row.type);
        EXPECT_EQ(CarriesProfile(row.type), row.profile) << NameOf(row.type);
    }
}

} // namespace
