// Aligning the selected layers: by their visible pixels, groups as blocks,
// centres truncated toward zero; one undo step that undoes and redoes to the
// same picture; the align token replays; with nothing selected no undo step
// is opened and nothing is recorded; shapes align exactly in 16.16 against
// the enclosing box snapped to whole pixels.
#include "layer_script_fixture.h"

#include "layers/layer_create.h"
#include "layerops/align_layers.h"
#include "picture/picture.h"
#include "picture/undo.h"
#include "picture/undo_records.h"

#include <array>
#include <map>
#include <utility>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Layers = Zantiq::Orvella::Layers;

namespace layerops_test {
namespace {

class AlignTest : public LayerTokens {
protected:
    // A transparent layer whose visible pixels span the columns given.
    Picture::layer* Span(Picture::canvas* c, int from, int to) {
        Picture::layer* l = Layer(c, 0xFF000000u);
        FillRect(l, Rect{2, int16_t(from), 6, int16_t(to)}, 0x00102030u);
        l->selected = true;
        return l;
    }
    static int Left(Picture::cruiser* item) {
        Rect r;
        EXPECT_TRUE(Ops::align_rect_of(item, &r));
        return r.left;
    }
    static int UndoCount(Picture::canvas* c) { return countqueue(&c->undo_queue); }
};

TEST_F(AlignTest, LayersLineUpByTheirVisiblePixels) {
    struct Case {
        short just;
        int first, second; // the expected left edges afterwards
    };
    const Case cases[] = {{Ops::kAlignStart, 10, 10}, {Ops::kAlignCentre, 30, 25}, {Ops::kAlignEnd, 50, 40}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.just);
        Picture::canvas* c = Shown(8, 80);
        Picture::layer* a = Span(c, 10, 20);
        Picture::layer* b = Span(c, 40, 60);
        model->set_floating_picture(c, b, false, true);
        a->selected = true;
        ASSERT_TRUE(Ops::align_horizontal(k.just));
        EXPECT_EQ(Left(a), k.first);
        EXPECT_EQ(Left(b), k.second);
    }
}

TEST_F(AlignTest, AlignUndoesAndRedoesToTheSamePicture) {
    Picture::canvas* c = Shown(8, 80);
    Picture::layer* a = Span(c, 10, 20);
    Picture::layer* b = Span(c, 40, 60);
    model->set_floating_picture(c, b, false, true);
    a->selected = true;
    const std::vector<unsigned int> before = Composite(c);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Ops::align_horizontal(Ops::kAlignEnd));
        recorded = channel.text();
    }
    EXPECT_EQ(recorded, "align h_just 2 v_just 3\n");
    const std::vector<unsigned int> after = Composite(c);
    EXPECT_NE(after, before);
    Picture::undo(false);
    EXPECT_EQ(Composite(c), before);
    Picture::redo();
    EXPECT_EQ(Composite(c), after);

    // The token plays into a second document of the same layers.
    Picture::canvas* second = Shown(8, 80);
    Picture::layer* a2 = Span(second, 10, 20);
    Picture::layer* b2 = Span(second, 40, 60);
    model->set_floating_picture(second, b2, false, true);
    a2->selected = true;
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(again, recorded);
    EXPECT_EQ(Composite(second), after);
}

TEST_F(AlignTest, AGroupMovesAsOneBlockAndTransparentLayersUseTheirBounds) {
    Picture::canvas* c = Shown(8, 80);
    Picture::cruiser_group* g = Group(c);
    Picture::layer* inside = Layer(g, 0xFF000000u);
    inside->bounds = Rect{0, 30, 8, 50};
    Layers::compute_group_rect(g);
    Picture::layer* clear = Layer(c, 0xFF000000u); // nothing visible: its bounds, 0..80
    g->selected = clear->selected = true;
    model->set_floating_picture(c, clear, false, true);
    g->selected = true;
    ASSERT_TRUE(Ops::align_horizontal(Ops::kAlignEnd));
    EXPECT_EQ(inside->bounds.left, 60) << "the member moved with its group";
    EXPECT_EQ(clear->bounds.left, 0);
}

