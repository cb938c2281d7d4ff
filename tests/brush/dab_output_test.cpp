// What the dab output hands on, read from its results: the pen it chooses for
// the size, angle and squeeze of a dab; the depth it gives the depth store and
// the height that leaves in the depth plane; how many dabs a straight segment
// lays; and which dabs at the picture's edges are stored and redrawn.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

#include "brush/engine/aa_pen.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_geometry.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/store_procs.h"
#include "picture/undo_fixture.h"
#include "rip/picture_database.h"

namespace {

// What the test's host sees of the dab output.
struct dab_out_record {
    std::vector<Point> colour_dabs; // where the colour store was called
    std::vector<int32_t> depths;    // the state's depth at each depth store
    std::vector<uint16_t> depths_88;
    std::vector<Rect> updates;
};
dab_out_record* g_dab_out = nullptr;

void dab_out_colour_store(void* pen, Point at, int* position, void* target, brush_state_record* state) {
    g_dab_out->colour_dabs.push_back(at);
    pen_store(pen, at, position, target, state);
}

void dab_out_depth_store(void* pen, Point at, int* position, void* target, brush_state_record* state) {
    g_dab_out->depths.push_back(state->depth);
    g_dab_out->depths_88.push_back(state->depth_88);
    pen_depth_store(pen, at, position, target, state);
}

void dab_out_update(const Rect* r, int16_t, bool) { g_dab_out->updates.push_back(*r); }

// Colour: the coverage becomes the mask byte where it is larger.
void dab_out_coverage_kernel(VectorBrushMessage* m, brush_state_record* state) {
    auto* dest = static_cast<uint32_t*>(m->dst);
    for (int i = 0; i < m->count; ++i)
        if (m->mask[i] > dest[i] >> 24) dest[i] = (uint32_t(m->mask[i]) << 24) | (state->cur_color & 0xFFFFFF);
}

// Depth: the dab's depth (8.8) in proportion to its coverage.
void dab_out_depth_kernel(VectorBrushMessage* m, brush_state_record* state) {
    for (int i = 0; i < m->count; ++i)
        if (m->mask[i] != 0) m->depth[i] = uint32_t(state->depth_88) * m->mask[i] / 255;
}

// The animation fractions the test hands out: size (controller 2), angle (3)
// and depth (12); 1.0 for the others. And the mapped tilt that picks the
// squeeze.
int32_t g_dab_out_size = 0x10000, g_dab_out_angle = 0x10000, g_dab_out_depth = 0x10000;
double g_dab_out_tilt = 0.0;

int32_t dab_out_fraction(int, bool, float, int, BrushTrackingState*, int controller) {
    switch (controller) {
    case 2: return g_dab_out_size;
    case 3: return g_dab_out_angle;
    case 12: return g_dab_out_depth;
    default: return 0x10000;
    }
}

double dab_out_mapped_tilt(double) { return g_dab_out_tilt; }

BrushSavePnt dab_out_point(double x, double y) {
    BrushSavePnt p;
    p.x = int32_t(x * 65536);
    p.y = int32_t(y * 65536);
    p.pressure = 0x10000;
    return p;
}

class DabOutputTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        saved_pbsr = pBSR;
        g_dab_out = &record;
        g_dab_out_size = g_dab_out_angle = g_dab_out_depth = 0x10000;
        g_dab_out_tilt = 0.0;
        doc = Document(200, 300, 0x00FFFFFFu);
        doc->undo_suspended = true;
        main_drawing_buffer = doc;
        drawing_picture = doc;
        drawing_buffer = doc;

