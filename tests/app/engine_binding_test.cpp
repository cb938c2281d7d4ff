// The brush engine bound to the program: BEInit with the program's context
// and functions, then a stroke through the stroke driver paints a real
// document through the real engine, as one undo entry that the program's
// latest-undo accessor answers; the engine reads the program's preference
// bytes live.
#include "app/engine_binding.h"
#include "support/stroke_display.h"

#include "app/application_defaults.h"
#include "app/missing_services.h"
#include "app/pref_records.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_set.h"
#include "content/types/color_set_library.h"
#include "masks/clone_span.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "resources/flippers.h"
#include "resources/resource_manager.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"
#include "script/stroke_driver.h"
#include "script/stroke_target.h"
#include "support/engine_reset.h"
#include "support/test_support.h"
#include "utility/queues.h"
#include "wet/lattice_grain.h"

#include "support/current_brush.h"
#include <gtest/gtest.h>

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

// The implementation registered for an interface, null while the headless
// default answers.
template <class I>
I* registered_host() {
    I* current = Registered<I>::set(nullptr);
    Registered<I>::set(current);
    return current;
}

constexpr uint32_t kBlank = 0x00FFFFFFu;
constexpr uint32_t kPaint = 0x00C02040u;

class EngineBinding : public ::testing::Test {
protected:
    void SetUp() override {
        RIP::ITileManager::finalize();
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        orvella_test::SetStrokeDisplay({[](Picture::canvas*, const Rect&) {}, [] { return uint32_t(1000); }, nullptr});
        InstallFlippers();
        ASSERT_EQ(OpenResourceFileAtPath(orvella_test::resource_path("BrushEngine.rsrc").c_str(), fsRdPerm, &rsrc), noErr);
        Zantiq::Orvella::App::InitBrushEngine(rsrc);
        ASSERT_TRUE(BrushEngine_brush_init(*RIP::RIP_instance(), Brush::ActiveBrushOwner::get()));
    }
    void TearDown() override {
        clear_drawing_buffer();
        if (doc) {
            doc->dispose_undo_redo();
            Picture::canvas::SetCanvasMainBuffer(nullptr);
            dispose_picture(doc);
        }
        Brush::dispose_brush(engine().pens);
        Brush::deallocate_brush_buffers(engine());
        BrushEngine_brush_terminate(Brush::ActiveBrushOwner::get().engine(), Brush::ActiveBrushOwner::get().brush());
        orvella_test::ResetEngineAndBrush();
        Brush::clear_engine_hosts();
        orvella_test::SetStrokeDisplay({});
        CloseResFile(rsrc);
        RIP::ITileManager::finalize();
        prefs[Zantiq::Orvella::App::kPrefsPreserveTransparency] = 0;
    }

    void NewDocument(short side) {
        doc = Picture::make_picture(side, side, TKvoStringUTF8(), kBlank, false, false);
        ASSERT_NE(doc, nullptr);
        Picture::canvas::SetCanvasMainBuffer(doc);
        active_brush().bdef.profile = 2;
        active_brush().bdef.radius = 4.0f;
        active_brush().bdef.advance = 0.25f;
        active_brush().bdef.min_advance = 1.0f;
        active_brush().bdef.pen_type = 2;
        set_brush_state_cur_color(Brush::ActiveBrushOwner::get().brush(), kPaint);
        set_pen_type(Brush::ActiveBrushOwner::get());
        ASSERT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(),
                              Brush::ActiveBrushOwner::get().brush(), nullptr, nullptr),
                  Brush::kBuildDone);
    }

    uint32_t Pixel(int x, int y) const {
        uint32_t v = 0;
        EXPECT_TRUE(tile_store::get_row(doc->pixel_db.get(), y, x, 1, &v));
        return v & 0x00FFFFFFu;
    }

    static Utility::BrushSavePnt At(int x, int y) {
        Utility::BrushSavePnt p{};
        p.x = x << 16;
        p.y = y << 16;
        p.pressure = 1 << 16;
        return p;
    }

    short rsrc = 0;
    Picture::canvas* doc = nullptr;
};

TEST_F(EngineBinding, TablesCarryTheProgramsStateAndFunctions) {
    EXPECT_EQ(engine_context().main_rsrcid, rsrc);
    EXPECT_EQ(engine_context().preserve_transparency, &prefs[Zantiq::Orvella::App::kPrefsPreserveTransparency]);
    EXPECT_EQ(engine_context().pick_up_underlying, &prefs[Zantiq::Orvella::App::kPrefsPickUpUnderlying]);
    EXPECT_EQ(engine_context().main_drawing_buffer, &Picture::main_drawing_buffer);
    // The stroke driver and the application answer the engine.
    ASSERT_NE(registered_host<Brush::IEngineStrokeHost>(), nullptr);
    ASSERT_NE(registered_host<Brush::IEngineAppHost>(), nullptr);
    ASSERT_NE(registered_host<Brush::IEnginePaperHost>(), nullptr);
    EXPECT_TRUE(Brush::EngineAppHost::get().use_jitter());
    // Fills and effects map the clone source through the program's engine,
    // and the wet lattice reads that engine's paper.
    EXPECT_EQ(Zantiq::Orvella::Masks::CloneSpanSource::get().state().engine,
              &Brush::ActiveBrushOwner::get().engine());
    EXPECT_NE(dynamic_cast<EngineLatticeGrain*>(&LatticeGrain::get()), nullptr);
    {
        // The bound is the application defaults' largest radius itself.
        orvella_test::ScopedEnv resources{"ORVELLA_RESOURCES", orvella_test::resources_dir()};
        Zantiq::Orvella::App::ApplicationDefaults::Finalize();
        const float* radius = Brush::EngineAppHost::get().max_brush_radius();
        ASSERT_NE(radius, nullptr);
        EXPECT_EQ(radius, &Zantiq::Orvella::App::ApplicationDefaults::ValueForMaxBrushRadius());
        EXPECT_FLOAT_EQ(*radius, 2500.0f);
        // The media tools and dab bounds ask the registered tool host, which
        // answers the same bound, not its headless 250.
        EXPECT_FLOAT_EQ(Brush::BrushToolHost::get().max_brush_radius(), 2500.0f);
        Zantiq::Orvella::App::ApplicationDefaults::Finalize();
    }

    // The engine reads the live preference byte, not a copy.
    prefs[Zantiq::Orvella::App::kPrefsPreserveTransparency] = 1;
    EXPECT_EQ(*engine_context().preserve_transparency, 1);
}

