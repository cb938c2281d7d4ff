// An open transform of a document: a moved layer commits in one undo step
// that undo takes back, a scaled layer grows past its bounds, the selection
// moves with the canvas, a cancel puts everything back; a commit that is
// cancelled, runs short of row buffers, whose result cannot take its tiles
// or whose moved selection the canvas cannot take changes no layer, and a
// preview that cannot hold its pixels never opens over its layer.
#include "../layerops/layer_script_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "picture/impasto_shading.h"
#include "picture/media_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "resources/event_clock.h"
#include "selection/selection_state.h"
#include "support/alert_recorder.h"
#include "support/held_tiles.h"
#include "transform/distortion_engine.h"
#include "transform/transform_session.h"
#include "transform_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Selection = Zantiq::Orvella::Selection;

namespace transform_session_test {

namespace T = Zantiq::Orvella::Transform;
namespace Layers = Zantiq::Orvella::Layers;
using T::DragKind;
using T::DragRoles;
using T::TransformSession;
using Node = T::CHandles::CNode;

// A user who cancels at the n-th progress step.
struct CancelAt : IEventClock {
    explicit CancelAt(int n) : left(n) {}
    bool user_cancelled() override { return --left == 0; }
    int left;
};

class SessionTest : public layerops_test::LayerTokens {
protected:
    void SetUp() override {
        LayerTokens::SetUp();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    }
    void TearDown() override {
        EventClock::set(nullptr);
        aborted = false;
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        LayerTokens::TearDown();
    }
    static uint32_t Pattern(int x, int y) { return uint32_t((x * 7 + y * 13) & 0xFF) << 16 | uint32_t(x) << 8 | uint32_t(y); }
    // A word of the pattern under a mask of its kind: 0 selected, 1 partly
    // selected, 2 and 3 unselected; MaskKind spreads the kinds over a layer.
    static uint32_t MaskedPattern(int x, int y, uint32_t kind) {
        const uint32_t mask = kind == 0 ? 0xFFu : kind == 1 ? uint32_t(40 + 7 * x) & 0xFFu : 0u;
        return mask << 24 | Pattern(x, y);
    }
    static uint32_t MaskKind(int x, int y) { return uint32_t(x * 5 + y * 3) % 4; }
    // A shown document with one selected layer: the pattern inside `r`,
    // clear elsewhere.
    Picture::layer* PatternedLayer(Picture::canvas* c, Rect r, const char* name) {
        Picture::layer* l = Layer(c);
        Name(l, name);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint32_t w = Pattern(x, y);
                EXPECT_TRUE(tile_store::put_row(l->pixel_db.get(), y, x, 1, &w));
            }
        l->selected = true;
        return l;
    }
    static std::vector<uint32_t> Pixels(Picture::picture* p) {
        return transform_test::PlaneWords(p->pixel_db.get(), p->height, p->width);
    }
    // The layer now at the place of the first member of the canvas's list.
    static Picture::layer* FirstLayer(Picture::canvas* c) { return static_cast<Picture::layer*>(Picture::cruiser::FromLink(c->children.next)); }
    static Picture::layer* SecondLayer(Picture::canvas* c) { return static_cast<Picture::layer*>(Picture::cruiser::FromLink(c->children.next->next)); }
    static void Move(TransformSession& s, double dx, double dy) {
        s.BeginDrag();
        ASSERT_TRUE(s.DragTo(DragKind::move, DragRoles{}, 0, Node{10, 10}, Node{10 + dx, 10 + dy}, false));
    }

    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
};

TEST_F(SessionTest, AMovedLayerCommitsInOneUndoStepThatUndoTakesBack) {
    Picture::canvas* c = Shown(40, 60);
    Picture::layer* l = PatternedLayer(c, Rect{5, 5, 25, 35}, "moved");
    const std::vector<uint32_t> before = Pixels(l);
    const int entries = countqueue(&c->undo_queue);
    TransformSession s;
    ASSERT_TRUE(s.Open(c, nullptr));
    EXPECT_EQ(s.Handles().startRect.left, 5);
    EXPECT_EQ(s.Handles().startRect.right, 35);
    Move(s, 7, 3);
    watch.seen.clear();
    ASSERT_TRUE(s.Apply());
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(countqueue(&c->undo_queue), entries + 1) << "one undo step";

    Picture::layer* moved = FirstLayer(c);
    EXPECT_NE(moved, l) << "the transformed layer takes the source's place";
    EXPECT_EQ(std::string(moved->name.GetUTF8()), "moved");
    EXPECT_TRUE(moved->selected);
    EXPECT_EQ(c->children.next->next, &c->children) << "no preview layer is left behind";
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 35; ++x) ASSERT_EQ(PixelAt(moved, x + 7, y + 3), Pattern(x, y)) << x << "," << y;
    EXPECT_EQ(PixelAt(moved, 6, 6) >> 24, 255u) << "where it was is clear now";
    // The layers panel hears of the replacement before and after it.
    std::vector<Layers::ChangeDescription> batches;
    for (const auto& d : watch.seen)
        if (d.GetChangeDescription() == Layers::kChangeBatch) batches.push_back(d.GetChangeDescription());
    EXPECT_EQ(batches.size(), 2u);

    Picture::undo(false);
    EXPECT_EQ(FirstLayer(c), l);
    EXPECT_TRUE(Pixels(l) == before) << "undo brings the layer back as it was";
    Picture::redo();
    EXPECT_EQ(PixelAt(FirstLayer(c), 12, 8), Pattern(5, 5));
}

TEST_F(SessionTest, AFilterRefusingBatchReportsSilencesTheReplacementButNotARefresh) {
    Picture::canvas* c = Shown(30, 30);
    PatternedLayer(c, Rect{0, 0, 10, 10}, "quiet");
    TransformSession s;
    ASSERT_TRUE(s.Open(c, nullptr));
    Move(s, 3, 3);
    panel.source().PushFilter();
    panel.source().Filter().Disallow(Layers::kChangeBatch);
    watch.seen.clear();
    ASSERT_TRUE(s.Apply());
    for (const auto& d : watch.seen) EXPECT_NE(d.GetChangeDescription(), Layers::kChangeBatch);
    watch.seen.clear();
    layerops_test::Ops::Report({Layers::kOperationDone, Layers::kChangeAll});
    ASSERT_EQ(watch.seen.size(), 1u) << "a refresh still reaches the panel";
    EXPECT_TRUE(panel.source().GetSelectionIsValid());
    panel.source().PopFilter();
}

