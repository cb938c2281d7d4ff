// The shape pointer's gestures in a document window: an anchor's drag waits
// out the press's slack, a smooth anchor's wings stay in line (keeping the
// other wing's length, mirrored with shift, left alone at a corner, the
// corner toggled with control), selected anchors follow the selection
// rules, straight segments move whole and curved ones by their wings,
// marquees pick within three pixels, the corner-point tool's click folds or
// pulls an anchor's wings and turns a wing's anchor into a corner; each drag
// is one undo step and one line, which plays the same edit back. And the
// overlay's rectangles.
#include "shape_edit_fixture.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "document/doc_event.h"
#include "document/doc_window.h"
#include "document/edit_area.h"
#include "picture/undo.h"
#include "script/playback.h"
#include "shapes/pen_digitise.h"
#include "shapes/shape_gestures.h"
#include "shapes/point_selection.h"
#include "shapes/shape_overlay.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace shape_gesture_cases {

using Shapes::control_point;
using shape_tests::Records;
using Zantiq::Orvella::Document::DocEvent;
using Zantiq::Orvella::Document::DocWindow;
using Zantiq::Orvella::Document::EditArea;
namespace Tools = Zantiq::Orvella::Tools;

// Plays pointer gestures against shapes in a document window and checks the edited records, the
// undo depth and the recorded tokens. Picture points become window events through At(), and Drag()
// strings a press, moves and a release together, handing the state returned by the press to each
// later call. Record i holds an anchor, its outgoing wing, and in handle the incoming wing of the
// next anchor, so the two wings of anchor 1 are wing in record 1 and handle in record 0. Event
// times matter, because a pointer press ignores small early movement.
constexpr int32_t kOne = 0x10000;
// Turns pixels into 16.16 values, so P(120, 40) is 7864320, 2621440. The cast truncates, which
// loses nothing for the whole pixels used here.
Utility::CFixedPoint2 P(double x, double y) { return Utility::CFixedPoint2(int32_t(x * kOne), int32_t(y * kOne)); }
// Measures in pixels; the differences become doubles before hypot squares them, which raw
// fixed-point integers could not hold.
double Length(const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b) {
    return std::hypot((a.x - b.x) / double(kOne), (a.y - b.y) / double(kOne));
}

// The values a press returns, which the tests compare with and pass back to the move and release
// calls. They must agree with the numbers the gesture service uses.
enum : uint8_t { kNone = 0, kVertex = 2, kPoints = 3, kCurve = 4, kMarquee = 5, kObject = 6, kObjectMarquee = 7 };

