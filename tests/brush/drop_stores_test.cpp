// The moving stores: drop, drop depth, random, comb, clone comb and
// directional grain, stamped into real pictures across tile borders. Every
// sample is taken from the picture as it was before the dab, the touched
// tiles are saved for undo first, and dabs that cannot be stored are
// counted.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <omp.h>

#include "brush/engine/aa_pen.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/brush_state.h"
#include "brush/engine/drop_stores.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/pen_store.h"
#include "brush/engine/store_procs.h"
#include "grain_fixture.h"
#include "picture/paint_surface.h"
#include "picture/undo_fixture.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "support/test_support.h"
#include "utility/random.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace drop_store_tests {

using Image = std::vector<std::vector<uint32_t>>;

class MotionHost : public Brush::IStrokeMotionHost {
public:
    int32_t stroke_direction() override { return direction; }
    float stroke_direction_float() override { return direction_float; }
    int32_t stroke_pressure() override { return pressure; }
    int32_t brush_radius(const Brush::brush_def_record&) override { return radius; }
    int32_t dab_seed(Brush::brush_engine&) override { return seed_value; }
    bool parallel_rows() override { return parallel; }
    bool get_picture_row(Picture::picture* p, int layer, int v, int h, int count, uint32_t* dst) override {
        threads_seen |= 1u << std::min(omp_get_thread_num(), 31);
        return Brush::IStrokeMotionHost::get_picture_row(p, layer, v, h, count, dst);
    }
    std::atomic<uint32_t> threads_seen{0};
    int32_t direction = 0;
    bool parallel = true;
    float direction_float = 0.0f;
    int32_t pressure = 0x10000;
    int32_t radius = 10 << 16;
    int32_t seed_value = 12345;
};

class CloneHost : public Brush::IBrushHost {
public:
    Brush::clone_source_info get_clone_info() override { return {source, 0, 0}; }
    Picture::picture* source = nullptr;
};

unsigned char g_grain_row[4096];
unsigned char g_grain_value = 128;
const unsigned char* constant_grain(int, int, int count) {
    std::fill(g_grain_row, g_grain_row + std::min(count, 4096), g_grain_value);
    return g_grain_row;
}

class DropStoreTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        Brush::reset_store_report(engine());
        orvella_test::ResetEngineAndBrush();
        Brush::pen_set() = Brush::built_pen_set{};
        active_brush().bdef.profile = 3;
        active_brush().bdef.radius = 20.0f;
        ASSERT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(),
                              Brush::ActiveBrushOwner::get().brush(), nullptr, nullptr),
                  Brush::kBuildDone);
        Brush::allocate_store_contexts(engine());
        dab = Brush::dab_header(Brush::pen_set().pen_vector[0]->dab[0]);
        state.grain = 32768;
        state.span_mode = 1;
        // No paint colour is mixed into the moved pixels unless a case asks.
        state.opacity_scale_257 = 0;
        state.opacity_scale_258 = 0;
        Brush::StrokeMotionHost::set(&motion);
        Brush::BrushHost::set(&clone_host);
        grain_testing::use_grain(constant_grain);
        g_grain_value = 128;
    }
    void TearDown() override {
        Brush::StrokeMotionHost::set(nullptr);
        Brush::BrushHost::set(nullptr);
        grain_testing::use_grain(nullptr);
        engine().stroke.binding.span = nullptr;
        Picture::main_drawing_buffer = nullptr;
        Picture::main_drawing_picture = nullptr;
        Brush::dispose_store_contexts(engine());
        Brush::dispose_brush(engine().pens);
        Brush::deallocate_brush_buffers(engine());
        orvella_test::ResetEngineAndBrush();
        Brush::pen_set() = Brush::built_pen_set{};
        UndoTest::TearDown();
    }
    Picture::canvas* Target(unsigned int fill = 0x00FFFFFFu) {
        Picture::canvas* c = Document(720, 720, fill);
        Picture::main_drawing_buffer = c;
        Picture::main_drawing_picture = c;
        return c;
    }
    static Image Read(Picture::picture* p, RIP::IPictureDatabase* db = nullptr) {
        Image img(size_t(p->height), std::vector<uint32_t>(size_t(p->width)));
        for (int y = 0; y < p->height; ++y)
            EXPECT_TRUE(tile_store::get_row(db ? db : p->pixel_db.get(), y, 0, p->width, img[size_t(y)].data()));
        return img;
    }
    unsigned Coverage(const Rect& r, int x, int y) const {
        if (y < r.top || y >= r.bottom || x < r.left || x >= r.right) return 0;
        const unsigned char* cov =
            reinterpret_cast<const unsigned char*>(dab) + sizeof(Brush::pen_header);
        return cov[(y - r.top) * dab->width + (x - r.left)];
    }