TEST_F(SessionTest, ADragDrawsADraftAtTheViewsScaleAndTheFullPreviewAtRelease) {
    constexpr uint32_t kClear = 0xFF000000u;
    // The frame moved by (8, 4), then the same drag going on to (40, 20).
    const auto frameMovedBy = [](TransformSession& s, double dx, double dy) {
        Node corners[4];
        for (int i = 0; i < 4; ++i)
            corners[i] = {s.Handles().corners[i].x + dx, s.Handles().corners[i].y + dy, false};
        s.SetFrame(corners, s.Handles().GetActualCenter());
    };
    Picture::canvas* c = Shown(80, 120);
    c->zoom = 0x4000; // a quarter: blocks of 4 x 4
    Picture::layer* l = PatternedLayer(c, Rect{6, 10, 46, 70}, "dragged");
    const std::vector<uint32_t> before = Pixels(l);

    // The full preview of the frame moved by (40, 20), drawn without a drag.
    std::vector<uint32_t> full;
    {
        TransformSession s;
        ASSERT_TRUE(s.Open(c, nullptr));
        frameMovedBy(s, 40, 20);
        full = Pixels(s.Previews().front()->previewLayer);
        s.Cancel();
    }
    ASSERT_EQ(Pixels(l), before);

    TransformSession s;
    ASSERT_TRUE(s.Open(c, nullptr));
    ASSERT_EQ(s.Previews().front()->step, 4u);
    s.BeginDrag();
    ASSERT_TRUE(s.DragTo(DragKind::move, DragRoles{}, 0, Node{10, 10}, Node{18, 14}, false));
    ASSERT_TRUE(s.DragTo(DragKind::move, DragRoles{}, 0, Node{10, 10}, Node{50, 30}, false));
    Picture::layer* preview = s.Previews().front()->previewLayer;
    const std::vector<uint32_t> draft = Pixels(preview);
    const int width = preview->width;
    int drawn = 0;
    for (int y = 0; y < c->height; ++y)
        for (int x = 0; x < c->width; ++x) {
            const uint32_t got = draft[size_t(y) * size_t(width) + size_t(x)];
            // Every 4 x 4 block takes the full preview's word at the block's
            // centre; nothing of the first step is left.
            const int cx = x / 4 * 4 + 2, cy = y / 4 * 4 + 2;
            drawn += got != kClear;
            ASSERT_EQ(got, full[size_t(cy) * size_t(width) + size_t(cx)]) << x << "," << y;
        }
    EXPECT_GT(drawn, 200);

    // The mouse-up draws the full preview, pixel for pixel.
    s.EndDrag();
    EXPECT_EQ(Pixels(preview), full);
    EXPECT_FALSE(s.Dragging());
    ASSERT_TRUE(s.Apply());
    EXPECT_EQ(PixelAt(FirstLayer(c), 10 + 40, 6 + 20), Pattern(10, 6));
    EXPECT_EQ(PixelAt(FirstLayer(c), 69 + 40, 45 + 20), Pattern(69, 45));
}

TEST_F(SessionTest, ACommitDuringADragWritesTheFullResolutionPixels) {
    // The same turn with the drag ended and with it still going on.
    std::vector<uint32_t> committed[2];
    for (int dragged = 0; dragged < 2; ++dragged) {
        Picture::canvas* c = Shown(80, 120);
        c->zoom = 0x4000; // a quarter: blocks of 4 x 4
        PatternedLayer(c, Rect{6, 10, 46, 70}, "turned");
        TransformSession s;
        ASSERT_TRUE(s.Open(c, nullptr));
        s.BeginDrag();
        ASSERT_TRUE(s.DragTo(DragKind::rotate, DragRoles::ForCorner(1), 0, Node{70, 6}, Node{70, 16}, false));
        if (!dragged) s.EndDrag();
        ASSERT_TRUE(s.Apply());
        committed[dragged] = Pixels(FirstLayer(c));
    }
    EXPECT_EQ(committed[0], committed[1]);
}

TEST_F(SessionTest, AGivenFrameCommitsAsACopyOnlyWhenItIsAWholePixelMove) {
    const struct {
        double dx, dy, stretch;
        bool copy;
    } cases[] = {{4, 2, 0, true}, {4.5, 2, 0, false}, {4, 2, 1, false}};
    for (const auto& k : cases) {
        Picture::canvas* c = Shown(30, 30);
        PatternedLayer(c, Rect{5, 5, 15, 15}, "given");
        TransformSession s;
        ASSERT_TRUE(s.Open(c, nullptr));
        Node corners[4];
        for (int i = 0; i < 4; ++i)
            corners[i] = {s.Handles().corners[i].x + k.dx, s.Handles().corners[i].y + k.dy, false};
        corners[2].x += k.stretch;
        s.SetFrame(corners, s.Handles().GetActualCenter());
        EXPECT_EQ(s.Previews().front()->moveOnly, k.copy) << k.dx << "," << k.dy << "," << k.stretch;
        ASSERT_TRUE(s.Apply());
        if (k.copy) EXPECT_EQ(PixelAt(FirstLayer(c), 9 + 4, 9 + 2), Pattern(9, 9));
    }
}

