// The pen store's tile walks: tile ranges and their order, the database set
// of each store type, locking, preloading with undo saves, and the parallel
// walk over per-thread records.
#include <omp.h>

#include <atomic>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "brush/engine/brush_host.h"
#include "brush/engine/brush_state.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/pen_store.h"
#include "picture/paint_surface.h"
#include "picture/undo_fixture.h"
#include "rip/tile.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

// Answers the engine's questions about mask and undo from fields that a test sets directly, and
// logs each digital wet flag so that the calls and their order can be compared.
class StubBrushHost : public Brush::IBrushHost {
public:
    Brush::drawing_mask main_drawing_mask() override { return mask; }
    bool main_drawing_undo() override { return undo_on; }
    void set_digital_wet_flag(Picture::picture*, uint8_t flag) override { wet_flags.push_back(flag); }

    Brush::drawing_mask mask;
    bool undo_on = true;
    std::vector<int> wet_flags;
};

// What one call of a tile procedure saw.
struct Visit {
    int col, row, left, top, width, height;
    RIP::IPictureDatabase* database[4];
    bool had_tile[4];
    // Read while the procedure runs, because the lock state is different again once the walk has
    // returned.
    bool locked[4];
    RIP::ITile* tile[4]; // the store's tile behind each cell the walk held
};
// Filled by record_visit, a plain function that has no access to the fixture. Nothing guards it,
// so it is only for walks that run on one thread.
std::vector<Visit> g_visits;

// Copies the tile record's fields instead of keeping its address, so a visit stays readable after
// the walk. It also looks each tile up in the store by column and row, to check that the walk
// handed out the store's own pixels.
void record_visit(Brush::contextinfo*, Brush::tileinfo* info) {
    Visit v{info->col, info->row, info->left, info->top, info->width, info->height, {}, {}, {}, {}};
    for (int i = 0; i < 4; ++i) {
        v.database[i] = info->database[i];
        v.had_tile[i] = info->words[i] != nullptr;
        v.tile[i] = tile_store::resident_tile(info->database[i], info->col, info->row);
        v.locked[i] = tile_store::tile_locked(v.tile[i]);
        // The words handed to the procedure are that tile's.
        if (v.had_tile[i]) {
            EXPECT_EQ(info->words[i], tile_store::tile_pixels(v.tile[i]));
        }
    }
    g_visits.push_back(v);
}

// Adds the stub host and a log of visits to the undo fixture. Masks made directly through
// tile_store::create are listed in mMasks, because no picture owns them and TearDown has to
// dispose of them.
class PenStoreTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        Brush::BrushHost::set(&host);
        g_visits.clear();
    }
    void TearDown() override {
        Brush::BrushHost::set(nullptr);
        orvella_test::ResetEngineAndBrush();
        Brush::dispose_store_contexts(engine());
        Picture::main_drawing_picture = nullptr;
        Picture::main_drawing_buffer = nullptr;
        // One test points digital_wet at a local int. It is cleared before the base class tears
        // down, so the canvases do not go away holding that pointer.
        for (Picture::canvas* c : mCanvases) c->digital_wet = nullptr;
        for (RIP::IPictureDatabase* db : mMasks) tile_store::dispose(db);
        UndoTest::TearDown();
    }

    // Gives the picture every companion plane.
    static void AddPlanes(Picture::picture* p) {
        // The planes take the picture's own size, so one column and row names the same area in
        // every plane.
        for (Picture::picture_database* db : {&p->water_db, &p->depth_db, &p->wet_db, &p->marker_db})
            ASSERT_TRUE(Picture::picture_database::new_database(*db, p, p->width, p->height, 0,
                                                       RIP::tile_data_pixels, true, 0, 0) &&
                        db->valid());
    }

    // Walks one rectangle with the active variant and returns the tiles as (column, row) in the
    // order visited, so comparing the result checks order as well as coverage. The details of each
    // visit stay in g_visits until the next call.
    std::vector<std::pair<int, int>> Walk(Picture::picture* p, int16_t type, Rect r,
                                          Brush::brush_state_record* state = nullptr) {
        g_visits.clear();
        Brush::contextinfo ctx;
        ctx.picture = p;
        ctx.type = type;
        ctx.pen_rect = &r;
        ctx.brush = &active_brush().bdef;
        ctx.state = state;
        for_all_tiles_touching_rect(&ctx, record_visit);
        std::vector<std::pair<int, int>> order;
        for (const Visit& v : g_visits) order.emplace_back(v.col, v.row);
        return order;
    }

    StubBrushHost host;
    std::vector<RIP::IPictureDatabase*> mMasks;
};

