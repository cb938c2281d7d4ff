// Every media family painting a whole stroke through the engine's entry
// points on a real picture: the tools come from the registry the engine
// builds, are selected for the dab type, and paint; what changes lies inside
// what they report for redraw, and a seeded stroke paints the same pixels on
// one thread and on four.
#include <omp.h>

#include <array>
#include <string>
#include <vector>

#include "bristle_fixture.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/media/airbrush.h"
#include "brush/media/airbrush_common.h"
#include "brush/media/bristle_services.h"
#include "brush/media/media_services.h"
#include "brush/media/spatter_brush.h"
#include "brush/media/spatter_slots.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace bristle_testing {
namespace {

// A host whose strokes keep no undo (depth that can't be saved isn't painted).
class NoUndoHost : public Brush::IBrushHost {
public:
    bool main_drawing_undo() override { return false; }
};

class ReportingToolHost : public Brush::IBrushToolHost {
public:
    void output_point_update(const Rect& r, short, bool) override { updates.push_back(r); }
    std::vector<Rect> updates;
};

// The host opens the stroke's undo entry on the document painted.
Picture::canvas* g_road_document = nullptr;
void road_open_undo() { init_undo(g_road_document, false, 1, nullptr); }
// Strokes open their undo entry on the test document.
class RoadUndoHost : public Brush::IEngineStrokeHost {
public:
    void start_undo_stroke_start() override { road_open_undo(); }
};

class MediaRoadTest : public BristleTest {
protected:
    void SetUp() override {
        BristleTest::SetUp();
        Brush::spray_def = Brush::spray_settings{};
        Brush::SpatterMedia::set(nullptr);
        for (int i = 0; i < 256; ++i) absorption[size_t(i)] = int16_t((255 - i) * 64);
        active_brush().BSR.atab = absorption.data();
        register_airbrush(Brush::ActiveBrushOwner::get().engine());
        register_spatter_brushes(Brush::ActiveBrushOwner::get().engine());
        register_bristle_brushes(Brush::ActiveBrushOwner::get().engine());
        // The tools draw through the line rasteriser, as the engine wires
        // them at start-up.
        install_media_services(Brush::ActiveBrushOwner::get().engine());
        Brush::BrushToolHost::set(&tools);
    }
    void TearDown() override {
        Brush::BrushToolHost::set(nullptr);
        Brush::BrushHost::set(nullptr);
        Brush::CBrushDispose();
        for (int k = 0; k < Brush::kBrushTypeCount; ++k)
            register_brush_factory(Brush::ActiveBrushOwner::get().engine(), Brush::CBrushType(k),
                                   nullptr);
        Brush::spray_def = Brush::spray_settings{};
        Brush::SpatterMedia::set(nullptr);
        Brush::clear_engine_hosts();
        BristleTest::TearDown();
    }