TEST_F(SessionTest, AScaledLayerGrowsPastItsBoundsAndIsAntialiased) {
    Picture::canvas* c = Shown(60, 60);
    PatternedLayer(c, Rect{10, 10, 30, 30}, "scaled");
    TransformSession s;
    ASSERT_TRUE(s.Open(c, nullptr));
    s.BeginDrag();
    ASSERT_TRUE(s.DragTo(DragKind::scale, DragRoles::ForCorner(2), T::kDragShift, Node{30, 30}, Node{50, 50}, false));
    EXPECT_EQ(s.Handles().corners[2].x, 50);
    ASSERT_TRUE(s.Apply());
    Picture::layer* scaled = FirstLayer(c);
    EXPECT_LE(scaled->bounds.left, 10);
    EXPECT_GE(scaled->bounds.right, 50);
    EXPECT_EQ(PixelAt(scaled, 48, 48) >> 24, 0u) << "the far corner is covered";
    EXPECT_EQ(PixelAt(scaled, 10, 10) >> 24, 0u);
    EXPECT_EQ(PixelAt(scaled, 55, 55) >> 24, 255u);
}

TEST_F(SessionTest, TheCanvasWithASelectionMovesItsSelectedPixelsAndTheSelection) {
    Picture::canvas* c = Shown(30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const uint32_t w = Pattern(x, y) | 0xFF000000u; // unselected
            ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, x, 1, &w));
        }
    std::vector<uint8_t> row(30, 255);
    for (int x = 4; x < 10; ++x) row[size_t(x)] = 0;
    for (int y = 4; y < 10; ++y) ASSERT_TRUE(Selection::put_mask_row(c, y, 0, 30, row.data()));
    c->frisket_shown = true;
    Selection::dirty_selection(c, nullptr);
    ASSERT_TRUE(Selection::is_selection(c));

    TransformSession s;
    ASSERT_TRUE(s.Open(c, nullptr));
    EXPECT_EQ(s.Handles().startRect.left, 4);
    Move(s, 10, 0);
    ASSERT_TRUE(s.Apply());
    EXPECT_EQ(PixelAt(c, 16, 6) & 0x00FFFFFFu, Pattern(6, 6) & 0x00FFFFFFu) << "the selected pixels moved";
    EXPECT_EQ(PixelAt(c, 16, 6) >> 24, 0u) << "and the selection with them";
    EXPECT_EQ(PixelAt(c, 6, 6) >> 24, 255u);
    EXPECT_EQ(PixelAt(c, 25, 25) & 0x00FFFFFFu, Pattern(25, 25) & 0x00FFFFFFu) << "the rest stays";
    EXPECT_EQ(c->selection_bounds.left, 14);
    EXPECT_EQ(c->selection_bounds.right, 20);
}

// Layers given a depth plane as the impasto code gives one.
struct DepthPlanes : Picture::IMediaState {
    void create_impasto_db(Picture::picture* p) override {
        (void)Picture::picture_database::new_database(p->depth_db, p, p->width, p->height, Picture::kDepthFlat, RIP::tile_data_int32, true,
                                             0, 65535);
    }
};

TEST_F(SessionTest, AMovedSelectionOfALayerTakesItsDepthAlongAndLeavesTheRestOfTheRelief) {
    DepthPlanes planes;
    Picture::IMediaState* before = Registered<Picture::IMediaState>::set(&planes);
    Picture::canvas* c = Shown(30, 30);
    Picture::layer* l = PatternedLayer(c, Rect{0, 0, 30, 30}, "relief");
    planes.create_impasto_db(l);
    ASSERT_TRUE(l->depth_db.valid());
    std::vector<uint32_t> relief(30, 0x9000u);
    for (int y = 0; y < 30; ++y) ASSERT_TRUE(tile_store::put_row(l->depth_db.get(), y, 0, 30, relief.data()));
    const uint32_t raised = 0xA000u;
    ASSERT_TRUE(tile_store::put_row(l->depth_db.get(), 5, 5, 1, &raised));
    // The square 4..9 selected.
    std::vector<uint8_t> row(30, 255);
    for (int x = 4; x < 10; ++x) row[size_t(x)] = 0;
    std::vector<uint32_t> unselected(30);
    for (int y = 0; y < 30; ++y) {
        ASSERT_TRUE(tile_store::get_row(c->pixel_db.get(), y, 0, 30, unselected.data()));
        for (uint32_t& w : unselected) w |= 0xFF000000u;
        ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, 30, unselected.data()));
    }
    for (int y = 4; y < 10; ++y) ASSERT_TRUE(Selection::put_mask_row(c, y, 0, 30, row.data()));
    c->frisket_shown = true;
    Selection::dirty_selection(c, nullptr);

    TransformSession s;
    ASSERT_TRUE(s.Open(c, nullptr));
    Move(s, 12, 0);
    ASSERT_TRUE(s.Apply());
    Picture::layer* moved = FirstLayer(c);
    ASSERT_TRUE(moved->depth_db.valid());
    const auto depthAt = [&](int x, int y) {
        uint32_t v = 0;
        EXPECT_TRUE(tile_store::get_row(moved->depth_db.get(), y - moved->v, x - moved->h, 1, &v));
        return v & 0xFFFFu;
    };
    EXPECT_EQ(PixelAt(moved, 17, 5), Pattern(5, 5)) << "the selected square moved";
    EXPECT_EQ(depthAt(17, 5), 0xA000u) << "with its relief";
    EXPECT_EQ(depthAt(25, 25), 0x9000u) << "the relief outside the selection stays";
    EXPECT_EQ(PixelAt(moved, 25, 25), Pattern(25, 25));
    Registered<Picture::IMediaState>::set(before);
}

