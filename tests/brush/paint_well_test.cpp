// The paint well over a small fake canvas: what fills the well at the first
// point, how each dab resaturates it toward the brush colour and bleeds it
// toward the canvas, the alpha-well opacity and its dry-out refill.
#include "brush/engine/paint_well.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "brush/engine/animation_fraction.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/pixel_wells.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "utility/color_mix.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Pictures are told apart by address only.
int canvas_object = 0, layer_object = 0;
// Two separate ints supply two distinct addresses, which the fake uses as map keys and does not
// dereference. Code that followed either pointer would be reading an int as a picture.
Picture::picture* const kCanvas = reinterpret_cast<Picture::picture*>(&canvas_object);
Picture::picture* const kLayer = reinterpret_cast<Picture::picture*>(&layer_object);

// A canvas of planes (0 colour, 1 wet, 3 digital-wet marker) whose pixels
// are whatever the test put there, 0 elsewhere; every read is counted.
class FakeCanvas : public Brush::IBrushDynamicsHost, public Brush::IBrushHost {
public:
    // Keyed by picture, plane, h and v, so the same coordinates can hold different values on the
    // canvas and the layer, or on planes 0, 1 and 3. The top byte of a colour is transparency:
    // 0x00 is opaque and 0xFF is clear.
    std::map<std::tuple<Picture::picture*, int, int, int>, uint32_t> pixels;
    bool plane3_valid = false;
    // Raised by load_pixel_layer and load_pixel_mask. The below-floater, average, median and clone
    // calls leave it alone, so a count of 0 says nothing about those.
    int reads = 0;
    int digital_wet_made = 0;
    Brush::drawing_mask mask;
    uint32_t mask_value = 0;
    // Opaque white unless a test changes it; below_h and below_v keep the coordinates of the
    // latest request, which shows whether the layer origin was added.
    uint32_t below = 0x00FFFFFF;
    short below_h = 0, below_v = 0;
    // The -1 values mean that no median has been asked for yet. Real planes, radii and draw modes
    // in these tests are not negative, so a sample that was skipped can be told from one on plane
    // 0.
    int median_plane = -1;
    int32_t median_radius = -1;
    int median_draw_mode = -1;
    uint32_t median = 0;
    uint32_t alpha_average = 0;
    float alpha_min = 0.0f;
    bool clone = false;
    uint32_t clone_value = 0;
    short clone_h = 0, clone_v = 0;
    bool clone_mapped = false;
    int32_t clone_radius = -1;
    uint32_t current_color = 0;

    void put(Picture::picture* p, int plane, int h, int v, uint32_t value) {
        pixels[{p, plane, h, v}] = value;
    }

    uint32_t load_pixel_layer(Picture::picture* p, int plane, short h, short v) override {
        ++reads;
        // Uses find rather than operator[], so reading an unset pixel does not insert an entry.
        // The 0 it returns for such a pixel is opaque black when taken as a colour, not
        // transparent.
        auto it = pixels.find({p, plane, h, v});
        return it == pixels.end() ? 0 : it->second;
    }
    bool layer_database_valid(Picture::picture*, int plane) override { return plane == 3 && plane3_valid; }
    void ensure_digital_wet(Picture::picture*) override { ++digital_wet_made; }
    uint32_t load_pixel_mask(Picture::picture*, const Brush::drawing_mask&, short, short) override {
        ++reads;
        return mask_value;
    }
    uint32_t load_pixel_composited_below_floater(Picture::picture*, Picture::picture*, short h, short v) override {
        below_h = h;
        below_v = v;
        return below;
    }
    uint32_t load_averaged_pixel_alpha_pickup_min_alpha(Picture::picture*, short, short, int32_t,
                                                        float& min_alpha) override {
        // The minimum goes back through the reference while the averaged colour is the return
        // value, so a test can set the two independently.
        min_alpha = alpha_min;
        return alpha_average;
    }
    uint32_t load_median_dye_pixel(Picture::picture*, int plane, short, short, int32_t radius, int draw_mode) override {
        median_plane = plane;
        median_radius = radius;
        median_draw_mode = draw_mode;
        return median;
    }
    bool has_clone_source() override { return clone; }
    uint32_t clone_pixel(short h, short v, bool map) override {
        clone_h = h;
        clone_v = v;
        clone_mapped = map;
        return clone_value;
    }
    uint32_t clone_averaged_pixel(short h, short v, int32_t radius) override {
        clone_h = h;
        clone_v = v;
        clone_radius = radius;
        return clone_value;
    }
    void set_current_color(uint32_t c) override { current_color = c; }
    Brush::drawing_mask main_drawing_mask() override { return mask; }
};

