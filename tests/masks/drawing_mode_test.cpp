// The selection's drawing mode on the canvas flags, clearing the selected
// path selections, the path feather, and the text form of the lines
// frisket_draw_mode, clear_friskets, transparent_mask and mask_color.
#include "masks/drawing_mode.h"

#include "masks/path_list.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "script_lines_fixture.h"

#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace Masks = Zantiq::Orvella::Masks;

namespace {

using masks_test::square;

// The control's value is held to 0 through 3, one more than the drawing modes 0 to 2: -4 becomes 0
// and 400 becomes 3. The second half applies modes to a canvas and reads them back from its flags.
TEST(DrawingMode, ControlValuesClampAndFlagsGiveTheMode) {
    struct Case {
        short value;
        Masks::FrisketMode mode;
    } const clamps[] = {{-4, Masks::kDrawAnywhere}, {0, Masks::kDrawAnywhere}, {2, Masks::kDrawInside},
                        {3, Masks::FrisketMode(3)}, {400, Masks::FrisketMode(3)}};
    for (const Case& k : clamps) EXPECT_EQ(Masks::Frisket(k.value), k.mode) << k.value;

    Picture::canvas c(false);
    struct Step {
        short mode;
        bool masked, inside, active;
        short read_back;
    } const steps[] = {
        {2, true, true, true, 2},  {1, true, false, true, 1}, {0, false, false, true, 0},
        {3, false, false, true, 0}, // a value beyond the modes changes nothing
        {2, true, true, true, 2},  {-1, true, true, true, 2},
    };
    // The steps share one canvas, so their order matters. Mode 3 follows mode 0 and must leave
    // that state alone, and -1 follows mode 2 and must still read back as 2. Moving a step changes
    // what its neighbours should expect.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.mode);
        Masks::apply_drawing_mode(&c, s.mode);
        EXPECT_EQ(c.frisket_draw_mode, s.masked);
        EXPECT_EQ(c.frisket_draw_inside, s.inside);
        EXPECT_EQ(c.frisket_shown, s.active) << "modes 1 and 2 activate the selection; 0 leaves it";
        EXPECT_EQ(Masks::drawing_mode_of(&c), s.read_back);
    }
    // With no canvas the mode reads as 0.
    EXPECT_EQ(Masks::drawing_mode_of(nullptr), 0);
}

// Runs script lines through the drawing mode's handlers. The mask colour is shared by the whole
// program and these tests change it through a reference, so it is saved before each test and put
// back after.
class DrawingModeScripts : public masks_test::ScriptLinesTest {
protected:
    DrawingModeScripts() : ScriptLinesTest(Masks::attach_drawing_mode_scripts) {}
    void SetUp() override {
        ScriptLinesTest::SetUp();
        saved_color = Masks::frisket_color();
    }
    void TearDown() override {
        Masks::frisket_color() = saved_color;
        ScriptLinesTest::TearDown();
    }
    uint32_t saved_color = 0;
};

