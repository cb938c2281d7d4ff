// Pixel wells on a real picture: loading around the first point and its
// mirror copies, widening, sampling, resaturation and bleed around each dab,
// and a stroke that smears the picture by painting from its well.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "brush/engine/aa_pen.h"
#include "brush/engine/animation_fraction.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/depth_wells.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/pixel_wells.h"
#include "brush/engine/store_procs.h"
#include "brush/engine/stroke_dynamics.h"
#include "picture/undo_fixture.h"
#include "platform/classic/memory.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "utility/color_mix.h"
#include "utility/memory_blocks.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

// Every pixel names its own place: (x << 10) | y, opaque.
uint32_t place(int x, int y) { return (uint32_t(x) << 10) | uint32_t(y); }

// Copies the well (the span's clone source) wherever the dab covers.
void well_copy_kernel(VectorBrushMessage* m, brush_state_record*) {
    // Whole pixels are copied without blending wherever the mask is not zero, so a stroke leaves
    // exact well colours that the tests can compare for equality. A span without a clone source
    // leaves the picture as it is.
    auto* dest = static_cast<uint32_t*>(m->dst);
    if (m->clone_src == nullptr) return;
    for (int i = 0; i < m->count; ++i)
        if (m->mask[i] != 0) dest[i] = m->clone_src[i];
}

// Strokes open their undo entry on the drawing canvas.
class WellUndoHost : public IEngineStrokeHost {
public:
    void start_undo_stroke_start() override { init_undo(Picture::main_drawing_buffer, false, 1, nullptr); }
};

// Fixture with a 300 x 300 opaque white canvas and a built brush whose 2-D well is on. Tests load
// the wells with pixel_well_init, run the steps around a dab and read the result through Well,
// whose offsets are relative to the dab centre. Point and Rect list the vertical value first:
// Point{60, 100} is x = 100, y = 60, and Rect is top, left, bottom, right with the last two
// exclusive.
class PixelWellTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        reset_store_report(engine());
        doc = Document(300, 300, 0x00FFFFFFu);
        Picture::main_drawing_buffer = doc;
        drawing_picture = doc;
        drawing_buffer = doc;
        EngineContext context;
        ActiveBrush start;
        // The context takes addresses of fixture members, so the engine sees later changes:
        // setting multicore in a test switches threading without another BEInit.
        context.main_drawing_picture = &drawing_picture;
        context.main_drawing_buffer = &drawing_buffer;
        context.multicore_enabled = &multicore;
        start.bdef.profile = 2;
        start.bdef.radius = 6.0f;
        start.bdef.advance = 0.25f;
        start.bdef.min_advance = 1.0f;
        start.bdef.pen_type = 2;
        start.bdef.behavior_flags = kBehaviorTwoDimensionalWell;
        start.bdef.resat = 0.0f;
        start.BSR.cur_color = 0x00FF0000u;
        // Static because strokes call the host long after SetUp has returned.
        static WellUndoHost undo_host;
        EngineStrokeHost::set(&undo_host);
        BEInit(ActiveBrushOwner::get(), context, start);
        glbDynamics = BrushDynamicsContext{};
        install_stroke_dynamics(ActiveBrushOwner::get().engine());
        // A source point left valid by an earlier test would replace the load point given to
        // pixel_well_init.
        engine().pixel_wells.multicol_source_valid = false;
        ASSERT_EQ(build_brush(ActiveBrushOwner::get().engine(), ActiveBrushOwner::get().brush(), nullptr, nullptr), kBuildDone);
        ASSERT_NE(g_brush_buffers().wellbuf[0], nullptr);
        // The well's rectangle is known only once the brush is built, and it must be read again
        // after a rebuild at another radius.
        wr = pen_set().wellbuf_rect;
        width = wr.right - wr.left;
    }
    void TearDown() override {
        if (doc->get_latest_active_undo()) Picture::done_with_undo();
        register_span_proc(ActiveBrushOwner::get().engine(), "clone_pen_opacity", nullptr);
        // Start-up registered the variability procedures by name.
        for (const char* name :
             {"jitter_hsvcolor", "jitter_rgbcolor", "jitter_gradient", "jitter_color_set", "gradation_color"})
            register_color_proc(name, nullptr);
        register_location_proc("jitter_location", nullptr);
        // Stroke tests bind their own procedures here, one of them a lambda that writes through a
        // pointer to a local vector, so the bindings are cleared.
        engine().stroke.binding.store = nullptr;
        engine().stroke.binding.span = nullptr;
        engine().stroke.binding.tile = nullptr;
        clear_stroke_services();
        dispose_brush(engine().pens);
        deallocate_brush_buffers(engine());
        Picture::main_drawing_buffer = nullptr;
        orvella_test::ResetEngineAndBrush();
        pen_set() = built_pen_set{};
        clear_engine_hosts();
        glbDynamics = BrushDynamicsContext{};
        engine().processor.sse = 0;
        UndoTest::TearDown();
    }

    // Fills the picture so that each pixel names its place.
    void PaintPlaces() {
        // Coordinates up to 299 fit in ten bits, so each place is unique and the high byte stays
        // 0, which means opaque. For example (100, 60) becomes 100 x 1024 + 60 = 102460.
        std::vector<uint32_t> row(300);
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 300; ++x) row[size_t(x)] = place(x, y);
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, 300, row.data()));
        }
    }
    // The right and bottom edges are exclusive: Rect{0, 60, 300, 300} fills x from 60 to 299 on
    // all 300 rows.
    void Fill(Rect r, uint32_t colour) {
        std::vector<uint32_t> row(size_t(r.right - r.left), colour);
        for (int y = r.top; y < r.bottom; ++y)
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, r.left, r.right - r.left, row.data()));
    }
    // Well k's pixel at (dx, dy) from the dab centre.
    uint32_t Well(int k, int dx, int dy, Ptr* blocks = g_brush_buffers().wellbuf) const {
        // wr.top and wr.left are negative, so subtracting them turns an offset from the centre
        // into a row and column from the block's start. Offsets must lie inside wr. The default
        // for blocks is evaluated at each call and so follows a rebuilt brush.
        const auto* w = reinterpret_cast<const uint32_t*>(blocks[k]);
        return w[size_t(dy - wr.top) * size_t(width) + size_t(dx - wr.left)];
    }
    pen_header* Dab() const { return dab_header(pen_set().pen_vector[0]->dab[0]); }

    Picture::canvas* doc = nullptr;
    Picture::picture* drawing_picture = nullptr;
    Picture::canvas* drawing_buffer = nullptr;
    bool multicore = true;
    Rect wr{};
    int width = 0;
};

