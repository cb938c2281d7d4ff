// The brush suite plug-in brushes call: its slot table, the procedure
// switches, the span walker, the wrap-around tour, the grain and clone
// offsets, the brush parameter record and the stroke its slots are bound to.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <omp.h>

#include "brush/engine/aa_pen.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_suite.h"
#include "brush/engine/cbrush.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/color_variability.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/store_procs.h"
#include "brush/engine/stroke_dynamics.h"
#include "picture/picture.h"
#include "support/engine_reset.h"
#include "utility/random.h"

#include "support/current_brush.h"
#include <gtest/gtest.h>

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Fixture for the whole suite. The engine, the host registrations, the dynamics context, the host
// variables and the clone jitter clock outlive a single test, so they are put back both before and
// after it. A test may therefore write to engine(), active_brush() and g_host_standins and leave
// the values there; what it registers elsewhere or puts in other globals it takes out itself.
class BrushSuiteTest : public ::testing::Test {
protected:
    // The order matters: the engine is reset first and the kernel and tile procedure are read
    // afterwards, so saved_vector and saved_tile hold the values of a freshly reset engine and not
    // what an earlier test left in the binding.
    void SetUp() override {
        orvella_test::ResetEngineAndBrush();
        Brush::clear_engine_hosts();
        Brush::glbDynamics = Brush::BrushDynamicsContext{};
        Brush::g_host_standins = Brush::host_variables{};
        saved_vector = engine().stroke.binding.span;
        saved_tile = engine().stroke.binding.tile;
        engine().clone_jitter_clock = Brush::CloneJitterClock{};
    }
    // Mirrors SetUp. The saved kernel and tile procedure go back into the binding before the
    // reset, so the reset does not start from a test's own procedure.
    void TearDown() override {
        engine().stroke.binding.span = saved_vector;
        engine().stroke.binding.tile = saved_tile;
        orvella_test::ResetEngineAndBrush();
        Brush::clear_engine_hosts();
        Brush::glbDynamics = Brush::BrushDynamicsContext{};
        Brush::g_host_standins = Brush::host_variables{};
        engine().clone_jitter_clock = Brush::CloneJitterClock{};
    }
    Brush::vector_proc saved_vector = nullptr;
    Brush::tile_proc saved_tile = nullptr;
};

// Two kernels with empty bodies. The tests never look at what they do; they compare their
// addresses to see which engine or which call a kernel came from, so the two must stay separate
// functions.
void kernel_a(Brush::VectorBrushMessage*, Brush::brush_state_record*) {}
void kernel_b(Brush::VectorBrushMessage*, Brush::brush_state_record*) {}
// A recognisable non-null value for the three slots that belong to the host. The test compares the
// address before and after the init and does not call it.
void host_entry() {}

// The table is zeroed before the init, so an engine slot the init skips is still null afterwards,
// and the three host slots are filled beforehand, so an init that overwrites them shows as a
// changed address. After that the same table is used to set and read procedures and to measure a
// pen.
TEST_F(BrushSuiteTest, InitFillsEveryEngineSlotAndLeavesTheHostsOwn) {
    Brush::AIBrushSuite suite;
    std::memset(&suite, 0, sizeof suite);
    suite.add_brush = host_entry;
    suite.track = host_entry;
    suite.xqzSetBrushEnables = host_entry;
    BrushEngine_xqzBrushInit(&suite);
    // The table is copied into an array of untyped pointers so that the slots can be checked by
    // number although their types differ. This holds as long as the leading 34 entries are
    // pointer-sized and have no gaps.
    void* slots[34];
    std::memcpy(slots, &suite, sizeof slots);
    for (int i = 0; i < 34; ++i) EXPECT_NE(slots[i], nullptr) << "slot " << i;
    EXPECT_EQ(suite.add_brush, host_entry);
    EXPECT_EQ(suite.track, host_entry);
    EXPECT_EQ(suite.xqzSetBrushEnables, host_entry);
    // Slots in their fixed order.
    EXPECT_EQ(offsetof(Brush::AIBrushSuite, get_pen_rect), 11 * sizeof(void*));
    // The position of a slot is a contract with plug-ins, which find a procedure by its place in
    // the table. Inserting or moving a member ahead of one of these shifts it and breaks the
    // check, even when every slot is still filled.
    EXPECT_EQ(offsetof(Brush::AIBrushSuite, for_all_pen_spans), 20 * sizeof(void*));
    EXPECT_EQ(offsetof(Brush::AIBrushSuite, enumerate_pattern_symmetries_fixed),
              28 * sizeof(void*));
    // Index 33 is the last of the 34 slots copied above, so this also ties the length of that copy
    // to the layout of the table.
    EXPECT_EQ(offsetof(Brush::AIBrushSuite, xqzSetPictureUpdateProc), 33 * sizeof(void*));

    // Reads and writes through the table reach the engine's slots.
    Brush::color_modify_proc colour = [](Brush::BrushCMPMessage, Brush::BrushTrackingState*,
                                         uint32_t*) { return true; };
    // A suite setter answers 0 when it succeeds. The context holds a pointer to the colour slot,
    // not the procedure itself, which is why the next check looks through it.
    EXPECT_EQ(suite.set_color_modify_proc(colour), 0);
    EXPECT_EQ(*engine_context().colormodifyproc, colour);
    // The engine's own procedures reach a plug-in through doors that read no
    // more than the plug-in's shorter state; setting a door back installs
    // the procedure itself.
    *engine_context().colormodifyproc = Brush::jitter_hsvcolor;
    // The colour procedure is reached through the engine context, while the location procedure is
    // a plain variable of the Brush namespace. The two are set up and cleared separately for that
    // reason.
    Brush::locmodifyproc = Brush::jitter_location;
    Brush::color_modify_proc colour_door = nullptr;
    Brush::suite_location_proc location_door = nullptr;
    EXPECT_EQ(suite.get_color_modify_proc(&colour_door), 0);
    EXPECT_EQ(suite.get_loc_modify_proc(&location_door), 0);
    ASSERT_NE(colour_door, nullptr);
    ASSERT_NE(location_door, nullptr);
    EXPECT_NE(colour_door, Brush::jitter_hsvcolor);
    Utility::BrushSavePnt point;
    const Brush::BrushTrackingState leading{&point, 0, 0, 0};
    // The buffer ends exactly where the brush field would begin, so it holds point and the other
    // leading fields and nothing more. A door that read brush or a later field would read past the
    // allocation, which a full BrushTrackingState would hide.
    std::vector<unsigned char> plugin_state(offsetof(Brush::BrushTrackingState, brush));
    std::memcpy(plugin_state.data(), &leading, plugin_state.size());
    auto* shorter = reinterpret_cast<Brush::BrushTrackingState*>(plugin_state.data());
    uint32_t hsv = 0x00FFFF00u;
    EXPECT_FALSE(colour_door(Brush::kCMPModify, shorter, &hsv));
    // Positions are 16.16 fixed point, so 5 << 16 is 5 pixels with no fraction. The procedure
    // works on the array in place; here the horizontal value has to come back as it went in.
    int32_t position[2] = {5 << 16, 7 << 16};
    location_door(position, shorter);
    EXPECT_EQ(position[0], 5 << 16);
    // The setter has to recognise its own door. If it stored the door instead, the slot would no
    // longer hold the standard procedure, and a plug-in that merely saves and restores the slot
    // would change the engine's state.
    EXPECT_EQ(suite.set_color_modify_proc(colour_door), 0);
    EXPECT_EQ(suite.set_loc_modify_proc(location_door), 0);
    EXPECT_EQ(*engine_context().colormodifyproc, Brush::jitter_hsvcolor);
    EXPECT_EQ(Brush::locmodifyproc, Brush::jitter_location);
    *engine_context().colormodifyproc = nullptr;
    // This variable is not among those the fixture resets by name, so the test clears it itself.
    Brush::locmodifyproc = nullptr;
    Brush::suite_end_proc end = [] {};
    // The three general procedures are set together, and null is accepted for those not given. The
    // getter likewise takes null for results the caller does not want, as the first two arguments
    // of the call below show.
    EXPECT_EQ(suite.set_general_procs(nullptr, nullptr, end), 0);
    Brush::suite_end_proc got = nullptr;
    EXPECT_EQ(suite.get_general_procs(nullptr, nullptr, &got), 0);
    EXPECT_EQ(got, end);
    EXPECT_EQ(suite.set_general_procs(nullptr, nullptr, nullptr), 0);
    // The header reads rows, columns, then the hot spot's row and column. With the hot spot at v
    // 10, h 20 the top is 10 - 1 = 9 and the left 20 - 2 = 18; adding 4 rows and 6 columns gives
    // bottom 13 and right 24, both exclusive.
    Brush::pen_header pen{4, 6, 1, 2};
    Rect r;
    EXPECT_EQ(suite.get_pen_rect(&pen, Point{10, 20}, &r), 0);
    EXPECT_EQ(r.top, 9);
    EXPECT_EQ(r.left, 18);
    EXPECT_EQ(r.bottom, 13);
    EXPECT_EQ(r.right, 24);
}