TEST_F(EngineBinding, StrokePaintsARealDocumentAsOneUndoEntry) {
    NewDocument(64);
    EXPECT_EQ(canvas_get_latest_undo(doc), nullptr);
    EXPECT_EQ(canvas_get_latest_redo(doc), nullptr);
    EXPECT_EQ(canvas_get_latest_undo(nullptr), nullptr);

    Utility::BrushSavePnt first = At(10, 32);
    ASSERT_TRUE(draw_first_point(&first));
    for (int x = 12; x <= 54; x += 2) {
        Utility::BrushSavePnt next = At(x, 32);
        draw_next_point(&next);
    }
    draw_end();

    EXPECT_EQ(Pixel(32, 32), kPaint);
    EXPECT_EQ(Pixel(32, 5), kBlank);
    EXPECT_EQ(Pixel(60, 32), kBlank);
    Picture::base_undo_stack_entry* latest = canvas_get_latest_undo(doc);
    ASSERT_NE(latest, nullptr);
    // The engine's application host answers the same entries.
    EXPECT_EQ(Brush::EngineAppHost::get().latest_undo(doc), latest);
    EXPECT_EQ(Brush::EngineAppHost::get().latest_redo(doc), nullptr);
    EXPECT_EQ(countqueue(doc->get_undo_stack()), 1);
    EXPECT_EQ(canvas_get_latest_redo(doc), nullptr);
}

} // namespace

namespace {

// The engine's dye pick-up (the wet and dye brushes' bleed) reads the
// document through the program's picture sampler, not the engine's empty
// default.
TEST_F(EngineBinding, DyePickUpReadsTheDocumentThroughTheSampler) {
    NewDocument(16);
    Brush::glbDynamics.main_drawing_picture = doc;
    Brush::glbDynamics.main_drawing_buffer = doc;
    Brush::IBrushDynamicsHost& host = Brush::BrushDynamicsHost::get();
    const int draw_mode = Brush::ActiveBrushOwner::get().brush().BSR.draw_mode;
    EXPECT_EQ(host.load_median_dye_pixel(doc, 0, 3, 3, 0x10000, draw_mode) & 0x00FFFFFFu, kBlank);
    EXPECT_EQ(host.load_median_dye_pixel(doc, 0, 3, 3, 0x40000, draw_mode), kBlank);
    Brush::glbDynamics = Brush::BrushDynamicsContext{};
}

// Colour-set variability: the program's host picks the brush's colour from
// the current colour set by the engine's 16-bit fraction.
TEST_F(EngineBinding, ColourSetVariabilityPicksFromTheCurrentSet) {
    using Zantiq::Orvella::Content::ColorSetItem;
    using Zantiq::Orvella::Content::ColorSetLibrary;
    Brush::IBrushDynamicsHost& host = Brush::BrushDynamicsHost::get();
    uint32_t colour = 7;
    EXPECT_FALSE(host.get_random_color(colour, 0));
    auto* set = new ColorSetLibrary();
    set->SetKey(L"Engine");
    for (uint32_t word : {0x112233u, 0x445566u}) {
        auto* item = new ColorSetItem(L"c");
        item->colour = word;
        set->AddAndIndex(item, false);
    }
    ColorSetLibrary::Collection().Add(L"Engine", set, false);
    ASSERT_TRUE(ColorSetLibrary::SwitchTo(L"Engine", false));
    EXPECT_TRUE(host.get_random_color(colour, 0));
    EXPECT_EQ(colour, 0x112233u);
    EXPECT_TRUE(host.get_random_color(colour, 0xFFFF));
    EXPECT_EQ(colour, 0x445566u);
    ColorSetLibrary::Collection().ClearCollection();
}

// The media brushes report what they paint through the tool host; bound to
// the program, that goes to the stroke driver's redraw like a dab's area, so
// the window shows a bristle or spray stroke while it is painted.
std::vector<Rect>& RedrawnAreas() {
    static std::vector<Rect> areas;
    return areas;
}

TEST_F(EngineBinding, MediaBrushPaintingIsRedrawnWhereItPaints) {
    NewDocument(64);
    RedrawnAreas().clear();
    orvella_test::SetStrokeDisplay({[](Picture::canvas*, const Rect& r) { RedrawnAreas().push_back(r); },
                              [] { return uint32_t(1000); }, nullptr});
    reset_stroke_extents(false);
    const Rect painted{5, 6, 20, 30};
    Brush::BrushToolHost::get().output_point_update(painted, 1, true);
    redraw_pending_extents();
    ASSERT_EQ(RedrawnAreas().size(), 1u);
    const Rect& r = RedrawnAreas().front();
    EXPECT_TRUE(r.top <= 5 && r.left <= 6 && r.bottom >= 20 && r.right >= 30)
        << r.top << " " << r.left << " " << r.bottom << " " << r.right;
}

} // namespace
