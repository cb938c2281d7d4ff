// The wing change line (a wing dragged by a delta, its smooth anchor's other
// wing brought in line) and the delete-back line: read from text, written
// back, played under one undo step, and refused before any change when a
// token or its point path is damaged.
#include "../layerops/layer_script_fixture.h"

#include "layerops/panel_mirroring.h"
#include "script/builtin_vocabulary.h"
#include "tools/shape_tool.h"

#include "polygon_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "picture/undo.h"
#include "resources/common_routines.h"
#include "shapes/point_editing.h"
#include "shapes/selection_path.h"
#include "shapes/shape_create.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_walk.h"
#include "shapes/shape_wing_change.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace shape_wing_change_cases {

// Coordinates and deltas are 16.16 fixed point, so this is 1.0: an x of 20 is held as 20 * 65536 =
// 1310720, and a delta of 1.5 as 0x18000.
constexpr int32_t kOne = 0x10000;

using Shapes::control_point;

control_point* Points(Picture::shape* s) { return shape_tests::Records(s); }

Utility::CFixedPoint2 P(int x, int y) { return Utility::CFixedPoint2(x * kOne, y * kOne); }

// A path through the anchors with each wing a tenth of the way to its
// neighbour, so every anchor is smooth and its wings are in line.
Picture::shape* Curve(Picture::canvas* c, std::initializer_list<std::pair<int, int>> at, bool open) {
    // The shape gets one record for each anchor, and the code below also fills the slot after
    // them, index point_count, as a closing record.
    Picture::shape* s = Shapes::make_shape(c, nullptr, Shapes::kShapePath, int(at.size()), -1);
    if (open) s->flags |= Shapes::kShapePathOpen;
    int i = 0;
    for (auto [x, y] : at) Points(s)[i++].point = P(x, y);
    const int n = s->point_count;
    // Each wing is set off from its anchor by a tenth of the step from the previous anchor to the
    // next. In the closed square, anchor 1 at (90, 20) has neighbours (20, 20) and (90, 90), so
    // its wing lies at (97, 27). The indexes wrap, for an open path too.
    for (i = 0; i < n; ++i) {
        control_point& p = Points(s)[i];
        const Utility::CFixedPoint2 next = Points(s)[(i + 1) % n].point;
        const Utility::CFixedPoint2 prev = Points(s)[(i + n - 1) % n].point;
        p.wing = Utility::CFixedPoint2(p.point.x + (next.x - prev.x) / 10, p.point.y + (next.y - prev.y) / 10);
        // No segment leaves the last anchor of an open path, so its record carries no cubic flag.
        p.flags = open && i + 1 == n ? 0 : Shapes::kPointSegmentCubic;
    }
    // Record i holds anchor i, that anchor's outgoing wing and, as its handle, the incoming wing
    // of the next anchor. The handle is the next wing mirrored through the next anchor: with
    // anchor 1 at (90, 20) and its wing at (97, 27), record 0 gets (83, 13). This needs a pass of
    // its own, because it reads wings that the first pass must already have set.
    for (i = 0; i < n; ++i) {
        const control_point& to = Points(s)[(i + 1) % n];
        Points(s)[i].handle = Utility::CFixedPoint2(2 * to.point.x - to.wing.x, 2 * to.point.y - to.wing.y);
    }
    // The closing record repeats record 0, so it is copied after both passes; taken earlier it
    // would lack the wing or the handle.
    Points(s)[n] = Points(s)[0];
    Shapes::shape_bounds(s);
    append_cruiser(&c->children, s);
    return s;
}

// The copy takes in the closing record, hence point_count + 1. Comparing raw records catches a
// change to a flag or a handle as well as to a point.
std::vector<unsigned char> Bytes(Picture::shape* s) {
    const auto* b = reinterpret_cast<const unsigned char*>(Points(s));
    return {b, b + (s->point_count + 1) * sizeof(control_point)};
}

