// Trimming the current layer to its content and expanding it by margins: one
// undo step each that undoes and redoes to the same pixels, size and bounds;
// the trim records and replays; what does not apply leaves no step and
// records nothing.
#include "layer_script_fixture.h"

#include "layerops/layer_resize.h"
#include "picture/layer_bounds.h"
#include "picture/undo.h"
#include "support/alert_recorder.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace layerops_test {
namespace {

// The top byte is transparency rather than opacity: kClear has it at 0xFF and counts as no
// content, while kRed has it at 0 and counts as content.
constexpr unsigned int kClear = 0xFF0000FFu, kRed = 0x00FF0000u;

// A layer's size, place and bounds, compared whole.
struct LayerShape {
    // h and v place the layer's left and top edges in the document, and turn negative once the
    // layer reaches past the document's own edges. The bounds are in document coordinates too, so
    // they still read (2, 2) to (6, 6) after a trim or an expand.
    int width, height, h, v;
    Rect bounds;
    bool operator==(const LayerShape& o) const {
        return width == o.width && height == o.height && h == o.h && v == o.v && bounds.top == o.bounds.top &&
               bounds.left == o.bounds.left && bounds.bottom == o.bounds.bottom && bounds.right == o.bounds.right;
    }
};
LayerShape ShapeOf(const Picture::layer* l) { return {l->width, l->height, l->h, l->v, l->bounds}; }

class LayerResizeTest : public LayerTokens {
protected:
    // A 10 by 10 document with one current layer: transparent except a red
    // square from (2, 2) to (6, 6).
    Picture::canvas* WithSquare(Picture::layer** out) {
        Picture::canvas* c = Shown(10, 10);
        Picture::layer* l = Layer(c, kClear);
        FillRect(l, Rect{2, 2, 6, 6}, kRed);
        // Brings the stored bounds in line with the square just painted, before a test copies them
        // with ShapeOf.
        recompute_mask_bounds(l, false);
        // The trim and expand calls are given no layer, so the one under test has to be the
        // document's current one.
        model->set_floating_picture(c, l, true, true);
        *out = l;
        return c;
    }
    // Every pixel the layer holds, row after row.
    static std::vector<unsigned int> LayerPixels(Picture::layer* l) {
        // Each factor is converted first, so the product is computed in size_t and not in int.
        std::vector<unsigned int> out(size_t(l->width) * size_t(l->height));
        // Rows and columns count from the layer's own corner, not the document's, so the result
        // changes with the layer's size even when the composite stays the same.
        for (int y = 0; y < l->height; ++y)
            EXPECT_TRUE(tile_store::get_row(l->pixel_db.get(), y, 0, l->width, out.data() + size_t(y) * size_t(l->width)));
        return out;
    }
};

TEST_F(LayerResizeTest, TrimmingIsOneUndoStepThatKeepsThePictureAndReplays) {
    Picture::layer* l = nullptr;
    Picture::canvas* c = WithSquare(&l);
    const LayerShape before = ShapeOf(l);
    const std::vector<unsigned int> pixels = LayerPixels(l), picture = Composite(c);
    // Counted after the set-up, so the later check measures only what the trim itself adds.
    const int entries = countqueue(&c->undo_queue);
    std::string recorded;
    {
        // The channel lives only in this block; the undo, redo and playback below must not add to
        // the recorded text.
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Ops::trim_btn_proc());
        recorded = channel.text();
    }
    EXPECT_EQ(recorded, "trim\n");
    EXPECT_EQ(countqueue(&c->undo_queue), entries + 1);
    // The square runs from 2 to 6 both ways, so the layer shrinks to 6 - 2 = 4 pixels a side and
    // moves to (2, 2), while its bounds keep their document position.
    const LayerShape trimmed{4, 4, 2, 2, Rect{2, 2, 6, 6}};
    EXPECT_EQ(ShapeOf(l), trimmed);
    // All 4 * 4 = 16 remaining pixels belong to the square, so no transparent edge is left.
    EXPECT_EQ(LayerPixels(l), std::vector<unsigned int>(16, kRed));
    EXPECT_EQ(Composite(c), picture) << "the layer's pixels stay where they were";

    Picture::undo(false);
    EXPECT_EQ(ShapeOf(l), before);
    EXPECT_EQ(LayerPixels(l), pixels);
    EXPECT_EQ(Composite(c), picture);
    Picture::redo();
    EXPECT_EQ(ShapeOf(l), trimmed);
    EXPECT_EQ(LayerPixels(l), std::vector<unsigned int>(16, kRed));
    EXPECT_EQ(Composite(c), picture);