public:
    Brush::pen_header* dab = nullptr;
    Brush::brush_state_record state;
    MotionHost motion;
    CloneHost clone_host;
    int16_t saved_height = 0;
};

TEST(DropDisplacementTest, LargestWeightsAndDisplacementFigures) {
    struct Weight {
        int pen_type, mode;
        int32_t largest;
    };
    const Weight weights[] = {{31, 1, 65025}, {33, 2, 64770}, {31, 3, 64770},
                              {0, 1, 65280}, {17, 2, 65025}, {5, 3, 65025}};
    for (const Weight& w : weights)
        EXPECT_EQ(Brush::drop_largest_weight(w.pen_type, w.mode), w.largest)
            << w.pen_type << " " << w.mode;

    struct Case {
        const char* name;
        int32_t grain, radius, angle, largest;
        int32_t x, y;
    };
    const Case cases[] = {
        // 0.5 x 10 pixels along x: 327680 / 65280 x 65536, truncated.
        {"half grain, radius 10, along x", 32768, 10 << 16, 0, 65280, 328965, 0},
        {"the same over 65025", 32768, 10 << 16, 0, 65025, 330255, 0},
        {"no grain", 0, 10 << 16, 0, 65280, 0, 0},
        {"no radius", 65536, 0, 0, 65280, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Brush::drop_displacement d =
            Brush::compute_displacement(k.grain, k.radius, k.angle, k.largest);
        EXPECT_EQ(d.x, k.x);
        EXPECT_EQ(d.y, k.y);
    }
    // A quarter turn moves along y, half a turn backwards along x, both by
    // the same five pixels at the largest weight.
    const Brush::drop_displacement down =
        Brush::compute_displacement(32768, 10 << 16, 102944, 65280);
    EXPECT_LE(std::abs(down.x), 20);
    EXPECT_NEAR(double(down.y) / 65536.0 * 65280.0 / 65536.0, 5.0, 0.01);
    const Brush::drop_displacement back =
        Brush::compute_displacement(32768, 10 << 16, 205887, 65280);
    EXPECT_NEAR(double(back.x) / 65536.0 * 65280.0 / 65536.0, -5.0, 0.01);
}

// A fully covered pixel takes the pixel five to its left (grain 0.5, radius
// 10, direction 0), a half covered one about half as far, any other a pixel
// between, all read from the
// picture before the dab; the four touched tiles are saved once and undo
// restores the picture.
TEST_F(DropStoreTest, DropMovesPixelsAlongTheStrokeAcrossTileBordersAndSavesForUndo) {
    Picture::canvas* c = Target();
    Paint(c, Rect{0, 0, 720, 720}, 3);
    const Image before = Read(c);
    const auto rows_before = Rows(c);
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    const Point at = {240, 240};
    drop_store(g_engine_stroke(), dab, at, nullptr, c, &state);
    EXPECT_EQ(engine().report.stored, 1u);
    const Image after = Read(c);
    Rect r;
    get_pen_rect(dab, at, &r);
    int full = 0, half = 0;
    for (int y = r.top - 2; y < r.bottom + 2; ++y)
        for (int x = r.left - 2; x < r.right + 8; ++x) {
            const uint32_t now = after[size_t(y)][size_t(x)], was = before[size_t(y)][size_t(x)];
            const unsigned cov = Coverage(r, x, y);
            // The mask byte stays with the destination.
            ASSERT_EQ(now >> 24, was >> 24) << x << "," << y;
            if (cov == 0) {
                ASSERT_EQ(now, was) << x << "," << y;
            } else if (cov >= 235) {
                // At least 4.5 pixels back: the pixel five to the left.
                ++full;
                ASSERT_EQ(now & 0xFFFFFF, before[size_t(y)][size_t(x - 5)] & 0xFFFFFF) << x << "," << y;
            } else if (cov >= 120 && cov <= 136) {
                // About half as far.
                ++half;
                const uint32_t two = before[size_t(y)][size_t(x - 2)], three = before[size_t(y)][size_t(x - 3)];
                ASSERT_TRUE((now & 0xFFFFFF) == (two & 0xFFFFFF) || (now & 0xFFFFFF) == (three & 0xFFFFFF))
                    << x << "," << y;
            } else {
                bool found = false;
                for (int back = 0; back <= 5 && !found; ++back)
                    found = (now & 0xFFFFFF) == (before[size_t(y)][size_t(x - back)] & 0xFFFFFF);
                ASSERT_TRUE(found) << x << "," << y;
            }
        }
    EXPECT_GT(full, 4);
    EXPECT_GT(half, 20);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(tile_store::cell_saved(e->undo_db.get(), col, row), col < 2 && row < 2) << col << row;
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_EQ(Rows(c), rows_before);
}

// Down the picture (a quarter turn) a pixel takes the one five rows above
// it as it was before the dab, though that row is moved by the same dab.
TEST_F(DropStoreTest, DropDownTheColumnReadsRowsAsTheyWereBeforeTheDab) {
    Picture::canvas* c = Target();
    Paint(c, Rect{0, 0, 720, 720}, 17);
    const Image before = Read(c);
    motion.direction = 102944; // pi / 2 in 16.16
    c->undo_suspended = true;
    const Point at = {300, 300};
    drop_store(g_engine_stroke(), dab, at, nullptr, c, &state);
    EXPECT_EQ(engine().report.stored, 1u);
    const Image after = Read(c);
    Rect r;
    get_pen_rect(dab, at, &r);
    int full = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (Coverage(r, x, y) >= 235) {
                ++full;
                ASSERT_EQ(after[size_t(y)][size_t(x)] & 0xFFFFFF, before[size_t(y - 5)][size_t(x)] & 0xFFFFFF)
                    << x << "," << y;
            }
    EXPECT_GT(full, 4);
}

// A dab tall enough to be split among threads (when the row services
// allow) gives what one thread gives: each thread reads the picture only
// before any thread writes.
TEST_F(DropStoreTest, RowsSplitAmongThreadsGiveTheSameResultAsOneThread) {
    Brush::dispose_brush(engine().pens);
    active_brush().bdef.radius = 60.0f;
    ASSERT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(),
                          Brush::ActiveBrushOwner::get().brush(), nullptr, nullptr),
              Brush::kBuildDone);
    dab = Brush::dab_header(Brush::pen_set().pen_vector[0]->dab[0]);
    ASSERT_GE(dab->height, 100);
    motion.radius = 30 << 16;
    state.grain = 65536;
    for (auto* store : {Brush::drop_store, Brush::comb_store}) {
        Image results[2];
        int threads[2] = {};
        for (int serial = 0; serial < 2; ++serial) {
            Picture::canvas* c = Target();
            Paint(c, Rect{0, 0, 720, 720}, 21);
            motion.parallel = serial == 0;
            motion.threads_seen = 0;
            c->undo_suspended = true;
            store(g_engine_stroke(), dab, Point{250, 230}, nullptr, c, &state);
            threads[serial] = std::popcount(motion.threads_seen.load());
            results[serial] = Read(c);
        }
        motion.parallel = true;
        EXPECT_EQ(engine().report.stored, 2u);
        Brush::reset_store_report(engine());
        EXPECT_TRUE(results[0] == results[1]);
        EXPECT_EQ(threads[1], 1);
        if (std::min(engine().threads, Brush::g_brush_buffers().threads) > 1) {
            EXPECT_GT(threads[0], 1);
        }
    }
}

