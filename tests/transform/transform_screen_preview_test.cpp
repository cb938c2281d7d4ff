// The transform's screen preview: the row kernels that tint the merged
// source, the silhouette sampled through the frame at window resolution (one
// cell of step x step source pixels per window pixel zoomed out, cells that
// end at the frame's edges) the same at any thread count, overlapping
// layers merged by the larger alpha, and the buffer following the view as
// it scrolls and resizes.
#include "../layerops/layer_script_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "picture/tile_store.h"
#include "transform/transform_screen_preview.h"
#include "transform/transform_session.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace transform_screen_preview_test {

namespace T = Zantiq::Orvella::Transform;
using Node = T::CHandles::CNode;

constexpr uint32_t kTintColour = T::kScreenPreviewTint & 0x00FFFFFFu;

uint32_t Silhouette(uint32_t transparency) { return (255u - transparency) * 192u / 255u; }

TEST(ScreenPreviewKernels, EachModeTurnsTransparencyIntoTheTintsAlpha) {
    const uint32_t tint = T::kScreenPreviewTint;
    const struct {
        int mode;
        uint32_t source, before, want;
    } cases[] = {
        {T::kCopyTint, 0x80123456u, 0u, 0xC0123456u},
        {T::kDecodeTint, 0x00123456u, 0u, 0xC0123456u},
        // Half transparent: alpha 127 x 192 / 255, the colour laid over white.
        {T::kDecodeTint, 0x80000000u, 0u, 0x5F808080u},
        {T::kCanvasAlphaTint, 0x00FFFFFFu, 0u, 0xC0000000u | kTintColour},
        {T::kCanvasAlphaTint, 0x80FFFFFFu, 0u, 0x5F000000u | kTintColour},
        {T::kCanvasAlphaTint, 0xFF123456u, 0xC0FFFFFFu, kTintColour},
        {T::kMaxAlphaTint, 0x80FFFFFFu, 0xC0000000u, 0xC0000000u | kTintColour},
        {T::kMaxAlphaTint, 0x00FFFFFFu, 0x10000000u, 0xC0000000u | kTintColour},
        {T::kMaxAlphaTint, 0xFF000000u, 0u, kTintColour},
    };
    for (const auto& k : cases) {
        uint32_t out = k.before;
        T::CopyRowInMode(k.mode, &out, &k.source, 1, tint);
        EXPECT_EQ(out, k.want) << "mode " << k.mode << " source " << std::hex << k.source;
    }
    // An unknown mode: tint, tint, not tint, not tint over whole fours; the
    // rest the tint.
    std::vector<uint32_t> row(6, 0u), source(6, 0u);
    T::CopyRowInMode(9, row.data(), source.data(), 6, tint);
    EXPECT_EQ(row, (std::vector<uint32_t>{tint, tint, ~tint, ~tint, tint, tint}));
}

class ScreenPreviewTest : public layerops_test::LayerTokens {
protected:
    // A selected layer holding `word` inside r, clear elsewhere; with
    // `varied` the transparency changes from pixel to pixel.
    Picture::layer* FilledLayer(Picture::canvas* c, Rect r, uint32_t word, bool varied = false) {
        Picture::layer* l = Layer(c);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint32_t w = varied ? (Transparency(x, y) << 24) | 0x00336699u : word;
                EXPECT_TRUE(tile_store::put_row(l->pixel_db.get(), y, x, 1, &w));
            }
        l->selected = true;
        return l;
    }
    static uint32_t Transparency(int x, int y) { return uint32_t(x * 3 + y * 5) & 0xFFu; }
    // The document shown at `zoom` (16.16), its point (0, 0) at window
    // point (ox, oy), in a view w x h.
    static T::ScreenView View(Picture::canvas* c, int zoom, int w, int h, int ox = 0, int oy = 0) {
        c->zoom = zoom;
        c->rotation = 0;
        const int32_t identity[4] = {0x10000, 0, 0, 0x10000};
        for (int i = 0; i < 4; ++i) c->rotation_matrix[i] = identity[i];
        c->picture_centre[0] = c->picture_centre[1] = 0;
        c->picture_offset[0] = c->picture_offset[1] = 0;
        c->window_centre[0] = ox * 0x10000;
        c->window_centre[1] = oy * 0x10000;
        c->window_offset[0] = c->window_offset[1] = 0;
        c->window_rect = Rect{0, 0, int16_t(h), int16_t(w)};
        c->update_transforms();
        return T::ScreenViewOf(*c);
    }
    static void MoveFrame(T::TransformSession& s, double dx, double dy) {
        Node corners[4];
        for (int i = 0; i < 4; ++i) corners[i] = Node{s.Handles().corners[i].x + dx, s.Handles().corners[i].y + dy};
        s.SetFrame(corners, Node{s.Handles().centre.x + dx, s.Handles().centre.y + dy});
    }
    static T::TransformSession::Options Screen() {
        T::TransformSession::Options o;
        o.fullPreview = false;
        return o;
    }
};