using Tiles = std::vector<std::pair<int, int>>;

TEST_F(PenStoreTest, RectangleVisitsTheTilesItTouchesRowByRow) {
    struct Case {
        const char* name;
        Rect r; // top, left, bottom, right
        Tiles tiles;
    };
    // The edges follow C++ division, which truncates toward zero. With a right edge of -238, (-238
    // - 1) / 240 is 0 and tile 0 is still visited; with -239 it is -240 / 240 = -1 and nothing is.
    // A walk can therefore visit a tile that the rectangle does not overlap, and a procedure has
    // to clip for itself.
    const Case cases[] = {
        {"inside one tile", {10, 250, 20, 260}, {{1, 0}}},
        {"across a corner", {230, 470, 250, 490}, {{1, 0}, {2, 0}, {1, 1}, {2, 1}}},
        {"right edge 0", {10, -20, 20, 0}, {{0, 0}}},
        {"right edge -238", {10, -300, 20, -238}, {{0, 0}}},
        {"right edge -239", {10, -300, 20, -239}, {}},
        {"bottom edge -239", {-300, 10, -239, 20}, {}},
        {"left at the grid's width", {10, 720, 20, 800}, {}},
        {"top at the grid's height", {480, 10, 500, 20}, {}},
        {"clamped to the grid", {-500, -500, 5000, 5000},
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
    };
    // Document takes the height first, so this picture is 720 wide and 480 high: 3 columns by 2
    // rows of 240-pixel tiles. A left edge of 720 gives column 3 and a top of 480 gives row 2,
    // both just past the grid.
    Picture::canvas* c = Document(480, 720);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Walk(c, Brush::kStorePixels, k.r), k.tiles);
        for (const Visit& v : g_visits) {
            // left and top are the tile's origin in picture pixels, not the corner of the part
            // that the rectangle covers.
            EXPECT_EQ(v.left, v.col * 240);
            EXPECT_EQ(v.top, v.row * 240);
            EXPECT_EQ(v.width, 240);
            EXPECT_EQ(v.height, 240);
            EXPECT_EQ(v.database[0], c->pixel_db.get());
            EXPECT_TRUE(v.had_tile[0]);
        }
    }
}

TEST_F(PenStoreTest, WalkLocksEachTileOnlyWhileItsProcedureRuns) {
    Picture::canvas* c = Document(480, 480);
    AddPlanes(c);
    Rect r{100, 100, 300, 300};
    // The eraser type uses all four slots once the planes exist, so each visit checks four locks.
    // The rectangle crosses 240 in both directions and touches four tiles.
    Walk(c, Brush::kStoreEraser, r);
    ASSERT_EQ(g_visits.size(), 4u);
    for (const Visit& v : g_visits)
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(v.had_tile[i]);
            EXPECT_TRUE(v.locked[i]);
        }
    // The tiles belong to the store's pool, which outlives the walk.
    for (const Visit& v : g_visits)
        for (RIP::ITile* t : v.tile) EXPECT_FALSE(tile_store::tile_locked(t));
}