TEST_F(PixelWellTest, PredicatesFollowCategoryFlagsAndResaturation) {
    struct Case {
        int pen_type;
        int32_t flags;
        float resat;
        bool well, multi;
    };
    // A resaturation of exactly 1 replaces the well's paint at each dab, so nothing would be
    // carried over and no well is needed; 0.999 still needs one. Multi-colour loading follows the
    // category or its own flag and ignores resaturation.
    const Case cases[] = {
        {13, 0, 1.0f, false, true},                        // cloning that takes the source fully
        {13, 0, 0.999f, true, true},                       // cloning with a well
        {13, 0, std::nanf(""), true, true},                // NaN differs from 1
        {2, 0, 0.5f, false, false},                        // cover method, no 2-D well
        {2, kBehaviorTwoDimensionalWell, 0.5f, true, false},
        {2, kBehaviorTwoDimensionalWell, 1.0f, false, false},
        {2, kBehaviorMultiColorBrush, 0.5f, false, true},
    };
    for (const Case& c : cases) {
        active_brush().bdef.pen_type = int16_t(c.pen_type);
        active_brush().bdef.behavior_flags = c.flags;
        active_brush().bdef.resat = c.resat;
        EXPECT_EQ(use_pixel_well(active_brush().bdef), c.well) << c.pen_type << " " << c.flags << " " << c.resat;
        EXPECT_EQ(use_multi_color_loading(active_brush().bdef), c.multi) << c.pen_type << " " << c.flags;
    }
    // The host's category wins over the method code.
    active_brush().bdef.pen_type = 2;
    active_brush().bdef.behavior_flags = 0;
    active_brush().bdef.resat = 0.5f;
    struct CloningVariant : IEngineVariantHost {
        int16_t methods_category(const brush_def_record&) override { return kCategoryCloning; }
    } cloning;
    EngineVariantHost::set(&cloning);
    EXPECT_TRUE(use_pixel_well(active_brush().bdef));
    // A deformable brush is off while the tool draws segmented strokes.
    active_brush().bdef.behavior_flags = kBehaviorDeformableBrush;
    EXPECT_TRUE(use_deformable_brush(active_brush().bdef));
    struct SegmentedTool : IEngineToolHost {
        bool draws_segmented_strokes() override { return true; }
    } segmented;
    EngineToolHost::set(&segmented);
    EXPECT_FALSE(use_deformable_brush(active_brush().bdef));
    // The hosts are locals of this test and TearDown runs after they are destroyed, so their
    // pointers are dropped here.
    clear_engine_hosts();
}

TEST_F(PixelWellTest, LoadingAtTheCornerRepeatsTheEdgeRowAndColumn) {
    PaintPlaces();
    // This form loads the wells for the first point and its mirror copies; the form with a slot
    // number first loads that one well.
    pixel_well_init(ActiveBrushOwner::get().start_stroke(), Point{0, 0}, 0, 0);
    EXPECT_EQ(engine().pixel_wells.last_rect[0].top, wr.top);
    EXPECT_EQ(engine().pixel_wells.last_rect[0].right, wr.right);
    // Offsets left of or above the picture are clamped: (-3, 2) must hold the pixel at (0, 2).
    for (int dy = wr.top; dy < wr.bottom; ++dy)
        for (int dx = wr.left; dx < wr.right; ++dx)
            ASSERT_EQ(Well(0, dx, dy), place(std::max(dx, 0), std::max(dy, 0))) << dx << "," << dy;
    // At the far corner the last row and column repeat.
    pixel_well_init(ActiveBrushOwner::get().start_stroke(), 0, Point{299, 299});
    EXPECT_EQ(Well(0, wr.right - 1, wr.bottom - 1), place(299, 299));
    EXPECT_EQ(Well(0, -1, wr.bottom - 1), place(298, 299));
}

TEST_F(PixelWellTest, AWellOutsideThePictureKeepsWhatItHeld) {
    PaintPlaces();
    pixel_well_init(ActiveBrushOwner::get().start_stroke(), Point{50, 50}, 0, 0);
    // The second load covers no picture pixels, so there is no edge to repeat and slot 0 must
    // still hold the first load.
    pixel_well_init(ActiveBrushOwner::get().start_stroke(), 0, Point{int16_t(-100), int16_t(-100)});
    EXPECT_EQ(Well(0, 0, 0), place(50, 50));
}

