// Control point editing of shapes: the recorded tokens and the script lines
// of the curve move and the selection scan, hit tests and marquee picks on a
// small shape, the curve move's geometry, deleting the last pen point and
// the curve move with their undo.
#include "shapes/pen_digitise.h"
#include "shapes/shape_attribute_scripts.h"
#include "shapes/shape_attributes.h"
#include "shapes/shape_tokens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/undo.h"
#include "polygon_fixture.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace point_editing_cases {

using Shapes::control_point;
using shape_tests::Records;
using Zantiq::Orvella::Document::EditArea;

// One pixel in 16.16 fixed point, the unit of the coordinates here, so 1.5 pixels is 0x18000.
constexpr int32_t kOne = 0x10000;

// Takes pixels as doubles and truncates toward zero, so 4.9 becomes 321126 and not 321126.4. The
// pixel value must stay below 32768 in size or the scaled number no longer fits an int32_t.
Utility::CFixedPoint2 P(double x, double y) { return Utility::CFixedPoint2(int32_t(x * kOne), int32_t(y * kOne)); }

// Gives each test its own 200 by 200 document and edit area. Both are also installed as the
// globals that the shape commands look up, so a test that swaps a global must work with that in
// mind.
class PointEditing : public ::testing::Test {
protected:
    void SetUp() override {
        reset_session_channels();
        script_sessions().session_storage_type = 0;
        ASSERT_TRUE(initialize_scripts());
        // The point commands are attached once the script tables exist. TearDown detaches them
        // before it terminates those tables.
        Shapes::attach_shape_point_scripts(true);
        document = new Picture::canvas(false);
        document->document_canvas = true;
        document->width = 200;
        document->height = 200;
        Picture::canvas::SetCanvasMainBuffer(document);
        // The edit area is built on the document by reference, so it comes after the canvas here
        // and is deleted before the canvas is disposed of.
        area = new EditArea(Zantiq::Orvella::Platform::Rect{0, 0, 200, 200}, *document, nullptr);
        EditArea::SetCurrent(area);
    }
    // Runs SetUp backwards. The current area is cleared before the area is deleted, so the global
    // does not keep a pointer to freed memory, and the undo entries go while their document still
    // exists.
    void TearDown() override {
        EditArea::SetCurrent(nullptr);
        delete area;
        document->dispose_undo_redo();
        Picture::canvas::SetCanvasMainBuffer(nullptr);
        document->Dispose();
        Shapes::attach_shape_point_scripts(false);
        kill_all_sessions();
        terminate_script_tables();
    }
    // Appends a straight-edged shape to the document's layer list and returns it. The block holds
    // one record more than there are corners, and on a closed shape that extra record repeats
    // record 0. An open shape needs at least one corner, because the helper writes to the last
    // corner's record.
    Picture::shape* AddPolygon(std::initializer_list<std::pair<double, double>> corners, bool closed) {
        Picture::shape* s = shape_tests::StraightPolygon(corners, closed, [](control_point&, int) {});
        s->kind = Picture::kCruiserShape;
        // Bounds come from the points, so they are computed after the records are filled. The
        // curved drag test calls this again after bending a segment by hand.
        Shapes::shape_bounds(s);
        append_cruiser(&document->children, s);
        return s;
    }
    // Plays the first token of a session through a handler.
    static bool PlayFirst(const std::vector<unsigned char>& bytes, script_handler handler) {
        // The caller keeps the byte vector alive for as long as the channel reads it, and the
        // channel is disposed of before returning.
        session_channel* c = session_init(1, bytes.data(), bytes.size());
        token_header header{};
        // The handler runs only after a header was read. A false result therefore means either an
        // unreadable header or a handler that refused the command.
        const bool played =
            session_get_header(c, &header) == 0 && handler(kRequestReplay, c, &header, nullptr, false);
        session_dispose(c);
        return played;
    }
    // Returns the token number without playing it, or -1 when no header can be read, so an empty
    // recording cannot match a real token.
    static int FirstToken(const std::vector<unsigned char>& bytes) {
        session_channel* c = session_init(1, bytes.data(), bytes.size());
        token_header header{};
        const int token = session_get_header(c, &header) == 0 ? header.token : -1;
        session_dispose(c);
        return token;
    }
    Picture::canvas* document = nullptr;
    EditArea* area = nullptr;
};

// ---- tokens

struct RecordedToken {
    const char* what;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*record)();
    uint16_t token;
    // Counts the whole token with its header: commands without arguments are 8 bytes long, one
    // point of two 4-byte coordinates makes 16, and two points make 24.
    uint32_t length;
};