// A scaled selection of a layer lands over what stays of the layer with the
// same words whether or not the layer has a relief: partly clear and clear
// words over the pixels left behind, and over rows the layer left empty.
TEST_F(SessionTest, AScaledSelectionOverTheRestOfItsLayerGivesTheSameWordsWithOrWithoutARelief) {
    DepthPlanes planes;
    Picture::IMediaState* before = Registered<Picture::IMediaState>::set(&planes);
    std::vector<uint32_t> words[2];
    for (int relief = 0; relief < 2; ++relief) {
        SCOPED_TRACE(relief ? "with a relief" : "without a relief");
        Picture::canvas* c = Shown(40, 40);
        Picture::layer* l = Layer(c);
        Name(l, "glass");
        std::vector<uint32_t> row(40);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x) {
                row[size_t(x)] = MaskedPattern(x, y, MaskKind(x, y));
            }
            ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, 40, row.data()));
        }
        l->selected = true;
        if (relief) {
            planes.create_impasto_db(l);
            ASSERT_TRUE(l->depth_db.valid());
        }
        // The square 4..15 selected.
        std::vector<uint32_t> unselected(40);
        for (int y = 0; y < 40; ++y) {
            ASSERT_TRUE(tile_store::get_row(c->pixel_db.get(), y, 0, 40, unselected.data()));
            for (uint32_t& w : unselected) w |= 0xFF000000u;
            ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, 40, unselected.data()));
        }
        std::vector<uint8_t> mask(40, 255);
        for (int x = 4; x < 16; ++x) mask[size_t(x)] = 0;
        for (int y = 4; y < 16; ++y) ASSERT_TRUE(Selection::put_mask_row(c, y, 0, 40, mask.data()));
        c->frisket_shown = true;
        Selection::dirty_selection(c, nullptr);

        TransformSession s;
        ASSERT_TRUE(s.Open(c, nullptr));
        // Half as large again, reaching down into the empty rows.
        const Node corners[4] = {{6.5, 14.25, false}, {24.5, 14.25, false}, {24.5, 32.25, false}, {6.5, 32.25, false}};
        s.SetFrame(corners, Node{15.5, 23.25, false});
        ASSERT_TRUE(s.Apply());
        words[relief] = Pixels(FirstLayer(c));
        size_t partly = 0;
        for (uint32_t w : words[relief]) partly += (w >> 24) != 0 && (w >> 24) != 255;
        EXPECT_GT(partly, 50u) << "partly clear words in the result";
    }
    EXPECT_TRUE(words[0] == words[1]);
    Registered<Picture::IMediaState>::set(before);
}

// A turned layer's new layer holds tiles only where its frame reaches: the
// corners of its bounds that the turned square leaves empty stay constant
// clear cells, with the turned pixels beside them.
TEST_F(SessionTest, ATurnedLayerKeepsTheTilesItsFrameDoesNotReachConstant) {
    Picture::canvas* c = Shown(1000, 1000);
    PatternedLayer(c, Rect{200, 200, 800, 800}, "turned");
    TransformSession s;
    ASSERT_TRUE(s.Open(c, nullptr));
    // A quarter of a quarter turn about the centre.
    const double d = 300 * std::sqrt(2.0);
    const Node corners[4] = {{500, 500 - d, false}, {500 + d, 500, false}, {500, 500 + d, false}, {500 - d, 500, false}};
    s.SetFrame(corners, Node{500, 500, false});
    ASSERT_TRUE(s.Apply());
    Picture::layer* turned = FirstLayer(c);
    RIP::IPictureDatabase* db = turned->pixel_db.get();
    const int last = tile_store::tiles_across(db) - 1, bottom = tile_store::tiles_down(db) - 1;
    ASSERT_GE(last, 2);
    ASSERT_GE(bottom, 2);
    for (const auto& [column, row] : {std::pair{0, 0}, std::pair{last, 0}, std::pair{0, bottom}, std::pair{last, bottom}}) {
        unsigned int value = 0;
        EXPECT_TRUE(tile_store::tile_solid(db, column, row, &value)) << "tile " << column << ", " << row;
        EXPECT_EQ(value, 0xFF000000u);
    }
    EXPECT_FALSE(tile_store::tile_solid(db, 1, 1, nullptr));
    EXPECT_EQ(PixelAt(turned, 500, 500) >> 24, 0u);
    EXPECT_EQ(PixelAt(turned, 500, 500 - int(d) + 3) >> 24, 0u) << "the top corner is drawn";
    EXPECT_EQ(PixelAt(turned, 240, 240) >> 24, 255u) << "outside the turned square";
}

// A turned frame has the plane its commit reads the layer into made on the
// transform's own thread; a commit into a kept plane, with the words of an
// earlier, different layer in it, gives the words of one into a new plane.
TEST_F(SessionTest, ATurnedFrameHasItsPlaneMadeAheadAndACommitIntoAKeptPlaneGivesTheSameWords) {
    const auto turned = [&](Rect r, const char* name) {
        Picture::canvas* c = Shown(700, 700);
        Picture::layer* l = PatternedLayer(c, r, name);
        (void)l;
        TransformSession s;
        EXPECT_TRUE(s.Open(c, nullptr));
        const Node corners[4] = {{300, 20, false}, {640, 300, false}, {360, 640, false}, {20, 360, false}};
        s.SetFrame(corners, Node{330, 330, false});
        EXPECT_TRUE(TransformSession::WaitForPlanesAhead(30.0));
        EXPECT_TRUE(s.Apply());
        return Pixels(FirstLayer(c));
    };
    const std::vector<uint32_t> fresh = turned(Rect{61, 67, 661, 667}, "first");
    EXPECT_GT(TransformSession::PlanesAheadSeconds(), 0.0);
    (void)turned(Rect{0, 0, 600, 600}, "other");
    EXPECT_TRUE(turned(Rect{61, 67, 661, 667}, "again") == fresh);
}