// The line as the recorder writes it.
std::string Line(const std::string& path, double dx, double dy, int corner, int preserve) {
    char head[200];
    // The width and the five decimals matter, since tests compare this text character for
    // character with what is recorded: a delta of 1 must appear as " 1.00000". The size is the
    // character count of the path, without the newline.
    std::snprintf(head, sizeof head, "control_point_wing_change delta_x %8.5f delta_y %8.5f corner %d preserve %d size %d\n",
                  dx, dy, corner, preserve, int(path.size()));
    return head + ("  string_data  " + path + "\n");
}

// Both differences are turned from fixed point into plain units before the root is taken, so
// tolerances given to the tests are in document units.
double Length(const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b) {
    return std::hypot((a.x - b.x) / 65536.0, (a.y - b.y) / 65536.0);
}

// Adds the shape handlers to the layer script fixture, plus two ways in: Play, used by the tests
// for text lines, and ReplayBytes for tokens that no text line could produce.
class ShapeWingChangeTest : public layerops_test::LayerTokens {
protected:
    void SetUp() override {
        LayerTokens::SetUp();
        Shapes::install_shape_create();
        Shapes::install_shape_wing_change();
    }
    // The services and handlers are set through calls that belong to no fixture object, so they
    // are cleared here lest they reach the next test. The base class is set up first and torn down
    // last.
    void TearDown() override {
        Zantiq::Orvella::LayerOps::ShapeMaker::set(nullptr);
        Zantiq::Orvella::Tools::ShapeToolServices::set(nullptr);
        for (const char* h : {"proc_make_shape", "proc_wing_change", "proc_delete_back"}) attach_script_handler(h, nullptr);
        LayerTokens::TearDown();
    }
    // The index names a record. Code 1 is the anchor itself, 2 its outgoing wing and 3 the
    // record's handle, which is the incoming wing of the next anchor. If no path can be made the
    // result is an empty string.
    std::string PathOf(Picture::canvas* c, Picture::shape* s, int index, int code) {
        return Shapes::control_point_path(c, s, int16_t(index), int16_t(code)).value_or("");
    }
    // Hands a stored token straight to the replay handler, past the text reader. The header is
    // read first, because the handler takes it as an argument and goes on from the same channel.
    // The channel is disposed of whether or not the token played.
    static bool ReplayBytes(const std::vector<unsigned char>& token) {
        session_channel* channel = session_init(1, token.data(), token.size());
        token_header header{};
        EXPECT_EQ(session_get_header(channel, &header), 0);
        const bool played = Shapes::proc_wing_change(kRequestReplay, channel, &header, nullptr, false);
        session_dispose(channel);
        return played;
    }
};