class PaintWellTest : public ::testing::Test {
protected:
    // The fake is installed under both interfaces, because the well reaches pixels through one and
    // the clone source and foreground colour through the other. The earlier hosts are kept for
    // TearDown.
    void SetUp() override {
        reset_stroke();
        previous_dynamics = Brush::BrushDynamicsHost::set(&canvas);
        previous_host = Brush::BrushHost::set(&canvas);
    }
    // A canvas painted directly with a round brush of the first method.
    static void reset_stroke() {
        orvella_test::ResetEngineAndBrush();
        // A fresh context drops the layer origin, last dab colour and radius of an earlier case.
        // Picture and buffer are then both kCanvas; tests that paint on a layer change
        // main_drawing_picture and leave the buffer as it is.
        Brush::glbDynamics = Brush::BrushDynamicsContext{};
        Brush::glbDynamics.main_drawing_picture = kCanvas;
        Brush::glbDynamics.main_drawing_buffer = kCanvas;
        active_brush().bdef.dab_type = 0;
        active_brush().bdef.pen_type = 1;
        engine().pickup_color = 0;
        engine().pickup_min_alpha = 0.0f;
        Brush::animation_start(engine());
    }
    void TearDown() override {
        // The fake is a member of the fixture and dies with it, so the global host pointers must
        // be put back first or they would dangle into the next test.
        Brush::BrushDynamicsHost::set(previous_dynamics);
        Brush::BrushHost::set(previous_host);
    }

    static Utility::BrushSavePnt at(int h, int v) {
        Utility::BrushSavePnt p;
        // Positions are 16.16 fixed point. The point lies half a pixel across and a quarter down,
        // so at(12, 7) is (12.5, 7.25) and must still resolve to pixel 12, 7.
        p.x = (h << 16) + 0x8000;
        p.y = (v << 16) + 0x4000;
        return p;
    }

    FakeCanvas canvas;
    Brush::IBrushDynamicsHost* previous_dynamics = nullptr;
    Brush::IBrushHost* previous_host = nullptr;
};

