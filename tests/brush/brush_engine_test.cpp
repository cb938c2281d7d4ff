// Engine start-up, the brush buffers and the brush-state setters.
#include "support/engine_reset.h"
#include "support/test_support.h"
#include <omp.h>

#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/method_table.h"
#include "brush/engine/mixer_brush_wells.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/pen_store.h"
#include "brush/engine/store_procs.h"
#include "brush/media/digital_wet.h"
#include "picture/display_services.h"
#include "picture/picture_fixture.h"
#include "platform/classic/memory.h"
#include "resources/flippers.h"
#include "resources/resource_manager.h"
#include "rip/orvella_rip.h"
#include "support/current_brush.h"
#include "utility/memory_blocks.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Checks the brush engine's life cycle, its scratch buffers and the setters that derive brush
// state from slider and colour values. The tests work on the shared engine, pen set and active
// brush: they write dimensions or variant fields, call the engine function and read the resulting
// records. Buffer sizes follow the pen set, so that is filled in before each allocation. TearDown
// releases the buffers, terminates the engine and clears the registered hosts after each test,
// including those that never started the engine, so no test sees another's state.
class BrushEngineTest : public PictureTest {
protected:
    void TearDown() override {
        Brush::deallocate_brush_buffers(engine());
        BrushEngine_brush_terminate(Brush::ActiveBrushOwner::get().engine(), Brush::ActiveBrushOwner::get().brush());
        Brush::CBrushDispose();
        orvella_test::ResetEngineAndBrush();
        Brush::pen_set() = Brush::built_pen_set{};
        Brush::clear_engine_hosts();
        Registered<Picture::ICanvasDisplay>::set(nullptr);
        PictureTest::TearDown();
    }
};

// Start-up is tried twice: first without the resource file, where it must fail and leave no store
// records or tool registry, then with the file open and its number in the engine context.
TEST_F(BrushEngineTest, StartUpResetsTheVariantAndMakesTheStoreRecords) {
    // Without the application's resource file there is no speckle set.
    EXPECT_FALSE(BrushEngine_brush_init(*RIP::RIP_instance(), Brush::ActiveBrushOwner::get()));
    EXPECT_FALSE(engine().tile_records);
    EXPECT_EQ(Brush::glbCBrush, nullptr);
    InstallFlippers();
    ResFileRefNum file = -1;
    ASSERT_EQ(OpenResourceFileAtPath(orvella_test::resource_path("BrushEngine.rsrc").c_str(), fsRdPerm, &file), noErr);
    engine_context().main_rsrcid = file;
    // These values differ from the defaults checked below, so a start-up that skipped the reset
    // would be noticed.
    active_brush().bdef.dab_type = 12;
    active_brush().bdef.pen_type = 7;
    active_brush().bdef.radius = 30.0f;
    active_brush().bdef.variant_name[0] = 5;
    engine().stroke.binding.warp = Brush::vector_nop;
    ASSERT_TRUE(BrushEngine_brush_init(*RIP::RIP_instance(), Brush::ActiveBrushOwner::get()));
    // The method table ran for the reset brush (which has no clone warp).
    EXPECT_EQ(engine().stroke.binding.warp, nullptr);
    EXPECT_EQ(Brush::rip, RIP::RIP_instance());
    const Brush::brush_def_record& b = active_brush().bdef;
    EXPECT_EQ(b.dab_type, 0);
    EXPECT_EQ(b.pen_type, 0);
    EXPECT_EQ(b.variant_name[0], 0);
    EXPECT_EQ(b.radius, 4.0f);
    EXPECT_EQ(b.min_radius_fraction, 1.0f);
    EXPECT_EQ(b.radius_log, 1.01f);
    EXPECT_EQ(b.thinness, 1.0f);
    EXPECT_EQ(engine().threads, omp_get_max_threads());
    EXPECT_TRUE(engine().tile_records);
    // The media tools' registry is made, with its shared record.
    ASSERT_NE(Brush::glbCBrush, nullptr);
    // glbCBrush holds the address of a pointer, and that pointer must be the shared record itself.
    EXPECT_EQ(*Brush::glbCBrush, Brush::pfBrushGlobals);
    ASSERT_NE(Brush::pfBrushes, nullptr);
    // The document display's wet-paint step is the digital watercolour's.
    const int fringe = Brush::global_wet_fringe;
    Brush::global_wet_fringe = 5 * 65536;
    EXPECT_EQ(Registered<Picture::ICanvasDisplay>::get().global_wet_fringe(), 5 * 65536);
    Brush::global_wet_fringe = fringe;
    // Terminated here to check that the store records go, while the resource file is still open.
    // TearDown terminates again, so a second call has to be tolerated.
    BrushEngine_brush_terminate(Brush::ActiveBrushOwner::get().engine(), Brush::ActiveBrushOwner::get().brush());
    EXPECT_FALSE(engine().tile_records);
    CloseResFile(file);
}