TEST_F(ScreenPreviewTest, ALayersSilhouetteFollowsTheFrameAndEndsAtItsEdgesWhileTheDocumentHoldsNoRender) {
    Picture::canvas* c = Shown(40, 60);
    Picture::layer* l = FilledLayer(c, Rect{5, 5, 25, 35}, 0x00FF0000u);
    T::TransformSession s;
    ASSERT_TRUE(s.Open(c, nullptr, Screen()));
    T::CTransformScreenPreview preview;
    ASSERT_TRUE(preview.Build(s.Previews(), s.Handles()));
    const T::ScreenView view = View(c, 0x10000, 80, 50);
    bool changed = false;
    ASSERT_TRUE(preview.UpdatePreviewPixels(view, &changed));
    EXPECT_TRUE(changed);
    ASSERT_EQ(preview.PixelWidth(), 80);
    ASSERT_EQ(preview.PixelHeight(), 50);
    const uint32_t shown = 0xC0000000u | kTintColour;
    EXPECT_EQ(preview.PixelAt(5, 5), shown);
    EXPECT_EQ(preview.PixelAt(34, 24), shown);
    EXPECT_EQ(preview.PixelAt(35, 10), 0u) << "no overhang past the right edge";
    EXPECT_EQ(preview.PixelAt(10, 25), 0u) << "nor past the bottom";
    EXPECT_EQ(preview.PixelAt(4, 10), 0u);

    MoveFrame(s, 7, 3);
    ASSERT_TRUE(preview.UpdatePreviewPixels(view, &changed));
    EXPECT_TRUE(changed) << "a changed frame is sampled again";
    EXPECT_EQ(preview.PixelAt(12, 8), shown);
    EXPECT_EQ(preview.PixelAt(41, 27), shown);
    EXPECT_EQ(preview.PixelAt(42, 20), 0u);
    EXPECT_EQ(preview.PixelAt(20, 28), 0u);
    EXPECT_EQ(preview.PixelAt(6, 6), 0u) << "nothing is left where the frame was";
    ASSERT_TRUE(preview.UpdatePreviewPixels(view, &changed));
    EXPECT_FALSE(changed) << "an unchanged view and frame are not sampled again";
    // Moved straight down: sampled again too.
    MoveFrame(s, 0, 4);
    ASSERT_TRUE(preview.UpdatePreviewPixels(view, &changed));
    EXPECT_TRUE(changed) << "a frame moved only down is sampled again";
    EXPECT_EQ(preview.PixelAt(12, 12), shown);
    EXPECT_EQ(preview.PixelAt(12, 10), 0u);
    MoveFrame(s, 0, -4);
    ASSERT_TRUE(preview.UpdatePreviewPixels(view, &changed));
    EXPECT_TRUE(changed);

    // The document: the source lifted out, the private preview layer never
    // rendered into.
    EXPECT_EQ(PixelAt(l, 10, 10) >> 24, 255u);
    const Picture::layer* privateLayer = s.Previews().front()->previewLayer;
    ASSERT_NE(privateLayer, nullptr);
    EXPECT_EQ(PixelAt(const_cast<Picture::layer*>(privateLayer), 20, 10) >> 24, 255u);

    // The commit renders at full resolution all the same.
    ASSERT_TRUE(s.Apply());
    Picture::layer* moved = static_cast<Picture::layer*>(Picture::cruiser::FromLink(c->children.next));
    EXPECT_EQ(PixelAt(moved, 12, 8), 0x00FF0000u);
    EXPECT_EQ(PixelAt(moved, 41, 27), 0x00FF0000u);
}

