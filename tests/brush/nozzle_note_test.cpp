// The grid description of a nozzle's note: what reads as a grid against a
// picture's size and what does not, the text written back, the nozzle file
// names a script may carry, and the image hose's current nozzle.
#include <string>

#include "brush/engine/image_hose.h"
#include "brush/engine/nozzle_note.h"
#include "picture/undo_fixture.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace nozzle_note_tests {

TEST(NozzleNoteTest, NotesReadAgainstThePictureSize) {
    struct Case {
        const char* name;
        std::string note;
        int width, height;
        bool valid;
        Brush::NozzleGrid grid; // when valid
    };
    const Case cases[] = {
        // The last 10 pixel columns hold no cell: 5 x 3 = 15 cells for 12.
        {"one rank as written", "image hose 12 items (height 40, width 30)", 160, 120, true,
         {30, 40, 5, 3, 1, {12, 1, 1}}},
        {"two ranks, upper case, 9 cells for 12", "IMAGE HOSE 4 BY 3 ITEMS (HEIGHT 10, WIDTH 10)", 30, 30, false,
         {}},
        {"two ranks that fit", "Image Hose 4 by 3 items (height 10, width 10)", 40, 30, true,
         {10, 10, 4, 3, 2, {4, 3, 1}}},
        {"three ranks", "image hose 2 by 3 by 4 items (height 10, width 10)", 60, 40, true,
         {10, 10, 6, 4, 3, {2, 3, 4}}},
        {"blanks between every token", " image\those  2 \n items ( height 5 , width 5 ) \n", 10, 5, true,
         {5, 5, 2, 1, 1, {2, 1, 1}}},
        {"a further word", "image hose 2 items (height 5, width 5) more", 10, 5, false, {}},
        {"a fourth rank", "image hose 2 by 2 by 2 by 2 items (height 5, width 5)", 100, 100, false, {}},
        {"zero width", "image hose 1 items (height 5, width 0)", 10, 10, false, {}},
        {"zero items", "image hose 0 items (height 5, width 5)", 10, 10, false, {}},
        {"negative height", "image hose 1 items (height -5, width 5)", 10, 10, false, {}},
        {"a count beyond 16 bits", "image hose 40000 items (height 1, width 1)", 300, 300, false, {}},
        {"a huge count", "image hose 99999999999999999999 items (height 1, width 1)", 10, 10, false, {}},
        {"an item taller than the picture", "image hose 1 items (height 11, width 5)", 10, 10, false, {}},
        {"height and width swapped", "image hose 1 items (width 5, height 5)", 10, 10, false, {}},
        {"no closing bracket", "image hose 1 items (height 5, width 5", 10, 10, false, {}},
        {"empty", "", 10, 10, false, {}},
        {"ended by a NUL", std::string("image hose 1 items (height 5, width 5)\0 more", 44), 10, 10, true,
         {5, 5, 2, 2, 1, {1, 1, 1}}},
        // Only the first 1023 bytes are read: the word after the blanks is not.
        {"a word past the read bytes", "image hose 1 items (height 5, width 5)" + std::string(1000, ' ') + "x", 10, 10,
         true, {5, 5, 2, 2, 1, {1, 1, 1}}},
        {"a word inside the read bytes", "image hose 1 items (height 5, width 5)" + std::string(900, ' ') + "x", 10, 10,
         false, {}},
        // The product of the ranks is formed wide: no overflow makes it fit.
        {"ranks whose product overflows 32 bits", "image hose 32767 by 32767 by 32767 items (height 1, width 1)",
         32767, 32767, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Brush::NozzleGrid grid;
        grid.item_width = 99; // kept when the note is refused
        const bool valid = ReadNozzleNote(c.note, c.width, c.height, grid);
        EXPECT_EQ(valid, c.valid);
        if (valid) {
            EXPECT_EQ(grid, c.grid);
        } else {
            EXPECT_EQ(grid.item_width, 99);
        }
    }
}

TEST(NozzleNoteTest, TheWrittenDescriptionReadsBackAsTheSameGrid) {
    struct Case {
        Brush::NozzleGrid grid;
        const char* text;
    };
    const Case cases[] = {
        {{30, 40, 5, 3, 1, {12, 1, 1}}, "image hose 12 items (height 40, width 30)"},
        {{10, 10, 4, 3, 2, {4, 3, 1}}, "image hose 4 by 3 items (height 10, width 10)"},
        {{10, 10, 6, 4, 3, {2, 3, 4}}, "image hose 2 by 3 by 4 items (height 10, width 10)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NozzleNoteText(c.grid), c.text);
        Brush::NozzleGrid back;
        ASSERT_TRUE(ReadNozzleNote(c.text, c.grid.columns * c.grid.item_width, c.grid.rows * c.grid.item_height,
                                   back));
        EXPECT_EQ(back, c.grid);
    }
}

TEST(NozzleNoteTest, OnlyPlainFileNamesMayJoinTheNozzleFolder) {
    struct Case {
        const char* name;
        bool plain;
    };
    const Case cases[] = {
        {"leaves.rif", true},    {"My Nozzle", true},      {"a.b.rif", true},    {"", false},
        {"..", false},           {".", false},             {"../x.rif", false},  {"sub/x.rif", false},
        {"/etc/passwd", false},  {"x\\y.rif", false},      {"a..b.rif", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Brush::PlainNozzleFileName(c.name), c.plain) << c.name;
    EXPECT_FALSE(Brush::PlainNozzleFileName(std::string("a\0b", 3)));
}

// The hose's current nozzle: a grid that does not fit the picture is
// refused and the picture given back to its disposer; a fitting one makes
// the buffers an item row wide, and a release frees the picture once.
class ImageHoseStoreTest : public UndoTest {};

TEST_F(ImageHoseStoreTest, TheHoseKeepsOnlyANozzleWhoseGridFits) {
    int disposed = 0;
    const auto dispose = [&disposed](picture* p) {
        ++disposed;
        dispose_picture(p);
    };
    Brush::ImageHoseStore hose;
    Brush::NozzleGrid tooMany{10, 10, 3, 3, 1, {10, 1, 1}};
    EXPECT_FALSE(hose.install(make_picture(30, 30, TKvoStringUTF8(), 0xFF000000u, false, false), tooMany, dispose));
    EXPECT_FALSE(hose.loaded());
    EXPECT_EQ(disposed, 1);

    Brush::NozzleGrid fits{10, 10, 3, 3, 2, {3, 3, 1}};
    ASSERT_TRUE(hose.install(make_picture(30, 30, TKvoStringUTF8(), 0xFF000000u, false, false), fits, dispose));
    const Brush::StructuredCloneParams p = hose.params();
    EXPECT_EQ(p.columns, 3);
    EXPECT_EQ(p.item_width, 10);
    EXPECT_EQ(p.index_rank, 2);
    ASSERT_NE(p.buffer_width, nullptr);
    EXPECT_EQ(*p.buffer_width, 10);
    EXPECT_EQ(p.source, hose.source());
    hose.release();
    EXPECT_EQ(disposed, 2);
    hose.release();
    EXPECT_EQ(disposed, 2);
}

} // namespace nozzle_note_tests