TEST_F(PenStoreTest, EachStoreTypeWalksItsDatabaseSet) {
    Picture::canvas* c = Document(480, 480);
    AddPlanes(c);
    Picture::main_drawing_picture = c;
    RIP::IPictureDatabase* channel = tile_store::create(480, 480, 0, RIP::tile_data_pixels, 0, 0);
    mMasks.push_back(channel);
    RIP::IPictureDatabase* P = c->pixel_db.get();
    RIP::IPictureDatabase* W = c->water_db.get();
    RIP::IPictureDatabase* D = c->depth_db.get();
    RIP::IPictureDatabase* E = c->wet_db.get();
    RIP::IPictureDatabase* M = c->marker_db.get();
    // Only the address matters: it makes digital_wet non-null, which is what the cases switch on
    // and off. There is no DigitalWet object behind it.
    int dw = 0;
    struct Case {
        const char* name;
        int16_t type;
        // -2 asks for an entry whose kind is -1, since -1 itself already means that there is no
        // entry.
        int mask_kind; // -1: no mask entry
        int pen, dab, stroke;
        bool has_digital_wet;
        // The position in the list counts, because procedures find a plane by its slot. The wet
        // plane is in slot 2 for a plain wet walk, in slot 3 for the eraser and for digital wet
        // pen 42, and in slot 0 for the wet layer.
        std::vector<RIP::IPictureDatabase*> set; // empty: nothing walked
        // The stride is the step from one sample to the next and the offset is where the first one
        // sits. Colour planes give 4 and 0. A mask walk with kind 0 or no entry gives 4 and 3, the
        // fourth byte of each pixel in the colour plane. A separate channel gives 1 and 0.
        int stride, offset;                 // -1: state left alone
        std::vector<int> wet_flags;
        // A channel tile reports 960 samples across, because its 240 words hold four one-byte
        // samples each.
        int width;
    };
    // An entry of kind 1 or 2 stops the pixel, wet and depth walks here, while a kind-0 entry does
    // not. Digital wet pens pass a mask unless the stroke type is 3, and the eraser and wet layer
    // walks take no notice of one. Pen 42 adds the wet plane and reports flag 1; pen 44 adds the
    // marker plane and reports flag 0.
    const Case cases[] = {
        {"pixels", Brush::kStorePixels, -1, 0, 0, 0, false, {P, 0, 0, 0}, 4, 0, {}, 240},
        {"pixels under a mask", Brush::kStorePixels, 1, 0, 0, 0, false, {}, -1, -1, {}, 240},
        {"pixels, kind-0 entry",
         Brush::kStorePixels,
         0,
         0,
         0,
         0,
         false,
         {P, 0, 0, 0},
         4,
         0,
         {},
         240},
        {"digital wet 44 ignores the mask",
         Brush::kStorePixels,
         1,
         44,
         0,
         0,
         true,
         {P, 0, 0, M},
         4,
         0,
         {0},
         240},
        {"digital wet 42", Brush::kStorePixels, -1, 42, 0, 0, true, {P, 0, 0, E}, 4, 0, {1}, 240},
        {"digital wet without its state",
         Brush::kStorePixels,
         -1,
         42,
         0,
         0,
         false,
         {P, 0, 0, 0},
         4,
         0,
         {},
         240},
        {"digital wet pen, stroke type 3",
         Brush::kStorePixels,
         1,
         42,
         0,
         3,
         true,
         {},
         -1,
         -1,
         {},
         240},
        {"wet", Brush::kStoreWet, -1, 0, 0, 0, false, {P, W, E, 0}, 4, 0, {}, 240},
        {"wet, depth pen, water dab",
         Brush::kStoreWet,
         -1,
         23,
         21,
         0,
         false,
         {P, D, W, 0},
         4,
         0,
         {},
         240},
        {"wet under a mask", Brush::kStoreWet, 2, 0, 0, 0, false, {}, -1, -1, {}, 240},
        {"mask kind 0", Brush::kStoreMask, 0, 0, 0, 0, false, {P, 0, 0, 0}, 4, 3, {}, 240},
        {"no mask entry", Brush::kStoreMask, -1, 0, 0, 0, false, {P, 0, 0, 0}, 4, 3, {}, 240},
        {"channel kind 2", Brush::kStoreMask, 2, 0, 0, 0, false, {channel, 0, 0, 0}, 1, 0, {}, 960},
        {"mask kind 5", Brush::kStoreMask, 5, 0, 0, 0, false, {}, -1, -1, {}, 240},
        {"mask kind -1 entry", Brush::kStoreMask, -2, 0, 0, 0, false, {}, -1, -1, {}, 240},
        {"wet layer", Brush::kStoreWetLayer, 3, 0, 0, 0, false, {E, 0, 0, 0}, -1, -1, {}, 240},
        {"depth", Brush::kStoreDepth, -1, 0, 0, 0, false, {P, 0, D, 0}, 4, 0, {}, 240},
        {"depth under a mask", Brush::kStoreDepth, 1, 0, 0, 0, false, {}, -1, -1, {}, 240},
        {"eraser", Brush::kStoreEraser, 4, 0, 0, 0, false, {P, W, D, E}, -1, -1, {}, 240},
        {"type 5", 5, -1, 0, 0, 0, false, {}, -1, -1, {}, 240},
        {"type 7", 7, -1, 0, 0, 0, false, {}, -1, -1, {}, 240},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        host.mask = k.mask_kind == -1
                        ? Brush::drawing_mask{}
                        : Brush::drawing_mask{true, k.mask_kind == -2 ? -1 : k.mask_kind, channel};
        active_brush().bdef.pen_type = int16_t(k.pen);
        active_brush().bdef.dab_type = k.dab;
        active_brush().bdef.stroke_type = int16_t(k.stroke);
        // The host lives through the whole loop, so without this a case would also see the flags
        // of earlier ones.
        host.wet_flags.clear();
        c->digital_wet = k.has_digital_wet ? reinterpret_cast<Brush::DigitalWet*>(&dw) : nullptr;
        Brush::brush_state_record state;
        // -1 is a value the walk does not write in these cases, so finding it afterwards shows the
        // field was left alone. That happens when nothing is walked, but also for the eraser and
        // wet layer, which do visit tiles.
        state.pixel_stride = -1;
        state.channel_offset = -1;
        Walk(c, k.type, Rect{0, 0, 10, 10}, &state);
        if (k.set.empty()) {
            EXPECT_TRUE(g_visits.empty());
        } else {
            // The 10 x 10 rectangle lies within tile (0, 0), so a set that is walked gives exactly
            // one visit.
            ASSERT_EQ(g_visits.size(), 1u);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(g_visits[0].database[i], k.set[size_t(i)]) << i;
                EXPECT_EQ(g_visits[0].had_tile[i], k.set[size_t(i)] != nullptr) << i;
            }
            EXPECT_EQ(g_visits[0].width, k.width);
        }
        EXPECT_EQ(state.pixel_stride, k.stride);
        EXPECT_EQ(state.channel_offset, k.offset);
        EXPECT_EQ(host.wet_flags, k.wet_flags);
    }
}