class ShapeGestures : public shape_tests::ShapeEditTest {
protected:
    // The base set-up has to come first because it makes the document that the window's controls
    // are created for. The document's earlier window is noted before that, so that TearDown can
    // put it back.
    void SetUp() override {
        ShapeEditTest::SetUp();
        // A document window of its own, in which the gestures pick.
        stand_in = document->window;
        window = std::make_unique<DocWindow>(Zantiq::Orvella::Platform::Rect{0, 0, 216, 216});
        window->CreateControls(*document);
        window->resize_window();
        area = window->GetEditArea();
        area->set_view_transform_canvas();
        EditArea::SetCurrent(area);
    }
    // Undoes the set-up in reverse. The current area is cleared while the window still exists, and
    // the document gets its former window back before the new one is destroyed, so neither is left
    // pointing at a dead object. The base runs last, as it still uses the document.
    void TearDown() override {
        EditArea::SetCurrent(nullptr);
        document->window = stand_in;
        window.reset();
        ShapeEditTest::TearDown();
    }
    // A closed path through the points whose anchors are smooth, each with
    // wings a quarter of the way to its neighbours, shown.
    Picture::shape* AddSmooth(std::initializer_list<std::pair<double, double>> corners) {
        Picture::shape* s = Add(corners, true);
        control_point* r = Records(s);
        const int n = s->point_count;
        // Each outgoing wing is the anchor plus a quarter of the vector from the previous anchor
        // to the next. With corners (40,100), (100,40), (160,100) and (100,160), anchor 1 has
        // neighbours 120 pixels apart in x, so its wing is at (130,40). The modulo wraps the
        // neighbours round the closed path.
        for (int i = 0; i < n; ++i) {
            const control_point& next = r[(i + 1) % n];
            const control_point& previous = r[(i + n - 1) % n];
            r[i].flags = Shapes::kPointSegmentCubic | Shapes::kPointWingsShown;
            const Utility::CFixedVector2 along((next.point.x - previous.point.x) / 4, (next.point.y - previous.point.y) / 4);
            r[i].wing = Utility::CFixedPoint2(r[i].point.x + along.x, r[i].point.y + along.y);
        }
        // Sets the incoming wing of the next anchor by the same quarter, taken backwards. In the
        // same example record 0 gets its handle at (70,40), opposite the wing at (130,40), so
        // anchor 1 starts with its wings in line and 30 pixels long.
        for (int i = 0; i < n; ++i) {
            const control_point& next = r[(i + 1) % n];
            const control_point& after = r[(i + 2) % n];
            r[i].handle = Utility::CFixedPoint2(next.point.x - (after.point.x - r[i].point.x) / 4,
                                       next.point.y - (after.point.y - r[i].point.y) / 4);
        }
        // A closed path keeps a copy of its first record after the last one. It is made once both
        // loops are done, so that it carries the final wing and handle, and the bounds are worked
        // out again after that.
        r[n] = r[0];
        Shapes::shape_bounds(s);
        return s;
    }
    // An event at a picture point, `ticks` after the first.
    DocEvent At(const Utility::CFixedPoint2& p, uint32_t modifiers = 0, uint32_t ticks = 100) const {
        int in[2] = {p.x, p.y};
        Point w{0, 0};
        // Window points are whole pixels, so a fractional picture point loses its fraction here
        // and the press lands close to it, not exactly on it.
        area->picture_fixed_to_window_point(in, &w);
        DocEvent e(area, Zantiq::Orvella::Document::DocPoint{w.h, w.v}, true, modifiers);
        // Only differences between event times count in these tests; the base of 1000 merely keeps
        // the time of the press away from zero.
        e.when = 1000 + ticks;
        return e;
    }
    // A press at `from`, moves to `to` in `steps` (late enough to count),
    // and the release there; the press's gesture and the recorded text.
    struct Dragged {
        uint8_t state;
        std::string text;
        std::vector<unsigned char> bytes;
    };
    // The press is at tick 0, the moves start at tick 41, past the slack, and the release is at
    // 60, so steps should stay below 20 for time to keep rising. Each move divides before
    // multiplying and may fall a few fixed-point units short, but the release is sent at exactly
    // `to`. The channel opens before the press and the bytes are copied out before it goes.
    Dragged Drag(const Utility::CFixedPoint2& from, const Utility::CFixedPoint2& to, uint32_t modifiers = 0, int steps = 4) {
        Tools::IShapeGestures& g = Tools::ShapeGestures::get();
        orvella_test::RecordingChannel channel;
        const uint8_t state = g.PointerDown(At(from, modifiers, 0));
        for (int k = 1; k <= steps; ++k)
            g.PointerMove(At(Utility::CFixedPoint2(from.x + (to.x - from.x) / steps * k, from.y + (to.y - from.y) / steps * k),
                             modifiers, 40 + uint32_t(k)),
                          state);
        g.PointerUp(At(to, modifiers, 60), state);
        const std::vector<unsigned char> bytes = channel.bytes();
        return {state, orvella_test::session_to_text(bytes), bytes};
    }
    // The body of the first token of that type in recorded bytes; empty when none.
    static std::vector<unsigned char> TokenBody(const std::vector<unsigned char>& bytes, uint16_t type) {
        // Each token starts with eight bytes: a two-byte type, two bytes skipped here, and a
        // four-byte length that counts the header too, both numbers with the high byte first. A
        // length of 24 therefore means a 16-byte body.
        for (size_t at = 0; at + 8 <= bytes.size();) {
            const uint16_t token = uint16_t(bytes[at] << 8 | bytes[at + 1]);
            const uint32_t length = uint32_t(bytes[at + 4]) << 24 | uint32_t(bytes[at + 5]) << 16 |
                                    uint32_t(bytes[at + 6]) << 8 | bytes[at + 7];
            // A length below 8 could not cover its own header, and zero would keep the loop on the
            // same token for ever. A token that runs past the end of the data stops the search as
            // well.
            if (token == 0 || length < 8 || at + length > bytes.size()) break;
            if (token == type) return std::vector<unsigned char>(bytes.begin() + long(at) + 8, bytes.begin() + long(at + length));
            at += length;
        }
        return {};
    }
    // Reads a signed 32-bit value with the high byte first, so the bytes 00 0C 00 00 give 12 *
    // kOne. It does not check the size; callers assert the body's length before reading.
    static int32_t Int(const std::vector<unsigned char>& b, size_t at) {
        return int32_t(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
    }
    Zantiq::Orvella::Document::DocWindow* stand_in = nullptr;
    std::unique_ptr<DocWindow> window;
    // Obtained from the window and used only while that window lives.
    EditArea* area = nullptr;
};

TEST_F(ShapeGestures, AnAnchorWaitsOutThePressSlackThenMovesWithItsWings) {
    Picture::shape* s = Add({{40, 40}, {120, 40}, {120, 120}}, true);
    // A copy and not a reference, since the drag changes the record in place and the undo check
    // needs the old values.
    const control_point before = Records(s)[1];
    Tools::IShapeGestures& g = Tools::ShapeGestures::get();
    const size_t depth = UndoDepth();
    orvella_test::RecordingChannel channel;
    const uint8_t state = g.PointerDown(At(P(120, 40), 0, 0));
    ASSERT_EQ(state, kVertex);
    // A 3-pixel jiggle within the first half second moves nothing.
    g.PointerMove(At(P(123, 42), 0, 5), state);
    EXPECT_EQ(Records(s)[1].point, before.point);
    // Later the same pointer counts.
    g.PointerMove(At(P(123, 42), 0, 35), state);
    EXPECT_EQ(Records(s)[1].point, P(123, 42));
    // Positions are measured from the press and do not add up from move to move: the pointer has
    // been to (123,42), yet the anchor ends at exactly (110,50).
    g.PointerMove(At(P(110, 50), 0, 36), state);
    g.PointerUp(At(P(110, 50), 0, 40), state);
    const control_point& after = Records(s)[1];
    EXPECT_EQ(after.point, P(110, 50));
    EXPECT_EQ(after.wing, P(110, 50)) << "the out wing moves with it";
    EXPECT_EQ(Records(s)[0].handle, P(110, 50)) << "and the incoming one";
    EXPECT_EQ(Records(s)[2].point, P(120, 120));
    EXPECT_EQ(UndoDepth(), depth + 1);
    // One line stands for the whole drag and carries the net movement from (120,40) to (110,50),
    // not one line for each pointer move.
    EXPECT_NE(channel.text().find("\ncontrol_point_move delta_x -10.00000 delta_y 10.00000\n"), std::string::npos);
    Picture::undo(false);
    EXPECT_EQ(Records(s)[1].point, before.point);
}

TEST_F(ShapeGestures, ASmoothAnchorsWingsStayInLine) {
    // The enum says what should become of the wing opposite the dragged one. corner sets the flag
    // before the drag, and corner_after is the flag expected once it is over.
    struct Case {
        const char* what;
        uint32_t modifiers;
        bool corner;
        enum { kKeepsLength, kMirrors, kStays } other;
        bool corner_after;
    } cases[] = {
        {"plain drag", 0, false, Case::kKeepsLength, false},
        {"shift", Tools::kShiftKey, false, Case::kMirrors, false},
        {"a corner", 0, true, Case::kStays, true},
        {"control makes a corner first", Tools::kControlKey, false, Case::kStays, true},
    };
    for (const Case& c : cases) {
        Picture::shape* s = AddSmooth({{40, 100}, {100, 40}, {160, 100}, {100, 160}});
        control_point* r = Records(s);
        if (c.corner) r[1].flags |= Shapes::kPointCorner;
        // For anchor 1 these are (100,40), the incoming wing (70,40) and the outgoing wing
        // (130,40). They are copied because the records change under the drag.
        const Utility::CFixedPoint2 anchor = r[1].point, other = r[0].handle, wing = r[1].wing;
        // The wing goes to (142,60), off the old line, so the three outcomes differ: a mirrored
        // wing lands at (58,20), one that keeps its 30 pixels at about (72.9,27.1), and one that
        // stays is still at (70,40).
        const Utility::CFixedPoint2 to(wing.x + 12 * kOne, wing.y + 20 * kOne);
        const Dragged d = Drag(wing, to, c.modifiers);
        ASSERT_EQ(d.state, kVertex) << c.what;
        r = Records(s);
        EXPECT_EQ(r[1].wing, to) << c.what;
        EXPECT_EQ(r[1].point, anchor) << c.what;
        EXPECT_EQ((r[1].flags & Shapes::kPointCorner) != 0, c.corner_after) << c.what;
        switch (c.other) {
        case Case::kKeepsLength: {
            EXPECT_NEAR(Length(r[0].handle, anchor), Length(other, anchor), 0.001) << c.what;
            // The cross product of the two wing vectors, divided by both lengths, is the sine of
            // the angle between them, which is zero when they lie on one line. kOne * kOne brings
            // the raw products to pixels, and the small tolerance allows for rounding to 16.16.
            const double cross = double(r[1].wing.x - anchor.x) * (r[0].handle.y - anchor.y) -
                                 double(r[1].wing.y - anchor.y) * (r[0].handle.x - anchor.x);
            EXPECT_NEAR(cross / (Length(r[1].wing, anchor) * Length(r[0].handle, anchor) * kOne * kOne), 0, 1e-4)
                << c.what;
            break;
        }
        case Case::kMirrors:
            EXPECT_EQ(r[0].handle, Utility::CFixedPoint2(2 * anchor.x - to.x, 2 * anchor.y - to.y)) << c.what;
            break;
        case Case::kStays: EXPECT_EQ(r[0].handle, other) << c.what; break;
        }
        // The token carries the wing's whole movement and the switches.
        const std::vector<unsigned char> body = TokenBody(d.bytes, 191);
        // The fatal check guards the reads below, as Int and the byte lookups trust the body to be
        // long enough. The movement is in bytes 0 to 7, with the corner switch in byte 8 and the
        // preserve switch in byte 9.
        ASSERT_GE(body.size(), 14u) << c.what;
        EXPECT_EQ(Int(body, 0), 12 * kOne) << c.what;
        EXPECT_EQ(Int(body, 4), 20 * kOne) << c.what;
        EXPECT_EQ(body[8], c.modifiers == Tools::kControlKey ? 1 : 0) << c.what << ": corner";
        // Preserve is off only with shift. It stays on in the two corner cases, where the other
        // wing does not move at all.
        EXPECT_EQ(body[9], c.modifiers == Tools::kShiftKey ? 0 : 1) << c.what << ": preserve";
        // Out of the next case's way.
        s->flags |= Picture::kCruiserHidden;
        // The next case adds a shape at the same coordinates, so this one is hidden to keep it
        // from being picked, and its undo steps go with it.
        document->dispose_undo_redo();
    }
}

TEST_F(ShapeGestures, SelectedAnchorsFollowTheSelectionRules) {
    Picture::shape* s = Add({{40, 40}, {120, 40}, {120, 120}}, true);
    control_point* r = Records(s);
    // Selecting two of the three anchors lets one drag show both what moves and what stays.
    r[0].flags |= Shapes::kPointSelected;
    r[1].flags |= Shapes::kPointSelected;
    // A press on a selected anchor moves every selected point.
    const Dragged moved = Drag(P(120, 40), P(130, 50));
    EXPECT_EQ(moved.state, kPoints);
    r = Records(s);
    EXPECT_EQ(r[0].point, P(50, 50));
    EXPECT_EQ(r[1].point, P(130, 50));
    EXPECT_EQ(r[2].point, P(120, 120)) << "the unselected anchor stays";
    EXPECT_NE(moved.text.find("control_point_move delta_x 10.00000 delta_y 10.00000\n"), std::string::npos) << moved.text;
    // Shift on a selected anchor deselects it and starts nothing.
    const size_t depth = UndoDepth();
    // Drag still sends its moves and its release with the state kNone, so this also shows that
    // those calls do nothing without a gesture.
    EXPECT_EQ(Drag(P(130, 50), P(140, 60), Tools::kShiftKey).state, kNone);
    r = Records(s);
    EXPECT_EQ(r[1].flags & Shapes::kPointSelected, 0u);
    EXPECT_EQ(r[1].point, P(130, 50));
    EXPECT_EQ(UndoDepth(), depth);
    // A points drag that ends where it began leaves no undo step.
    (void)Drag(P(50, 50), P(50, 50));
    // Anchor 0 is still selected at (50,50), so that press did begin a points drag; with no net
    // movement it added nothing to the list.
    EXPECT_EQ(UndoDepth(), depth);
}

TEST_F(ShapeGestures, SegmentsMoveWholeWhenStraightAndByTheirWingsWhenCurved) {
    Picture::shape* straight = Add({{20, 20}, {80, 20}, {80, 60}, {20, 60}}, true);
    // Five records are copied: the four corners and the closing record.
    const std::vector<control_point> before(Records(straight), Records(straight) + 5);
    const Dragged d = Drag(P(50, 20), P(50, 10));
    ASSERT_EQ(d.state, kCurve);
    control_point* r = Records(straight);
    EXPECT_EQ(r[0].point, P(20, 10));
    EXPECT_EQ(r[1].point, P(80, 10));
    // Record 3 starts the closing segment, so its handle is the incoming wing of anchor 0. If it
    // stayed behind, that side would no longer be straight.
    EXPECT_EQ(r[3].handle, P(20, 10)) << "the wing into the moved anchor moves with it";
    EXPECT_EQ(r[1].wing, P(80, 10));
    EXPECT_EQ(r[2].point, before[2].point);
    EXPECT_NE(d.text.find("curve_move fromx 50.00000 fromy 20.00000 tox 50.00000 toy 10.00000\n"), std::string::npos) << d.text;

    Picture::shape* curved = AddSmooth({{100, 120}, {150, 100}, {180, 150}, {130, 180}});
    const std::vector<control_point> was(Records(curved), Records(curved) + 5);
    // A point on the first segment, at t = 1/2.
    const control_point& a = was[0];
    const control_point& b = was[1];
    // The cubic at one half is (P0 + 3 P1 + 3 P2 + P3) / 8. Here the ends are (100,120) and
    // (150,100) and the wings (105,100) and (130,92.5), which gives (119.375, 99.6875). The drag
    // must start on the curve for the press to pick the segment.
    const Utility::CFixedPoint2 mid((a.point.x + 3 * a.wing.x + 3 * a.handle.x + b.point.x) / 8,
                           (a.point.y + 3 * a.wing.y + 3 * a.handle.y + b.point.y) / 8);
    ASSERT_EQ(Drag(mid, Utility::CFixedPoint2(mid.x - 6 * kOne, mid.y - 6 * kOne)).state, kCurve);
    r = Records(curved);
    // The end anchors are held, so the curve can follow the pointer only through the two wings
    // between them.
    EXPECT_EQ(r[0].point, was[0].point);
    EXPECT_EQ(r[1].point, was[1].point);
    EXPECT_NE(r[0].wing, was[0].wing);
    EXPECT_NE(r[0].handle, was[0].handle);
    EXPECT_EQ(r[1].wing, was[1].wing) << "only the segment's own wings change";
}

TEST_F(ShapeGestures, MarqueesPickWithinThreePixels) {
    Picture::shape* s = Add({{40, 40}, {120, 40}, {120, 120}}, true);
    s->flags |= Picture::kCruiserHasFill; // picked by its inside too
    Picture::shape* other = Add({{150, 150}, {180, 150}, {180, 180}}, true);
    // Selected beforehand so that the press on empty canvas has something to clear.
    Records(other)[0].flags |= Shapes::kPointSelected;
    // A press on empty canvas deselects; a marquee of two pixels picks nothing.
    EXPECT_EQ(Drag(P(10, 10), P(12, 11)).state, kMarquee);
    for (Picture::shape* each : {s, other})
        for (int i = 0; i < each->point_count; ++i) EXPECT_EQ(Records(each)[i].flags & Shapes::kPointSelected, 0u);
    // One round two anchors selects those two.
    EXPECT_EQ(Drag(P(100, 30), P(130, 130)).state, kMarquee);
    // The marquee spans x 100 to 130 and y 30 to 130, so it takes in (120,40) and (120,120) but
    // not (40,40).
    EXPECT_EQ(Records(s)[0].flags & Shapes::kPointSelected, 0u);
    EXPECT_NE(Records(s)[1].flags & Shapes::kPointSelected, 0u);
    EXPECT_NE(Records(s)[2].flags & Shapes::kPointSelected, 0u);
    EXPECT_TRUE(s->selected) << "the layer follows its points";
    EXPECT_FALSE(other->selected);

    // The object tool's marquee picks whole shapes.
    Tools::IShapeGestures& g = Tools::ShapeGestures::get();
    // The point (140,140) lies outside both triangles, so the object tool starts a marquee and
    // does not pick a shape.
    const uint8_t object = g.ObjectDown(At(P(140, 140), 0, 0));
    EXPECT_EQ(object, kObjectMarquee);
    g.ObjectMove(At(P(190, 190), 0, 40), object);
    g.ObjectUp(At(P(190, 190), 0, 41), object);
    EXPECT_TRUE(other->selected);
    for (int i = 0; i < other->point_count; ++i) EXPECT_NE(Records(other)[i].flags & Shapes::kPointSelected, 0u) << i;
    // Without shift the new marquee replaces the selection, so the two anchors chosen on the first
    // shape are dropped.
    for (int i = 0; i < s->point_count; ++i) EXPECT_EQ(Records(s)[i].flags & Shapes::kPointSelected, 0u) << i;
    // A press inside a shape with the object tool takes it whole and drags it.
    const uint8_t picked = g.ObjectDown(At(P(100, 60), 0, 0));
    EXPECT_EQ(picked, kObject);
    g.ObjectMove(At(P(105, 60), 0, 40), picked);
    g.ObjectUp(At(P(105, 60), 0, 41), picked);
    EXPECT_EQ(Records(s)[0].point, P(45, 40));
}

TEST_F(ShapeGestures, CornerClicksConvertAndPlayBackTheSame) {
    // Anchor 1 is at (100,40), and the out wing of anchor 2 is at (160,130). The offsets are
    // pixels from the press, and zero in both means a plain click.
    struct Case {
        const char* what;
        int index;       // the anchor pressed on
        bool on_wing;    // its out wing instead
        double dx, dy;   // the drag from the press
    } cases[] = {
        {"a click on a smooth anchor", 1, false, 0, 0},
        {"a short drag", 1, false, 2, 1},
        {"a drag out of an anchor", 1, false, 15, -10},
        {"a click on a wing", 2, true, 0, 0},
        {"a wing dragged", 2, true, -8, 12},
    };
    Tools::IShapeGestures& g = Tools::ShapeGestures::get();
    for (const Case& c : cases) {
        Picture::shape* s = AddSmooth({{40, 100}, {100, 40}, {160, 100}, {100, 160}});
        // The copy serves three purposes: it gives the press position, the expected state after
        // undo, and the wing that must not move. The reference taken next points into this copy
        // and so survives the edit.
        const std::vector<control_point> before(Records(s), Records(s) + 5);
        const control_point& hit = before[c.index];
        const Utility::CFixedPoint2 press = c.on_wing ? hit.wing : hit.point;
        const Utility::CFixedPoint2 to(press.x + int32_t(c.dx * kOne), press.y + int32_t(c.dy * kOne));
        const size_t depth = UndoDepth();
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(g.CornerDown(At(press, 0, 0))) << c.what;
        // A plain click sends no move. The others move at tick 1 and still take effect, so the
        // corner tool has no waiting time like that of the pointer's press.
        if (c.dx != 0 || c.dy != 0) g.CornerMove(At(to, 0, 1));
        g.CornerUp(At(to, 0, 2));
        const std::vector<unsigned char> bytes = channel.bytes();
        const std::vector<control_point> after(Records(s), Records(s) + 5);
        EXPECT_EQ(UndoDepth(), depth + 1) << c.what;
        const control_point& a = after[c.index];
        // Below three pixels in both directions a drag from an anchor counts as a click and folds
        // the wings, as with the drag of (2,1). The longer one pulls the wing out to (115,30) and
        // mirrors the incoming wing to (85,50). A press on a wing takes the last branch whether it
        // is dragged or not.
        if (!c.on_wing && std::fabs(c.dx) < 3 && std::fabs(c.dy) < 3) {
            EXPECT_EQ(a.wing, a.point) << c.what << ": the wings fold onto the anchor";
            EXPECT_EQ(after[c.index - 1].handle, a.point) << c.what;
        } else if (!c.on_wing) {
            EXPECT_EQ(a.wing, to) << c.what;
            EXPECT_EQ(after[c.index - 1].handle, Utility::CFixedPoint2(2 * a.point.x - to.x, 2 * a.point.y - to.y)) << c.what;
        } else {
            EXPECT_NE(a.flags & Shapes::kPointCorner, 0u) << c.what << ": the anchor turns a corner";
            EXPECT_EQ(after[c.index - 1].handle, before[c.index - 1].handle) << c.what << ": its other wing stays";
        }
        const std::vector<unsigned char> body = TokenBody(bytes, 194);
        // The body is two points of eight bytes each, the press and the release. The release is
        // recorded as it was even for the short drag, so playback reaches the same decision from
        // the same numbers.
        ASSERT_EQ(body.size(), 16u) << c.what;
        EXPECT_EQ(Utility::CFixedPoint2(Int(body, 0), Int(body, 4)), press) << c.what;
        EXPECT_EQ(Utility::CFixedPoint2(Int(body, 8), Int(body, 12)), to) << c.what;
        // Undone, then played from its line: the same records.
        Picture::undo(false);
        // Compares whole records, flags included, and the closing record too, so undo has to
        // restore every byte.
        EXPECT_EQ(std::memcmp(Records(s), before.data(), 5 * sizeof(control_point)), 0) << c.what << ": undo";
        for (int i = 0; i < 4; ++i) Records(s)[i].flags = before[i].flags;
        // Runs on the shape just undone, so matching records show that the token alone is enough
        // to repeat the edit.
        ASSERT_TRUE(playback_session(bytes.data(), bytes.size(), "shapes", false)) << c.what;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(Records(s)[i].point, after[i].point) << c.what << " " << i;
            EXPECT_EQ(Records(s)[i].wing, after[i].wing) << c.what << " " << i;
            EXPECT_EQ(Records(s)[i].handle, after[i].handle) << c.what << " " << i;
            // Only the corner bit is compared, as the edit is not expected to leave the remaining
            // flags identical after playback.
            EXPECT_EQ(Records(s)[i].flags & Shapes::kPointCorner, after[i].flags & Shapes::kPointCorner) << c.what;
        }
        s->flags |= Picture::kCruiserHidden;
        document->dispose_undo_redo();
    }
    // Nothing under the press: no gesture and nothing recorded.
    orvella_test::RecordingChannel channel;
    // The shapes from the cases above are hidden by now, and this point is clear of them in any
    // case.
    EXPECT_FALSE(g.CornerDown(At(P(5, 190), 0, 0)));
    EXPECT_EQ(channel.text(), "");
}

