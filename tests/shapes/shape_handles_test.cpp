// The handles of selected shapes: scale, turn and skew drags rebuild the
// shapes from their state at the press, each release leaves one undo step
// and one script line, and that line played on the undone shapes gives them
// back exactly (left and top skews included); a press level with the anchor
// keeps that axis; the lines are range-checked and older skews still play.
#include "shape_edit_fixture.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document/doc_event.h"
#include "picture/undo.h"
#include "script/builtin_vocabulary.h"
#include "script/playback.h"
#include "shapes/shape_handles.h"
#include "shapes/shape_tokens.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace shape_handle_cases {

using Shapes::control_point;
using shape_tests::Records;
using Zantiq::Orvella::Document::DocEvent;

constexpr int32_t kOne = 0x10000;

std::vector<control_point> Points(Picture::shape* s) {
    int n = 0;
    control_point* r = Shapes::shape_points(s, n);
    return r == nullptr ? std::vector<control_point>{} : std::vector<control_point>(r, r + n + 1);
}

bool Same(const std::vector<control_point>& a, const std::vector<control_point>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(control_point)) == 0;
}

// An event at a picture pixel of a document without a window.
DocEvent At(int x, int y, uint32_t modifiers = 0) {
    DocEvent e(static_cast<Zantiq::Orvella::Document::EditArea*>(nullptr));
    e.picturePoint = {x, y};
    e.windowPoint = {x, y};
    e.modifiers = modifiers;
    return e;
}

class ShapeHandles : public shape_tests::ShapeEditTest {
protected:
    void SetUp() override {
        ShapeEditTest::SetUp();
        // A 100 x 60 rectangle from (50, 40) and a triangle, both selected.
        box = Add({{50, 40}, {150, 40}, {150, 100}, {50, 100}}, true);
        triangle = Add({{60, 120}, {120, 120}, {90, 160}}, true);
        box->selected = triangle->selected = true;
    }
    // Undo leaves only the current layer selected: both shapes are selected again.
    void Undo() {
        Picture::undo(false);
        box->selected = triangle->selected = true;
    }
    // Drags from one pixel to another in `steps` moves; what it recorded as text.
    template <class Drag> std::vector<unsigned char> DragAndRecord(Drag drag, int x0, int y0, int x1, int y1,
                                                                   int steps = 4) {
        orvella_test::RecordingChannel channel;
        drag(At(x0, y0), Shapes::kHandlePress);
        for (int k = 1; k <= steps; ++k) drag(At(x0 + (x1 - x0) * k / steps, y0 + (y1 - y0) * k / steps), Shapes::kHandleDrag);
        drag(At(x1, y1), Shapes::kHandleRelease);
        return channel.bytes();
    }
    // Plays a recorded session; what it recorded again.
    static std::vector<unsigned char> PlayRecorded(const std::vector<unsigned char>& script) {
        orvella_test::RecordingChannel channel;
        EXPECT_TRUE(playback_session(script.data(), script.size(), "shapes", false));
        return channel.bytes();
    }
    Picture::shape* box = nullptr;
    Picture::shape* triangle = nullptr;
};