TEST_F(ShapeWingChangeTest, APlayedWingChangeMovesTheWingAndLinesUpItsSmoothAnchor) {
    struct Case {
        const char* what;
        bool open;
        // With code 3 the index is that of the record before the anchor whose wing moves: index 1
        // moves a wing of anchor 2.
        int index, code, corner, preserve;
        double dx, dy;
    };
    const Case cases[] = {
        {"out wing, the other keeps its length", false, 1, 2, 0, 1, 3, -4},
        {"out wing, the other mirrors it", false, 1, 2, 0, 0, 3, -4},
        {"incoming wing of the next anchor", false, 1, 3, 0, 1, -2, 5},
        {"out wing with the corner toggled: the other stays", false, 2, 2, 1, 1, 6, 1},
        {"incoming wing of an open path's last anchor", true, 2, 3, 0, 0, 4, 4},
        {"out wing of anchor 0 of a closed path: the last record holds the other", false, 0, 2, 0, 0, 2, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Picture::canvas* c = Document(120, 120);
        Picture::shape* s = Curve(c, {{20, 20}, {90, 20}, {90, 90}, {20, 90}}, k.open);
        const int n = s->point_count;
        const std::vector<unsigned char> before = Bytes(s);
        const control_point* r = Points(s);
        // Here a is the anchor that owns the dragged wing, and other is the record holding the
        // opposite wing when code is 2. For index 0 and code 2 in a path of four, other is (0 + 4
        // - 1) % 4 = 3, the last record. For code 3 the opposite wing is the wing of record a.
        const int a = k.code == 2 ? k.index : (k.index + 1) % n;
        const int other = k.code == 2 ? (k.index + n - 1) % n : k.index;
        const Utility::CFixedPoint2 anchor = r[a].point;
        const Utility::CFixedPoint2 dragged0 = k.code == 2 ? r[k.index].wing : r[k.index].handle;
        const Utility::CFixedPoint2 opposite0 = k.code == 2 ? r[other].handle : r[a].wing;
        // Taken before the line plays, so that the wing and its opposite are shown to move under a
        // single undo step.
        const int undos = countqueue(c->get_undo_stack());

        const std::string line = Line(PathOf(c, s, k.index, k.code), k.dx, k.dy, k.corner, k.preserve);
        std::string replayed;
        ASSERT_TRUE(Play(line, &replayed));
        EXPECT_EQ(replayed, line) << "recorded again as played";
        EXPECT_EQ(countqueue(c->get_undo_stack()), undos + 1);

        // The records are fetched again after the line has played, and the pointer from before it
        // is not used any more.
        r = Points(s);
        const Utility::CFixedPoint2 want(dragged0.x + int32_t(k.dx * kOne), dragged0.y + int32_t(k.dy * kOne));
        const Utility::CFixedPoint2 dragged = k.code == 2 ? r[k.index].wing : r[k.index].handle;
        EXPECT_EQ(dragged, want);
        // Playing the line also selects the anchor. Curve leaves its anchors smooth, so the corner
        // flag is expected just where the line toggles it.
        EXPECT_NE(r[a].flags & Shapes::kPointSelected, 0u);
        EXPECT_EQ((r[a].flags & Shapes::kPointCorner) != 0, k.corner != 0);
        const Utility::CFixedPoint2 opposite = k.code == 2 ? r[other].handle : r[a].wing;
        if (k.corner != 0) {
            EXPECT_EQ(opposite, opposite0) << "a corner's other wing is its own";
        } else if (k.open && k.code == 3) {
            EXPECT_EQ(opposite, Utility::CFixedPoint2(2 * anchor.x - want.x, 2 * anchor.y - want.y)) << "the end mirrors";
        } else if (k.preserve != 0) {
            // Turning the opposite wing while keeping its length involves rounding, hence the
            // tolerance. In the first case the wing goes from (97, 27) to (100, 23) about the
            // anchor (90, 20), and the opposite wing must keep its length of about 9.90, the root
            // of 7 * 7 + 7 * 7.
            EXPECT_NEAR(Length(opposite, anchor), Length(opposite0, anchor), 0.01);
            // In line: the cross product of the two wing directions is zero.
            const double cross = (opposite.x - anchor.x) / 65536.0 * ((want.y - anchor.y) / 65536.0) -
                                 (opposite.y - anchor.y) / 65536.0 * ((want.x - anchor.x) / 65536.0);
            EXPECT_NEAR(cross, 0.0, 0.01);
        } else {
            // Without preserve the opposite wing is an exact mirror image: a wing dragged to (100,
            // 23) about (90, 20) puts it at (80, 17).
            EXPECT_EQ(opposite, Utility::CFixedPoint2(2 * anchor.x - want.x, 2 * anchor.y - want.y));
        }
        // A change to record 0 has to reach its copy at the end as well, or the closed path would
        // end on old values.
        EXPECT_EQ(std::memcmp(&r[n], &r[0], sizeof(control_point)), 0) << "the closing record is renewed";
        Picture::undo(false);
        // One undo must bring back the flags too, selection included, since the bytes of whole
        // records are compared.
        EXPECT_EQ(Bytes(s), before);
    }
}

TEST_F(ShapeWingChangeTest, AWingOfACompoundMemberMovesInsideItsShape) {
    Picture::canvas* c = Document(120, 120);
    Picture::shape* outer = Curve(c, {{10, 10}, {110, 10}, {110, 110}, {10, 110}}, false);
    Picture::shape* hole = Curve(c, {{40, 40}, {80, 40}, {80, 80}}, false);
    // Curve has already linked the hole into the canvas, so it is taken out of that list before it
    // joins the children of the outer shape.
    Utility::remqueue(&hole->link);
    append_cruiser(&outer->children, hole);
    const std::string path = PathOf(c, hole, 0, 2);
    // The colon marks a path that goes down into a compound shape; without it the test would not
    // be exercising a nested member.
    ASSERT_NE(path.find(':'), std::string::npos) << path;
    const std::vector<unsigned char> before = Bytes(hole), outside = Bytes(outer);
    const Utility::CFixedPoint2 wing = Points(hole)[0].wing;
    ASSERT_TRUE(Play(Line(path, -5, 7, 0, 0)));
    EXPECT_EQ(Points(hole)[0].wing, Utility::CFixedPoint2(wing.x - 5 * kOne, wing.y + 7 * kOne));
    EXPECT_EQ(Bytes(outer), outside) << "the outer path is not touched";
    Picture::undo(false);
    EXPECT_EQ(Bytes(hole), before);
}

TEST_F(ShapeWingChangeTest, DamagedWingChangesAreRefusedAndChangeNothing) {
    Picture::canvas* c = Document(120, 120);
    Picture::shape* s = Curve(c, {{20, 20}, {90, 20}, {90, 90}, {20, 90}}, true);
    const std::vector<unsigned char> before = Bytes(s);
    const int undos = countqueue(c->get_undo_stack());
    // A shape the document lacks: the path does not fit it, so the line is
    // refused with the path's alert and the script stops.
    EXPECT_FALSE(Play(Line("/5;1.2~", 1, 1, 0, 0)));
    EXPECT_EQ(Bytes(s), before);
    // An anchor has no wing to move; a point past the path's end; the wing
    // after the last anchor of an open path.
    for (const std::string& path : {PathOf(c, s, 1, 1), std::string("/0;9.2~"), PathOf(c, s, 3, 3)}) {
        SCOPED_TRACE(path);
        // A refused line stops the script, so the flag is cleared before the next line is played.
        aborted = false;
        EXPECT_FALSE(Play(Line(path, 1, 1, 0, 0)));
        EXPECT_EQ(Bytes(s), before);
        EXPECT_EQ(countqueue(c->get_undo_stack()), undos);
    }
    aborted = false;
    // Stored tokens: a corner byte of 2; a length that does not match the text.
    const std::string path = PathOf(c, s, 1, 2);
    auto token = [&](uint8_t corner, uint32_t extra) {
        // The fixed part is 22 bytes: 8 of header, 4 for each delta, 2 switches and 4 for the
        // size. The text follows, padded to an even length, so seven characters give 22 + 7 + 1 =
        // 30. A nonzero extra makes the length disagree with the size.
        const uint32_t n = uint32_t(path.size()), length = 22 + n + n % 2 + extra;
        std::vector<unsigned char> t = {0, 191, 0, 0, uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                                        uint8_t(length), 0, 1, 0, 0, 0, 1, 0, 0, corner, 0};
        for (int shift = 24; shift >= 0; shift -= 8) t.push_back(uint8_t(n >> shift));
        t.insert(t.end(), path.begin(), path.end());
        // Fills up the padding and any extra bytes with zeros, so the buffer is as long as its
        // header says and the size is what fails to match.
        t.resize(length, 0);
        return t;
    };
    // Playing the sound token first shows that the refusals below come from the damage alone. It
    // is undone so that the final comparison with the starting bytes holds.
    EXPECT_TRUE(ReplayBytes(token(1, 0))) << "the well-formed token plays";
    Picture::undo(false);
    EXPECT_FALSE(ReplayBytes(token(2, 0)));
    EXPECT_FALSE(ReplayBytes(token(1, 2)));
    EXPECT_EQ(Bytes(s), before);
    // Text: fewer characters than the size, a control character, trailing text.
    for (const std::string& bad :
         {std::string("control_point_wing_change delta_x 1 delta_y 1 corner 0 preserve 0 size 9\n  string_data  /0;1.2~\n"),
          std::string("control_point_wing_change delta_x 1 delta_y 1 corner 0 preserve 0 size 2\n  string_data  /\x01\n"),
          std::string("control_point_wing_change delta_x 1 delta_y 1 corner 0 preserve 0 size 1 x\n  string_data  /\n")}) {
        // Starts as true, so the reader itself must report the failure.
        bool ok = true;
        (void)orvella_test::session_from_text(bad, &ok);
        EXPECT_FALSE(ok) << bad;
    }
    // Out-of-range switches are held to 0 and 1 and written back so.
    std::string replayed;
    ASSERT_TRUE(Play("control_point_wing_change delta_x 0 delta_y 0 corner 5 preserve 7 size " +
                         std::to_string(path.size()) + "\n  string_data  " + path + "\n",
                     &replayed));
    EXPECT_EQ(replayed, Line(path, 0, 0, 1, 1));
}

TEST_F(ShapeWingChangeTest, DeleteBackTakesTheSelectedEndAnchorAndRecordsIt) {
    Picture::canvas* c = Document(120, 120);
    Picture::shape* s = Curve(c, {{20, 20}, {90, 20}, {90, 90}}, true);
    std::string replayed;
    // Nothing selected: nothing to take back, and nothing recorded.
    ASSERT_TRUE(Play("delete_back\n", &replayed));
    EXPECT_EQ(replayed, "");
    EXPECT_EQ(s->point_count, 3);
    // The last of the three anchors is selected, the end from which the line takes back.
    Points(s)[2].flags |= Shapes::kPointSelected;
    ASSERT_TRUE(Play("delete_back\n", &replayed));
    EXPECT_EQ(replayed, "delete_back\n");
    EXPECT_EQ(s->point_count, 2);
    EXPECT_EQ(Points(s)[1].point, P(90, 20));
    Picture::undo(false);
    EXPECT_EQ(s->point_count, 3);
}

} // namespace shape_wing_change_cases