// One call to set_vector_proc sets three things: the store and tile procedures, which follow from
// the type, and the kernel, which is handed in. After the table come the cases where just some of
// them change. Those build on what the step before left in the binding, so their order counts.
TEST_F(BrushSuiteTest, SetVectorProcSwitchesStoreAndTileByType) {
    struct Case {
        int type;
        Brush::store_proc store;
        Brush::tile_proc tile;
    };
    // The store procedure depends on the family (pen, clone, wet, mask), and the tile procedure
    // also on whether grain is used. So the regular and the grain row of a family share a store
    // and differ in their tile.
    const Case cases[] = {
        {Brush::kProcPenRegular, Brush::pen_store, Brush::regular_tile},
        {Brush::kProcPenGrain, Brush::pen_store, Brush::grain_tile},
        {Brush::kProcCloneRegular, Brush::clone_store, Brush::regular_clone_tile},
        {Brush::kProcCloneGrain, Brush::clone_store, Brush::grain_clone_tile},
        {Brush::kProcWetGrain, Brush::wet_store, Brush::grain_wet_tile},
        {Brush::kProcMaskRegular, Brush::pen_mask_store, Brush::regular_mask_tile},
        {Brush::kProcMaskGrain, Brush::pen_mask_store, Brush::grain_mask_tile},
    };
    for (const Case& c : cases) {
        // The kernel is cleared before each row; otherwise kernel_a left by the previous row would
        // satisfy the check even if this call had not set it.
        engine().stroke.binding.span = nullptr;
        EXPECT_EQ(set_vector_proc(Brush::ActiveBrushOwner::get().engine().stroke.binding, kernel_a,
                                  c.type),
                  0)
            << c.type;
        EXPECT_EQ(engine().stroke.binding.store, c.store) << c.type;
        EXPECT_EQ(engine().stroke.binding.tile, c.tile) << c.type;
        EXPECT_EQ(engine().stroke.binding.span, kernel_a) << c.type;
    }
    // Type 8 keeps the procedures and changes the kernel.
    EXPECT_EQ(set_vector_proc(Brush::ActiveBrushOwner::get().engine().stroke.binding, kernel_b,
                              Brush::kProcKeep),
              0);
    // The store is still the one from the last row of the table. A row added after the
    // kProcMaskGrain one changes what is expected here and after the unknown type.
    EXPECT_EQ(engine().stroke.binding.store, Brush::pen_mask_store);
    EXPECT_EQ(engine().stroke.binding.span, kernel_b);
    // An unknown type changes nothing.
    EXPECT_EQ(set_vector_proc(Brush::ActiveBrushOwner::get().engine().stroke.binding, kernel_a, 9),
              Brush::kSuiteErrorParam);
    EXPECT_EQ(engine().stroke.binding.store, Brush::pen_mask_store);
    EXPECT_EQ(engine().stroke.binding.tile, Brush::grain_mask_tile);
    EXPECT_EQ(engine().stroke.binding.span, kernel_b);
    // A null kernel: the procedures switch, the kernel stays.
    EXPECT_EQ(set_vector_proc(Brush::ActiveBrushOwner::get().engine().stroke.binding, nullptr,
                              Brush::kProcCloneRegular),
              Brush::kSuiteErrorParam);
    // The same error code as for an unknown type, but not the same effect: here store and tile
    // have already switched to the clone pair. A caller cannot take kSuiteErrorParam to mean that
    // the binding is untouched.
    EXPECT_EQ(engine().stroke.binding.store, Brush::clone_store);
    EXPECT_EQ(engine().stroke.binding.tile, Brush::regular_clone_tile);
    EXPECT_EQ(engine().stroke.binding.span, kernel_b);
}

// A 5 x 4 dab whose coverage byte names its row and column.
struct test_dab {
    Brush::pen_header header{5, 4, 2, 1};
    // The walker is given the address of the header alone and finds the coverage right behind it,
    // so this array has to follow the header directly. Rows are 4 bytes apart, the header's column
    // count. Row 2, column 1 holds 2 * 16 + 1 = 33, so a byte tells where it was read.
    uint8_t bytes[20];
    test_dab() {
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 4; ++c) bytes[r * 4 + c] = uint8_t(r * 16 + c);
    }
};

// Collects what the walker's callbacks were told. In a parallel walk the threads share one record,
// so the callbacks take the lock before they touch it. The rectangles and the corner keep the last
// call's values, while rects counts the calls.
struct walk_record {
    std::mutex lock;
    int rects = 0;
    Rect clipped{}, local{};
    Point corner{};
    std::vector<int> rows;
    std::vector<std::vector<int>> spans; // row, first column, count, first byte
    std::set<int> threads;
    int thread_data_calls = 0;
};

