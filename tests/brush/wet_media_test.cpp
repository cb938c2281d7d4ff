// Digital watercolour strokes painted through the engine's entry points on a
// real document: the wet paint they leave, its stroke-end diffusion and its
// drying, kept as golden images under tests/data/media, alike on one and on
// four threads.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bristle_fixture.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/color_converter.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/pen_store.h"
#include "brush/engine/store_procs.h"
#include "brush/engine/stroke_dynamics.h"
#include "brush/kernels/span_procs.h"
#include "brush/media/digital_wet.h"
#include "grain_fixture.h"
#include "picture/canvas_transforms.h"
#include "picture/display_services.h"
#include "picture/media_neighbour.h"
#include "support/current_brush.h"
#include "support/golden_image.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace bristle_testing {
namespace {

// Pictures hand their wet states back to the media state to copy and free.
class WetMedia : public Picture::IMediaState {
public:
    void delete_digital_wet(DigitalWet* w) override { delete w; }
    DigitalWet* copy_digital_wet(DigitalWet* w) override { return w ? new DigitalWet(*w) : nullptr; }
};

// A paper whose grain varies from pixel to pixel, the same on every thread.
const unsigned char* wet_paper_grain(int h, int v, int count) {
    static thread_local unsigned char row[4096];
    count = std::min(count, 4096);
    for (int i = 0; i < count; ++i) {
        const uint32_t k = uint32_t(h + i) * 2654435761u ^ uint32_t(v) * 40503u;
        row[i] = uint8_t(96 + (k >> 24) % 160);
    }
    return row;
}

Picture::canvas* g_wet_document = nullptr;
void wet_open_undo() { init_undo(g_wet_document, false, 1, nullptr); }
// Strokes open their undo entry on the test document.
class WetUndoHost : public IEngineStrokeHost {
public:
    void start_undo_stroke_start() override { wet_open_undo(); }
};

class WetMediaTest : public BristleTest {
protected:
    void SetUp() override {
        BristleTest::SetUp();
        Registered<Picture::IMediaState>::set(&media);
        ColorConverter::Initialize();
        ASSERT_TRUE(install_colormix_tables(active_brush().BSR));
        install_digital_wet_services(ActiveBrushOwner::get().engine());
        saved_fringe = global_wet_fringe;
    }
    void TearDown() override {
        dispose_store_contexts(engine());
        dispose_brush(engine().pens);
        deallocate_brush_buffers(engine());
        grain_testing::use_grain(nullptr);
        engine().stroke.binding.span = nullptr;
        engine().stroke.binding.tile = nullptr;
        Picture::main_drawing_buffer = nullptr;
        clear_engine_hosts();
        clear_stroke_services();
        global_wet_fringe = saved_fringe;
        Registered<Picture::ICanvasDisplay>::set(nullptr);
        BristleTest::TearDown(); // the pictures free their wet states through `media`
        Registered<Picture::IMediaState>::set(nullptr);
    }

