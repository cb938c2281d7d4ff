// Layers that are not plain pixels in merges and conversions: shapes and text
// drawn by their areas and merged by the plain rule, plain merges of several
// layers, trimming a layer to its content, converting the selected layers, the
// create and convert tokens, and the brush's mask procedures.
#include <gtest/gtest.h>

#include "layers/collapse.h"
#include "layers/layer_convert.h"
#include "layers/layer_create.h"
#include "layers/mask_procs.h"
#include "layers/merge_pictures.h"
#include "layers/vector_layers.h"
#include "layers_fixture.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "rip/combine_setup.h"
#include "script/playback.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "support/alert_recorder.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using namespace Zantiq::Orvella::Layers;

// A scrap layer over `r` (canvas pixels) of one value.
Picture::layer* Scrap(Rect r, uint32_t value) {
    // The scrap is made height first, then width, while Rect runs top, left, bottom, right.
    // Rect{2, 10, 4, 14} therefore asks for 2 rows of 4 columns.
    Picture::layer* l = Picture::make_picture_scrap(int16_t(r.bottom - r.top), int16_t(r.right - r.left), value, false);
    if (l == nullptr) return nullptr;
    // h and v place the planes' first pixel on the canvas, and bounds covers the same area in
    // canvas coordinates. The three must agree, or canvas points would be looked up in the wrong
    // plane cells.
    l->h = r.left;
    l->v = r.top;
    l->bounds = r;
    l->opacity = 0xFFFF;
    return l;
}

// Draws shapes and text as plain rectangles over their bounds: a shape's fill
// in its fill colour, text in red with a blue shadow one pixel lower.
class RectangleVectors : public IVectorLayers {
public:
    // Both outputs are cleared before the failure check, so a caller finds null pointers even when
    // false comes back. On success the stroke stays null: a shape with a fill alone is a valid
    // answer.
    bool rasterize_shape(Picture::shape* s, Picture::layer** fill, Picture::layer** stroke) override {
        *fill = *stroke = nullptr;
        if (fail) return false;
        *fill = Scrap(s->bounds, s->fill_color);
        return *fill != nullptr;
    }
    // The fixed count makes text stand out in collapsed_group_rect, where a drawable shape adds 1
    // and a text adds 2.
    int text_objects(Picture::text_cruiser*) override { return 2; }
    // Text ignores `fail`, so a test can make shapes fail while text in the same group still
    // draws.
    bool rasterize_text(Picture::text_cruiser* t, const TKvoStringUTF8& name, text_rendering& out) override {
        names.push_back(std::string(name));
        out.text = Scrap(t->bounds, 0x00FF0000u);
        Rect lower = t->bounds;
        // One row down makes three distinct zones. Text over Rect{2, 10, 4, 14} fills rows 2 and 3
        // and its shadow rows 3 and 4: row 2 is text alone, row 3 both, row 4 shadow alone.
        OffsetRect(&lower, 0, 1);
        out.shadow = Scrap(lower, 0x000000FFu);
        out.shadow_behind = shadow_behind;
        return true;
    }
    bool fail = false;
    bool shadow_behind = true;
    std::vector<std::string> names;
};

// The fixture holds the rectangle renderer but does not register it. Each test that wants shapes
// and text drawn puts it in the VectorLayers slot for its own scope.
class LayerConvertTest : public LayersTest {
protected:
    // `points` decides whether the shape takes part in a merge: the default of 2 draws, while 1
    // gives a shape that has a fill and bounds but contributes nothing.
    Picture::shape* FilledShape(Picture::cruiser_group* parent, Rect r, uint32_t colour, int points = 2) {
        Picture::shape* s = Shape(parent);
        s->bounds = r;
        s->fill_color = colour;
        s->flags |= Picture::kCruiserHasFill;
        s->point_count = int16_t(points);
        return s;
    }
    // The text is built by hand and linked at the end of the parent's list, so it lies above the
    // members added before it.
    Picture::text_cruiser* Text(Picture::cruiser_group* parent, Rect r) {
        auto* t = new Picture::text_cruiser;
        t->kind = Picture::kCruiserText;
        t->bounds = r;
        append_cruiser(&parent->children, t);
        return t;
    }
    RectangleVectors vectors;
};