// First callback of a walk. The clipped rectangle is in picture coordinates, the local one in the
// dab's own, and the corner is where the dab's row 0, column 0 falls in the picture.
void record_rect(Rect* clipped, Rect* local, Point corner, short, short, void* td) {
    auto* w = static_cast<walk_record*>(td);
    std::lock_guard<std::mutex> hold(w->lock);
    ++w->rects;
    w->clipped = *clipped;
    w->local = *local;
    w->corner = corner;
}
// Called for a row before its span is known to exist, so a row can be recorded without a span. The
// OpenMP thread number is 0 outside a parallel region, so a serial walk leaves a single entry in
// threads.
void record_row(short row, void* td) {
    auto* w = static_cast<walk_record*>(td);
    std::lock_guard<std::mutex> hold(w->lock);
    w->rows.push_back(row);
    w->threads.insert(omp_get_thread_num());
}
// Keeps the first coverage byte, which shows whether the pointer was moved to the first visible
// column or left at the start of the row. Reading it needs a span of at least one byte.
void record_span(uint8_t* coverage, short count, short first, short row, void* td) {
    auto* w = static_cast<walk_record*>(td);
    std::lock_guard<std::mutex> hold(w->lock);
    w->spans.push_back({row, first, count, coverage[0]});
}
// Hands back the pointer it was given, so every thread goes on with the same record, and counts
// how often it was asked. A real caller could return separate data per thread here.
void* record_thread_data(void* data) {
    auto* w = static_cast<walk_record*>(data);
    std::lock_guard<std::mutex> hold(w->lock);
    ++w->thread_data_calls;
    return data;
}

// Rows and columns are given to the callbacks in the dab's coordinates. The dab's corner is at v
// 8, h 19, so a clip starting at v 9, h 20 starts at local row 1, column 1. That leaves rows 1 to
// 4 with 3 columns each, and the first byte of the first span is 1 * 16 + 1 = 17.
TEST_F(BrushSuiteTest, SpanWalkerHandsTheClippedRowsOfTheDab) {
    test_dab dab;
    // The dab's hot spot at (v 10, h 20): rows 8..12, columns 19..22.
    Rect clip{9, 20, 100, 100};
    walk_record w;
    EXPECT_EQ(suite_for_all_pen_spans(active_brush().bdef, &dab.header, Point{10, 20}, &clip, &w,
                                      record_rect, record_row, record_span, nullptr),
              0);
    EXPECT_EQ(w.rects, 1);
    EXPECT_EQ(w.clipped.top, 9);
    EXPECT_EQ(w.clipped.left, 20);
    EXPECT_EQ(w.local.top, 1);
    EXPECT_EQ(w.local.left, 1);
    EXPECT_EQ(w.corner.v, 8);
    EXPECT_EQ(w.corner.h, 19);
    // The rows are compared in the order they arrived, without sorting, which holds for a walk on
    // one thread. The threaded test below has to sort them first.
    EXPECT_EQ(w.rows, (std::vector<int>{1, 2, 3, 4}));
    // Stops the test when the count is wrong, because the loop below indexes four spans.
    ASSERT_EQ(w.spans.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.spans[size_t(i)], (std::vector<int>{i + 1, 1, 3, (i + 1) * 16 + 1}));

    // A dab wholly above the clip: the rectangle once, no rows.
    walk_record above;
    // The dab covers rows 8 to 12 and the clip starts at row 50. The rectangle callback is still
    // called, so it must cope with an empty rectangle, one whose local top is not above its
    // bottom.
    Rect low{50, 0, 60, 100};
    suite_for_all_pen_spans(active_brush().bdef, &dab.header, Point{10, 20}, &low, &above,
                            record_rect, record_row, record_span, nullptr);
    EXPECT_EQ(above.rects, 1);
    EXPECT_GE(above.local.top, above.local.bottom);
    EXPECT_TRUE(above.rows.empty());
    EXPECT_TRUE(above.spans.empty());
    // Rows that share no column with the clip hand no span.
    walk_record beside;
    // Columns 50 to 59 against the dab's 19 to 22, while the rows do overlap. All five rows are
    // announced all the same, so a row callback must not count on a span to follow. The call also
    // shows that the rectangle callback may be null.
    Rect right{0, 50, 100, 60};
    suite_for_all_pen_spans(active_brush().bdef, &dab.header, Point{10, 20}, &right, &beside,
                            nullptr, record_row, record_span, nullptr);
    EXPECT_EQ(beside.rows.size(), 5u);
    EXPECT_TRUE(beside.spans.empty());
}

// Threads are used when the brush allows several cores and its dab type permits it; either one
// alone can keep the walk on a single thread. The rows and spans handed out have to be the same 64
// in all cases.
TEST_F(BrushSuiteTest, SpanWalkerSharesRowsAmongThreadsOnlyWhenAllowed) {
    // A tall dab so that every thread gets rows.
    std::vector<uint8_t> block(sizeof(Brush::pen_header) + 64 * 2, 1);
    // A header followed by 64 rows of 2 coverage bytes in one block, the layout the walker
    // expects. The header is written over the front of the block and leaves the coverage bytes at
    // 1.
    auto* pen = reinterpret_cast<Brush::pen_header*>(block.data());
    *pen = Brush::pen_header{64, 2, 0, 0};
    Rect clip{0, 0, 100, 100};
    struct Case {
        bool multicore;
        int dab_type;
        bool parallel;
    };
    // On a machine or setting with a single thread the first case cannot run in parallel, so it
    // expects the serial result there.
    const int threads = omp_get_max_threads();
    const Case cases[] = {{true, 0, threads > 1}, {true, 2, false}, {false, 0, false}};
    for (const Case& c : cases) {
        active_brush().bdef.use_multicore = c.multicore;
        active_brush().bdef.dab_type = c.dab_type;
        walk_record w;
        Brush::suite_for_all_pen_spans(active_brush().bdef, pen, Point{0, 0}, &clip, &w,
                                       record_rect, record_row, record_span, record_thread_data);
        // Threads record their rows in whatever order they get to the lock. After sorting, 64
        // entries equal to 0 to 63 prove that no row was left out and none was handed out twice.
        std::vector<int> rows = w.rows;
        std::sort(rows.begin(), rows.end());
        ASSERT_EQ(rows.size(), 64u);
        for (int r = 0; r < 64; ++r) EXPECT_EQ(rows[size_t(r)], r);
        EXPECT_EQ(w.spans.size(), 64u);
        // Each thread asks for its own data and sees the rectangle once.
        EXPECT_EQ(w.thread_data_calls, w.rects);
        if (c.parallel) {
            // The whole team asks for data, even a thread that might end up with few rows. With 4
            // threads that is 4 data calls and 4 rectangle calls.
            EXPECT_EQ(w.thread_data_calls, threads);
        } else {
            EXPECT_EQ(w.thread_data_calls, 1) << c.dab_type;
            EXPECT_EQ(w.threads.size(), 1u);
        }
    }
}

// One stop of the tour: h and v from the integer point, x and y from the whole part of the
// fixed-point position, so the test can see that both moved together.
struct visit {
    int h, v, x, y;
};