TEST_F(PenStoreTest, MissingOrInvalidPlanesWalkNothing) {
    Picture::canvas* c = Document(240, 240);
    Rect r{0, 0, 10, 10};
    // The wet, depth and wet-layer sets need planes the picture lacks.
    for (int16_t type : {Brush::kStoreWet, Brush::kStoreDepth, Brush::kStoreWetLayer})
        EXPECT_TRUE(Walk(c, type, r).empty()) << type;
    // The eraser walks what there is.
    EXPECT_EQ(Walk(c, Brush::kStoreEraser, r), (Tiles{{0, 0}}));
    // A missing companion plane leaves its slot null and does not stop the eraser's walk, so a
    // procedure for this type has to test each slot before using it.
    EXPECT_EQ(g_visits[0].database[1], nullptr);
    // No mask drawing picture.
    EXPECT_TRUE(Walk(c, Brush::kStoreMask, r).empty());
    // Bad contexts and procedures.
    for_all_tiles_touching_rect(nullptr, record_visit);
    Brush::contextinfo ctx;
    ctx.picture = c;
    for_all_tiles_touching_rect(&ctx, record_visit); // no rectangle
    ctx.pen_rect = &r;
    for_all_tiles_touching_rect(&ctx, nullptr);
    for_all_preloaded_tiles_touching_rect_parallel(engine(), &ctx, nullptr);
    EXPECT_EQ(Brush::preload_tiles_touching_rect(nullptr, nullptr), 0);
    Brush::unlock_tiles_touching_rect(nullptr);
    // The last Walk cleared the list and visited nothing, so an empty list here covers all the bad
    // calls since then.
    EXPECT_TRUE(g_visits.empty());
    // A walk that names no variant walks nothing, though the planes are there.
    ctx.type = Brush::kStorePixels;
    for_all_tiles_touching_rect(&ctx, record_visit);
    EXPECT_TRUE(g_visits.empty());
    // The variant is the only thing added, so the single visit that follows shows that its absence
    // was what stopped the same context before.
    ctx.brush = &active_brush().bdef;
    for_all_tiles_touching_rect(&ctx, record_visit);
    EXPECT_EQ(g_visits.size(), 1u);
}

