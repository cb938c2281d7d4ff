// Undo of the mosaic effect: laid and erased tiles go out of and back into
// the canvas's tile list in their order, with the entry owning erased tiles;
// recoloured tiles and the grout colour come back with the right re-render;
// the mosaic lists of whole-picture records are freed once.
#include <algorithm>
#include <vector>

#include "picture/undo_mosaic.h"
#include "undo_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

// The mosaic effect's tile and attribute record as these tests make them:
// the list link first, as the effect keeps it.
struct mosaic_tile {
    Utility::queue link;
    int32_t bounds[4];
    uint32_t colour;
    int id;
};
struct mosaic_attributes {
    Utility::queue link;
    int id;
};

namespace {

struct MosaicRender {
    Picture::canvas* target;
    std::vector<int32_t> area;
    bool full;
};

class RecordingMosaic : public Picture::IMosaicEffect {
public:
    void tile_bounds(mosaic_tile* t, int32_t* b) override { std::copy(t->bounds, t->bounds + 4, b); }
    uint32_t tile_color(mosaic_tile* t) override { return t->colour; }
    void set_tile_color(mosaic_tile* t, uint32_t colour) override { t->colour = colour; }
    void rerender_mosaic_rect(Picture::canvas* c, int32_t* area, bool full) override {
        renders.push_back({c, std::vector<int32_t>(area, area + 4), full});
    }
    void free_mosaic_tile(mosaic_tile* t) override {
        freed.push_back(t->id);
        delete t;
    }
    void free_mosaic_attributes(mosaic_attributes* a) override {
        freed_attributes.push_back(a->id);
        delete a;
    }
    std::vector<MosaicRender> renders;
    std::vector<int> freed;
    std::vector<int> freed_attributes;
};

constexpr int32_t kFixedOne = 65536;

class MosaicUndoTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        Registered<Picture::IMosaicEffect>::set(&mosaic);
    }
    void TearDown() override {
        // The canvases' own tiles go first; the entries free theirs with the
        // documents.
        for (Picture::canvas* c : mCanvases) Picture::free_mosaic_lists(&c->mosaic_tiles, &c->mosaic_attributes);
        UndoTest::TearDown();
        Registered<Picture::IMosaicEffect>::set(nullptr);
    }

    // A tile of the given id over pixels [left, right) x [top, bottom).
    static mosaic_tile* Tile(int id, int left, int top, int right, int bottom) {
        return new mosaic_tile{{nullptr, nullptr},
                               {left * kFixedOne, top * kFixedOne, right * kFixedOne, bottom * kFixedOne},
                               0xFF000000u | unsigned(id),
                               id};
    }
    static void Append(Utility::queue* list, mosaic_tile* t) { insqueue(list->prev, &t->link); }
    static void AppendAttributes(Utility::queue* list, int id) {
        insqueue(list->prev, &(new mosaic_attributes{{nullptr, nullptr}, id})->link);
    }
    static void MoveAll(Utility::queue* from, Utility::queue* to) {
        while (!emptyqueue(from)) {
            Utility::queue* first = from->next;
            remqueue(first);
            insqueue(to->prev, first);
        }
    }

    static std::vector<int> Order(Picture::canvas* c) {
        std::vector<int> ids;
        for (Utility::queue* q = c->mosaic_tiles.next; q != &c->mosaic_tiles; q = q->next)
            ids.push_back(reinterpret_cast<mosaic_tile*>(q)->id);
        return ids;
    }

    static std::vector<int32_t> Fixed(int left, int top, int right, int bottom) {
        return {left * kFixedOne, top * kFixedOne, right * kFixedOne, bottom * kFixedOne};
    }

    RecordingMosaic mosaic;
};

TEST_F(MosaicUndoTest, LaidTilesLeaveAndComeBackInTheirPlaces) {
    Picture::canvas* c = Document(200, 200);
    mosaic_tile* a = Tile(1, 0, 0, 10, 10);
    mosaic_tile* b = Tile(2, 50, 40, 60, 50);
    mosaic_tile* cc = Tile(3, 20, 20, 30, 30);
    mosaic_tile* d = Tile(4, 5, 90, 15, 120);
    Append(&c->mosaic_tiles, a);
    Append(&c->mosaic_tiles, cc);
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::mosaic_tiles_laid, 157, false));
    // The operation lays b between a and c and d at the end.
    insqueue(&a->link, &b->link);
    Append(&c->mosaic_tiles, d);
    Picture::add_undo_mosaic_laid(b);
    Picture::add_undo_mosaic_laid(d);
    Picture::done_with_undo();
    const std::vector<int> laid = {1, 2, 3, 4}, before = {1, 3};
    ASSERT_EQ(Order(c), laid);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        mosaic.renders.clear();
        Picture::undo(false);
        EXPECT_EQ(Order(c), before);
        EXPECT_EQ(c->get_latest_commited_redo()->op, Picture::undo_op::mosaic_tiles_erased);
        Picture::redo();
        EXPECT_EQ(Order(c), laid);
        EXPECT_EQ(c->get_latest_commited_undo()->op, Picture::undo_op::mosaic_tiles_laid);
        // Both steps re-render the union of the two tiles' bounds, in part.
        ASSERT_EQ(mosaic.renders.size(), 2u);
        for (const MosaicRender& r : mosaic.renders) {
            EXPECT_EQ(r.target, c);
            EXPECT_EQ(r.area, Fixed(5, 40, 60, 120));
            EXPECT_FALSE(r.full);
        }
    }
    // Undone and then dropped from the redo queue: the entry owns b and d
    // and frees each once; the document's tiles are left alone.
    Picture::undo(false);
    c->clean_redo_stack();
    std::vector<int> freed = mosaic.freed;
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(freed, (std::vector<int>{2, 4}));
    EXPECT_EQ(Order(c), before);
}

