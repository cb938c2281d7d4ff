// Undo of channels and layer masks over the real tile store: painting a mask
// in mask mode, mask tile ranges, channels added and removed, channel
// attributes, layer masks added, deleted and made from transparency, flips
// and resizes that keep the channels' databases.
#include <algorithm>
#include <set>

#include "picture/undo_masks.h"
#include "picture/masks_neighbour.h"
#include "undo_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

// Stands for a channel (user_mask) or a layer mask: a real 8-bit database,
// the attributes and rectangles the masks code keeps, and a list link.
struct FakeMask {
    // Must stay the first member: user_mask_from_link and Order cast a queue pointer straight to
    // the mask, which holds only while the link sits at offset zero.
    Utility::queue link{nullptr, nullptr};
    int id = 0;
    Picture::picture_database db;
    Picture::mask_parameters_to_save params;
    bool flag = false;
    Rect full{0, 0, 0, 0}, bounds{0, 0, 0, 0}, cover{0, 0, 0, 0};
};

// What a mask_entry pointer really points to in these tests. The undo code can treat it as opaque
// because the three mask_entry_ accessors of FakeChannels cast it back. A null layer means the
// mask belongs to the canvas.
struct FakeEntry {
    int kind;
    FakeMask* mask;
    Picture::cruiser* layer;
};

// These casts change only the pointer's type, so a layer_mask, a user_mask and the FakeMask behind
// it share one address and can be compared with each other directly.
FakeMask* M(void* p) { return static_cast<FakeMask*>(p); }
FakeEntry* E(mask_entry* e) { return reinterpret_cast<FakeEntry*>(e); }
mask_entry* AsEntry(FakeEntry* e) { return reinterpret_cast<mask_entry*>(e); }
layer_mask* AsLayerMask(FakeMask* m) { return reinterpret_cast<layer_mask*>(m); }

// The masks code as undo sees it: every mask it made is live until disposed
// of exactly once.
class FakeChannels : public Picture::IChannels, public Picture::IMasks {
public:
    // Four 8-bit values share one 32-bit pixel, so the width in values is rounded up to whole
    // pixels: 1300 values take 325, and 50 take 13. The multiplication repeats the fill in all
    // four bytes, 0x20 becoming 0x20202020. With values_across at 0 the mask is made without a
    // database.
    FakeMask* Make(int id, int values_across, int rows, uint8_t fill = 0) {
        auto* m = new FakeMask();
        m->id = id;
        if (values_across > 0)
            Picture::picture_database::new_database(m->db, nullptr, short((values_across + 3) / 4),
                                           short(rows), 0x01010101u * fill, RIP::tile_data_pixels,
                                           false, 0.0, 0.0);
        live.insert(m);
        return m;
    }
    // Searches by id, not by pointer, because a freed mask's address may be in use again by a
    // newer mask.
    bool HasLive(int id) const {
        return std::any_of(live.begin(), live.end(), [id](const FakeMask* m) { return m->id == id; });
    }
    // Both dispose calls end here. The erase count is the check: a mask still live gives 1, while
    // one already freed or never made by Make gives 0 and fails the test.
    void Free(void* mask) {
        EXPECT_EQ(live.erase(M(mask)), 1u) << "freed twice or never made";
        delete M(mask);
    }
    // Deletes what is still live when the fake goes away. The fixture's TearDown empties the set
    // first, so in these tests nothing is left to delete.
    ~FakeChannels() override {
        for (FakeMask* m : live) delete m;
    }