// The tour begins with the point itself and then goes round the eight neighbouring tiles. With
// kind 2, going one tile down also moves 10 to the right, the pattern shift; with kind 3, going
// one tile right also moves 10 down. A picture that is no pattern, or a kind such as 7, gets the
// single visit.
TEST_F(BrushSuiteTest, PatternSymmetriesTourTheNeighbouringTiles) {
    Picture::picture p;
    p.width = 100;
    p.height = 50;
    p.pattern_shift = 10;
    struct Case {
        bool pattern;
        int kind;
        std::vector<std::pair<int, int>> offsets; // (h, v)
    };
    const Case cases[] = {
        {false, 1, {{0, 0}}},
        {true, 1, {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {-100, 50}, {-100, 0}, {-100, -50}, {0, -50}, {100, -50}}},
        {true, 2, {{0, 0}, {100, 0}, {110, 50}, {10, 50}, {-90, 50}, {-100, 0}, {-110, -50}, {-10, -50}, {90, -50}}},
        {true, 3, {{0, 0}, {0, 50}, {100, 60}, {100, 10}, {100, -40}, {0, -50}, {-100, -60}, {-100, -10}, {-100, 40}}},
        {true, 7, {{0, 0}}},
    };
    for (const Case& c : cases) {
        p.is_pattern = c.pattern;
        p.pattern_type = int16_t(c.kind);
        std::vector<visit> seen;
        // The low bits 5 and 7 are a fraction of a pixel. They make the check after the tour
        // exact: a position that was rounded on the way would come back without them.
        int position[2] = {(30 << 16) + 5, (40 << 16) + 7};
        enumerate_pattern_symmetries(Brush::ActiveBrushOwner::get().engine().context, &p,
                                     Point{40, 30}, position, &seen,
                                     [](void*, Point at, int* pos, void* data) {
                                         // The shift rounds down, so tiles left of or above the
                                         // picture compare correctly too: h 30 - 100 gives -70,
                                         // and a position of -70 plus a small fraction still reads
                                         // as -70.
                                         static_cast<std::vector<visit>*>(data)->push_back(
                                             {at.h, at.v, pos[0] >> 16, pos[1] >> 16});
                                     });
        ASSERT_EQ(seen.size(), c.offsets.size()) << c.kind;
        for (size_t i = 0; i < seen.size(); ++i) {
            // The order of the visits is checked as well as their places. For kind 2 the third
            // visit is at h 30 + 110 = 140 and v 40 + 50 = 90.
            EXPECT_EQ(seen[i].h, 30 + c.offsets[i].first) << c.kind << " visit " << i;
            EXPECT_EQ(seen[i].v, 40 + c.offsets[i].second) << c.kind << " visit " << i;
            EXPECT_EQ(seen[i].x, seen[i].h) << c.kind;
            EXPECT_EQ(seen[i].y, seen[i].v) << c.kind;
        }
        // The caller's position must read the same after the tour, fraction included, because the
        // caller goes on using it.
        EXPECT_EQ(position[0], (30 << 16) + 5);
        EXPECT_EQ(position[1], (40 << 16) + 7);
        int count = 0;
        // This form takes only the fixed-point position and has to make the same number of visits.
        enumerate_pattern_symmetries_fixed(
            Brush::ActiveBrushOwner::get().engine().context, &p, position, &count,
            [](void*, int*, void* data) { ++*static_cast<int*>(data); });
        EXPECT_EQ(count, int(c.offsets.size()));
    }
    p.is_pattern = false;
}

// Without the behaviour flag the offsets are the paper's origin, exactly. With bit 2 set they are
// drawn anew by each call, from 0 up to but not including the paper's size, columns for x and rows
// for y.
TEST_F(BrushSuiteTest, GrainOffsetsAreTheOriginOrRandomInsideThePaper) {
    Brush::g_host_standins.grain_cols = 128;
    Brush::g_host_standins.grain_rows = 64;
    Brush::g_host_standins.grain_col_org = 7;
    Brush::g_host_standins.grain_row_org = 9;
    update_grain_offsets(Brush::ActiveBrushOwner::get().engine().context, active_brush().bdef);
    EXPECT_EQ(Brush::g_host_standins.grain_x_offset, 7);
    EXPECT_EQ(Brush::g_host_standins.grain_y_offset, 9);
    active_brush().bdef.behavior_flags = 1 << 2;
    std::set<int> xs;
    for (int i = 0; i < 50; ++i) {
        update_grain_offsets(Brush::ActiveBrushOwner::get().engine().context, active_brush().bdef);
        EXPECT_GE(Brush::g_host_standins.grain_x_offset, 0);
        EXPECT_LT(Brush::g_host_standins.grain_x_offset, 128);
        EXPECT_GE(Brush::g_host_standins.grain_y_offset, 0);
        EXPECT_LT(Brush::g_host_standins.grain_y_offset, 64);
        xs.insert(Brush::g_host_standins.grain_x_offset);
    }
    // More than 10 different values in 50 draws from 128 columns. The bound is loose so that the
    // test does not depend on a particular random sequence, yet it fails if the offset sticks at
    // one value.
    EXPECT_GT(xs.size(), 10u);
}

// The callback object below is of a local class, which cannot use the test's local variables, so
// it reports through these two globals. The test zeroes the count before it relies on it.
Point g_dest_point{};
int g_dest_points = 0;

// One call has two jobs: settling a clone whose source was set but whose destination was not, and
// moving the clone offset at random. The last argument says whether the call is made for a dab;
// the waiting clone is settled without it, the jitter needs it. The steps share the host variables
// and the jitter clock, so they depend on each other.
TEST_F(BrushSuiteTest, CloneOffsetsSettleAWaitingCloneAndJitterAtMostOncePerThreshold) {
    // A waiting clone with no clone type is cleared.
    Brush::g_host_standins.clone_awaiting = true;
    Brush::g_host_standins.clone_delta_h = Brush::g_host_standins.master_clone_delta_h = 5;
    Brush::g_host_standins.clone_cnt = 1;
    update_clone_offsets(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef, Point{3, 4},
                         false);
    EXPECT_FALSE(Brush::g_host_standins.clone_awaiting);
    EXPECT_EQ(Brush::g_host_standins.clone_delta_h, 0);
    EXPECT_EQ(Brush::g_host_standins.master_clone_delta_h, 0);
    EXPECT_EQ(Brush::g_host_standins.clone_cnt, 0);
    // With a clone type, the first source point takes its destination.
    Brush::g_host_standins.clone_awaiting = true;
    Brush::g_host_standins.clone_cnt = 1;
    active_brush().bdef.clone_type = 1;
    g_dest_points = 0;
    struct DestinationPoints : Brush::IEngineCloneHost {
        void add_clone_dest_cp(Point p) override {
            g_dest_point = p;
            ++g_dest_points;
        }
    } destinations;
    Brush::EngineCloneHost::set(&destinations);
    update_clone_offsets(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef, Point{3, 4},
                         false);
    EXPECT_EQ(g_dest_points, 1);
    // Point lists v first, so Point{3, 4} arrives as h 4 and v 3.
    EXPECT_EQ(g_dest_point.h, 4);
    EXPECT_EQ(g_dest_point.v, 3);

    // Jitter around the master offset, within half the amount either way.
    Brush::g_host_standins.clone_awaiting = false;
    active_brush().bdef.clone_jitter_amount = 20;
    active_brush().bdef.clone_jitter_time_threshold = 30000;
    Brush::g_host_standins.master_clone_delta_h = 100;
    Brush::g_host_standins.master_clone_delta_v = -100;
    // Starting a stroke at 500 lets its first dab jitter without waiting for the threshold, which
    // at 30000 would otherwise not be reached.
    engine().clone_jitter_clock.begin_stroke(500);
    update_clone_offsets(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef, Point{0, 0},
                         true);
    EXPECT_TRUE(engine().clone_jitter_clock.jittered());
    EXPECT_EQ(engine().clone_jitter_clock.last_jitter_time(), 500u);
    const int h1 = Brush::g_host_standins.clone_delta_h, v1 = Brush::g_host_standins.clone_delta_v;
    // An amount of 20 allows 10 either way, lower end included and upper end not: h runs from 90
    // to 109 around 100, and v from -110 to -91 around -100.
    EXPECT_GE(h1, 90);
    EXPECT_LT(h1, 110);
    EXPECT_GE(v1, -110);
    EXPECT_LT(v1, -90);
    // Within the threshold nothing changes; not per dab nothing changes.
    Brush::g_host_standins.clone_delta_h = 0;
    // The offset was just set to 0, which lies outside 90 to 109, so a fresh jitter would show.
    // The first call is for a dab but no time has passed; the second is not for a dab at all.
    update_clone_offsets(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef, Point{0, 0},
                         true);
    update_clone_offsets(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef, Point{0, 0},
                         false);
    EXPECT_EQ(Brush::g_host_standins.clone_delta_h, 0);
    // Once the threshold has passed it jitters again; with several clone
    // points the jitter is the offset itself.
    active_brush().bdef.clone_jitter_time_threshold = 10;
    // 511 - 500 = 11 ticks, just over the threshold of 10. The time has to move by more than the
    // threshold, not merely reach it.
    engine().clone_jitter_clock.at_point(511);
    // With more than one clone point the master offset of 100 is not added, so the result lies
    // between -10 and 9.
    Brush::g_host_standins.clone_max = 2;
    update_clone_offsets(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef, Point{0, 0},
                         true);
    EXPECT_GE(Brush::g_host_standins.clone_delta_h, -10);
    EXPECT_LT(Brush::g_host_standins.clone_delta_h, 10);
    EXPECT_EQ(engine().clone_jitter_clock.last_jitter_time(), 511u);
}

