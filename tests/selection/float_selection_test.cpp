/*
 * Checks how a canvas selection is lifted into a floating layer, as a cut or as a copy. A
 * selection has to be made first, because float_selection takes its area from it and returns null
 * without one. The new layer joins the canvas's children, and its pixels are read at canvas
 * positions. Undo, redo and playback of the recorded token are judged against pixel snapshots of
 * the whole canvas.
 */
#include "selection_fixture.h"

#include "script/playback.h"
#include "selection/float_selection.h"
#include "selection/rect_selection.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

using namespace Zantiq::Orvella::Selection;
using namespace selection_test;

class FloatSelection : public SelectionTest {
protected:
    // h and v are canvas coordinates; taking off the picture's own origin gives the row and column
    // in its store. For a layer with h and v of 5, (10, 10) reads row 5, column 5.
    static unsigned int PixelAt(Picture::picture* p, int h, int v) {
        unsigned int value = 0;
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), v - p->v, h - p->h, 1, &value));
        return value;
    }
    static int CountMembers(Picture::canvas* c) { return countqueue(&c->children); }
    // Layers go first, while mCanvases still lists their canvases; the base teardown runs last.
    void TearDown() override {
        for (Picture::canvas* c : mCanvases) DisposeLayers(c);
        SelectionTest::TearDown();
    }
};

// A cut of a rectangle lifts its pixels opaque and leaves the paper colour;
// undo brings pixels and layer list back, redo cuts again.
TEST_F(FloatSelection, CutLiftsTheRectangleAndUndoPutsItBack) {
    Picture::canvas* c = Document();
    c->paper_color = 0x00FFFFFFu;
    ASSERT_TRUE(make_rect_selection(c, Rect{5, 5, 20, 25}, kNew, false));
    const std::vector<unsigned int> before = Pixels(c);
    const unsigned int lifted = PixelAt(c, 10, 10);
    Picture::layer* l = float_selection(c, false, true);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(c->selected_cruiser, l);
    // The top byte is transparency, 0 for opaque, so the lifted colour is expected with that byte
    // cleared.
    EXPECT_EQ(PixelAt(l, 10, 10), lifted & 0x00FFFFFFu);
    EXPECT_EQ(PixelAt(c, 10, 10) & 0xFFFFFFu, 0xFFFFFFu);
    // Rows are 60 pixels wide, so column 40 of row 30 is element 30 * 60 + 40 = 1840. It lies
    // outside the rectangle and must not change.
    EXPECT_EQ(PixelAt(c, 40, 30), before[30 * 60 + 40]);
    EXPECT_EQ(CountMembers(c), 1);
    const std::vector<unsigned int> cut = Pixels(c);

    Picture::undo(false);
    EXPECT_EQ(CountMembers(c), 0);
    EXPECT_EQ(Pixels(c), before);
    Picture::redo();
    EXPECT_EQ(CountMembers(c), 1);
    EXPECT_EQ(Pixels(c), cut);
}

// A copy of a selection that is not a rectangle takes the selection as its
// transparency and leaves the canvas alone; without a selection nothing floats.
TEST_F(FloatSelection, CopyOfAMaskTakesTheMaskAsTransparency) {
    Picture::canvas* c = Document();
    EXPECT_EQ(float_selection(c, true, true), nullptr);
    EXPECT_EQ(newest_undo_entry(c), nullptr);
    ASSERT_TRUE(make_oval_selection(c, Rect{0, 0, 40, 60}, kNew, true, false));
    const std::vector<unsigned int> before = Pixels(c);
    Picture::layer* l = float_selection(c, true, true);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(Pixels(c), before);
    EXPECT_EQ(PixelAt(l, 30, 20) >> 24, 0u);
    EXPECT_EQ(PixelAt(l, 0, 0) >> 24, 255u);
    // At the top of the oval the mask value, whatever it is, has to reappear as the layer's top
    // byte.
    const int edge = MaskAt(c, 30, 0);
    EXPECT_EQ(int(PixelAt(l, 30, 0) >> 24), edge);
    Picture::undo(false);
    EXPECT_EQ(CountMembers(c), 0);
}

// The float records its token, which plays back to the same layer.
TEST_F(FloatSelection, FloatRecordsAndReplays) {
    const char* lines[] = {"float_selection top 1 left 2 bottom 3 right 4\n",
                           "float_selection top 1 left 2 bottom 3 right 4 rectangular option\n"};
    for (const char* line : lines) {
        bool ok = false;
        EXPECT_EQ(orvella_test::session_to_text(orvella_test::session_from_text(line, &ok)), line);
        EXPECT_TRUE(ok);
    }
    Picture::canvas* c = Document();
    ASSERT_TRUE(make_rect_selection(c, Rect{5, 5, 20, 25}, kNew, false));
    std::vector<unsigned char> script;
    {
        Recording recording;
        ASSERT_NE(float_selection(c, false, true), nullptr);
        script = recording.bytes();
    }
    EXPECT_EQ(orvella_test::session_to_text(script), "float_selection top 5 left 5 bottom 20 right 25 rectangular\n");
    const std::vector<unsigned int> made = Pixels(c);

    // The token floats the current selection, so the second canvas needs the same one before
    // playback.
    Picture::canvas* replayed = Document();
    ASSERT_TRUE(make_rect_selection(replayed, Rect{5, 5, 20, 25}, kNew, false));
    ASSERT_TRUE(playback_session(script.data(), script.size(), "float", false));
    EXPECT_EQ(CountMembers(replayed), 1);
    EXPECT_EQ(Pixels(replayed), made);
}