// One group is merged three times, with the shadow behind, with it in front and with shapes
// failing. This also shows that a merge leaves the group's members in place, since the later
// merges find them again.
TEST_F(LayerConvertTest, ShapesAndTextMergeThroughTheirTemporaryLayersInTheirOrder) {
    orvella_test::ScopedSlot<VectorLayers> registered(&vectors);
    Picture::canvas* c = Document(20, 20);
    Picture::cruiser_group* g = Group(c);
    FilledShape(g, Rect{2, 2, 6, 6}, 0x0000FF00u);
    FilledShape(g, Rect{10, 10, 12, 12}, 0x00FFFFFFu, 1); // one point: draws nothing
    Text(g, Rect{2, 10, 4, 14});
    // The two-point shape counts 1, the one-point shape 0 and the text the 2 that text_objects
    // answers.
    EXPECT_EQ(collapsed_group_rect(g), 1 + 2);
    for (bool behind : {true, false}) {
        SCOPED_TRACE(behind);
        vectors.shadow_behind = behind;
        Picture::layer* merged = collapse_group_2(g);
        ASSERT_NE(merged, nullptr);
        // The top byte of a pixel is transparency, not coverage: 0 is opaque and 255 is clear.
        // 0x0000FF00 is therefore solid green.
        EXPECT_EQ(PixelAt(merged, 3, 3), 0x0000FF00u);
        EXPECT_EQ(PixelAt(merged, 11, 11) >> 24, 255u); // the one-point shape left nothing
        // PixelAt takes x before y. Row 4 lies below the text, which ends at row 3, and inside the
        // shadow moved down to rows 3 and 4.
        EXPECT_EQ(PixelAt(merged, 10, 4), 0x000000FFu);  // the shadow alone
        // Where both lie, the one merged last is on top.
        EXPECT_EQ(PixelAt(merged, 10, 3), behind ? 0x00FF0000u : 0x000000FFu);
        // The merged layer is a new one that belongs to the caller, so each pass disposes of its
        // own.
        dispose_picture(merged);
    }
    // A shape that can't be drawn is left out after alert 11; the rest merges.
    orvella_test::RecordingAlertPresenter alerts;
    // Declared after the recorder it points to, the slot is released first when the scope ends, so
    // it does not outlive its presenter.
    orvella_test::ScopedSlot<Zantiq::Orvella::Resources::AlertPresenterSlot> presenter(&alerts);
    vectors.fail = true;
    vectors.shadow_behind = true;
    Picture::layer* without = collapse_group_2(g);
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(PixelAt(without, 3, 3) >> 24, 255u);
    EXPECT_EQ(PixelAt(without, 11, 3), 0x00FF0000u);
    // One alert for two shapes: the two-point shape fails, and the one-point shape, having nothing
    // to draw, is not reported as a failure.
    EXPECT_EQ(alerts.shown.size(), 1u);
    dispose_picture(without);
}

// `vectors` is left unregistered here. The text that counts 2 in the test above counts 0, yet the
// merge still returns a layer, clear where the items lie, instead of failing.
TEST_F(LayerConvertTest, WithoutTheShapesAndTextAreasTheyMergeNothing) {
    Picture::canvas* c = Document(20, 20);
    Picture::cruiser_group* g = Group(c);
    FilledShape(g, Rect{2, 2, 6, 6}, 0x0000FF00u, 1);
    Text(g, Rect{2, 10, 4, 14});
    EXPECT_EQ(collapsed_group_rect(g), 0);
    Picture::layer* merged = collapse_group_2(g);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(PixelAt(merged, 3, 3) >> 24, 255u);
    EXPECT_EQ(PixelAt(merged, 11, 3) >> 24, 255u);
    dispose_picture(merged);
}

