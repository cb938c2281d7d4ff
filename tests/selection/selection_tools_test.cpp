#include "selection_fixture.h"

#include "script/playback.h"
#include "selection/rect_selection.h"
#include "selection/selection_scripts.h"

namespace Picture = Zantiq::Orvella::Picture;

using namespace Zantiq::Orvella::Selection;
using namespace selection_test;

class SelectionTools : public SelectionTest {};

namespace {

Point At(int h, int v) { return Point{int16_t(v), int16_t(h)}; }

bool Same(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

} // namespace

// The square constraint turns on when shift is pressed during the drag and
// off when it is released; the centred one likewise with option. Points
// beyond the canvas stop at its last row and column.
TEST_F(SelectionTools, DragConstraintsFollowTheKeysPressedDuringTheDrag) {
    Picture::canvas* c = Document(100, 100);
    SelectionDrag drag;
    drag.down(c, At(10, 10), 0, kNew);
    drag.move(c, At(20, 15), 0);
    EXPECT_TRUE(Same(drag.move(c, At(30, 20), kShiftKey), Rect{10, 10, 31, 31}));
    EXPECT_TRUE(Same(drag.move(c, At(30, 20), 0), Rect{10, 10, 21, 31}));

    SelectionDrag centred;
    centred.down(c, At(50, 50), 0, kNew);
    centred.move(c, At(55, 55), 0);
    EXPECT_TRUE(Same(centred.move(c, At(60, 70), kOptionKey), Rect{30, 40, 71, 61}));

    SelectionDrag outside;
    outside.down(c, At(90, 90), 0, kNew);
    EXPECT_TRUE(Same(outside.move(c, At(300, -40), 0), Rect{0, 90, 91, 100}));
}

// Shift or option held at mouse down picks add or subtract and does not turn
// a constraint on.
TEST_F(SelectionTools, KeysAtMouseDownPickTheMode) {
    Picture::canvas* c = Document();
    struct Case {
        uint16_t keys;
        int16_t mode;
    };
    const Case cases[] = {{kShiftKey, kAdd}, {kOptionKey, kSubtract}, {0, kNew}, {kShiftKey | kOptionKey, kNew}};
    for (const Case& k : cases) {
        SelectionDrag drag;
        drag.down(c, At(1, 1), k.keys, kNew);
        EXPECT_EQ(drag.mode(), k.mode);
        drag.move(c, At(9, 5), k.keys);
        EXPECT_FALSE(drag.square());
        EXPECT_FALSE(drag.centred());
    }
}

// A mouse-up within the click threshold deselects (undoably) instead of
// selecting; beyond it the drag selects.
TEST_F(SelectionTools, AClickDeselectsAndADragSelects) {
    EXPECT_EQ(click_threshold(0x10000), 4);
    EXPECT_EQ(click_threshold(int32_t(4.49 * 65536)), 4);
    EXPECT_EQ(click_threshold(8 * 0x10000), 8);

    Picture::canvas* c = Document();
    SelectionDrag drag;
    drag.down(c, At(5, 5), 0, kNew);
    drag.up(c, At(20, 15), 0, 0x10000, false, 16, 11, true);
    EXPECT_TRUE(is_selection(c));
    EXPECT_TRUE(Same(c->selection_rect, Rect{5, 5, 16, 21}));

    SelectionDrag click;
    click.down(c, At(30, 30), 0, kNew);
    click.up(c, At(31, 30), 0, 8 * 0x10000, false, 8, 8, true);
    EXPECT_FALSE(is_selection(c));
    Picture::undo(false);
    EXPECT_TRUE(is_selection(c));

    // An oval drag selects an oval.
    SelectionDrag oval;
    oval.down(c, At(0, 0), 0, kNew);
    oval.up(c, At(59, 39), 0, 0x10000, true, 60, 40, false);
    EXPECT_EQ(MaskAt(c, 0, 0), 255);
    EXPECT_EQ(MaskAt(c, 30, 20), 0);
}

TEST_F(SelectionTools, ConstrainedRectangles) {
    struct Case {
        Point a, p;
        Rect bounds;
        short slack;
        double ratio;
        bool centred;
        Rect expected;
    };
    const Rect big{0, 0, 1000, 1000};
    const Case cases[] = {
        {At(0, 0), At(10, 40), big, 0, 1.0, false, Rect{0, 0, 10, 10}},
        {At(90, 0), At(120, 50), Rect{0, 0, 1000, 100}, 2, 1.0, false, Rect{0, 90, 12, 102}},
        {At(50, 50), At(40, 30), big, 0, 2.0, false, Rect{45, 40, 50, 50}},
        {At(50, 50), At(60, 70), big, 1, 1.0, true, Rect{40, 40, 60, 60}},
        {At(5, 5), At(5, 5), big, 0, 1.0, false, Rect{5, 5, 5, 5}},
    };
    for (const Case& k : cases) {
        Rect r{};
        constrain_rect(k.a, k.p, &r, k.bounds, k.slack, k.ratio, k.centred);
        EXPECT_TRUE(Same(r, k.expected)) << r.top << " " << r.left << " " << r.bottom << " " << r.right;
    }
    EXPECT_EQ(screen_pixel_picture_width(0x10000), 1);
    EXPECT_EQ(screen_pixel_picture_width(0x4000), 4);
    Picture::canvas* c = Document(40, 60);
    Point p = At(70, -5);
    scissor(c, &p, 10);
    EXPECT_EQ(p.h, 50);
    EXPECT_EQ(p.v, 0);
}

// Lines become tokens and the same lines again; bad values are refused, not
// clamped; older short tokens print without the values they lack.
TEST_F(SelectionTools, SelectionTokensAsText) {
    const char* lines[] = {
        "rectangle_selection top 10 left 20 bottom 110 right 220 style 1 antialias 0\n",
        "sel_none\n",
        "deselect\n",
        "invert_selection\n",
        "remove_selection\n",
        "reselect\n",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        bool ok = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(line, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(orvella_test::session_to_text(bytes), line);
    }
    bool ok = false;
    const auto plain = orvella_test::session_from_text("rectangle_selection top 10 left 20 bottom 110 right 220\n", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(orvella_test::session_to_text(plain),
              "rectangle_selection top 10 left 20 bottom 110 right 220 style 0 antialias 1\n");
    const char* refused[] = {
        "rectangle_selection top 10 left 20 bottom 110 right 220 style 3\n",
        "rectangle_selection top -32768 left 20 bottom 110 right 220\n",
        "rectangle_selection top 10 left 20 bottom 110\n",
        "rectangle_selection top 10 left 20 bottom 110 right 220 antialias 2\n",
        "invert_selection now\n",
    };
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        bool parsed = true;
        orvella_test::session_from_text(line, &parsed);
        EXPECT_FALSE(parsed);
    }
    // A length-16 token of an old script: the rectangle only.
    const std::vector<unsigned char> old = {0, 25, 0, 0, 0, 0, 0, 16, 0, 1, 0, 2, 0, 30, 0, 40};
    EXPECT_EQ(orvella_test::session_to_text(old), "rectangle_selection top 1 left 2 bottom 30 right 40\n");
}

// Each form of the rectangle token (the whole one, one of an older script
// without the antialias value, and the oldest with the rectangle only) as
// text and as the script list shows it; a line makes the whole form.
TEST_F(SelectionTools, RectangleTokenFormsWriteAndList) {
    struct Case {
        std::vector<unsigned char> bytes;
        const char* text;
        const char* listed;
    };
    const Case cases[] = {
        {orvella_test::session_from_text("rectangle_selection top 1 left 2 bottom 30 right 40 style 2 antialias 0\n"),
         "rectangle_selection top 1 left 2 bottom 30 right 40 style 2 antialias 0\n",
         "4@8+2 1..0 0..0 0..0 ;4@10+2 1..0 0..0 0..0 ;4@12+2 1..0 0..0 0..0 ;4@14+2 1..0 0..0 0..0 ;"
         "4@16+2 0..1 0..0 0..0 ;3@18+2 430..3 0..0 0..0 ;\n"},
        {{0, 25, 0, 0, 0, 0, 0, 18, 0, 1, 0, 2, 0, 30, 0, 40, 0, 2},
         "rectangle_selection top 1 left 2 bottom 30 right 40 style 2\n",
         "4@8+2 1..0 0..0 0..0 ;4@10+2 1..0 0..0 0..0 ;4@12+2 1..0 0..0 0..0 ;4@14+2 1..0 0..0 0..0 ;"
         "3@16+2 430..3 0..0 0..0 ;\n"},
        {{0, 25, 0, 0, 0, 0, 0, 16, 0, 1, 0, 2, 0, 30, 0, 40}, "rectangle_selection top 1 left 2 bottom 30 right 40\n",
         "4@8+2 1..0 0..0 0..0 ;4@10+2 1..0 0..0 0..0 ;4@12+2 1..0 0..0 0..0 ;4@14+2 1..0 0..0 0..0 ;\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvella_test::session_to_text(c.bytes), c.text);
        EXPECT_EQ(orvella_test::session_list_text(c.bytes), c.listed) << c.text;
    }
    EXPECT_EQ(orvella_test::session_hex(cases[0].bytes), "001900000000001400010002001E002800000002");
}

// An old rectangle token plays back as a new selection with antialias on; a
// token cut short plays nothing.
TEST_F(SelectionTools, OldAndDamagedRectangleTokensPlayBack) {
    Picture::canvas* c = Document();
    Selections::instance().set_antialias(false);
    const std::vector<unsigned char> old = {0, 25, 0, 0, 0, 0, 0, 16, 0, 1, 0, 2, 0, 30, 0, 40};
    ASSERT_TRUE(playback_session(old.data(), old.size(), "old", false));
    EXPECT_TRUE(Selections::instance().antialias());
    EXPECT_TRUE(is_selection(c));
    EXPECT_EQ(MaskAt(c, 2, 1), 0);
    EXPECT_EQ(MaskAt(c, 40, 30), 255);

    Picture::canvas* other = Document();
    const std::vector<unsigned char> cut = {0, 25, 0, 0, 0, 0, 0, 20, 0, 1, 0, 2};
    playback_session(cut.data(), cut.size(), "cut", false);
    EXPECT_FALSE(is_selection(other));
    EXPECT_EQ(newest_undo_entry(other), nullptr);
}

// In scripts of version 6 and later `deselect` leaves the pixel selection
// alone and `sel_none` deactivates it.
TEST_F(SelectionTools, DeselectTokensByScriptVersion) {
    Picture::canvas* c = Document();
    ASSERT_TRUE(make_rect_selection(c, Rect{1, 1, 9, 9}, kNew, false));
    playback_state state;
    state.script_version = 6;
    playback_state* saved = script_playback().global_pbs;
    script_playback().global_pbs = &state;
    token_header layers{30, 0, 8}, pixels{30, 1, 8};
    EXPECT_TRUE(proc_deselect(kRequestReplay, nullptr, &layers, nullptr, false));
    EXPECT_TRUE(is_selection(c));
    EXPECT_TRUE(proc_deselect(kRequestReplay, nullptr, &pixels, nullptr, false));
    EXPECT_FALSE(is_selection(c));
    ASSERT_TRUE(make_rect_selection(c, Rect{1, 1, 9, 9}, kNew, false));
    state.script_version = 5;
    EXPECT_TRUE(proc_deselect(kRequestReplay, nullptr, &layers, nullptr, false));
    EXPECT_FALSE(is_selection(c));
    script_playback().global_pbs = saved;
}

// After Select None the mask still holds the old selection's bytes: a drag
// that adds makes the only selection, one that subtracts makes none, so the
// old selection never comes back. The makers themselves (script playback)
// combine with the mask as it stands.
TEST_F(SelectionTools, DraggingWithoutASelectionNeverBringsTheOldMaskBack) {
    Picture::canvas* c = Document(60, 60);
    const struct {
        uint16_t keys;
        bool oval;
        bool made;
    } cases[] = {{kShiftKey, false, true}, {kShiftKey, true, true}, {kOptionKey, false, false}, {kOptionKey, true, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.keys) + (k.oval ? " oval" : " rectangle"));
        ASSERT_TRUE(make_rect_selection(c, Rect{0, 0, 20, 20}, kNew, true));
        deselect_step(c);
        ASSERT_FALSE(is_selection(c));
        EXPECT_EQ(combination_with_selection(c, k.keys == kShiftKey ? kAdd : kSubtract), k.made ? kNew : -1);
        SelectionDrag drag;
        drag.down(c, At(30, 30), k.keys, kNew);
        drag.up(c, At(49, 49), k.keys, 0x10000, k.oval, 20, 20, false);
        EXPECT_EQ(is_selection(c), k.made) << "subtracting from nothing leaves no selection";
        if (k.made) {
            EXPECT_EQ(MaskAt(c, 5, 5), 255) << "the old selection stays gone";
            EXPECT_EQ(MaskAt(c, 40, 40), 0);
        }
        deselect_step(c);
    }
    // Played lines add onto the deactivated mask as they were recorded.
    ASSERT_TRUE(make_rect_selection(c, Rect{0, 0, 20, 20}, kNew, true));
    deselect_step(c);
    ASSERT_TRUE(make_rect_selection(c, Rect{30, 30, 50, 50}, kAdd, true));
    EXPECT_EQ(MaskAt(c, 5, 5), 0);
}
