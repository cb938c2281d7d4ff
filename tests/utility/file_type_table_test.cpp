// The table of file types and the lists made from it: each product is pinned
// to the text and order the panels, dialogs and messages show.
#include "utility/file_type_table.h"
#include "support/file_type_numbers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace Zantiq::Orvella::Utility;

// Whole strings are compared, so a renamed type, a moved row or a changed separator fails here
// even when each type is still offered. Any change to a table row that alters visible text has to
// be matched by the text in this test.
TEST(FileTypeTable, PanelFiltersAndMessagesAreTheProgramsOwn) {
    EXPECT_EQ(DocumentOpenFilters(),
              "Documents and pictures (*.rif *.riff *.frm *.png *.jpg *.jpeg *.tif *.tiff *.gif *.psd *.bmp *.pcx "
              "*.tga *.eps);;Orvella documents (*.rif *.riff);;Frame stacks (*.frm)");
    EXPECT_EQ(BookImportFilter(), "Pictures (*.png *.jpg *.jpeg *.tif *.tiff *.bmp *.gif *.psd *.pcx *.tga *.rif)");
    EXPECT_EQ(BookExportFilters(),
              "PNG (*.png);;JPEG (*.jpg *.jpeg);;TIFF (*.tif *.tiff);;BMP (*.bmp);;Orvella document (*.rif)");
    // The message names .rif alone, while the native type's save filter below shows both .rif and
    // .riff. JPEG and TIFF list both of their endings in both places, so the two texts are built
    // from different sets of endings.
    EXPECT_EQ(SavedEndingsText(), ".rif, .png, .jpg, .jpeg, .tif, .tiff, .gif, .psd, .bmp, .pcx, .tga or .eps");
    EXPECT_EQ(ReadTypeNames(), (std::vector<std::string>{"PNG", "JPEG", "TIFF", "GIF", "PSD", "BMP", "PCX", "Targa"}));

    // Each pair holds the filter text and the ending that goes with it, written without a dot. A
    // filter may show several endings, but the choice carries one: "JPEG (*.jpg *.jpeg)" goes with
    // "jpg".
    const std::vector<std::pair<std::string, std::string>> saved = {
        {"Orvella document (*.rif *.riff)", "rif"}, {"PNG (*.png)", "png"},   {"JPEG (*.jpg *.jpeg)", "jpg"},
        {"TIFF (*.tif *.tiff)", "tif"},             {"Photoshop (*.psd)", "psd"}, {"GIF (*.gif)", "gif"},
        {"BMP (*.bmp)", "bmp"},                     {"PCX (*.pcx)", "pcx"},   {"Targa (*.tga)", "tga"},
        {"EPS (*.eps)", "eps"},
    };
    const std::vector<SaveChoice> choices = SaveChoices();
    // This has to stop the test on a mismatch, because the loop indexes choices by the size of
    // saved and would read past the end of a shorter list.
    ASSERT_EQ(choices.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(choices[i].filter, saved[i].first) << i;
        EXPECT_EQ(choices[i].ending, saved[i].second) << i;
    }
}

TEST(FileTypeTable, OfferedCodesAndFeaturesAreTheProgramsOwn) {
    // A code is four ASCII characters packed with the first in the highest byte, and a shorter
    // name is filled up with a space: B, M, P and space are 0x42, 0x4D, 0x50 and 0x20, giving
    // 0x424D5020.
    const std::vector<uint32_t> offered = {0x52494646u /* RIFF */, 0x54494646u /* TIFF */, 0x38425053u /* 8BPS */,
                                           0x424D5020u /* BMP  */, 0x50435820u /* PCX  */, 0x54504943u /* TPIC */,
                                           0x47494666u /* GIFf */, 0x4A504547u /* JPEG */, 0x504E4766u /* PNGf */};
    EXPECT_EQ(OfferedFileTypeCodes(), offered);
    // One type can bring several features, as TIFF does here, and they stand together with the
    // plain one first. FileTypeFeature relies on that order, since it returns the first of a row.
    const std::vector<std::string> features = {
        "ft_RIFF", "ft_TIFF", "ft_TIFF_Separations", "ft_TIFF_CMYK", "ft_PNG", "ft_PhotoShop", "ft_PhotoShop_CMYK",
        "ft_PhotoShop_Group", "ft_BMP", "ft_PCX", "ft_Targa", "ft_GIF", "ft_JPEG", "ft_EPS"};
    EXPECT_EQ(FileTypeFeatures(), features);
}

// The content checks run in this order, the Targa header (no signature)
// last; the e-mail dialog offers its three types in its order, the panels
// that open a picture beside a document theirs.
TEST(FileTypeTable, ContentChecksAndMailedTypesKeepTheirOrder) {
    // The argument is a pointer to a member of the row, so this one helper can read any column
    // that holds a type's place in a list.
    auto names = [](short FileTypeRow::*place) {
        std::vector<std::string> in;
        for (const FileTypeRow* row : FileTypesIn(place)) in.push_back(row->name);
        return in;
    };
    EXPECT_EQ(names(&FileTypeRow::sniffed),
              (std::vector<std::string>{"PNG", "JPEG", "TIFF", "GIF", "PSD", "EPS", "BMP", "PCX", "Targa"}));
    EXPECT_EQ(names(&FileTypeRow::mailed), (std::vector<std::string>{"JPEG", "PNG", "TIFF"}));
    // The reference image and the mixer's pad offer these pictures.
    EXPECT_EQ(FileTypeCodesIn(&FileTypeRow::picked),
              (std::vector<uint32_t>{0x504E4766u /* PNGf */, 0x52494646u /* RIFF */, 0x54494646u /* TIFF */,
                                     0x4A504547u /* JPEG */, 0x38425053u /* 8BPS */}));
}