    // A seeded stroke of 24 points with the digital watercolour method
    // `pen`, from (x0, y0) to (x1, y1), as one undo step.
    void Paint(Picture::canvas* c, int pen, float x0, float y0, float x1, float y1, uint32_t colour, int seed) {
        drawing_picture = c;
        drawing_buffer = c;
        EngineContext context = engine_context();
        ActiveBrush start = active_brush();
        context.main_drawing_picture = &drawing_picture;
        context.main_drawing_buffer = &drawing_buffer;
        start.bdef.dab_type = 0;
        start.bdef.pen_type = int16_t(pen);
        static WetUndoHost undo_host;
        EngineStrokeHost::set(&undo_host);
        g_wet_document = c;
        start.bdef.advance = 0.2f;
        start.BSR.cur_color = colour;
        start.bdef.min_advance = 1.0f;
        BEInit(ActiveBrushOwner::get(), context, start);
        Picture::main_drawing_buffer = c;
        register_engine_procs(ActiveBrushOwner::get().engine());
        ASSERT_EQ(build_brush(ActiveBrushOwner::get().engine(), ActiveBrushOwner::get().brush(), nullptr, nullptr), kBuildDone);
        set_pen_type(ActiveBrushOwner::get());
        allocate_store_contexts(engine());
        grain_testing::use_grain(wet_paper_grain);
        Seed(seed);
        StrokeParams params;
        StructuredCloneParams clone;
        const double centre[2] = {c->width / 2.0, c->height / 2.0};
        const double angles[1] = {0.0};
        stroke_context& stroke = ActiveBrushOwner::get().start_stroke();
        for (int i = 0; i < 24; ++i) {
            const double t = i / 23.0;
            Utility::BrushSavePnt p;
            p.x = int32_t((x0 + (x1 - x0) * t) * 65536);
            p.y = int32_t((y0 + (y1 - y0) * t + 6 * std::sin(t * 6.0)) * 65536);
            p.pressure = int32_t(0x10000 * (0.5 + 0.5 * t));
            p.time = i;
            if (i == 0)
                BrushEngine_brush_first_point(stroke, &p, params, clone, false, 0, angles, 0.0, centre);
            else
                BrushEngine_brush_next_point(stroke, &p, params, clone, false, 0, angles, 0.0, centre);
        }
        BrushEngine_brush_draw_end(stroke, 0);
        dispose_store_contexts(engine());
        if (c->get_latest_active_undo()) Picture::done_with_undo();
    }

    static Image Plane(Picture::picture* p, Picture::picture_database& db) {
        Image img(size_t(p->width) * size_t(p->height));
        for (int y = 0; y < p->height; ++y)
            EXPECT_TRUE(tile_store::get_row(db.get(), y, 0, p->width, img.data() + size_t(y) * size_t(p->width)));
        return img;
    }
    // What the document shows: its pixels with the wet paint laid over them.
    static Image Shown(Picture::canvas* c) {
        Image img = ReadAll(c);
        const Image wet = Plane(c, c->wet_db);
        for (int y = 0; y < c->height; ++y)
            Zantiq::Orvella::Brush::wet_paint::apply_wet_paint_row(
                false, img.data() + size_t(y) * size_t(c->width),
                wet.data() + size_t(y) * size_t(c->width), c->width, global_wet_fringe);
        return img;
    }

    // The wet plane laid over a layer whose transparency rises from left
    // (opaque) to right (clear) and whose colour changes downwards, as the
    // layer form composes it; seen over white.
    static Image OverLayer(Picture::canvas* c) {
        const Image wet = Plane(c, c->wet_db);
        Image img(wet.size());
        const int w = c->width;
        for (int y = 0; y < c->height; ++y) {
            uint32_t* row = img.data() + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x) {
                const uint32_t t = uint32_t(x * 255 / (w - 1));
                row[x] = t << 24 | uint32_t(y * 255 / (c->height - 1)) << 16 | 0x8000u | uint32_t(255 - x * 2);
            }
            Zantiq::Orvella::Brush::wet_paint::apply_wet_paint_row(
                true, row, wet.data() + size_t(y) * size_t(w), w, global_wet_fringe);
            for (int x = 0; x < w; ++x) {
                const uint32_t t = row[x] >> 24;
                uint32_t seen = 0;
                for (int s = 0; s < 24; s += 8) {
                    const uint32_t v = row[x] >> s & 0xFF;
                    seen |= (v + ((255 - v) * t + 127) / 255) << s;
                }
                row[x] = seen;
            }
        }
        return img;
    }

    WetMedia media;
    Picture::picture* drawing_picture = nullptr;
    Picture::canvas* drawing_buffer = nullptr;
    int saved_fringe = 65536;
};