// A frame asks for the planes ahead exactly when its commit reads them: a
// scale, a mirror and a move read the layer where it lies, a turn and a
// perspective through planes. A layer lifted whole gives its tiles back
// before the result takes its own, and undo and redo still give its words.
TEST_F(SessionTest, AFrameAsksForPlanesAheadOnlyWhenItsCommitReadsThem) {
    const struct {
        const char* name;
        Node corners[4];
        bool planes;
    } cases[] = {
        {"enlarged", {{-42, -42, false}, {162, -42, false}, {162, 162, false}, {-42, 162, false}}, false},
        {"halved", {{30, 30, false}, {90, 30, false}, {90, 90, false}, {30, 90, false}}, false},
        {"mirrored", {{120, 0, false}, {0, 0, false}, {0, 120, false}, {120, 120, false}}, false},
        {"moved", {{7, 3, false}, {127, 3, false}, {127, 123, false}, {7, 123, false}}, false},
        {"turned", {{60, -25, false}, {145, 60, false}, {60, 145, false}, {-25, 60, false}}, true},
        {"perspective", {{20, 0, false}, {100, 0, false}, {120, 120, false}, {0, 120, false}}, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Picture::canvas* c = Shown(120, 120);
        Picture::layer* l = PatternedLayer(c, Rect{0, 0, 120, 120}, k.name);
        const std::vector<uint32_t> before = Pixels(l);
        TransformSession s;
        ASSERT_TRUE(s.Open(c, nullptr));
        s.SetFrame(k.corners, Node{60, 60, false});
        ASSERT_EQ(s.Previews().size(), 1u);
        EXPECT_EQ(T::CommitReadsPlanes(*s.Previews().front(), s.Handles(), false), k.planes);
        const uint64_t read = TransformSession::PlanesRead();
        ASSERT_TRUE(s.Apply());
        EXPECT_EQ(TransformSession::PlanesRead() > read, k.planes) << "the commit reads planes";
        const std::vector<uint32_t> result = Pixels(FirstLayer(c));
        RIP::IPictureDatabase* lifted = l->pixel_db.get();
        for (int row = 0; row < tile_store::tiles_down(lifted); ++row)
            for (int column = 0; column < tile_store::tiles_across(lifted); ++column) {
                unsigned int value = 0;
                EXPECT_TRUE(tile_store::tile_solid(lifted, column, row, &value)) << "tile " << column << ", " << row;
                EXPECT_EQ(value, 0xFF000000u);
            }
        Picture::undo(false);
        EXPECT_EQ(FirstLayer(c), l);
        EXPECT_TRUE(Pixels(l) == before) << "undo brings the layer back as it was";
        Picture::redo();
        EXPECT_TRUE(Pixels(FirstLayer(c)) == result);
    }
}

// What a commit leaves of its layer stays under the transformed pixels: the
// clear words with a colour of their own outside the lifted pixels, and
// every pixel of a layer that a duplicating transform did not lift.
TEST_F(SessionTest, WhatTheLiftLeavesOfTheLayerStaysUnderTheCommittedPixels) {
    const uint32_t tinted = 0xFF123456u;
    for (bool duplicate : {false, true}) {
        SCOPED_TRACE(duplicate ? "duplicated" : "lifted");
        Picture::canvas* c = Shown(60, 60);
        Picture::layer* l = PatternedLayer(c, Rect{10, 10, 30, 30}, "moved");
        ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), 45, 50, 1, &tinted));
        TransformSession s;
        TransformSession::Options options;
        options.duplicate = duplicate;
        ASSERT_TRUE(s.Open(c, nullptr, options));
        // A move by a fraction of a pixel, drawn antialiased.
        const Node corners[4] = {{30.5, 10, false}, {50.5, 10, false}, {50.5, 30, false}, {30.5, 30, false}};
        s.SetFrame(corners, Node{40.5, 20, false});
        ASSERT_TRUE(s.Apply());
        Picture::layer* moved = FirstLayer(c);
        EXPECT_EQ(PixelAt(moved, 50, 45), tinted);
        EXPECT_EQ(PixelAt(moved, 40, 20) >> 24, 0u) << "the moved pixels";
        EXPECT_EQ(PixelAt(moved, 15, 15), duplicate ? Pattern(15, 15) : 0xFF000000u);
    }
}

// A layer lifted whole lands with the same words whether or not it has a
// relief, for every way of drawing a frame: partly clear and clear words
// with colours of their own, the frame reaching past the layer's bounds, a
// clear word with a colour outside them.
TEST_F(SessionTest, ALayerLiftedWholeGivesTheSameWordsWithOrWithoutARelief) {
    DepthPlanes planes;
    Picture::IMediaState* before = Registered<Picture::IMediaState>::set(&planes);
    struct Case {
        const char* name;
        Node corners[4];
    };
    const Case cases[] = {
        {"enlarged", {{8.5, 9.25, false}, {38.5, 9.25, false}, {38.5, 36.25, false}, {8.5, 36.25, false}}},
        {"turned", {{14, 2.5, false}, {40.5, 12, false}, {31, 38.5, false}, {4.5, 29, false}}},
        {"perspective", {{14, 6, false}, {30, 6, false}, {40, 36, false}, {4, 36, false}}},
        {"mirrored", {{34, 12, false}, {12, 12, false}, {12, 30, false}, {34, 30, false}}},
        {"a quarter turn", {{41, 12, false}, {41, 34, false}, {23, 34, false}, {23, 12, false}}},
    };
    for (const Case& frame : cases) {
        std::vector<uint32_t> words[2];
        for (int relief = 0; relief < 2; ++relief) {
            SCOPED_TRACE(testing::Message() << frame.name << (relief ? ", with a relief" : ", without a relief"));
            Picture::canvas* c = Shown(48, 48);
            Picture::layer* l = Layer(c);
            Name(l, "glass");
            std::vector<uint32_t> row(22);
            for (int y = 12; y < 30; ++y) {
                for (int x = 12; x < 34; ++x) {
                    row[size_t(x - 12)] = MaskedPattern(x, y, MaskKind(x, y));
                }
                ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 12, 22, row.data()));
            }
            const uint32_t tinted = 0xFF123456u;
            ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), 44, 3, 1, &tinted));
            l->selected = true;
            if (relief) {
                planes.create_impasto_db(l);
                ASSERT_TRUE(l->depth_db.valid());
            }
            TransformSession s;
            ASSERT_TRUE(s.Open(c, nullptr));
            s.SetFrame(frame.corners, Node{23, 21, false});
            ASSERT_TRUE(s.Apply());
            Picture::layer* done = FirstLayer(c);
            words[relief] = Pixels(done);
            EXPECT_EQ(PixelAt(done, 3, 44), tinted);
        }
        EXPECT_TRUE(words[0] == words[1]) << frame.name;
    }
    Registered<Picture::IMediaState>::set(before);
}

