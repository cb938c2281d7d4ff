// Guide lists and the ruler and guide records stored with a document.
#include <gtest/gtest.h>

#include <vector>

#include "document/grid.h"
#include "document/guides.h"
#include "document_fixture.h"
#include "document/overlay.h"
#include "picture/canvas.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using doc_test::DocumentTest;

class GuidesTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        doc = MakeCanvas(64, 48);
        // ASSERT ends SetUp at this point, and gtest then skips the test body, so the tests can
        // use doc without checking it.
        ASSERT_NE(doc, nullptr);
    }
    // Returns the positions in list order without sorting them, so the comparisons test the order
    // the list itself keeps. The values are 16.16 pixels.
    std::vector<int32_t> Positions(bool vertical) {
        std::vector<int32_t> out;
        for (one_guide_rec* g : guides_of(doc, vertical)) out.push_back(g->position);
        return out;
    }
    Picture::canvas* doc = nullptr;
};

TEST_F(GuidesTest, AddedGuidesKeepAscendingOrderWithEqualPositionsAfterEarlierOnes) {
    add_guide_direct(doc, 30 << 16, true);
    add_guide_direct(doc, 10 << 16, true);
    // The pointers are kept because positions alone cannot tell the two guides at 20 apart.
    one_guide_rec* first20 = add_guide_direct(doc, 20 << 16, true);
    one_guide_rec* second20 = add_guide_direct(doc, 20 << 16, true);
    // A horizontal guide goes into a list of its own and must not appear among the vertical ones.
    add_guide_direct(doc, 5 << 16, false);
    EXPECT_EQ(Positions(true), (std::vector<int32_t>{10 << 16, 20 << 16, 20 << 16, 30 << 16}));
    EXPECT_EQ(guides_of(doc, true)[1], first20);
    EXPECT_EQ(guides_of(doc, true)[2], second20);
    EXPECT_EQ(Positions(false), (std::vector<int32_t>{5 << 16}));
    EXPECT_EQ(add_guide_direct(nullptr, 0, true), nullptr);
}

TEST_F(GuidesTest, ReaddAfterADragSortsAndDeleteUnlinks) {
    add_guide_direct(doc, 10 << 16, true);
    one_guide_rec* g = add_guide_direct(doc, 20 << 16, true);
    add_guide_direct(doc, 30 << 16, true);
    // Writing the position does not move the guide within its list. Until readd_guide runs, the
    // order would be 10, 40, 30.
    g->position = 40 << 16;
    readd_guide(doc, g, true);
    EXPECT_EQ(Positions(true), (std::vector<int32_t>{10 << 16, 30 << 16, 40 << 16}));
    delete_guide(g);
    EXPECT_EQ(Positions(true), (std::vector<int32_t>{10 << 16, 30 << 16}));
    delete_all_guides(doc);
    EXPECT_TRUE(Positions(true).empty());
}

TEST_F(GuidesTest, PackedGuidesRunLargestFirstAndReadBackAscending) {
    // The position is added into the colour, so the guides can be told apart after the trip: the
    // one at 10 gets 0x0011220A and the one at 30 gets 0x0011221E.
    for (int p : {10, 20, 30}) add_guide_direct(doc, p << 16, true)->color = 0x00112200 + uint32_t(p);
    one_guide_rec* h = add_guide_direct(doc, 7 << 16, false);
    h->locked = 1;
    const std::vector<uint8_t> bytes = pack_guides(doc);
    ASSERT_EQ(bytes.size(), 4 * kGuideEntryBytes);
    // First entry: vertical, position 30 little-endian, colour, unlocked.
    const std::vector<uint8_t> first(bytes.begin(), bytes.begin() + 12);
    // 30 << 16 is 0x001E0000, so its four bytes at offset 2 read 0, 0, 30, 0. The colour
    // 0x0011221E follows at offset 6 as 30, 0x22, 0x11, 0. The locked byte is at offset 10 and a
    // padding byte at 11.
    EXPECT_EQ(first, (std::vector<uint8_t>{1, 0, 0, 0, 30, 0, 30, 0x22, 0x11, 0, 0, 0}));
    // Three vertical entries of 12 bytes come first, so the fourth starts at 36 and its locked
    // byte is at 36 + 10 = 46.
    EXPECT_EQ(bytes[36], 0); // the horizontal guide comes last
    EXPECT_EQ(bytes[46], 1);

    Picture::canvas* other = MakeCanvas(64, 48);
    // Reading a record adds to the guides a document already has and does not replace them, so 50
    // appears after the three that are read.
    add_guide_direct(other, 50 << 16, true); // kept
    ASSERT_EQ(unpack_guides(other, bytes.data(), bytes.size()), Picture::guide_record_status::ok);
    std::vector<int32_t> vertical;
    for (one_guide_rec* g : guides_of(other, true)) vertical.push_back(g->position >> 16);
    EXPECT_EQ(vertical, (std::vector<int32_t>{10, 20, 30, 50}));
    EXPECT_EQ(guides_of(other, true)[0]->color, 0x0011220Au);
    ASSERT_EQ(guides_of(other, false).size(), 1u);
    EXPECT_EQ(guides_of(other, false)[0]->locked, 1);
    // A document without guides packs to no bytes at all. The reader refuses such an empty record,
    // so it must not be handed one as if it were valid.
    EXPECT_TRUE(pack_guides(MakeCanvas(8, 8)).empty());
}