    int mask_entry_kind(mask_entry* e) override { return E(e)->kind; }
    void* mask_entry_mask(mask_entry* e) override { return E(e)->mask; }
    Picture::cruiser* mask_entry_layer(mask_entry* e) override { return E(e)->layer; }
    // Returns the address of the handle itself, not of the database behind it, so the undo code
    // can put a different database into the mask. A null mask gives null.
    Picture::picture_database* mask_database(void* m) override { return m ? &M(m)->db : nullptr; }
    Rect GetFullRect(layer_mask* m) override { return M(m)->full; }
    Rect* layer_mask_bounds(layer_mask* m) override { return &M(m)->bounds; }
    Rect* layer_mask_cover_rect(layer_mask* m) override { return &M(m)->cover; }
    // Only requests to mark a cache dirty are recorded; a call that clears the flag leaves no
    // trace.
    void SetCacheDirty(Picture::cruiser* c, bool dirty) override {
        if (dirty) cache_dirty.push_back(c);
    }
    Utility::queue* user_mask_link(user_mask* m) override { return &M(m)->link; }
    user_mask* user_mask_from_link(Utility::queue* q) override {
        return reinterpret_cast<user_mask*>(q);
    }
    void dispose_user_mask(user_mask* m) override { Free(m); }
    Picture::mask_parameters_to_save mask_parameters(void* m) override { return M(m)->params; }
    void set_mask_parameters(void* m, const Picture::mask_parameters_to_save& p) override {
        M(m)->params = p;
    }
    bool layer_mask_flag(layer_mask* m) override { return M(m)->flag; }
    void set_layer_mask_flag(layer_mask* m, bool f) override { M(m)->flag = f; }
    // Ids start at 100, clear of the ids the tests give out, so HasLive can tell a remade mask
    // from the one it replaces. With one mask live the new id is 101. The layer's previous mask
    // pointer is overwritten, not freed, and the new mask has no database.
    void new_layer_mask_from_trans(Picture::cruiser* item) override {
        item->mask = AsLayerMask(Make(100 + int(live.size()), 0, 0));
    }
    void apply_layer_mask(Picture::cruiser* item) override { applied.push_back(item); }
    // Keeps the layer and the type in call order, so a test can check both how many notifications
    // came and what each one said.
    void LayerMaskOperation(Picture::canvas*, Picture::cruiser* item, int type) override {
        notified.emplace_back(item, type);
    }

    // IMasks
    void mask_list_reset() override { ++list_resets; }
    void dispose_layer_mask(layer_mask* m) override { Free(m); }

    // The ownership ledger: Make inserts, Free erases. A mask held by a layer, a channel list or
    // an undo entry stays here until somebody disposes of it.
    std::set<FakeMask*> live;
    std::vector<Picture::cruiser*> cache_dirty;
    std::vector<Picture::cruiser*> applied;
    std::vector<std::pair<Picture::cruiser*, int>> notified;
    int list_resets = 0;
};

// One FakeChannels object answers for both interfaces, so a mask is tracked in the same set
// whether it is disposed of as a channel or as a layer mask.
class UndoMasksTest : public UndoTest {
protected:
    // The base fixture is set up first and torn down last, with the fake registered only in
    // between.
    void SetUp() override {
        UndoTest::SetUp();
        Registered<Picture::IChannels>::set(&fake);
        Registered<Picture::IMasks>::set(&fake);
    }
    void TearDown() override {
        // Entries go first: they hand what they hold back to the masks code.
        for (Picture::canvas* c : mCanvases) {
            // Needs the fake still registered, since disposing of an entry can free the masks it
            // holds. The channel list is then emptied and each child's mask pointer cleared, so
            // that no canvas still refers to the masks deleted below.
            c->dispose_undo_redo();
            initqueue(&c->user_masks);
            for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
                Picture::cruiser::FromLink(q)->mask = nullptr;
        }
        for (FakeMask* m : fake.live) delete m;
        // Without this the fake's destructor would delete the same masks a second time.
        fake.live.clear();
        Registered<Picture::IChannels>::set(nullptr);
        Registered<Picture::IMasks>::set(nullptr);
        UndoTest::TearDown();
    }