TEST_F(LayerConvertTest, LayersListsBecomePicturesAndMergeByThePlainRule) {
    orvella_test::ScopedSlot<VectorLayers> registered(&vectors);
    Picture::canvas* c = Document(20, 20);
    // Neither scrap is put in a document's list, so the test has to dispose of both itself. The
    // shape below belongs to the canvas.
    Picture::layer* red = Scrap(Rect{0, 0, 4, 4}, 0x80FF0000u);
    Picture::layer* blue = Scrap(Rect{2, 2, 6, 8}, 0x000000FFu);
    Picture::shape* s = FilledShape(c, Rect{10, 10, 12, 12}, 0x0000FF00u);
    std::vector<Picture::picture*> pictures, temporaries;
    EXPECT_FALSE(rasterize_layers_list({}, pictures, temporaries));
    // The order of the list is the stacking order, lowest first: blue at the bottom, then the
    // shape, then red on top.
    ASSERT_TRUE(rasterize_layers_list({blue, s, red}, pictures, temporaries));
    ASSERT_EQ(pictures.size(), 3u);
    ASSERT_EQ(temporaries.size(), 1u);
    EXPECT_EQ(pictures[0], blue);
    EXPECT_EQ(pictures[1], temporaries[0]);
    EXPECT_EQ(pictures[2], red);

    EXPECT_EQ(merge_alpha_channels(c, {}), nullptr);
    // A null entry makes the whole merge fail; it is not skipped in favour of the entries that
    // could be merged.
    EXPECT_EQ(merge_alpha_channels(c, {nullptr, red}), nullptr);
    Picture::layer* merged = merge_alpha_channels(c, pictures);
    ASSERT_NE(merged, nullptr);
    // The result covers the union of the three rectangles: {0, 0, 4, 4}, {2, 2, 6, 8} and {10, 10,
    // 12, 12} give {0, 0, 12, 12}.
    EXPECT_EQ(merged->bounds.top, 0);
    EXPECT_EQ(merged->bounds.right, 12);
    EXPECT_EQ(merged->bounds.bottom, 12);
    EXPECT_EQ(PixelAt(merged, 0, 0), 0x80FF0000u);  // half red over nothing
    // Red's transparency of 0x80 (128) lets 128/255 of the blue through and adds 127/255 of red:
    // 0x7F red and 0x80 blue. The opaque blue below makes the result opaque.
    EXPECT_EQ(PixelAt(merged, 3, 3), 0x007F0080u);  // half red over opaque blue
    EXPECT_EQ(PixelAt(merged, 7, 5), 0x000000FFu);
    EXPECT_EQ(PixelAt(merged, 11, 11), 0x0000FF00u);
    // Inside the union but under none of the sources, so it must stay clear.
    EXPECT_EQ(PixelAt(merged, 9, 9) >> 24, 255u);
    dispose_picture(merged);
    // Walk `temporaries` here, not `pictures`: the latter also holds red and blue, which are
    // disposed of below and would be freed twice.
    for (Picture::picture* p : temporaries) dispose_picture(p);
    dispose_picture(red);
    dispose_picture(blue);
}

// Content 300 pixels right of the planes' first column moves left by 300, the
// columns it leaves take the fill value, and the whole tiles beyond it go.
TEST_F(LayerConvertTest, TrimmingALayerMovesItsContentToThePlanesOrigin) {
    Picture::canvas* c = Document(100, 700);
    Picture::layer* l = Picture::make_picture_scrap(100, 700, 0xFF000000u, false);
    ASSERT_NE(l, nullptr);
    l->kind = Picture::kCruiserImage;
    l->opacity = 0xFFFF;
    l->bounds = Rect{0, 0, 100, 700};
    append_cruiser(&c->children, l);
    // Rows 10 to 29 and columns 300 to 349, so the trimmed layer must come out 50 wide and 20
    // high.
    FillRect(l, Rect{10, 300, 30, 350}, 0x00123456u);
    ASSERT_EQ(tile_store::tiles_across(l->pixel_db.get()), 3);
    ASSERT_TRUE(convert_layer_to_floater(l));
    EXPECT_EQ(l->bounds.left, 300);
    EXPECT_EQ(l->bounds.top, 10);
    // h and v move with the bounds. Canvas column 300 now maps to plane column 300 - 300 = 0,
    // which keeps the content in place on the canvas although it moved inside the planes.
    EXPECT_EQ(l->h, 300);
    EXPECT_EQ(l->v, 10);
    EXPECT_EQ(l->width, 50);
    EXPECT_EQ(l->height, 20);
    EXPECT_EQ(tile_store::tiles_across(l->pixel_db.get()), 1);
    EXPECT_EQ(PixelAt(l, 300, 10), 0x00123456u);
    EXPECT_EQ(PixelAt(l, 349, 29), 0x00123456u);
    uint32_t after = 0;
    // This reads plane column 50, just past the new width but still in the tile that remains.
    // Pixels left over from before the move would show up here.
    ASSERT_TRUE(tile_store::get_row(l->pixel_db.get(), 0, 50, 1, &after));
    EXPECT_EQ(after, 0xFF000000u); // the column after the content: the fill value
    // The layer composes where it was.
    std::vector<uint32_t> row(700);
    // Canvas row 15 crosses the content. Column 299, the last one left of it, must show the paper,
    // and column 320 the layer's colour.
    ASSERT_TRUE(model->pb_get_composited(c, 15, 0, 700, row.data()));
    EXPECT_EQ(row[299], 0x00FFFFFFu);
    EXPECT_EQ(row[320], 0x00123456u);
}