TEST_F(GuidesTest, UnsoundGuideRecordsAreRefusedWhole) {
    const std::vector<uint8_t> good = {1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        Picture::guide_record_status expected;
    };
    // The rows start from sound bytes and are damaged by index just below, so a row that is
    // inserted or moved needs those indexes changed too.
    std::vector<Case> cases = {
        {"empty", {}, Picture::guide_record_status::wrong_length},
        {"shorter than an entry", {1, 0, 0, 0, 5}, Picture::guide_record_status::wrong_length},
        {"trailing bytes", good, Picture::guide_record_status::wrong_length},
        {"kind 2", good, Picture::guide_record_status::out_of_range},
        {"locked 7 in the second entry", good, Picture::guide_record_status::out_of_range},
        {"padding not zero", good, Picture::guide_record_status::out_of_range},
    };
    // 13 bytes is not a whole number of 12-byte entries.
    cases[2].bytes.push_back(0);
    cases[3].bytes[0] = 2;
    cases[4].bytes.insert(cases[4].bytes.end(), good.begin(), good.end());
    // 12 + 10 = 22 is the locked byte of the second entry. The first entry is sound, so the empty
    // lists checked below prove that no guide is added before the whole record has been checked.
    cases[4].bytes[22] = 7;
    cases[5].bytes[11] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows use the same document, so a guide let in by one row would also fail the rows
        // after it.
        EXPECT_EQ(unpack_guides(doc, c.bytes.data(), c.bytes.size()), c.expected);
        EXPECT_TRUE(Positions(true).empty());
        EXPECT_TRUE(Positions(false).empty());
    }
}

TEST_F(GuidesTest, RulerRecordRoundTripsAndRefusesBadLengthsAndValues) {
    doc->ruler->shown = 1;
    doc->ruler->flag = 1;
    doc->ruler->unit = 3;
    // -(5 << 16) is 0xFFFB0000, stored as 0, 0, 0xFB, 0xFF. It checks the sign, and 0x12345678
    // below checks the byte order.
    doc->ruler->origin[0] = -(5 << 16);
    doc->ruler->origin[1] = 0x12345678;
    doc->guides->flag1 = 1;
    doc->guides->flag2 = 0;
    const std::vector<uint8_t> bytes = pack_ruler_guide_prefs(doc);
    // The 14 bytes are two ruler flags, a two-byte unit, two four-byte origins and the two guide
    // flags.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 1, 3, 0, 0, 0, 0xFB, 0xFF, 0x78, 0x56, 0x34, 0x12, 1, 0}));

    Picture::canvas* other = MakeCanvas(8, 8);
    ASSERT_EQ(unpack_ruler_guide_prefs(other, bytes.data(), bytes.size()), Picture::guide_record_status::ok);
    EXPECT_EQ(pack_ruler_guide_prefs(other), bytes);

    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        size_t length;
        Picture::guide_record_status expected;
    };
    // The two length rows write the 1 that byte 0 already holds, so only the length is wrong. The
    // negative unit row changes the high byte: 0xFF03 read as a signed 16-bit number is -253.
    const Case cases[] = {
        {"one byte short", 0, 1, 13, Picture::guide_record_status::wrong_length},
        {"one byte long", 0, 1, 15, Picture::guide_record_status::wrong_length},
        {"unit 0", 2, 0, 14, Picture::guide_record_status::out_of_range},
        {"unit 8", 2, 8, 14, Picture::guide_record_status::out_of_range},
        {"negative unit", 3, 0xFF, 14, Picture::guide_record_status::out_of_range},
        {"rulers shown 2", 0, 2, 14, Picture::guide_record_status::out_of_range},
        {"snap to guides 255", 13, 255, 14, Picture::guide_record_status::out_of_range},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = bytes;
        // Room for the 15-byte row, so the reader never looks past the vector; the row's length
        // says how much of it counts.
        bad.resize(15, 0);
        bad[c.at] = c.value;
        // A fresh canvas keeps the rows apart, and the copy packed before the call shows whether a
        // refused record left its settings as they were.
        Picture::canvas* target = MakeCanvas(8, 8);
        const std::vector<uint8_t> before = pack_ruler_guide_prefs(target);
        EXPECT_EQ(unpack_ruler_guide_prefs(target, bad.data(), c.length), c.expected);
        EXPECT_EQ(pack_ruler_guide_prefs(target), before);
    }
}

