// Shapes > Duplicate: the copy placed after its source and moved by the
// duplicate transform, its undo step and script line, and the command with
// nothing selected.
#include "../layerops/layer_script_fixture.h"

#include <cstring>

#include "layerops/panel_mirroring.h"
#include "layerops/reference_layers.h"
#include "layers/duplicate_layers.h"
#include "picture/undo.h"
#include "script/builtin_vocabulary.h"
#include "shapes/shape_create.h"
#include "shapes/shape_duplicate.h"
#include "shapes/shape_walk.h"
#include "support/alert_recorder.h"
#include "tools/shape_tool.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Layers = Zantiq::Orvella::Layers;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace shape_duplicate_cases {

namespace Ops = Zantiq::Orvella::LayerOps;
// Runs the duplicate command on real shapes in a canvas and checks four things after each run: the
// child list, the copied control points, the undo queue and the recorded script text. The offset
// and scale come from the shared transform behind duplicate_transform(), which a test changes
// through a reference and the fixture puts back afterwards. A run copies whatever is selected at
// that moment and selects the copy, so the order of calls decides which shape the next run starts
// from. Coordinates are 16.16 fixed point, with kOne as one pixel.
constexpr int32_t kOne = 0x10000;

// Walks the circular child list until it meets its own head again, so an empty canvas gives an
// empty vector. The cast drops children that are not shapes, and list order is kept, which lets a
// test tell source from copy by index. The function shares its name with the Shapes namespace
// alias; a name before :: is looked up only among namespaces and types, so both can be used here.
std::vector<Picture::shape*> Shapes(Picture::canvas* c) {
    std::vector<Picture::shape*> out;
    for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        if (auto* s = dynamic_cast<Picture::shape*>(Picture::cruiser::FromLink(q))) out.push_back(s);
    return out;
}

// Goes through the points handle afresh on each call, so no test keeps a pointer into a block that
// an edit might replace.
const Shapes::control_point* Points(Picture::shape* s) { return reinterpret_cast<const Shapes::control_point*>(*s->points); }

class ShapeDuplicateTest : public layerops_test::LayerTokens {
protected:
    // Saves the transform before a test can change it, because the reference leads to state that
    // outlives the fixture.
    void SetUp() override {
        LayerTokens::SetUp();
        Shapes::install_shape_create();
        Shapes::install_shape_duplicate();
        saved = Ops::duplicate_transform();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    }
    // The alert slot points at a member of this fixture, so it has to be cleared before the
    // fixture is destroyed. The services and script handlers come out before the base fixture is
    // taken down.
    void TearDown() override {
        Ops::duplicate_transform() = saved;
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        Ops::ShapeMaker::set(nullptr);
        Zantiq::Orvella::Tools::ShapeToolServices::set(nullptr);
        Layers::LayerCopies::set(nullptr);
        attach_script_handler("proc_make_shape", nullptr);
        attach_script_handler("proc_duplicate", nullptr);
        LayerTokens::TearDown();
    }
    Picture::ref_trans saved;
    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
};

TEST_F(ShapeDuplicateTest, TheCopyFollowsItsSourceMovedByTheOffset) {
    Picture::canvas* c = Shown(300, 300);
    const Rect r{10, 20, 30, 60};
    Picture::shape* s = Shapes::create_shape(c, &r, Shapes::kShapeRectangle);
    ASSERT_NE(s, nullptr);
    Picture::ref_trans& t = Ops::duplicate_transform();
    t.dest_x = 100 * kOne;
    t.dest_y = 50 * kOne;
    const int entries = countqueue(&c->undo_queue);
    std::string recorded;
    {
        // The channel lives only inside this block, so the text holds this one command and none of
        // the later runs.
        orvella_test::RecordingChannel channel;
        EXPECT_EQ(Shapes::duplicate_shapes(), 1);
        recorded = channel.text();
    }
    EXPECT_EQ(recorded, "duplicate_shapes\n");
    EXPECT_EQ(countqueue(&c->undo_queue), entries + 1);
    ASSERT_EQ(Shapes(c).size(), 2u);
    Picture::shape* copy = Shapes(c)[1];
    EXPECT_EQ(Shapes(c)[0], s);
    EXPECT_TRUE(copy->selected);
    EXPECT_FALSE(s->selected);
    EXPECT_EQ(c->selected_cruiser, copy);
    // Handles must shift with the points, or the copy would keep its place but change its form.
    // Five records are compared, one more than a rectangle has corners.
    for (int i = 0; i <= 4; ++i) {
        EXPECT_EQ(Points(copy)[i].point.x, Points(s)[i].point.x + 100 * kOne) << i;
        EXPECT_EQ(Points(copy)[i].point.y, Points(s)[i].point.y + 50 * kOne) << i;
        EXPECT_EQ(Points(copy)[i].handle.x, Points(s)[i].handle.x + 100 * kOne) << i;
    }
    // Bounds are in whole pixels, so the same move is 100 here and 100 * kOne in the records.
    EXPECT_EQ(copy->bounds.left, s->bounds.left + 100);

    // Scaled by two about the source's centre: the copy doubles in width.
    t.dest_x = t.dest_y = 0;
    // The first run left the copy selected and its source not, so this run duplicates the copy.
    // That is why the widths below are measured against it.
    t.forwards_xx = t.forwards_yy = 2 * kOne;
    EXPECT_EQ(Shapes::duplicate_shapes(), 1);
    ASSERT_EQ(Shapes(c).size(), 3u);
    Picture::shape* doubled = Shapes(c)[2];
    EXPECT_EQ(Points(doubled)[2].point.x - Points(doubled)[0].point.x,
              2 * (Points(copy)[2].point.x - Points(copy)[0].point.x));

    // Undo takes the last copy out again.
    Picture::undo(false);
    EXPECT_EQ(Shapes(c).size(), 2u);

    // Played back from its line, it copies the selection again.
    t.forwards_xx = t.forwards_yy = kOne;
    std::string replayed;
    ASSERT_TRUE(Play(recorded, &replayed));
    EXPECT_EQ(replayed, recorded);
    EXPECT_EQ(Shapes(c).size(), 3u);
}

TEST_F(ShapeDuplicateTest, NothingSelectedCopiesAndRecordsNothing) {
    Picture::canvas* c = Shown(64, 64);
    const Rect r{1, 1, 9, 9};
    Picture::shape* s = Shapes::create_shape(c, &r, Shapes::kShapeOval);
    ASSERT_NE(s, nullptr);
    // A newly made shape is already selected, as the test above relies on, so both the shape's own
    // flag and the canvas's current cruiser are cleared.
    s->selected = false;
    c->set_selected_cruiser(nullptr);
    // Counted after the shape is made, so that an undo entry from making it cannot be taken for
    // one left by the command.
    const int entries = countqueue(&c->undo_queue);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        EXPECT_EQ(Shapes::duplicate_shapes(), 0);
        recorded = channel.text();
    }
    EXPECT_EQ(recorded, "");
    EXPECT_EQ(countqueue(&c->undo_queue), entries);
    EXPECT_EQ(Shapes(c).size(), 1u);
    // The line played with nothing selected does nothing either.
    ASSERT_TRUE(Play("duplicate_shapes\n"));
    EXPECT_EQ(Shapes(c).size(), 1u);
}

} // namespace shape_duplicate_cases
