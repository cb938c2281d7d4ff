// The method table: which store, tile, span, warp and depth procedures each
// method, depth mode and target installs; the exchange of span procedures
// for their SSE and AVX2 forms; and the processor detection behind it.
#include <algorithm>
#include <array>
#include <memory>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/detect_avx.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/store_procs.h"
#include "picture/undo_fixture.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "utility/simd_level.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace simd = Zantiq::Orvella::Utility::simd;

namespace {

// Every span, store and line procedure the table names, each registered as
// a distinct stand-in.
const char* const kTableSpanNames[] = {
    "flat_overwrite", "clone_flat_overwrite", "pen_opacity", "clone_pen_opacity",
    "pen_subtractive", "grain_flat_opacity", "grain_pen_opacity", "grain_clone_opacity",
    "grain_pen_subtractive", "grain_threshold_overwrite", "grain_bandpass_opacity",
    "grain_clone_bandpass_opacity", "grain_bandpass_subtractive", "bandpass_subtractive",
    "pen_eraser", "mask_eraser", "mask_colorize", "pen_remove_density", "pen_increase_density",
    "grain_threshold_subtractive", "grain_wet_subtractive", "wet_remove_density",
    "wet_subtractive", "wet_LBM_buildup", "wet_LBM_cover", "wet_LBM_replace",
    "wet_LBM_add_dried_buildup", "wet_LBM_add_dried_cover", "wet_LBM_oil", "pen_mask",
    "flat_mask_overwrite", "grain_bandpass_opacity_mask", "grain_threshold_overwrite_mask",
    "grain_pen_opacity_mask", "pen_zbuf_mask", "grain_colorize", "grain_digital_wet_subtractive",
    "digital_wet_remove_density", "digital_wet_diffuse_subtractive", "grain_marker_opacity",
    "pen_alpha_blend", "pen_subtractive_mask", "grain_pen_subtractive_mask",
    "grain_threshold_overwrite_mask", "bandpass_subtractive_mask",
    "grain_bandpass_subtractive_mask", "grain_threshold_subtractive_mask", "vp_pen",
    "vp_pen_limit", "vp_vector", "vp_pen_grain", "vp_clone", "vp_weaving", "affine_warpproc",
    "bilinear_warpproc", "perspective_warpproc"};
// The count follows the list, so a new name needs no other edit here. The expectations look
// procedures up by name, so which number a name got never matters to them.
constexpr int kTableSpans = int(std::size(kTableSpanNames));

int g_table_last_span = -1;
template <int N> void table_span(Brush::VectorBrushMessage*, Brush::brush_state_record*) {
    g_table_last_span = N;
}
// Offsetting by 1000 keeps store numbers clear of the span numbers, which stay below that even for
// the 901 to 905 instantiations used further down.
template <int N>
void table_store(Brush::stroke_context&, Brush::pen_header*, Point, int*, Picture::picture*,
                 Brush::brush_state_record*) {
    g_table_last_span = 1000 + N;
}
// An empty body is enough, as the line procedure only has to be present in the registry under its
// name.
void table_line(const int16_t*, uint32_t, uint32_t*, uint32_t*, int) {}

// Expands the sequence 0, 1, 2 and so on into table_span<0>, table_span<1>, table_span<2>, because
// a template argument cannot come from a run-time loop.
template <std::size_t... I>
constexpr std::array<Brush::vector_proc, sizeof...(I)> table_spans(std::index_sequence<I...>) {
    return {table_span<int(I)>...};
}
// Entry i belongs to kTableSpanNames[i]; SetUp registers the two arrays side by side, so their
// order and length must stay matched.
const auto kTableSpanProcs = table_spans(std::make_index_sequence<kTableSpans>());

// TearDown walks this list to unregister the stores. A store that a single test registers, such as
// random_store, is not in it and must be removed by that test.
const char* const kTableStoreNames[] = {"dirgrain_store", "drop_store", "drop_depth_store"};

// Stands in for the application: the engine asks it for the mask target and the undo state, and a
// test steers the answers by writing the two fields.
class TableHost : public Brush::IBrushHost {
public:
    Brush::drawing_mask main_drawing_mask() override { return mask; }
    bool main_drawing_undo() override { return undo_on; }
    // A default-constructed value means no mask is being painted. The tests select one with {true,
    // kind, database}, where the database may be null as long as nothing is painted.
    Brush::drawing_mask mask;
    // Only the test that strokes into a channel turns this off.
    bool undo_on = true;
};

// Read through table_directional_grain at the moment the engine asks, so a case can flip it
// between two calls of set_pen_type. SetUp puts it back to false.
bool g_table_dirgrain = false;
bool table_directional_grain() { return g_table_dirgrain; }

// The paper has directional grain while g_table_dirgrain is set.
class TablePaper : public Brush::IEnginePaperHost {
public:
    bool directional_grain() override { return table_directional_grain(); }
};
// Two separate switches, since colour and depth choose their clone tiles independently: the first
// affects the tile and span slots, the second the depth_tile and depth_span slots.
bool g_table_well = false, g_table_depth_well = false;
bool table_use_well() { return g_table_well; }
bool table_use_depth_well() { return g_table_depth_well; }

// The pixel wells are in use while g_table_well and g_table_depth_well say so.
class TableWells : public Brush::IStrokeDynamics {
public:
    // The brush definition is ignored on purpose, so a case decides about the well directly and
    // not through brush settings.
    bool use_pixel_well(const Brush::brush_def_record&) override { return table_use_well(); }
    bool use_pixel_well_depth(const Brush::EngineContext&,
                              const Brush::brush_def_record&) override {
        return table_use_depth_well();
    }
};

class MethodTableTest : public UndoTest {
protected:
    // The registry is filled first, then engine and brush are reset, and only then are the context
    // pointers, hosts and flags set, so that the reset cannot undo them.
    void SetUp() override {
        UndoTest::SetUp();
        for (int i = 0; i < kTableSpans; ++i)
            register_span_proc(Brush::ActiveBrushOwner::get().engine(), kTableSpanNames[i],
                               kTableSpanProcs[size_t(i)]);
        register_store_proc(Brush::ActiveBrushOwner::get().engine(), "dirgrain_store",
                            table_store<0>);
        register_store_proc(Brush::ActiveBrushOwner::get().engine(), "drop_store", table_store<1>);
        register_store_proc(Brush::ActiveBrushOwner::get().engine(), "drop_depth_store",
                            table_store<2>);
        register_line_proc(Brush::ActiveBrushOwner::get().engine(), "WCGrainyWetBuildup",
                           table_line);
        orvella_test::ResetEngineAndBrush();
        // The context receives the addresses of the fixture's fields, not their values. A test
        // therefore changes the paint target just by assigning to target, buffer or preserve.
        engine_context().main_drawing_picture = &target;
        engine_context().main_drawing_buffer = &buffer;
        engine_context().preserve_transparency = &preserve;
        Brush::clear_engine_hosts();
        // Static, so the object is still there for whoever holds the pointer after this function
        // returns. The hosts are cleared first so that none from elsewhere answers in this test.
        static TablePaper paper;
        Brush::EnginePaperHost::set(&paper);
        Brush::clear_stroke_services();
        static TableWells wells;
        Brush::StrokeDynamics::set(&wells);
        g_table_dirgrain = g_table_well = g_table_depth_well = false;
        // With every processor flag off, a span name resolves to its plain form. The cases compare
        // against the plain names and would fail on a machine with AVX2 if the detected flags
        // stayed in force.
        SelectBrushEngineProcessorOptions(Brush::ActiveBrushOwner::get().engine(), false, false,
                                          false, false);
        Brush::BrushHost::set(&host);
    }
    void TearDown() override {
        // The host is a member of this fixture and is about to be destroyed, so the global pointer
        // goes first.
        Brush::BrushHost::set(nullptr);
        for (const char* name : kTableSpanNames)
            register_span_proc(Brush::ActiveBrushOwner::get().engine(), name, nullptr);
        for (const char* name : kTableStoreNames)
            register_store_proc(Brush::ActiveBrushOwner::get().engine(), name, nullptr);
        register_line_proc(Brush::ActiveBrushOwner::get().engine(), "WCGrainyWetBuildup", nullptr);
        // The processor forms are registered only by the exchange test. Clearing them here covers
        // that test even when it stops early, and does no harm after the others.
        for (const char* suffix : {"_SSE", "_AVX2"}) {
            register_span_proc(Brush::ActiveBrushOwner::get().engine(),
                               std::string("pen_opacity") + suffix, nullptr);
            register_span_proc(Brush::ActiveBrushOwner::get().engine(),
                               std::string("grain_digital_wet_subtractive") + suffix, nullptr);
        }
        SelectBrushEngineProcessorOptions(Brush::ActiveBrushOwner::get().engine(), false, false,
                                          false, false);
        // The slots hold plain function pointers copied at binding time. Emptying the registry
        // does not reach them, so they are cleared separately.
        engine().stroke.binding.span = engine().stroke.binding.depth_span = engine().stroke.binding.warp = nullptr;
        engine().stroke.binding.tile = engine().stroke.binding.depth_tile = nullptr;
        engine().stroke.binding.depth_store = nullptr;
        engine().stroke.binding.line = nullptr;
        Brush::clear_stroke_services();
        // Releases the colour ramp that set_pen_type builds for methods such as 16 and 40.
        dispose_mask_table(active_brush().BSR);
        orvella_test::ResetEngineAndBrush();
        Brush::clear_engine_hosts();
        UndoTest::TearDown();
    }
    // A brush whose procedures differ from every case's: what a case does
    // not set would show.
    void PreviousBrush() {
        // The mask goes first, because a mask target paints no depth: with one still set from the
        // last case, depth mode 3 would leave depth_span empty and the last check below would
        // fail.
        host.mask = {};
        active_brush().bdef.pen_type = 12;
        active_brush().bdef.clone_type = 7;
        active_brush().bdef.z_drawing_type = 3;
        active_brush().bdef.dab_type = 0;
        set_pen_type(Brush::ActiveBrushOwner::get());
        // These checks prove that the starting state really is the unusual one: clone store,
        // bilinear warp from clone type 7, grain depth span from depth mode 3. A failed ASSERT
        // leaves only this helper; the calling test runs on.
        ASSERT_EQ(engine().stroke.binding.store, Brush::store_proc(Brush::clone_store));
        ASSERT_EQ(engine().stroke.binding.warp,
                  find_span_proc(Brush::ActiveBrushOwner::get().engine(), "bilinear_warpproc"));
        ASSERT_EQ(engine().stroke.binding.depth_span,
                  find_span_proc(Brush::ActiveBrushOwner::get().engine(), "vp_pen_grain"));
    }