class GuideSnapTest : public GuidesTest {
protected:
    // The base class must run first, because the window is opened on the canvas it creates.
    void SetUp() override {
        GuidesTest::SetUp();
        area = OpenWindow(*doc, 64, 48)->area();
    }
    // The window point of a picture point.
    Point Window(int h, int v) {
        // Point takes v before h, so the arguments are swapped here. Converting through the area
        // keeps the expected values right wherever the picture lies in the window.
        Point picture{int16_t(v), int16_t(h)}, window;
        area->picture_point_to_window_point(&picture, &window);
        return window;
    }
    doc_test::RecordingArea* area = nullptr;
};

TEST_F(GuideSnapTest, APointSnapsToAGuideWithinFiveWindowPixels) {
    add_guide_direct(doc, 20 << 16, true);
    add_guide_direct(doc, 22 << 16, true); // a later guide also in reach loses
    add_guide_direct(doc, 30 << 16, false);
    const Point guideCorner = Window(20, 30);
    struct Case {
        int dh, dv;
        bool snapsH, snapsV;
    };
    // Five pixels is still in reach and six is not. At 5 to the right the guide at 22 is only 3
    // away, yet the point goes to 20: the first guide in the list within reach wins, not the
    // nearest.
    const Case cases[] = {{5, -5, true, true}, {-5, 5, true, true}, {6, 6, false, false}, {-6, 0, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dh << ", " << c.dv);
        Point p{int16_t(guideCorner.v + c.dv), int16_t(guideCorner.h + c.dh)};
        const Point before = p;
        snap_to_guides(doc, &p);
        if (c.snapsH) {
            EXPECT_EQ(p.h, guideCorner.h);
        } else if (c.dh != 6) {
            // An offset of 6 to the right is left out here, because the guide at 22 does catch
            // that point. It is checked on its own after the loop.
            EXPECT_EQ(p.h, before.h);
        }
        EXPECT_EQ(p.v, c.snapsV ? guideCorner.v : before.v);
    }
    Point p{int16_t(guideCorner.v + 6), int16_t(guideCorner.h + 6)};
    snap_to_guides(doc, &p); // 6 from the first guide but 4 from the second
    EXPECT_EQ(p.h, Window(22, 30).h);
    Point untouched{3, 3};
    // A canvas that has no window has no edit area to convert with, so the point stays as it is.
    snap_to_guides(MakeCanvas(8, 8), &untouched); // no edit area
    EXPECT_EQ(untouched.h, 3);
}