// A motion host that registers other hosts while a dab's rows are walked, as
// the main thread might between two calls of a worker.
class SwitchingMotionHost : public MotionHost {
public:
    bool get_picture_row(Picture::picture* p, int layer, int v, int h, int count, uint32_t* dst) override {
        if (next != nullptr) {
            Brush::StrokeMotionHost::set(next);
            Brush::BrushHost::set(next_brush);
            next = nullptr;
        }
        return MotionHost::get_picture_row(p, layer, v, h, count, dst);
    }
    Brush::IStrokeMotionHost* next = nullptr;
    Brush::IBrushHost* next_brush = nullptr;
};

class CountingCloneHost : public CloneHost {
public:
    bool clone_get_composited(Picture::picture* source, int v, int h, int count, uint32_t* dst) override {
        ++composited;
        return CloneHost::clone_get_composited(source, v, h, count, dst);
    }
    int composited = 0;
};

// A dab keeps the row services it started with: hosts registered meanwhile
// serve only the next dab, and the pixels are those of an undisturbed dab.
TEST_F(DropStoreTest, ADabsRowsUseTheHostsTakenWhenItStarted) {
    Picture::canvas* source = Document(480, 480, 0x00A0A0A0u);
    clone_host.source = source;
    for (auto* store : {Brush::drop_store, Brush::comb_store, Brush::clone_comb_store}) {
        Image results[2];
        for (int switching = 0; switching < 2; ++switching) {
            Picture::canvas* c = Target();
            Paint(c, Rect{0, 0, 720, 720}, 5);
            c->undo_suspended = true;
            SwitchingMotionHost first;
            MotionHost later;
            CountingCloneHost later_brush;
            later_brush.source = source;
            if (switching) {
                first.next = &later;
                first.next_brush = &later_brush;
                Brush::StrokeMotionHost::set(&first);
            }
            store(g_engine_stroke(), dab, Point{240, 240}, nullptr, c, &state);
            results[switching] = Read(c);
            EXPECT_EQ(later.threads_seen.load(), 0u);
            EXPECT_EQ(later_brush.composited, 0);
            Brush::StrokeMotionHost::set(&motion);
            Brush::BrushHost::set(&clone_host);
        }
        EXPECT_EQ(engine().report.stored, 2u);
        Brush::reset_store_report(engine());
        EXPECT_TRUE(results[0] == results[1]);
    }
}