        OrvellaGlobalContext context;
        context.main_drawing_picture = &drawing_picture;
        context.main_drawing_buffer = &drawing_buffer;
        context.cur_radius = &cur_radius;
        context.current_rgb = &current_rgb;
        context.colormodifyproc = &colour_proc;
        context.bdef.profile = 2;
        context.bdef.radius = 10.0f;
        context.bdef.advance = 0.25f;
        context.bdef.min_advance = 1.0f;
        context.BSR.cur_color = 0x00123456;
        context.storeproc = dab_out_colour_store;
        OrvellaGlobalFunctions functions;
        functions.output_point_update = dab_out_update;
        functions.GetMappedTiltHelper = dab_out_mapped_tilt;
        BEInit(context, functions);
        g_stroke_services.animation_fraction = dab_out_fraction;
        vectorproc = dab_out_coverage_kernel;
        tileproc = regular_tile;
    }
    void TearDown() override {
        vectorproc = nullptr;
        impastovectorproc = nullptr;
        impastostoreproc = nullptr;
        tileproc = nullptr;
        g_stroke_services = stroke_services{};
        dispose_brush();
        deallocate_brush_buffers();
        main_drawing_buffer = nullptr;
        glbOrvella = OrvellaGlobalContext{};
        glbFunc = OrvellaGlobalFunctions{};
        pBSR = saved_pbsr;
        g_dab_out = nullptr;
        UndoTest::TearDown();
    }
    void Build() { ASSERT_EQ(build_brush(nullptr, nullptr), kBuildDone); }

    dab_out_record record;
    canvas* doc = nullptr;
    picture* drawing_picture = nullptr;
    canvas* drawing_buffer = nullptr;
    int32_t cur_radius = 0;
    uint32_t current_rgb = 0x00123456;
    color_modify_proc colour_proc = nullptr;
    StrokeParams params;
    StructuredCloneParams clone;
    BrushStateRec* saved_pbsr = nullptr;
};

// A brush of 8 size steps (half to full radius), 8 angle steps over half a
// turn and 4 squeeze steps (half to full width). The pen of a dab is the one
// built for the size step its size fraction rounds to (half a step up), the
// angle step its angle fraction rounds to, and the squeeze step its mapped
// tilt reaches (whole steps only); fractions beyond 0..1 take the end steps.
// Each pen is recognised by what it was built for: its orientation matrix
// (angle and squeeze) and its radius among the pens of that matrix (size).
TEST_F(DabOutputTest, PenFollowsTheSizeAngleAndSqueezeSteps) {
    brush_def_record& b = glbOrvella.bdef;
    b.min_radius_fraction = 0.5f;
    b.radius_log = 1.1f;
    b.delta_angle = float(std::numbers::pi);
    b.min_angle = float(std::numbers::pi / 7);
    b.min_x_squeeze = 0.5f;
    b.squeeze_log = 1.25f;
    Build();
    ASSERT_EQ(glbOrvella.n_rad_steps, 8);
    ASSERT_EQ(glbOrvella.n_ang_steps, 8);
    ASSERT_EQ(glbOrvella.n_squeeze_steps, 4);
    pen_steps steps;
    ASSERT_TRUE(compute_pen_steps(b, steps));

    // Half a size or angle step is 1/14 of the range: 4681.14 in 16.16.
    struct Case {
        int32_t size, angle;
        double tilt;
        int size_step, angle_step, squeeze_step;
    };
    const Case cases[] = {
        {0, 0, 0.0, 0, 0, 0},
        {0x10000, 0x10000, 1.0, 7, 7, 3},
        {4681, 4681, 0.0, 0, 0, 0},
        {4682, 4682, 0.0, 1, 1, 0},
        {0x8000, 0x8000, 0.66, 4, 4, 1}, // 3.5 steps round up; 1.98 squeeze steps are 1
        {0x4000, 0xC000, 0.67, 2, 5, 2}, // 1.75 and 5.25 steps; 2.01 squeeze steps
        {0x18000, -0x1000, 1.5, 7, 0, 3},
        {-0x1000, 0x18000, -0.5, 0, 7, 0},
        {0x10000, 0, 0.34, 7, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size << ", " << c.angle << ", " << c.tilt);
        g_dab_out_size = c.size;
        g_dab_out_angle = c.angle;
        g_dab_out_tilt = c.tilt;
        BrushSavePnt p = dab_out_point(100, 100);
        BrushTrackingState state{&p, 0, 0x10000, 0};
        const aa_pen* pen = evaluate_pen(0, &state);
        ASSERT_NE(pen, nullptr);

        // The radii of the pens built for a squeeze and angle step, smallest first.
        auto radii = [&](int squeeze_step, int angle_step, int32_t inverse[4]) {
            int32_t x, y, angle, forward[4];
            do_squeeze_step(steps, squeeze_step, x, y);
            do_angular_step(steps, b.base_angle, angle_step, x, y, angle, forward, inverse);
            std::vector<int32_t> found;
            for (int i = 0; i < glbOrvella.nvector; ++i) {
                const aa_pen* other = glbOrvella.pen_vector[i];
                if (std::equal(inverse, inverse + 4, other->inverse)) found.push_back(other->radius);
            }
            std::sort(found.begin(), found.end());
            return found;
        };
        int32_t inverse[4];
        const std::vector<int32_t> sizes = radii(c.squeeze_step, c.angle_step, inverse);
        EXPECT_TRUE(std::equal(inverse, inverse + 4, pen->inverse)) << "the angle or squeeze step";
        ASSERT_EQ(sizes.size(), 8u);
        EXPECT_EQ(pen->radius, sizes[size_t(c.size_step)]) << "the size step";
        // The dab's matrix is the chosen pen's.
        EXPECT_TRUE(std::equal(backwards, backwards + 4, pen->inverse));

        // A single dab takes its size and angle fractions as given, on the
        // unsqueezed pens, with the same rounding.
        const std::vector<int32_t> unsqueezed = radii(0, c.angle_step, inverse);
        int32_t position[2] = {100 << 16, 100 << 16};
        Rect touched;
        dab_of_paint(position, &touched, c.size, c.angle, 0x10000, 0x10000, 0, 0, 0, false, clone);
        EXPECT_EQ(cur_radius, unsqueezed[size_t(c.size_step)]) << "the single dab's size step";
    }
}

