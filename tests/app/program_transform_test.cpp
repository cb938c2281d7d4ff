// A transform in the started program: a new layer with a painted patch, or
// the selected part of the canvas, is lifted into the transform's preview,
// its frame dragged through the drag operations and committed as one undo
// step that the Edit menu's Undo takes back and Redo puts again.
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "program_fixture.h"
#include "selection/selection_state.h"
#include "transform/transform_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Selection = Zantiq::Orvella::Selection;

namespace program_transform_test {

namespace T = Zantiq::Orvella::Transform;
using Node = T::CHandles::CNode;

// The high byte of a pixel word is read in two ways here: on a layer 255 means clear and 0 opaque,
// while on the document itself 255 means unselected and 0 selected.
class ProgramTransform : public app_test::DocumentProgramTest {
protected:
    std::string Command(const char* key) { return shell->handle({"command", key}); }
    int Steps() { return countqueue(&doc->undo_queue); }
    // A failed read is reported as a test failure and then gives 0, which would pass for opaque
    // black, so the failure and not the value is what tells.
    static uint32_t At(Picture::picture* p, int x, int y) {
        uint32_t v = 0;
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y - p->v, x - p->h, 1, &v));
        return v;
    }
    // Asked again after Apply, Undo and Redo, since an earlier pointer need not be the layer that
    // is current then.
    Picture::layer* Current() { return dynamic_cast<Picture::layer*>(doc->selected_cruiser); }
};