// The clone jitter keeps the stroke's own time: the same points give the
// same offsets at the same dabs however slowly they are painted, and a new
// stroke jitters at its first dab.
TEST_F(BrushSuiteTest, CloneJitterFollowsTheStrokesTimeNotTheClock) {
    // An amount of 40 gives offsets between -20 and 19 when the master offset is left out, as it
    // is with a clone_max of 2. That is far from 9999, the mark used below for an offset that was
    // not touched.
    active_brush().bdef.clone_jitter_amount = 40;
    active_brush().bdef.clone_jitter_time_threshold = 1;
    Brush::g_host_standins.clone_max = 2;
    // Two dabs per point; the points' time stamps in ticks.
    const int32_t times[] = {1000, 1001, 1003, 1003, 1010};
    // Paints the same stroke with a chosen pause after each dab and returns the offsets in dab
    // order. It starts the random stream and the stroke over, so two runs differ in nothing but
    // the real time they take.
    const auto paint = [&](int pause_ms) {
        // Reseeding makes the draws of both runs identical. A jitter too many or too few in one of
        // them would shift the later draws, and the lists would differ from there on.
        Utility::seed = 77; // the program-wide stream FixRand draws from
        Utility::random_going = true;
        std::vector<std::pair<int, int>> offsets;
        engine().clone_jitter_clock.begin_stroke(times[0]);
        for (int32_t t : times) {
            engine().clone_jitter_clock.at_point(t);
            for (int dab = 0; dab < 2; ++dab) {
                // The mark is written before each dab, so a 9999 that comes back means this dab
                // did not jitter, and an offset from an earlier dab cannot be mistaken for a new
                // one.
                Brush::g_host_standins.clone_delta_h = Brush::g_host_standins.clone_delta_v = 9999;
                update_clone_offsets(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef,
                                     Point{0, 0}, true);
                offsets.emplace_back(Brush::g_host_standins.clone_delta_h,
                                     Brush::g_host_standins.clone_delta_v);
                if (pause_ms) std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
            }
        }
        return offsets;
    };
    const auto quick = paint(0);
    const auto slow = paint(20); // more than a tick between dabs
    EXPECT_EQ(quick, slow);
    // New offsets at the first dab, and where the time moved on by more
    // than the threshold: 1000, 1003 and 1010; none at 1001 (one tick on).
    const bool jittered[] = {true, false, false, false, true, false, false, false, true, false};
    // Two entries belong to each point, so index 4 is the first dab at 1003. The second dab of a
    // point and the repeated 1003 at index 6 see no time pass since the last jitter and keep the
    // mark.
    for (size_t i = 0; i < quick.size(); ++i)
        EXPECT_EQ(quick[i].first != 9999, jittered[i]) << "dab " << i;
}

// Plug-ins read this record by byte offset, so its layout is fixed. The test checks the offsets
// first and then how the brush's float settings are turned into the record's integers.
TEST_F(BrushSuiteTest, BrushParamsLayOutTheBrushByByte) {
    struct Offset {
        size_t got, expected;
    };
    // Fields follow one another without alignment padding: radius_log starts at 26, not a multiple
    // of 4, and clone_flags at the odd offset 41. Changing the size of a field moves every field
    // behind it.
    const Offset offsets[] = {
        {offsetof(Brush::BrushParams, grain), 12},
        {offsetof(Brush::BrushParams, draw_mode), 16},
        {offsetof(Brush::BrushParams, opacity), 18},
        {offsetof(Brush::BrushParams, random_clone), 24},
        {offsetof(Brush::BrushParams, radius_log), 26},
        {offsetof(Brush::BrushParams, profile), 38},
        {offsetof(Brush::BrushParams, clone_flags), 41},
        {offsetof(Brush::BrushParams, behavior_flags), 66},
        {offsetof(Brush::BrushParams, animators), 92},
        {offsetof(Brush::BrushParams, clone_jitter_amount), 104},
        {offsetof(Brush::BrushParams, resat_kept), 110},
        {offsetof(Brush::BrushParams, bleed), 112},
        {offsetof(Brush::BrushParams, wet_fringe), 116},
        {offsetof(Brush::BrushParams, turn), 132},
        {offsetof(Brush::BrushParams, stroke_type), 136},
    };
    for (const Offset& o : offsets) EXPECT_EQ(o.got, o.expected);

    struct Case {
        float resat, bleed;
        uint16_t resat_kept, bleed_word;
    };
    // resat_kept holds the complement of resat: 0.25 gives 0.75 * 65536 = 49152. The bleed word is
    // taken directly: 0.5 * 65536 = 32768. Both are limited to 0 to 0xFFFF, so 1.0 gives 65535
    // instead of wrapping to 0, and settings outside 0 to 1 stop at the ends.
    const Case cases[] = {
        {1.0f, 1.0f, 0, 0xFFFF},
        {0.0f, 0.0f, 0xFFFF, 0},
        {0.25f, 0.5f, 49152, 32768},
        {-1.0f, 2.0f, 0xFFFF, 0xFFFF},
    };
    for (const Case& c : cases) {
        active_brush().bdef.resat = c.resat;
        active_brush().bdef.bleed = c.bleed;
        Brush::BrushParams p;
        EXPECT_EQ(xqzGetBrushParams(active_brush(), &p), 0);
        EXPECT_EQ(p.resat_kept, c.resat_kept) << c.resat;
        EXPECT_EQ(p.bleed, c.bleed_word) << c.bleed;
    }
    // radius_log is stored as 16.16 fixed point: 1.5 * 65536 = 0x18000.
    active_brush().bdef.radius_log = 1.5f;
    // The record has 16 bits for these flags, so the brush's 0x12345 arrives as 0x2345 and a flag
    // above bit 15 does not reach a plug-in.
    active_brush().bdef.behavior_flags = 0x12345;
    active_brush().bdef.stroke_type = 3;
    active_brush().BSR.cur_color = 0x00ABCDEF;
    active_brush().bdef.resat_animator = Brush::kAnimatorPressure;
    Brush::BrushParams p;
    xqzGetBrushParams(active_brush(), &p);
    EXPECT_EQ(int32_t(p.radius_log), 0x18000); // a copy: the field is not aligned
    EXPECT_EQ(p.behavior_flags, 0x2345);
    EXPECT_EQ(p.stroke_type, 3);
    EXPECT_EQ(p.cur_color, 0x00ABCDEFu);
    // The animators are an array in the record and separate fields in the brush; the resat
    // animator has index 7.
    EXPECT_EQ(p.animators[7], Brush::kAnimatorPressure);
}