// The depth a dab hands to the depth store is the brush's depth times its
// animation (16.16), and as 8.8 its bits 8 to 23; a fully covered pixel of
// the depth plane takes that height. Strokes and single dabs alike.
TEST_F(DabOutputTest, DepthHandedToTheDepthStoreAndTheHeightItLeaves) {
    Build();
    ASSERT_TRUE(picture_database::new_database(doc->depth_db, doc, doc->width, doc->height, 0, tile_data_pixels,
                                               true, 0, 0));
    glbOrvella.bdef.z_drawing_mask = 2; // depth only
    impastovectorproc = dab_out_depth_kernel;
    impastostoreproc = dab_out_depth_store;
    struct Case {
        float depth;
        int32_t animation;
        int32_t value; // 16.16
        uint16_t value_88;
    };
    const Case cases[] = {
        {0.5f, 0x10000, 0x8000, 0x80},   {1.0f, 0x10000, 0x10000, 0x100},
        {2.75f, 0x10000, 0x2C000, 0x2C0}, {1.0f, 0x4000, 0x4000, 0x40},
        {0.01f, 0x10000, 655, 0x02},     {0.75f, 0x8000, 0x6000, 0x60},
    };
    int x = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.depth << " at " << c.animation);
        glbOrvella.bdef.depth = c.depth;
        g_dab_out_depth = c.animation;
        record = dab_out_record{};
        // A stroke's dab: the depth follows its animation.
        BrushSavePnt p = dab_out_point(x, 50);
        BrushTrackingState state{&p, 0, 0, 0};
        output_point(nullptr, 0, &state, params, clone, 0x10000);
        // A single dab: the brush's depth as it is.
        int32_t position[2] = {x << 16, 150 << 16};
        Rect touched;
        dab_of_paint(position, &touched, 0x10000, 0, 0x10000, 0x10000, 0, 0, 0, false, clone);
        ASSERT_EQ(record.depths.size(), 2u);
        EXPECT_EQ(record.depths[0], c.value);
        EXPECT_EQ(record.depths_88[0], c.value_88);
        const int32_t plain = int32_t(std::trunc(c.depth * 65536.0 + 0.5));
        EXPECT_EQ(record.depths[1], plain);
        EXPECT_EQ(record.depths_88[1], uint16_t(plain >> 8));
        EXPECT_TRUE(record.colour_dabs.empty()) << "depth only";
        unsigned int height = 0;
        ASSERT_TRUE(tile_store::get_row(doc->depth_db.get(), 50, x, 1, &height));
        EXPECT_EQ(height, c.value_88);
        ASSERT_TRUE(tile_store::get_row(doc->depth_db.get(), 150, x, 1, &height));
        EXPECT_EQ(height, uint16_t(plain >> 8));
        x += 40;
    }
}