// A number, code or ending used twice, or two types at one place of a list,
// would make a lookup or a list depend on the rows' order.
TEST(FileTypeTable, NumbersCodesEndingsAndPlacesAreEachUsedOnce) {
    std::set<int> numbers;
    std::set<uint32_t> codes;
    std::set<std::string> endings;
    // The three sets live outside the loop, so each insert is checked against the rows before it;
    // the second part of insert's result is false when the value was already there.
    for (const FileTypeRow& row : kFileTypeRows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(numbers.insert(row.number).second);
        // Exactly four characters are needed, one for each byte of the 32-bit code.
        EXPECT_EQ(std::string(row.code).size(), 4u);
        EXPECT_TRUE(codes.insert(FileTypeCode(row)).second);
        EXPECT_EQ(row.extension[0], '.');
        // All four fields feed the same set, so an ending may not come back in another field of
        // its own row either. An empty field adds nothing, because the splitting loop never
        // starts.
        for (const char* list : {row.extension, row.alsoNamed, row.alsoShown, row.alsoRead}) {
            std::string text = list;
            for (size_t at = 0; at < text.size();) {
                // The last ending has no space after it, so find returns npos and min cuts it to
                // the text's length. For ".jpg .jpeg" the first pass takes 0 to 4, the second 5 to
                // 10, and at becomes 11, which ends the loop.
                const size_t end = std::min(text.find(' ', at), text.size());
                EXPECT_TRUE(endings.insert(text.substr(at, end - at)).second) << text;
                at = end + 1;
            }
        }
        // Addresses are compared, so the lookup must return the row inside kFileTypeRows and not a
        // copy of it.
        EXPECT_EQ(FileTypeOfNumber(row.number), &row);
        if (row.saved) {
            EXPECT_GT(row.listed, 0) << "the message lists what can be saved in the listed order";
            EXPECT_STRNE(row.saveFilter, "");
        }
        if (row.bookExport) EXPECT_STRNE(row.saveFilter, "");
        if (row.reads) EXPECT_GT(row.sniffed, 0) << "a file read is told by its content";
        if (row.writesStream) EXPECT_TRUE(row.writesBands) << "a writer that streams takes its rows in bands";
    }
    // A number without a type gives a null pointer, so code that takes a number from outside has
    // to test the result before using it.
    for (short none : orvella_test::kFileTypeNumbersOfNoType) EXPECT_EQ(FileTypeOfNumber(none), nullptr) << none;
    for (short FileTypeRow::*place : {&FileTypeRow::sniffed, &FileTypeRow::offered, &FileTypeRow::listed,
                                      &FileTypeRow::saved, &FileTypeRow::bookImport, &FileTypeRow::bookExport,
                                      &FileTypeRow::mailed, &FileTypeRow::picked}) {
        // A fresh set for each column lets a type hold the same place in two lists. Only places
        // above zero are compared, so any number of rows can hold zero, which means the type is
        // not in that list.
        std::set<short> taken;
        for (const FileTypeRow& row : kFileTypeRows)
            if (row.*place > 0) EXPECT_TRUE(taken.insert(row.*place).second) << row.name;
    }
}

TEST(FileTypeTable, EndingsAndPatternsOfARow) {
    const FileTypeRow& native = *FileTypeOfNumber(1);
    // The flag decides whether endings that are merely shown are included, which is why .riff
    // appears only in the second call.
    EXPECT_EQ(FileTypeEndings(native, false), ".rif");
    EXPECT_EQ(FileTypeEndings(native, true), ".rif .riff");
    const FileTypeRow& jpeg = *FileTypeOfNumber(9);
    EXPECT_EQ(FileTypePatterns(jpeg, true), "*.jpg *.jpeg") << "an ending only read by is not shown";
    EXPECT_EQ(FileTypeCode(jpeg), 0x4A504547u);
    // Being checked at build time, this also requires FileTypeCodeOf to stay constexpr.
    static_assert(FileTypeCodeOf(3) == 0x504E4766u, "PNGf");
    // Zero stands for no type here, so no row may have zero as its code.
    for (short none : orvella_test::kFileTypeNumbersOfNoType) EXPECT_EQ(FileTypeCodeOf(none), 0u) << none;
    EXPECT_EQ(FileTypeFeature(*FileTypeOfNumber(2)), "ft_TIFF") << "a type's own feature is its first";
    // Type 30 is in the table but has no feature of its own, and the answer is an empty string.
    EXPECT_EQ(FileTypeFeature(*FileTypeOfNumber(30)), "");
    EXPECT_EQ(FileTypeEndingList(native, true), (std::vector<std::string>{".rif", ".riff"}));
    EXPECT_TRUE(FileTypeHasEnding(native, ".riff", true));
    EXPECT_FALSE(FileTypeHasEnding(native, ".riff", false)) << "an ending only the panels show";
    EXPECT_TRUE(FileTypeHasEnding(jpeg, ".jpeg", false));
    EXPECT_FALSE(FileTypeHasEnding(jpeg, ".jpe", true)) << "an ending only names are told by";
    EXPECT_FALSE(FileTypeHasEnding(jpeg, ".JPG", false)) << "endings are asked in lower case";
}

} // namespace