// The clone area is 10 * 20 = 200 and the well area 30 * 40 = 1200, so the sum is 460800 + 1000 +
// 264 + 768 = 462832. The 12 * 22 term is the clone size with 2 added to each side length.
TEST_F(BrushEngineTest, BufferSizeFollowsTheDabDimensions) {
    Brush::pen_set().clone_buf_height = 10;
    Brush::pen_set().clone_buf_width = 20;
    Brush::pen_set().wellbuf_rect = Rect{0, 0, 30, 40};
    EXPECT_EQ(Brush::compute_brush_buffers_size(engine()), 384u * 1200 + 5u * 200 + 12u * 22 + 768);
    Brush::pen_set() = Brush::built_pen_set{};
    // With all dimensions zero the added 2s remain, so the size is 4 + 768 = 772 and not zero.
    EXPECT_EQ(Brush::compute_brush_buffers_size(engine()), 2u * 2 + 768);
}

TEST_F(BrushEngineTest, BuffersAreRemadeAtTheNewSizeAndReleased) {
    Brush::pen_set().clone_buf_height = 10;
    Brush::pen_set().clone_buf_width = 20;
    // The origin is away from zero on purpose: the sides must come from differences, 15 - 5 = 10
    // and 25 - 5 = 20, giving 200 pixels of 4 bytes per well.
    Brush::pen_set().wellbuf_rect = Rect{5, 5, 15, 25};
    ASSERT_TRUE(Brush::allocate_brush_buffers(engine()));
    ASSERT_NE(Brush::g_brush_buffers().clone_buf2, nullptr);
    EXPECT_EQ(Utility::MappedBlockSize(Brush::g_brush_buffers().clone_buf2), size_t(10 * 20 * 4));
    for (int i = 0; i < Brush::kWellSlots; ++i) {
        ASSERT_NE(Brush::g_brush_buffers().wellbuf[i], nullptr);
        EXPECT_EQ(Utility::MappedBlockSize(Brush::g_brush_buffers().wellbuf[i]), size_t(200 * 4));
        EXPECT_EQ(Utility::MappedBlockSize(Brush::g_brush_buffers().wellbuf2_depth[i]),
                  size_t(200 * 4));
    }
    // One byte per element, with each side 2 longer than the clone buffer: 12 * 22 = 264.
    EXPECT_EQ(Utility::MappedBlockSize(Brush::g_brush_buffers().grain_buf_1), size_t(12 * 22));
    EXPECT_EQ(Utility::MappedBlockSize(Brush::g_brush_buffers().grain_buf_2), size_t(200));
    ASSERT_EQ(Brush::g_brush_buffers().threads, omp_get_max_threads());
    for (int t = 0; t < Brush::g_brush_buffers().threads; ++t) {
        // Every per-thread buffer holds its whole size.
        Brush::g_brush_buffers().clone_buffers[t][200 - 1] = 1;
        // The last element of a buffer of width * 16 + 8 entries, index 327 for width 20. An
        // allocation that is too short shows up as a bad write, most reliably under a memory
        // checker.
        Brush::g_brush_buffers().clone_composite_buffers[t][20 * 16 + 8 - 1] = 1;
        Brush::g_brush_buffers().grain_buffers[t][20 - 1] = 1;
    }
    Brush::pen_set().clone_buf_height = 50;
    Brush::pen_set().clone_buf_width = 60;
    // Called again without releasing first, so allocation itself has to replace the old blocks.
    // The clone block grows from 800 to 12000 bytes.
    ASSERT_TRUE(Brush::allocate_brush_buffers(engine()));
    EXPECT_EQ(Utility::MappedBlockSize(Brush::g_brush_buffers().clone_buf2), size_t(50 * 60 * 4));
    Brush::g_brush_buffers().clone_buffers[0][50 * 60 - 1] = 1;
    Brush::deallocate_brush_buffers(engine());
    // The pointers must be null after release, not merely freed, because the release below runs on
    // the same record again.
    EXPECT_EQ(Brush::g_brush_buffers().clone_buf2, nullptr);
    EXPECT_EQ(Brush::g_brush_buffers().wellbuf[Brush::kWellSlots - 1], nullptr);
    EXPECT_EQ(Brush::g_brush_buffers().grain_buf_1, nullptr);
    EXPECT_EQ(Brush::g_brush_buffers().clone_buffers, nullptr);
    EXPECT_EQ(Brush::g_brush_buffers().grain_buffers, nullptr);
    Brush::deallocate_brush_buffers(engine()); // twice is harmless
}