TEST_F(MosaicUndoTest, ErasedTilesBelongToTheEntryOnlyWhileOutOfTheDocument) {
    // steps: undo/redo steps after the erase; erased tiles are out of the
    // document after an even number of them.
    struct Case {
        int steps;
        std::vector<int> order;
        std::vector<int> freed_with_entry;
    };
    const Case cases[] = {
        {0, {4}, {1, 2, 3}},
        {1, {1, 2, 3, 4}, {}},
        {2, {4}, {1, 2, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.steps);
        Picture::canvas* c = Document(200, 200);
        mosaic.freed.clear();
        for (int id = 1; id <= 4; ++id) Append(&c->mosaic_tiles, Tile(id, id * 10, 0, id * 10 + 5, 5));
        ASSERT_TRUE(init_other_undo(c, Picture::undo_op::mosaic_tiles_erased, 158, false));
        // Erased in an order other than the list's: b, c, then a.
        const std::vector<int> erase = {2, 3, 1};
        for (int id : erase) {
            Utility::queue* q = c->mosaic_tiles.next;
            while (reinterpret_cast<mosaic_tile*>(q)->id != id) q = q->next;
            Picture::add_undo_mosaic_erased(reinterpret_cast<mosaic_tile*>(q));
        }
        Picture::done_with_undo();
        ASSERT_EQ(Order(c), (std::vector<int>{4}));
        for (int step = 0; step < k.steps; ++step) {
            if (step % 2 == 0)
                Picture::undo(false);
            else
                Picture::redo();
        }
        EXPECT_EQ(Order(c), k.order);
        if (k.steps % 2 == 1) {
            EXPECT_EQ(mosaic.renders.back().area, Fixed(10, 0, 35, 5));
        }
        Picture::dispose_undo_queue(&c->undo_queue, false);
        Picture::dispose_undo_queue(&c->redo_queue, true);
        std::vector<int> freed = mosaic.freed;
        std::sort(freed.begin(), freed.end());
        EXPECT_EQ(freed, k.freed_with_entry);
    }
}

TEST_F(MosaicUndoTest, RecolouredTilesGetTheirColoursBackEvenWhenRecordedTwice) {
    Picture::canvas* c = Document(200, 200);
    mosaic_tile* a = Tile(1, 0, 0, 10, 10);
    mosaic_tile* b = Tile(2, 100, 100, 150, 150);
    Append(&c->mosaic_tiles, a);
    Append(&c->mosaic_tiles, b);
    a->colour = 0xFF0000FFu;
    b->colour = 0xFF00FF00u;
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::mosaic_tiles_coloured, 159, false));
    // Two passes of a tint: a is recorded (and changed) twice.
    Picture::add_undo_mosaic_colour(a);
    a->colour = 0xFF111111u;
    Picture::add_undo_mosaic_colour(b);
    b->colour = 0xFF222222u;
    Picture::add_undo_mosaic_colour(a);
    a->colour = 0xFF333333u;
    Picture::done_with_undo();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        mosaic.renders.clear();
        Picture::undo(false);
        EXPECT_EQ(a->colour, 0xFF0000FFu);
        EXPECT_EQ(b->colour, 0xFF00FF00u);
        Picture::redo();
        EXPECT_EQ(a->colour, 0xFF333333u);
        EXPECT_EQ(b->colour, 0xFF222222u);
        ASSERT_EQ(mosaic.renders.size(), 2u);
        EXPECT_EQ(mosaic.renders[0].area, Fixed(0, 0, 150, 150));
        EXPECT_FALSE(mosaic.renders[0].full);
        EXPECT_EQ(c->get_latest_commited_undo()->op, Picture::undo_op::mosaic_tiles_coloured);
    }
    // The colour records own no tile.
    Picture::dispose_undo_queue(&c->undo_queue, false);
    EXPECT_TRUE(mosaic.freed.empty());
}