    // Every value of a mask's first `rows` rows of `across` values.
    static std::vector<uint8_t> Values(FakeMask* m, int rows, int across) {
        // Rows are packed one after another with no padding, so value (x, y) is at y * across + x
        // and two snapshots of the same size compare with a single ==.
        std::vector<uint8_t> values(size_t(rows) * size_t(across));
        for (int y = 0; y < rows; ++y)
            EXPECT_EQ(m->db->pb_get_mask_packed(short(y), 0, short(across),
                                                values.data() + size_t(y) * size_t(across), false),
                      RIP::PixelStatus::done);
        return values;
    }
    // Writes a pattern of mask values over a rectangle.
    static void PaintMask(FakeMask* m, Rect r, unsigned seed) {
        // The right and bottom edges are exclusive. The assertions here return from this helper
        // only, so a failed write is reported but does not stop the calling test at once.
        std::vector<uint8_t> row(size_t(r.right - r.left));
        for (int y = r.top; y < r.bottom; ++y) {
            // The value depends on position and seed: seed 1 at x 2, y 1 gives 131 ^ 13 = 142.
            // Seeds whose products with 131 differ in the low byte, such as 1 and 2, give
            // different values at every position.
            for (int x = r.left; x < r.right; ++x)
                row[size_t(x - r.left)] = uint8_t((seed * 131u) ^ unsigned(x * 3 + y * 7));
            ASSERT_EQ(m->db->pb_put_mask_packed(short(y), short(r.left), short(r.right - r.left),
                                                row.data()),
                      RIP::PixelStatus::done);
        }
    }
    // Paints as a stroke does: each tile saved on its first touch.
    static void StrokeMask(FakeMask* m, Rect r, unsigned seed) {
        // The edges are exclusive, so the last tile comes from the edge minus one; a rectangle
        // ending exactly on a tile border does not touch the next tile. Columns use the wider mask
        // span because a mask packs four values into each pixel. Every tile is touched before the
        // painting below, or the saved copy would already hold the new values.
        for (int row = r.top / RIP::kTileSize; row <= (r.bottom - 1) / RIP::kTileSize; ++row)
            for (int column = r.left / RIP::kMaskTileSpan; column <= (r.right - 1) / RIP::kMaskTileSpan;
                 ++column)
                ASSERT_EQ(Picture::touch_tile(m->db.get(), short(column), short(row), true, nullptr), 0);
        PaintMask(m, r, seed);
    }
    // insqueue puts its second argument after its first, so inserting after the head's prev
    // appends to the list.
    void Link(Picture::canvas* c, FakeMask* m) { insqueue(c->user_masks.prev, &m->link); }
    // The list is circular with the canvas's own queue as head, so the walk ends on returning to
    // it; an empty list gives an empty vector.
    static std::vector<int> Order(Picture::canvas* c) {
        std::vector<int> ids;
        for (Utility::queue* q = c->user_masks.next; q != &c->user_masks; q = q->next)
            ids.push_back(reinterpret_cast<FakeMask*>(q)->id);
        return ids;
    }
    // Takes height before width, as Document does. The layer is appended to the canvas's children,
    // where TearDown later finds it to clear its mask pointer.
    Picture::layer* Layer(Picture::canvas* c, int height, int width) {
        Picture::layer* l = Picture::make_picture_scrap(short(height), short(width), 0xFF000000u, false);
        append_cruiser(&c->children, l);
        return l;
    }

    FakeChannels fake;
};