TEST_F(PointEditing, EachRecorderWritesOneTokenOfItsExactLength) {
    // Static, so that the lambdas can name it without a capture.
    static const int32_t kMatrix[4] = {0x40000000, 0, 0, 0x40000000};
    const RecordedToken cases[] = {
        {"control_point_move", [] { Shapes::rec_control_point_move(Utility::CFixedVector2(kOne, -kOne)); }, 196, 16},
        {"join", [] { Shapes::rec_join(); }, 201, 8},
        {"make_compound_path", [] { Shapes::rec_make_compound(); }, 173, 8},
        {"release_compound_paths", [] { Shapes::rec_release_compound(); }, 174, 8},
        {"delete_control_points", [] { Shapes::rec_delete_control_points(true); }, 197, 10},
        {"duplicate_shapes", [] { Shapes::rec_duplicate(); }, 202, 8},
        {"average_points", [] { Shapes::rec_average(true, false); }, 206, 12},
        {"pen_point", [] { Shapes::rec_shape_dig(P(1, 2), P(3, 4)); }, 189, 24},
        {"control_point_wing_change",
         [] { Shapes::rec_wing_change("0;2.3", true, false, Utility::CFixedVector2(kOne, 0)); }, 191, 22 + 6},
        {"delete_back", [] { Shapes::rec_delete_back(); }, 192, 8},
        {"adjust_shape_handles", [] { Shapes::rec_adjust_shape_handles(true, true, 2 * kOne, kOne, P(5, 5)); }, 203, 28},
        {"rotate_shapes", [] { Shapes::rec_shape_rots(kMatrix, P(1, 1)); }, 204, 32},
        {"skew_shapes", [] { Shapes::rec_shape_skews(kMatrix, P(1, 1), P(2, 2)); }, 205, 40},
        {"shape_fill_color", [] { Shapes::rec_shape_fill_color(); }, 207, 8},
        {"shape_stroke_color", [] { Shapes::rec_shape_stroke_color(); }, 208, 8},
        {"scissors_click", [] { Shapes::rec_scissors_click(P(7, 8)); }, 200, 16},
        {"control_point_add", [] { Shapes::rec_control_point_add(P(7, 8)); }, 198, 16},
        {"control_point_sub", [] { Shapes::rec_control_point_sub(P(7, 8)); }, 199, 16},
        {"corner_click", [] { Shapes::rec_corner_click(P(1, 1), P(2, 2)); }, 194, 24},
        {"set_def_shape_attr", [] { Shapes::rec_set_default_shape_attributes(); }, 227, 46},
        {"curve_move", [] { Shapes::rec_curve_move(P(1, 1), P(2, 2)); }, 193, 24},
        {"control_point_scan", [] { Shapes::rec_control_point_scan(); }, 255, 8},
    };
    for (const RecordedToken& c : cases) {
        // Created anew for each case, so the bytes read back hold only what that one recorder
        // wrote.
        orvella_test::RecordingChannel channel;
        c.record();
        const std::vector<unsigned char> bytes = channel.bytes();
        session_channel* reader = session_init(1, bytes.data(), bytes.size());
        token_header header{};
        EXPECT_EQ(session_get_header(reader, &header), 0) << c.what;
        EXPECT_EQ(header.token, c.token) << c.what;
        EXPECT_EQ(header.flags, 0) << c.what;
        EXPECT_EQ(header.length, c.length) << c.what;
        // Moves the reader past the body by the length in the header. A wrong length would leave
        // it at the wrong place for the next header read.
        EXPECT_TRUE(skip_token(reader, &header)) << c.what;
        token_header next{};
        // The end of the recording may show as a failed header read or as a token of 0, and either
        // is accepted.
        EXPECT_NE(session_get_header(reader, &next) == 0 && next.token != 0, true) << c.what << ": one token only";
        session_dispose(reader);
    }
}

TEST_F(PointEditing, NothingIsRecordedWhileRecordingIsSuspendedOrAWingHasNoPath) {
    orvella_test::RecordingChannel channel;
    const bool previous = temp_suspend_broadcasting();
    Shapes::rec_join();
    // Recording is resumed before the wing call, so the silence of that call comes from its own
    // argument and not from the suspension. Passing back the earlier state, rather than a fixed
    // value, keeps suspensions nestable.
    temp_resume_broadcasting(previous);
    Shapes::rec_wing_change("", false, false, Utility::CFixedVector2(0, 0));
    EXPECT_EQ(channel.text(), "");
}