TEST(PaintWell, AlphaWellSupportByDabMethodAndStroke) {
    // Support depends on the three values together. Dab 12 with method 7 is refused at stroke 0,
    // yet accepted with method 100 or with stroke 10; method 3 is refused for dab 0 but accepted
    // for dab 8. A change to one condition can therefore flip other rows.
    struct Case {
        int dab, method, stroke;
        bool supported;
    } cases[] = {
        {0, 1, 0, true},    {5, 46, 0, true},   {0, 3, 0, false},  {49, 14, 0, true},
        {52, 33, 0, true},  {51, 1, 0, false},  {6, 1, 0, false},  {8, 3, 0, true},
        {38, 7, 0, true},   {12, 7, 0, false},  {12, 100, 0, true}, {12, 7, 10, true},
        {0, 7, 3, false},   {18, 0, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Brush::supports_alpha_wells(c.dab, c.method, c.stroke), c.supported)
            << "dab " << c.dab << " method " << c.method << " stroke " << c.stroke;
}

TEST(PaintWell, DefaultLayerCombineCoversByThePixelsOpacity) {
    // The top byte weighs what lies below. For 0x80000000 over white, each channel is 255 * 128 /
    // 255 = 128, or 0x80, which gives 0x00808080. The last row checks that two clear pixels do not
    // turn opaque.
    struct Case {
        uint32_t below, over, out;
    } cases[] = {
        {0x00FFFFFF, 0x00102030, 0x00102030}, // opaque covers
        {0x00FFFFFF, 0xFF102030, 0x00FFFFFF}, // clear leaves what lies below
        {0x00FFFFFF, 0x80000000, 0x00808080}, // half-clear black over white
        {0xFF000000, 0xFF000000, 0xFF000000}, // clear over clear stays clear
    };
    // The interface itself is instantiated, so this exercises its built-in pixel_combine. Other
    // tests use that function to work out their expected colours, and the literals here are what
    // pin its arithmetic.
    Brush::IBrushDynamicsHost host;
    for (const Case& c : cases) {
        uint32_t b = c.below;
        // The second argument is both input and output: it enters holding the colour below and
        // leaves holding the combined colour, hence the copy into b for each row.
        host.pixel_combine(nullptr, &b, &c.over);
        EXPECT_EQ(b, c.out) << std::hex << c.below << " " << c.over;
    }
}

TEST_F(PaintWellTest, FirstPointFillsTheWellFromBrushCanvasOrClone) {
    canvas.put(kCanvas, 0, 12, 7, 0x00204060);
    const Utility::BrushSavePnt p = at(12, 7);
    // Resaturation within a small margin of 0 or 1 is treated as exactly that end. 0.99995 gives
    // the pure brush colour with no canvas read, and 0.00005 gives the exact sample; only the 0.5
    // row mixes the two.
    struct Case {
        float resat;
        uint32_t expected;
        int reads;
    } cases[] = {
        {1.0f, 0x00FF0000, 0}, // full resaturation: no sample
        {0.99995f, 0x00FF0000, 0},
        {0.00005f, 0x00204060, 1}, // the pure canvas sample, not a mix
        {0.0f, 0x00204060, 1},
        {0.5f, Utility::mix_colors_float(0x00204060, 0x00FF0000, 0.5f), 1},
    };
    for (const Case& c : cases) {
        active_brush().bdef.resat = c.resat;
        canvas.reads = 0;
        EXPECT_EQ(well_init(active_brush(), &p, 0x00FF0000, false, false), c.expected) << c.resat;
        EXPECT_EQ(canvas.reads, c.reads) << c.resat;
    }

    // From the clone: the brush colour without a source, else the source's
    // pixel at the canvas point (a layer's origin added).
    active_brush().bdef.resat = 0.5f;
    // The fourth argument selects the clone source. With none set, the result is the plain brush
    // colour, although resat is 0.5 and a canvas pixel is there to mix with.
    EXPECT_EQ(well_init(active_brush(), &p, 0x00FF0000, true, true), 0x00FF0000u);
    canvas.clone = true;
    canvas.clone_value = 0x80112233;
    Brush::glbDynamics.main_drawing_picture = kLayer;
    Brush::glbDynamics.layer_origin_h = 100;
    Brush::glbDynamics.layer_origin_v = 200;
    // The clone pixel is taken whole, transparency byte included, and is not mixed with the brush
    // colour despite resat 0.5. The lookup is in canvas coordinates: 12 + 100 = 112 and 7 + 200 =
    // 207.
    EXPECT_EQ(well_init(active_brush(), &p, 0x00FF0000, true, true), 0x80112233u);
    EXPECT_EQ(canvas.clone_h, 112);
    EXPECT_EQ(canvas.clone_v, 207);
    EXPECT_TRUE(canvas.clone_mapped);
    // Alpha wells start opaque.
    active_brush().bdef.use_alpha_wells = true;
    // With alpha wells on, the same clone pixel 0x80112233 loses its top byte and becomes
    // 0x00112233. The last argument is now false and must reach clone_pixel as its map flag.
    EXPECT_EQ(well_init(active_brush(), &p, 0x00FF0000, true, false), 0x00112233u);
    EXPECT_FALSE(canvas.clone_mapped);
}

// The first-point samples read the target they are given at the point's
// whole pixel: a layer's own pixel, or the layer over what lies beneath it.
TEST_F(PaintWellTest, FirstPointSamplesReadTheGivenTargetAtTheWholePixel) {
    Utility::BrushSavePnt p;
    // The fractions are 0.75 and 0.5, so rounding to the nearest pixel would land on 6, 10.
    // Finding the colour at 5, 9 shows that the fraction is dropped.
    p.x = (5 << 16) + 0xC000;
    p.y = (9 << 16) + 0x8000;
    canvas.put(kLayer, 0, 5, 9, 0x00ABCDEF);
    EXPECT_EQ(Zantiq::Orvella::Brush::Wells::Initialize_sample_resat_color_layer(active_brush(), &p, kLayer), 0x00ABCDEFu);
    EXPECT_EQ(Zantiq::Orvella::Brush::Wells::Initialize_sample_resat_color_composited(&p, kLayer), 0x00ABCDEFu);
    // A quarter-clear pixel replaces the opaque one, so the colour below now shows through and the
    // composited sample has to fetch it.
    canvas.put(kLayer, 0, 5, 9, 0x40112233);
    canvas.below = 0x00FFFFFF;
    Brush::glbDynamics.layer_origin_h = 10;
    uint32_t expected = 0x00FFFFFF;
    const uint32_t over = 0x40112233;
    // The expected value comes from the default combine, so this test checks which two colours are
    // joined and where they were read, not the formula. The layer pixel is read at 5, 9 and the
    // one below at 5 + 10 = 15, 9 + 0 = 9.
    canvas.IBrushDynamicsHost::pixel_combine(kLayer, &expected, &over);
    EXPECT_EQ(Zantiq::Orvella::Brush::Wells::Initialize_sample_resat_color_composited(&p, kLayer), expected);
    EXPECT_EQ(canvas.below_h, 15);
    EXPECT_EQ(canvas.below_v, 9);
}

TEST_F(PaintWellTest, ResaturationSampleByTarget) {
    // Each setup switches on one route for the sample. The pixels at 3, 4 differ between planes 0,
    // 1 and 3, so the returned colour shows which plane was read.
    enum Setup { kPlain, kChannel, kWet, kDigital, kDigitalEmpty, kUnderOpaque, kUnderClear,
                 kAlphaCanvas, kAlphaLayer, kOverWhite, kOverWhiteOpaque, kHoseDigital };
    struct Case {
        const char* what;
        Setup setup;
        uint32_t expected;
    } cases[] = {
        {"plain", kPlain, 0x40112233},
        {"channel grey", kChannel, 0x00909090},
        {"wet plane", kWet, 0x00445566},
        {"digital-wet plane", kDigital, 0x00778899},
        {"digital-wet nothing yet", kDigitalEmpty, 0xFFFFFFFF},
        {"layer opaque", kUnderOpaque, 0x00ABCDEF},
        {"layer over what lies below", kUnderClear, 0},
        {"alpha canvas opaque", kAlphaCanvas, 0x00112233},
        {"alpha layer keeps transparency", kAlphaLayer, 0x40112233},
        {"transparent layer over white", kOverWhite, 0x008080FF},
        {"transparent layer, opaque pixel", kOverWhiteOpaque, 0x00112233},
        {"hose stroke reads colour", kHoseDigital, 0x40112233},
    };
    for (const Case& c : cases) {
        // Brush and context settings made by one row would otherwise leak into the next, since the
        // whole table runs inside a single test.
        reset_stroke();
        // Assigning over the member clears pixels, counters and flags but keeps its address, so
        // the host pointers installed by SetUp stay valid.
        canvas = FakeCanvas{};
        canvas.put(kCanvas, 0, 3, 4, 0x40112233);
        canvas.put(kLayer, 0, 3, 4, 0x40112233);
        canvas.put(kCanvas, 1, 3, 4, 0x00445566);
        canvas.put(kCanvas, 3, 3, 4, 0x00778899);
        uint32_t expected = c.expected;
        int made = 0;
        switch (c.setup) {
        case kPlain: break;
        case kChannel:
            canvas.mask = {true, 3, nullptr};
            // A channel sample is a single value in the top byte. It is spread over the three
            // colour bytes, so 0x90000000 becomes the opaque grey 0x00909090.
            canvas.mask_value = 0x90000000;
            break;
        case kWet: active_brush().bdef.wet = true; break;
        case kDigital:
            active_brush().bdef.pen_type = 43;
            canvas.plane3_valid = true;
            // Sampling the digital-wet plane must also ask the host to ensure that plane, exactly
            // once. Rows that leave made at 0 check that no such request is made.
            made = 1;
            break;
        case kDigitalEmpty:
            active_brush().bdef.pen_type = 41;
            canvas.plane3_valid = true;
            // With the pixel erased, plane 3 reads as 0. The sampler must report that as fully
            // clear, 0xFFFFFFFF, not as opaque black.
            canvas.pixels.erase({kCanvas, 3, 3, 4});
            made = 1;
            break;
        case kUnderOpaque:
            Brush::glbDynamics.main_drawing_picture = kLayer;
            Brush::glbDynamics.pick_up_underlying = true;
            canvas.put(kLayer, 0, 3, 4, 0x00ABCDEF);
            break;
        case kUnderClear: {
            Brush::glbDynamics.main_drawing_picture = kLayer;
            Brush::glbDynamics.pick_up_underlying = true;
            // The layer pixel is read at its own 3, 4, while the picture below is read with the
            // origin added, at 13, 24. Unequal offsets reveal swapped axes.
            Brush::glbDynamics.layer_origin_h = 10;
            Brush::glbDynamics.layer_origin_v = 20;
            canvas.below = 0x00FFFFFF;
            uint32_t b = 0x00FFFFFF;
            const uint32_t over = 0x40112233;
            canvas.IBrushDynamicsHost::pixel_combine(kLayer, &b, &over);
            expected = b;
            break;
        }
        // On the canvas, 0x40112233 comes back as the opaque 0x00112233; the next case differs
        // just in its target being a layer, and there the 0x40 survives.
        case kAlphaCanvas: active_brush().bdef.use_alpha_wells = true; break;
        case kAlphaLayer:
            active_brush().bdef.use_alpha_wells = true;
            Brush::glbDynamics.main_drawing_picture = kLayer;
            break;
        case kOverWhite:
            Brush::glbDynamics.main_drawing_picture = kLayer;
            active_brush().BSR.transparent_target = 1;
            // Half-clear blue is laid over white: red and green become 255 * 128 / 255 = 128 and
            // blue stays 255, giving the opaque 0x008080FF.
            canvas.put(kLayer, 0, 3, 4, 0x800000FF);
            break;
        case kOverWhiteOpaque:
            Brush::glbDynamics.main_drawing_picture = kLayer;
            active_brush().BSR.transparent_target = 1;
            canvas.put(kLayer, 0, 3, 4, 0x00112233);
            break;
        case kHoseDigital:
            active_brush().bdef.pen_type = 43;
            // Method 43 and a valid plane 3 match the digital-wet case above, but this stroke type
            // overrides them: plane 0 is sampled and the plane is not ensured.
            active_brush().bdef.stroke_type = 3;
            canvas.plane3_valid = true;
            break;
        }
        EXPECT_EQ(sample_resat_color(active_brush(), nullptr, 0, 3, 4), expected) << c.what;
        EXPECT_EQ(canvas.digital_wet_made, made) << c.what;
        if (c.setup == kUnderClear) {
            EXPECT_EQ(canvas.below_h, 13);
            EXPECT_EQ(canvas.below_v, 24);
        }
    }
}

TEST_F(PaintWellTest, WithoutResaturationOrBleedTheStrokeKeepsTheFirstCanvasColour) {
    active_brush().bdef.resat = 0.0f;
    canvas.put(kCanvas, 0, 5, 5, 0x00336699);
    const Utility::BrushSavePnt p = at(5, 5);
    // The well lives in last_dab_color between dabs. well_init fills it, well_preproc takes it as
    // input and well_postproc returns the value to store for the next dab.
    Brush::glbDynamics.last_dab_color = well_init(active_brush(), &p, 0x00FF0000, false, false);
    EXPECT_EQ(Brush::glbDynamics.last_dab_color, 0x00336699u);
    // An arbitrary marker; if any dab sampled a pickup, it would be overwritten.
    engine().pickup_color = 0x12345678;
    for (int dab = 0; dab < 3; ++dab) {
        // The brush colour is put back before each dab, so preproc has to replace red with the
        // well colour every time. The dabs move over 5, 6 and 7, where only the first pixel was
        // painted, so a fresh canvas sample would also show.
        set_brush_state_cur_color(Brush::ActiveBrushOwner::get().brush(),
                                  0x00FF0000); // the stroke road's brush colour
        Brush::OwnedTrackingState s;
        EXPECT_EQ(well_preproc(engine(), active_brush(), Point{short(5 + dab), 5}, 0x50000,
                               Brush::glbDynamics.last_dab_color, 0.0f, 1.0f, &s),
                  0);
        EXPECT_EQ(active_brush().BSR.cur_color, 0x00336699u) << dab;
        float alpha = 1.0f;
        Brush::glbDynamics.last_dab_color = well_postproc(engine(), active_brush(), &s, alpha);
        EXPECT_EQ(Brush::glbDynamics.last_dab_color, 0x00336699u) << dab;
    }
    EXPECT_EQ(engine().pickup_color, 0x12345678u) << "no bleed: the pickup is never sampled";
}

TEST_F(PaintWellTest, ResaturationFollowsItsExpressionAndFullResatKeepsTheBrushColour) {
    Brush::OwnedTrackingState s;
    // Pressure is 16.16 fixed point, so 0x8000 is 0.5. It scales the resaturation passed in: 0.5 *
    // 0.5 = 0.25 and 0.9 * 0.5 = 0.45.
    s.pnt.pressure = 0x8000;
    active_brush().bdef.resat_animator = Brush::kAnimatorPressure;
    struct Case {
        // Full resaturation is decided before the expression is applied. At 1.0 the pressure would
        // otherwise cut the weight to 0.5 and mix in the blue well; instead the brush colour is
        // left as it was.
        float resat;
        float t; // the expected mix weight; negative: colour untouched
    } cases[] = {
        {0.5f, 0.25f},
        {0.9f, 0.45f},
        {1.0f, -1.0f},
        {0.99995f, -1.0f},
    };
    for (const Case& c : cases) {
        set_brush_state_cur_color(Brush::ActiveBrushOwner::get().brush(), 0x00FF0000);
        well_preproc(engine(), active_brush(), Point{0, 0}, 0x10000, 0x000000FF, c.resat, 1.0f, &s);
        const uint32_t expected =
            c.t < 0 ? 0x00FF0000u : Utility::mix_colors_float(0x000000FF, 0x00FF0000, c.t);
        EXPECT_EQ(active_brush().BSR.cur_color, expected) << c.resat;
    }
    // The invert bit reads 1 - pressure.
    s.pnt.pressure = 0x4000;
    active_brush().bdef.behavior_flags = Brush::kResaturationInvert;
    set_brush_state_cur_color(Brush::ActiveBrushOwner::get().brush(), 0x00FF0000);
    // Pressure 0x4000 is 0.25 and inverts to 0.75, and 0.75 / 3 = 0.25. Without the inversion the
    // weight would be about 0.083.
    well_preproc(engine(), active_brush(), Point{0, 0}, 0x10000, 0x000000FF, 1.0f / 3.0f, 1.0f, &s);
    EXPECT_EQ(active_brush().BSR.cur_color,
              Utility::mix_colors_float(0x000000FF, 0x00FF0000, 0.25f));
}

TEST_F(PaintWellTest, BleedPicksUpFromThePlaneOfTheMethod) {
    active_brush().bdef.bleed = 1.0f;
    canvas.median = 0x000000FF;
    // The wet flag wins over a digital-wet method even when plane 3 is valid. Method 42 uses plane
    // 3 only if that plane exists and otherwise falls back to the colour plane.
    struct Case {
        bool wet;
        int method;
        bool plane3;
        int plane;
    } cases[] = {
        {false, 1, false, 0}, {true, 42, true, 1}, {false, 42, true, 3}, {false, 42, false, 0},
    };
    for (const Case& c : cases) {
        active_brush().bdef.wet = c.wet;
        active_brush().bdef.pen_type = int16_t(c.method);
        canvas.plane3_valid = c.plane3;
        Brush::OwnedTrackingState s;
        set_brush_state_cur_color(Brush::ActiveBrushOwner::get().brush(), 0x00FF0000);
        // Full resaturation keeps the dab colour red, so the blue in the result can come only from
        // the pickup that preproc stores in the engine and postproc mixes in.
        well_preproc(engine(), active_brush(), Point{2, 3}, 0x30000, 0x00FF0000, 1.0f, 1.0f, &s);
        EXPECT_EQ(canvas.median_plane, c.plane);
        EXPECT_EQ(canvas.median_radius, 0x30000);
        EXPECT_EQ(engine().pickup_color, 0x000000FFu);
        float alpha = 1.0f;
        EXPECT_EQ(well_postproc(engine(), active_brush(), &s, alpha),
                  Utility::mix_colors_float(0x00FF0000, 0x000000FF, 1.0f));
    }
    // Half the bleed through its expression.
    active_brush().bdef.bleed_animator = Brush::kAnimatorPressure;
    // There is no new preproc here; postproc works from the blue pickup left by the last row. The
    // weight is bleed times pressure, 0.5 * 0.5 = 0.25.
    active_brush().bdef.bleed = 0.5f;
    Brush::OwnedTrackingState s;
    s.pnt.pressure = 0x8000;
    set_brush_state_cur_color(Brush::ActiveBrushOwner::get().brush(), 0x00FF0000);
    float alpha = 1.0f;
    EXPECT_EQ(well_postproc(engine(), active_brush(), &s, alpha),
              Utility::mix_colors_float(0x00FF0000, 0x000000FF, 0.25f));
}

// The dye sample under a bleeding dab heeds the selection the way the brush
// painting the stroke does, also when that is not the owner's current brush.
TEST_F(PaintWellTest, BleedSampleFollowsThePaintingBrushsSelectionMode) {
    // A second brush that is not the owner's current one. It shares the definition, so the two
    // differ in their state, where draw_mode lives.
    Brush::ActiveBrush handed;
    handed.bdef = active_brush().bdef;
    struct Case {
        bool owners;
        int owner_mode, handed_mode, asked;
    } cases[] = {
        {true, 2, 1, 2},
        {true, 3, 2, 3},
        {false, 1, 3, 3},
        {false, 3, 2, 2},
    };
    for (const Case& c : cases) {
        active_brush().bdef.bleed = 1.0f;
        handed.bdef.bleed = 1.0f;
        active_brush().BSR.draw_mode = uint8_t(c.owner_mode);
        handed.BSR.draw_mode = uint8_t(c.handed_mode);
        // Cleared for each row so that a mode recorded by the previous row cannot pass for this
        // one.
        canvas.median_draw_mode = -1;
        Brush::ActiveBrush& painting = c.owners ? active_brush() : handed;
        Brush::OwnedTrackingState s;
        well_preproc(engine(), painting, Point{2, 3}, 0x30000, 0x00FF0000, 1.0f, 1.0f, &s);
        EXPECT_EQ(canvas.median_draw_mode, c.asked) << "owner's " << c.owners << " modes " << c.owner_mode << "/"
                                                    << c.handed_mode;
    }
}

TEST_F(PaintWellTest, AlphaWellsCarryTransparencyIntoTheDabOpacity) {
    active_brush().bdef.use_alpha_wells = true;
    active_brush().bdef.bleed = 1.0f;
    canvas.alpha_average = 0x00000000;
    canvas.alpha_min = 0.75f;
    set_brush_state_opacity(Brush::ActiveBrushOwner::get().brush(), 0x10000);
    set_brush_state_cur_color(Brush::ActiveBrushOwner::get().brush(), 0x00FF0000);
    Brush::OwnedTrackingState s;
    const uint32_t well = 0x80FF0000; // half-clear red
    // The well colour and its opacity travel separately: the colour carries transparency in its
    // top byte, and the second 0.5 is the well's alpha. The averaged sample also returns a minimum
    // alpha, which preproc leaves in the engine for the dry-out step.
    well_preproc(engine(), active_brush(), Point{1, 1}, 0x10000, well, 0.5f, 0.5f, &s);
    EXPECT_FLOAT_EQ(engine().pickup_min_alpha, 0.75f);
    EXPECT_EQ(canvas.median_plane, -1) << "alpha wells average instead of the dye median";
    const uint32_t mixed = Utility::mix_colors_float_alpha(well, 0x00FF0000, 0.5f);
    EXPECT_EQ(active_brush().BSR.cur_color, mixed);
    // The top byte is transparency, so it is subtracted from 1 before scaling by the well's alpha.
    // A mixed top byte of 0x40 would give 0.5 * (1 - 64 / 255) = 0.3745, stored as 24544 in 16.16
    // after rounding.
    const float factor = 0.5f * (1.0f - float(mixed >> 24) / 255.0f);
    EXPECT_EQ(active_brush().BSR.opacity, int(double(factor) * 65536.0 + 0.5));
}

TEST_F(PaintWellTest, DryOutRefillsOnlyFromMoreOpaqueCanvas) {
    active_brush().bdef.use_alpha_wells = true;
    active_brush().bdef.use_alpha_dryout = true;
    active_brush().bdef.bleed = 0.5f;
    engine().pickup_color = 0x00000000;
    // min_alpha and well_alpha are opacities, where 1 is opaque, unlike the top byte of a colour.
    // In the first row the gap is 0.8 - 0.4 = 0.4, so the refill is 0.5 * 0.4 * 0.8 = 0.16 and the
    // well ends at 0.56. Zero and negative tapers are separate cases: one fills the well, the
    // other leaves it alone.
    struct Case {
        const char* what;
        float taper;
        float min_alpha;
        float well_alpha;
        float expected;
    } cases[] = {
        {"taper 1: half the gap times the canvas opacity", 1.0f, 0.8f, 0.4f,
         0.4f + 0.5f * (0.8f - 0.4f) * 0.8f},
        {"long taper: no refill", std::exp(10.0f), 0.8f, 0.4f, 0.4f},
        {"canvas less opaque: no refill", 1.0f, 0.3f, 0.4f, 0.4f},
        {"taper 0: full refill", 0.0f, 0.8f, 0.4f, 1.0f},
        {"negative taper: well stays", -2.0f, 0.8f, 0.4f, 0.4f},
        {"taper below 1 overshooting: capped", 1e-6f, 0.9f, 0.1f, 1.0f},
    };
    for (const Case& c : cases) {
        active_brush().bdef.resat_taper_dist = c.taper;
        // Set directly in place of a preproc call, so each row controls the canvas opacity that
        // postproc compares with the well.
        engine().pickup_min_alpha = c.min_alpha;
        float alpha = c.well_alpha;
        set_brush_state_opacity(Brush::ActiveBrushOwner::get().brush(), 0x10000);
        set_brush_state_cur_color(Brush::ActiveBrushOwner::get().brush(), 0x00FF0000);
        Brush::OwnedTrackingState s;
        // alpha is passed by reference and holds the refilled well afterwards. The dab opacity
        // must be computed from that new value, which is why the check below reads alpha and not
        // c.well_alpha.
        well_postproc(engine(), active_brush(), &s, alpha);
        EXPECT_NEAR(alpha, c.expected, 1e-4) << c.what;
        const float factor = alpha * (1.0f - float(active_brush().BSR.cur_color >> 24) / 255.0f);
        EXPECT_EQ(active_brush().BSR.opacity, int(double(factor) * 65536.0 + 0.5)) << c.what;
    }
}

TEST_F(PaintWellTest, CloneSampleSetsDabAndForegroundColour) {
    const Utility::BrushSavePnt p = at(40, 50);
    active_brush().BSR.cur_color = 0x00010203;
    // A missing clone source is not an error: the call still returns 0 and leaves the dab colour
    // alone.
    EXPECT_EQ(clone_sample_color(active_brush().BSR, &p), 0);
    EXPECT_EQ(active_brush().BSR.cur_color, 0x00010203u) << "no source: unchanged";
    canvas.clone = true;
    canvas.clone_value = 0x00A0B0C0;
    // The averaging radius comes from the dynamics context in 16.16 and reaches the host
    // unchanged.
    Brush::glbDynamics.cur_radius = 6 << 16;
    Brush::glbDynamics.main_drawing_picture = kLayer;
    Brush::glbDynamics.layer_origin_h = -10;
    Brush::glbDynamics.layer_origin_v = 5;
    EXPECT_EQ(clone_sample_color(active_brush().BSR, &p), 0);
    EXPECT_EQ(active_brush().BSR.cur_color, 0x00A0B0C0u);
    EXPECT_EQ(canvas.current_color, 0x00A0B0C0u);
    // The origin is added with its sign: 40 - 10 = 30 and 50 + 5 = 55.
    EXPECT_EQ(canvas.clone_h, 30);
    EXPECT_EQ(canvas.clone_v, 55);
    EXPECT_EQ(canvas.clone_radius, 6 << 16);
}

} // namespace