// The same steps run for each place a painted mask can belong to. In all three the entry must save
// the mask's tiles and leave the pixels of the canvas or layer alone.
TEST_F(UndoMasksTest, PaintedMaskUndoesAndRedoesEveryValue) {
    // Large enough to go to the swap file under the tight budget, so the
    // saved copies alias.
    TightBudget();
    struct Case {
        const char* name;
        int kind;
        bool on_layer;
    };
    const Case cases[] = {{"canvas channel", Picture::kMaskEntryChannel, false},
                          {"layer mask of a layer", Picture::kMaskEntryLayerMask, true},
                          {"layer's own channel", Picture::kMaskEntryLayerChannel, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Picture::canvas* c = Document(1400, 2100);
        Paint(c, Rect{0, 0, 1400, 2100}, 3);
        Picture::layer* l = k.on_layer ? Layer(c, 700, 1500) : nullptr;
        Picture::picture* target = l ? static_cast<Picture::picture*>(l) : c;
        // The mask has one value per pixel of its target, so a 2100 wide canvas gets a database
        // 525 pixels wide.
        FakeMask* m = fake.Make(1, target->width, target->height, 0x20);
        PaintMask(m, Rect{0, 0, target->height, target->width}, 1);
        FakeEntry entry{k.kind, m, l};
        // Selects mask mode: the undo started below picks up its mask from here, which the
        // mask_owner check confirms. The entry lives on the stack, so the pointer is cleared again
        // before the loop body ends.
        c->current_mask = AsEntry(&entry);
        const auto before = Values(m, target->height, target->width);
        const auto pixels = Rows(target);

        ASSERT_TRUE(l ? init_floating_undo(c, l, true, 1, nullptr, false)
                      : init_undo(c, true, 1, nullptr));
        Picture::undo_stack_entry* e = c->get_latest_active_undo();
        ASSERT_EQ(e->mask_owner, m);
        // The saved tiles go to undo_db alone, on the same tile grid as the mask, so a tile's
        // column and row mean the same in both.
        EXPECT_FALSE(e->saved_plane2 || e->saved_plane3 || e->saved_plane4 || e->saved_plane5);
        EXPECT_EQ(tile_store::tiles_across(e->undo_db.get()), tile_store::tiles_across(m->db.get()));
        EXPECT_EQ(tile_store::tiles_down(e->undo_db.get()), tile_store::tiles_down(m->db.get()));
        // Rows 100 to 599 and values 900 to 1199 fall in tile rows 0 to 2 and tile columns 0 to 1.
        // The checks below take the two opposite corners of that block and one cell beneath it.
        StrokeMask(m, Rect{100, 900, 600, 1200}, 2);
        // A second pass over a saved tile does not save it again.
        StrokeMask(m, Rect{200, 950, 300, 1000}, 3);
        Picture::done_with_undo();
        EXPECT_TRUE(tile_store::cell_saved(e->undo_db.get(), 0, 0));
        EXPECT_TRUE(tile_store::cell_saved(e->undo_db.get(), 1, 2));
        EXPECT_FALSE(tile_store::cell_saved(e->undo_db.get(), 0, 3));
        const auto after = Values(m, target->height, target->width);
        // Guards the rounds below: if the strokes changed nothing, every comparison after undo and
        // redo would pass without proving anything.
        ASSERT_NE(after, before);
        // Undo and redo exchange contents with the entry, so repeated rounds show that neither
        // side is lost or altered on the way.
        for (int round = 0; round < 3; ++round) {
            Picture::undo(false);
            ASSERT_EQ(Picture::last_undo_result(), 0);
            EXPECT_EQ(Values(m, target->height, target->width), before);
            Picture::redo();
            EXPECT_EQ(Values(m, target->height, target->width), after);
        }
        // The target's own pixels were never part of the exchange.
        EXPECT_EQ(Rows(target), pixels);
        // Drops the pointer to the local entry and the history that refers to this mask before the
        // next case. The mask itself stays live until TearDown.
        c->current_mask = nullptr;
        c->dispose_undo_redo();
    }
}

// When the size has changed since the save, tiles cannot be exchanged one by one, so the mask's
// whole database changes places with the saved one. The test follows this by comparing database
// pointers.
TEST_F(UndoMasksTest, ResizedLayerExchangesItsMaskDatabaseWhole) {
    Picture::canvas* c = Document(600, 600);
    Picture::layer* l = Layer(c, 300, 300);
    Paint(l, Rect{0, 0, 300, 300}, 8);
    const auto pixels = Rows(l);
    FakeMask* m = fake.Make(1, 300, 300, 0x30);
    l->mask = AsLayerMask(m);
    FakeEntry entry{Picture::kMaskEntryLayerMask, m, l};
    c->current_mask = AsEntry(&entry);
    PaintMask(m, Rect{0, 0, 300, 300}, 3);
    const auto values = Values(m, 300, 300);
    // Has to run while the mask is still 300 by 300, since undo must bring back that size and
    // those values.
    ASSERT_TRUE(save_floating_for_undo_inner(c, l, nullptr, true, 12));
    // The layer and its mask grew since the save.
    Picture::picture_database::new_database(m->db, nullptr, 120, 480, 0, RIP::tile_data_pixels, false, 0, 0);
    // Kept only for identity checks: undo must take this database out of the mask and redo must
    // put the very same one back. It is 120 pixels wide, which is 480 values.
    RIP::IPictureDatabase* grown = m->db.get();
    l->width = l->height = 480;
    Picture::done_with_undo();
    Picture::undo(false);
    // The mask gets the saved database, which holds every value it had.
    EXPECT_NE(m->db.get(), grown);
    EXPECT_EQ(Values(m, 300, 300), values);
    EXPECT_EQ(l->width, 300);
    EXPECT_EQ(Rows(l), pixels); // the layer's own pixels stayed where they were
    Picture::redo();
    EXPECT_EQ(m->db.get(), grown);
    EXPECT_EQ(l->height, 480);
    // Redo left the size at 480, but the layer's pixels were never enlarged, so its fields are set
    // back to match them before teardown.
    l->width = l->height = 300;
    c->current_mask = nullptr;
}

// Saves a rectangle without painting and checks exactly which tiles were kept, including the
// limits set by the mask's extent and by the offset of a canvas layer mask.
TEST_F(UndoMasksTest, MaskAreaSaveCoversMaskTileColumns) {
    struct Case {
        const char* name;
        int kind;
        Rect full;   // the layer mask's full rectangle
        Rect r;      // the area saved
        int across;  // tile columns of the saved database
        std::vector<std::pair<int, int>> saved; // (column, row)
    };
    // The expected cells fit tile columns 960 values wide: values 0 to 999 reach columns 0 and 1,
    // while 961 to 1918 stay in column 1. Rows 600 to 699 lie below the 500 row canvas, so that
    // case saves nothing.
    const Case cases[] = {
        {"columns 0 to 1000", Picture::kMaskEntryChannel, {}, {0, 0, 100, 1000}, 3, {{0, 0}, {1, 0}}},
        {"second column only", Picture::kMaskEntryChannel, {}, {250, 961, 300, 1919}, 3, {{1, 1}}},
        {"outside", Picture::kMaskEntryChannel, {}, {600, 0, 700, 100}, 3, {}},
        // Far edges reduced by the full rectangle's top and left: 1000 - 500
        // values and 300 - 240 rows leave tile column 0 and row 0.
        {"canvas layer mask", Picture::kMaskEntryLayerMask, {240, 500, 300, 2000}, {0, 0, 300, 1000}, 2,
         {{0, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Picture::canvas* c = Document(500, 2000);
        // The database covers only what lies beyond the full rectangle's origin. For the last case
        // that is 2000 - 500 = 1500 values by 500 - 240 = 260 rows, hence two tile columns where
        // the others have three.
        FakeMask* m = fake.Make(1, 2000 - k.full.left, 500 - k.full.top);
        m->full = k.full;
        FakeEntry entry{k.kind, m, nullptr};
        Rect r = k.r;
        // Here the mask entry is passed as an argument and c->current_mask stays unset, the other
        // way of naming the mask to save.
        ASSERT_TRUE(init_undo(c, true, 12, AsEntry(&entry)));
        ASSERT_TRUE(save_pixels_for_undo(c, c, &r, true));
        Picture::undo_stack_entry* e = c->get_latest_active_undo();
        ASSERT_EQ(e->mask_owner, m);
        EXPECT_EQ(tile_store::tiles_across(e->undo_db.get()), k.across);
        // Collected row by row, then by column, so the expected lists in the table must follow the
        // same order.
        std::vector<std::pair<int, int>> saved;
        for (int row = 0; row < tile_store::tiles_down(e->undo_db.get()); ++row)
            for (int column = 0; column < k.across; ++column)
                if (tile_store::cell_saved(e->undo_db.get(), column, row))
                    saved.emplace_back(column, row);
        EXPECT_EQ(saved, k.saved);
        Picture::done_with_undo();
        c->dispose_undo_redo();
    }
}

// Follows two entries through undo and redo, checking at each stage whether the channel list or
// the entry owns the channel, because the owner decides what is freed with the entry.
TEST_F(UndoMasksTest, AddedAndRemovedChannelsKeepListOrderAndOwnership) {
    Picture::canvas* c = Document(100, 100);
    FakeMask* a = fake.Make(1, 100, 100);
    FakeMask* b = fake.Make(2, 100, 100);
    FakeMask* d = fake.Make(4, 100, 100);
    Link(c, a);
    Link(c, b);
    // Channel 4 added after channel 2.
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::channel_added, 269, false));
    Picture::undo_stack_entry* added = c->get_latest_active_undo();
    insqueue(&b->link, &d->link);
    // In an added entry this field names the added channel itself. Once undone, the channel moves
    // to removed_channel and the field names the channel before it, here channel 2, so that redo
    // knows where to insert.
    added->channel_predecessor = d;
    Picture::done_with_undo();
    for (int round = 0; round < 2; ++round) {
        Picture::undo(false);
        EXPECT_EQ(Order(c), (std::vector<int>{1, 2}));
        EXPECT_EQ(added->op, Picture::undo_op::channel_deleted);
        EXPECT_EQ(added->removed_channel, d);
        EXPECT_EQ(added->channel_predecessor, b);
        Picture::redo();
        EXPECT_EQ(Order(c), (std::vector<int>{1, 2, 4}));
        EXPECT_EQ(added->op, Picture::undo_op::channel_added);
        EXPECT_EQ(added->removed_channel, nullptr);
    }
    // The first channel removed: it goes back at the front of the list.
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::channel_deleted, 270, false));
    Picture::undo_stack_entry* removed = c->get_latest_active_undo();
    remqueue(&a->link);
    // Clears the links of the channel just taken out, so it no longer points into the list while
    // the entry holds it.
    a->link.next = a->link.prev = nullptr;
    removed->removed_channel = a;
    // A null predecessor means that the channel was first in the list.
    removed->channel_predecessor = nullptr;
    Picture::done_with_undo();
    Picture::undo(false);
    EXPECT_EQ(Order(c), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(removed->op, Picture::undo_op::channel_added);
    // Undone, the removal holds nothing: freeing it leaves channel 1 alone.
    c->clean_redo_stack();
    EXPECT_EQ(fake.live.count(a), 1u);
    // The addition undone owns channel 4 and frees it once with the entry.
    Picture::undo(false);
    // The addition is now undone: channel 4 is out of the list and held by the entry alone, so
    // clearing the redo stack frees it. Channels 1 and 2 are still in the list and remain live.
    EXPECT_EQ(Order(c), (std::vector<int>{1, 2}));
    c->clean_redo_stack();
    EXPECT_EQ(fake.live.count(d), 0u);
    EXPECT_EQ(fake.live.size(), 2u);
}

// Runs the same change on a channel and on a layer mask, which differ in what comes back: a
// channel gets its mode and values, a layer mask its flag.
TEST_F(UndoMasksTest, ChannelAttributesSwapAndAModeChangeInvertsTheValues) {
    Picture::canvas* c = Document(300, 1100);
    struct Case {
        const char* name;
        bool layer_mask;
    };
    for (const Case& k : {Case{"channel", false}, Case{"layer mask", true}}) {
        SCOPED_TRACE(k.name);
        FakeMask* m = fake.Make(1, c->width, c->height, 0x10);
        PaintMask(m, Rect{0, 0, c->height, c->width}, 9);
        m->params = {false, 100, 0xFF0000FFu, TKvoStringUTF8("Old")};
        m->flag = true;
        const auto values = Values(m, c->height, c->width);
        ASSERT_TRUE(init_other_undo(c, Picture::undo_op::channel_attributes, 290, false));
        Picture::undo_stack_entry* e = c->get_latest_active_undo();
        // The test fills in the entry by hand with the state before the change. Which target field
        // is set, mask_target or layer_mask_target, tells undo which of the two rules to follow.
        e->saved_mask_parameters = m->params;
        if (k.layer_mask) {
            e->layer_mask_target = m;
            e->saved_mask_flag = m->flag;
        } else {
            e->mask_target = m;
        }
        // The attributes change; the mode change inverts a channel's values.
        m->params = {true, 300, 0xFF00FF00u, TKvoStringUTF8("New")};
        m->flag = false;
        if (!k.layer_mask) {
            // Only the channel is inverted, to match its mode going from false to true. For the
            // layer mask the values are untouched, so changed equals values there.
            ASSERT_TRUE(tile_store::invert_mask(m->db.get(), c->height, c->width));
        }
        const auto changed = Values(m, c->height, c->width);
        Picture::done_with_undo();
        for (int round = 0; round < 2; ++round) {
            Picture::undo(false);
            EXPECT_EQ(m->params.opacity, 100);
            EXPECT_EQ(m->params.colour, 0xFF0000FFu);
            EXPECT_EQ(std::string(m->params.name), "Old");
            // A layer mask keeps its mode and values; only its flag returns.
            EXPECT_EQ(m->params.mode, k.layer_mask);
            // For a channel the flag is false both before and after undo, since only the layer
            // mask case saved it.
            EXPECT_EQ(m->flag, k.layer_mask);
            EXPECT_EQ(Values(m, c->height, c->width), k.layer_mask ? changed : values);
            Picture::redo();
            EXPECT_EQ(m->params.opacity, 300);
            EXPECT_EQ(std::string(m->params.name), "New");
            EXPECT_TRUE(m->params.mode);
            EXPECT_FALSE(m->flag);
            EXPECT_EQ(Values(m, c->height, c->width), changed);
        }
        c->dispose_undo_redo();
    }
}

// Each operation has a counterpart, and the entry switches between the two codes on every undo and
// redo. The mask moves between the layer and the entry's detached_layer_mask accordingly.
TEST_F(UndoMasksTest, LayerMaskKindsUndoAndRedoInPairs) {
    Picture::canvas* c = Document(200, 200);
    Picture::layer* l = Layer(c, 100, 100);
    struct Case {
        // The code the entry carries when recorded, and the one it must carry after undo.
        Picture::undo_op kind, undone;
        // The layer's state after the operation and what the entry holds.
        bool mask_after;
    };
    const Case cases[] = {{Picture::undo_op::layer_mask_added, Picture::undo_op::layer_mask_deleted, true},
                          {Picture::undo_op::layer_mask_deleted, Picture::undo_op::layer_mask_added, false},
                          {Picture::undo_op::layer_mask_from_transparency,
                           Picture::undo_op::layer_mask_from_transparency_undone, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(undo_op_code(k.kind));
        // Each case's mask has an id of its own: a mask made later may well
        // take a freed one's address.
        const int id = 70 + int(&k - cases);
        FakeMask* m = fake.Make(id, 0, 0);
        ASSERT_TRUE(init_other_undo(c, k.kind, 329, false));
        Picture::undo_stack_entry* e = c->get_latest_active_undo();
        e->layer_ = l;
        l->mask = AsLayerMask(m);
        // For a deletion the mask belongs to the entry and not to the layer; the swap hands it
        // over and leaves the layer without one.
        if (!k.mask_after) std::swap(l->mask, e->detached_layer_mask);
        Picture::done_with_undo();
        // Cleared so that each case counts its own notifications. The reset counter keeps running,
        // so it is compared with its value just before the undo.
        fake.notified.clear();
        const int resets = fake.list_resets;

        Picture::undo(false);
        EXPECT_EQ(e->op, k.undone);
        EXPECT_EQ(l->mask != nullptr, !k.mask_after);
        EXPECT_EQ(fake.notified, (std::vector<std::pair<Picture::cruiser*, int>>{{l, 2}}));
        EXPECT_GT(fake.list_resets, resets);
        if (k.kind == Picture::undo_op::layer_mask_from_transparency) {
            // The applied list is not cleared between cases, so this also shows that the two
            // earlier cases never applied a mask.
            EXPECT_EQ(fake.applied, std::vector<Picture::cruiser*>{l});
        }
        Picture::redo();
        EXPECT_EQ(e->op, k.kind);
        EXPECT_EQ(l->mask != nullptr, k.mask_after);
        EXPECT_EQ(fake.notified.size(), 2u);
        // Made again from transparency, the mask detached by the undo goes.
        if (k.kind == Picture::undo_op::layer_mask_from_transparency) {
            // Redo makes a new mask with an id of 100 or more and disposes of the one undo had
            // detached. Checking the id still works if the new mask got the old address.
            EXPECT_FALSE(fake.HasLive(id));
        }
        // A layer mask added or deleted moves the same mask back and forth.
        if (k.kind != Picture::undo_op::layer_mask_from_transparency) {
            EXPECT_EQ(k.mask_after ? l->mask : e->detached_layer_mask, AsLayerMask(m));
        }

        // Undone once more and freed: a detached mask goes with the entry,
        // once; one the layer holds stays.
        Picture::undo(false);
        // Both pointers are read before the redo stack is cleared, because that destroys the
        // entry. Afterwards detached serves only as a key to look up in the set and is not
        // dereferenced.
        layer_mask* detached = e->detached_layer_mask;
        layer_mask* held = l->mask;
        c->clean_redo_stack();
        if (detached) {
            EXPECT_EQ(fake.live.count(M(detached)), 0u);
        }
        if (held) {
            EXPECT_EQ(fake.live.count(M(held)), 1u);
        }
        // A mask still on the layer has no other owner here, so the test frees it and clears the
        // pointer. Each case then ends with no live mask.
        if (held) fake.Free(held);
        l->mask = nullptr;
        EXPECT_TRUE(fake.live.empty());
    }
}

// A flip keeps one record for the canvas pixels and one for each channel that has a database, and
// undo exchanges them all together.
TEST_F(UndoMasksTest, FlipKeepsEachChannelsDatabase) {
    Picture::canvas* c = Document(500, 1300);
    Paint(c, Rect{0, 0, 500, 1300}, 1);
    FakeMask* channels[] = {fake.Make(1, 1300, 500), fake.Make(2, 1300, 500, 0x80),
                            fake.Make(3, 0, 0)}; // the last has no database
    for (FakeMask* m : channels) Link(c, m);
    PaintMask(channels[0], Rect{0, 0, 500, 1300}, 4);
    const auto pixels = Rows(c);
    const auto first = Values(channels[0], 500, 1300);
    const auto second = Values(channels[1], 500, 1300);

    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::flip, 45, false));
    ASSERT_TRUE(save_flip_undo(c));
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    std::vector<void*> kept;
    // Walks the records in the order they were saved. A null mask marks the canvas's own pixels;
    // the third channel has no database and so gets no record.
    for (Utility::queue* q = e->data_swaps.next; q != &e->data_swaps; q = q->next)
        kept.push_back(reinterpret_cast<Picture::picture_data_swap*>(q)->mask);
    EXPECT_EQ(kept, (std::vector<void*>{nullptr, channels[0], channels[1]}));
    // The channels work on copies equal to what they had.
    EXPECT_EQ(Values(channels[0], 500, 1300), first);
    EXPECT_EQ(Values(channels[1], 500, 1300), second);
    // The flip changes the canvas and every channel.
    Paint(c, Rect{0, 0, 500, 1300}, 2);
    PaintMask(channels[0], Rect{0, 0, 500, 1300}, 5);
    // Changes only rows 100 to 399, so undo is also checked on a channel where part of the values
    // are the same before and after.
    PaintMask(channels[1], Rect{100, 0, 400, 1300}, 6);
    Picture::done_with_undo();
    const auto flipped = Rows(c);
    const auto first_flipped = Values(channels[0], 500, 1300);
    const auto second_flipped = Values(channels[1], 500, 1300);
    for (int round = 0; round < 2; ++round) {
        Picture::undo(false);
        EXPECT_EQ(Rows(c), pixels);
        EXPECT_EQ(Values(channels[0], 500, 1300), first);
        EXPECT_EQ(Values(channels[1], 500, 1300), second);
        EXPECT_FALSE(channels[2]->db.valid());
        Picture::redo();
        EXPECT_EQ(Rows(c), flipped);
        EXPECT_EQ(Values(channels[0], 500, 1300), first_flipped);
        EXPECT_EQ(Values(channels[1], 500, 1300), second_flipped);
    }
}