TEST_F(ShapeGestures, OverlayRectanglesCoverTheirMarks) {
    EXPECT_EQ(Shapes::RectFromLinePoints(P(0, 0), P(0, 0)).x, 0.0f);
    const auto line = Shapes::RectFromLinePoints(P(0, 0), P(0, 0));
    EXPECT_EQ(line.y, 0.0f);
    // A line of no length still gets a rectangle of two by two, so that its stroke has an area to
    // repaint.
    EXPECT_EQ(line.width, 2.0f);
    EXPECT_EQ(line.height, 2.0f);
    // The box spans the smallest and largest coordinates of all four points: x from 1 to 7 and y
    // from 2 to 9, giving 6 by 7. Unlike the line's rectangle it has no allowance added.
    const auto box = Shapes::RectFromBezierPoints(P(3, 9), P(1, 2), P(7, 4), P(5, 5));
    EXPECT_EQ(box.x, 1.0f);
    EXPECT_EQ(box.y, 2.0f);
    EXPECT_EQ(box.width, 6.0f);
    EXPECT_EQ(box.height, 7.0f);

    int in[2] = {50 * kOne, 50 * kOne};
    Point w{0, 0};
    area->picture_fixed_to_window_point(in, &w);
    struct Case {
        bool large;
        int kind;
        // x and y are the mark's offset from the window point, and size is its side, both before
        // the margin.
        float x, y, size;
    } cases[] = {
        {false, Shapes::kHotspotAnchor, -2, -2, 2}, {false, Shapes::kHotspotWing, -2, -2, 2},
        {true, Shapes::kHotspotAnchor, -3, -3, 4},  {true, Shapes::kHotspotSelectedAnchor, -3, -3, 4},
        {true, Shapes::kHotspotWing, -2, -2, 3},
    };
    for (const Case& c : cases) {
        Shapes::set_large_shape_handles(c.large);
        const auto r = Shapes::InvalidateHotspot(*area, P(50, 50), c.kind);
        // Normal hot spots sit half a pixel right and down (no whole pixel at 100 %).
        EXPECT_EQ(r.x, float(w.h) + c.x - 10) << c.large << " " << c.kind;
        EXPECT_EQ(r.y, float(w.v) + c.y - 10) << c.large << " " << c.kind;
        EXPECT_EQ(r.width, c.size + 20) << c.large << " " << c.kind;
        EXPECT_EQ(r.height, c.size + 20) << c.large << " " << c.kind;
    }
    // The handle size is a setting outside the fixture, so it is put back to normal for whatever
    // runs next.
    Shapes::set_large_shape_handles(false);
    EXPECT_EQ(Shapes::InvalidateHotspot(*area, P(50, 50), 7).width, 0.0f) << "no such hot spot";

    // Without a gesture, and before a segment has moved, there is nothing to repaint.
    Add({{20, 20}, {80, 20}, {80, 60}}, true);
    Tools::IShapeGestures& g = Tools::ShapeGestures::get();
    EXPECT_EQ(g.OverlayRect(area, kNone).width, 0.0f);
    const uint8_t state = g.PointerDown(At(P(50, 20), 0, 0));
    ASSERT_EQ(state, kCurve);
    // The press alone has changed nothing on screen; the rectangle is empty until a move is
    // counted.
    EXPECT_EQ(g.OverlayRect(area, state).width, 0.0f);
    g.PointerMove(At(P(50, 30), 0, 40), state);
    const auto moved = g.OverlayRect(area, state);
    // The dragged segment runs from x = 20 to x = 80, which is 60 pixels, and the rectangle has to
    // reach beyond it on account of the marks at its ends.
    EXPECT_GT(moved.width, 60.0f);
    // Ends the gesture before the window goes, so that no drag is still open in the shared
    // service.
    g.PointerUp(At(P(50, 30), 0, 41), state);
}

} // namespace shape_gesture_cases