TEST_F(BrushSuiteTest, BrushBuffersOutsideTheThreadSlotsAnswerNull) {
    Brush::AIBrushSuite suite{};
    BrushEngine_xqzBrushInit(&suite);
    // The pointers start out non-null, so a null afterwards was written by the call. A caller that
    // ignores the slot range still gets an answer it can test.
    uint32_t* clone = reinterpret_cast<uint32_t*>(1);
    uint32_t* composite = reinterpret_cast<uint32_t*>(1);
    short h = 0, w = 0, cw = 0;
    suite.get_brush_buffers(&clone, &h, &w, &composite, &cw,
                            short(Brush::g_brush_buffers().threads + 3));
    EXPECT_EQ(clone, nullptr);
    EXPECT_EQ(composite, nullptr);
    suite.get_brush_buffers(&clone, &h, &w, &composite, &cw, -1);
    EXPECT_EQ(clone, nullptr);
}

// Takes the tour through the installed stroke dynamics instead of calling the suite's function
// directly. An ordinary pattern has to give the point itself and its eight neighbours, nine
// visits, each with a fixed-point position that matches its point.
TEST_F(BrushSuiteTest, TheStrokeRoadStoresEveryWrapAroundCopy) {
    // Setting the dynamics returns the one in place before, which is put back at the end so that
    // other tests find it again.
    Brush::IStrokeDynamics* const saved = Brush::StrokeDynamics::set(nullptr);
    install_stroke_dynamics(Brush::ActiveBrushOwner::get().engine());
    Picture::picture p;
    p.width = 100;
    p.height = 50;
    p.is_pattern = true;
    p.pattern_type = 1;
    // The visitor is passed as a plain function pointer, so its lambda cannot capture anything. A
    // static variable can be used without a capture and leads it to the local list.
    static std::vector<Point>* g_points = nullptr;
    std::vector<Point> points;
    g_points = &points;
    int32_t position[2] = {10 << 16, 20 << 16};
    Brush::StrokeDynamics::get().enumerate_pattern_symmetries(
        g_engine_stroke(), &p, Point{20, 10}, position, 0, nullptr,
        [](Brush::stroke_context&, Picture::picture*, Point at, int32_t* pos, int16_t, Brush::pen_header*) {
            EXPECT_EQ(pos[0] >> 16, at.h);
            g_points->push_back(at);
        });
    EXPECT_EQ(points.size(), 9u);
    EXPECT_EQ(position[0], 10 << 16);
    g_points = nullptr;
    Brush::StrokeDynamics::set(saved);
    // The registered procedures are not part of what the fixture resets by name. Null is
    // registered under these names so that nothing installed here answers in a later test.
    for (const char* name :
         {"jitter_hsvcolor", "jitter_rgbcolor", "jitter_gradient", "jitter_color_set", "gradation_color"})
        Brush::register_color_proc(name, nullptr);
    Brush::register_location_proc("jitter_location", nullptr);
    p.is_pattern = false;
}

// A plug-in's tracking state holds the leading fields only: the suite's
// fractions move the suite's engine (with nothing bound, the stand-in the
// tests' owner answers), whatever lies past those fields.
TEST_F(BrushSuiteTest, FractionsMoveTheSuitesEngineNotOneThePluginsStateSeemsToName) {
    Brush::AIBrushSuite suite;
    std::memset(&suite, 0, sizeof suite);
    BrushEngine_xqzBrushInit(&suite);
    // The setting is made on the brush of the suite's engine before the second engine is built.
    engine().stroke.painting->bdef.velocity_bias = 1.0f;
    // A second engine that the tracking state points to. If the suite followed state.stroke, this
    // engine's last_velocity would move instead of the fixture engine's.
    auto other = std::make_unique<Brush::brush_engine>(active_brush());
    Utility::BrushSavePnt point{};
    Brush::BrushTrackingState state;
    state.point = &point;
    state.velocity = 0x8000;
    state.stroke = &other->stroke;
    // Puts last_velocity at its starting value of 0x10000, so the expected fraction below does not
    // depend on earlier calls.
    suite.animation_start();
    // The state asks for 0x8000, but the fraction moves there gradually: the first call comes back
    // 1024 below the start, 65536 - 1024 = 64512. The engine keeps that value as the start of its
    // next step, which is what the following check reads.
    EXPECT_EQ(suite.get_animation_fraction(Brush::kAnimatorVelocity, false, 0.0f,
                                           Brush::kAnglePlain, &state, Brush::kControllerOpacity),
              0x10000 - 1024);
    EXPECT_EQ(engine().last_velocity, 0x10000 - 1024);
    EXPECT_EQ(other->last_velocity, 0x10000);
    suite.animation_start();
    EXPECT_EQ(engine().last_velocity, 0x10000);
}

// What a plug-in's stroke procedure reads through the suite while it runs.
struct suite_reading {
    Brush::vector_proc span = nullptr;
    int32_t radius_log = 0;
    short buffer_height = 0;
    const Brush::brush_engine* colour_engine = nullptr;
};
// Stroke and colour procedures are plain function pointers with no argument for caller data, so
// the table they call and the place where they leave their findings have to be globals.
Brush::AIBrushSuite g_plugin_suite;
suite_reading g_reading;

// Does what a plug-in would do inside its procedure: asks the table for the kernel, the brush
// parameters and the buffers of thread slot 0. It names no engine, so the answers show which one
// is bound at that moment.
void read_through_suite() {
    g_plugin_suite.get_vector_proc(&g_reading.span);
    Brush::BrushParams params;
    g_plugin_suite.xqzGetBrushParams(&params);
    g_reading.radius_log = params.radius_log;
    uint32_t *clone = nullptr, *composite = nullptr;
    short width = 0, composite_width = 0;
    g_plugin_suite.get_brush_buffers(&clone, &g_reading.buffer_height, &width, &composite,
                                     &composite_width, 0);
    // A colour procedure handed no state answers for the same engine.
    g_reading.colour_engine = &Brush::state_engine(nullptr);
}