// Mirror copies of the canvas symmetry: each well is loaded around the
// point the stroke's copy paints at.
TEST_F(PixelWellTest, SymmetryLoadsOneWellPerCopyAroundItsMirroredPoint) {
    PaintPlaces();
    struct Case {
        std::vector<double> angles;
        std::vector<std::pair<int, int>> centres; // wells 0, 1, ...
    };
    const double half = std::numbers::pi / 2;
    // Angle 0 is the vertical plane through x = 150, so x = 100 maps to 200. Adding the horizontal
    // plane gives four wells, each mirrored from the one before: (200, 60) goes to (200, 240),
    // then back across the vertical to (100, 240).
    const Case cases[] = {
        {{0.0}, {{100, 60}, {200, 60}}},
        {{0.0, half}, {{100, 60}, {200, 60}, {200, 240}, {100, 240}}},
    };
    for (const Case& c : cases) {
        doc->symmetry.planeCount = int32_t(c.angles.size());
        doc->symmetry.planeAngles = {};
        std::copy(c.angles.begin(), c.angles.end(), doc->symmetry.planeAngles.begin());
        doc->symmetry.centre_h = 150;
        doc->symmetry.centre_v = 150;
        // Marking the first row of each slot lets the last check of the loop see whether a load
        // wrote past the final copy.
        for (Ptr w : g_brush_buffers().wellbuf)
            std::fill_n(reinterpret_cast<uint32_t*>(w), width, 0xDEADBEEFu);
        pixel_well_init(ActiveBrushOwner::get().start_stroke(), Point{60, 100}, 0, 0);
        for (size_t k = 0; k < c.centres.size(); ++k)
            EXPECT_EQ(Well(int(k), 0, 0), place(c.centres[k].first, c.centres[k].second))
                << c.angles.size() << " planes, well " << k;
        // No slot beyond the copies is touched.
        EXPECT_EQ(reinterpret_cast<uint32_t*>(g_brush_buffers().wellbuf[c.centres.size()])[0],
                  0xDEADBEEFu);
    }
    // A kaleidoscope of 6 planes loads 12 wells, each around the previous
    // one's point mirrored across the next plane.
    std::vector<double> six;
    for (int i = 0; i < 6; ++i) six.push_back(i * std::numbers::pi / 6);
    doc->symmetry.planeCount = 6;
    std::copy(six.begin(), six.end(), doc->symmetry.planeAngles.begin());
    pixel_well_init(ActiveBrushOwner::get().start_stroke(), Point{60, 100}, 0, 0);
    double x = 100, y = 60;
    const double centre[2] = {150, 150};
    // mirror_point changes x and y in place, so the calls must run in well order: each starts from
    // the point the previous one left. Adding 0.5 before truncating rounds these positive
    // coordinates to the nearest pixel.
    const auto step = [&](int plane, int k) {
        mirror_point(x, y, 0, 0, six[size_t(plane)], centre);
        EXPECT_EQ(Well(k, 0, 0), place(int(std::trunc(x + 0.5)), int(std::trunc(y + 0.5)))) << k;
    };
    // Wells 1 to 6 use planes 0 to 5, and wells 7 to 11 use planes 0 to 4 again; with well 0 that
    // makes 12.
    for (int i = 0; i < 6; ++i) step(i, i + 1);
    for (int i = 0; i < 5; ++i) step(i, 7 + i);
}

TEST_F(PixelWellTest, PlaneCountsBeyondTheSlotsOrTheAnglesHeldStayInside) {
    PaintPlaces();
    // More planes claimed than the 12 the table holds: loading stays within
    // the 24 slots and the angles that exist.
    doc->symmetry.planeCount = 40;
    doc->symmetry.centre_h = 150;
    doc->symmetry.centre_v = 150;
    doc->symmetry.planeAngles = {};
    pixel_well_init(ActiveBrushOwner::get().start_stroke(), Point{60, 100}, 0, 0);
    // With all angles 0 every step mirrors across the same vertical: odd slots land on x = 200,
    // even ones return to x = 100.
    EXPECT_EQ(Well(1, 0, 0), place(200, 60));
    EXPECT_EQ(Well(23, 0, 0), place(200, 60)); // 12 planes: slots 13..23 after 1..12
    // Slots out of range are ignored.
    pixel_well_init(ActiveBrushOwner::get().start_stroke(), 24, Point{10, 10});
    pixel_well_init(ActiveBrushOwner::get().start_stroke(), -1, Point{10, 10});
    pixel_well_preproc(ActiveBrushOwner::get().start_stroke(), 24, Point{10, 10}, Dab());
    pixel_well_postproc(ActiveBrushOwner::get().start_stroke(), -1, Point{10, 10}, Dab());
}

TEST_F(PixelWellTest, MultiColourSourceReplacesTheLoadPointWhileValid) {
    PaintPlaces();
    active_brush().bdef.behavior_flags = kBehaviorTwoDimensionalWell | kBehaviorMultiColorBrush;
    multi_color_loading_setup(engine(), Point{20, 30});
    doc->symmetry.planeCount = 1;
    doc->symmetry.planeAngles = {0.0};
    doc->symmetry.centre_h = 150;
    doc->symmetry.centre_v = 150;
    pixel_well_init(ActiveBrushOwner::get().start_stroke(), Point{60, 100}, 0, 0);
    // The source was given as v = 20, h = 30, so the pixel at x = 30, y = 20 is expected. Both
    // wells load from the source itself; slot 1 does not mirror it to x = 270.
    EXPECT_EQ(Well(0, 0, 0), place(30, 20));
    EXPECT_EQ(Well(1, 0, 0), place(30, 20));
    // Not in a stroke preview.
    struct Previewing : IEngineVariantHost {
        bool doing_stroke_preview() override { return true; }
    } previewing;
    EngineVariantHost::set(&previewing);
    // A preview ignores the stored source although nothing has cleared it, so the wells go back to
    // the stroke's point and its mirror.
    pixel_well_init(ActiveBrushOwner::get().start_stroke(), Point{60, 100}, 0, 0);
    EXPECT_EQ(Well(0, 0, 0), place(100, 60));
    EXPECT_EQ(Well(1, 0, 0), place(200, 60));
}

TEST_F(PixelWellTest, LoadedPixelsAreConditionedForTheWell) {
    struct Case {
        bool alpha_wells, transparent_target;
        uint32_t expected;
    };
    // 0x80 transparency over white: 255 - ((255 - 0x40) x (65535 - 257 x 128) + 32768) >> 16.
    const uint32_t flattened = 255u - (((255u - 0x40u) * (65535u - 257u * 128u) + 32768u) >> 16);
    // For the grey 0x40 the sum is 191 x 32639 + 32768 = 6266817, whose high word is 95, and 255 -
    // 95 = 160. The second row thus expects 0x80A0A0A0. Multiplying by 0x010101 copies the byte
    // into all three channels.
    const Case cases[] = {
        {false, false, 0x80404040u},                                 // as read
        {false, true, 0x80000000u | flattened * 0x010101u},          // over white, mask kept
        {true, true, 0x00404040u},                                   // canvas with alpha wells: opaque
    };
    Fill(Rect{0, 0, 300, 300}, 0x80404040u);
    for (const Case& c : cases) {
        active_brush().bdef.use_alpha_wells = c.alpha_wells;
        active_brush().BSR.transparent_target = c.transparent_target;
        pixel_well_init(ActiveBrushOwner::get().start_stroke(), 0, Point{100, 100});
        EXPECT_EQ(Well(0, 0, 0), c.expected) << c.alpha_wells << c.transparent_target;
    }
}