// Along a straight segment whose length is a whole number of dab spacings the
// last dab lands on its end: n spacings lay n dabs and leave nothing; one
// unit shorter lays n - 1 and leaves all but one unit of a spacing, one unit
// longer lays n and leaves that unit.
TEST_F(DabOutputTest, SegmentOfWholeSpacingsLaysExactlyThatManyDabs) {
    Build();
    cur_radius = glbOrvella.pen_vector[0]->radius; // as the stroke's first dab leaves it
    struct Direction {
        int32_t x, y;
    };
    const Direction directions[] = {{0x10000, 0}, {0, -0x10000}, {39322, 52429}, {-46341, 46341}};
    for (const Direction& d : directions) {
        const int32_t s = dab_spacing(d.x, d.y);
        ASSERT_GT(s, 0x20000);
        for (int n : {1, 4, 7}) {
            for (int extra : {-1, 0, 1}) {
                SCOPED_TRACE(::testing::Message() << d.x << "," << d.y << ": " << n << " spacings " << extra);
                record = dab_out_record{};
                lastpoint[0] = dab_out_point(150, 100);
                phase_init[0] = false;
                int remaining = n * s + extra;
                output_next_point(nullptr, 0, params, clone, remaining, d.x, d.y, 0, 0, 0, 0, 0, 0);
                const size_t laid = size_t(extra < 0 ? n - 1 : n);
                EXPECT_EQ(record.colour_dabs.size(), laid);
                EXPECT_EQ(remaining, extra < 0 ? s - 1 : extra);
                EXPECT_EQ(phase[0], s);
            }
        }
    }
}

// A dab is stored only where it overlaps the picture. One that touches an edge
// from outside (its last row or column just beyond the picture) is neither
// stored nor redrawn, and a single dab's rectangle stays its own; moved one
// pixel in, it paints one row or column, redrawn as that much.
TEST_F(DabOutputTest, DabTouchingAnEdgeFromOutsideIsNotStored) {
    Build();
    const aa_pen* pen = glbOrvella.pen_vector[0];
    const pen_header& head = *dab_header(pen->dab[0]);
    // A whole-pixel position picks the first phase, whose dab this is.
    const int above = head.hot_spot_v - head.height;         // bottom row at -1
    const int leftOf = head.hot_spot_h - head.width;         // right column at -1
    const int below = doc->height + head.hot_spot_v;         // top row at the height
    const int rightOf = doc->width + head.hot_spot_h;        // left column at the width
    struct Case {
        const char* edge;
        int x, y;
        int in_x, in_y; // one pixel towards the picture
        Rect painted;   // of the dab moved in
    };
    const Case cases[] = {
        {"top", 150, above, 0, 1, {0, 0, 1, 0}},
        {"left", leftOf, 100, 1, 0, {0, 0, 0, 1}},
        {"bottom", 150, below, 0, -1, {int16_t(doc->height - 1), 0, int16_t(doc->height), 0}},
        {"right", rightOf, 100, -1, 0, {0, int16_t(doc->width - 1), 0, int16_t(doc->width)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        record = dab_out_record{};
        BrushSavePnt p = dab_out_point(c.x, c.y);
        BrushTrackingState state{&p, 0, 0, 0};
        output_point(nullptr, 0, &state, params, clone, 0x10000);
        EXPECT_TRUE(record.colour_dabs.empty());
        EXPECT_TRUE(record.updates.empty());
        int32_t position[2] = {c.x << 16, c.y << 16};
        Rect touched;
        dab_of_paint(position, &touched, 0x10000, 0, 0x10000, 0x10000, 0, 0, 0, false, clone);
        EXPECT_TRUE(record.colour_dabs.empty());
        Rect own;
        get_pen_rect(const_cast<pen_header*>(&head), Point{int16_t(c.y), int16_t(c.x)}, &own);
        EXPECT_EQ(std::tie(touched.top, touched.left, touched.bottom, touched.right),
                  std::tie(own.top, own.left, own.bottom, own.right));

        p = dab_out_point(c.x + c.in_x, c.y + c.in_y);
        output_point(nullptr, 0, &state, params, clone, 0x10000);
        ASSERT_EQ(record.colour_dabs.size(), 1u);
        ASSERT_EQ(record.updates.size(), 1u);
        const Rect& r = record.updates[0];
        if (c.in_y != 0) {
            EXPECT_EQ(r.top, c.painted.top);
            EXPECT_EQ(r.bottom, c.painted.bottom);
        } else {
            EXPECT_EQ(r.left, c.painted.left);
            EXPECT_EQ(r.right, c.painted.right);
        }
    }
}

} // namespace