TEST_F(ProgramTransform, AMovedAndTurnedLayerIsOneStepThatUndoTakesBack) {
    ASSERT_EQ(Command("MenuLayers|New_Layer"), "");
    Picture::layer* drawn = Current();
    ASSERT_NE(drawn, nullptr);
    const uint32_t red = 0x00FF0000u;
    for (int y = 10; y < 30; ++y)
        for (int x = 20; x < 50; ++x)
            ASSERT_TRUE(tile_store::put_row(drawn->pixel_db.get(), y - drawn->v, x - drawn->h, 1, &red));
    const int steps = Steps();

    T::TransformSession session;
    ASSERT_TRUE(session.Open(doc, Zantiq::Orvella::Document::EditArea::GetCurrent()));
    // The patch covers x 20 to 49 and y 10 to 29. The frame's right and bottom lie one past the
    // last pixel, hence 30 below.
    EXPECT_EQ(session.Handles().startRect.left, 20) << "the frame holds the layer's content";
    EXPECT_EQ(session.Handles().startRect.bottom, 30);
    session.BeginDrag();
    // The drag is (10, 5), so the frame now spans (30, 15) to (60, 35) about (45, 25), and the
    // preview pixel at (35, 20) is the one painted at (25, 15).
    ASSERT_TRUE(session.DragTo(T::DragKind::move, T::DragRoles{}, 0, Node{30, 20}, Node{40, 25}, false));
    EXPECT_EQ(At(session.Previews().front()->previewLayer, 35, 20), red) << "the preview shows the patch moving";
    EXPECT_EQ(At(drawn, 25, 15) >> 24, 255u) << "lifted off its layer while the frame is open";
    session.BeginDrag();
    // Corner 1 is at (60, 15) after the move. Seen from the centre (45, 25) the pointer goes from
    // about -34 to 67 degrees, a turn of about 100.5, which Shift rounds to the nearest 15: 105.
    ASSERT_TRUE(session.DragTo(T::DragKind::rotate, T::DragRoles::ForCorner(1), T::kDragShift, Node{60, 15},
                               Node{60, 60}, false));
    ASSERT_TRUE(session.Apply());
    EXPECT_EQ(Steps(), steps + 1) << "the whole transform is one step";

    Picture::layer* turned = Current();
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(At(turned, 45, 25), red) << "the centre of the moved patch";
    // This point is 12 below the centre, outside the unturned patch with its half height of 10,
    // but inside once the half width of 15 points almost straight down.
    EXPECT_EQ(At(turned, 45, 37), red) << "turned by 105 degrees, it reaches below where it was";
    EXPECT_EQ(At(turned, 21, 11) >> 24, 255u) << "the old corner is clear";

    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    Picture::layer* back = Current();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(At(back, 25, 15), red) << "undo puts the patch back";
    EXPECT_EQ(At(back, 45, 37) >> 24, 255u);
    ASSERT_EQ(Command("MenuEdit|Redo"), "");
    EXPECT_EQ(At(Current(), 45, 37), red);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramTransform, TheSelectedPartOfTheCanvasMovesWithItsSelectionAndUndoPutsBoth) {
    // Colour x + 256 y everywhere, unselected; a 10 x 10 square selected.
    std::vector<uint32_t> row(size_t(doc->width));
    // Every pixel is written with 255 in its high byte, so the whole canvas starts unselected and
    // the mask rows below need to cover only y 10 to 19.
    for (int y = 0; y < doc->height; ++y) {
        for (int x = 0; x < doc->width; ++x)
            row[size_t(x)] = 0xFF000000u | uint32_t((x + 256 * y) & 0xFFFFFF);
        ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
    }
    std::vector<uint8_t> mask(size_t(doc->width), 255);
    for (int x = 10; x < 20; ++x) mask[size_t(x)] = 0;
    for (int y = 10; y < 20; ++y) ASSERT_TRUE(Selection::put_mask_row(doc, y, 0, doc->width, mask.data()));
    doc->frisket_shown = true;
    // Called after the last mask row is written and before the selection is asked for or a session
    // opened on it.
    Selection::dirty_selection(doc, nullptr);
    ASSERT_TRUE(Selection::is_selection(doc));
    // These words carry the selection in their high byte, so one comparison after Undo covers both
    // colours and selection.
    const std::vector<uint32_t> before = Read(doc);
    const int steps = Steps();

    T::TransformSession session;
    ASSERT_TRUE(session.Open(doc, Zantiq::Orvella::Document::EditArea::GetCurrent()));
    EXPECT_EQ(session.Handles().startRect.left, 10) << "the frame is the selection's";
    session.BeginDrag();
    // The square moves by (30, 10) to (40, 20), so (42, 22) must hold the colour of (12, 12), 12 +
    // 3072 = 3084. Left unmoved it would hold 42 + 5632 = 5674.
    ASSERT_TRUE(session.DragTo(T::DragKind::move, T::DragRoles{}, 0, Node{15, 15}, Node{45, 25}, false));
    ASSERT_TRUE(session.Apply());
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(At(doc, 42, 22) & 0x00FFFFFFu, uint32_t(12 + 256 * 12)) << "the selected square moved";
    EXPECT_EQ(At(doc, 42, 22) >> 24, 0u) << "and the selection with it";
    EXPECT_EQ(At(doc, 12, 12) >> 24, 255u);
    // The stored bounds must follow the mask: 10 + 30 = 40.
    EXPECT_EQ(doc->selection_bounds.left, 40);

    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_TRUE(Read(doc) == before) << "undo puts the pixels and the selection back";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramTransform, ACancelledTransformLeavesTheDocumentAndTheUndoListAsTheyWere) {
    ASSERT_EQ(Command("MenuLayers|New_Layer"), "");
    Picture::layer* drawn = Current();
    ASSERT_NE(drawn, nullptr);
    const uint32_t blue = 0x000000FFu;
    // A single pixel at (5, 5) gives a frame from (5, 5) to (6, 6), whose bottom right corner is
    // the one dragged below.
    ASSERT_TRUE(tile_store::put_row(drawn->pixel_db.get(), 5 - drawn->v, 5 - drawn->h, 1, &blue));
    const int steps = Steps();
    const std::vector<uint32_t> before = Read(drawn);
    {
        T::TransformSession session;
        ASSERT_TRUE(session.Open(doc, Zantiq::Orvella::Document::EditArea::GetCurrent()));
        session.BeginDrag();
        ASSERT_TRUE(session.DragTo(T::DragKind::scale, T::DragRoles::ForCorner(2), T::kDragShift, Node{6, 6},
                                   Node{12, 12}, false));
        // Cancelled while the scaled preview is still pending, and the session is gone before the
        // document is compared.
        session.Cancel();
    }
    // The same layer object must still be selected, not a copy with equal pixels.
    EXPECT_EQ(Current(), drawn);
    EXPECT_TRUE(Read(drawn) == before);
    EXPECT_EQ(Steps(), steps);
}

} // namespace program_transform_test