TEST_F(LayerConvertTest, TheMaskProceduresFollowTheirRules) {
    // The expected result worked out independently: the destination keeps its top byte, and each
    // colour byte moves towards the source by the weight w, where 65535 is full strength.
    auto mix = [](uint32_t d, uint32_t s, uint32_t w) {
        uint32_t out = d & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const int dx = int((d >> shift) & 0xFF), sx = int((s >> shift) & 0xFF);
            const int64_t step = int64_t(sx - dx) * int64_t(w >> 1) + 16383;
            // C++ division truncates towards zero, so negative steps are floored by hand. For a
            // difference of -1 at w = 65535, step is -32767 + 16383 = -16384, which floors to -1;
            // truncation would give 0 and lose the change.
            const int64_t q = step >= 0 ? step / 32768 : -((-step + 32767) / 32768);
            out |= uint32_t(dx + int(q)) << shift;
        }
        return out;
    };
    const uint32_t p = 0x9000;
    // The procedures have no opacity parameter, so the opacity must be set before the opacity
    // forms run. The weights of the max forms do not use it.
    RIP::RIPFloatCombine::SetFloatCombineOpacity(uint16_t(p));
    // ts and td are the top bytes of source and destination. In the flat form ts = 0x40 gives
    // 65535 - 257 * 64 = 49087, and with p = 0x9000 that becomes 27611. Even 65535 * 65535 fits in
    // 32 bits, so the products do not overflow.
    const struct {
        void (*proc)(unsigned int*, unsigned int*, short);
        uint32_t (*weight)(uint32_t ts, uint32_t td, uint32_t p);
        const char* name;
    } procs[] = {
        {fc_max_mask_flat, [](uint32_t ts, uint32_t, uint32_t) { return 65535 - 257 * ts; }, "max flat"},
        {fc_max_mask_norm, [](uint32_t ts, uint32_t td, uint32_t) { return td * (255 - ts); }, "max norm"},
        {fc_max_mask_inv, [](uint32_t ts, uint32_t td, uint32_t) { return (255 - td) * (255 - ts); }, "max inv"},
        {fc_opacity_mask_flat, [](uint32_t ts, uint32_t, uint32_t p) { return ((65535 - 257 * ts) * p) >> 16; },
         "opacity flat"},
        {fc_opacity_mask_norm, [](uint32_t ts, uint32_t td, uint32_t p) { return (td * (255 - ts) * p) >> 16; },
         "opacity norm"},
        {fc_opacity_mask_inv,
         [](uint32_t ts, uint32_t td, uint32_t p) { return ((255 - td) * (255 - ts) * p) >> 16; }, "opacity inv"},
    };
    // The colours are chosen so that bytes both rise and fall on the way to the source, which
    // exercises the negative steps of `mix` as well as the positive ones.
    const uint32_t sources[] = {0x40C08020u, 0xC0102030u, 0x10FFFFFFu};
    const uint32_t destinations[] = {0x30204060u, 0xE0A0B0C0u, 0x80000000u};
    for (const auto& k : procs) {
        for (uint32_t s : sources) {
            for (uint32_t d : destinations) {
                // The procedure writes through its first pointer, so each combination starts from
                // fresh copies.
                uint32_t dst = d, src = s;
                k.proc(&dst, &src, 1);
                const uint32_t expected = mix(d, s, k.weight(s >> 24, d >> 24, p));
                EXPECT_EQ(dst, expected) << k.name << std::hex << " s " << s << " d " << d;
            }
        }
    }
    // The flat forms: a transparent source changes nothing; an opaque one
    // gives its colour at full strength and mixes by the opacity otherwise.
    uint32_t d = 0x11223344u, s = 0xFFABCDEFu;
    fc_max_mask_flat(&d, &s, 1);
    EXPECT_EQ(d, 0x11223344u);
    s = 0x00ABCDEFu;
    // With ts = 0 the weight is 65535 and the colour is replaced outright, while the destination's
    // own top byte, 0x11, survives.
    fc_max_mask_flat(&d, &s, 1);
    EXPECT_EQ(d, 0x11ABCDEFu);
    d = 0x11223344u;
    fc_opacity_mask_flat(&d, &s, 1);
    // The exact weight is (65535 * 0x9000) >> 16 = 36863, one less than p. Passing p itself gives
    // the same bytes for these colours: the lowest goes from 0x44 to 0xA4 either way.
    EXPECT_EQ(d, mix(0x11223344u, s, p));
}

