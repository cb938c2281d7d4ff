// The selection state at its edges: empty rectangles, the mask-selection flag
// after a retrace that finds nothing, the last row of a cleared selection,
// floating a rectangle while the selection drawing mode is on, and the
// extreme coordinates of the selection script lines.
#include "selection_fixture.h"

#include "script/playback.h"
#include "selection/float_selection.h"
#include "selection/rect_selection.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Selection = Zantiq::Orvella::Selection;

class SelectionState : public selection_test::SelectionTest {
protected:
    void TearDown() override {
        for (Picture::canvas* c : mCanvases) DisposeLayers(c);
        selection_test::SelectionTest::TearDown();
    }
    // Sets one mask value.
    static void SetMask(Picture::canvas* c, int h, int v, uint8_t value) { ASSERT_TRUE(Selection::put_mask_row(c, v, h, 1, &value)); }
    static bool SameRect(const Rect& a, const Rect& b) { return EqualRect(&a, &b); }
    static unsigned int LayerPixel(Picture::picture* p, int h, int v) {
        unsigned int value = 0;
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), v - p->v, h - p->h, 1, &value));
        return value;
    }
};

// A rectangle of no height but some width (or the reverse) selects nothing,
// from the tool, in add mode or from a script, and floats nothing.
TEST_F(SelectionState, AnEmptyRectangleSelectsNothing) {
    const Rect empties[] = {Rect{10, 5, 10, 40}, Rect{10, 5, 10, 5}, Rect{3, 20, 30, 20}, Rect{12, 5, 11, 40}};
    for (const Rect& r : empties) {
        SCOPED_TRACE(testing::Message() << r.top << " " << r.left << " " << r.bottom << " " << r.right);
        Picture::canvas* c = Document();
        const State before = StateOf(c);
        selection_test::Recording recording;
        EXPECT_FALSE(Selection::make_rect_selection(c, r, Selection::kNew, true));
        EXPECT_TRUE(StateOf(c) == before);
        EXPECT_EQ(newest_undo_entry(c), nullptr);
        ASSERT_TRUE(Selection::make_rect_selection(c, Rect{1, 1, 9, 9}, Selection::kNew, false));
        const State selected = StateOf(c);
        EXPECT_FALSE(Selection::make_rect_selection(c, r, Selection::kAdd, true));
        EXPECT_FALSE(Selection::make_rect_selection(c, r, Selection::kSubtract, true));
        EXPECT_TRUE(StateOf(c) == selected);
        EXPECT_EQ(recording.text(), "rectangle_selection top 1 left 1 bottom 9 right 9 style 0 antialias 1\n");
    }
    Picture::canvas* c = Document();
    bool ok = false;
    const auto line = orvella_test::session_from_text("rectangle_selection top 10 left 5 bottom 10 right 40\n", &ok);
    ASSERT_TRUE(ok);
    playback_session(line.data(), line.size(), "empty", false);
    EXPECT_FALSE(Selection::is_selection(c));
    const auto lifted = orvella_test::session_from_text("float_selection top 10 left 5 bottom 10 right 40 rectangular\n", &ok);
    ASSERT_TRUE(ok);
    const State before = StateOf(c);
    playback_session(lifted.data(), lifted.size(), "empty float", false);
    EXPECT_TRUE(emptyqueue(&c->children));
    EXPECT_FALSE(Selection::is_selection(c));
    EXPECT_TRUE(StateOf(c) == before);
    EXPECT_FALSE(c->frisket_draw_mode);
}

// A retrace of part of the mask looks at the old bounds and the changed
// rectangle; old bounds of no height count as none.
TEST_F(SelectionState, ARetraceLooksAtTheOldBoundsAndTheChange) {
    Picture::canvas* c = Document();
    SetMask(c, 50, 5, 0);
    SetMask(c, 10, 10, 0);
    const Rect change{10, 10, 12, 12};
    c->selection_bounds = Rect{5, 0, 5, 60};
    Selection::dirty_selection(c, &change);
    EXPECT_TRUE(SameRect(c->selection_bounds, Rect{10, 10, 11, 11}));
    c->selection_bounds = Rect{5, 50, 6, 51};
    Selection::dirty_selection(c, &change);
    EXPECT_TRUE(SameRect(c->selection_bounds, Rect{5, 10, 11, 51}));
    Selection::dirty_selection(c, nullptr);
    EXPECT_TRUE(SameRect(c->selection_bounds, Rect{5, 10, 11, 51}));
}