// Shapes as the shapes area reports them: a box each, and the moves asked.
struct BoxShapes : Picture::IShapes {
    bool align_bounds(Picture::shape* s, int32_t (&box)[4]) override {
        const auto found = boxes.find(s);
        if (found == boxes.end()) return false;
        for (int k = 0; k < 4; ++k) box[k] = found->second[size_t(k)];
        return true;
    }
    void shape_trans_fixed(Picture::shape* s, int dh, int dv) override {
        moves.push_back({dh, dv});
        auto& b = boxes[s];
        b[0] += dh, b[2] += dh, b[1] += dv, b[3] += dv;
    }
    std::map<Picture::shape*, std::array<int32_t, 4>> boxes;
    std::vector<std::pair<int, int>> moves;
};

TEST_F(AlignTest, AShapeMovesExactlyAgainstTheBoxSnappedToWholePixels) {
    BoxShapes shapes;
    orvella_test::ScopedSlot<Registered<Picture::IShapes>> shapesSlot{&shapes};
    Picture::canvas* c = Shown(8, 80);
    Picture::layer* l = Span(c, 3, 20);
    auto* s = new Picture::shape;
    s->kind = Picture::kCruiserShape;
    s->selected = true;
    append_cruiser(&c->children, s);
    // Left edge 10.5, right edge 30.25.
    shapes.boxes[s] = {10 * 65536 + 32768, 2 * 65536, 30 * 65536 + 16384, 5 * 65536};
    model->set_floating_picture(c, l, false, true);
    s->selected = true;
    ASSERT_TRUE(Ops::align_horizontal(Ops::kAlignStart));
    ASSERT_EQ(shapes.moves.size(), 1u);
    EXPECT_EQ(shapes.moves[0], (std::pair<int, int>{-7 * 65536 - 32768, 0})) << "by -7.5 exactly";
    EXPECT_EQ(Left(l), 3);
    // Right edges: the shape now ends at 22.75, which the box rounds up to
    // 23, so the layer (right edge 20) moves 3 and the shape 0.25.
    shapes.moves.clear();
    ASSERT_TRUE(Ops::align_horizontal(Ops::kAlignEnd));
    ASSERT_EQ(shapes.moves.size(), 1u);
    EXPECT_EQ(shapes.moves[0].first, 16384);
    EXPECT_EQ(Left(l), 6);
    // Undo takes the shape's exact move back through the same door.
    shapes.moves.clear();
    Picture::undo(false);
    ASSERT_EQ(shapes.moves.size(), 1u);
    EXPECT_EQ(shapes.moves[0].first, -16384);
    EXPECT_EQ(Left(l), 3);
}

TEST_F(AlignTest, NothingSelectedOpensNoUndoStepAndRecordsNothing) {
    Picture::canvas* c = Shown(8, 80);
    Span(c, 10, 20)->selected = false;
    const int entries = UndoCount(c);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        EXPECT_FALSE(Ops::align_vertical(Ops::kAlignCentre));
        recorded = channel.text();
    }
    EXPECT_EQ(recorded, "");
    EXPECT_EQ(UndoCount(c), entries);
    std::string again;
    EXPECT_TRUE(Play("align h_just 0 v_just 3\n", &again)) << "playback goes on";
    EXPECT_EQ(again, "");
    EXPECT_EQ(UndoCount(c), entries);
    for (const char* line : {"align h_just 4 v_just 0\n", "align h_just 0 v_just -1\n", "align h_just 0\n"}) {
        bool ok = true;
        orvella_test::session_from_text(line, &ok);
        EXPECT_FALSE(ok) << line;
    }
}

} // namespace
} // namespace layerops_test
