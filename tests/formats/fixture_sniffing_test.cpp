// Every picture the tests and the fuzz targets' seeds keep is told by its
// content as the type its name gives (the native and frame-stack files, which
// the content is not asked about, as none), so that a change to the order or
// the form of the signature checks that tells any of them otherwise fails.
#include "formats/file_types.h"
#include "format_test_pictures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace Zantiq::Orvella::Formats;

namespace {

TEST(FixtureSniffing, EveryKeptPictureIsToldAsTheTypeItsNameGives) {
    const std::filesystem::path data = orvella_test::test_data_dir();
    std::map<int, int> told; // files of each type
    for (const std::filesystem::path& folder : {data, data / ".." / ".." / "fuzz" / "corpus"}) {
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && TypeFromName(entry.path().string()) != FileType::None)
                files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) {
            const FileType named = TypeFromName(file);
            const FileType expected = CanRead(named) || named == FileType::EPS ? named : FileType::None;
            EXPECT_EQ(int(SniffFile(file)), int(expected)) << file;
            ++told[int(named)];
        }
    }
    // Pictures of every type are kept, so that a moved folder cannot leave
    // the test with nothing to tell.
    for (FileType type : {FileType::PNG, FileType::JPEG, FileType::TIFF, FileType::GIF, FileType::PSD, FileType::BMP,
                          FileType::PCX, FileType::Targa, FileType::Native, FileType::FrameStack})
        EXPECT_GT(told[int(type)], 0) << NameOf(type);
}

// A file with a signature is its signature's type even when it ends as a
// Targa file does: the Targa checks come last.
TEST(FixtureSniffing, SignaturesComeBeforeTheTargaChecks) {
    const std::vector<uint8_t> footer = format_tests::Bytes().fill(8).text("TRUEVISION-XFILE.").fill(1).data;
    for (FileType type : {FileType::PNG, FileType::JPEG, FileType::TIFF, FileType::GIF, FileType::PSD, FileType::BMP,
                          FileType::PCX}) {
        SCOPED_TRACE(NameOf(type));
        const std::vector<uint8_t> bytes = format_tests::Encode(format_tests::Pattern(5, 3, false), type);
        EXPECT_EQ(SniffType(bytes.data(), std::min<size_t>(64, bytes.size()), footer.data(), footer.size()), type);
    }
    EXPECT_EQ(SniffType(footer.data(), footer.size(), footer.data(), footer.size()), FileType::Targa);
}

} // namespace