// Builds by hand the record a resize would leave, then checks that undo and redo exchange the
// mask's database and both of its rectangles.
TEST_F(UndoMasksTest, ResizeExchangesMaskDatabasesAndLayerMaskRectangles) {
    Picture::canvas* c = Document(200, 200);
    Picture::layer* l = Layer(c, 100, 100);
    FakeMask* m = fake.Make(1, 100, 100, 0x40);
    m->bounds = Rect{0, 0, 100, 100};
    m->cover = Rect{0, 0, 120, 120};
    l->mask = AsLayerMask(m);
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::resample, 79, false));
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    auto* record = new Picture::picture_data_swap();
    // The three lists start out empty but must be valid circular queues, not null links.
    initqueue(&record->friskets);
    initqueue(&record->mosaic_tiles);
    initqueue(&record->mosaic_attributes);
    record->picture_ = l;
    record->mask = m;
    // Differs from the layer's 100 by 100 on purpose: if undo treated a mask's record as a
    // picture's, the layer would change size and the height checks below would fail.
    record->saved_height = 50;
    record->saved_width = 50;
    record->mask_rect = Rect{0, 0, 50, 50};
    record->saved_bounds = Rect{0, 0, 60, 60};
    // The resize gave the mask a smaller database; the record keeps the old.
    RIP::IPictureDatabase* old_db = m->db.get();
    // The record must take its handle before new_database replaces the one in the mask, or nothing
    // would keep the old database for undo.
    record->pixels_db = m->db;
    Picture::picture_database::new_database(m->db, nullptr, 13, 50, 0, RIP::tile_data_pixels, false, 0, 0);
    RIP::IPictureDatabase* new_db = m->db.get();
    // The record was filled with the new rectangles, so these swaps leave the mask with edges of
    // 50 and 60 and the record with the old 100 and 120. mask_rect pairs with bounds, and
    // saved_bounds with cover.
    std::swap(m->bounds, record->mask_rect);
    std::swap(m->cover, record->saved_bounds);
    // From here on the record belongs to the entry; the test does not delete it.
    insqueue(e->data_swaps.prev, &record->link);
    Picture::done_with_undo();

    Picture::undo(false);
    EXPECT_EQ(m->db.get(), old_db);
    EXPECT_EQ(m->bounds.bottom, 100);
    EXPECT_EQ(m->cover.bottom, 120);
    EXPECT_EQ(fake.cache_dirty, std::vector<Picture::cruiser*>{l});
    // The record is not a picture's: the layer keeps its size.
    EXPECT_EQ(l->height, 100);
    Picture::redo();
    EXPECT_EQ(m->db.get(), new_db);
    EXPECT_EQ(m->bounds.bottom, 50);
    EXPECT_EQ(m->cover.bottom, 60);
    EXPECT_EQ(l->height, 100);
}

} // namespace