// A layer whose every cell the lift cleared lands with the same words with
// or without a relief when the frame takes its partly clear pixels past the
// layer's own bounds: there, as over the lifted cells, they lie over clear.
TEST_F(SessionTest, ALayerLiftedWholeToPastItsBoundsGivesTheSameWordsWithOrWithoutARelief) {
    DepthPlanes planes;
    Picture::IMediaState* before = Registered<Picture::IMediaState>::set(&planes);
    struct Case {
        const char* name;
        Node corners[4];
    };
    const Case cases[] = {
        {"enlarged past every edge", {{-9.5, -7.25, false}, {55.5, -7.25, false}, {55.5, 51.75, false}, {-9.5, 51.75, false}}},
        {"moved past the right edge", {{20.5, 3, false}, {60.5, 3, false}, {60.5, 43, false}, {20.5, 43, false}}},
        {"turned", {{20, -6, false}, {52, 14, false}, {28, 48, false}, {-4, 26, false}}},
    };
    const int side = 40;
    for (const Case& frame : cases) {
        std::vector<uint32_t> words[2];
        for (int relief = 0; relief < 2; ++relief) {
            SCOPED_TRACE(testing::Message() << frame.name << (relief ? ", with a relief" : ", without a relief"));
            Picture::canvas* c = Shown(side, side);
            Picture::layer* l = Layer(c);
            Name(l, "glass");
            std::vector<uint32_t> row(static_cast<size_t>(side));
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    // Opaque along the layer's edges, so the lift takes all of it.
                    const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
                    row[size_t(x)] = MaskedPattern(x, y, edge ? 2u : MaskKind(x, y));
                }
                ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, side, row.data()));
            }
            l->selected = true;
            if (relief) {
                planes.create_impasto_db(l);
                ASSERT_TRUE(l->depth_db.valid());
            }
            TransformSession s;
            ASSERT_TRUE(s.Open(c, nullptr));
            s.SetFrame(frame.corners, Node{side / 2.0, side / 2.0, false});
            ASSERT_TRUE(s.Apply());
            words[relief] = Pixels(FirstLayer(c));
        }
        EXPECT_TRUE(words[0] == words[1]) << frame.name;
        size_t blended = 0;
        for (uint32_t w : words[0]) blended += (w >> 24) != 0 && (w >> 24) != 255;
        EXPECT_GT(blended, 100u) << frame.name;
    }
    Registered<Picture::IMediaState>::set(before);
}

TEST_F(SessionTest, ACancelPutsEverySourceBackAndLeavesNoStep) {
    Picture::canvas* c = Shown(40, 40);
    Picture::layer* a = PatternedLayer(c, Rect{0, 0, 20, 20}, "a");
    Picture::layer* b = PatternedLayer(c, Rect{20, 20, 40, 40}, "b");
    const std::vector<uint32_t> beforeA = Pixels(a), beforeB = Pixels(b);
    const int entries = countqueue(&c->undo_queue);
    TransformSession s;
    ASSERT_TRUE(s.Open(c, nullptr));
    EXPECT_EQ(s.Previews().size(), 2u);
    Move(s, 5, 5);
    EXPECT_NE(Pixels(a), beforeA) << "lifted while the transform is open";
    s.Cancel();
    EXPECT_TRUE(Pixels(a) == beforeA);
    EXPECT_TRUE(Pixels(b) == beforeB);
    EXPECT_EQ(countqueue(&c->undo_queue), entries);
    EXPECT_EQ(FirstLayer(c), a);
    EXPECT_EQ(SecondLayer(c), b);
    EXPECT_EQ(c->children.next->next->next, &c->children) << "the preview layers are gone";
}

TEST_F(SessionTest, ACommitCancelledPartWayChangesNoLayer) {
    Picture::canvas* c = Shown(40, 40);
    Picture::layer* a = PatternedLayer(c, Rect{0, 0, 20, 20}, "a");
    Picture::layer* b = PatternedLayer(c, Rect{20, 20, 40, 40}, "b");
    const std::vector<uint32_t> beforeA = Pixels(a), beforeB = Pixels(b);
    const int entries = countqueue(&c->undo_queue);
    TransformSession s;
    ASSERT_TRUE(s.Open(c, nullptr));
    Move(s, 5, 5);
    const std::vector<uint32_t> liftedA = Pixels(a), liftedB = Pixels(b);
    CancelAt cancel(1); // at the end of the first layer
    EventClock::set(&cancel);
    EXPECT_FALSE(s.Apply());
    EventClock::set(nullptr);
    EXPECT_TRUE(s.IsOpen()) << "the transform stays open";
    EXPECT_EQ(FirstLayer(c), a) << "neither layer was replaced";
    EXPECT_EQ(SecondLayer(c), b);
    EXPECT_TRUE(Pixels(a) == liftedA);
    EXPECT_TRUE(Pixels(b) == liftedB);
    s.Cancel();
    EXPECT_TRUE(Pixels(a) == beforeA);
    EXPECT_TRUE(Pixels(b) == beforeB);
    EXPECT_EQ(countqueue(&c->undo_queue), entries);
}