TEST_F(PixelWellTest, PreprocResaturatesBySquareAndPostprocBleedsUnderTheDab) {
    Fill(Rect{0, 0, 300, 300}, 0x00000000u);
    pixel_well_init(ActiveBrushOwner::get().start_stroke(), 0, Point{100, 100});
    active_brush().bdef.resat = 0.5f;
    active_brush().bdef.bleed = 0.5f;
    pen_header* dab = Dab();
    // The picture turns white under the dab after the load.
    Fill(Rect{0, 0, 300, 300}, 0x00FFFFFFu);
    // Preproc does three things for the dab: it samples the picture into wellbuf2, mixes the paint
    // colour into the well and points clone_source at the dab's part of the well.
    pixel_well_preproc(ActiveBrushOwner::get().start_stroke(), 0, Point{100, 100}, dab);
    const Rect D0{int16_t(-dab->hot_spot_v), int16_t(-dab->hot_spot_h),
                  int16_t(dab->height - dab->hot_spot_v), int16_t(dab->width - dab->hot_spot_h)};
    // The mix amount is the square of the setting: 0.5 x 0.5 = 0.25, so black moves a quarter of
    // the way to red.
    const uint32_t resaturated = Utility::mix_colors_float(0, 0x00FF0000u, 0.25f);
    EXPECT_EQ(Well(0, D0.left, D0.top), resaturated);
    EXPECT_EQ(Well(0, D0.right - 1, D0.bottom - 1), resaturated);
    // Outside the dab the well is untouched.
    const auto outside_untouched = [&] {
        // An ASSERT in a lambda leaves only the lambda, so a failure here is recorded while the
        // test goes on.
        for (int dy = wr.top; dy < wr.bottom; ++dy)
            for (int dx = wr.left; dx < wr.right; ++dx)
                if (dy < D0.top || dy >= D0.bottom || dx < D0.left || dx >= D0.right) {
                    ASSERT_EQ(Well(0, dx, dy), 0u) << dx << "," << dy;
                }
    };
    outside_untouched();
    EXPECT_EQ(Well(0, D0.left, D0.top, g_brush_buffers().wellbuf2), 0x00FFFFFFu);
    // The pen store paints from the dab's place in the well.
    EXPECT_EQ(engine().clone_source.colour_width, width);
    // The pointer goes to the dab's first pixel but the row step stays the well's width, so the
    // reader skips from row to row inside the larger block. The rectangle is in picture
    // coordinates, hence the added 100.
    EXPECT_EQ(engine().clone_source.colour, reinterpret_cast<uint32_t*>(g_brush_buffers().wellbuf[0]) +
                                         size_t(D0.top - wr.top) * size_t(width) +
                                         size_t(D0.left - wr.left));
    EXPECT_EQ(engine().clone_source.rect.top, 100 + D0.top);
    EXPECT_EQ(engine().clone_source.rect.left, 100 + D0.left);

    pixel_well_postproc(ActiveBrushOwner::get().start_stroke(), 0, Point{100, 100}, dab);
    // Bleed is used as it stands, not squared: 0.5 mixes the paint half way to the sampled white.
    EXPECT_EQ(Well(0, D0.left, D0.top), Utility::mix_colors_float(resaturated, 0x00FFFFFFu, 0.5f));
    outside_untouched();
    // After the dab only the area under it is current, so the valid area shrinks to the dab's
    // rectangle; for a larger dab the well has to be widened from there.
    EXPECT_EQ(engine().pixel_wells.last_rect[0].top, D0.top);
    EXPECT_EQ(engine().pixel_wells.last_rect[0].right, D0.right);

    // No bleed: the well keeps its paint, the valid area still follows.
    active_brush().bdef.bleed = 0.0f;
    engine().pixel_wells.last_rect[0] = wr;
    const uint32_t before = Well(0, D0.left, D0.top);
    pixel_well_postproc(ActiveBrushOwner::get().start_stroke(), 0, Point{100, 100}, dab);
    EXPECT_EQ(Well(0, D0.left, D0.top), before);
    EXPECT_EQ(engine().pixel_wells.last_rect[0].bottom, D0.bottom);
}

TEST_F(PixelWellTest, ALargerDabWidensTheWellFromItsEdges) {
    std::vector<uint32_t> well(size_t(width) * size_t(wr.bottom - wr.top), 0u);
    const auto at = [&](int dx, int dy) -> uint32_t& {
        return well[size_t(dy - wr.top) * size_t(width) + size_t(dx - wr.left)];
    };
    // Valid area: a 3 x 3 square around the centre holding its places.
    const Rect valid{-1, -1, 2, 2};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) at(dx, dy) = place(dx + 10, dy + 10);
    pen_header dab{5, 5, 2, 2}; // a 5 x 5 dab centred on the origin
    // True means pixels were filled in. Each new pixel takes the nearest valid one: offset (-2, 2)
    // clamps to (-1, 1) and holds place(9, 11).
    EXPECT_TRUE(check_expand_2d_well(&dab, well.data(), &wr, &valid));
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            EXPECT_EQ(at(dx, dy), place(std::clamp(dx, -1, 1) + 10, std::clamp(dy, -1, 1) + 10))
                << dx << "," << dy;
    // A dab inside the valid area leaves the well alone.
    pen_header small{3, 3, 1, 1};
    const Rect big{-2, -2, 3, 3};
    EXPECT_FALSE(check_expand_2d_well(&small, well.data(), &wr, &big));
    // A dab reaching beyond the well itself is refused.
    pen_header huge{int16_t(width + 4), int16_t(width + 4), int16_t(width / 2 + 2), int16_t(width / 2 + 2)};
    // The result is false both when nothing needs widening and when the dab cannot fit, so the
    // return value does not tell the two apart. Here filling would run past the block.
    EXPECT_FALSE(check_expand_2d_well(&huge, well.data(), &wr, &valid));
}