// Each of a stroke's point calls, and a single dab, binds its stroke for the
// suite: a plug-in's procedure called by a stroke of an engine that is not
// the owner's reads
// that stroke's binding, brush and buffers; after the call, and before it,
// the suite answers the engine's stand-in.
TEST_F(BrushSuiteTest, APluginsStrokeProceduresWorkWithTheStrokeThatCallsThem) {
    BrushEngine_xqzBrushInit(&g_plugin_suite);
    engine().stroke.binding.span = kernel_a;
    // Declared before the engine built over it, so it is destroyed after that engine.
    Brush::ActiveBrush others_brush;
    others_brush.bdef.radius_log = 2.5f;
    auto other = std::make_unique<Brush::brush_engine>(others_brush);
    other->stroke.binding.span = kernel_b;
    // An unusual height that serves purely as a mark; the buffers themselves are not touched.
    other->pens.clone_buf_height = 17;
    Brush::stroke_context& stroke = other->stroke;
    Utility::BrushSavePnt first{}, next{};
    next.x = 5 << 16;
    Brush::StrokeParams params;
    Brush::StructuredCloneParams clone;
    // Each row puts read_through_suite where its call will find it and then makes the call. The
    // rows run in this order on one stroke, so the next point follows a first point and the end
    // follows both.
    const struct {
        const char* call;
        void (*install)(Brush::stroke_context&);
        void (*paint)(Brush::stroke_context&, Utility::BrushSavePnt*, Utility::BrushSavePnt*,
                      Brush::StrokeParams&, Brush::StructuredCloneParams&);
    } calls[] = {
        {"first point",
         [](Brush::stroke_context& s) {
             s.plugin.first_point = [](Picture::picture*, Brush::BrushTrackingState*) {
                 read_through_suite();
             };
         },
         [](Brush::stroke_context& s, Utility::BrushSavePnt* a, Utility::BrushSavePnt*,
            Brush::StrokeParams& sp, Brush::StructuredCloneParams& c) {
             BrushEngine_brush_first_point(s, a, sp, c, false, 0, nullptr, 0.0, nullptr);
         }},
        {"next point",
         [](Brush::stroke_context& s) {
             s.plugin.next_point = [](Brush::BrushTrackingState*) { read_through_suite(); };
         },
         [](Brush::stroke_context& s, Utility::BrushSavePnt*, Utility::BrushSavePnt* b,
            Brush::StrokeParams& sp, Brush::StructuredCloneParams& c) {
             BrushEngine_brush_next_point(s, b, sp, c, false, 0, nullptr, 0.0, nullptr);
         }},
        {"end", [](Brush::stroke_context& s) { s.plugin.end = [] { read_through_suite(); }; },
         [](Brush::stroke_context& s, Utility::BrushSavePnt*, Utility::BrushSavePnt*,
            Brush::StrokeParams&,
            Brush::StructuredCloneParams&) { BrushEngine_brush_draw_end(s, 0); }},
        // A plug-in's colour procedure, asked by a single dab painted on its own.
        {"single dab",
         [](Brush::stroke_context& s) {
             *s.host.colormodifyproc = [](Brush::BrushCMPMessage, Brush::BrushTrackingState*,
                                          uint32_t*) {
                 read_through_suite();
                 // Answers no, so the dab's colour is left alone; what counts is that the
                 // procedure was called.
                 return false;
             };
         },
         [](Brush::stroke_context& s, Utility::BrushSavePnt* a, Utility::BrushSavePnt*,
            Brush::StrokeParams&, Brush::StructuredCloneParams& c) {
             int32_t position[2] = {a->x, a->y};
             Rect touched;
             dab_of_paint(s, position, &touched, 0x10000, 0, 0x10000, 0x10000, 0, 0, 0, false, c);
         }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.call);
        // Cleared for each row, so that a call which never reaches its procedure leaves the
        // defaults behind and fails, instead of passing on the previous row's values.
        g_reading = suite_reading{};
        // Takes out the procedures of the previous row. It does not reach the host's colour slot
        // used by the single dab, so a row placed after that one would still run with that colour
        // procedure installed.
        stroke.plugin = {};
        c.install(stroke);
        c.paint(stroke, &first, &next, params, clone);
        EXPECT_EQ(g_reading.span, kernel_b);
        // 2.5 * 65536 = 0x28000, the radius of the painting engine's brush.
        EXPECT_EQ(g_reading.radius_log, 0x28000);
        EXPECT_EQ(g_reading.buffer_height, 17);
        EXPECT_EQ(g_reading.colour_engine, other.get());
        // Read outside any stroke call, the kernel has to be the fixture engine's again. A binding
        // left in place would answer kernel_b here.
        Brush::vector_proc after = nullptr;
        g_plugin_suite.get_vector_proc(&after);
        EXPECT_EQ(after, kernel_a);
    }
    stroke.plugin = {};
}

// What a colour procedure saw when the colour itself was asked of it (the
// last of its calls).
struct colour_asked {
    int calls = 0;
    const Brush::BrushTrackingState* state = nullptr;
    const Brush::brush_engine* bound = nullptr;
};
// One record for each of the two procedures made from the template below, so the test can tell
// which of them was asked.
colour_asked g_standard_asked, g_plugin_asked;
// A colour procedure gets no caller data, so the record is a template argument. That gives two
// functions with the same behaviour, different addresses and separate records.
template <colour_asked& Asked>
bool colour_reader(Brush::BrushCMPMessage message, Brush::BrushTrackingState* state, uint32_t*) {
    ++Asked.calls;
    Asked.state = state;
    Asked.bound = &Brush::suite_engine();
    // Says yes when asked whether it is active and no to everything else, and never writes the
    // colour. Since the fields are overwritten on each call, they describe the last one.
    return message == Brush::kCMPIsActive;
}