TEST_F(BrushEngineTest, OversizedDimensionsLeaveTheBlocksNullInsteadOfOverflowing) {
    Brush::pen_set().clone_buf_height = 4;
    Brush::pen_set().clone_buf_width = 4;
    // Each side is 64000, which does not fit a signed 16-bit value although the coordinates do, so
    // the differences need a wider type.
    Brush::pen_set().wellbuf_rect = Rect{-32000, -32000, 32000, 32000};
    // 1.6e10 bytes per well do not fit a block size: no block, no wrap.
    EXPECT_TRUE(Brush::allocate_brush_buffers(engine()));
    // The call still returns true when a block could not be made, so success does not mean that
    // each well exists; the clone block is made regardless.
    EXPECT_EQ(Brush::g_brush_buffers().wellbuf[0], nullptr);
    EXPECT_NE(Brush::g_brush_buffers().clone_buf2, nullptr);
    // An inverted rectangle has no area.
    Brush::pen_set().wellbuf_rect = Rect{10, 10, 0, 0};
    EXPECT_TRUE(Brush::allocate_brush_buffers(engine()));
    // An empty area gives a real block of size 0, unlike the null of the oversized case. Both
    // sides are -10 here, so multiplying them unchecked would give 100 pixels.
    ASSERT_NE(Brush::g_brush_buffers().wellbuf[0], nullptr);
    EXPECT_EQ(Utility::MappedBlockSize(Brush::g_brush_buffers().wellbuf[0]), size_t(0));
    Brush::deallocate_brush_buffers(engine());
}

TEST_F(BrushEngineTest, OpacityAndGrainScales) {
    struct Case {
        int value;
        // Each scaled field is value * factor / 65536, rounded to nearest. For 100000 the factor
        // 258 gives 393.68, stored as 394, and 516 gives 787.35, stored as 787. Only the word is
        // capped, at 65535; the scales go on growing past full opacity.
        uint16_t s16447, s516, s258, word, s257;
    };
    const Case cases[] = {
        {65536, 16447, 516, 258, 65535, 257},
        {32768, 8224, 258, 129, 32768, 129}, // 8223.5 and 128.5 round up
        {0, 0, 0, 0, 0, 0},
        {100000, 25096, 787, 394, 65535, 392},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        set_brush_state_opacity(Brush::ActiveBrushOwner::get().brush(), k.value);
        // A reference to the live record, so it also shows the grain values set further down.
        const Brush::brush_state_record& s = active_brush().BSR;
        EXPECT_EQ(s.opacity, k.value);
        EXPECT_EQ(s.opacity_scale_16447, k.s16447);
        EXPECT_EQ(s.opacity_scale_516, k.s516);
        EXPECT_EQ(s.opacity_scale_258, k.s258);
        EXPECT_EQ(s.opacity_word, k.word);
        EXPECT_EQ(s.opacity_scale_257, k.s257);
        // With the full grain range the slider is the grain itself.
        active_brush().bdef.min_grain = 0.0f;
        active_brush().bdef.max_grain = 1.0f;
        set_brush_state_grain(Brush::ActiveBrushOwner::get().brush(), k.value);
        EXPECT_EQ(s.grain, k.value);
        EXPECT_EQ(s.grain_scale_16447, k.s16447);
        EXPECT_EQ(s.grain_word, k.word);
        EXPECT_EQ(s.grain_scale_257, k.s257);
    }
}