TEST_F(GuideSnapTest, AWindowPointSnapsToTheGridOrToGuidesThatShowAndSnap) {
    add_guide_direct(doc, 20 << 16, true);
    // GuideSnapTest does not save the grid flags, so this test does it. The loop uses only EXPECT,
    // which carries on after a failure; an ASSERT would return early and skip the lines that
    // restore them.
    const bool savedTracing = Picture::grid_tracing, savedSnapping = grid_snapping;
    grid_snapping = true;
    struct Case {
        const char* what;
        bool grid;
        uint8_t shown, snapping;
        int32_t expected_h; // 16.16 picture x, or 0 for the plain conversion
    };
    // The test's windows place a point on the grid where it is: the grid case
    // shows that the guides are passed over while the grid snaps.
    const Case cases[] = {
        {"guides that show and snap", false, 1, 1, 20 << 16},
        {"hidden guides", false, 0, 1, 0},
        {"guides that do not snap", false, 1, 0, 0},
        {"the grid before the guides", true, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture::grid_tracing = c.grid;
        doc->guides->flag1 = c.shown;
        doc->guides->flag2 = c.snapping;
        Point start = Window(20, 10);
        // Three pixels off the guide: close enough to snap, yet far enough for a snapped result to
        // differ from the plain one.
        start.h = int16_t(start.h + 3);
        int plain[2] = {0, 0};
        Point unsnapped = start;
        // Converts a copy, so that start is still the original point for the calls below.
        area->window_point_to_picture_fixed(&unsnapped, plain);
        const bool guides = c.shown && c.snapping;
        Point p = start;
        // Looks at the guides' own flags and not at the grid, so it still snaps in the last row,
        // where snap_window_to_picture_fixed passes over the guides.
        snap_to_shown_guides(doc, &p);
        EXPECT_EQ(p.h, guides ? Window(20, 10).h : start.h);
        EXPECT_EQ(guides_snap(doc), guides);
        // The call above may have moved p, so the second one starts again from the original point.
        p = start;
        int fixed[2] = {0, 0};
        snap_window_to_picture_fixed(*area, &p, fixed);
        EXPECT_EQ(fixed[0], c.expected_h != 0 ? c.expected_h : plain[0]);
        // There is only a vertical guide, so the vertical coordinate has to match the plain
        // conversion in all rows.
        EXPECT_EQ(fixed[1], plain[1]);
    }
    EXPECT_FALSE(guides_snap(nullptr));
    Picture::grid_tracing = savedTracing;
    grid_snapping = savedSnapping;
}

TEST_F(GuideSnapTest, ADraggedRectangleSnapsByItsLeadingEdgeThePointerOrItsTrailingEdge) {
    add_guide_direct(doc, 30 << 16, true);
    const Rect r{0, 0, 10, 8}; // 8 wide, 10 tall
    struct Case {
        int pointerH;
        int expectedH;
    };
    // Pointer 2 pixels right of the rectangle's left edge.
    const Case cases[] = {{34, 32}, {37, 32}, {38, 38}, {25, 30}, {21, 24}, {12, 12}};
    // The last two arguments place the pointer 2 right of and 3 below the rectangle's corner.
    // Pointer 37 puts the left edge at 35, 5 from the guide, and moves to 32; at 38 the edge is 6
    // away and nothing snaps. At 25 the pointer goes to 30 although the right edge at 31 is
    // nearer, so the order decides. At 21 the right edge at 27 moves by 3, giving 24.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointerH);
        Point p = Window(c.pointerH, 40);
        snap_rect_to_guides(*area, &p, r, 2, 3);
        EXPECT_EQ(p.h, Window(c.expectedH, 40).h);
        EXPECT_EQ(p.v, Window(c.pointerH, 40).v);
    }
}

TEST_F(GuideSnapTest, TogglesMarkTheDocumentChangedAndTheMenuLabelsFollow) {
    std::wstring label;
    // The label names what the command would do next, so hidden guides give "Show Guides".
    reset_show_hide_guides(doc, label);
    EXPECT_EQ(label, L"Show Guides");
    // Cleared so that the check below sees the change made by toggle_guides alone.
    doc->changes = false;
    toggle_guides(doc);
    EXPECT_EQ(doc->guides->flag1, 1);
    EXPECT_TRUE(bool(doc->changes));
    EXPECT_FALSE(area->overlays.empty());
    reset_show_hide_guides(doc, label);
    EXPECT_EQ(label, L"Hide Guides");
    toggle_snap_to_guides(doc);
    EXPECT_EQ(doc->guides->flag2, 1);
    reset_show_hide_rulers(doc, label);
    EXPECT_EQ(label, L"Show Rulers");
    doc->ruler->shown = 1;
    reset_show_hide_rulers(doc, label);
    EXPECT_EQ(label, L"Hide Rulers");
    // Must simply return, as there is no document whose flags could change.
    toggle_guides(nullptr);
}