    TableHost host;
    // Equal to the document itself when painting on the canvas, or a different picture when
    // painting on a layer. Method 15 picks its eraser by that difference.
    Picture::picture* target = nullptr;
    Picture::canvas* buffer = nullptr;
    // Set to keep the layer's transparency. It turns method 15 on a layer from mask_eraser back to
    // pen_eraser.
    uint8_t preserve = 0;
};

// One row sets the brush and its surroundings in the first eight fields and gives the expected
// slots in the rest. Exactly one of store and store_name is filled in.
struct table_case {
    int method;
    int dab_type;
    int mask_kind;       // -1: no mask
    bool pixel_well;
    int clone_type;
    bool directional_grain;
    // True paints on a separate picture, false on the document itself.
    bool layer;
    bool preserve;
    Brush::store_proc store;
    const char* store_name; // a registered store instead
    Brush::tile_proc tile;
    const char* span;       // null: vector_nop
    const char* warp;
};

// Each case starts from PreviousBrush, so a slot that set_pen_type forgets to write still holds a
// clone, bilinear or grain procedure and fails its comparison.
TEST_F(MethodTableTest, MethodsInstallTheirProcedures) {
    // Rows that share a method isolate one condition. Method 15 gives pen_eraser on the canvas,
    // mask_eraser through pen_mask_store on a layer, and pen_eraser again once transparency is
    // preserved. Method 5 with directional grain uses dirgrain_store, but when the pixel well is
    // also on, the well wins: pen_store with grain_clone_tile.
    const table_case cases[] = {
        {2, 0, -1, false, 0, false, true, false, Brush::pen_store, nullptr, Brush::regular_tile,
         "pen_opacity", nullptr},
        {2, 0, -1, true, 0, false, true, false, Brush::pen_store, nullptr,
         Brush::regular_clone_tile, "clone_pen_opacity", nullptr},
        {1, 0, -1, true, 0, false, true, false, Brush::pen_store, nullptr,
         Brush::regular_clone_tile, "clone_flat_overwrite", nullptr},
        {5, 0, -1, false, 0, true, true, false, nullptr, "dirgrain_store", Brush::grain_tile,
         "grain_pen_opacity", nullptr},
        {5, 0, -1, true, 0, true, true, false, Brush::pen_store, nullptr, Brush::grain_clone_tile,
         "grain_clone_opacity", nullptr},
        {8, 0, -1, false, 0, false, true, false, Brush::pen_store, nullptr, Brush::grain_tile,
         "grain_bandpass_opacity", nullptr},
        {11, 0, -1, false, 1, false, true, false, Brush::clone_store, nullptr,
         Brush::regular_clone_tile, "clone_pen_opacity", nullptr},
        {11, 0, -1, false, 5, false, true, false, Brush::clone_store, nullptr,
         Brush::regular_clone_tile, "clone_pen_opacity", "affine_warpproc"},
        {14, 0, -1, false, 8, false, true, false, Brush::clone_store, nullptr,
         Brush::grain_clone_tile, "grain_clone_bandpass_opacity", "perspective_warpproc"},
        {13, 0, -1, false, 9, false, true, false, Brush::clone_store, nullptr,
         Brush::regular_clone_tile, "clone_flat_overwrite", nullptr},
        {15, 0, -1, false, 0, false, false, false, Brush::pen_store, nullptr, Brush::regular_tile,
         "pen_eraser", nullptr},
        {15, 0, -1, false, 0, false, true, false, Brush::pen_mask_store, nullptr,
         Brush::regular_mask_tile, "mask_eraser", nullptr},
        {15, 0, -1, false, 0, false, true, true, Brush::pen_store, nullptr, Brush::regular_tile,
         "pen_eraser", nullptr},
        {16, 0, -1, false, 0, false, true, false, Brush::pen_store, nullptr, Brush::regular_tile,
         "mask_colorize", nullptr},
        {24, 0, -1, false, 0, false, true, false, Brush::wet_store, nullptr, Brush::grain_wet_tile,
         "wet_subtractive", nullptr},
        {38, 0, -1, false, 0, false, true, false, Brush::pen_mask_store, nullptr,
         Brush::grain_mask_tile, "grain_pen_opacity_mask", nullptr},
        {45, 0, -1, false, 0, false, true, false, Brush::digital_wet_store, nullptr,
         Brush::grain_digital_wet_tile, "grain_marker_opacity", nullptr},
        {46, 0, -1, false, 0, false, true, false, Brush::pen_store, nullptr, Brush::grain_tile,
         "pen_alpha_blend", nullptr},
        // An eraser dab erases whatever the method.
        {2, 6, -1, false, 0, false, true, false, Brush::eraser_store, nullptr, Brush::eraser_tile,
         nullptr, nullptr},
        // Into a mask: the method's mask form.
        {8, 0, 1, false, 0, false, true, false, Brush::pen_mask_store, nullptr,
         Brush::grain_mask_tile, "grain_bandpass_opacity_mask", nullptr},
        {13, 0, 2, false, 0, false, true, false, Brush::pen_mask_store, nullptr,
         Brush::regular_mask_tile, "flat_mask_overwrite", nullptr},
        {15, 0, 3, false, 0, false, false, false, Brush::pen_mask_store, nullptr,
         Brush::regular_mask_tile, "mask_eraser", nullptr},
        {25, 0, 4, false, 0, false, true, false, Brush::wet_store, nullptr, Brush::grain_wet_tile,
         nullptr, nullptr},
        {41, 0, 1, false, 0, false, true, false, Brush::pen_store, nullptr, Brush::grain_tile,
         nullptr, nullptr},
        {2, 6, 1, false, 0, false, true, false, Brush::pen_mask_store, nullptr,
         Brush::regular_mask_tile, "pen_mask", nullptr},
        // Methods without a mask form of their own paint with method 2's
        // instead of keeping the previous brush's procedures.
        {44, 0, 1, false, 0, false, true, false, Brush::pen_mask_store, nullptr,
         Brush::regular_mask_tile, "pen_mask", nullptr},
        {45, 0, 2, false, 0, false, true, false, Brush::pen_mask_store, nullptr,
         Brush::regular_mask_tile, "pen_mask", nullptr},
        {46, 0, 3, false, 0, false, true, false, Brush::pen_mask_store, nullptr,
         Brush::regular_mask_tile, "pen_mask", nullptr},
        {120, 0, 4, false, 0, false, true, false, Brush::pen_mask_store, nullptr,
         Brush::regular_mask_tile, "pen_mask", nullptr},
    };
    // Serves only as a picture that is not the document, which is what makes the target count as a
    // layer.
    Picture::picture layer_picture;
    Picture::canvas* document = Document(240, 240);
    for (const table_case& c : cases) {
        PreviousBrush();
        buffer = document;
        target = c.layer ? &layer_picture : static_cast<Picture::picture*>(document);
        preserve = c.preserve;
        // A kind of -1 becomes the empty mask. The database stays null, as this test binds
        // procedures and paints nothing.
        host.mask = c.mask_kind >= 0 ? Brush::drawing_mask{true, c.mask_kind, nullptr}
                                     : Brush::drawing_mask{};
        g_table_well = c.pixel_well;
        g_table_dirgrain = c.directional_grain;
        Brush::brush_def_record& b = active_brush().bdef;
        b.pen_type = int16_t(c.method);
        b.dab_type = c.dab_type;
        b.clone_type = uint8_t(c.clone_type);
        // Depth mode 0 must empty the depth_span that PreviousBrush filled, which the last check
        // of the loop confirms.
        b.z_drawing_type = 0;
        set_pen_type(Brush::ActiveBrushOwner::get());
        const std::string label = "method " + std::to_string(c.method) + " dab " +
                                  std::to_string(c.dab_type) + " mask " + std::to_string(c.mask_kind);
        EXPECT_EQ(engine().stroke.binding.store,
                  c.store_name
                      ? find_store_proc(Brush::ActiveBrushOwner::get().engine(), c.store_name)
                      : c.store)
            << label;
        // Guards the rows with a store_name: were that store not registered, both sides of the
        // check above would be null and agree.
        EXPECT_NE(engine().stroke.binding.store, nullptr) << label;
        EXPECT_EQ(engine().stroke.binding.tile, c.tile) << label;
        // A row without a span expects the do-nothing procedure, not an empty slot. Null in this
        // slot means that a named kernel was not registered, which is a different outcome.
        EXPECT_EQ(engine().stroke.binding.span,
                  c.span ? find_span_proc(Brush::ActiveBrushOwner::get().engine(), c.span)
                         : Brush::vector_proc(Brush::vector_nop))
            << label;
        // Here, unlike for the span, no warp does mean null, so the bilinear warp from
        // PreviousBrush has to be removed.
        EXPECT_EQ(engine().stroke.binding.warp,
                  c.warp ? find_span_proc(Brush::ActiveBrushOwner::get().engine(), c.warp)
                         : nullptr)
            << label;
        EXPECT_EQ(engine().stroke.binding.depth_span, nullptr) << label;
    }
    // The last case leaves target pointing at layer_picture, a local that ends with this test
    // while the context still refers to target.
    target = nullptr;
}

// Compares the eight procedure slots. builds_color_ramp is left out, so a caller that cares about
// the ramp request must check it separately.
bool SameBinding(const Brush::method_binding& a, const Brush::method_binding& b) {
    return a.store == b.store && a.tile == b.tile && a.span == b.span && a.warp == b.warp &&
           a.depth_store == b.depth_store && a.depth_tile == b.depth_tile &&
           a.depth_span == b.depth_span && a.line == b.line;
}

// Binding a method only reads: the slots, the colour ramp and the eraser's
// kernels stay as they were; set_pen_type then installs that very binding.
TEST_F(MethodTableTest, BindingAMethodReadsOnlyAndIsWhatSetPenTypeInstalls) {
    // Here ramp is the expected answer to whether the method asks for a colour ramp, true for
    // methods 16 and 40 among these rows.
    struct Case {
        int method, dab_type, depth_mode, mask_kind, clone_type;
        bool ramp;
    };
    const Case cases[] = {
        {2, 0, 0, -1, 0, false},  {11, 0, 4, -1, 7, false}, {16, 0, 0, -1, 0, true},
        {24, 0, 3, -1, 0, false}, {17, 0, 1, -1, 0, false}, {2, 6, 2, -1, 0, false},
        {40, 0, 0, -1, 0, true},  {8, 0, 0, 1, 0, false},   {120, 0, 5, -1, 0, false},
    };
    Picture::canvas* document = Document(240, 240);
    buffer = document;
    target = document;
    for (const Case& c : cases) {
        PreviousBrush();
        host.mask = c.mask_kind >= 0 ? Brush::drawing_mask{true, c.mask_kind, nullptr}
                                     : Brush::drawing_mask{};
        Brush::brush_def_record& b = active_brush().bdef;
        b.pen_type = int16_t(c.method);
        b.dab_type = c.dab_type;
        b.z_drawing_type = int16_t(c.depth_mode);
        b.clone_type = uint8_t(c.clone_type);
        // Ramp and eraser kernels start out absent, so either one appearing after bind_pen_type
        // alone shows that binding had a side effect.
        dispose_mask_table(active_brush().BSR);
        engine().slots.eraser = Brush::eraser_kernel_set{};
        // The binding in force is also an input: a drop method such as 17 keeps the previous tile
        // and span, so bind_pen_type has to be told what they were to return a complete binding.
        const Brush::method_binding before =
            installed_method_binding(Brush::ActiveBrushOwner::get().engine().stroke);
        const Brush::method_binding bound =
            bind_pen_type(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef, before);
        const std::string label =
            "method " + std::to_string(c.method) + " dab " + std::to_string(c.dab_type);
        // Nothing may be installed yet. bind_pen_type returns the new binding by value, and only
        // the set_pen_type call below puts it into the stroke.
        EXPECT_TRUE(SameBinding(
            installed_method_binding(Brush::ActiveBrushOwner::get().engine().stroke), before))
            << label;
        EXPECT_EQ(active_brush().BSR.color_ramp, nullptr) << label;
        EXPECT_EQ(engine().slots.eraser.pen_eraser, nullptr) << label;
        // The binding merely requests the ramp. Building it is left to set_pen_type, which is why
        // the pointer is still null above and is checked again after the install.
        EXPECT_EQ(bound.builds_color_ramp, c.ramp) << label;
        set_pen_type(Brush::ActiveBrushOwner::get());
        EXPECT_TRUE(SameBinding(
            installed_method_binding(Brush::ActiveBrushOwner::get().engine().stroke), bound))
            << label;
        EXPECT_EQ(active_brush().BSR.color_ramp != nullptr, c.ramp) << label;
        // The eraser kernels are filled in exactly for dab type 6. The row {2, 6, 2} is the one
        // that exercises it.
        EXPECT_EQ(engine().slots.eraser.pen_eraser != nullptr, c.dab_type == 6) << label;
    }
    // Leaves the slots as each case began, so no eraser kernels remain for a later test.
    engine().slots.eraser = Brush::eraser_kernel_set{};
    target = nullptr;
}

TEST_F(MethodTableTest, WetFlagMarksWatercolourBrushes) {
    struct Case {
        int dab, stroke, method;
        bool wet;
    };
    // Each row is dab, stroke, method, wet. Method 22 is wet with dab 0 but not with stroke type 3
    // or with dabs 7 and 8. Dab 6 is wet with method 23 and dry with 24, while dabs 27 and 45 are
    // wet even with method 2, which is dry with dab 0.
    const Case cases[] = {
        {0, 0, 22, true},  {0, 3, 22, false}, {48, 0, 29, true}, {8, 0, 22, false},
        {0, 0, 30, true},  {6, 0, 23, true},  {6, 0, 24, false}, {27, 0, 2, true},
        {45, 0, 2, true},  {0, 0, 2, false},  {7, 0, 22, false},
    };
    for (const Case& c : cases) {
        // Starts from the opposite value, so a flag that set_pen_type leaves untouched fails in
        // both directions.
        active_brush().bdef.wet = !c.wet;
        active_brush().bdef.dab_type = c.dab;
        active_brush().bdef.stroke_type = int16_t(c.stroke);
        active_brush().bdef.pen_type = int16_t(c.method);
        set_pen_type(Brush::ActiveBrushOwner::get());
        EXPECT_EQ(active_brush().bdef.wet, c.wet) << c.dab << " " << c.stroke << " " << c.method;
    }
}

TEST_F(MethodTableTest, ColourisingMethodsBuildTheColourRamp) {
    // The two colours share no set bits, so a ramp built the wrong way round or from one colour
    // alone cannot pass both end checks.
    active_brush().BSR.bkg_color = 0x000000FF;
    active_brush().BSR.cur_color = 0x00FF0000;
    for (int method : {16, 40}) {
        // Without this, the ramp built for method 16 would still be there and would satisfy the
        // check for method 40.
        dispose_mask_table(active_brush().BSR);
        active_brush().BSR.color_ramp = nullptr;
        active_brush().bdef.pen_type = int16_t(method);
        set_pen_type(Brush::ActiveBrushOwner::get());
        ASSERT_NE(active_brush().BSR.color_ramp, nullptr) << method;
        // The ramp is read as 256 packed colours running from the background colour at index 0 to
        // the current colour at index 255.
        const auto* ramp = static_cast<const uint32_t*>(active_brush().BSR.color_ramp);
        EXPECT_EQ(ramp[0], 0x000000FFu);
        EXPECT_EQ(ramp[255], 0x00FF0000u);
    }
}

TEST_F(MethodTableTest, DropMethodsKeepTheSpanAndStoreTheirDepthThemselves) {
    for (int method : {17, 31, 32, 33}) {
        PreviousBrush();
        // Drop methods install no tile or span of their own, so the expected values are those of
        // whatever brush came before.
        const Brush::tile_proc tile_before = engine().stroke.binding.tile;
        const Brush::vector_proc span_before = engine().stroke.binding.span;
        active_brush().bdef.pen_type = int16_t(method);
        // For method 2, depth mode 1 installs pen_depth_store. Here the drop store replaces it,
        // although the depth span is still the mode's usual vp_pen.
        active_brush().bdef.z_drawing_type = 1;
        set_pen_type(Brush::ActiveBrushOwner::get());
        EXPECT_EQ(engine().stroke.binding.store,
                  find_store_proc(Brush::ActiveBrushOwner::get().engine(), "drop_store"))
            << method;
        EXPECT_EQ(engine().stroke.binding.depth_store,
                  find_store_proc(Brush::ActiveBrushOwner::get().engine(), "drop_depth_store"))
            << method;
        EXPECT_EQ(engine().stroke.binding.tile, tile_before) << method;
        EXPECT_EQ(engine().stroke.binding.span, span_before) << method;
        EXPECT_EQ(engine().stroke.binding.depth_span,
                  find_span_proc(Brush::ActiveBrushOwner::get().engine(), "vp_pen"))
            << method;
    }
}

TEST_F(MethodTableTest, DepthModesInstallTheImpastoProcedures) {
    struct Case {
        int mode;
        // Matters for modes 1 and 2 only: with the depth well on, both switch to
        // regular_clone_depth_tile and vp_vector. Mode 3 keeps its grain tile and span even with
        // the well on.
        bool depth_well;
        Brush::store_proc store;
        Brush::tile_proc tile;
        const char* span;
    };
    const Case cases[] = {
        {1, false, Brush::pen_depth_store, Brush::regular_tile, "vp_pen"},
        {1, true, Brush::pen_depth_store, Brush::regular_clone_depth_tile, "vp_vector"},
        {2, false, Brush::pen_depth_store, Brush::regular_tile, "vp_pen_limit"},
        {2, true, Brush::pen_depth_store, Brush::regular_clone_depth_tile, "vp_vector"},
        {3, true, Brush::pen_depth_store, Brush::grain_tile, "vp_pen_grain"},
        {4, false, Brush::clone_depth_store, Brush::regular_clone_depth_tile, "vp_clone"},
        {5, false, Brush::clone_depth_store, Brush::regular_clone_depth_tile, "vp_weaving"},
    };
    // The method stays 2 throughout, so the depth slots vary with the mode and the well alone.
    for (const Case& c : cases) {
        g_table_depth_well = c.depth_well;
        active_brush().bdef.pen_type = 2;
        active_brush().bdef.z_drawing_type = int16_t(c.mode);
        set_pen_type(Brush::ActiveBrushOwner::get());
        EXPECT_EQ(engine().stroke.binding.depth_store, c.store) << c.mode;
        EXPECT_EQ(engine().stroke.binding.depth_tile, c.tile) << c.mode;
        EXPECT_EQ(engine().stroke.binding.depth_span,
                  find_span_proc(Brush::ActiveBrushOwner::get().engine(), c.span))
            << c.mode;
    }
    // Mode 0, an eraser dab and a mask target paint no depth.
    for (auto [mode, dab, mask] : {std::tuple{0, 0, false}, {1, 6, false}, {1, 0, true}}) {
        // With method 2, depth mode 1 alone would give vp_pen, so in the second and third rows it
        // is the eraser dab or the mask that keeps the slot empty.
        active_brush().bdef.z_drawing_type = int16_t(mode);
        active_brush().bdef.dab_type = dab;
        host.mask = mask ? Brush::drawing_mask{true, 1, nullptr} : Brush::drawing_mask{};
        set_pen_type(Brush::ActiveBrushOwner::get());
        EXPECT_EQ(engine().stroke.binding.depth_span, nullptr) << mode << dab << mask;
    }
}

TEST_F(MethodTableTest, SpanProceduresAreExchangedForTheFormsTheFlagsAllow) {
    register_span_proc(Brush::ActiveBrushOwner::get().engine(), "pen_opacity_SSE", table_span<901>);
    register_span_proc(Brush::ActiveBrushOwner::get().engine(), "pen_opacity_AVX2",
                       table_span<902>);
    register_span_proc(Brush::ActiveBrushOwner::get().engine(), "grain_digital_wet_subtractive_SSE",
                       table_span<903>); // never used
    register_span_proc(Brush::ActiveBrushOwner::get().engine(),
                       "grain_digital_wet_subtractive_AVX2", table_span<904>);
    const Brush::vector_proc opacity =
        find_span_proc(Brush::ActiveBrushOwner::get().engine(), "pen_opacity");
    const Brush::vector_proc wet =
        find_span_proc(Brush::ActiveBrushOwner::get().engine(), "grain_digital_wet_subtractive");
    struct Case {
        bool sse, avx, avx2;
        Brush::vector_proc opacity, wet;
    };
    // AVX2 outranks SSE when both are on, and the last row shows that its flag is enough without
    // the other two. The wet procedure changes only with AVX2, even though an _SSE name is
    // registered for it.
    const Case cases[] = {
        {false, false, false, opacity, wet},
        {true, false, false, table_span<901>, wet},
        {true, true, false, table_span<901>, wet}, // AVX alone has no forms
        {true, true, true, table_span<902>, table_span<904>},
        {false, false, true, table_span<902>, table_span<904>},
    };
    for (const Case& c : cases) {
        SelectBrushEngineProcessorOptions(Brush::ActiveBrushOwner::get().engine(), false, c.sse,
                                          c.avx, c.avx2);
        EXPECT_EQ(XLatVectorProc(Brush::ActiveBrushOwner::get().engine(), opacity), c.opacity)
            << c.sse << c.avx << c.avx2;
        EXPECT_EQ(XLatVectorProc(Brush::ActiveBrushOwner::get().engine(), wet), c.wet)
            << c.sse << c.avx << c.avx2;
        // A procedure without processor forms stays itself.
        EXPECT_EQ(XLatVectorProc(
                      Brush::ActiveBrushOwner::get().engine(),
                      find_span_proc(Brush::ActiveBrushOwner::get().engine(), "pen_subtractive")),
                  find_span_proc(Brush::ActiveBrushOwner::get().engine(), "pen_subtractive"));
        // set_pen_type applies the same exchange, so the slot holds the form for the current flags
        // and not the plain procedure named by the method. The flags must therefore be selected
        // before a method is set.
        active_brush().bdef.pen_type = 2;
        set_pen_type(Brush::ActiveBrushOwner::get());
        EXPECT_EQ(engine().stroke.binding.span, c.opacity);
    }
    // A form that is not there falls back: AVX2 to SSE, SSE to the scalar one.
    SelectBrushEngineProcessorOptions(Brush::ActiveBrushOwner::get().engine(), false, true, true,
                                      true);
    // All three flags are on at this point. With the AVX2 form gone the SSE one is chosen, and
    // with that gone too the procedure maps to itself.
    register_span_proc(Brush::ActiveBrushOwner::get().engine(), "pen_opacity_AVX2", nullptr);
    EXPECT_EQ(XLatVectorProc(Brush::ActiveBrushOwner::get().engine(), opacity), table_span<901>);
    register_span_proc(Brush::ActiveBrushOwner::get().engine(), "pen_opacity_SSE", nullptr);
    EXPECT_EQ(XLatVectorProc(Brush::ActiveBrushOwner::get().engine(), opacity), opacity);
    // An empty slot passes through the exchange unchanged, so callers need not test for null
    // first.
    EXPECT_EQ(XLatVectorProc(Brush::ActiveBrushOwner::get().engine(), nullptr), nullptr);
}

// A method whose kernel is not registered still gets its store, but the span slot becomes null and
// not vector_nop, so the gap stays visible.
TEST_F(MethodTableTest, MissingKernelLeavesTheSlotEmpty) {
    register_span_proc(Brush::ActiveBrushOwner::get().engine(), "pen_opacity", nullptr);
    active_brush().bdef.pen_type = 2;
    set_pen_type(Brush::ActiveBrushOwner::get());
    EXPECT_EQ(engine().stroke.binding.store, Brush::store_proc(Brush::pen_store));
    EXPECT_EQ(engine().stroke.binding.span, nullptr);
}

// An engine handed to the method table binds from its own registry into its
// own stroke; the registered owner's engine is neither read nor changed.
TEST_F(MethodTableTest, AHandedEngineBindsFromItsOwnRegistryAndLeavesTheOwnersAlone) {
    Brush::brush_engine& owners = Brush::ActiveBrushOwner::get().engine();
    // Declared before the engine that is built on it, so it is destroyed after that engine.
    Brush::ActiveBrush brush;
    brush.bdef.pen_type = 2;
    // Both brushes use method 2, so any difference between the two bindings can only come from the
    // registries.
    active_brush().bdef.pen_type = 2;
    set_pen_type(Brush::ActiveBrushOwner::get());
    const Brush::method_binding owners_before = installed_method_binding(owners.stroke);
    auto other = std::make_unique<Brush::brush_engine>(brush);
    // The new engine is given this single kernel. Its span slot can equal table_span<905> only if
    // the lookup went to its own registry.
    register_span_proc(*other, "pen_opacity", table_span<905>);
    set_pen_type(*other, brush);
    EXPECT_EQ(other->stroke.binding.store, Brush::store_proc(Brush::pen_store));
    EXPECT_EQ(other->stroke.binding.span, Brush::vector_proc(table_span<905>));
    EXPECT_TRUE(SameBinding(installed_method_binding(owners.stroke), owners_before));
    EXPECT_NE(find_span_proc(owners, "pen_opacity"), Brush::vector_proc(table_span<905>));
    // The other way round: the owner's binding keeps its kernel while the
    // other engine's registry loses the name.
    register_span_proc(*other, "pen_opacity", nullptr);
    // The name is looked up when the method is set, so the call is repeated to bring the emptied
    // entry into the slot.
    set_pen_type(*other, brush);
    EXPECT_EQ(other->stroke.binding.span, nullptr);
    EXPECT_EQ(owners.stroke.binding.span, owners_before.span);
}

TEST_F(MethodTableTest, SelfCompositingStoresClearTheTileAndSpanSlots) {
    // SetUp does not provide this store, so the test registers it here and removes it at the end.
    register_store_proc(Brush::ActiveBrushOwner::get().engine(), "random_store", table_store<5>);
    for (void (*set)(Brush::brush_engine&) :
         {Brush::set_random_brush_type, Brush::set_comb_brush_type,
          Brush::set_clone_comb_brush_type}) {
        // Fills the tile and span slots first, so that the null checks show them being cleared and
        // not merely unused.
        active_brush().bdef.pen_type = 2;
        set_pen_type(Brush::ActiveBrushOwner::get());
        set(Brush::ActiveBrushOwner::get().engine());
        EXPECT_EQ(engine().stroke.binding.tile, nullptr);
        EXPECT_EQ(engine().stroke.binding.span, nullptr);
    }
    // The loop ends on the clone comb type, so the random type is set once more before its store
    // is checked.
    set_random_brush_type(Brush::ActiveBrushOwner::get().engine());
    EXPECT_EQ(engine().stroke.binding.store, table_store<5>);
    register_store_proc(Brush::ActiveBrushOwner::get().engine(), "random_store", nullptr);
}

// ---- painting into a mask with a method that has no mask form

void table_mask_kernel(Brush::VectorBrushMessage* m, Brush::brush_state_record* state) {
    auto* dest = static_cast<unsigned char*>(m->dst);
    for (int i = 0; i < m->count; ++i) {
        unsigned char& b = dest[i * state->pixel_stride];
        b = std::max(b, m->mask[i]);
    }
}

// Writes a 32-bit colour wherever the mask is not zero. The document is filled with 0x00FFFFFF, so
// even one pixel written by this kernel shows when the rows are compared at the end.
void table_colour_kernel(Brush::VectorBrushMessage* m, Brush::brush_state_record*) {
    auto* dest = static_cast<uint32_t*>(m->dst);
    for (int i = 0; i < m->count; ++i)
        if (m->mask[i]) dest[i] = 0xFF000000u;
}

TEST_F(MethodTableTest, StrokeIntoAChannelWithAMethodWithoutMaskFormPaintsTheChannel) {
    Picture::canvas* c = Document(240, 480, 0x00FFFFFFu);
    buffer = c;
    target = c;
    Picture::main_drawing_buffer = c;
    register_span_proc(Brush::ActiveBrushOwner::get().engine(), "pen_mask", table_mask_kernel);
    register_span_proc(Brush::ActiveBrushOwner::get().engine(), "pen_opacity", table_colour_kernel);
    active_brush().bdef.radius = 6.0f;
    active_brush().bdef.profile = 2;
    // The stroke stamps a prepared dab, so the brush has to be built before the first point is
    // sent.
    ASSERT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(),
                          Brush::ActiveBrushOwner::get().brush(), nullptr, nullptr),
              Brush::kBuildDone);
    // The channel keeps one byte per pixel, packed four to a 32-bit word, so the 480 pixels of a
    // document row take 480 / 4 = 120 words.
    RIP::IPictureDatabase* channel = tile_store::create(120, 240, 0, RIP::tile_data_pixels, 0, 0);
    const auto before = Rows(c);
    const int methods[] = {44, 45, 46, 100};
    for (int k = 0; k < 4; ++k) {
        const int method = methods[k];
        // The previous brush painted colour.
        host.mask = {};
        active_brush().bdef.pen_type = 2;
        set_pen_type(Brush::ActiveBrushOwner::get());
        // Confirms that the colour kernel is in the slot. If the next set_pen_type left it there,
        // the stroke would run it and the channel check would fail.
        ASSERT_EQ(engine().stroke.binding.span, table_colour_kernel);
        // Unlike in the binding tests, the mask carries a real database, because this stroke
        // actually writes to it.
        host.mask = Brush::drawing_mask{true, 2, channel};
        host.undo_on = false;
        active_brush().bdef.pen_type = int16_t(method);
        set_pen_type(Brush::ActiveBrushOwner::get());
        // The strokes land at x = 40, 140, 240 and 340. With a radius of 6 they cannot touch, so
        // each method is judged by its own pixels.
        const int x = 40 + 100 * k;
        Utility::BrushSavePnt p;
        // Points are 16.16 fixed point: x = 40 is passed as 40 * 65536 = 2621440.
        p.x = x << 16;
        p.y = 100 << 16;
        Brush::StrokeParams params;
        Brush::StructuredCloneParams clone;
        const double centre[2] = {0, 0};
        // Held only for the duration of the stroke, and cleared before the result is read.
        c->undo_suspended = true;
        // The context returned here has to be passed to both the first point and the end call,
        // which together make a stroke of a single point.
        Brush::stroke_context& stroke = Brush::ActiveBrushOwner::get().start_stroke();
        BrushEngine_brush_first_point(stroke, &p, params, clone, false, 0, nullptr, 0, centre);
        BrushEngine_brush_draw_end(stroke, 0);
        c->undo_suspended = false;
        unsigned int word = 0;
        // Reads the one word that contains the pixel. For x = 140 that is word 35 of row 100.
        ASSERT_TRUE(tile_store::get_row(channel, 100, x / 4, 1, &word));
        // x % 4 selects the byte within the word, lowest byte first. All four x values are
        // multiples of 4, so the shift is 0 here; x = 42 would need a shift of 16. The centre of
        // the dab must reach full coverage.
        EXPECT_EQ((word >> (8 * (x % 4))) & 0xFF, 255u) << method;
    }
    EXPECT_EQ(Rows(c), before); // the colour plane was never the target
    tile_store::dispose(channel);
    // Releases the pens and stroke buffers, which only this test creates by building a brush and
    // really painting.
    Brush::dispose_brush(engine().pens);
    Brush::deallocate_brush_buffers(engine());
    // This global is separate from the context's buffer field. TearDown does not touch it, so the
    // test clears what it set.
    Picture::main_drawing_buffer = nullptr;
    target = nullptr;
}