// A retrace that finds nothing selected empties the bounds; of part of the
// mask it leaves the selection flags as they were, of the whole mask it
// clears the mask-selection flag.
TEST_F(SelectionState, ARetraceFindingNothingKeepsOrClearsTheMaskFlag) {
    const Rect change{2, 2, 6, 6};
    for (bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        Picture::canvas* c = Document();
        c->has_mask_selection = flag;
        c->has_path_selection = true;
        Selection::dirty_selection(c, &change);
        EXPECT_EQ(c->has_mask_selection, flag);
        EXPECT_TRUE(c->has_path_selection);
        EXPECT_TRUE(SameRect(c->selection_bounds, Rect{0, 0, 0, 0}));
    }
    // The selection is painted out; the retrace of the painted part finds
    // nothing left.
    Picture::canvas* c = Document();
    ASSERT_TRUE(Selection::make_rect_selection(c, Rect{3, 3, 5, 5}, Selection::kNew, false));
    ASSERT_TRUE(c->has_mask_selection);
    for (int v = 3; v < 5; ++v)
        for (int h = 3; h < 5; ++h) SetMask(c, h, v, 255);
    Selection::dirty_selection(c, &change);
    EXPECT_TRUE(c->has_mask_selection);
    EXPECT_TRUE(SameRect(c->selection_bounds, Rect{0, 0, 0, 0}));
    Selection::dirty_selection(c, nullptr);
    EXPECT_FALSE(c->has_mask_selection);
    // Finding a selected value sets the flag and forgets the paths.
    SetMask(c, 4, 4, 10);
    c->has_path_selection = true;
    Selection::dirty_selection(c, &change);
    EXPECT_TRUE(c->has_mask_selection);
    EXPECT_FALSE(c->has_path_selection);
    EXPECT_TRUE(SameRect(c->selection_bounds, Rect{4, 4, 5, 5}));
}

// Clearing erases the mask to its last row and column and every flag.
TEST_F(SelectionState, ClearingErasesTheSelectionToTheLastRow) {
    const Rect cases[] = {Rect{30, 40, 40, 60}, Rect{39, 0, 40, 60}, Rect{0, 59, 40, 60}};
    for (const Rect& r : cases) {
        Picture::canvas* c = Document();
        const std::vector<unsigned int> unselected = Pixels(c);
        ASSERT_TRUE(Selection::make_rect_selection(c, r, Selection::kNew, false));
        EXPECT_EQ(MaskAt(c, 59, 39), 0);
        Selection::clear_selection(c);
        EXPECT_EQ(Pixels(c), unselected);
        EXPECT_FALSE(c->has_mask_selection);
        EXPECT_FALSE(c->selection_visible);
        EXPECT_TRUE(SameRect(c->selection_bounds, Rect{0, 0, 0, 0}));
        EXPECT_FALSE(Selection::is_selection(c));
    }
}

// A rectangle floats through the mask while the selection drawing mode is
// on (the mask may have been painted since), and as the plain rectangle,
// opaque, while it is off.
TEST_F(SelectionState, ARectangleFloatsThroughTheMaskInDrawingMode) {
    for (bool drawing : {true, false}) {
        SCOPED_TRACE(drawing);
        Picture::canvas* c = Document();
        ASSERT_TRUE(Selection::make_rect_selection(c, Rect{5, 5, 20, 25}, Selection::kNew, false));
        SetMask(c, 10, 10, 128);    // partly unselected inside
        SetMask(c, 30, 32, 0);      // painted in outside
        Selection::dirty_selection(c, nullptr);
        ASSERT_TRUE(c->selection_visible);
        c->frisket_draw_mode = drawing;
        Picture::layer* l = Selection::float_selection(c, true, false);
        ASSERT_NE(l, nullptr);
        const Rect expected = drawing ? Rect{5, 5, 33, 31} : Rect{5, 5, 20, 25};
        EXPECT_TRUE(SameRect(l->bounds, expected));
        EXPECT_EQ(LayerPixel(l, 10, 10) >> 24, drawing ? 128u : 0u);
        EXPECT_EQ(LayerPixel(l, 6, 6) >> 24, 0u);
        if (drawing) {
            EXPECT_EQ(LayerPixel(l, 30, 32) >> 24, 0u);
            EXPECT_EQ(LayerPixel(l, 28, 25) >> 24, 255u);
        }
    }
}