TEST_F(PointEditing, ShapeNamesArePaddedToAnEvenSize) {
    struct Case {
        const char* name;
        uint32_t length;
    };
    // The fixed part is 34 bytes, followed by a size byte and the characters, rounded up to an
    // even count. "ab" takes 1 + 2 = 3 bytes and is padded to 4, while "abc" takes exactly 4.
    for (const Case& c : {Case{"ab", 34 + 4}, Case{"abc", 34 + 4}, Case{"", 34 + 2}}) {
        bool present[Shapes::kShapeAttributeCount] = {};
        // Only the name is marked as present, so no other attribute can add to the length.
        present[Shapes::kChangedName] = true;
        unsigned char* name = Shapes::shape_attributes().sn.name;
        // The name is stored with its length in the first byte and no terminator, which limits it
        // to 255 characters.
        name[0] = uint8_t(std::strlen(c.name));
        std::memcpy(name + 1, c.name, name[0]);
        orvella_test::RecordingChannel channel;
        Shapes::rec_set_shape_attributes(present);
        const std::vector<unsigned char> bytes = channel.bytes();
        session_channel* reader = session_init(1, bytes.data(), bytes.size());
        token_header header{};
        EXPECT_EQ(session_get_header(reader, &header), 0);
        EXPECT_EQ(header.length, c.length) << c.name;
        session_dispose(reader);
    }
    // The attributes are shared by the whole program and outlive the fixture, so the name is
    // emptied for later tests.
    Shapes::shape_attributes().sn.name[0] = 0;
}