// Paints every word of the tile's part of the rectangle with 0xFF102030 and
// marks the tile changed.
void paint_proc(Brush::contextinfo* ctx, Brush::tileinfo* info) {
    unsigned int* words = info->words[0];
    if (words == nullptr) return;
    const Rect& r = *ctx->pen_rect;
    // Clips the rectangle to this tile, then turns picture coordinates into an index within the
    // tile. With a right edge of 500, the tile starting at 480 gets x from 480 to 499, which are
    // its columns 0 to 19. Without the clip the index would run outside the tile's words.
    for (int y = std::max<int>(r.top, info->top); y < std::min<int>(r.bottom, info->top + 240); ++y)
        for (int x = std::max<int>(r.left, info->left); x < std::min<int>(r.right, info->left + 240);
             ++x)
            words[(y - info->top) * 240 + (x - info->left)] = 0xFF102030u;
    Picture::PaintSurface::get().cell_written(info->database[0], info->col, info->row);
}

TEST_F(PenStoreTest, PreloadSavesLocksAndUndoRestoresWhatThePreloadedWalkPainted) {
    Picture::canvas* c = Document(480, 720);
    // Painted before the undo entry opens, so this content is the state that undo has to bring
    // back.
    Paint(c, Rect{0, 0, 480, 720}, 7);
    const auto before = Rows(c);
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    ASSERT_NE(e, nullptr);
    // Given as top, left, bottom, right, with the last two exclusive: 200 / 240 = 0 to 499 / 240 =
    // 2 across, and 0 to 299 / 240 = 1 down.
    Rect r{200, 200, 300, 500}; // columns 0..2, rows 0..1
    Brush::contextinfo ctx;
    ctx.picture = c;
    ctx.type = Brush::kStorePixels;
    ctx.pen_rect = &r;
    ctx.brush = &active_brush().bdef;
    // Returns the number of tiles it could not save, so 0 means that all six are in the entry.
    // This has to come before painting, because undo can only restore what was saved while it was
    // still unchanged.
    EXPECT_EQ(preload_tiles_touching_rect(&ctx, e), 0);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            EXPECT_TRUE(tile_store::cell_saved(e->undo_db.get(), col, row)) << col << row;
            // Unlike the plain walk, preloading leaves the tiles locked after it returns. They
            // stay so through the painting walk until unlock_tiles_touching_rect is called with
            // the same context.
            EXPECT_TRUE(tile_store::tile_locked(tile_store::resident_tile(c->pixel_db.get(), col, row)));
        }
    for_all_preloaded_tiles_touching_rect(&ctx, paint_proc);
    unlock_tiles_touching_rect(&ctx);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_FALSE(tile_store::tile_locked(tile_store::resident_tile(c->pixel_db.get(), col, row)));
    EXPECT_EQ(PixelAt(c, 200, 200), 0xFF102030u);
    // (499, 299) is the last pixel inside the rectangle. (500, 299) is in the same tile but must
    // keep its colour, which checks the clipping and not just the choice of tiles.
    EXPECT_EQ(PixelAt(c, 499, 299), 0xFF102030u);
    EXPECT_NE(PixelAt(c, 500, 299), 0xFF102030u);
    // The entry is closed first, so that the undo below has a finished step to take back.
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_EQ(Rows(c), before);
}

TEST_F(PenStoreTest, PreloadWithoutUndoOrWithSuspendedUndoSavesNothing) {
    Picture::canvas* c = Document(240, 240);
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    Rect r{0, 0, 10, 10};
    Brush::contextinfo ctx{c, Brush::kStorePixels, &r};
    ctx.brush = &active_brush().bdef;
    host.undo_on = false;
    // The result is 0 because no save was attempted. The count covers failed saves, not tiles left
    // unsaved on purpose, so the saved cell has to be checked separately.
    EXPECT_EQ(preload_tiles_touching_rect(&ctx, e), 0);
    EXPECT_FALSE(tile_store::cell_saved(e->undo_db.get(), 0, 0));
    host.undo_on = true;
    Picture::main_drawing_buffer = c; // the canvas a stroke draws into
    c->undo_suspended = true;
    EXPECT_EQ(preload_tiles_touching_rect(&ctx, e), 0);
    EXPECT_FALSE(tile_store::cell_saved(e->undo_db.get(), 0, 0));
    c->undo_suspended = false;
    unlock_tiles_touching_rect(&ctx);
    Picture::done_with_undo();
}