// The selected shapes span (50, 40) to (150, 160) with their one-pixel
// stroke outline half a pixel out; the drags below start on the handles.
TEST_F(ShapeHandles, EveryDragPlaysBackToTheSameShapes) {
    using Drag = std::function<void(const DocEvent&, int)>;
    auto scale = [](short handle) -> Drag {
        return [handle](const DocEvent& e, int phase) { Shapes::shapes_adjust_down(e, phase, handle); };
    };
    auto skew = [](short handle) -> Drag {
        return [handle](const DocEvent& e, int phase) { Shapes::shapes_skew_down(e, phase, handle); };
    };
    const Drag rotate = [](const DocEvent& e, int phase) { Shapes::shapes_rot_down(e, phase); };
    struct Case {
        const char* what;
        Drag drag;
        int x0, y0, x1, y1;
        const char* keyword;
    } cases[] = {
        {"top left handle", scale(2), 50, 40, 20, 10, "adjust_shape_handles"},
        {"right side", scale(5), 150, 100, 190, 100, "adjust_shape_handles"},
        {"a turn", rotate, 150, 160, 10, 40, "rotate_shapes"},
        {"left side skew", skew(1), 50, 100, 30, 130, "skew_shapes"},
        {"top side skew", skew(3), 100, 40, 125, 20, "skew_shapes"},
        {"right side skew", skew(5), 150, 100, 150, 130, "skew_shapes"},
        {"bottom side skew", skew(7), 100, 160, 70, 175, "skew_shapes"},
    };
    for (const Case& c : cases) {
        const std::vector<control_point> boxBefore = Points(box), triangleBefore = Points(triangle);
        const size_t depth = UndoDepth();
        const std::vector<unsigned char> script = DragAndRecord(c.drag, c.x0, c.y0, c.x1, c.y1);
        const std::string recorded = orvella_test::session_to_text(script);
        EXPECT_EQ(recorded.rfind(c.keyword, 0), 0u) << c.what << ": " << recorded;
        EXPECT_EQ(UndoDepth(), depth + 1) << c.what;
        const std::vector<control_point> boxAfter = Points(box), triangleAfter = Points(triangle);
        EXPECT_FALSE(Same(boxAfter, boxBefore)) << c.what;
        Undo();
        EXPECT_TRUE(Same(Points(box), boxBefore)) << c.what << ": undo";
        EXPECT_TRUE(Same(Points(triangle), triangleBefore)) << c.what << ": undo";
        EXPECT_EQ(PlayRecorded(script), script) << c.what << ": the played line records itself again";
        EXPECT_TRUE(Same(Points(box), boxAfter)) << c.what << ": played back";
        EXPECT_TRUE(Same(Points(triangle), triangleAfter)) << c.what << ": played back";
        Undo();
    }
}

TEST_F(ShapeHandles, DragsActAsTheirHandlesSay) {
    // The top-left handle dragged to the mirror of the left edge about the
    // right edge mirrors the shapes (x -1.0, y 1.0).
    const Shapes::fixed_bounds b = Shapes::stored_bounds(*box);
    {
        const std::vector<control_point> before = Points(box);
        (void)DragAndRecord([](const DocEvent& e, int p) { Shapes::shapes_adjust_down(e, p, 2); }, 50, 40, 250, 40);
        const std::vector<control_point> after = Points(box);
        for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].point.y, before[i].point.y) << i;
        Undo();
    }
    // A side handle scales its axis only.
    {
        const std::vector<control_point> before = Points(box);
        (void)DragAndRecord([](const DocEvent& e, int p) { Shapes::shapes_adjust_down(e, p, 7); }, 100, 160, 100, 200);
        const std::vector<control_point> after = Points(box);
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].point.x, before[i].point.x) << i;
            // The top edge is the anchor's: it stays, the bottom goes down.
            if (before[i].point.y == 40 * kOne)
                EXPECT_EQ(after[i].point.y, before[i].point.y) << i;
            else
                EXPECT_GT(after[i].point.y, before[i].point.y) << i;
        }
        Undo();
    }
    // A press level with the anchor on y (the bottom-left handle's anchor is
    // the top right corner): y keeps its size, x scales, nothing is lost.
    {
        const std::vector<control_point> before = Points(box);
        const std::string recorded = orvella_test::session_to_text(
            DragAndRecord([](const DocEvent& e, int p) { Shapes::shapes_adjust_down(e, p, 0); }, int(b.min_x >> 16),
                          int(b.min_y >> 16), int(b.min_x >> 16) - 20, int(b.min_y >> 16) + 30));
        EXPECT_NE(recorded.find("y_factor  1.00000"), std::string::npos) << recorded;
        const std::vector<control_point> after = Points(box);
        for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].point.y, before[i].point.y) << i;
        EXPECT_LT(after[0].point.x, before[0].point.x);
        Undo();
    }
    // Half a turn about the centre takes each point to 2 x centre - point.
    {
        const std::vector<control_point> before = Points(box);
        // The centre of both shapes.
        const Shapes::fixed_bounds t = Shapes::stored_bounds(*triangle);
        const int32_t ux = int32_t((int64_t(std::min(b.min_x, t.min_x)) + std::max(b.max_x, t.max_x)) / 2);
        const int32_t uy = int32_t((int64_t(std::min(b.min_y, t.min_y)) + std::max(b.max_y, t.max_y)) / 2);
        orvella_test::RecordingChannel channel;
        Shapes::shapes_rot_down(At(200, uy >> 16), Shapes::kHandlePress);
        Shapes::shapes_rot_down(At(100, 0), Shapes::kHandleDrag);
        Shapes::shapes_rot_down(At(0, uy >> 16), Shapes::kHandleDrag);
        Shapes::shapes_rot_down(At(0, uy >> 16), Shapes::kHandleRelease);
        const std::vector<control_point> after = Points(box);
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_NEAR(after[i].point.x, 2 * int64_t(ux) - before[i].point.x, 4 * kOne / 100) << i;
            EXPECT_NEAR(after[i].point.y, 2 * int64_t(uy) - before[i].point.y, 4 * kOne / 100) << i;
        }
        Undo();
    }
    // The right side dragged straight down: the left side stays, the right
    // side goes down by the drag.
    {
        const std::vector<control_point> before = Points(box);
        (void)DragAndRecord([](const DocEvent& e, int p) { Shapes::shapes_skew_down(e, p, 5); }, 150, 100, 150, 120);
        const std::vector<control_point> after = Points(box);
        EXPECT_EQ(after[0].point, before[0].point) << "top left";
        EXPECT_EQ(after[3].point, before[3].point) << "bottom left";
        for (int i : {1, 2}) {
            EXPECT_EQ(after[i].point.x, before[i].point.x) << i;
            EXPECT_NEAR(after[i].point.y - before[i].point.y, 20 * kOne, kOne / 2) << i;
        }
        Undo();
    }
}