    // Starts the engine on `c` with this test's host context, selects the
    // dab type's tools and paints a seeded stroke of 20 points through the
    // entry points.
    void Paint(Picture::canvas* c, int dab_type, int seed, int axes = 0, double stop_x = 80) {
        drawing_picture = c;
        drawing_buffer = c;
        Brush::EngineContext context = engine_context();
        Brush::ActiveBrush start = active_brush();
        context.main_drawing_picture = &drawing_picture;
        context.main_drawing_buffer = &drawing_buffer;
        start.bdef.dab_type = dab_type;
        static RoadUndoHost undo_host;
        Brush::EngineStrokeHost::set(&undo_host);
        g_road_document = c;
        BEInit(Brush::ActiveBrushOwner::get(), context, start);
        ASSERT_TRUE(CBrushInit(Brush::ActiveBrushOwner::get().engine()));
        Seed(seed);
        Brush::pfBrushGlobals->random->Reset(seed);
        Brush::ActiveBrushOwner::get().engine().brushes.rendered_brush_update(
            Brush::ActiveBrushOwner::get().brush(), dab_type, 0x00C03010u);
        ASSERT_NE(Brush::pfBrushGlobals->brushes[0], nullptr);
        tools.updates.clear();
        Brush::StrokeParams params;
        Brush::StructuredCloneParams clone;
        // A vertical axis through the picture's middle.
        const double centre[2] = {c->width / 2.0, c->height / 2.0};
        const double angles[1] = {0.0};
        Brush::stroke_context& stroke = Brush::ActiveBrushOwner::get().start_stroke();
        for (int i = 0; i < 20; ++i) {
            const double t = i / 19.0;
            Utility::BrushSavePnt p;
            p.x = int32_t((14 + (stop_x - 14) * t) * 65536);
            p.y = int32_t((14 + 34 * t) * 65536);
            p.pressure = 0x10000;
            p.tilt = stroke_tilt;
            p.bearing = 0x4000;
            p.time = i;
            if (i == 0)
                BrushEngine_brush_first_point(stroke, &p, params, clone, false, axes, angles, 0.0, centre);
            else
                BrushEngine_brush_next_point(stroke, &p, params, clone, false, axes, angles, 0.0, centre);
        }
        BrushEngine_brush_draw_end(stroke, axes);
        if (c->get_latest_active_undo()) Picture::done_with_undo();
    }

    static Image ReadPlane(Picture::picture* p, Picture::picture_database& db) {
        Image img(size_t(p->width) * size_t(p->height));
        for (int y = 0; y < p->height; ++y)
            EXPECT_TRUE(tile_store::get_row(db.get(), y, 0, p->width, img.data() + size_t(y) * size_t(p->width)));
        return img;
    }

    // Every changed pixel lies inside one of the reported rectangles
    // (right and bottom included, as the tools report them).
    void ExpectInsideReports(const Image& before, const Image& after, int w) const {
        int changed = 0, outside = 0;
        for (size_t i = 0; i < before.size(); ++i) {
            if (before[i] == after[i]) continue;
            ++changed;
            const int x = int(i % size_t(w)), y = int(i / size_t(w));
            bool inside = false;
            for (const Rect& r : tools.updates)
                inside = inside || (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom);
            if (!inside) ++outside;
        }
        EXPECT_GT(changed, 0);
        EXPECT_EQ(outside, 0) << "of " << changed;
    }

    Picture::picture* drawing_picture = nullptr;
    Picture::canvas* drawing_buffer = nullptr;
    ReportingToolHost tools;
    std::array<short, 256> absorption{};
    int32_t stroke_tilt = 0x3000;
};

TEST_F(MediaRoadTest, EachFamilyPaintsInsideItsReportsAlikeOnOneAndFourThreads) {
    struct Case {
        const char* name;
        int dab_type;
        float radius, feature_size, jitter;
    };
    const Case cases[] = {
        {"bristle (camel hair)", 8, 12.0f, 1.0f, 0.0f},
        {"bristle (flat)", 9, 12.0f, 1.0f, 0.0f},
        {"palette knife", 10, 10.0f, 0.1f, 0.3f},
        {"bristle spray", 11, 10.0f, 0.25f, 0.3f},
        {"blending bristle (flat)", 33, 12.0f, 0.3f, 0.2f},
        {"airbrush", 16, 12.0f, 1.0f, 0.0f},
        {"spatter particles", 13, 10.0f, 2.0f, 0.0f},
        {"spatter pixels", 14, 10.0f, 2.0f, 0.0f},
        {"spatter streaks", 15, 10.0f, 2.0f, 0.0f},
    };
    const int threads = omp_get_max_threads();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Brush::brush_def_record& b = active_brush().bdef;
        b.radius = k.radius;
        b.feature_size = k.feature_size;
        b.jitter = k.jitter;
        b.opacity = 1.0f;
        b.profile = k.dab_type >= 13 && k.dab_type <= 15 ? 6 : 2;
        Brush::bristle_bdef.oil_clumpiness = 0.5f;
        Brush::bristle_bdef.oil_bristling = 0.5f;
        Brush::spray_def.spread = 0.5f;
        Brush::spray_def.flow = 20.0f;
        Brush::spray_def.min_flow = 0.0f;
        Image first;
        for (int n : {1, 4}) {
            omp_set_num_threads(n);
            Picture::canvas* c = Document(64, 96, 0x00F0F0F0u);
            // A band of paint for the blending bristles to drag.
            for (int y = 0; y < 64; ++y)
                for (int x = 40; x < 48; ++x) SetPixel(c, x, y, 0x002040C0u);
            const Image before = ReadAll(c);
            Paint(c, k.dab_type, 31);
            const Image after = ReadAll(c);
            ExpectInsideReports(before, after, c->width);
            if (first.empty())
                first = after;
            else
                EXPECT_TRUE(after == first) << n << " threads";
        }
    }
    omp_set_num_threads(threads);
}