namespace shape_wing_change_cases {

// The length is passed apart from the body so that a test can make the two disagree. It counts the
// 8 header bytes: a body of 16 bytes makes a sound token of 24.
std::vector<unsigned char> WingToken(uint32_t length, const std::vector<unsigned char>& body) {
    return orvella_test::session_token(191, 0, length, body);
}

// The line's token bytes (a text of odd length padded), the script list
// (which shows nothing of it) and the text written back; damaged tokens are
// neither written nor played.
TEST_F(ShapeWingChangeTest, TheTokenHoldsTheDeltaSwitchesSizeAndText) {
    struct Case {
        std::string line;
        orvella_test::LineForms forms;
        // Left empty when the line is written back just as it was read.
        std::string written;
    };
    // In the first row 1.5 becomes 00018000, -2 becomes FFFE0000, the switches 01 and 00, and the
    // size 7; the seven characters get one zero byte, giving 0x1E = 30 bytes. The eight characters
    // of the second row need no padding and give the same length. Blanks inside the text are
    // dropped and not counted, so "/ 0 ;" satisfies a size of 3.
    const Case cases[] = {
        {Line("/0;1.2~", 1.5, -2, 1, 0), {true, "00BF00000000001E00018000FFFE00000100000000072F303B312E327E00", "\n"}, ""},
        {Line("/0;1.3~~", 0, 0, 0, 1), {true, "00BF00000000001E00000000000000000001000000082F303B312E337E7E", "\n"}, ""},
        // The size is held to at least 1.
        {"control_point_wing_change delta_x 0 delta_y 0 corner 0 preserve 0 size 0\n  string_data  /\n",
         {true, "00BF00000000001800000000000000000000000000012F00", "\n"},
         "control_point_wing_change delta_x  0.00000 delta_y  0.00000 corner 0 preserve 0 size 1\n  string_data  /\n"},
        {"control_point_wing_change delta_x 1 delta_y 1 corner 0 preserve 0 size 3\n  string_data  / 0 ;\n",
         {true, "00BF00000000001A00010000000100000000000000032F303B00", "\n"},
         "control_point_wing_change delta_x  1.00000 delta_y  1.00000 corner 0 preserve 0 size 3\n  string_data  /0;\n"},
        {"control_point_wing_change delta_x 1 delta_y 1 corner 0 preserve 0\n  string_data  /\n", {false, "", ""}, ""},
        {"control_point_wing_change delta_x 1 delta_y 1 corner 0 size 1\n  string_data  /\n", {false, "", ""}, ""},
        {"control_point_wing_change delta_x 1 delta_y 1 corner 0 preserve 0 size 1\n  string_data  \xC3\n",
         {false, "", ""}, ""},
        {"control_point_wing_change delta_x 1 delta_y 1 corner 0 preserve 0 size 1\n  string_data\n", {false, "", ""},
         ""},
        {"control_point_wing_change delta_x 1 delta_y 1 corner 0 preserve 0 size 1\n  hex_data  /\n", {false, "", ""},
         ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvella_test::session_line_forms(c.line), c.forms) << c.line;
        // A line that cannot be read has no token to write back, so just the readable ones are
        // checked here.
        if (c.forms.read) EXPECT_EQ(orvella_test::session_rewritten(c.line), c.written.empty() ? c.line : c.written);
    }
    struct Damaged {
        std::vector<unsigned char> bytes;
        std::string outcome; // written text, the writer's result, the list
    };
    // Ten sound bytes: deltas of 1.0 and 2.0, corner 1 and preserve 0. The cases built on them are
    // damaged in the size or the text that follows.
    const std::vector<unsigned char> head = {0, 1, 0, 0, 0, 2, 0, 0, 1, 0};
    auto body = [&](std::vector<unsigned char> rest) {
        std::vector<unsigned char> b = head;
        b.insert(b.end(), rest.begin(), rest.end());
        return b;
    };
    // The second token is sound and shows the outcome of a good one: text, result 0 and an empty
    // list. The others give no text and result 3. They have two bytes too many, a size of 0, a
    // size far beyond the token, a size field cut to two bytes, a preserve byte of 2, and a
    // control character.
    const Damaged damaged[] = {
        {WingToken(26, body({0, 0, 0, 2, '/', '0', 0, 0})), "/3/\n"},
        {WingToken(24, body({0, 0, 0, 2, '/', '0'})),
         "control_point_wing_change delta_x  1.00000 delta_y  2.00000 corner 1 preserve 0 size 2\n  string_data  /0\n/0/\n"},
        {WingToken(24, body({0, 0, 0, 0, 0, 0})), "/3/\n"},
        {WingToken(24, body({0xFF, 0xFF, 0xFF, 0xFE, '/', '0'})), "/3/\n"},
        {WingToken(20, {0, 1, 0, 0, 0, 2, 0, 0, 1, 0, 0, 0}), "/3/\n"},
        {WingToken(24, {0, 1, 0, 0, 0, 2, 0, 0, 1, 2, 0, 0, 0, 2, '/', '0'}), "/3/\n"},
        // A text with a control character is not written.
        {WingToken(24, body({0, 0, 0, 2, '/', 1})), "/3/\n"},
    };
    for (const Damaged& d : damaged)
        EXPECT_EQ(orvella_test::session_outcome(d.bytes), d.outcome) << orvella_test::session_hex(d.bytes);
}

} // namespace shape_wing_change_cases