    Picture::layer* other = nullptr;
    // Making a second document turns it into the main canvas, which is how the recorded line,
    // naming no document or layer, comes to act on this one.
    Picture::canvas* second = WithSquare(&other);
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    // Playback records what it performs, so a faithful replay yields the same line again.
    EXPECT_EQ(again, recorded);
    EXPECT_EQ(ShapeOf(other), trimmed);
    EXPECT_EQ(Composite(second), picture);
}

TEST_F(LayerResizeTest, ATrimThatDoesNotApplyLeavesNoStepAndRecordsNothing) {
    enum class Current { none, group, shape, empty, full };
    const struct {
        const char* what;
        Current current;
    } cases[] = {
        {"no current layer", Current::none}, {"a group", Current::group}, {"a shape", Current::shape},
        {"a layer without content", Current::empty}, {"a layer that is all content", Current::full},
    };
    // Every round starts from a fresh document and changes one condition. Where another item or
    // none is made current, l still points to the square's layer, so the shape check shows that
    // the trim did not fall back on it.
    for (const auto& each : cases) {
        Picture::layer* l = nullptr;
        Picture::canvas* c = WithSquare(&l);
        switch (each.current) {
        case Current::none: model->set_floating_picture(c, nullptr, true, true); break;
        case Current::group: model->set_floating_picture(c, Group(c), true, true); break;
        case Current::shape: model->set_floating_picture(c, Shape(c), true, true); break;
        case Current::empty: FillRect(l, Rect{0, 0, 10, 10}, kClear); break;
        // With every pixel red the content already reaches all four edges, so there is nothing to
        // cut off.
        case Current::full: FillRect(l, Rect{0, 0, 10, 10}, kRed); break;
        }
        const LayerShape before = ShapeOf(l);
        const int entries = countqueue(&c->undo_queue);
        // Opened before both calls, so the empty text checked below covers the button and the
        // replay together.
        orvella_test::RecordingChannel channel;
        EXPECT_FALSE(Ops::trim_btn_proc()) << each.what;
        // The button reports false when nothing was trimmed, but the replay handler answers true
        // for the same state, because false would end the playback.
        EXPECT_TRUE(Replay("trim\n", Ops::proc_trim)) << each.what << ": the playback goes on";
        EXPECT_EQ(channel.text(), "") << each.what;
        EXPECT_EQ(countqueue(&c->undo_queue), entries) << each.what;
        EXPECT_EQ(ShapeOf(l), before) << each.what;
    }
    for (const char* line : {"trim 1\n", "trim x\n"}) {
        // Starts out true so that the check passes only if the reader itself reports the refusal;
        // the trim line takes no arguments.
        bool ok = true;
        orvella_test::session_from_text(line, &ok);
        EXPECT_FALSE(ok) << line;
    }
}

TEST_F(LayerResizeTest, ATrimWithoutAnUndoStepShowsTheAlertAndChangesNothing) {
    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    Picture::layer* l = nullptr;
    Picture::canvas* c = WithSquare(&l);
    const LayerShape before = ShapeOf(l);
    // With undo suspended no step can be opened, and the trim has to give up before it touches the
    // layer.
    c->undo_suspended = true;
    orvella_test::RecordingChannel channel;
    EXPECT_FALSE(Ops::trim_btn_proc());
    c->undo_suspended = false;
    EXPECT_EQ(channel.text(), "");
    EXPECT_EQ(ShapeOf(l), before);
    ASSERT_FALSE(alerts.shown.empty());
    // The expected text is looked up by its key in the loaded strings, so the test does not depend
    // on the wording.
    EXPECT_EQ(alerts.shown.back(), alerts.textOf("1_249")) << alerts.shown.back();
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
}