TEST_F(MediaRoadTest, MirrorCopyOfAnAirbrushStrokePaintsItsMirrorImage) {
    Brush::brush_def_record& b = active_brush().bdef;
    b.radius = 8.0f;
    b.opacity = 1.0f;
    b.profile = 2;
    Brush::spray_def.spread = 0.5f;
    stroke_tilt = 0; // an upright pen sprays round dabs
    Picture::canvas* c = Document(64, 96, 0x00F0F0F0u);
    Paint(c, 16, 3, 1, 40); // left of the axis at x = 48
    const Image img = ReadAll(c);
    int painted = 0, differing = 0;
    // The spray samples pixel x at x itself, so x mirrors onto 96 - x.
    for (int y = 0; y < c->height; ++y)
        for (int x = 1; x < c->width / 2; ++x) {
            const uint32_t left = img[size_t(y) * 96 + size_t(x)], right = img[size_t(y) * 96 + size_t(96 - x)];
            if (left != 0x00F0F0F0u) ++painted;
            if (left != right) ++differing;
        }
    EXPECT_GT(painted, 100);
    EXPECT_EQ(differing, 0);
}

TEST_F(MediaRoadTest, SprayPassesFollowWhatTheFirstPointSaysTheStrokePaints) {
    struct Case {
        const char* name;
        int16_t z_mask;
        bool depth_plane;
        bool colours_change, depth_changes;
    };
    const Case cases[] = {
        {"colour", 1, true, true, false},
        {"depth only", 2, true, false, true},
        {"colour and depth", 3, true, true, true},
        {"depth asked of a picture without depth", 2, false, true, false},
    };
    NoUndoHost host;
    Brush::BrushHost::set(&host);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Brush::brush_def_record& b = active_brush().bdef;
        b.radius = 8.0f;
        b.opacity = 1.0f;
        b.profile = 2;
        b.depth = 8.0f;
        b.z_drawing_mask = k.z_mask;
        Brush::spray_def.spread = 0.5f;
        // The tool starts from the opposite passes.
        Brush::spray_def.draw_color = !k.colours_change;
        Brush::spray_def.draw_depth = !k.depth_changes;
        Picture::canvas* c = Document(64, 96, 0x00F0F0F0u);
        if (k.depth_plane) {
            ASSERT_TRUE(Picture::picture_database::new_database(c->depth_db, c, c->width, c->height, 0, RIP::tile_data_pixels,
                                                       true, 0, 0));
        }
        const Image colours = ReadAll(c);
        const Image depth = k.depth_plane ? ReadPlane(c, c->depth_db) : Image{};
        Paint(c, 16, 3);
        EXPECT_EQ(ReadAll(c) != colours, k.colours_change);
        if (k.depth_plane) {
            EXPECT_EQ(ReadPlane(c, c->depth_db) != depth, k.depth_changes);
        }
    }
}

} // namespace
} // namespace bristle_testing