TEST_F(PixelWellTest, MixesAgreeAcrossThreadsAndSimdForms) {
    // The same well mixes on one thread and many, with and without SSE2, on
    // a dab tall enough to be shared among threads.
    active_brush().bdef.radius = 40.0f;
    // The old pens are disposed before the rebuild, and the bigger radius gives larger wells, so
    // wr and width are read again; with stale values the index in Well would be wrong.
    dispose_brush(engine().pens);
    ASSERT_EQ(build_brush(ActiveBrushOwner::get().engine(), ActiveBrushOwner::get().brush(), nullptr, nullptr), kBuildDone);
    wr = pen_set().wellbuf_rect;
    width = wr.right - wr.left;
    ASSERT_GE(Dab()->height, 64);
    std::vector<uint32_t> results[4];
    int i = 0;
    // The first round, one thread without SSE2, is the reference. Results 1, 2 and 3 are one
    // thread with SSE2, many without, and many with.
    for (bool many : {false, true})
        for (uint8_t sse : {uint8_t(0), uint8_t(1)}) {
            multicore = many;
            engine().processor.sse = sse;
            // The Fill below overwrites part of the picture, so each round repaints it before
            // loading.
            PaintPlaces();
            pixel_well_init(ActiveBrushOwner::get().start_stroke(), 0, Point{100, 100});
            active_brush().bdef.resat = 0.7f;
            active_brush().bdef.bleed = 0.3f;
            Fill(Rect{80, 80, 110, 110}, 0x00336699u);
            pixel_well_preproc(ActiveBrushOwner::get().start_stroke(), 0, Point{100, 100}, Dab());
            pixel_well_postproc(ActiveBrushOwner::get().start_stroke(), 0, Point{100, 100}, Dab());
            const auto* w = reinterpret_cast<const uint32_t*>(g_brush_buffers().wellbuf[0]);
            results[i++].assign(w, w + size_t(width) * size_t(wr.bottom - wr.top));
        }
    for (int k = 1; k < 4; ++k) EXPECT_EQ(results[k], results[0]) << k;
    // The row body of the cloning mix shares one row among the threads.
    std::vector<uint32_t> a(10000), b(10000), c;
    for (int k = 0; k < 10000; ++k) {
        a[size_t(k)] = place(k % 300, k / 300);
        b[size_t(k)] = 0x00FFFFFFu - a[size_t(k)];
    }
    c = a;
    cloning_mix_row(c.data(), b.data(), 10000, 0.4f);
    for (int k = 0; k < 10000; ++k)
        ASSERT_EQ(c[size_t(k)], Utility::mix_colors_float(a[size_t(k)], b[size_t(k)], 0.4f));
}

TEST_F(PixelWellTest, MissingBlocksLeaveEverythingAlone) {
    PaintPlaces();
    Utility::DisposeMappedBlock(g_brush_buffers().wellbuf2[0]);
    g_brush_buffers().wellbuf2[0] = nullptr;
    // Starting from null, the pointer shows whether preproc published a source. With the sample
    // block of slot 0 gone, it must not offer the well for painting at all.
    engine().clone_source.colour = nullptr;
    pixel_well_init(ActiveBrushOwner::get().start_stroke(), 0, Point{100, 100});
    pixel_well_preproc(ActiveBrushOwner::get().start_stroke(), 0, Point{100, 100}, Dab());
    pixel_well_postproc(ActiveBrushOwner::get().start_stroke(), 0, Point{100, 100}, Dab());
    EXPECT_EQ(engine().clone_source.colour, nullptr);
}

// A stroke through the stroke road: a 2-D well brush with no resaturation
// drags the blue it was loaded with across the white part of the picture.
TEST_F(PixelWellTest, AStrokeSmearsTheColourItWasLoadedWith) {
    // Blue lies at x below 60 and white from 60 on, so the stroke from x = 50 to 90 crosses the
    // border.
    Fill(Rect{0, 0, 300, 60}, 0x000000FFu);
    Fill(Rect{0, 60, 300, 300}, 0x00FFFFFFu);
    // The kernel has to be registered before set_pen_type, which looks up the span procedure and
    // puts it in the binding; the asserts confirm that both tile and span were chosen.
    register_span_proc(ActiveBrushOwner::get().engine(), "clone_pen_opacity", well_copy_kernel);
    ASSERT_TRUE(use_pixel_well(active_brush().bdef));
    set_pen_type(ActiveBrushOwner::get());
    ASSERT_EQ(engine().stroke.binding.tile, regular_clone_tile);
    ASSERT_EQ(engine().stroke.binding.span, well_copy_kernel);
    StrokeParams params;
    StructuredCloneParams clone;
    Utility::BrushSavePnt a, b;
    // Coordinates are 16.16 fixed point: 50 << 16 is 50.0, and a pressure of 0x10000 is 1.0.
    a.x = 50 << 16;
    a.y = 50 << 16;
    a.pressure = b.pressure = 0x10000;
    b.x = 90 << 16;
    b.y = 50 << 16;
    const double centre[2] = {0, 0};
    // The host loads the wells at the first point, then strokes.
    StrokeDynamics::get().pixel_well_init(g_engine_stroke(), Point{50, 50}, 0, 0);
    stroke_context& stroke = ActiveBrushOwner::get().start_stroke();
    BrushEngine_brush_first_point(stroke, &a, params, clone, false, 0, nullptr, 0, centre);
    BrushEngine_brush_next_point(stroke, &b, params, clone, false, 0, nullptr, 0, centre);
    BrushEngine_brush_draw_end(stroke, 0);
    EXPECT_GT(engine().report.stored, 10u);
    // Blue paint carried along the whole stroke into the white part.
    for (int x = 62; x <= 88; x += 2) EXPECT_EQ(PixelAt(doc, x, 50), 0x000000FFu) << x;
    EXPECT_EQ(PixelAt(doc, 120, 50), 0x00FFFFFFu);
    // With bleed the well takes up the white it passes over: the far end of
    // the stroke is no longer pure blue.
    Picture::done_with_undo();
    Fill(Rect{0, 0, 300, 60}, 0x000000FFu);
    Fill(Rect{0, 60, 300, 300}, 0x00FFFFFFu);
    active_brush().bdef.bleed = 0.5f;
    // The previous stroke has already used this well, so it is loaded again at the blue start
    // point.
    StrokeDynamics::get().pixel_well_init(g_engine_stroke(), Point{50, 50}, 0, 0);
    BrushEngine_brush_first_point(stroke, &a, params, clone, false, 0, nullptr, 0, centre);
    BrushEngine_brush_next_point(stroke, &b, params, clone, false, 0, nullptr, 0, centre);
    BrushEngine_brush_draw_end(stroke, 0);
    EXPECT_NE(PixelAt(doc, 88, 50), 0x000000FFu);
    // Pure blue has no green, so a green byte above 0x80 shows that the well has taken up more
    // than half white.
    EXPECT_GT(PixelAt(doc, 88, 50) & 0xFF00u, 0x8000u);
}