// Zoomed out each window pixel shows the source pixel at the corner of its
// cell of ⌈1 / zoom⌉ pixels; zoomed in each source pixel covers several.
TEST_F(ScreenPreviewTest, EachWindowPixelSamplesOneCellOfTheSource) {
    const struct {
        int zoom;
        int perPixel; // source pixels per window pixel (1 when zoomed in)
        int repeat;   // window pixels per source pixel
    } cases[] = {{0x4000, 4, 1}, {0x8000, 2, 1}, {0x10000, 1, 1}, {0x20000, 1, 2}};
    for (const auto& k : cases) {
        Picture::canvas* c = Shown(64, 96);
        FilledLayer(c, Rect{0, 0, 64, 96}, 0, true);
        T::TransformSession s;
        ASSERT_TRUE(s.Open(c, nullptr, Screen()));
        T::CTransformScreenPreview preview;
        ASSERT_TRUE(preview.Build(s.Previews(), s.Handles()));
        ASSERT_TRUE(preview.UpdatePreviewPixels(View(c, k.zoom, 200, 150)));
        const int across = 96 * k.repeat / k.perPixel, down = 64 * k.repeat / k.perPixel;
        for (int y = 0; y < down - 1; ++y)
            for (int x = 0; x < across - 1; ++x) {
                const int sx = x * k.perPixel / k.repeat, sy = y * k.perPixel / k.repeat;
                ASSERT_EQ(preview.PixelAt(x, y), Silhouette(Transparency(sx, sy)) << 24 | kTintColour)
                    << "zoom " << k.zoom << " at " << x << "," << y;
            }
        EXPECT_EQ(preview.PixelAt(across, 2), 0u) << "zoom " << k.zoom;
        EXPECT_EQ(preview.PixelAt(2, down), 0u) << "zoom " << k.zoom;
        s.Cancel();
    }
}

// Turned, in perspective, mirrored, folded and partly off the view, zoomed
// out and in: the bands sampled on several threads give the words drawn one
// after another.
TEST_F(ScreenPreviewTest, TheSilhouetteIsTheSameAtAnyThreadCount) {
    const Node frames[][4] = {
        {{10, 30}, {250, 5}, {290, 180}, {-20, 150}},
        {{60, 10}, {200, 10}, {300, 190}, {0, 190}},
        {{250, 0}, {0, 0}, {0, 170}, {250, 170}},
        {{0, 0}, {250, 170}, {250, 0}, {0, 170}},
        {{150, -40}, {330, 100}, {150, 240}, {-30, 100}},
    };
    for (int zoom : {0x4000, 0xC000, 0x18000}) {
        for (const auto& frame : frames) {
            Picture::canvas* c = Shown(170, 250);
            FilledLayer(c, Rect{0, 0, 170, 250}, 0, true);
            T::TransformSession s;
            ASSERT_TRUE(s.Open(c, nullptr, Screen()));
            s.SetFrame(frame, Node{125, 85});
            const T::ScreenView view = View(c, zoom, 500, 400, 7, 5);
            std::vector<uint32_t> first;
            for (unsigned threads : {1u, 2u, 4u, 7u}) {
                T::CTransformScreenPreview preview;
                preview.SetThreads(threads);
                ASSERT_TRUE(preview.Build(s.Previews(), s.Handles()));
                ASSERT_TRUE(preview.UpdatePreviewPixels(view));
                const std::vector<uint32_t> words(preview.Pixels(),
                                                  preview.Pixels() + size_t(preview.PixelWidth()) * 400u);
                if (first.empty()) first = words;
                else EXPECT_TRUE(words == first) << "zoom " << zoom << ", " << threads << " threads";
            }
            EXPECT_GT(std::count_if(first.begin(), first.end(), [](uint32_t w) { return w != 0; }), 1000);
            s.Cancel();
        }
    }
}