// A commit stopped after its result was made, then a cancel: every word and
// the relief of the layer come back, whether the lifted copy is the layer's
// own words (no selection) or the selected share under its mask.
TEST_F(SessionTest, ACancelAfterAStoppedCommitPutsBackTheWordsAndReliefWithOrWithoutASelection) {
    DepthPlanes planes;
    Picture::IMediaState* before = Registered<Picture::IMediaState>::set(&planes);
    for (const bool selection : {false, true})
        for (const bool relief : {false, true}) {
            SCOPED_TRACE(testing::Message() << (selection ? "selection" : "whole layer") << (relief ? ", relief" : ""));
            Picture::canvas* c = Shown(30, 30);
            Picture::layer* l = Layer(c);
            Name(l, "stopped");
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 30; ++x) {
                    const uint32_t w = MaskedPattern(x, y, MaskKind(x, y));
                    ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, x, 1, &w));
                }
            l->selected = true;
            if (relief) {
                planes.create_impasto_db(l);
                ASSERT_TRUE(l->depth_db.valid());
                for (int y = 0; y < 30; ++y)
                    for (int x = 0; x < 30; ++x) {
                        const uint32_t d = 0x8000u + uint32_t(x * 31 + y * 17);
                        ASSERT_TRUE(tile_store::put_row(l->depth_db.get(), y, x, 1, &d));
                    }
            }
            if (selection) {
                // Inside the square 4..19 pixels selected, partly selected
                // and not; the rest of the canvas not.
                std::vector<uint32_t> unselected(30);
                for (int y = 0; y < 30; ++y) {
                    ASSERT_TRUE(tile_store::get_row(c->pixel_db.get(), y, 0, 30, unselected.data()));
                    for (uint32_t& w : unselected) w |= 0xFF000000u;
                    ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, 30, unselected.data()));
                }
                std::vector<uint8_t> row(30, 255);
                for (int y = 4; y < 20; ++y) {
                    for (int x = 4; x < 20; ++x) row[size_t(x)] = uint8_t((x + y) % 3 == 0 ? 0 : (x + y) % 3 == 1 ? 255 : 40 + 9 * x);
                    ASSERT_TRUE(Selection::put_mask_row(c, y, 0, 30, row.data()));
                }
                c->frisket_shown = true;
                Selection::dirty_selection(c, nullptr);
            }
            const std::vector<uint32_t> words = Pixels(l);
            const std::vector<uint32_t> depth =
                relief ? transform_test::PlaneWords(l->depth_db.get(), 30, 30) : std::vector<uint32_t>{};
            TransformSession s;
            ASSERT_TRUE(s.Open(c, nullptr));
            Move(s, 5, 3);
            CancelAt cancel(1); // once the result is made
            EventClock::set(&cancel);
            EXPECT_FALSE(s.Apply());
            EventClock::set(nullptr);
            EXPECT_EQ(FirstLayer(c), l);
            s.Cancel();
            EXPECT_TRUE(Pixels(l) == words);
            if (relief) EXPECT_TRUE(transform_test::PlaneWords(l->depth_db.get(), 30, 30) == depth);
        }
    Registered<Picture::IMediaState>::set(before);
}

TEST_F(SessionTest, ACommitShortOfMemoryShowsTheMemoryAlertAndChangesNoLayer) {
    // The preview's scratch rows and one thread's row buffers are lent, and
    // nothing after: with two threads the second has no row buffers; with
    // one, nothing is left for lifting the layer out, and a commit that
    // took it for lifted would lay the moved copy over the old pixels.
    for (const unsigned threads : {2u, 1u}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        Picture::canvas* c = Shown(40, 40);
        Picture::layer* a = PatternedLayer(c, Rect{0, 0, 20, 20}, "a");
        const std::vector<uint32_t> before = Pixels(a);
        transform_test::ScarceRows scarce(1 + 4);
        TransformSession s;
        TransformSession::Options options;
        options.threads = threads;
        options.memory = &scarce;
        ASSERT_TRUE(s.Open(c, nullptr, options));
        Move(s, 4, 0);
        alerts.shown.clear();
        EXPECT_FALSE(s.Apply());
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0], orvella_test::RecordingAlertPresenter::textOf("1_11"));
        EXPECT_EQ(FirstLayer(c), a);
        s.Cancel();
        EXPECT_TRUE(Pixels(a) == before);
    }
}

// Memory that runs out at the first progress step of a commit: once the
// first layer's result is made, before the next one's.
struct ShortAfterTheFirstResult : IEventClock {
    bool user_cancelled() override {
        if (!ranShort) held.HoldAll();
        ranShort = true;
        return false;
    }
    orvella_test::HeldTiles held;
    bool ranShort = false;
};

TEST_F(SessionTest, ACommitWhoseResultCannotTakeItsTilesShowsTheMemoryAlertAndChangesNoLayer) {
    // A frame for each pass a commit of a convex frame takes: a move onto
    // whole pixels is copied, a scale along the axes and a turn go over the
    // target pixels, each its own way. Two layers are transformed; the second
    // one's result, over tiles across and down, gets none. Each layer is
    // lifted whole, so nothing after the render writes into its result.
    using Frame = void (*)(TransformSession&);
    static const Node kScaled[4] = {{0, 0}, {540, 0}, {540, 280}, {0, 280}};
    const struct {
        const char* name;
        Frame frame;
    } passes[] = {
        {"move", [](TransformSession& s) { Move(s, 7, 3); }},
        {"scale", [](TransformSession& s) { s.SetFrame(kScaled, Node{270, 140}); }},
        {"turn", [](TransformSession& s) { s.Rotate(0.3); }},
    };
    for (const auto& pass : passes) {
        SCOPED_TRACE(pass.name);
        Picture::canvas* c = Shown(300, 600);
        Picture::layer* a = PatternedLayer(c, Rect{0, 0, 250, 500}, "a");
        Picture::layer* b = PatternedLayer(c, Rect{20, 30, 240, 480}, "b");
        const std::vector<uint32_t> beforeA = Pixels(a), beforeB = Pixels(b);
        TransformSession s;
        ASSERT_TRUE(s.Open(c, nullptr));
        ASSERT_EQ(s.Previews().size(), 2u);
        pass.frame(s);
        alerts.shown.clear();
        ShortAfterTheFirstResult clock;
        EventClock::set(&clock);
        EXPECT_FALSE(s.Apply());
        EventClock::set(nullptr);
        clock.held.ReleaseAll();
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0], orvella_test::RecordingAlertPresenter::textOf("1_11"));
        EXPECT_TRUE((FirstLayer(c) == a && SecondLayer(c) == b) || (FirstLayer(c) == b && SecondLayer(c) == a));
        s.Cancel();
        EXPECT_TRUE(Pixels(a) == beforeA);
        EXPECT_TRUE(Pixels(b) == beforeB);
    }
}