// ---- depth wells

struct smoothing_call {
    int k, rows, cols, dv, dh;
};
// The engine takes plain function pointers, and a lambda converts to one only without captures, so
// the recording procedures reach their results through these globals.
std::vector<smoothing_call>* g_smoothing_calls = nullptr;
int g_resat_rows = 0;
depth_resat_args g_resat_args;

// Adds a depth plane and the settings that turn the depth wells on. The smoothing and resaturation
// procedures are replaced by recorders, so tests see when the engine calls them and with what,
// while loading, sampling and plowing still run.
class DepthWellTest : public PixelWellTest {
protected:
    void SetUp() override {
        PixelWellTest::SetUp();
        ASSERT_TRUE(Picture::picture_database::new_database(doc->depth_db, doc, doc->width, doc->height, 0,
                                                   RIP::tile_data_pixels, true, 0, 0));
        active_brush().bdef.plow = 0.5f;
        active_brush().bdef.z_drawing_mask = kZDrawDepth;
        g_smoothing_calls = &calls;
        g_resat_rows = 0;
        saved_smoothing = engine().slots.depth_smoothing;
        engine().slots.depth_smoothing = [](const depth_smear_args& a) {
            int k = 0;
            while (k < kWellSlots && reinterpret_cast<uint32_t*>(g_brush_buffers().wellbuf2_depth[k]) != a.averages) ++k;
            // The call carries no slot number, so the slot is found by matching the averages
            // pointer with the sample blocks; kWellSlots means that none matched.
            g_smoothing_calls->push_back({k, a.rows, a.cols, a.dv, a.dh});
        };
        register_depth_resat_proc(ActiveBrushOwner::get().engine(), [](uint32_t*, int, int, int, const depth_resat_args& args) {
            ++g_resat_rows;
            g_resat_args = args;
        });
    }
    void TearDown() override {
        // The original smoothing is put back before the base TearDown, and the list pointer is
        // cleared because calls dies with the fixture.
        engine().slots.depth_smoothing = saved_smoothing;
        register_depth_resat_proc(ActiveBrushOwner::get().engine(), nullptr);
        g_smoothing_calls = nullptr;
        PixelWellTest::TearDown();
    }
    // Depth (x + 2y) x 50 at every pixel, with high bits set that loading keeps.
    void PaintDepth() {
        std::vector<uint32_t> row(300);
        for (int y = 0; y < 300; ++y) {
            // The largest value, (299 + 598) x 50 = 44850, fits in 16 bits, so the mask never cuts
            // and depths stay proportional to x + 2y.
            for (int x = 0; x < 300; ++x) row[size_t(x)] = 0xAB0000u | uint32_t(((x + 2 * y) * 50) & 0xFFFF);
            ASSERT_TRUE(tile_store::put_row(doc->depth_db.get(), y, 0, 300, row.data()));
        }
    }
    void FillDepth(uint32_t d) {
        std::vector<uint32_t> row(300, d);
        for (int y = 0; y < 300; ++y) ASSERT_TRUE(tile_store::put_row(doc->depth_db.get(), y, 0, 300, row.data()));
    }
    std::vector<smoothing_call> calls;
    depth_smoothing_proc saved_smoothing = nullptr;
};

TEST_F(DepthWellTest, DepthWellsNeedADepthPlanePlowAndDepthPainting) {
    EXPECT_TRUE(use_pixel_well_depth(ActiveBrushOwner::get().engine().context, active_brush().bdef));
    active_brush().bdef.plow = 0.0f;
    EXPECT_FALSE(use_pixel_well_depth(ActiveBrushOwner::get().engine().context, active_brush().bdef));
    active_brush().bdef.plow = std::nanf("");
    // NaN differs from 0, so the well counts as in use, although a NaN plow takes nothing up when
    // the dab is mixed.
    EXPECT_TRUE(use_pixel_well_depth(ActiveBrushOwner::get().engine().context, active_brush().bdef));
    // Each condition is restored before the next is broken, so a false result has a single cause.
    active_brush().bdef.plow = 0.5f;
    active_brush().bdef.z_drawing_mask = 1;
    EXPECT_FALSE(use_pixel_well_depth(ActiveBrushOwner::get().engine().context, active_brush().bdef));
    active_brush().bdef.z_drawing_mask = kZDrawDepth;
    doc->kind = Picture::kCruiserWaterColor;
    EXPECT_FALSE(use_pixel_well_depth(ActiveBrushOwner::get().engine().context, active_brush().bdef));
    doc->kind = Picture::kCruiserImage;
    doc->depth_db.release();
    EXPECT_FALSE(use_pixel_well_depth(ActiveBrushOwner::get().engine().context, active_brush().bdef));
}