TEST_F(DrawingModeScripts, LinesReadAndWriteBackWithValuesBroughtIntoRange) {
    struct Case {
        const char* line;
        const char* written; // null: as read
    } const cases[] = {
        {"frisket_draw_mode 0\n", nullptr},
        {"frisket_draw_mode 2\n", nullptr},
        {"frisket_draw_mode 3\n", "frisket_draw_mode 2\n"},
        {"frisket_draw_mode -7\n", "frisket_draw_mode 0\n"},
        {"clear_friskets\n", nullptr},
        {"mask_color red 255 green 0 blue 0\n", nullptr},
        {"mask_color red 12 green 200 blue 7\n", nullptr},
        {"transparent_mask checked\n", nullptr},
        {"transparent_mask unchecked\n", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        bool ok = false;
        // Read returns the line as it is written back after being read. A drawing mode out of
        // range is brought to the nearest mode, so 3 is written as 2 and -7 as 0.
        EXPECT_EQ(Read(k.line, &ok), k.written ? k.written : k.line);
        EXPECT_TRUE(ok);
    }
    // Lines with a missing, extra or unreadable value are refused. A colour part out of range,
    // such as 256 or -1, is refused too, not clamped as the drawing mode is.
    for (const char* bad : {"frisket_draw_mode\n", "frisket_draw_mode 1 2\n", "frisket_draw_mode x\n",
                            "clear_friskets now\n", "mask_color red 256 green 0 blue 0\n",
                            "mask_color red 1 green -1 blue 0\n", "mask_color red 1 green 2\n",
                            "mask_color red 1 green 2 blue 3 alpha 4\n", "transparent_mask maybe\n"}) {
        SCOPED_TRACE(bad);
        // The flag starts true here and false in the loop above, so a Read that never set it would
        // fail both.
        bool ok = true;
        (void)Read(bad, &ok);
        EXPECT_FALSE(ok);
    }
}

TEST_F(DrawingModeScripts, TheMaskColourStartsRedAndIsStoredWithoutItsTopByte) {
    Masks::frisket_color() = 0x00FF0000u;
    uint32_t swatch[4] = {};
    Masks::compute_mask_color(swatch, 4);
    for (uint32_t p : swatch) EXPECT_EQ(p, 0x00FF0000u);
    // Only the low three bytes are kept: 0xAB102030 is stored as 0x00102030.
    Masks::set_mask_color(0xAB102030u, false);
    EXPECT_EQ(Masks::frisket_color(), 0x00102030u);
    // No values are expected of these two calls. They check that a missing buffer and a negative
    // count both return without harm to the test.
    Masks::compute_mask_color(nullptr, 4);
    Masks::compute_mask_color(swatch, -1);
}

TEST_F(DrawingModeScripts, ClearingDeletesOnlyTheSelectedPathSelections) {
    Picture::canvas* c = Canvas();
    frisket* kept = square(0, 0, 10);
    frisket* gone = square(20, 0, 10, FRI_SELECTED);
    Add(c, {kept, gone});
    Masks::clear_out_frisket();
    // The deletion is recorded as a single entry in the canvas's undo queue.
    EXPECT_EQ(countqueue(&c->undo_queue), 1) << "one undo entry";
    ASSERT_EQ(countqueue(&c->frisket_queue), 1);
    EXPECT_EQ(frisket::of(c->frisket_queue.next), kept);
    // With none selected nothing is deleted.
    Masks::clear_out_frisket();
    EXPECT_EQ(countqueue(&c->frisket_queue), 1);
    // Entries are taken from the front until none is left; the loop ends because disposing of an
    // entry also unlinks it from the queue.
    while (!emptyqueue(&c->undo_queue))
        dispose_undo_stack_entry(Picture::base_undo_stack_entry::FromLink(c->undo_queue.next));
}

TEST_F(DrawingModeScripts, ThePathFeatherGoesToSelectedPlainPathSelectionsUnlessTheMaskHoldsTheSelection) {
    Picture::canvas* c = Canvas();
    frisket* chosen = square(0, 0, 10, FRI_SELECTED);
    frisket* other = square(20, 0, 10);
    Add(c, {chosen, other});
    // The radius is fixed point with 16 fraction bits, so 3 pixels are 196608. The response reads
    // it from the shared list and not from an argument.
    fri_list().feather_radius = 3 * 65536;
    EXPECT_TRUE(Masks::feather_sel_respond_proc());
    EXPECT_EQ(chosen->feather_radius, 3 * 65536);
    EXPECT_EQ(other->feather_radius, 0);
    // A selection read with the document lives in the mask: refused, back to 0.
    c->has_mask_selection = true;
    fri_list().feather_radius = 5 * 65536;
    EXPECT_FALSE(Masks::feather_sel_respond_proc());
    // A refusal also resets the list's radius, while the path selection keeps the 3 pixels it was
    // given earlier.
    EXPECT_EQ(fri_list().feather_radius, 0);
    EXPECT_EQ(chosen->feather_radius, 3 * 65536);
}

} // namespace