TEST_F(PenStoreTest, CompanionPlaneWithoutASavedDatabaseIsReportedNotSavedIntoTheColourPlane) {
    Picture::canvas* c = Document(240, 480);
    // The order matters: the entry opens while the picture has only its colour plane, so the
    // planes added next have nowhere to be saved.
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    AddPlanes(c); // planes the open entry has no saved databases for
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    ASSERT_EQ(e->plane3_db.get(), nullptr);
    Rect r{0, 0, 10, 300}; // two tiles
    Brush::contextinfo ctx{c, Brush::kStoreDepth, &r};
    ctx.brush = &active_brush().bdef;
    // Each depth tile is counted; the colour tiles are saved.
    EXPECT_EQ(preload_tiles_touching_rect(&ctx, e), 2);
    EXPECT_TRUE(tile_store::cell_saved(e->undo_db.get(), 0, 0));
    EXPECT_TRUE(tile_store::cell_saved(e->undo_db.get(), 1, 0));
    // A failed save does not stop the tile from being loaded and locked, so the caller must still
    // unlock after a non-zero result.
    EXPECT_TRUE(tile_store::tile_locked(tile_store::resident_tile(c->depth_db.get(), 1, 0)));
    unlock_tiles_touching_rect(&ctx);
    EXPECT_FALSE(tile_store::tile_locked(tile_store::resident_tile(c->depth_db.get(), 1, 0)));
    Picture::done_with_undo();
}

TEST_F(PenStoreTest, StoreContextsHaveOneRecordAndRowPerThread) {
    Brush::allocate_store_contexts(engine());
    // One record is made for each thread OpenMP may use, since the parallel walk picks its record
    // by thread number.
    EXPECT_EQ(engine().threads, omp_get_max_threads());
    ASSERT_TRUE(engine().tile_records && engine().beneath_rows);
    for (int t = 0; t < engine().threads; ++t) {
        ASSERT_TRUE(engine().beneath_rows[t]);
        engine().beneath_rows[t][Brush::kFrisketRowPixels - 1] = 1; // the whole row is there
    }
    // Allocating twice must leave one usable set, and the dispose calls after it must bring the
    // count to 0 and accept being repeated.
    Brush::allocate_store_contexts(engine()); // again: the old ones are freed first
    Brush::dispose_store_contexts(engine());
    EXPECT_EQ(engine().threads, 0);
    EXPECT_FALSE(engine().tile_records);
    Brush::dispose_store_contexts(engine());
}

// Procedures of the parallel walk can run at the same time, and push_back on a shared vector is
// not thread-safe.
std::mutex g_parallel_lock;
// The record is kept as an address, to be compared later with the engine's array, and not as a
// copy of its contents.
std::vector<std::tuple<int, int, int, Brush::tileinfo*>> g_parallel; // col, row, thread, record

void parallel_proc(Brush::contextinfo*, Brush::tileinfo* info) {
    std::lock_guard<std::mutex> hold(g_parallel_lock);
    g_parallel.emplace_back(info->col, info->row, omp_get_thread_num(), info);
}

TEST_F(PenStoreTest, ParallelWalkVisitsEveryTileOnceOnItsThreadsRecord) {
    Picture::canvas* c = Document(960, 960);
    // 100 / 240 = 0 to 899 / 240 = 3 in both directions.
    Rect r{100, 100, 900, 900}; // 4 x 4 tiles
    Brush::contextinfo ctx{c, Brush::kStorePixels, &r};
    ctx.brush = &active_brush().bdef;
    // With undo on and no entry given, each of the 16 saves fails and is counted. The tiles are
    // loaded all the same, which is what the walks below need.
    ASSERT_EQ(preload_tiles_touching_rect(&ctx, nullptr), 16); // no entry open: saves fail, counted
    // Before start-up the walk runs on the calling thread.
    g_parallel.clear();
    // No store contexts exist yet, so there are no per-thread records to hand out, and the walk
    // still has to reach all 16 tiles.
    for_all_preloaded_tiles_touching_rect_parallel(engine(), &ctx, parallel_proc);
    EXPECT_EQ(g_parallel.size(), 16u);
    Brush::allocate_store_contexts(engine());
    g_parallel.clear();
    for_all_preloaded_tiles_touching_rect_parallel(engine(), &ctx, parallel_proc);
    ASSERT_EQ(g_parallel.size(), 16u);
    std::set<std::pair<int, int>> seen;
    for (auto& [col, row, thread, record] : g_parallel) {
        seen.emplace(col, row);
        // Each call must get the record belonging to the thread it runs on. If two threads shared
        // one, they would overwrite each other's column, row and words in the middle of a tile.
        EXPECT_EQ(record, &engine().tile_records[thread]);
        EXPECT_EQ(record->database[0], c->pixel_db.get());
    }
    // Sixteen calls and sixteen different tiles together mean that no tile was skipped or visited
    // twice.
    EXPECT_EQ(seen.size(), 16u);
    unlock_tiles_touching_rect(&ctx);
}

} // namespace