TEST_F(DepthWellTest, LoadsWholeWordsAndSmoothsFromTheSecondDabOn) {
    PaintDepth();
    pixel_well_depth_init(ActiveBrushOwner::get().start_stroke(), Point{100, 100}, 0, 0);
    EXPECT_TRUE(engine().depth_wells.fresh[0]);
    // Loading keeps the whole word, high bits included: at (100, 100) the depth is 300 x 50 =
    // 15000. Offset (-3, 2) is (97, 102), and 97 + 204 = 301.
    EXPECT_EQ(Well(0, 0, 0, g_brush_buffers().wellbuf_depth), 0xAB0000u | (300u * 50u));
    EXPECT_EQ(Well(0, -3, 2, g_brush_buffers().wellbuf_depth), 0xAB0000u | (301u * 50u));
    pen_header* dab = Dab();
    const int rows = dab->height, cols = dab->width;
    // The resaturation is handed the dab's depth and the variant's draw type
    // and mask as they are when the dab is prepared.
    active_brush().BSR.depth = 0x23456;
    active_brush().bdef.z_drawing_type = 2;
    active_brush().bdef.z_drawing_mask = kZDrawDepth | 8;
    // The first dab after a load has no previous position, so it is not smoothed; it clears fresh
    // and stores its point for the next one.
    pixel_well_depth_preproc(ActiveBrushOwner::get().start_stroke(), 0, Point{100, 100}, dab);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(engine().depth_wells.fresh[0]);
    EXPECT_EQ(g_resat_rows, rows);
    EXPECT_EQ(g_resat_args.depth, 0x23456);
    EXPECT_EQ(g_resat_args.z_drawing_type, 2);
    EXPECT_EQ(g_resat_args.z_drawing_mask, kZDrawDepth | 8);
    const Rect D0{int16_t(-dab->hot_spot_v), int16_t(-dab->hot_spot_h),
                  int16_t(rows - dab->hot_spot_v), int16_t(cols - dab->hot_spot_h)};
    EXPECT_EQ(engine().clone_source.depth, reinterpret_cast<uint32_t*>(g_brush_buffers().wellbuf_depth[0]) +
                                        size_t(D0.top - wr.top) * size_t(width) +
                                        size_t(D0.left - wr.left));
    EXPECT_EQ(engine().clone_source.depth_width, width);
    // The sample holds the picture's depth under the dab.
    EXPECT_EQ(Well(0, 0, 0, g_brush_buffers().wellbuf2_depth) & 0xFFFFu, 300u * 50u);
    pixel_well_depth_postproc(ActiveBrushOwner::get().start_stroke(), 0, Point{100, 100}, dab);
    // Movement is measured from the last stored point, (100, 100) to (101, 103), giving dv = 1 and
    // dh = 3.
    pixel_well_depth_preproc(ActiveBrushOwner::get().start_stroke(), 0, Point{101, 103}, dab); // v 101, h 103
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].k, 0);
    EXPECT_EQ(calls[0].rows, rows);
    EXPECT_EQ(calls[0].cols, cols);
    EXPECT_EQ(calls[0].dv, 1);
    EXPECT_EQ(calls[0].dh, 3);
    EXPECT_EQ(engine().depth_wells.last_point[0].h, 103);
    // A dab off the picture is neither smoothed nor remembered.
    pixel_well_depth_preproc(ActiveBrushOwner::get().start_stroke(), 0, Point{int16_t(-50), int16_t(-50)}, dab);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(engine().depth_wells.last_point[0].h, 103);
}

TEST_F(DepthWellTest, PlowMixesTheSampledDepthWithWeightsSummingTo65535) {
    struct Case {
        float plow;
        uint32_t well, sample, expected;
    };
    // With weights summing to 65535 and a shift by 16, a full plow of 40000 gives (65535 x 40000 +
    // 32768) >> 16 = 39999, while 30000 comes out unchanged. A plow of 0.5 splits into 32767 and
    // 32768, so 20000 over a sample of 0 becomes 10000. A plow of 2 counts as 1.
    const Case cases[] = {
        {1.0f, 0, 30000, 30000},
        {1.0f, 0, 32768, 32768},
        {1.0f, 0, 40000, 39999},                 // above 32768 one lower
        {1.0f, 0xFFFF, 0xFFFF, 0xFFFE},          // never past the top
        {0.5f, 20000, 0, (32767u * 20000u + 32768u) >> 16},
        {0.0f, 0xAB001234u, 0x5678, (65535u * 0x1234u + 32768u) >> 16}, // whole word rewritten
        {std::nanf(""), 20000, 60000, (65535u * 20000u + 32768u) >> 16}, // no number: nothing taken up
        {2.0f, 1000, 5000, (0u * 1000u + 65535u * 5000u + 32768u) >> 16},
    };
    pen_header* dab = Dab();
    for (const Case& c : cases) {
        active_brush().bdef.plow = c.plow;
        // Well and sample are written directly, skipping load and preproc, so only the mix done by
        // postproc is measured.
        std::fill_n(reinterpret_cast<uint32_t*>(g_brush_buffers().wellbuf_depth[0]),
                    width * (wr.bottom - wr.top), c.well);
        std::fill_n(reinterpret_cast<uint32_t*>(g_brush_buffers().wellbuf2_depth[0]),
                    width * (wr.bottom - wr.top), c.sample);
        pixel_well_depth_postproc(ActiveBrushOwner::get().start_stroke(), 0, Point{100, 100}, dab);
        EXPECT_EQ(Well(0, 0, 0, g_brush_buffers().wellbuf_depth), c.expected)
            << c.plow << " " << c.sample;
    }
}