// Span modes choose pixels by the destination's mask byte (stripes of 0
// and 255 here); with a transparent target the mask byte moves too.
TEST_F(DropStoreTest, DropSpanModesAndTheTransparentTarget) {
    struct Case {
        const char* name;
        uint8_t mode, transparent;
        int untouched_mask; // -1: none
    };
    const Case cases[] = {
        {"mode 1, opaque target", 1, 0, -1},
        {"mode 1, transparent target", 1, 1, -1},
        {"mode 2 leaves mask 0", 2, 0, 0},
        {"mode 3 leaves mask 255", 3, 0, 255},
    };
    Picture::canvas* c = Target();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Paint(c, Rect{0, 0, 720, 720}, 9);
        for (int y = 150; y < 250; ++y)
            for (int x = 150; x < 250; ++x)
                SetPixel(c, x, y, (PixelAt(c, x, y) & 0xFFFFFF) | ((x / 7) % 2 ? 0xFF000000u : 0u));
        const Image before = Read(c);
        state.span_mode = k.mode;
        state.transparent_target = k.transparent;
        c->undo_suspended = true;
        drop_store(g_engine_stroke(), dab, Point{200, 200}, nullptr, c, &state);
        c->undo_suspended = false;
        const Image after = Read(c);
        Rect r;
        get_pen_rect(dab, Point{200, 200}, &r);
        int moved = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint32_t now = after[size_t(y)][size_t(x)], was = before[size_t(y)][size_t(x)];
                if (!k.transparent) {
                    ASSERT_EQ(now >> 24, was >> 24);
                }
                if (k.untouched_mask >= 0 && int(was >> 24) == k.untouched_mask) {
                    ASSERT_EQ(now, was);
                }
                if (Coverage(r, x, y) >= 235 && k.mode == 1) {
                    const uint32_t from = before[size_t(y)][size_t(x - 5)];
                    ASSERT_EQ(now, k.transparent ? from : ((was & 0xFF000000u) | (from & 0xFFFFFF)));
                }
                moved += now != was;
            }
        EXPECT_GT(moved, 100);
    }
}