namespace {
// The kernel is a plain function, so it reports the arguments of its last call through these
// globals.
int g_buffer_width = 0, g_buffer_height = 0;
bool g_buffer_grain = false;
// Treats the pixels as one packed block of width * height words with no gap between rows. The XOR
// flips the low three bytes and keeps the top one. Since a second XOR would restore the old value,
// a pixel processed twice would show up as unchanged.
void invert_buffer(uint32_t* pixels, const uint8_t* grain, int width, int height,
                   Brush::contextinfo*) {
    g_buffer_width = width;
    g_buffer_height = height;
    g_buffer_grain = grain != nullptr;
    for (int i = 0; i < width * height; ++i) pixels[i] ^= 0x00FFFFFFu;
}
} // namespace

TEST_F(PenStoreTest, BufferFormRunsItsKernelOnTheGatheredRectangleAndWritesItBack) {
    Picture::canvas* c = Document(480, 720);
    Paint(c, Rect{0, 0, 480, 720}, 7);
    const auto before = Rows(c);
    // Despite its name, outside lies inside the rectangle, as 600 is below the right edge of 650.
    // It is two tile columns from the left one: 600 / 240 = 2, while 250 / 240 = 1, so both probes
    // check write-back to different tiles.
    const uint32_t inside = PixelAt(c, 250, 250), outside = PixelAt(c, 600, 250);
    // x = 229 is one pixel left of the edge at 230, and y = 300 is the first row past the
    // exclusive bottom edge. Both share tiles with changed pixels, so writing back whole tiles of
    // altered data would be noticed.
    const uint32_t left_of = PixelAt(c, 229, 250), below = PixelAt(c, 250, 300);
    ASSERT_TRUE(init_undo(c, false, 1, nullptr));
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    Rect r{200, 230, 300, 650}; // across tile borders, clipped to the picture's 720 x 480
    Brush::contextinfo ctx;
    ctx.picture = c;
    ctx.type = Brush::kStorePixels;
    ctx.pen_rect = &r;
    ctx.brush = &active_brush().bdef;
    // Without a kernel the call returns false, so a caller can tell that nothing was run.
    EXPECT_FALSE(for_all_preloaded_tiles_touching_rect_opencl(&ctx, nullptr)); // no kernel
    EXPECT_EQ(preload_tiles_touching_rect(&ctx, e), 0);
    // Runs between preload and unlock like the tile walks, so the old pixels are already saved
    // when the result is written back.
    ASSERT_TRUE(for_all_preloaded_tiles_touching_rect_opencl(&ctx, invert_buffer));
    unlock_tiles_touching_rect(&ctx);
    // The kernel sees the rectangle and not whole tiles: 650 - 230 = 420 wide and 300 - 200 = 100
    // high, gathered from six tiles.
    EXPECT_EQ(g_buffer_width, 420);
    EXPECT_EQ(g_buffer_height, 100);
    EXPECT_FALSE(g_buffer_grain);
    EXPECT_EQ(PixelAt(c, 250, 250), inside ^ 0x00FFFFFFu);
    EXPECT_EQ(PixelAt(c, 600, 250), outside ^ 0x00FFFFFFu);
    EXPECT_EQ(PixelAt(c, 229, 250), left_of);
    EXPECT_EQ(PixelAt(c, 250, 300), below);
    Picture::done_with_undo();
    Picture::undo(false);
    // Comparing all rows shows that the tiles saved by the preload are enough to undo what the
    // kernel wrote.
    EXPECT_EQ(Rows(c), before);
}