TEST_F(SessionTest, ASelectionTheCanvasCannotTakeAsItMovesWithALayerShowsTheMemoryAlertAndChangesNothing) {
    // The canvas is unselected but for two squares, and its second row of
    // tiles holds one word on the left, which gets no tile of its own once
    // memory runs out. Moved down, the upper square goes there and the lower
    // one, on the first row of that row of tiles, off the canvas: the rows
    // above are written, and the first row of the second row of tiles is
    // written on the right and refused on the left.
    Picture::canvas* c = Shown(480, 300);
    Picture::layer* a = PatternedLayer(c, Rect{0, 0, 250, 300}, "a");
    std::vector<uint32_t> words(300);
    for (int y = 0; y < 480; ++y) {
        ASSERT_TRUE(tile_store::get_row(c->pixel_db.get(), y, 0, 300, words.data()));
        for (uint32_t& w : words) w |= 0xFF000000u;
        ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, 300, words.data()));
    }
    std::vector<uint8_t> row(300);
    for (int y = 20; y < 250; ++y) {
        std::fill(row.begin(), row.end(), uint8_t(255));
        if (y < 60) std::fill(row.begin() + 20, row.begin() + 60, uint8_t(0));
        if (y >= 230) std::fill(row.begin() + 250, row.begin() + 270, uint8_t(0));
        ASSERT_TRUE(Selection::put_mask_row(c, y, 0, 300, row.data()));
    }
    c->frisket_shown = true;
    Selection::dirty_selection(c, nullptr);
    ASSERT_TRUE(Selection::is_selection(c));
    const Rect whole{0, 0, 480, 300};
    std::vector<uint8_t> maskBefore;
    ASSERT_TRUE(Selection::get_mask_area(c, whole, maskBefore));
    const std::vector<uint32_t> before = Pixels(a);
    TransformSession s;
    ASSERT_TRUE(s.Open(c, nullptr));
    Move(s, 0, 250);
    alerts.shown.clear();
    ShortAfterTheFirstResult clock;
    EventClock::set(&clock);
    EXPECT_FALSE(s.Apply());
    EventClock::set(nullptr);
    clock.held.ReleaseAll();
    ASSERT_TRUE(clock.ranShort);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0], orvella_test::RecordingAlertPresenter::textOf("1_11"));
    EXPECT_EQ(FirstLayer(c), a) << "no layer is committed";
    std::vector<uint8_t> mask;
    ASSERT_TRUE(Selection::get_mask_area(c, whole, mask));
    EXPECT_TRUE(mask == maskBefore) << "the mask is as it was";
    s.Cancel();
    EXPECT_TRUE(Pixels(a) == before);
}

TEST_F(SessionTest, APreviewThatCannotHoldItsPixelsNeverOpensOverItsLayer) {
    Picture::canvas* c = Shown(40, 40);
    Picture::layer* a = PatternedLayer(c, Rect{0, 0, 20, 20}, "a");
    const std::vector<uint32_t> before = Pixels(a);
    const int entries = countqueue(&c->undo_queue);
    transform_test::ScarceRows none(0);
    TransformSession s;
    TransformSession::Options options;
    options.memory = &none;
    alerts.shown.clear();
    EXPECT_FALSE(s.Open(c, nullptr, options));
    EXPECT_FALSE(s.IsOpen());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0], orvella_test::RecordingAlertPresenter::textOf("1_11"));
    EXPECT_TRUE(Pixels(a) == before);
    EXPECT_EQ(countqueue(&c->undo_queue), entries);
    EXPECT_EQ(c->children.next->next, &c->children) << "no preview layer stays";
}

TEST_F(SessionTest, ALockedLayerIsNotTransformed) {
    Picture::canvas* c = Shown(20, 20);
    Picture::layer* a = PatternedLayer(c, Rect{0, 0, 10, 10}, "fixed");
    a->flags |= Picture::kCruiserLocked;
    TransformSession s;
    alerts.shown.clear();
    EXPECT_FALSE(s.Open(c, nullptr));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("fixed"), std::string::npos) << "the locked layer is named";
    EXPECT_EQ(PixelAt(a, 3, 3), Pattern(3, 3));
}

// A frame folded over itself (two corners crossed: a bow tie) commits like
// any other, with or without a selection: the bands drawn in order over the
// target, undone and redone.
TEST_F(SessionTest, AFoldedFrameCommitsAndUndoes) {
    const Node folds[][4] = {
        {{0, 0, false}, {120, 0, false}, {0, 120, false}, {120, 120, false}},
        {{120, 0, false}, {0, 0, false}, {120, 120, false}, {0, 120, false}},
        {{10, 10, false}, {110, 110, false}, {110, 10, false}, {10, 110, false}},
    };
    for (const bool selection : {false, true})
        for (const auto& corners : folds) {
            SCOPED_TRACE(selection ? "selection" : "whole layer");
            Picture::canvas* c = Shown(120, 120);
            Picture::layer* l = PatternedLayer(c, Rect{0, 0, 120, 120}, "folded");
            if (selection) {
                std::vector<uint8_t> row(120, 0);
                std::fill(row.begin() + 20, row.begin() + 90, uint8_t(255));
                for (int y = 15; y < 100; ++y)
                    ASSERT_TRUE(Selection::put_mask_row(c, y, 0, 120, row.data()));
                c->frisket_shown = true;
                Selection::dirty_selection(c, nullptr);
            }
            const std::vector<uint32_t> before = Pixels(l);
            TransformSession s;
            ASSERT_TRUE(s.Open(c, nullptr));
            s.SetFrame(corners, Node{60, 60, false});
            ASSERT_TRUE(s.Apply());
            const std::vector<uint32_t> result = Pixels(FirstLayer(c));
            EXPECT_FALSE(result == before) << "the fold moves the pixels";
            Picture::undo(false);
            EXPECT_TRUE(Pixels(l) == before);
            Picture::redo();
            EXPECT_TRUE(Pixels(FirstLayer(c)) == result);
        }
}

} // namespace transform_session_test