TEST_F(WetMediaTest, StrokesDiffuseAndDryToTheirGoldenImagesOnAnyThreadCount) {
    brush_def_record& b = active_brush().bdef;
    b.radius = 9.0f;
    b.opacity = 0.8f;
    b.grain = 0.6f;
    b.post_diffuse = 1.0f;
    const int threads = omp_get_max_threads();
    Image wetFirst, layeredFirst, diffusedFirst, driedFirst;
    for (int n : {1, 4}) {
        SCOPED_TRACE(n);
        omp_set_num_threads(n);
        Picture::canvas* c = Document(72, 120, 0x00F4F0E8u);
        const Image paper = ReadAll(c);
        // Two crossing strokes of two colours: the second glazes the first.
        Paint(c, 41, 12, 24, 108, 30, 0x002060C0u, 31);
        Paint(c, 41, 20, 60, 100, 12, 0x00C04020u, 57);
        ASSERT_NE(c->digital_wet, nullptr);
        DigitalWet* w = c->digital_wet;
        EXPECT_EQ(ReadAll(c), paper); // wet paint lies in its own plane
        const Image wet = Shown(c), layered = OverLayer(c);
        EXPECT_NE(wet, paper);
        // The stroke-end diffusion over the whole picture, then drying.
        w->ApplyEffects(active_brush().bdef, c, c, Rect{0, 0, c->height, c->width}, true, true);
        const Image diffused = Shown(c);
        EXPECT_NE(diffused, wet);
        w->DryAll(c, global_wet_fringe);
        EXPECT_TRUE(w->AllDry());
        const Image dried = ReadAll(c);
        EXPECT_EQ(dried, diffused); // drying bakes exactly what was shown
        for (uint32_t v : Plane(c, c->wet_db)) ASSERT_EQ(v, 0u);
        if (wetFirst.empty()) {
            wetFirst = wet;
            layeredFirst = layered;
            diffusedFirst = diffused;
            driedFirst = dried;
            EXPECT_TRUE(orvella_test::MatchesGoldenImage(orvella_test::GoldenPath("media/digital_wet_strokes"), wet, c->width, c->height));
            EXPECT_TRUE(orvella_test::MatchesGoldenImage(orvella_test::GoldenPath("media/digital_wet_layer_composite"), layered, c->width, c->height));
            EXPECT_TRUE(orvella_test::MatchesGoldenImage(orvella_test::GoldenPath("media/digital_wet_diffused"), diffused, c->width, c->height));
        } else {
            EXPECT_TRUE(wet == wetFirst);
            EXPECT_TRUE(layered == layeredFirst);
            EXPECT_TRUE(diffused == diffusedFirst);
            EXPECT_TRUE(dried == driedFirst);
        }
    }
    omp_set_num_threads(threads);
}


// What the document display composes at full size, as the edit area's
// bands ask for it.
Image Displayed(Picture::canvas* c) {
    Picture::CanvasTransforms view;
    int anchor[2] = {0, 0}, window[2] = {0, 0}, identity[4] = {0x10000, 0, 0, 0x10000};
    view.Init(anchor, window, 0x10000, identity);
    c->zoom = 0x10000;
    Rect area{0, 0, c->height, c->width};
    Image out(size_t(c->width) * size_t(c->height), 0x12345678u);
    EXPECT_FALSE(c->Image(out.data(), area, view, false, c, true));
    for (uint32_t& v : out) v &= 0x00FFFFFFu;
    return out;
}

Image Colours(Image img) {
    for (uint32_t& v : img) v &= 0x00FFFFFFu;
    return img;
}