TEST_F(LayerConvertTest, TheCommitIsConfirmedOnlyForALayer) {
    // Refuses every request and counts them, so the test can tell an answer given without asking
    // from one that came from the confirmation.
    struct Refuses : ICommitConfirmation {
        bool confirm_commit(Picture::cruiser*) override {
            ++asked;
            return false;
        }
        int asked = 0;
    } refuses;
    orvella_test::ScopedSlot<CommitConfirmation> registered(&refuses);
    Picture::canvas* c = Document(10, 10);
    // With no layer there is nothing to confirm: the answer is true and the registered object is
    // not asked.
    EXPECT_TRUE(commit_all_dialog(nullptr));
    EXPECT_EQ(refuses.asked, 0);
    EXPECT_FALSE(commit_all_dialog(Layer(c)));
    EXPECT_EQ(refuses.asked, 1);
}

// ---------------------------------------------------------------- converting and the tokens

class PlaybackLayers : public Zantiq::Orvella::Script::IPlaybackHost {
public:
    Picture::canvas* ActiveDocument() override { return Picture::canvas::GetCanvasMainBuffer(); }
    // A floating selection here means that the main canvas has a current layer. Without a canvas
    // the answer is false.
    bool HasFloatingSelection() override {
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        return c && c->selected_cruiser;
    }
};

// Adds the script machinery to the conversion fixture: the vocabulary with the layer tokens, and a
// playback host that answers from the main canvas.
class LayerTokensTest : public LayerConvertTest {
protected:
    void SetUp() override {
        LayerConvertTest::SetUp();
        reset_session_channels();
        // The script tables must exist before the layer tokens are attached to them. If this
        // fails, the assertion leaves SetUp before the tokens and the host are set.
        ASSERT_TRUE(initialize_scripts());
        attach_layer_create_tokens();
        Zantiq::Orvella::Script::PlaybackHostSlot::set(&mHost);
    }
    void TearDown() override {
        kill_all_sessions();
        terminate_script_tables();
        // The slot holds a pointer to a member of this fixture, so it is cleared before the
        // fixture goes away.
        Zantiq::Orvella::Script::PlaybackHostSlot::set(nullptr);
        LayerConvertTest::TearDown();
    }
    // Lists the direct members from bottom to top. The list is a ring whose head sits in the
    // group, so the walk ends on returning to the head, and an empty group gives an empty vector.
    static std::vector<Picture::cruiser*> Order(Picture::cruiser_group* g) {
        std::vector<Picture::cruiser*> out;
        for (Utility::queue* q = g->children.next; q != &g->children; q = q->next)
            out.push_back(Picture::cruiser::FromLink(q));
        return out;
    }
    PlaybackLayers mHost;
};