// Zoomed out, the words a drag samples are kept from one update to the next:
// a moved frame, a scroll, another zoom and another merged source each give
// what a new preview gives for them, on one thread and on several.
TEST_F(ScreenPreviewTest, ZoomedOutAnUpdatedPreviewShowsWhatANewOneShows) {
    const auto words = [](const T::CTransformScreenPreview& p) {
        return std::vector<uint32_t>(p.Pixels(), p.Pixels() + size_t(p.PixelWidth()) * size_t(p.PixelHeight()));
    };
    for (unsigned threads : {1u, 3u}) {
        Picture::canvas* c = Shown(120, 160);
        FilledLayer(c, Rect{0, 0, 120, 160}, 0, true);
        T::TransformSession s;
        ASSERT_TRUE(s.Open(c, nullptr, Screen()));
        T::CTransformScreenPreview kept;
        kept.SetThreads(threads);
        ASSERT_TRUE(kept.Build(s.Previews(), s.Handles()));
        ASSERT_TRUE(kept.UpdatePreviewPixels(View(c, 0x4000, 200, 150)));

        // A layer of other words over the same rectangle, for a second
        // merged source.
        Picture::canvas* other = Shown(120, 160);
        FilledLayer(other, Rect{0, 0, 120, 160}, 0x40000000u);
        T::TransformSession otherSession;
        ASSERT_TRUE(otherSession.Open(other, nullptr, Screen()));

        const struct {
            const char* what;
            double dx, dy;
            int zoom, ox, oy;
            bool turn, otherSource;
        } steps[] = {
            {"a moved frame", 9, -5, 0x4000, 0, 0, false, false},
            {"a scroll", 0, 0, 0x4000, 13, 6, false, false},
            {"another zoom", 0, 0, 0x6000, 13, 6, false, false},
            {"a turned frame", 0, 0, 0x6000, 13, 6, true, false},
            {"another source", 0, 0, 0x6000, 13, 6, false, true},
        };
        for (const auto& k : steps) {
            T::TransformSession& session = k.otherSource ? otherSession : s;
            MoveFrame(session, k.dx, k.dy);
            if (k.turn) {
                const Node turned[4] = {{20, 0}, {170, 30}, {140, 130}, {-10, 100}};
                session.SetFrame(turned, Node{80, 60});
            }
            if (k.otherSource) ASSERT_TRUE(kept.Build(session.Previews(), session.Handles()));
            const T::ScreenView view = View(k.otherSource ? other : c, k.zoom, 200, 150, k.ox, k.oy);
            ASSERT_TRUE(kept.UpdatePreviewPixels(view));
            T::CTransformScreenPreview fresh;
            fresh.SetThreads(threads);
            ASSERT_TRUE(fresh.Build(session.Previews(), session.Handles()));
            ASSERT_TRUE(fresh.UpdatePreviewPixels(view));
            const std::vector<uint32_t> want = words(fresh);
            EXPECT_TRUE(words(kept) == want) << k.what << ", " << threads << " threads";
            EXPECT_GT(std::count_if(want.begin(), want.end(), [](uint32_t w) { return w != 0; }), 500) << k.what;
        }
        otherSession.Cancel();
        s.Cancel();
    }
}