// ---- processor detection

TEST(ProcessorSupportTest, AvxNeedsTheProcessorAndTheSavedRegisterState) {
    using Zantiq::Orvella::Brush::processor_report;
    // The report lists xsave, AVX and AVX2 support and then the XCR0 register, in which bit 1
    // stands for saved SSE state and bit 2 for saved AVX state. 0x7 has both, 0x3 lacks bit 2.
    struct Case {
        processor_report report;
        bool avx, avx2;
    };
    const Case cases[] = {
        {{true, true, true, 0x7}, true, true},
        {{true, true, false, 0x7}, true, false},   // AVX without AVX2
        {{true, true, true, 0x3}, false, false},   // the system does not save the upper halves
        {{false, true, true, 0x7}, false, false},  // no xsave: the state cannot be asked
        {{true, false, false, 0x7}, false, false},
    };
    // In these rows AVX2 is never usable where AVX is not: the third and fourth rows report the
    // AVX2 feature and are still refused.
    for (const Case& c : cases) {
        EXPECT_EQ(Zantiq::Orvella::Brush::avx_usable(c.report), c.avx) << c.report.xcr0;
        EXPECT_EQ(Zantiq::Orvella::Brush::avx2_usable(c.report), c.avx2) << c.report.xcr0;
    }
}

TEST(ProcessorSupportTest, OneInstanceWhoseAnswersAgreeWithTheKernelsDetection) {
    using Zantiq::Orvella::Brush::AVXProcessorSupport;
    AVXProcessorSupport* support = AVXProcessorSupport::getInstance();
    EXPECT_EQ(AVXProcessorSupport::getInstance(), support);
    // Two detections exist side by side, this class and the one in simd. They must agree, or the
    // brush engine and the other kernels would choose different forms on the same machine.
    EXPECT_EQ(support->isAVX2Enabled(), simd::detected_level() == simd::Level::avx2);
    if (support->isAVX2Enabled()) {
        EXPECT_TRUE(support->isAVXEnabled());
    }
    // Runs the detection again on the existing instance. Its stored answers must then match what
    // the static checks report directly.
    support->checkIfAVXSupportEnabled();
    EXPECT_EQ(support->isAVXEnabled(), AVXProcessorSupport::checkAVX());
    EXPECT_EQ(support->isAVX2Enabled(), AVXProcessorSupport::checkAVX2());
}

} // namespace