TEST_F(LayerResizeTest, ExpandingGrowsTheLayerInOneUndoStep) {
    // The first case gives every side a different margin so that swapped sides would show; the
    // other two grow a single side far beyond the original 10 pixels.
    const struct {
        Ops::LayerMargins margins;
    } cases[] = {{{1, 2, 3, 4}}, {{0, 0, 0, 300}}, {{250, 0, 0, 0}}};
    for (const auto& each : cases) {
        const Ops::LayerMargins& m = each.margins;
        Picture::layer* l = nullptr;
        Picture::canvas* c = WithSquare(&l);
        const LayerShape before = ShapeOf(l);
        const std::vector<unsigned int> pixels = LayerPixels(l), picture = Composite(c);
        const int entries = countqueue(&c->undo_queue);
        ASSERT_TRUE(Ops::expand_layer(c, m));
        EXPECT_EQ(countqueue(&c->undo_queue), entries + 1);
        // With left 2 and right 4, for example, the width becomes 10 + 2 + 4 = 16 and h becomes
        // -2, which keeps the old pixels in place.
        const int width = 10 + m.left + m.right, height = 10 + m.top + m.bottom;
        // The bounds follow the content, which stays where it was.
        const LayerShape grown{width, height, -m.left, -m.top, Rect{2, 2, 6, 6}};
        EXPECT_EQ(ShapeOf(l), grown);
        // Run after the expand and again after the redo. PixelAt takes document coordinates: the
        // square covers 2 to 5, so (6, 6) is already clear, and the layer's last column is 9 +
        // right.
        auto check_grown = [&] {
            EXPECT_EQ(PixelAt(l, 2, 2), kRed);
            EXPECT_EQ(PixelAt(l, 5, 5), kRed);
            EXPECT_EQ(PixelAt(l, 6, 6), kClear);
            EXPECT_EQ(PixelAt(l, -m.left, -m.top), kClear) << "the new corner is transparent";
            EXPECT_EQ(PixelAt(l, 9 + m.right, 9 + m.bottom), kClear);
            EXPECT_EQ(Composite(c), picture) << "the pixels stay where they were";
        };
        check_grown();
        const std::vector<unsigned int> grownPixels = LayerPixels(l);
        Picture::undo(false);
        EXPECT_EQ(ShapeOf(l), before);
        EXPECT_EQ(LayerPixels(l), pixels);
        Picture::redo();
        EXPECT_EQ(ShapeOf(l), grown);
        EXPECT_EQ(LayerPixels(l), grownPixels);
        check_grown();
    }
}

// Accepts at once with preset margins and counts the requests, so a test can tell a refusal made
// before asking from one made after.
struct AnsweringMargins : Ops::ILayerMarginsDialog {
    Ops::LayerMargins answer;
    int asked = 0;
    bool ask(Picture::canvas*, Ops::LayerMargins& out) override {
        ++asked;
        out = answer;
        return true;
    }
};

TEST_F(LayerResizeTest, AnExpandThatDoesNotApplyLeavesNoStep) {
    Picture::layer* l = nullptr;
    Picture::canvas* c = WithSquare(&l);
    const LayerShape before = ShapeOf(l);
    const int entries = countqueue(&c->undo_queue);
    EXPECT_FALSE(Ops::expand_btn_proc()) << "headless no margins are given";
    // Refused in turn: margins that change nothing, a negative margin among valid ones, and one
    // that would stretch a side to 10 + 32760 = 32770 pixels.
    for (const Ops::LayerMargins& m : {Ops::LayerMargins{0, 0, 0, 0}, Ops::LayerMargins{-1, 2, 2, 2},
                                       Ops::LayerMargins{0, 0, 32760, 0}})
        EXPECT_FALSE(Ops::expand_layer(c, m)) << m.top << " " << m.left << " " << m.bottom << " " << m.right;
    // expand_layer is given only the document and works on its current item, so making a group
    // current is enough to have valid margins refused.
    model->set_floating_picture(c, Group(c), true, true);
    EXPECT_FALSE(Ops::expand_layer(c, Ops::LayerMargins{1, 1, 1, 1})) << "a group";
    EXPECT_EQ(countqueue(&c->undo_queue), entries);
    EXPECT_EQ(ShapeOf(l), before);

    AnsweringMargins dialog;
    dialog.answer = {1, 1, 1, 1};
    Ops::LayerMarginsDialog::set(&dialog);
    EXPECT_FALSE(Ops::expand_btn_proc()) << "a group is current: nothing asked";
    EXPECT_EQ(dialog.asked, 0);
    // With the same dialog and margins, only the current item differs from the refused call, so
    // the success shows that the group was the reason. The width becomes 10 + 1 + 1 = 12.
    model->set_floating_picture(c, l, true, true);
    EXPECT_TRUE(Ops::expand_btn_proc());
    EXPECT_EQ(dialog.asked, 1);
    EXPECT_EQ(l->width, 12);
    EXPECT_EQ(countqueue(&c->undo_queue), entries + 1);
    // The dialog is a local object, so the slot is emptied before it goes out of scope.
    Ops::LayerMarginsDialog::set(nullptr);
}

} // namespace
} // namespace layerops_test