// The slider's 0 to 65536 is spread linearly over min_grain to max_grain and stored in units of 1
// / 65536. The ends give 0.25 * 65536 = 16384 and 1.5 * 65536 = 98304; the middle gives 0.875 *
// 65536 = 57344. The grain itself may exceed 65536, while the word stops at 65535.
TEST_F(BrushEngineTest, GrainSliderMapsIntoTheVariantsRange) {
    active_brush().bdef.min_grain = 0.25f;
    active_brush().bdef.max_grain = 1.5f;
    set_brush_state_grain(Brush::ActiveBrushOwner::get().brush(), 0);
    EXPECT_EQ(active_brush().BSR.grain, 16384);
    set_brush_state_grain(Brush::ActiveBrushOwner::get().brush(), 65536);
    EXPECT_EQ(active_brush().BSR.grain, 98304);
    EXPECT_EQ(active_brush().BSR.grain_word, 65535);
    set_brush_state_grain(Brush::ActiveBrushOwner::get().brush(), 32768); // 0.875
    EXPECT_EQ(active_brush().BSR.grain, 57344);
    EXPECT_EQ(active_brush().BSR.grain_word, 57344);
}

TEST_F(BrushEngineTest, ColoursAndTheMixerWells) {
    set_brush_state_cur_color(Brush::ActiveBrushOwner::get().brush(), 0xFF112233u);
    set_brush_state_bkg_color(Brush::ActiveBrushOwner::get().brush(), 0x00445566u);
    EXPECT_EQ(active_brush().BSR.cur_color, 0xFF112233u);
    EXPECT_EQ(active_brush().BSR.bkg_color, 0x00445566u);
    // Static because member functions of a local class cannot use the enclosing function's
    // automatic variables. They are set again below since statics keep their values when the test
    // is repeated in one process.
    static int invalidated;
    static bool previewing;
    invalidated = 0;
    previewing = false;
    struct Wells : Brush::IMixerBrushWells {
        void invalidate_wells() override { ++invalidated; }
    } wells;
    struct Preview : Brush::IEngineVariantHost {
        bool doing_stroke_preview() override { return previewing; }
    } preview;
    Brush::MixerBrushWells::set(&wells);
    Brush::EngineVariantHost::set(&preview);
    brush_color_change(engine(), active_brush());
    EXPECT_EQ(invalidated, 1);
    // During a stroke preview a colour change must leave the mixer wells alone, so the count stays
    // at 1.
    previewing = true;
    brush_color_change(engine(), active_brush());
    EXPECT_EQ(invalidated, 1);
    // Both hosts are local objects, so they are unregistered before the test returns.
    Brush::clear_engine_hosts();
    Brush::MixerBrushWells::set(nullptr);
    brush_color_change(engine(), active_brush()); // no host functions: nothing happens
}

TEST_F(BrushEngineTest, ColourChangeRebuildsTheRampOnlyForColourisingMethods) {
    active_brush().BSR.bkg_color = 0x00FFFFFFu;
    active_brush().BSR.cur_color = 0x00000000u;
    // Covers the neighbours on both sides of 16 and 40, so a range test in place of exact matches
    // would fail.
    for (int method : {0, 15, 17, 39, 41}) {
        active_brush().bdef.pen_type = int16_t(method);
        brush_color_change(engine(), active_brush());
        EXPECT_EQ(active_brush().BSR.color_ramp, nullptr) << method;
    }
    for (int method : {16, 40}) {
        active_brush().bdef.pen_type = int16_t(method);
        brush_color_change(engine(), active_brush());
        ASSERT_NE(active_brush().BSR.color_ramp, nullptr) << method;
        // The ramp runs from the background colour at entry 0 to the current colour at entry 255.
        EXPECT_EQ(static_cast<const uint32_t*>(active_brush().BSR.color_ramp)[0], 0x00FFFFFFu);
        // A changed colour reaches the ramp.
        active_brush().BSR.cur_color = 0x00FF0000u;
        brush_color_change(engine(), active_brush());
        EXPECT_EQ(static_cast<const uint32_t*>(active_brush().BSR.color_ramp)[255], 0x00FF0000u);
        active_brush().BSR.cur_color = 0;
        // Released for each method, so that the table built for 16 is not the one examined for 40.
        dispose_mask_table(active_brush().BSR);
    }
}

} // namespace
