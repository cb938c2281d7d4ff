// Brush pictures on disk: captured dab pictures and category icons written
// as JPEG files and read back, replaced whole or not at all, and a variant's
// dab preview taken from the tree the variant belongs to.
#include "brushlib/brush_pictures.h"
#include "brushlib/brush_services.h"
#include "brushlib_fixture.h"

#include <cstdlib>
#include <filesystem>

namespace brushlib_test {

class BrushPictures : public BrushLibraryTest {
protected:
    void SetUp() override {
        BrushLibraryTest::SetUp();
        StartContents();
        state.brush_library_name = L"Lib";
    }
    std::wstring UserPicture(const std::string& relative) { return W(userBrushes + "Lib/" + relative); }
};

TEST_F(BrushPictures, ADabPictureReadsBackAsWritten) {
    const int16_t width = 24, height = 16;
    std::vector<uint8_t> grey(width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) grey[y * width + x] = uint8_t(x * 10);
    const std::wstring path = UserPicture("Cat/c_Dab.jpg");
    ASSERT_EQ(save_JPEG_pen_picture_from_memory(height, width, grey.data(), path), 0);
    int16_t readHeight = 0, readWidth = 0;
    std::vector<uint8_t> read;
    ASSERT_EQ(open_JPEG_pen_picture_to_memory(readHeight, readWidth, read, path), 0);
    EXPECT_EQ(readWidth, width);
    EXPECT_EQ(readHeight, height);
    ASSERT_EQ(read.size(), grey.size());
    for (std::size_t i = 0; i < grey.size(); ++i) EXPECT_NEAR(read[i], grey[i], 12) << i;
    EXPECT_EQ(open_JPEG_pen_picture_to_memory(readHeight, readWidth, read, UserPicture("Cat/none.jpg")), 1);
    scratch.write("not.jpg", "not a picture");
    EXPECT_EQ(open_JPEG_pen_picture_to_memory(readHeight, readWidth, read, W(scratch / "not.jpg")), 1);
}

TEST_F(BrushPictures, AFailedPictureWriteKeepsTheOldPicture) {
    const uint8_t grey[4] = {0, 80, 160, 240};
    const std::wstring path = UserPicture("Cat/Dab.jpg");
    ASSERT_EQ(save_JPEG_pen_picture_from_memory(2, 2, grey, path), 0);
    const std::string before = Read(U(path));
    std::vector<uint8_t> large(64 * 64, 128);
    {
        orvella_test::ScopedFileSizeLimit limit(before.size() + 8);
        ASSERT_TRUE(limit.active());
        EXPECT_EQ(save_JPEG_pen_picture_from_memory(64, 64, large.data(), path), 1);
    }
    EXPECT_EQ(Read(U(path)), before);
    // Nothing is written outside the user's tree.
    EXPECT_EQ(save_JPEG_pen_picture_from_memory(2, 2, grey, W(appResources) + L"/Brushes/Lib/Cat/Dab.jpg"), 1);
    EXPECT_FALSE(std::filesystem::exists(appResources + "/Brushes/Lib/Cat/Dab.jpg"));
}

// A selection of one colour, or none.
class OneColourSelection : public ICategoryIconSource {
public:
    bool selectedArea(int side, std::vector<uint32_t>& pixels) override {
        if (!selected) return false;
        pixels.assign(std::size_t(side) * side, colour);
        return true;
    }
    bool selected = true;
    uint32_t colour = 0x00FF0000u;
};

TEST_F(BrushPictures, CategoryIconsFromTheSelectionOrTheDefault) {
    OneColourSelection selection;
    orvella_test::ScopedSlot<Registered<ICategoryIconSource>> slot{&selection};
    const std::string fallback = scratch.write("DefaultCategoryIcon.jpg", "default icon bytes");
    ASSERT_TRUE(save_brush_style(L"Reds", W(fallback), false));
    EXPECT_TRUE(std::filesystem::is_directory(userBrushes + "Lib/Reds"));
    int16_t height = 0, width = 0;
    std::vector<uint8_t> red;
    ASSERT_EQ(open_JPEG_pen_picture_to_memory(height, width, red, UserPicture("Reds.jpg")), 0);
    EXPECT_EQ(width, kCategoryIconSide);
    EXPECT_EQ(height, kCategoryIconSide);
    EXPECT_GT(red[0], 240);
    EXPECT_EQ(host.questions, 0) << "a new icon is written without asking";
    // Replacing an icon from a selection asks; declined, the icon stays and
    // no folder is made.
    host.answer = false;
    const std::string before = Read(U(UserPicture("Reds.jpg")));
    selection.colour = 0x000000FFu;
    EXPECT_FALSE(save_brush_style(L"Reds", W(fallback), false));
    EXPECT_EQ(host.questions, 1);
    EXPECT_EQ(Read(U(UserPicture("Reds.jpg"))), before);
    scratch.write(U(UserPicture("Greens.jpg")).substr(scratch.path().size() + 1), "old green");
    EXPECT_FALSE(save_brush_style(L"Greens", W(fallback), false));
    EXPECT_FALSE(std::filesystem::exists(userBrushes + "Lib/Greens"));
    // The default icon (asked for, or without a selection) replaces an icon
    // without asking.
    EXPECT_TRUE(save_brush_style(L"Reds", W(fallback), true));
    EXPECT_EQ(Read(U(UserPicture("Reds.jpg"))), "default icon bytes");
    selection.selected = false;
    EXPECT_TRUE(save_brush_style(L"Greens", W(fallback), false));
    EXPECT_EQ(Read(U(UserPicture("Greens.jpg"))), "default icon bytes");
    EXPECT_EQ(host.questions, 2);
    // Without a default icon no icon is written, but the folder is made.
    EXPECT_FALSE(save_brush_style(L"Blues", W(scratch / "missing.jpg"), false));
    EXPECT_TRUE(std::filesystem::is_directory(userBrushes + "Lib/Blues")) << "the folder is made all the same";
    EXPECT_FALSE(save_brush_style(L"..", W(fallback), false));
}

TEST_F(BrushPictures, PreviewsComeFromTheTreeTheVariantBelongsTo) {
    AppFile("Lib/Cat/App.xml", "x");
    AppFile("Lib/Cat/App.nib", "application preview");
    EXPECT_EQ(GetBrushPreview(L"", L"Cat", L"App"), "application preview");
    UserFile("Lib/Cat/App.nib", "user preview");
    EXPECT_EQ(GetBrushPreview(L"Lib", L"Cat", L"App"), "user preview");
    // A variant the user saved has no application picture.
    AppFile("Lib/Cat/Mine.nib", "application preview");
    UserFile("Lib/Cat/Mine.xml", "x");
    EXPECT_EQ(GetBrushPreview(L"", L"Cat", L"Mine"), "");
    EXPECT_EQ(GetBrushPreview(L"", L"..", L"App"), "");
}

} // namespace brushlib_test