// The depth twin moves the depth plane and saves it into the entry's depth
// plane, never the colour plane.
TEST_F(DropStoreTest, DropDepthMovesTheDepthPlane) {
    Picture::canvas* c = Target();
    ASSERT_TRUE(Picture::picture_database::new_database(c->depth_db, c, c->width, c->height, 0,
                                               RIP::tile_data_pixels, true, 0, 0));
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 720; ++x) {
            const uint32_t d = uint32_t(x * 3 + y);
            ASSERT_TRUE(tile_store::put_row(c->depth_db.get(), y, x, 1, &d));
        }
    const Image before = Read(c, c->depth_db.get());
    const auto colour = Rows(c);
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    ASSERT_NE(e->plane3_db.get(), nullptr);
    drop_depth_store(g_engine_stroke(), dab, Point{240, 240}, nullptr, c, &state);
    Picture::done_with_undo();
    EXPECT_EQ(engine().report.stored, 1u);
    const Image after = Read(c, c->depth_db.get());
    Rect r;
    get_pen_rect(dab, Point{240, 240}, &r);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const unsigned cov = Coverage(r, x, y);
            if (cov == 0) {
                ASSERT_EQ(after[size_t(y)][size_t(x)], before[size_t(y)][size_t(x)]);
            }
            if (cov >= 235) {
                ASSERT_EQ(after[size_t(y)][size_t(x)], before[size_t(y)][size_t(x - 5)]);
            }
        }
    EXPECT_TRUE(tile_store::cell_saved(e->plane3_db.get(), 0, 0));
    EXPECT_FALSE(tile_store::cell_saved(e->undo_db.get(), 0, 0));
    EXPECT_EQ(Rows(c), colour);
}

TEST_F(DropStoreTest, MovingDabsThatCannotBeStoredAreCountedAndChangeNothing) {
    Picture::canvas* c = Target();
    Paint(c, Rect{0, 0, 720, 720}, 5);
    const auto before = Rows(c);
    struct Case {
        const char* name;
        Brush::store_proc store;
        void (*arrange)(DropStoreTest&);
        void (*restore)(DropStoreTest&);
        uint32_t Brush::store_report::*counter;
    };
    const Case cases[] = {
        {"no direction yet", Brush::drop_store,
         [](DropStoreTest& t) { t.motion.direction = Brush::kNoStrokeDirection; },
         [](DropStoreTest& t) { t.motion.direction = 0; }, &Brush::store_report::no_direction},
        {"comb without a direction", Brush::comb_store,
         [](DropStoreTest& t) { t.motion.direction = Brush::kNoStrokeDirection; },
         [](DropStoreTest& t) { t.motion.direction = 0; }, &Brush::store_report::no_direction},
        {"no clone source", Brush::clone_comb_store, [](DropStoreTest&) {}, [](DropStoreTest&) {},
         &Brush::store_report::no_clone_source},
        {"scratch buffer smaller than the dab", Brush::drop_store,
         [](DropStoreTest& t) {
             t.saved_height = Brush::pen_set().clone_buf_height;
             Brush::pen_set().clone_buf_height = int16_t(t.dab->height - 1);
         },
         [](DropStoreTest& t) { Brush::pen_set().clone_buf_height = t.saved_height; },
         &Brush::store_report::scratch_too_small},
        {"random without the paper grain", Brush::random_store,
         [](DropStoreTest&) { grain_testing::use_grain(nullptr); },
         [](DropStoreTest&) { grain_testing::use_grain(constant_grain); },
         &Brush::store_report::no_grain},
        {"grain drop without the paper grain", Brush::drop_store,
         [](DropStoreTest&) {
             grain_testing::use_grain(nullptr);
             active_brush().bdef.pen_type = 31;
         },
         [](DropStoreTest&) {
             grain_testing::use_grain(constant_grain);
             active_brush().bdef.pen_type = 0;
         },
         &Brush::store_report::no_grain},
        {"directional grain without a kernel", Brush::dirgrain_store, [](DropStoreTest&) {},
         [](DropStoreTest&) {}, &Brush::store_report::no_kernel},
        {"drop depth without a depth plane", Brush::drop_depth_store, [](DropStoreTest&) {},
         [](DropStoreTest&) {}, &Brush::store_report::no_depth},
    };
    ASSERT_GE(Brush::pen_set().clone_buf_height, dab->height);
    c->undo_suspended = true;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Brush::reset_store_report(engine());
        k.arrange(*this);
        k.store(g_engine_stroke(), dab, Point{200, 200}, nullptr, c, &state);
        k.restore(*this);
        EXPECT_EQ(engine().report.*k.counter, 1u);
        EXPECT_EQ(engine().report.stored, 0u);
    }
    // Wholly outside, and no target.
    Brush::reset_store_report(engine());
    for (auto* store :
         {Brush::drop_store, Brush::random_store, Brush::comb_store, Brush::dirgrain_store})
        store(g_engine_stroke(), dab, Point{-100, 300}, nullptr, c, &state);
    EXPECT_EQ(engine().report.outside, 4u);
    drop_store(g_engine_stroke(), dab, Point{200, 200}, nullptr, nullptr, &state);
    EXPECT_EQ(engine().report.no_target, 1u);
    c->undo_suspended = false;
    // Undo on with no entry open: the tiles cannot be saved, so nothing is
    // written.
    Brush::reset_store_report(engine());
    drop_store(g_engine_stroke(), dab, Point{200, 200}, nullptr, c, &state);
    EXPECT_EQ(engine().report.tiles_unsaved, 1u);
    EXPECT_EQ(engine().report.stored, 0u);
    // Without brush buffers.
    Brush::deallocate_brush_buffers(engine());
    c->undo_suspended = true;
    for (auto* store : {Brush::drop_store, Brush::random_store, Brush::dirgrain_store})
        store(g_engine_stroke(), dab, Point{200, 200}, nullptr, c, &state);
    c->undo_suspended = false;
    EXPECT_EQ(engine().report.no_clone_buffer, 3u);
    EXPECT_EQ(Rows(c), before);
}