// A colour asked outside a stroke of an engine that is not the owner's: the
// engine's standard procedure (the variability type's, as registered) reads
// the state that names the brush, unbound; a plug-in's procedure installed
// in the slot stays the one asked, gets no state it could not read where the
// state only names a brush and the state itself where a stroke tracked it,
// and runs with that engine (or that stroke) bound for the suite.
TEST_F(BrushSuiteTest, AColourAskedOfAPluginsProcedureBindsItsEngineAndAStandardOneReadsTheState) {
    // Makes the recording procedure the standard one under this name. Without it the procedure in
    // the first row would count as a plug-in's, because what is standard is decided by the
    // registration.
    Brush::register_color_proc("jitter_hsvcolor", colour_reader<g_standard_asked>);
    // Two brushes, so that the brush named by the state is not the one the engine was built over.
    // Both have variability type 0, so the same standard procedure applies whichever is looked at.
    Brush::ActiveBrush owners, painting;
    owners.bdef.color_variability_type = 0;
    painting.bdef.color_variability_type = 0;
    auto other = std::make_unique<Brush::brush_engine>(owners);
    Brush::brush_engine& standin = Brush::headless_engine();
    Brush::BrushTrackingState named = Brush::brush_only_state(*other, painting);
    // The state of a point tracked by a stroke: stroke, brush and engine all belong to the second
    // engine. The other state is built from an engine and a brush without a tracked point.
    Brush::BrushTrackingState tracked;
    tracked.stroke = &other->stroke;
    tracked.brush = other->stroke.painting;
    tracked.engine = other.get();
    // The columns are the procedure in the slot, the state handed in, the record that must have
    // been written, whether the procedure is given that state or null, and the engine the suite
    // answers during the call. In the first row that is the headless engine, because a standard
    // procedure is called without a binding.
    const struct {
        const char* what;
        Brush::color_modify_proc installed;
        Brush::BrushTrackingState* state;
        const colour_asked* asked;
        bool stateSeen;
        const Brush::brush_engine* bound;
    } cases[] = {
        {"the standard procedure, the brush named", colour_reader<g_standard_asked>, &named, &g_standard_asked, true,
         &standin},
        {"a plug-in's, the brush named", colour_reader<g_plugin_asked>, &named, &g_plugin_asked, false, other.get()},
        {"a plug-in's, a tracked point", colour_reader<g_plugin_asked>, &tracked, &g_plugin_asked, true, other.get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both records are cleared, since the checks also require that the procedure not in the
        // slot was never asked.
        g_standard_asked = colour_asked{};
        g_plugin_asked = colour_asked{};
        *other->context.colormodifyproc = c.installed;
        (void)Brush::GetRandomHSVColor(0x00102030u, c.state);
        EXPECT_GT(c.asked->calls, 0) << "the procedure in the slot is asked";
        EXPECT_EQ((c.asked == &g_plugin_asked ? g_standard_asked : g_plugin_asked).calls, 0);
        EXPECT_EQ(c.asked->state, c.stateSeen ? c.state : nullptr);
        EXPECT_EQ(c.asked->bound, c.bound);
        EXPECT_EQ(&Brush::suite_engine(), &standin) << "the binding ends with the call";
    }
    *other->context.colormodifyproc = nullptr;
    // The registration is shared by all engines, so it has to be taken out here.
    Brush::register_color_proc("jitter_hsvcolor", nullptr);
}

// With nothing bound the suite and the colour procedures answer the engine's
// headless stand-in, never a registered owner's engine; bindings nest, and
// each puts back the one before it.
TEST_F(BrushSuiteTest, WithNothingBoundTheSuiteAnswersTheStandInAndBindingsNest) {
    BrushEngine_xqzBrushInit(&g_plugin_suite);
    Brush::brush_engine& standin = Brush::headless_engine();
    standin.stroke.binding.span = kernel_a;
    // An owner with an engine of its own, registered below. Its kernel differs from the headless
    // engine's, so a suite that asked the owner would answer kernel_b where kernel_a is expected.
    const auto owner = std::make_unique<OwnEngineOwner>();
    owner->own_engine.stroke.binding.span = kernel_b;
    // Returns the owner registered before, which is put back at the end. The new owner is
    // destroyed with this test and must not stay registered.
    Brush::IActiveBrushOwner* const before = Brush::ActiveBrushOwner::set(owner.get());
    const auto answered = [] {
        Brush::vector_proc span = nullptr;
        g_plugin_suite.get_vector_proc(&span);
        return span;
    };
    EXPECT_EQ(answered(), kernel_a);
    EXPECT_EQ(&Brush::state_engine(nullptr), &standin);
    EXPECT_EQ(&Brush::suite_engine(), &standin);
    {
        // A binding lasts as long as its object, so the braces set the order: the inner one ends
        // first and uncovers the outer one. It can be made from an engine, as here, or from a
        // stroke, as the inner one is.
        const Brush::SuiteBinding outer(owner->own_engine);
        EXPECT_EQ(answered(), kernel_b);
        {
            // Binds the headless engine explicitly over the owner's. Its end must bring back the
            // owner's engine, not the unbound state, which would answer kernel_a as well.
            const Brush::SuiteBinding inner(standin.stroke);
            EXPECT_EQ(answered(), kernel_a);
            EXPECT_EQ(&Brush::state_engine(nullptr), &standin);
        }
        EXPECT_EQ(answered(), kernel_b);
        EXPECT_EQ(&Brush::state_engine(nullptr), &owner->own_engine);
    }
    EXPECT_EQ(answered(), kernel_a);
    Brush::ActiveBrushOwner::set(before);
}

// The chosen brush's hand serves the plug-in host on the engine over the
// chosen brush, never the stand-in's: the suite bound to it for one call,
// a plug-in brush's stroke procedures removed, whether a clone source is
// there and whether its strokes store into the wet layer.
TEST_F(BrushSuiteTest, TheChosenBrushsHandServesThePluginHostOnItsEngine) {
    const auto owner = std::make_unique<OwnEngineOwner>();
    Brush::brush_engine& own = owner->own_engine;
    // The owner is registered before anything is asked of the hand, so the chosen brush is the one
    // of the new owner's engine.
    Brush::IActiveBrushOwner* const before = Brush::ActiveBrushOwner::set(owner.get());
    Brush::IChosenBrush& hand = Brush::ChosenBrush::get();

    const Brush::brush_engine* bound = nullptr;
    // The callback runs before the call returns, so it may write to a local variable by reference,
    // and the result can be read on the next line.
    hand.call_with_suite_bound([&bound] { bound = &Brush::suite_engine(); });
    EXPECT_EQ(bound, &own);
    EXPECT_EQ(&Brush::suite_engine(), &Brush::headless_engine()) << "the binding ends with the call";

    // Both engines get an end procedure, so the checks show that the hand removes the one on its
    // own engine and leaves the other.
    own.stroke.plugin.end = [] {};
    Brush::headless_engine().stroke.plugin.end = [] {};
    hand.drop_plugin_procs();
    EXPECT_EQ(own.stroke.plugin.end, nullptr);
    EXPECT_NE(Brush::headless_engine().stroke.plugin.end, nullptr);
    // The headless engine is shared with other tests, and drop_plugin_procs rightly left its
    // procedure there, so it is removed by hand.
    Brush::headless_engine().stroke.plugin.end = nullptr;

    Picture::picture source;
    Picture::picture* own_source = nullptr;
    // The context holds the address of the source pointer, not the picture. The hand has to look
    // through it at each question: the answer changes when own_source is set, without the context
    // being touched.
    own.context.clone_source = &own_source;
    EXPECT_FALSE(hand.has_clone_source());
    own_source = &source;
    EXPECT_TRUE(hand.has_clone_source());

    // The answer follows the store procedure in the binding of the owner's engine. A binding with
    // no store procedure counts as not wet.
    own.stroke.binding.store = Brush::wet_store;
    EXPECT_TRUE(hand.stores_wet());
    own.stroke.binding.store = nullptr;
    EXPECT_FALSE(hand.stores_wet());
    Brush::ActiveBrushOwner::set(before);
}

} // namespace