TEST_F(WetMediaTest, TheDisplayShowsWetPaintUntilItDries) {
    brush_def_record& b = active_brush().bdef;
    b.radius = 8.0f;
    b.opacity = 0.8f;
    b.grain = 0.6f;
    Picture::canvas* c = Document(72, 120, 0x00F4F0E8u);
    Paint(c, 41, 12, 30, 108, 40, 0x002060C0u, 31);
    ASSERT_NE(c->digital_wet, nullptr);
    const Image paper = Colours(ReadAll(c));
    const Image wet = Colours(Shown(c));
    ASSERT_NE(wet, paper);

    // Without the wet-paint display the document shows its pixels alone.
    Registered<Picture::ICanvasDisplay>::set(nullptr);
    EXPECT_EQ(Displayed(c), paper);
    // Installed, it shows the wet paint composed over them.
    install_wet_paint_display(ActiveBrushOwner::get().engine());
    install_wet_paint_display(ActiveBrushOwner::get().engine()); // a second start-up changes nothing
    EXPECT_EQ(Displayed(c), wet);
    // Dried, the paint is in the pixels and nothing is laid over them twice.
    c->digital_wet->DryAll(c, global_wet_fringe);
    EXPECT_EQ(Colours(ReadAll(c)), wet);
    EXPECT_EQ(Displayed(c), wet);
}

// A second start-up after another display was put in front of the wet-paint
// display keeps the chain: put in front again, the wet-paint display would
// stand behind itself and pass every call round the chain for ever.
TEST_F(WetMediaTest, ASecondStartUpBehindAnotherDisplayKeepsTheChain) {
    Registered<Picture::ICanvasDisplay>::set(nullptr);
    install_wet_paint_display(ActiveBrushOwner::get().engine());
    Picture::ICanvasDisplay* wet = &Registered<Picture::ICanvasDisplay>::get();
    struct Front : Picture::ForwardingCanvasDisplay {
        Point drag_delta() override { return Point{1, 2}; }
    } front;
    front.behind = wet;
    Registered<Picture::ICanvasDisplay>::set(&front);
    install_wet_paint_display(ActiveBrushOwner::get().engine());
    ASSERT_EQ(&Registered<Picture::ICanvasDisplay>::get(), &front);
    EXPECT_EQ(front.behind, wet);
    EXPECT_FALSE(Registered<Picture::ICanvasDisplay>::get().autopainting_running())
        << "passed on to the headless end";
    EXPECT_EQ(Registered<Picture::ICanvasDisplay>::get().drag_delta().h, 2);
}

// The rest of the display interface still reaches the display registered
// before the wet-paint display.
TEST_F(WetMediaTest, TheWetPaintDisplayPassesEverythingElseOn) {
    struct Behind : Picture::ICanvasDisplay {
        bool autopainting_running() override { return true; }
        Point drag_delta() override { return Point{3, 4}; }
        int global_wet_fringe() override { return 7; }
    } behind;
    Registered<Picture::ICanvasDisplay>::set(&behind);
    install_wet_paint_display(ActiveBrushOwner::get().engine());
    Picture::ICanvasDisplay& shown = Registered<Picture::ICanvasDisplay>::get();
    EXPECT_NE(&shown, &behind);
    EXPECT_TRUE(shown.autopainting_running());
    EXPECT_EQ(shown.drag_delta().h, 4);
    global_wet_fringe = 3 * 65536;
    EXPECT_EQ(shown.global_wet_fringe(), 3 * 65536);
    // A picture without wet paint has no wet rectangle.
    Picture::canvas* c = Document(40, 40);
    Rect r{};
    EXPECT_FALSE(shown.wet_rect(c, r));
    c->digital_wet = new DigitalWet(c, Zantiq::Orvella::Brush::wet_paint::kUndoCode, false, active_brush().bdef.pen_type);
    uint32_t word = 0x00204080u;
    ASSERT_TRUE(tile_store::put_row(c->wet_db.get(), 5, 9, 1, &word));
    c->digital_wet->SetWetRect(c);
    ASSERT_TRUE(shown.wet_rect(c, r));
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.left, 9);
    EXPECT_EQ(r.bottom, 6);
    EXPECT_EQ(r.right, 10);
}

} // namespace
} // namespace bristle_testing