// Noise per pixel from the program-wide generator seeded for the dab: a
// grain of 192 under full coverage brightens, coverage 0 in the dab's rows
// still jitters; mask bytes and rows outside the dab stay.
TEST_F(DropStoreTest, RandomStoreAddsGrainShapedNoiseFromTheDabsSeed) {
    Picture::canvas* c = Target(0x40808080u);
    g_grain_value = 192;
    state.grain = 0x20000;
    motion.seed_value = 777;
    c->undo_suspended = true;
    const Point at = {240, 230};
    random_store(g_engine_stroke(), dab, at, nullptr, c, &state);
    EXPECT_EQ(engine().report.stored, 1u);
    Rect r;
    get_pen_rect(dab, at, &r);
    // The same noise, worked out pixel by pixel in row order.
    int s = 777;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            s = Utility::random_step(s);
            const int a = int(Coverage(r, x, y));
            const int e = (a * 64 + (s & 0x1FF) - 256) >> 8;
            const int d = int16_t((int64_t(e) * 0x20000 + ((s & 0x0FFFF000) >> 12) - 32768) >> 16);
            const uint32_t v = uint32_t(std::clamp(0x80 + d, 0, 255));
            ASSERT_EQ(PixelAt(c, x, y), 0x40000000u | v << 16 | v << 8 | v) << x << "," << y;
        }
    for (int x = r.left; x < r.right; ++x) {
        EXPECT_EQ(PixelAt(c, x, r.top - 1), 0x40808080u);
        EXPECT_EQ(PixelAt(c, x, r.bottom), 0x40808080u);
    }
    // A full-coverage pixel is brightened by about a quarter of 64 x 2.
    EXPECT_GT(PixelAt(c, 240, 230) & 0xFF, 0x80u + 20);
    c->undo_suspended = false;
}

// Comb in mode 1: a uniform area of 128 keeps 128; on a uniform 100 a
// pixel of coverage 0 in the dab's rows becomes 2 x 100 - 128, while a
// fully covered one at full opacity mixes back to its own colour.
TEST_F(DropStoreTest, CombAveragesAcrossTheStroke) {
    struct Case {
        uint32_t fill;
        uint16_t opacity;
        uint32_t uncovered, covered;
    };
    const Case cases[] = {
        {0x00808080u, 0, 0x00808080u, 0x00808080u},
        {0x00808080u, 257, 0x00808080u, 0x00808080u},
        {0x30646464u, 257, 0x30484848u, 0x30646464u},
        {0x30646464u, 0, 0x30484848u, 0x30484848u},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.fill << " " << k.opacity);
        Picture::canvas* c = Target(k.fill);
        state.opacity_scale_257 = k.opacity;
        c->undo_suspended = true;
        const Point at = {240, 240};
        comb_store(g_engine_stroke(), dab, at, nullptr, c, &state);
        EXPECT_EQ(engine().report.stored, 1u);
        Brush::reset_store_report(engine());
        Rect r;
        get_pen_rect(dab, at, &r);
        EXPECT_EQ(PixelAt(c, r.left, r.top), k.uncovered); // a corner: coverage 0
        EXPECT_EQ(PixelAt(c, 240, 240), k.covered);
        EXPECT_EQ(PixelAt(c, r.left, r.top - 1), k.fill);
        EXPECT_EQ(PixelAt(c, r.right, r.top), k.fill);
    }
}