TEST_F(ScreenPreviewTest, OverlappingLayersMergeByTheLargerAlphaAndTheCanvasAloneByItsOwn) {
    Picture::canvas* c = Shown(40, 40);
    FilledLayer(c, Rect{0, 0, 20, 20}, 0x80FF0000u);
    FilledLayer(c, Rect{10, 10, 30, 30}, 0x0000FF00u);
    T::TransformSession s;
    ASSERT_TRUE(s.Open(c, nullptr, Screen()));
    ASSERT_EQ(s.Previews().size(), 2u);
    T::CTransformScreenPreview preview;
    ASSERT_TRUE(preview.Build(s.Previews(), s.Handles()));
    ASSERT_TRUE(preview.UpdatePreviewPixels(View(c, 0x10000, 40, 40)));
    EXPECT_EQ(preview.PixelAt(5, 5), Silhouette(128) << 24 | kTintColour);
    EXPECT_EQ(preview.PixelAt(15, 15), 0xC0000000u | kTintColour) << "the larger of the two";
    EXPECT_EQ(preview.PixelAt(25, 25), 0xC0000000u | kTintColour);
    EXPECT_EQ(preview.PixelAt(25, 5), 0u) << "neither layer reaches here";
    s.Cancel();

    // No layer selected: the canvas itself, opaque all over.
    Picture::canvas* d = Shown(30, 30);
    T::TransformSession canvasSession;
    ASSERT_TRUE(canvasSession.Open(d, nullptr, Screen()));
    ASSERT_EQ(canvasSession.Previews().front()->source, static_cast<Picture::picture*>(d));
    ASSERT_TRUE(preview.Build(canvasSession.Previews(), canvasSession.Handles()));
    ASSERT_TRUE(preview.UpdatePreviewPixels(View(d, 0x10000, 30, 30)));
    EXPECT_EQ(preview.PixelAt(0, 0), 0xC0000000u | kTintColour);
    EXPECT_EQ(preview.PixelAt(29, 29), 0xC0000000u | kTintColour);
    canvasSession.Cancel();
}

TEST_F(ScreenPreviewTest, ScrollingSamplesAgainInTheSameBufferAndResizingMakesANewOne) {
    Picture::canvas* c = Shown(40, 60);
    FilledLayer(c, Rect{5, 5, 25, 35}, 0x00FF0000u);
    T::TransformSession s;
    ASSERT_TRUE(s.Open(c, nullptr, Screen()));
    T::CTransformScreenPreview preview;
    ASSERT_TRUE(preview.Build(s.Previews(), s.Handles()));
    ASSERT_TRUE(preview.UpdatePreviewPixels(View(c, 0x10000, 80, 50)));
    const uint32_t* buffer = preview.Pixels();
    const T::ScreenView scrolled = View(c, 0x10000, 80, 50, -10, -4);
    EXPECT_FALSE(preview.IsRectGood(scrolled));
    bool changed = false;
    ASSERT_TRUE(preview.UpdatePreviewPixels(scrolled, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(preview.Pixels(), buffer) << "the same size keeps the buffer";
    EXPECT_EQ(preview.PixelAt(0, 1), 0xC0000000u | kTintColour) << "the frame's corner, clipped at 0";
    EXPECT_EQ(preview.PixelAt(24, 20), 0xC0000000u | kTintColour);
    EXPECT_EQ(preview.PixelAt(25, 10), 0u);
    EXPECT_EQ(preview.PixelAt(10, 21), 0u);

    ASSERT_TRUE(preview.UpdatePreviewPixels(View(c, 0x10000, 90, 50, -10, -4)));
    EXPECT_EQ(preview.PixelWidth(), 90);
    EXPECT_EQ(preview.PixelAt(24, 20), 0xC0000000u | kTintColour);

    // Without a store nothing is drawn.
    preview.OnCancel();
    EXPECT_FALSE(preview.UpdatePreviewPixels(scrolled, &changed));
    EXPECT_FALSE(changed);
    s.Cancel();
}

} // namespace transform_screen_preview_test
