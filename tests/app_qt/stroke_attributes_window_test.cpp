// Stroke attributes in the program on screen: with them on, a stroke is painted
// into a temporary layer and merged at its end with the variant's stroke
// opacity, so a stroke at 25 % shows a quarter of the paint wherever it
// passes, however its dabs overlap; with them off it paints as before, and
// the stroke leaves no temporary layer behind and one undo step.
#include "window_fixture.h"

#include "picture/canvas.h"
#include "picture/tile_store.h"

#include <string>

namespace stroke_attributes_window_test {

class StrokeAttributesWindow : public window_test::WindowTest {
protected:
    static std::string Stroke(int y) {
        std::string s = "stroke_start\n";
        for (int i = 0; i < 30; ++i)
            s += "pnt x " + std::to_string(20 + 4 * i) + ".0 y " + std::to_string(y) + ".0 time " +
                 std::to_string(100 + i) + " prs 1.0\n";
        return s + "stroke_end\n";
    }
    int Layers() { return countqueue(&document->children); }
    int Steps() { return countqueue(&document->undo_queue); }
};

TEST_F(StrokeAttributesWindow, TheStrokeOpacityAppliesToTheWholeStroke) {
    NewDocumentInView(160, 100);
    ASSERT_EQ(PlayLines("round.txt", "variant \"Orvella Brushes\" \"Basic Round\" \"Round\"\n"), "");
    ASSERT_EQ(PlayLines("plain.txt", "color red 0 green 0 blue 0\n" + Stroke(30)), "");
    const uint32_t plain = DocumentPixel(60, 30);
    ASSERT_EQ(plain & 0xFF, 0u) << "a plain stroke paints black through its middle";
    const int layers = Layers(), steps = Steps();
    ASSERT_EQ(PlayLines("attributes.txt", "use_stroke_attributes checked\nstroke_opacity    0.25000\n"
                                     "dab_opacity    0.25000\nhardness    0.95000\n" +
                                         Stroke(70)),
              "");
    const uint32_t merged = DocumentPixel(60, 70);
    // A quarter of black over white paper: about 191 in each channel.
    EXPECT_NEAR(int(merged & 0xFF), 191, 6) << std::hex << merged;
    EXPECT_EQ(merged & 0xFF, merged >> 16 & 0xFF);
    EXPECT_EQ(Layers(), layers) << "the temporary layer is merged and gone";
    EXPECT_EQ(Steps(), steps + 1) << "the stroke is one undo step";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(DocumentPixel(60, 70), 0x00FFFFFFu);
    EXPECT_EQ(DocumentPixel(60, 30), plain) << "undo takes back only the merged stroke";
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
}

} // namespace stroke_attributes_window_test