TEST_F(PointEditing, ScriptLinesReadWriteAndRefuse) {
    struct Case {
        const char* text;
        bool ok;
        const char* written;
    };
    // Numbers are written with five decimals, right-aligned to eight characters, which is why 1.5
    // gets a second space and -3 or 30000 does not. The input 0.00002 is stored as 1/65536, about
    // 0.000015, and rounds back to 0.00002. 99999 is refused because 16.16 fixed point ends just
    // below 32768.
    const Case cases[] = {
        {"curve_move fromx 1.5 fromy 2.25 tox -3 toy 30000\n", true,
         "curve_move fromx  1.50000 fromy  2.25000 tox -3.00000 toy 30000.00000\n"},
        {"curve_move fromx  0.00002 fromy 0 tox 0 toy 0\n", true,
         "curve_move fromx  0.00002 fromy  0.00000 tox  0.00000 toy  0.00000\n"},
        {"control_point_scan\n", true, "control_point_scan\n"},
        {"control_point_scan now\n", false, ""},
        {"curve_move fromx 1 fromy 2 tox 3\n", false, ""},
        {"curve_move fromx 1 fromy 2 tox 3 toy 4 more\n", false, ""},
        {"curve_move fromx 1 fromy 2 tox 3 toy 99999\n", false, ""},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so a parser that leaves the flag untouched
        // fails the case.
        bool ok = !c.ok;
        const std::vector<unsigned char> session = orvella_test::session_from_text(c.text, &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        // The written form is compared only for accepted lines, since a refused line has no
        // session worth printing.
        if (ok) EXPECT_EQ(orvella_test::session_to_text(session), c.written) << c.text;
    }
}

// Recorded, written as text, read back and played: the same token again.
TEST_F(PointEditing, ACurveMoveRoundTripsThroughTextAndPlaysBack) {
    Picture::shape* s = AddPolygon({{10, 10}, {50, 10}, {50, 50}}, true);
    std::string text;
    {
        // The inner scope ends this recording before the playback starts, so the second channel
        // holds only what the handler records.
        orvella_test::RecordingChannel channel;
        Shapes::rec_curve_move(P(30, 10), P(30, 14));
        text = channel.text();
    }
    bool ok = false;
    const std::vector<unsigned char> again = orvella_test::session_from_text(text, &ok);
    ASSERT_TRUE(ok) << text;
    orvella_test::RecordingChannel replayed;
    // The drag starts at (30, 10), halfway along the segment from (10, 10) to (50, 10), and goes 4
    // pixels down, so both ends should land on y = 14.
    ASSERT_TRUE(PlayFirst(again, Shapes::proc_curve_move));
    // A straight segment moves rigidly: both its anchors follow the drag.
    EXPECT_EQ(Records(s)[0].point, P(10, 14));
    EXPECT_EQ(Records(s)[1].point, P(50, 14));
    // Record 3 repeats record 0 to close the contour. Moving the first anchor must update both, or
    // the shape would no longer close on itself.
    EXPECT_EQ(std::memcmp(&Records(s)[3], &Records(s)[0], sizeof(control_point)), 0);
    EXPECT_EQ(replayed.text(), text) << "the playback records the command again";
}

// Without a window the curve move plays in the stand-in view of the
// document, as the control point lines do; without a document it fails and
// changes nothing.
TEST_F(PointEditing, ACurveMoveWithoutAnEditAreaPlaysInTheStandInAndWithoutADocumentFails) {
    for (const bool withDocument : {true, false}) {
        SCOPED_TRACE(withDocument);
        // Each pass takes a new polygon, because the first pass moves the anchors of its own.
        Picture::shape* s = AddPolygon({{10, 10}, {50, 10}, {50, 50}}, true);
        std::vector<unsigned char> bytes;
        {
            // The command is recorded while the area and the document are still installed, so only
            // the playback meets the missing globals.
            orvella_test::RecordingChannel channel;
            Shapes::rec_curve_move(P(30, 10), P(30, 14));
            bytes = channel.bytes();
        }
        // Only the global pointer is cleared. The fixture still owns the area and puts it back at
        // the end of the pass.
        EditArea::SetCurrent(nullptr);
        if (!withDocument) Picture::canvas::SetCanvasMainBuffer(nullptr);
        orvella_test::RecordingChannel replayed;
        // The handler's result follows the document alone: it succeeds without an edit area and
        // fails once the main canvas is gone too.
        EXPECT_EQ(PlayFirst(bytes, Shapes::proc_curve_move), withDocument);
        EXPECT_EQ(Records(s)[0].point, withDocument ? P(10, 14) : P(10, 10));
        EXPECT_EQ(replayed.text(), withDocument ? "curve_move fromx 30.00000 fromy 10.00000 tox 30.00000 toy 14.00000\n" : "");
        EXPECT_EQ(EditArea::GetCurrent(), nullptr) << "the stand-in is gone";
        // Both globals are restored so that the next pass records under the same conditions as the
        // first.
        Picture::canvas::SetCanvasMainBuffer(document);
        EditArea::SetCurrent(area);
    }
}

TEST_F(PointEditing, ACurveMoveThatMissesOrHitsAnAnchorChangesAndRecordsNothing) {
    Picture::shape* s = AddPolygon({{10, 10}, {50, 10}, {50, 50}}, true);
    // (100, 100) is far from every edge, while (10, 10) is exactly on the first anchor. A curve
    // move wants a grab between anchors, so both give the same result.
    for (Utility::CFixedPoint2 from : {P(100, 100), P(10, 10)}) {
        orvella_test::RecordingChannel replayed;
        EXPECT_EQ(Shapes::curve_move_between(from, P(120, 120)), Shapes::curve_move_result::kNothingHit);
        EXPECT_EQ(replayed.text(), "");
    }
    EXPECT_EQ(Records(s)[0].point, P(10, 10));
}

TEST_F(PointEditing, TheSelectionScanSelectsOnlyLayersWithSelectedPoints) {
    // The layers start with flags that contradict the outcome: this one gets a selected point but
    // is not selected itself, while the second shape and the plain layer are selected without any
    // selected point. The scan has to correct all three.
    Picture::shape* a = AddPolygon({{10, 10}, {20, 10}, {20, 20}}, true);
    Picture::shape* b = AddPolygon({{60, 60}, {70, 60}, {70, 70}}, true);
    auto* image = new Picture::layer;
    // A layer that is not a shape has no points, so the scan must deselect it as well.
    image->selected = true;
    append_cruiser(&document->children, image);
    b->selected = true;
    Records(a)[1].flags |= Shapes::kPointSelected;
    orvella_test::RecordingChannel channel;
    const std::vector<unsigned char> bytes = orvella_test::session_from_text("control_point_scan\n");
    ASSERT_TRUE(PlayFirst(bytes, Shapes::proc_control_point_scan));
    EXPECT_TRUE(a->selected);
    EXPECT_FALSE(b->selected);
    EXPECT_FALSE(image->selected);
    // Besides the layer flags, the scan raises this mark in the shared point selection.
    EXPECT_TRUE(Shapes::point_selection().cpss_change);
    // The text was parsed rather than recorded, so this line can only come from the handler
    // recording the command as it plays.
    EXPECT_EQ(channel.text(), "control_point_scan\n");
}

// ---- hit tests and marquee picks

TEST_F(PointEditing, HotSpotsAreStrictlyWithinFiveWindowPixels) {
    struct Case {
        double dx, dy;
        bool hit;
    };
    // Each axis is tested by itself against 5. The offset (-4.9, 4.9) is about 6.9 pixels away in
    // a straight line and still hits, so the hot spot is a square and not a circle.
    for (const Case& c : {Case{4.9, 0, true}, Case{5, 0, false}, Case{0, -5, false}, Case{-4.9, 4.9, true}}) {
        EXPECT_EQ(Shapes::shape_pt_in_hotspot(area, P(10, 10), P(10 + c.dx, 10 + c.dy)), c.hit) << c.dx << "," << c.dy;
    }
    // Without an edit area the answer is false, even for two identical points.
    EXPECT_FALSE(Shapes::shape_pt_in_hotspot(nullptr, P(10, 10), P(10, 10)));
}

TEST_F(PointEditing, AnchorsBeatWingsAndHiddenOrLockedShapesAreNeverHit) {
    Picture::shape* s = AddPolygon({{10, 10}, {50, 10}, {50, 50}}, true);
    // A wing of record 0 shown right on anchor 1's spot: the anchor wins.
    Records(s)[0].wing = P(49, 10);
    // The flag makes the wing a target; its position alone has been set so far.
    Records(s)[0].flags |= Shapes::kPointWingsShown;
    ASSERT_TRUE(Shapes::vpi_search(document, P(50, 10), true));
    EXPECT_EQ(Shapes::point_hit().vpi_cp_index, 1);
    EXPECT_EQ(Shapes::point_hit().vpi_point_code, 1);
    // At x = 45 the anchor at 50 is exactly 5 pixels away and just misses, while the wing at 49 is
    // 4 away and hits. The index then names the record that owns the wing, and code 2 tells a wing
    // from an anchor's code 1.
    ASSERT_TRUE(Shapes::vpi_search(document, P(45, 10), true));
    EXPECT_EQ(Shapes::point_hit().vpi_cp_index, 0);
    EXPECT_EQ(Shapes::point_hit().vpi_point_code, 2);

    // This search takes its point from the shared selection state instead of a parameter, and
    // leaves the index it found there too. The value set here also serves the hidden and locked
    // checks below.
    Shapes::point_selection().scp_point = P(50, 10);
    EXPECT_TRUE(Shapes::search_control_points(area, document));
    EXPECT_EQ(Shapes::point_selection().scp_index, 1);
    EXPECT_TRUE(Shapes::pt_hit_shape(P(30, 10.5), s, area)) << "on the path";
    EXPECT_FALSE(Shapes::pt_hit_shape(P(40, 20), s, area)) << "inside, away from the path";
    // The fill flag is set before asking for a pick inside the shape; the check just above tests
    // the outline only.
    s->flags |= Picture::kCruiserHasFill;
    EXPECT_EQ(Shapes::rt_pick_inside_shape(document, P(45, 20)), s);
    // Each bit is tried alone and cleared at the end of its pass, so the locked case is not hidden
    // behind the hidden one.
    for (uint32_t bit : {uint32_t(Picture::kCruiserHidden), uint32_t(Picture::kCruiserLocked)}) {
        s->flags |= bit;
        EXPECT_FALSE(Shapes::vpi_search(document, P(50, 10), true));
        EXPECT_FALSE(Shapes::search_control_points(area, document));
        EXPECT_FALSE(Shapes::pt_hit_shape(P(50, 10), s, area));
        EXPECT_EQ(Shapes::rt_pick_inside_shape(document, P(45, 20)), nullptr);
        s->flags &= ~bit;
    }
}

TEST_F(PointEditing, AMarqueeSelectsAnchorsInsideAndShowsTheWingsOfSegmentsItCrosses) {
    Picture::shape* s = AddPolygon({{10, 10}, {50, 10}, {50, 50}, {10, 50}}, true);
    // The bounds grow to take in each added point, so two opposite corners give a rectangle. This
    // one holds the anchor at (50, 10) and no other.
    Shapes::fixed_bounds over_anchor;
    over_anchor.Add(P(45, 5));
    over_anchor.Add(P(55, 15));
    // The shift state is shared and not passed to the pick, so it has to be set first.
    Shapes::point_selection().pick_shift = false;
    Shapes::pick_control_points_within(document, over_anchor);
    EXPECT_NE(Records(s)[1].flags & Shapes::kPointSelected, 0u);
    EXPECT_EQ(Records(s)[0].flags & Shapes::kPointSelected, 0u);
    EXPECT_NE(Records(s)[0].flags & Shapes::kPointWingsShown, 0u) << "the top edge is crossed";

    // Drops the selection left by the first marquee, so the checks below see only what the second
    // one does.
    Shapes::clear_all_selected_bits(document);
    Shapes::fixed_bounds over_segment;
    // Runs from x = 25 to 35 across the top edge, whose anchors are at 10 and 50, so it crosses a
    // segment without holding an anchor.
    over_segment.Add(P(25, 5));
    over_segment.Add(P(35, 15));
    // The order matters. The plain pick shows the wings of the crossed segment, and the shifted
    // pick with the same rectangle then finds them shown and hides them again.
    for (bool shift : {false, true}) {
        Shapes::point_selection().pick_shift = shift;
        Shapes::pick_control_points_within(document, over_segment);
        EXPECT_EQ(Records(s)[0].flags & Shapes::kPointSelected, 0u);
        EXPECT_EQ((Records(s)[0].flags & Shapes::kPointWingsShown) != 0, !shift) << shift;
    }
    EXPECT_FALSE(Shapes::any_selected_cpts_in(s));

    Shapes::fixed_bounds away;
    away.Add(P(100, 100));
    away.Add(P(120, 120));
    EXPECT_FALSE(Shapes::are_picked_cps_within_shape(s, away));
    // Crossing a segment is enough to count as picked, even with no anchor inside the rectangle.
    EXPECT_TRUE(Shapes::are_picked_cps_within_shape(s, over_segment));
}

TEST_F(PointEditing, ScansCountFiveAtMostAndSelectAllHidesWings) {
    // Six anchors, one more than the scan's list takes.
    Picture::shape* s = AddPolygon({{10, 10}, {20, 10}, {30, 10}, {30, 20}, {20, 20}, {10, 20}}, true);
    Records(s)[2].flags |= Shapes::kPointWingsShown;
    Shapes::select_all_control_points();
    EXPECT_TRUE(Shapes::all_points_selected(s));
    EXPECT_EQ(Records(s)[2].flags & Shapes::kPointWingsShown, 0u);
    // The count lives in the shared selection state, so it is reset before the scan fills it.
    Shapes::point_selection().cps_count = 0;
    ASSERT_TRUE(Shapes::control_point_scan(document));
    // All six anchors are selected, but counting stops at five. The indices are listed in record
    // order, so entry 3 is record 3.
    EXPECT_EQ(Shapes::point_selection().cps_count, 5);
    EXPECT_EQ(Shapes::point_selection().cps_index[3], 3);
    Shapes::deselect_all_control_points();
    EXPECT_FALSE(Shapes::any_selected_cpts_in(s));

    // The segments leaving or reaching a selected anchor are affected.
    Records(s)[0].flags |= Shapes::kPointSelected;
    Shapes::set_affected_curves(document);
    // A record describes the segment that leaves its anchor. Selecting anchor 0 thus touches
    // record 0, from 0 to 1, and record 5, from 5 back to 0, but not record 2.
    EXPECT_NE(Records(s)[0].flags & Shapes::kPointAffected, 0u);
    EXPECT_NE(Records(s)[5].flags & Shapes::kPointAffected, 0u) << "the closing segment";
    EXPECT_EQ(Records(s)[2].flags & Shapes::kPointAffected, 0u);
    EXPECT_TRUE(Shapes::shape_contains_affected_curves(s));
}

// ---- curve moves

Utility::CFixedPoint2 BezierAt(const Utility::CFixedPoint2 p[4], double t) {
    const double u = 1 - t;
    // The cubic Bezier weights, which add up to 1. At t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
    const double w[4] = {u * u * u, 3 * t * u * u, 3 * t * t * u, t * t * t};
    double x = 0, y = 0;
    for (int k = 0; k < 4; ++k) x += w[k] * p[k].x, y += w[k] * p[k].y;
    return Utility::CFixedPoint2(int32_t(x), int32_t(y));
}

// Works on bare points without the fixture, since the move needs neither a document nor an edit
// area.
TEST(CurveMove, TheGrabbedPointFollowsTheDrag) {
    struct Case {
        const char* what;
        Utility::CFixedPoint2 p[4];
        double t;
        Utility::CFixedVector2 delta;
    };
    const Case cases[] = {
        {"two wings", {P(0, 0), P(10, 20), P(40, 20), P(50, 0)}, 0.5, Utility::CFixedVector2(0, 5 * kOne)},
        {"skewed grab", {P(0, 0), P(10, 30), P(30, 40), P(50, 0)}, 0.3, Utility::CFixedVector2(2 * kOne, 3 * kOne)},
    };
    for (const Case& c : cases) {
        Utility::CFixedPoint2 c1, c2;
        // The parameter is passed in 16.16 as well, so 0.3 becomes 19660. The loss is far smaller
        // than the tolerance used below.
        ASSERT_TRUE(Shapes::move_curve(c.p[0], c.p[1], c.p[2], c.p[3], int32_t(c.t * kOne), c.delta, &c1, &c2)) << c.what;
        // The end anchors are taken over unchanged; only the two controls come from the move.
        const Utility::CFixedPoint2 moved[4] = {c.p[0], c1, c2, c.p[3]};
        const Utility::CFixedPoint2 before = BezierAt(c.p, c.t), after = BezierAt(moved, c.t);
        // The curve is compared with itself at the same parameter. For the first case, each
        // control weighs 3/8 at t = 0.5, so their vertical moves must add up to 5 / (3/8), about
        // 13.3 pixels, to carry the point down by 5.
        EXPECT_NEAR((after.x - before.x) / double(kOne), c.delta.x / double(kOne), 0.05) << c.what;
        EXPECT_NEAR((after.y - before.y) / double(kOne), c.delta.y / double(kOne), 0.05) << c.what;
    }
    // Nearly parallel wings only change their lengths.
    Utility::CFixedPoint2 c1, c2;
    ASSERT_TRUE(Shapes::move_curve(P(0, 0), P(0, 30), P(50, 30), P(50, 0), kOne / 2, Utility::CFixedVector2(0, 4 * kOne), &c1, &c2));
    // Both wings are vertical, so each control may slide only along its own x, which must stay
    // exact. The 4 pixel drag has to come from longer wings, hence the larger y values below.
    EXPECT_EQ(c1.x, 0);
    EXPECT_EQ(c2.x, 50 * kOne);
    EXPECT_GT(c1.y, 30 * kOne);
    EXPECT_GT(c2.y, 30 * kOne);
}

TEST(CurveMove, ACollapsedWingStaysAndTheOtherKeepsItsDirection) {
    const Utility::CFixedPoint2 p0 = P(0, 0), c2 = P(40, 30), p3 = P(50, 0);
    const Utility::CFixedVector2 delta(0, 3 * kOne);
    Utility::CFixedPoint2 c1, c2_out;
    // The first anchor is passed twice, as the anchor and as its control, which is a wing of no
    // length and so without a direction to move along.
    ASSERT_TRUE(Shapes::move_curve(p0, p0, c2, p3, kOne / 2, delta, &c1, &c2_out));
    EXPECT_EQ(c1, p0);
    // The moved control lies on the line through the far anchor and the old control.
    const double cross = double(c2.x - p3.x) * (c2_out.y - p3.y) - double(c2.y - p3.y) * (c2_out.x - p3.x);
    // The cross product of the old and new wing is zero when they share a line. Dividing by one
    // pixel squared turns it into square pixels, and the tolerance absorbs fixed point rounding.
    EXPECT_NEAR(cross / (double(kOne) * kOne), 0, 0.5);
    // The dragged point reached the target somewhere on the new curve.
    const Utility::CFixedPoint2 original[4] = {p0, p0, c2, p3};
    const Utility::CFixedPoint2 grabbed = BezierAt(original, 0.5);
    const Utility::CFixedPoint2 target(grabbed.x + delta.x, grabbed.y + delta.y);
    const Utility::CFixedPoint2 moved[4] = {p0, p0, c2_out, p3};
    double nearest = 1e9;
    // The whole curve is searched because the target need not be met at t = 0.5. The one free
    // control slides along the slanted line through (50, 0) and (40, 30), which cannot give a
    // purely vertical shift at a fixed parameter.
    for (int k = 0; k <= 1000; ++k) {
        const Utility::CFixedPoint2 q = BezierAt(moved, k / 1000.0);
        nearest = std::min(nearest, std::hypot(double(q.x - target.x), double(q.y - target.y)) / kOne);
    }
    EXPECT_LT(nearest, 0.1);
    // An anchor on the wing's line cannot be solved.
    EXPECT_FALSE(Shapes::move_curve(P(0, 0), P(0, 0), P(25, 0), P(50, 0), kOne / 2, delta, &c1, &c2_out));
}

TEST_F(PointEditing, ACurvedSegmentDragIsOneUndoStep) {
    Picture::shape* s = AddPolygon({{10, 10}, {50, 10}, {50, 50}}, true);
    // A record holds both controls of the segment it starts: the wing next to its own anchor and
    // the handle next to the following one.
    Records(s)[0].wing = P(20, 0);
    Records(s)[0].handle = P(40, 0);
    // The closing record was copied when the polygon was built, so it must be copied again after
    // record 0 is changed by hand.
    Records(s)[3] = Records(s)[0];
    // The bent edge now rises above the corners, up to y = (10 + 0 + 0 + 10) / 8 = 2.5 at its
    // middle, so the old bounds no longer cover it.
    Shapes::shape_bounds(s);
    // Four records, so the closing copy is compared as well.
    const std::vector<control_point> before(Records(s), Records(s) + 4);
    const Utility::CFixedPoint2 segment[4] = {P(10, 10), P(20, 0), P(40, 0), P(50, 10)};
    const Utility::CFixedPoint2 on_curve = BezierAt(segment, 0.5);
    // The grab is at (30, 2.5), the middle of the curve and clear of both anchors, and it is
    // pulled 4 pixels up.
    ASSERT_EQ(Shapes::curve_move_between(on_curve, Utility::CFixedPoint2(on_curve.x, on_curve.y - 4 * kOne)),
              Shapes::curve_move_result::kMoved);
    EXPECT_NE(Records(s)[0].wing, before[0].wing);
    EXPECT_EQ(Records(s)[0].point, before[0].point) << "the anchors stay";
    EXPECT_NE(Records(s)[0].flags & Shapes::kPointWingsShown, 0u);
    Picture::undo(false);
    // The comparison covers whole records, so a single undo must take back the shown wings along
    // with the moved controls.
    EXPECT_EQ(std::memcmp(before.data(), Records(s), 4 * sizeof(control_point)), 0);
}

TEST_F(PointEditing, DeletingTheLastPenPointWithUndo) {
    Picture::shape* s = AddPolygon({{10, 10}, {30, 10}, {30, 30}}, false);
    EXPECT_FALSE(Shapes::delete_last_shapes_point(area)) << "nothing selected";
    Records(s)[1].flags |= Shapes::kPointSelected;
    EXPECT_FALSE(Shapes::delete_last_shapes_point(area)) << "an inner anchor";
    Records(s)[1].flags &= ~Shapes::kPointSelected;
    Records(s)[2].flags |= Shapes::kPointSelected;
    // Copied after the last anchor is marked as selected, so the undo has to bring back the
    // selection too.
    const std::vector<control_point> before(Records(s), Records(s) + 4);
    {
        // Scoped so that it holds the deletion only and is gone before the undo runs.
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Shapes::delete_last_shapes_point(area));
        EXPECT_EQ(FirstToken(channel.bytes()), Shapes::kDeleteBackToken);
    }
    EXPECT_EQ(s->point_count, 2);
    EXPECT_NE(Records(s)[1].flags & Shapes::kPointSelected, 0u) << "the new last anchor is selected";
    // No segment leaves the last anchor of an open path, so its kind must be cleared when it
    // becomes the last one.
    EXPECT_EQ(Records(s)[1].SegmentKind(), 0u);
    // The record after the last anchor repeats record 0 here, although the path is open.
    EXPECT_EQ(std::memcmp(&Records(s)[2], &Records(s)[0], sizeof(control_point)), 0);
    Picture::undo(false);
    // Stops the test on a wrong count, because the comparison below reads three records.
    ASSERT_EQ(s->point_count, 3);
    EXPECT_EQ(std::memcmp(before.data(), Records(s), 3 * sizeof(control_point)), 0);

    // The first anchor: the records move down and the new first is selected.
    Shapes::clear_all_selected_bits(document);
    Records(s)[0].flags |= Shapes::kPointSelected;
    ASSERT_TRUE(Shapes::delete_last_shapes_point(area));
    EXPECT_EQ(s->point_count, 2);
    // The old first corner (10, 10) is gone and (30, 10) has taken its place.
    EXPECT_EQ(Records(s)[0].point, P(30, 10));
    EXPECT_NE(Records(s)[0].flags & Shapes::kPointSelected, 0u);
}

// The undo entry owns the removed layer (the layers model links it back on undo).
TEST_F(PointEditing, DeletingTheOnlyAnchorRemovesTheShape) {
    Picture::shape* s = AddPolygon({{10, 10}}, false);
    Records(s)[0].flags |= Shapes::kPointSelected;
    orvella_test::RecordingChannel channel;
    ASSERT_TRUE(Shapes::delete_last_shapes_point(area));
    // The list is circular, so an empty one has a head that points to itself.
    EXPECT_EQ(document->children.next, &document->children) << "the layer list is empty";
    // Removing the whole shape is recorded as the same command as removing a single point.
    EXPECT_EQ(FirstToken(channel.bytes()), Shapes::kDeleteBackToken);
}

} // namespace point_editing_cases