// Clone comb combs the clone source into the target and mixes toward the
// source under full coverage.
TEST_F(DropStoreTest, CloneCombCombsTheSourceIntoTheTarget) {
    Picture::canvas* source = Document(480, 480, 0x00A0A0A0u);
    Picture::canvas* c = Target(0x20606060u);
    clone_host.source = source;
    state.opacity_scale_257 = 257;
    c->undo_suspended = true;
    const Point at = {240, 240};
    clone_comb_store(g_engine_stroke(), dab, at, nullptr, c, &state);
    EXPECT_EQ(engine().report.stored, 1u);
    Rect r;
    get_pen_rect(dab, at, &r);
    // ((0xA0 + 0xA0 + 0x60 + 2) / 3) x 2 - 128 = 0x96 at coverage 0.
    EXPECT_EQ(PixelAt(c, r.left, r.top), 0x20969696u);
    EXPECT_EQ(PixelAt(c, 240, 240), 0x20A0A0A0u);
    EXPECT_EQ(PixelAt(c, r.left - 1, r.top), 0x20606060u);
    c->undo_suspended = false;
}

TEST(DirectionalGrainKernelTest, WeightsFollowTheDirectionAndAmount) {
    struct Case {
        float direction, amount;
        int16_t weights[9];
    };
    const Case cases[] = {
        {0.0f, 1.0f, {-2731, 0, 2731, -2731, 0, 2731, -2731, 0, 2731}},
        {0.0f, 0.0f, {0, 0, 0, 0, 16384, 0, 0, 0, 0}},
        {0.0f, 0.5f, {-1365, 0, 1365, -1365, 8192, 1365, -1365, 0, 1365}},
    };
    for (const Case& k : cases) {
        Brush::build_grain_direction_kernel(engine(), k.direction, k.amount);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(engine().grain_direction.kernel[i], k.weights[i]) << k.amount << " " << i;
        EXPECT_EQ(engine().grain_direction.direction, k.direction);
        EXPECT_EQ(engine().grain_direction.amount, k.amount);
    }
    // A quarter turn: the outer weights sum to zero and the vertical
    // neighbours carry them.
    Brush::build_grain_direction_kernel(engine(), 1.5707964f, 1.0f);
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        if (i != 4) sum += engine().grain_direction.kernel[i];
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(engine().grain_direction.kernel[3], 0);
    EXPECT_GT(engine().grain_direction.kernel[7], 2000);
}

struct GrainMessage {
    int h, v, count;
    int pen_offset;
    unsigned grain0;
};
std::vector<GrainMessage> g_grain_messages;
const unsigned char* g_pen_bytes = nullptr;

// Writes the filtered grain into the blue byte where the dab covers.
void grain_into_blue(Brush::VectorBrushMessage* m, Brush::brush_state_record*) {
    EXPECT_EQ(m->flags & 0x8000, 0x8000);
    g_grain_messages.push_back({m->h, m->v, m->count, int(m->mask - g_pen_bytes), m->grain[0]});
    auto* dest = static_cast<uint32_t*>(m->dst);
    for (int i = 0; i < m->count; ++i)
        if (m->mask[i] != 0) dest[i] = (dest[i] & 0xFFFFFF00u) | m->grain[i];
}