TEST_F(MosaicUndoTest, GroutColourChangeRerendersTheWholeCanvas) {
    Picture::canvas* c = Document(300, 200);
    c->paper_color = 0x00C0C0C0u;
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::mosaic_grout_colour, 161, false));
    c->get_latest_active_undo()->saved_int = int32_t(c->paper_color);
    c->paper_color = 0x00402010u;
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_EQ(c->paper_color, 0x00C0C0C0u);
    Picture::redo();
    EXPECT_EQ(c->paper_color, 0x00402010u);
    ASSERT_EQ(mosaic.renders.size(), 2u);
    for (const MosaicRender& r : mosaic.renders) {
        EXPECT_EQ(r.area, Fixed(0, 0, 200, 300)); // left, top, right = width, bottom = height
        EXPECT_TRUE(r.full);
    }
}

TEST_F(MosaicUndoTest, AnEntryWithoutTilesRerendersNothing) {
    Picture::canvas* c = Document(100, 100);
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::mosaic_tiles_laid, 157, false));
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_EQ(c->get_latest_commited_redo()->op, Picture::undo_op::mosaic_tiles_erased);
    Picture::redo();
    EXPECT_TRUE(mosaic.renders.empty());
}

TEST_F(MosaicUndoTest, InitialisedMosaicUndoesAsCanvasPixels) {
    Picture::canvas* c = Document(300, 300);
    Paint(c, Rect{0, 0, 300, 300}, 5);
    const auto before = Rows(c);
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::mosaic_initialised, 160, false));
    ASSERT_TRUE(save_pixels_for_undo(c, c, nullptr, false));
    Paint(c, Rect{0, 0, 300, 300}, 77); // the grout fill
    Picture::done_with_undo();
    const auto after = Rows(c);
    Picture::undo(false);
    EXPECT_EQ(Rows(c), before);
    Picture::redo();
    EXPECT_EQ(Rows(c), after);
}

TEST_F(MosaicUndoTest, ResizeSwapsTheMosaicListsAndTheRecordFreesWhatItHolds) {
    Picture::canvas* c = Document(100, 100);
    Append(&c->mosaic_tiles, Tile(1, 0, 0, 10, 10));
    AppendAttributes(&c->mosaic_attributes, 10);
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::resample, 79, false));
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    // The resample keeps the old planes and tiles in the record and gives
    // the canvas new planes and scaled tiles.
    auto* record = new Picture::picture_data_swap();
    record->is_canvas = true;
    record->picture_ = c;
    record->saved_height = c->height;
    record->saved_width = c->width;
    record->saved_bounds = c->bounds;
    record->pixels_db = c->pixel_db;
    Picture::picture_database fresh;
    Picture::picture_database::new_database(fresh, c, 100, 100, c->pixel_db);
    c->pixel_db = fresh;
    fresh.release();
    initqueue(&record->mosaic_tiles);
    initqueue(&record->mosaic_attributes);
    MoveAll(&c->mosaic_tiles, &record->mosaic_tiles);
    MoveAll(&c->mosaic_attributes, &record->mosaic_attributes);
    Append(&c->mosaic_tiles, Tile(2, 0, 0, 20, 20));
    AppendAttributes(&c->mosaic_attributes, 20);
    insqueue(e->data_swaps.prev, &record->link);
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_EQ(Order(c), (std::vector<int>{1}));
    Picture::redo();
    EXPECT_EQ(Order(c), (std::vector<int>{2}));
    Picture::undo(false);
    // Dropping the redo entry frees the scaled tile and attribute record it
    // now holds; the document's stay.
    c->clean_redo_stack();
    EXPECT_EQ(mosaic.freed, (std::vector<int>{2}));
    EXPECT_EQ(mosaic.freed_attributes, (std::vector<int>{20}));
    EXPECT_EQ(Order(c), (std::vector<int>{1}));
}

TEST_F(MosaicUndoTest, WholePictureRecordFreesEveryTileAndAttributeRecord) {
    auto* record = new Picture::picture_data_swap();
    initqueue(&record->mosaic_tiles);
    initqueue(&record->mosaic_attributes);
    Append(&record->mosaic_tiles, Tile(7, 0, 0, 1, 1));
    Append(&record->mosaic_tiles, Tile(8, 0, 0, 1, 1));
    AppendAttributes(&record->mosaic_attributes, 70);
    dispose_picture_data_swaps(record);
    EXPECT_EQ(mosaic.freed, (std::vector<int>{7, 8}));
    EXPECT_EQ(mosaic.freed_attributes, (std::vector<int>{70}));
    // Lists never initialised are left alone.
    dispose_picture_data_swaps(new Picture::picture_data_swap());
    EXPECT_EQ(mosaic.freed.size(), 2u);
}

} // namespace