// A recorded float played back where nothing is selected lifts the recorded
// rectangle, opaque, and cuts it from the canvas.
TEST_F(SelectionState, AFloatReplayedWithoutASelectionLiftsItsRectangle) {
    Picture::canvas* c = Document();
    c->paper_color = 0x00FFFFFFu;
    const unsigned int lifted = LayerPixel(c, 10, 10);
    bool ok = false;
    const auto script = orvella_test::session_from_text("float_selection top 5 left 5 bottom 20 right 25 rectangular\n", &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(playback_session(script.data(), script.size(), "float", false));
    ASSERT_EQ(countqueue(&c->children), 1);
    auto* l = static_cast<Picture::layer*>(Picture::cruiser::FromLink(c->children.next));
    EXPECT_TRUE(SameRect(l->bounds, Rect{5, 5, 20, 25}));
    EXPECT_EQ(LayerPixel(l, 10, 10), lifted & 0x00FFFFFFu);
    EXPECT_EQ(LayerPixel(c, 10, 10) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(LayerPixel(c, 30, 25) & 0xFFFFFFu, 25u * 1000 + 30);
}

// Script coordinates are 16-bit values short of -32768: the rectangle and
// float lines refuse it (and 32768), the move lines read it as -32767, as
// every short value is read; the ends of the range are kept.
TEST_F(SelectionState, NoSelectionLinePutsMinus32768IntoItsToken) {
    const char* kept[] = {
        "rectangle_selection top -32767 left -32767 bottom 32767 right 32767 style 0 antialias 1\n",
        "float_selection top -32767 left -32767 bottom 32767 right 32767 rectangular\n",
        "float_move_delta x -32767 y 32767\n",
        "float_move top -32767 left -32767 bottom 32767 right 32767\n",
    };
    for (const char* line : kept) {
        SCOPED_TRACE(line);
        bool ok = false;
        const auto bytes = orvella_test::session_from_text(line, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(orvella_test::session_to_text(bytes), line);
    }
    const char* keywords[4] = {"top", "left", "bottom", "right"};
    // The line with `value` as its coordinate `which`, the others 1.
    auto line = [&](const char* command, int which, const char* value) {
        std::string text = command;
        for (int k = 0; k < 4; ++k) text += std::string(" ") + keywords[k] + " " + (k == which ? value : "1");
        return text + "\n";
    };
    for (const char* command : {"rectangle_selection", "float_selection"})
        for (int i = 0; i < 4; ++i)
            for (const char* value : {"-32768", "32768"}) {
                const std::string text = line(command, i, value);
                SCOPED_TRACE(text);
                bool parsed = true;
                orvella_test::session_from_text(text.c_str(), &parsed);
                EXPECT_FALSE(parsed);
            }
    for (int i = 0; i < 4; ++i) {
        const std::string text = line("float_move", i, "-32768");
        SCOPED_TRACE(text);
        bool parsed = false;
        const auto bytes = orvella_test::session_from_text(text.c_str(), &parsed);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(orvella_test::session_to_text(bytes), line("float_move", i, "-32767"));
    }
    bool parsed = false;
    const auto delta = orvella_test::session_from_text("float_move_delta x -32768 y -32768\n", &parsed);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(orvella_test::session_to_text(delta), "float_move_delta x -32767 y -32767\n");
}
