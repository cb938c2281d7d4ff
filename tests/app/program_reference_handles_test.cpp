// Dragging a reference layer's handles in the started program without a
// window: a corner scales against the opposite corner, Shift keeps the
// proportions by the longer side, a corner dragged past its anchor mirrors,
// a rotate drag turns about the layer's middle, a skew that would make the
// matrix singular keeps the last good state; each drag leaves one undo step
// and one set_transform line, renders the layer again only at the release,
// and a drag that changed nothing leaves neither; a rendering that memory
// runs out for leaves the layer, its transform and the history as they were,
// with the memory alert.
#include "app/shell.h"
#include "layerops/reference_handles.h"
#include "layerops/reference_layers.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_names.h"
#include "program_fixture.h"
#include "support/alert_recorder.h"
#include "support/held_tiles.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_reference_handles_test {

namespace Ops = Zantiq::Orvella::LayerOps;
using Kind = Ops::ReferenceHandleDrag::Kind;

constexpr int32_t kOne = 0x10000;

class ProgramReferenceHandles : public app_test::DocumentProgramTest {
protected:
    // A 100 x 50 layer at (20, 30) made a reference.
    Picture::layer* Reference() {
        if (shell->handle({"command", "MenuLayers|New_Layer"}) != "") return nullptr;
        auto* l = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
        if (l == nullptr) return nullptr;
        // A layer over the document is cut to the rectangle, so that the
        // source's bounds are known.
        Rect r{30, 20, 80, 120};
        l->bounds = r;
        const unsigned int red = 0x00FF0000u;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                EXPECT_TRUE(tile_store::put_row(l->pixel_db.get(), y - l->v, x - l->h, 1, &red));
        if (Play("free_transform\n") != "") return nullptr;
        return Ops::is_reference_with_source(doc->selected_cruiser)
                   ? static_cast<Picture::layer*>(doc->selected_cruiser)
                   : nullptr;
    }
    // Drags handle `handle` from its own point by (dx, dy) document pixels.
    bool Drag(Kind kind, short handle, double dx, double dy, bool shift = false) {
        int32_t points[Ops::kReferenceHandles][2];
        if (!Ops::reference_handle_points(doc->selected_cruiser, points)) return false;
        int32_t at[2] = {points[handle][0], points[handle][1]};
        Ops::ReferenceHandleDrag drag;
        if (!drag.press(doc, kind, handle, at, shift)) return false;
        const int32_t to[2] = {at[0] + int32_t(std::lround(dx * kOne)),
                               at[1] + int32_t(std::lround(dy * kOne))};
        drag.move(to, shift);
        return drag.release();
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    // The words of the layer inside its bounds.
    static std::vector<uint32_t> Words(Picture::layer* l) {
        const Rect b = l->bounds;
        const int w = b.right - b.left;
        std::vector<uint32_t> words(size_t(w) * size_t(b.bottom - b.top));
        for (int y = b.top; y < b.bottom; ++y)
            EXPECT_TRUE(tile_store::get_row(l->pixel_db.get(), y - l->v, b.left - l->h, w,
                                            words.data() + size_t(y - b.top) * size_t(w)));
        return words;
    }
};

TEST_F(ProgramReferenceHandles, ACornerScalesAgainstTheOppositeCornerInOneStep) {
    Picture::layer* ref = Reference();
    ASSERT_NE(ref, nullptr);
    const int steps = Steps();
    orvella_test::RecordingChannel channel;
    // The bottom-right corner (99 pixels right of the left edge and 49 below
    // the top) dragged as far again: twice the size.
    ASSERT_TRUE(Drag(Kind::Scale, 6, 99, 49));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(newest_undo_entry(doc)->name_code, Ops::kScaleHandleUndo);
    EXPECT_EQ(undo_entry_name(newest_undo_entry(doc)), L"Scale Reference") << "named in the Edit menu";
    const std::string recorded = channel.text();
    EXPECT_NE(recorded.find("set_transform retain_mask"), std::string::npos) << recorded;
    EXPECT_EQ(ref->reference_transform.forwards_xx, 2 * kOne);
    EXPECT_EQ(ref->reference_transform.forwards_yy, 2 * kOne);
    EXPECT_EQ(ref->bounds.left, 20) << "the top-left corner stays";
    EXPECT_EQ(ref->bounds.top, 30);
    EXPECT_EQ(ref->bounds.right, 20 + 200) << "rendered again at the release";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(ref->reference_transform.forwards_xx, kOne);
    EXPECT_EQ(ref->bounds.right, 120);
}

TEST_F(ProgramReferenceHandles, ShiftKeepsTheProportionsAndPastTheAnchorMirrors) {
    Picture::layer* ref = Reference();
    ASSERT_NE(ref, nullptr);
    // Wider than tall: both factors take the horizontal one's size.
    ASSERT_TRUE(Drag(Kind::Scale, 6, 99, 0, true));
    EXPECT_EQ(ref->reference_transform.forwards_xx, ref->reference_transform.forwards_yy);
    EXPECT_GT(ref->reference_transform.forwards_yy, kOne + kOne / 2);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    // The right side dragged past the left edge: a negative factor, mirrored.
    ASSERT_TRUE(Drag(Kind::Scale, 5, -198, 0));
    EXPECT_LT(ref->reference_transform.forwards_xx, 0);
    EXPECT_EQ(ref->reference_transform.forwards_yy, kOne) << "a side scales one axis";
    EXPECT_NEAR(ref->bounds.left, 20 - 99, 2);
}

TEST_F(ProgramReferenceHandles, ADragThatChangesNothingLeavesNoStep) {
    Picture::layer* ref = Reference();
    ASSERT_NE(ref, nullptr);
    const int steps = Steps();
    const Picture::ref_trans before = ref->reference_transform;
    // The bottom side dragged onto its anchor's row: a zero factor.
    int32_t points[Ops::kReferenceHandles][2];
    ASSERT_TRUE(Ops::reference_handle_points(ref, points));
    EXPECT_FALSE(Drag(Kind::Scale, 7, 0, -(points[7][1] - (30 << 16)) / double(kOne)));
    EXPECT_FALSE(Drag(Kind::Scale, 3, 0, 0)) << "no move";
    EXPECT_EQ(Steps(), steps);
    EXPECT_TRUE(ref->reference_transform == before);
    Ops::ReferenceHandleDrag drag;
    EXPECT_FALSE(drag.press(doc, Kind::Scale, 8, points[0], false)) << "no handle 8";
}

TEST_F(ProgramReferenceHandles, RotateTurnsAboutTheLayersMiddle) {
    Picture::layer* ref = Reference();
    ASSERT_NE(ref, nullptr);
    // The top-right corner turned a quarter about the middle (70, 55).
    int32_t points[Ops::kReferenceHandles][2];
    ASSERT_TRUE(Ops::reference_handle_points(ref, points));
    const double cx = 70, cy = 55, px = points[4][0] / double(kOne),
                 py = points[4][1] / double(kOne);
    ASSERT_TRUE(Drag(Kind::Rotate, 4, (cx - (py - cy)) - px, (cy + (px - cx)) - py));
    EXPECT_NEAR(ref->reference_transform.forwards_xx, 0, 200);
    EXPECT_NEAR(ref->reference_transform.forwards_yx, kOne, 200);
    EXPECT_EQ(newest_undo_entry(doc)->name_code, Ops::kRotateHandleUndo);
    EXPECT_NEAR((ref->bounds.left + ref->bounds.right) / 2.0, cx, 2) << "the middle stays";
    EXPECT_NEAR((ref->bounds.top + ref->bounds.bottom) / 2.0, cy, 2);
    EXPECT_NEAR(ref->bounds.right - ref->bounds.left, 50, 2);
}

TEST_F(ProgramReferenceHandles, ASkewThatWouldBeSingularKeepsTheLastGoodState) {
    Picture::layer* ref = Reference();
    ASSERT_NE(ref, nullptr);
    int32_t points[Ops::kReferenceHandles][2];
    ASSERT_TRUE(Ops::reference_handle_points(ref, points));
    Ops::ReferenceHandleDrag drag;
    ASSERT_TRUE(drag.press(doc, Kind::Skew, 5, points[5], false));
    // The right side down by 50 pixels: forwards_yx = 0.5.
    int32_t to[2] = {points[5][0], points[5][1] + 50 * kOne};
    drag.move(to, false);
    const Picture::ref_trans good = ref->reference_transform;
    EXPECT_EQ(good.forwards_yx, kOne / 2);
    // Back left by the whole width: forwards_xx = 0, the determinant 0.
    to[0] = points[5][0] - 100 * kOne;
    drag.move(to, false);
    EXPECT_TRUE(ref->reference_transform == good) << "the singular state is not taken";
    EXPECT_TRUE(drag.release());
    EXPECT_EQ(newest_undo_entry(doc)->name_code, Ops::kSkewHandleUndo);
}

// Memory runs out as the layer is to be rendered again for a new transform
// (at a drag's release, a set transform, an undo): no tile can be had for
// its new picture. The layer keeps its pixels and the transform they show,
// the history is as it was (an undo stays to be taken again) and nothing is
// recorded; the user is told.
TEST_F(ProgramReferenceHandles, ARenderingThatMemoryRunsOutForLeavesTheLayerAsItWas) {
    const struct {
        const char* name;
        bool scaledFirst;
        std::function<void(Picture::layer*)> run;
    } cases[] = {
        {"a drag", false, [this](Picture::layer*) { EXPECT_FALSE(Drag(Kind::Scale, 6, 99, 49)); }},
        {"a set transform", false,
         [this](Picture::layer* ref) {
             Picture::ref_trans twice = ref->reference_transform;
             twice.forwards_xx = twice.forwards_yy = 2 * kOne;
             Ops::recompute_inverse(twice);
             EXPECT_FALSE(Ops::set_reference_transform(doc, ref, twice, true, 1));
         }},
        {"an undo", true, [this](Picture::layer*) { ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), ""); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Picture::layer* ref = Reference();
        ASSERT_NE(ref, nullptr);
        if (k.scaledFirst) ASSERT_TRUE(Drag(Kind::Scale, 6, 99, 49));
        const Picture::ref_trans transform = ref->reference_transform;
        const Rect bounds = ref->bounds;
        const std::vector<uint32_t> words = Words(ref);
        const int steps = Steps();
        const bool changed = doc->changes;
        orvella_test::RecordingChannel channel;
        alerts.texts.clear();
        {
            orvella_test::HeldTiles held;
            held.HoldAll();
            k.run(ref);
        }
        ASSERT_EQ(alerts.texts.size(), 1u);
        EXPECT_EQ(alerts.texts[0], orvella_test::RecordingAlertPresenter::textOf("1_11"));
        EXPECT_TRUE(ref->reference_transform == transform);
        EXPECT_TRUE(ref->bounds.left == bounds.left && ref->bounds.top == bounds.top &&
                    ref->bounds.right == bounds.right && ref->bounds.bottom == bounds.bottom);
        EXPECT_TRUE(Words(ref) == words);
        EXPECT_EQ(Steps(), steps);
        EXPECT_EQ(bool(doc->changes), changed);
        EXPECT_EQ(channel.text().find("set_transform"), std::string::npos) << channel.text();
        // With memory back the undo is taken.
        if (k.scaledFirst) {
            ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
            EXPECT_EQ(ref->reference_transform.forwards_xx, kOne);
            EXPECT_EQ(ref->bounds.right, 120);
        }
    }
}

} // namespace program_reference_handles_test