TEST_F(LayerTokensTest, CreateAndConvertTokensReadAndWriteTheirText) {
    // Each line must survive the trip from text to bytes and back unchanged. The numbers include a
    // negative offset, the smallest size of 1 and the largest 16-bit value, 32767.
    const char* lines[] = {
        "create_floater x -5 y 7 width 10 height 20\n",
        "create_water_color x 0 y 0 width 1 height 32767\n",
        "convert_to_floater\n",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        bool ok = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(line, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(orvella_test::session_to_text(bytes), line);
    }
    // In turn: a zero width, an offset of -32768, a missing height, and surplus words after a
    // complete command, with and without parameters.
    const char* refused[] = {
        "create_floater x 0 y 0 width 0 height 5\n",
        "create_floater x -32768 y 0 width 5 height 5\n",
        "create_floater x 0 y 0 width 5\n",
        "create_water_color x 0 y 0 width 5 height 5 more\n",
        "convert_to_floater now\n",
    };
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        // Starts as true so that the check below passes only if the parser reports the refusal
        // itself.
        bool parsed = true;
        orvella_test::session_from_text(line, &parsed);
        EXPECT_FALSE(parsed);
    }
}

// The recorded rectangle is not used: without a selection or current layer
// the new layer covers the canvas, and the token recorded again says so.
TEST_F(LayerTokensTest, PlayingACreateTokenMakesTheNewLayerCommandsLayer) {
    Picture::canvas* c = Document(30, 40);
    bool ok = false;
    const auto bytes = orvella_test::session_from_text("create_floater x 5 y 5 width 10 height 10\n", &ok);
    ASSERT_TRUE(ok);
    // The channel is opened before playback because the played command records itself again, and
    // that text is compared below.
    orvella_test::RecordingChannel recorded;
    ASSERT_TRUE(playback_session(bytes.data(), bytes.size(), "create", false));
    const std::vector<Picture::cruiser*> order = Order(c);
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0]->bounds.right, 40);
    EXPECT_EQ(order[0]->bounds.bottom, 30);
    EXPECT_EQ(c->selected_cruiser, order[0]);
    EXPECT_EQ(recorded.text(), "create_floater x 0 y 0 width 40 height 30\n");
}

// The played line places its layer where the New Layer command that
// recorded it did: right above the current layer, which it replaces as
// current, not on top of the layers above.
TEST_F(LayerTokensTest, APlayedCreateTokenPutsItsLayerAboveTheCurrentLayer) {
    Picture::canvas* c = Document(30, 40);
    Picture::layer* bottom = Layer(c);
    Picture::layer* top = Layer(c);
    // The current layer is described twice, by its own mark and by the canvas's pointer, and the
    // two are kept in step.
    bottom->selected = true;
    c->selected_cruiser = bottom;
    bool ok = false;
    const auto bytes = orvella_test::session_from_text("create_floater x 0 y 0 width 40 height 30\n", &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(playback_session(bytes.data(), bytes.size(), "create", false));
    const std::vector<Picture::cruiser*> order = Order(c);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], bottom);
    EXPECT_EQ(order[2], top) << "the layer above the current one stays on top";
    EXPECT_EQ(c->selected_cruiser, order[1]);
}