namespace {

// A layer moved with its layer mask keeps the mask's rectangle in the record,
// so that undo moves the mask back over the same area.
TEST_F(UndoMasksTest, TranslationRecordKeepsTheLayerMasksRectangle) {
    Picture::canvas* c = Document(100, 100);
    Picture::layer* with_mask = Layer(c, 20, 20);
    Picture::layer* without = Layer(c, 20, 20);
    FakeMask* m = fake.Make(1, 0, 0);
    // The order is top, left, bottom, right, so the checks below expect top 2 and right 13. All
    // four numbers differ, which exposes mixed up edges.
    m->bounds = Rect{2, 3, 12, 13};
    with_mask->mask = AsLayerMask(m);
    ASSERT_TRUE(init_operations_undo(7, c));
    add_undo_trans(with_mask, 4, 5);
    add_undo_trans(without, 4, 5);
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    ASSERT_EQ(countqueue(&e->changes), 2);
    // Changes are queued in the order of the calls, so the first one is for the layer with the
    // mask.
    auto* first = reinterpret_cast<Picture::undo_change*>(e->changes.next);
    auto* second = reinterpret_cast<Picture::undo_change*>(e->changes.next->next);
    // Still 2, without the distance of the move added: the record holds the rectangle as it was
    // when add_undo_trans was called.
    EXPECT_EQ(first->mask_rect.top, 2);
    EXPECT_EQ(first->mask_rect.right, 13);
    // A layer without a mask leaves the rectangle at zero.
    EXPECT_EQ(second->mask_rect.bottom, 0);
    EXPECT_EQ(second->mask_rect.right, 0);
}

} // namespace