TEST_F(ShapeHandles, ADragThatNeverMovedLeavesNothing) {
    const std::vector<control_point> before = Points(box);
    const size_t depth = UndoDepth();
    for (int phase : {Shapes::kHandlePress, Shapes::kHandleRelease}) Shapes::shapes_skew_down(At(150, 100), phase, 5);
    orvella_test::RecordingChannel channel;
    for (int phase : {Shapes::kHandlePress, Shapes::kHandleDrag, Shapes::kHandleRelease})
        Shapes::shapes_adjust_down(At(150, 100), phase, 5); // the same pixel as the press
    EXPECT_EQ(channel.text(), "");
    EXPECT_EQ(UndoDepth(), depth);
    EXPECT_TRUE(Same(Points(box), before));
    // A skew handle on a corner does nothing either.
    Shapes::shapes_skew_down(At(150, 100), Shapes::kHandlePress, 4);
    Shapes::shapes_skew_down(At(160, 120), Shapes::kHandleDrag, 4);
    Shapes::shapes_skew_down(At(160, 120), Shapes::kHandleRelease, 4);
    EXPECT_EQ(UndoDepth(), depth);
    EXPECT_TRUE(Same(Points(box), before));
}

TEST_F(ShapeHandles, LinesAreRangeCheckedAndOlderSkewsPlay) {
    struct Case {
        const char* in;
        const char* out; // null: refused
    } cases[] = {
        {"adjust_shape_handles x_apply 3 y_apply -1 x_factor 2 y_factor -0.5 anchor_x 1 anchor_y 2\n",
         "adjust_shape_handles x_apply 1 y_apply 0 x_factor  2.00000 y_factor -0.50000 anchor_x  1.00000 anchor_y  "
         "2.00000\n"},
        {"rotate_shapes matrix_xx 0.5 matrix_xy 7 matrix_yx -7 matrix_yy 0.5 anchor_x 1 anchor_y 2\n",
         "rotate_shapes matrix_xx  0.50000 matrix_xy  1.00000 matrix_yx -1.00000 matrix_yy  0.50000 anchor_x  1.00000 "
         "anchor_y  2.00000\n"},
        // Without the offset the reference corner lands on the anchor.
        {"skew_shapes matrix_xx 1 matrix_xy 0 matrix_yx 0.25 matrix_yy 1 anchor_x 50 anchor_y 40\n",
         "skew_shapes matrix_xx  1.00000 matrix_xy  0.00000 matrix_yx  0.25000 matrix_yy  1.00000 anchor_x 50.00000 "
         "anchor_y 40.00000 offset_x 50.00000 offset_y 40.00000\n"},
        {"skew_shapes matrix_xx 1 matrix_xy 0 matrix_yx 0 matrix_yy 1 anchor_x 50 anchor_y 40 offset_x 30 offset_y 70\n",
         "skew_shapes matrix_xx  1.00000 matrix_xy  0.00000 matrix_yx  0.00000 matrix_yy  1.00000 anchor_x 50.00000 "
         "anchor_y 40.00000 offset_x 30.00000 offset_y 70.00000\n"},
        {"skew_shapes matrix_xx 1 matrix_xy 0\n", nullptr},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(c.in, &ok);
        EXPECT_EQ(ok, c.out != nullptr) << c.in;
        if (c.out == nullptr) continue;
        const std::string text = orvella_test::session_to_text(bytes);
        EXPECT_EQ(text, c.out) << c.in;
        EXPECT_EQ(orvella_test::session_from_text(text), bytes) << "the text reads back to the same token";
    }

    // A recording from before the offset (32 bytes) plays with the corner on
    // the anchor: the shapes stay put at (50, 40) and slant down by x / 4.
    const std::vector<control_point> before = Points(box);
    const int32_t old[6] = {kOne, 0, kOne / 4, kOne, 50 * kOne, 40 * kOne};
    std::vector<unsigned char> token = {0, 205, 0, 0, 0, 0, 0, 32};
    for (int32_t v : old)
        for (int shift : {24, 16, 8, 0}) token.push_back(uint8_t(uint32_t(v) >> shift));
    std::vector<unsigned char> ended = token;
    ended.insert(ended.end(), 8, 0);
    EXPECT_EQ(orvella_test::session_to_text(ended),
              "skew_shapes matrix_xx  1.00000 matrix_xy  0.00000 matrix_yx  0.25000 matrix_yy  1.00000 anchor_x "
              "50.00000 anchor_y 40.00000\n");
    session_channel* channel = session_init(1, ended.data(), ended.size());
    token_header header{};
    ASSERT_EQ(session_get_header(channel, &header), 0);
    EXPECT_TRUE(Shapes::proc_shape_skews(kRequestReplay, channel, &header, nullptr, false));
    session_dispose(channel);
    const std::vector<control_point> after = Points(box);
    EXPECT_EQ(after[0].point, before[0].point);
    EXPECT_EQ(after[1].point.y, before[1].point.y + 25 * kOne) << "100 pixels right, 25 down";
    Undo();

    // Played values that cannot be right change nothing: a flattening skew,
    // a turn whose entries lie past 1.0 in a stored token.
    EXPECT_FALSE(Replay("skew_shapes matrix_xx 1 matrix_xy 2 matrix_yx 0.5 matrix_yy 1 anchor_x 0 anchor_y 0\n",
                        Shapes::proc_shape_skews));
    EXPECT_TRUE(Same(Points(box), before));
    std::vector<unsigned char> turn = {0, 204, 0, 0, 0, 0, 0, 32};
    for (int32_t v : {0x40000001, 0, 0, 0x40000000, 0, 0})
        for (int shift : {24, 16, 8, 0}) turn.push_back(uint8_t(uint32_t(v) >> shift));
    turn.insert(turn.end(), 8, 0);
    channel = session_init(1, turn.data(), turn.size());
    ASSERT_EQ(session_get_header(channel, &header), 0);
    EXPECT_FALSE(Shapes::proc_shape_rots(kRequestReplay, channel, &header, nullptr, false));
    session_dispose(channel);
    EXPECT_TRUE(Same(Points(box), before));
}

} // namespace shape_handle_cases