// The directional-grain store works on the dab clipped to the picture, with
// the grain filtered by the kernel of the stroke's direction and pressure;
// the kernel is rebuilt only when either changes.
TEST_F(DropStoreTest, DirectionalGrainPaintsTheClippedRectangleThroughTheFilteredGrain) {
    Picture::canvas* c = Target(0x00FFFFFFu);
    g_grain_value = 100;
    engine().stroke.binding.span = grain_into_blue;
    g_pen_bytes = reinterpret_cast<const unsigned char*>(dab) + sizeof(Brush::pen_header);
    g_grain_messages.clear();
    c->undo_suspended = true;
    // Pressure 0: the centre weight alone, 100 + 128.
    motion.pressure = 0;
    const Point at = {5, 700};
    dirgrain_store(g_engine_stroke(), dab, at, nullptr, c, &state);
    EXPECT_EQ(engine().report.stored, 1u);
    Rect r;
    get_pen_rect(dab, at, &r);
    const int rows = r.bottom - 0, cols = 720 - r.left;
    ASSERT_EQ(int(g_grain_messages.size()), rows);
    for (int y = 0; y < rows; ++y) {
        EXPECT_EQ(g_grain_messages[size_t(y)].v, y);
        EXPECT_EQ(g_grain_messages[size_t(y)].h, r.left);
        EXPECT_EQ(g_grain_messages[size_t(y)].count, cols);
        EXPECT_EQ(g_grain_messages[size_t(y)].pen_offset, (y - r.top) * dab->width);
        EXPECT_EQ(g_grain_messages[size_t(y)].grain0, 228u);
    }
    for (int y = 0; y < rows; ++y)
        for (int x = r.left; x < 720; ++x)
            ASSERT_EQ(PixelAt(c, x, y), Coverage(r, x, y) ? 0x00FFFFE4u : 0x00FFFFFFu) << x << "," << y;
    // Full pressure on a uniform grain: the outer weights cancel, 128.
    motion.pressure = 0x10000;
    g_grain_messages.clear();
    dirgrain_store(g_engine_stroke(), dab, Point{300, 300}, nullptr, c, &state);
    ASSERT_FALSE(g_grain_messages.empty());
    EXPECT_EQ(g_grain_messages[0].grain0, 128u);
    EXPECT_EQ(PixelAt(c, 300, 300), 0x00FFFF80u);
    // The same direction and pressure reuse the installed kernel.
    engine().grain_direction.kernel[4] = 16384;
    dirgrain_store(g_engine_stroke(), dab, Point{300, 300}, nullptr, c, &state);
    EXPECT_EQ(engine().grain_direction.kernel[4], 16384);
    motion.pressure = 0x8000;
    dirgrain_store(g_engine_stroke(), dab, Point{300, 300}, nullptr, c, &state);
    EXPECT_EQ(engine().grain_direction.kernel[4], 8192);
    EXPECT_EQ(engine().grain_direction.amount, 0.5f);
    c->undo_suspended = false;
}

// A paint surface that reads as the tile store does and refuses, or
// serves, every write, counting the rows asked of it.
class DirgrainWriteSurface : public Picture::IPaintSurface {
public:
    Picture::pixel_status read_row(RIP::IPictureDatabase* plane, int row, int column, int count, uint32_t* dst) override {
        ++reads;
        return Picture::IPaintSurface::read_row(plane, row, column, count, dst);
    }
    Picture::pixel_status write_row(RIP::IPictureDatabase* plane, int row, int column, int count,
                           const uint32_t* src) override {
        ++writes;
        if (!refuse) return Picture::IPaintSurface::write_row(plane, row, column, count, src);
        note_failure(Picture::pixel_status::unwritable);
        return Picture::pixel_status::unwritable;
    }
    bool refuse = false;
    int reads = 0, writes = 0;
};

// The directional-grain store reads and writes its rectangle through the
// paint surface: a refused write is a lost write for the stroke, reported as
// unwritable and not as unreadable, and the dab is not counted as stored.
TEST_F(DropStoreTest, DirectionalGrainGoesThroughThePaintSurfaceAndCountsRefusedWrites) {
    Picture::canvas* c = Target(0x00FFFFFFu);
    engine().stroke.binding.span = grain_into_blue;
    g_pen_bytes = reinterpret_cast<const unsigned char*>(dab) + sizeof(Brush::pen_header);
    c->undo_suspended = true;
    Rect r;
    get_pen_rect(dab, Point{300, 300}, &r);
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "refused" : "served");
        Brush::reset_store_report(engine());
        g_grain_messages.clear();
        DirgrainWriteSurface surface;
        surface.refuse = refuse;
        orvella_test::ScopedSlot<Picture::PaintSurface> slot(&surface);
        surface.begin_stroke();
        dirgrain_store(g_engine_stroke(), dab, Point{300, 300}, nullptr, c, &state);
        EXPECT_GE(surface.reads, r.bottom - r.top);
        EXPECT_GE(surface.writes, 1);
        EXPECT_EQ(engine().report.unreadable, 0u);
        EXPECT_EQ(engine().report.unwritable, refuse ? 1u : 0u);
        EXPECT_EQ(engine().report.stored, refuse ? 0u : 1u);
        EXPECT_EQ(surface.stroke_losses().failed_writes > 0, refuse);
        EXPECT_EQ(surface.stroke_losses().failed_reads, 0u);
    }
    c->undo_suspended = false;
}

} // namespace drop_store_tests