TEST_F(DepthWellTest, AStrokeCarriesItsDepthWellFromDabToDab) {
    // A flat depth below 32768 survives the mixing exactly: (65535 x 1000 + 32768) >> 16 is 1000.
    FillDepth(1000);
    struct seen {
        uint32_t* org;
        Point at;
    };
    static std::vector<seen>* g_seen = nullptr;
    std::vector<seen> s;
    g_seen = &s;
    engine().stroke.binding.store = [](stroke_context&, pen_header*, Point at, int*, Picture::picture*, brush_state_record*) {
        g_seen->push_back({engine().clone_source.depth, at});
    };
    ASSERT_TRUE(StrokeDynamics::get().use_pixel_well_depth(ActiveBrushOwner::get().engine().context, active_brush().bdef));
    StrokeParams params;
    StructuredCloneParams clone;
    Utility::BrushSavePnt a, b;
    a.x = 50 << 16;
    a.y = 50 << 16;
    a.pressure = b.pressure = 0x10000;
    b.x = 70 << 16;
    b.y = 50 << 16;
    const double centre[2] = {0, 0};
    StrokeDynamics::get().pixel_well_depth_init(g_engine_stroke(), Point{50, 50}, 0, 0);
    stroke_context& stroke = ActiveBrushOwner::get().start_stroke();
    BrushEngine_brush_first_point(stroke, &a, params, clone, false, 0, nullptr, 0, centre);
    BrushEngine_brush_next_point(stroke, &b, params, clone, false, 0, nullptr, 0, centre);
    BrushEngine_brush_draw_end(stroke, 0);
    ASSERT_GT(s.size(), 3u);
    // Every dab reads its depth from the well; all but the first are smoothed
    // by their movement.
    const auto* base = reinterpret_cast<uint32_t*>(g_brush_buffers().wellbuf_depth[0]);
    for (const seen& d : s) {
        EXPECT_GE(d.org, base);
        EXPECT_LT(d.org, base + size_t(width) * size_t(wr.bottom - wr.top));
    }
    // With n dabs there are n - 1 movements, and call i belongs to dab i + 1, whose distance is
    // taken from dab i.
    ASSERT_EQ(calls.size(), s.size() - 1);
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].dh, s[i + 1].at.h - s[i].at.h) << i;
    // The well carries the plowed depth of the flat picture.
    EXPECT_EQ(Well(0, 0, 0, g_brush_buffers().wellbuf_depth), 1000u);
    g_seen = nullptr;
}

// Each mirror copy paints from its own well: the copy mirrored across the
// vertical through x = 150 carries the green loaded around its first point.
TEST_F(PixelWellTest, EachMirrorCopyPaintsFromItsOwnWell) {
    // The mirror takes x to 300 - x, so a start at 50 has its copy at 250, inside the green strip
    // that begins at 241.
    Fill(Rect{0, 0, 300, 60}, 0x000000FFu);
    Fill(Rect{0, 60, 300, 241}, 0x00FFFFFFu);
    Fill(Rect{0, 241, 300, 300}, 0x0000FF00u);
    register_span_proc(ActiveBrushOwner::get().engine(), "clone_pen_opacity", well_copy_kernel);
    set_pen_type(ActiveBrushOwner::get());
    // The wells are loaded from the document's symmetry, while the stroke receives its planes as
    // arguments; both must describe the same plane or a copy would paint from a well loaded
    // elsewhere.
    doc->symmetry.planeCount = 1;
    doc->symmetry.planeAngles = {0.0};
    doc->symmetry.centre_h = 150;
    doc->symmetry.centre_v = 150;
    const double angles[1] = {0.0};
    const double centre[2] = {150, 150};
    StrokeParams params;
    StructuredCloneParams clone;
    Utility::BrushSavePnt a, b;
    a.x = 50 << 16;
    a.y = 50 << 16;
    a.pressure = b.pressure = 0x10000;
    b.x = 90 << 16;
    b.y = 50 << 16;
    StrokeDynamics::get().pixel_well_init(g_engine_stroke(), Point{50, 50}, 0, 0);
    stroke_context& stroke = ActiveBrushOwner::get().start_stroke();
    BrushEngine_brush_first_point(stroke, &a, params, clone, false, 1, angles, 0, centre);
    BrushEngine_brush_next_point(stroke, &b, params, clone, false, 1, angles, 0, centre);
    BrushEngine_brush_draw_end(stroke, 1);
    // x from 62 to 88 mirrors to 238 down to 212, all white before the stroke, so green there can
    // only come from well 1.
    for (int x = 62; x <= 88; x += 2) {
        EXPECT_EQ(PixelAt(doc, x, 50), 0x000000FFu) << x;
        EXPECT_EQ(PixelAt(doc, 300 - x, 50), 0x0000FF00u) << 300 - x;
    }
    EXPECT_EQ(PixelAt(doc, 150, 50), 0x00FFFFFFu);
}

TEST(ColourWells, ResaturationBleedAndAlphaOpacities) {
    glbDynamics = BrushDynamicsContext{};
    active_brush().bdef = brush_def_record{};
    OwnedTrackingState dab;
    // Nearly full resaturation returns the paint colour as it is.
    EXPECT_EQ(Zantiq::Orvella::Brush::Wells::Preprocess(engine(), active_brush().bdef, 0x00FF0000u,
                                                        0x000000FFu, 0.99995f, &dab),
              0x00FF0000u);
    // Here the resaturation is used linearly, unlike the pixel wells' preproc, which squares it.
    EXPECT_EQ(Zantiq::Orvella::Brush::Wells::Preprocess(engine(), active_brush().bdef, 0x00FF0000u,
                                                        0x000000FFu, 0.5f, &dab),
              Utility::mix_colors_float(0x000000FFu, 0x00FF0000u, 0.5f));
    active_brush().bdef.bleed = 0.00005f;
    // A bleed this close to 0 counts as none and returns the well's colour unchanged.
    EXPECT_EQ(Zantiq::Orvella::Brush::Wells::Postprocess(engine(), active_brush().bdef, 0x000000FFu,
                                                         0x00FFFFFFu, &dab),
              0x000000FFu);
    active_brush().bdef.bleed = 0.25f;
    EXPECT_EQ(Zantiq::Orvella::Brush::Wells::Postprocess(engine(), active_brush().bdef, 0x000000FFu,
                                                         0x00FFFFFFu, &dab),
              Utility::mix_colors_float(0x000000FFu, 0x00FFFFFFu, 0.25f));
    float paint_opacity = 0.8f, well_opacity = 1.0f;
    uint32_t paint = 0xFF123456u, well = 0x33ABCDEFu;
    // The high bytes become opacities: 255 - 0xFF = 0 for the paint and (255 - 0x33) / 255 = 0.8
    // for the well. The transparent paint then takes over the well's colour word.
    Zantiq::Orvella::Brush::Wells::UpdateOpacitiesAndColorsForAlphaWells(paint_opacity, paint, well_opacity, well);
    EXPECT_EQ(paint, 0x33ABCDEFu);
    EXPECT_EQ(paint_opacity, 0.0f);
    EXPECT_FLOAT_EQ(well_opacity, float(255 - 0x33) / 255.0f);
    glbDynamics = BrushDynamicsContext{};
    orvella_test::ResetEngineAndBrush();
    pen_set() = built_pen_set{};
}

} // namespace