// Records the drawing calls as text.
class TextContext : public Zantiq::Orvella::Document::IOverlayContext {
public:
    // The top byte of the colour is dropped from the text, so a pen line says nothing about
    // opacity. SetBrush adds it as a last number, which makes "brush 0 255" an opaque black.
    void SetPen(uint32_t argb, int width) override { Add("pen", {int(argb & 0xFFFFFF), width}); }
    void SetBrush(uint32_t argb) override { Add("brush", {int(argb & 0xFFFFFF), int(argb >> 24)}); }
    void DrawLine(int x1, int y1, int x2, int y2) override { Add("line", {x1, y1, x2, y2}); }
    void FillRect(const Rect& r) override { Add("fill", {r.left, r.top, r.right, r.bottom}); }
    // count is in points, and a point takes two integers, hence 2 * count. The last argument is
    // not recorded.
    void DrawPoly(const int* xy, int count, bool) override { Add("poly", std::vector<int>(xy, xy + 2 * count)); }
    void DrawText(const std::wstring&, int x, int y) override { Add("text", {x, y}); }
    void Add(const std::string& what, const std::vector<int>& values) {
        std::string line = what;
        for (int v : values) line += " " + std::to_string(v);
        calls.push_back(line);
    }
    std::vector<std::string> calls;
};

TEST_F(GuideSnapTest, ShownGuidesAreDrawnAcrossTheCanvasInTheirColours) {
    add_guide_direct(doc, 20 << 16, true);
    add_guide_direct(doc, 10 << 16, false)->color = 0x00FF0000;
    TextContext hidden;
    draw_guides(*area, hidden);
    // The pen is set before the shown flag matters, so hidden guides still leave this one call but
    // no lines.
    EXPECT_EQ(hidden.calls, (std::vector<std::string>{"pen 0 1"}));

    doc->guides->flag1 = 1;
    TextContext ctx;
    draw_guides(*area, ctx);
    // The ends come from the 64 by 48 canvas: a vertical guide runs over its full height and a
    // horizontal one over its full width.
    const Point top = Window(20, 0), bottom = Window(20, 48), left = Window(0, 10), right = Window(64, 10);
    auto line = [](Point a, Point b) {
        return "line " + std::to_string(a.h) + " " + std::to_string(a.v) + " " + std::to_string(b.h) + " " +
               std::to_string(b.v);
    };
    // 16711680 is 0xFF0000. The black guide is drawn with the starting pen, the red one sets its
    // own, and black is put back after it so that the colour does not carry over to later drawing.
    EXPECT_EQ(ctx.calls, (std::vector<std::string>{"pen 0 1", line(top, bottom), "pen 16711680 1",
                                                   line(left, right), "pen 0 1"}));
}

TEST_F(GuideSnapTest, GuideDotsPointAtTheirGuideFromTheRuler) {
    one_guide_rec* v = add_guide_direct(doc, 20 << 16, true);
    one_guide_rec* h = add_guide_direct(doc, 10 << 16, false);
    h->color = 0x000000FF;
    // Listed as top, left, bottom, right. The vertical guide's dot uses the bottom edge at 15 and
    // the horizontal guide's dot the right edge at 200.
    const Rect ruler{0, 15, 15, 200};
    TextContext ctx;
    draw_guide_dot(*area, v, true, ruler, ctx);
    draw_guide_dot(*area, h, false, ruler, ctx);
    const int x = Window(20, 0).h, y = Window(0, 10).v;
    // The dot is a triangle 8 wide, centred on the guide. Its base lies 8 pixels inside the
    // ruler's edge and its tip 3 inside: 15 - 8 = 7 and 15 - 3 = 12 for the vertical guide, 192
    // and 197 for the horizontal one. The guide's colour has a zero top byte but is painted with
    // 255, fully opaque.
    EXPECT_EQ(ctx.calls,
              (std::vector<std::string>{
                  "brush 0 255", "poly " + std::to_string(x - 4) + " 7 " + std::to_string(x + 4) + " 7 " +
                                     std::to_string(x) + " 12",
                  "brush 255 255", "poly 192 " + std::to_string(y - 4) + " 197 " + std::to_string(y) + " 192 " +
                                       std::to_string(y + 4)}));
    int a[2], b[2];
    // Without a guide there is nothing to measure. The false result matters to callers, since a
    // and b are not initialised here.
    EXPECT_FALSE(get_guide_coords(doc, nullptr, true, a, b));
}

} // namespace