// Without a current layer the new layer covers a shown rectangle
// selection; a hidden selection or one that is not a plain rectangle gives
// the whole canvas.
TEST_F(LayerTokensTest, ANewLayerWithoutACurrentLayerCoversAShownRectangleSelection) {
    // `bounds` is in Rect order, top and left first, while the token writes x before y. {5, 6, 15,
    // 26} thus reads x 6 y 5 width 20 height 10.
    const struct {
        const char* name;
        bool shown, rectangle, mask;
        Rect bounds;
        const char* token;
    } cases[] = {
        {"shown rectangle", true, true, false, {5, 6, 15, 26}, "create_floater x 6 y 5 width 20 height 10\n"},
        {"hidden rectangle", false, true, false, {0, 0, 30, 40}, "create_floater x 0 y 0 width 40 height 30\n"},
        {"mask selection", true, false, true, {0, 0, 30, 40}, "create_floater x 0 y 0 width 40 height 30\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A new document for each case, since the layer created by the previous one would
        // otherwise be the current layer.
        Picture::canvas* c = Document(30, 40);
        c->document_canvas = true;
        c->selection_rect = Rect{5, 6, 15, 26};
        c->frisket_shown = k.shown;
        c->selection_visible = k.rectangle;
        c->has_mask_selection = k.mask;
        ASSERT_EQ(c->selected_cruiser, nullptr);
        // The played numbers match none of the expected rectangles, so a layer built from the
        // token's own values would fail every case.
        bool ok = false;
        const auto bytes = orvella_test::session_from_text("create_floater x 1 y 1 width 2 height 2\n", &ok);
        ASSERT_TRUE(ok);
        orvella_test::RecordingChannel recorded;
        ASSERT_TRUE(playback_session(bytes.data(), bytes.size(), "create", false));
        const std::vector<Picture::cruiser*> order = Order(c);
        ASSERT_EQ(order.size(), 1u);
        EXPECT_EQ(order[0]->bounds.top, k.bounds.top);
        EXPECT_EQ(order[0]->bounds.left, k.bounds.left);
        EXPECT_EQ(order[0]->bounds.bottom, k.bounds.bottom);
        EXPECT_EQ(order[0]->bounds.right, k.bounds.right);
        EXPECT_EQ(recorded.text(), k.token);
    }
}

TEST_F(LayerTokensTest, ConvertingTurnsTheSelectedLayersIntoImageLayersInOneUndoStep) {
    orvella_test::ScopedSlot<VectorLayers> registered(&vectors);
    Picture::canvas* c = Document(20, 20);
    Text(c, Rect{0, 0, 2, 2})->selected = true; // met first: its code names the step
    Picture::cruiser_group* closed = Group(c);
    Picture::layer* inside = Layer(closed);
    FillRect(inside, Rect{0, 0, 20, 20}, 0x00445566u);
    closed->selected = true;
    // The open group is not selected itself, so it is searched for selected members instead of
    // being turned into one layer.
    Picture::cruiser_group* open = Group(c, true);
    Picture::shape* dot = FilledShape(open, Rect{1, 1, 3, 3}, 0x00FFFFFFu, 1);
    dot->selected = true;
    Picture::layer* unselected = Layer(open);
    model->set_floating_picture(c, closed, false, false);
    orvella_test::RecordingChannel recorded;
    convert_to_floater(*model);
    const std::vector<Picture::cruiser*> order = Order(c);
    ASSERT_EQ(order.size(), 3u);
    // The closed group became one layer; the open group and its members stay
    // (the one-point shape has nothing to draw).
    EXPECT_EQ(order[1]->kind, Picture::kCruiserImage);
    EXPECT_NE(order[1], closed);
    EXPECT_EQ(order[2], open);
    EXPECT_EQ(Order(open), (std::vector<Picture::cruiser*>{dot, unselected}));
    // The closed group's content has to reach the new layer, not just its place in the list.
    EXPECT_EQ(PixelAt(static_cast<Picture::picture*>(order[1]), 5, 5), 0x00445566u);
    EXPECT_EQ(recorded.text(), "convert_to_floater\n");
    Picture::undo_stack_entry* entry = newest_undo_entry(c);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name_code, 312);
    Picture::undo(false);
    // Undo puts back the very same group object with its member, so converting must keep the
    // replaced group alive for the undo entry instead of freeing it.
    EXPECT_EQ(Order(c)[1], closed);
    EXPECT_EQ(Order(closed), (std::vector<Picture::cruiser*>{inside}));
}

// A layer whose owner can't commit it stays, after alert 568, and the run
// goes on.
TEST_F(LayerTokensTest, ALayerThatCannotBeConvertedStays) {
    Picture::canvas* c = Document(20, 20);
    // `vectors` is not registered in this test, so this two-point shape has something to draw but
    // no area to draw it.
    Picture::shape* s = FilledShape(c, Rect{1, 1, 5, 5}, 0x00FF0000u);
    s->selected = true;
    model->set_floating_picture(c, s, false, false);
    orvella_test::RecordingAlertPresenter alerts;
    orvella_test::ScopedSlot<Zantiq::Orvella::Resources::AlertPresenterSlot> presenter(&alerts);
    convert_run run;
    // The run object carries the state from layer to layer. The procedure opens the undo step and
    // leaves it open, which is why the test closes it with done_with_undo.
    convert_to_floater_proc(*model, s, run);
    EXPECT_TRUE(run.undo_going);
    Picture::done_with_undo();
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(Order(c), (std::vector<Picture::cruiser*>{s}));
    EXPECT_EQ(newest_undo_entry(c)->name_code, 195);
}

} // namespace
