// The mosaic's tile store: the record pool's holes, the shared attribute
// index, the packed block written with a document and read back (the
// current and the older layout), damaged blocks stopping with the alert and
// keeping the tiles before the damage, a mosaic that cannot be packed told
// and kept, and the mosaic following a resampled canvas.
#include "effects_fixture.h"

#include <sstream>
#include <string>
#include <vector>

#include "effects/esoterica/mosaic_effect.h"
#include "effects/esoterica/mosaic_pool.h"
#include "effects/esoterica/mosaic_store.h"
#include "fileio/native_content.h"
#include "fileio/riff_document.h"
#include "fileio/riff_parts.h"
#include "picture/document_parts_neighbour.h"
#include "picture/undo_mosaic.h"
#include "resample/resize_image.h"
#include "resources/alerts.h"
#include "support/alert_recorder.h"
#include "utility/queues.h"
#include "utility/tile_memory.h"
#include "wet/impasto_commands.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace effects_test {
namespace {

using Zantiq::Orvella::Imaging::TileOutline;
using Zantiq::Orvella::Imaging::TilePoint;

// Big-endian bytes of a block, written field by field.
struct MosaicStoreBytes {
    // The stream so far. The writers below append to it and return the object, so a block is built
    // as one chain of calls, in the order in which it is read.
    std::vector<uint8_t> bytes;
    MosaicStoreBytes& s16(int v) {
        // Narrowing to 16 bits first gives negative values their two's complement form: -2 becomes
        // 0xFFFE and goes out as FF, FE, the same two bytes an empty packed block starts with.
        bytes.push_back(uint8_t(uint16_t(v) >> 8));
        bytes.push_back(uint8_t(v));
        return *this;
    }
    // The parameter is 64 bits wide so that an unsigned colour and a negative count can both be
    // passed. The cast keeps the low 32 bits, so -1 is written as FF FF FF FF.
    MosaicStoreBytes& s32(int64_t v) {
        const auto u = uint32_t(v);
        for (int shift : {24, 16, 8, 0}) bytes.push_back(uint8_t(u >> shift));
        return *this;
    }
    // A tile of the current layout: colour, index, then two square outlines.
    MosaicStoreBytes& tile(uint32_t colour, int index, int na, int nb, int at = 0) {
        // The counts are written as given, even when they are out of range. Corner i is the pair
        // at + i, at + 2 * i, in units of 65536: two corners from 5 are (5, 5) and (6, 7). A count
        // of zero or less writes no corners, while 1001 writes every one of them, so a reader that
        // refuses that count does so because of the count and not for want of data.
        s32(colour).s16(index).s16(na).s16(nb);
        for (int n : {na, nb})
            for (int i = 0; i < n; ++i) s32((at + i) * 65536).s32((at + i * 2) * 65536);
        return *this;
    }
};

// Builds eight settings that all differ, 65536 apart, so that a value stored in the wrong place
// shows up in a comparison. A base of 65536 gives 1 to 8 times 65536; a base of -2 * 65536 also
// brings in two negative values and a zero.
std::vector<int32_t> MosaicSettingsOf(int32_t base) {
    std::vector<int32_t> v(8);
    for (int i = 0; i < 8; ++i) v[size_t(i)] = base + i * 65536;
    return v;
}

class MosaicStoreTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        previousAlerts = Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        // The three registrations are emptied before attach_mosaic_effect runs, so the mosaic
        // registers into empty slots rather than on top of what an earlier test left. The old
        // values are kept, and TearDown puts them back.
        previousMosaic = Registered<Picture::IMosaicEffect>::set(nullptr);
        previousRecords = Registered<FileIO::INativeDocumentRecords>::set(nullptr);
        previousParts = Registered<Picture::IDocumentParts>::set(nullptr);
        Fx::attach_mosaic_effect(Fx::effects_services());
        doc = Shown(60, 80);
    }
    void TearDown() override {
        // The order matters here. Documents and tiles are released while the mosaic effect and the
        // record owners are still registered, and the alert presenter is put back last, so that an
        // alert raised during the release still reaches the recorder, which is a member of this
        // fixture.
        for (Picture::canvas* c : opened) FileIO::dispose_document(c);
        if (doc) Fx::free_canvas_mosaic(doc);
        EffectsTest::TearDown();
        Registered<Picture::IDocumentParts>::set(previousParts);
        Registered<FileIO::INativeDocumentRecords>::set(previousRecords);
        Registered<Picture::IMosaicEffect>::set(previousMosaic);
        // Clears the preparer whatever the test did: a refusing one lives on a test's stack, and
        // its pointer must not outlast that test.
        Zantiq::Orvella::Utility::TileMemoryPreparer::set(nullptr);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(previousAlerts);
    }

    // A tile of the given colour laid with the given settings, a square of
    // `side` pixels at (x, y) inside its grout, appended to the canvas.
    mosaic_tile* Lay(Picture::canvas* c, uint32_t colour, const std::vector<int32_t>& settings, double x, double y,
                     double side) {
        const auto square = [](double x0, double y0, double s) {
            TileOutline o;
            // Four corners but five points: the last point repeats the first to close the outline,
            // and count leaves it out. The bounds are worked out from the points before the
            // outline is handed over.
            o.count = 4;
            o.points = {{Fixed(x0), Fixed(y0)}, {Fixed(x0 + s), Fixed(y0)}, {Fixed(x0 + s), Fixed(y0 + s)},
                        {Fixed(x0), Fixed(y0 + s)}, {Fixed(x0), Fixed(y0)}};
            Zantiq::Orvella::Imaging::tile_boundary_bounds(o);
            return o;
        };
        // The settings must hold eight values, as only a bare pointer is passed. The grout starts
        // one pixel up and left and is two pixels longer, so a tile at 5 with side 8 has its
        // outline from 5 to 13 and its grout from 4 to 14.
        mosaic_tile* t = Registered<Picture::IMosaicEffect>::get().alloc_mosaic_tile(
            c, colour, settings.data(), square(x, y, side), square(x - 1, y - 1, side + 2));
        EXPECT_NE(t, nullptr);
        // The new tile is not in the canvas's list yet. Inserting it after the last link puts it
        // at the end, so list order is laying order, which the picking and packing checks rely on.
        if (t) insqueue(c->mosaic_tiles.prev, Picture::mosaic_tile_link(t));
        return t;
    }

    // A tile as comparable values: colour, index and both corner lists.
    struct TileView {
        uint32_t colour;
        int index;
        std::vector<TilePoint> outline, grout;
        // Compares colour, index and every corner, including the closing one. Flags and bounds are
        // not part of the view, so tests that care about those check them on the tile itself.
        bool operator==(const TileView&) const = default;
    };
    static std::vector<TileView> Tiles(Picture::canvas* c) {
        std::vector<TileView> out;
        // The list is a ring whose head is a member of the canvas, so the walk ends on coming back
        // to the head, and an empty list gives an empty result. The points are copied, so a view
        // taken before a change still holds the old corners after it.
        for (Utility::queue* q = c->mosaic_tiles.next; q != &c->mosaic_tiles; q = q->next) {
            const mosaic_tile* t = Picture::mosaic_tile_of(q);
            out.push_back({t->colour, t->attributes_index, t->outline->points, t->grout_outline->points});
        }
        return out;
    }
    static std::vector<std::vector<int32_t>> Attributes(Picture::canvas* c) {
        std::vector<std::vector<int32_t>> out;
        for (Utility::queue* q = c->mosaic_attributes.next; q != &c->mosaic_attributes;
             q = q->next) {
            const auto* a = reinterpret_cast<const mosaic_attributes*>(q);
            // Each row is the record's index followed by its eight settings: row[0] is the index
            // and row[1] the first setting. The cast above relies on the queue link standing at
            // the start of mosaic_attributes.
            std::vector<int32_t> row{a->index};
            int32_t v[8];
            Fx::mosaic_attribute_values(*a, v);
            row.insert(row.end(), v, v + 8);
            out.push_back(row);
        }
        return out;
    }
    // Counts the recorded alerts whose whole text equals the string stored under the key. Tests
    // pair it with the size of alerts.shown to prove that no other alert came up as well.
    int Alerted(const char* key) const {
        const std::string text = orvella_test::RecordingAlertPresenter::textOf(key);
        int n = 0;
        for (const std::string& s : alerts.shown) n += s == text;
        return n;
    }
    std::string SaveDocument(Picture::canvas* c) {
        std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
        std::string error;
        // A fatal assertion cannot be used in a function that returns a value, so a failed write
        // is reported here and the caller goes on with whatever bytes were written.
        EXPECT_TRUE(FileIO::write_RIFF(stream, c, {}, error)) << error;
        return stream.str();
    }
    FileIO::RiffReadResult OpenDocument(const std::string& bytes) {
        std::stringstream stream(bytes, std::ios::in | std::ios::binary);
        FileIO::RiffReadResult r = FileIO::open_RIFF(stream, long(bytes.size()), TKvoStringUTF8(), {});
        // A document that opened is remembered and disposed of in TearDown, so callers must not
        // free it themselves. On failure the pointer stays null and nothing is remembered.
        if (r.document) opened.push_back(r.document);
        return r;
    }

    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Resources::IAlertPresenter* previousAlerts = nullptr;
    Picture::IMosaicEffect* previousMosaic = nullptr;
    FileIO::INativeDocumentRecords* previousRecords = nullptr;
    Picture::IDocumentParts* previousParts = nullptr;
    Picture::canvas* doc = nullptr;
    std::vector<Picture::canvas*> opened;
};

TEST_F(MosaicStoreTest, ThePoolCutsRecordsFromHolesAndJoinsThemBackWhenFreed) {
    using Pool = Fx::MosaicRecordPool;
    {
        // A record of a chunk's size or more is refused and reported; the
        // largest that fits takes a fresh chunk, the first one's hole being
        // too small by the slack, and leaves a 4-byte hole.
        Pool pool;
        // A record takes 16 bytes more than was asked for. 59981 would need 59997 of the chunk's
        // 60000 bytes and is refused; 59980 needs 59996, which leaves the 4 bytes at offset 59996
        // checked below.
        EXPECT_EQ(pool.allocate(59981), nullptr);
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0], "Corrupt hole size in VLRALLOC");
        EXPECT_NE(pool.allocate(59980), nullptr);
        ASSERT_EQ(pool.chunk_count(), 2u);
        EXPECT_EQ(pool.holes(1), (std::vector<std::pair<int, int>>{{59996, 4}}));
        EXPECT_EQ(pool.holes(0), (std::vector<std::pair<int, int>>{{0, 60000}}));
        EXPECT_EQ(pool.allocate(-1), nullptr);
    }
    {
        // Three records freed middle, first, last: one hole over the chunk.
        Pool pool;
        void* a = pool.allocate(100);
        void* b = pool.allocate(200);
        void* c = pool.allocate(300);
        ASSERT_TRUE(a && b && c);
        // 116 is the 100 bytes asked for plus the 16 of overhead. The records therefore start at
        // 0, 116 and 332, and the last one ends at 648.
        EXPECT_EQ(static_cast<uint8_t*>(b) - static_cast<uint8_t*>(a), 116);
        // Freeing the middle record first leaves a hole with a used record on either side, so
        // nothing can be joined yet. Freeing a then joins on one side, and freeing c has to join
        // the holes before and after it into one.
        pool.release(b);
        EXPECT_EQ(pool.holes(0), (std::vector<std::pair<int, int>>{{116, 216}, {648, 60000 - 648}}));
        pool.release(a);
        pool.release(c);
        EXPECT_EQ(pool.holes(0), (std::vector<std::pair<int, int>>{{0, 60000}}));
    }
    {
        // A hole less than 20 bytes larger than the record is passed over.
        Pool pool(400, 10);
        void* a = pool.allocate(84);  // a 100-byte record
        void* b = pool.allocate(264); // 280 bytes, leaving a 20-byte hole
        ASSERT_TRUE(a && b);
        pool.release(a);
        void* fits = pool.allocate(64); // 80 bytes: exactly 20 fewer than the hole
        EXPECT_EQ(fits, a);
        pool.release(fits);
        // The freed 80 bytes join the 20 left over behind them, so the hole is 100 bytes again.
        // The 20 bytes at 380 stay apart, because b still lies between.
        EXPECT_EQ(pool.holes(0), (std::vector<std::pair<int, int>>{{0, 100}, {380, 20}}));
        void* tooBig = pool.allocate(68); // 84 bytes: only 16 fewer
        EXPECT_NE(tooBig, nullptr);
        EXPECT_EQ(pool.chunk_count(), 2u) << "served from a new chunk";
        EXPECT_NE(tooBig, a);
    }
    {
        // A record of another pool is reported and left alone.
        Pool one, other;
        void* a = one.allocate(40);
        alerts.shown.clear();
        // The release goes to a pool that did not hand out the record. The holes of the pool that
        // did are checked afterwards to show that the record still takes up its 56 bytes.
        other.release(a);
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0], "Bad Table Address in VLRFREE");
        EXPECT_EQ(one.holes(0), (std::vector<std::pair<int, int>>{{56, 60000 - 56}}));
    }
    {
        // Without a descriptor for a new hole the space stays lost, silently;
        // the pool cannot grow past its chunk allowance.
        Pool pool(1000, 1);
        void* a = pool.allocate(100);
        void* b = pool.allocate(100);
        ASSERT_TRUE(a && b);
        alerts.shown.clear();
        // The pool's one descriptor already describes the hole at 232, behind the two 116-byte
        // records. The space of a does not touch that hole, since b lies between, so it would need
        // a second descriptor.
        pool.release(a);
        EXPECT_EQ(pool.holes(0), (std::vector<std::pair<int, int>>{{232, 768}}));
        EXPECT_TRUE(alerts.shown.empty());
        pool.set_chunks_left(0);
        // 900 bytes need 916, more than the 768 left in the hole, so a new chunk would be required
        // and none may be added.
        EXPECT_EQ(pool.allocate(900), nullptr);
    }
}

TEST_F(MosaicStoreTest, TilesLaidWithTheSameSettingsShareOneAttributeRecord) {
    Fx::MosaicStore& store = Fx::mosaic_store();
    const std::vector<int32_t> first = MosaicSettingsOf(65536), second = MosaicSettingsOf(3 * 65536);
    // A known set of eight values gives back its existing index, and a new set gets the next one,
    // counting from 1. The third call repeats the first set and must not add a record.
    EXPECT_EQ(store.assign_mosaic_attributes_index(doc, first.data()), 1);
    EXPECT_EQ(store.assign_mosaic_attributes_index(doc, second.data()), 2);
    EXPECT_EQ(store.assign_mosaic_attributes_index(doc, first.data()), 1);
    // The next index is one above the largest, not the count.
    reinterpret_cast<mosaic_attributes*>(doc->mosaic_attributes.prev)->index = 5;
    const std::vector<int32_t> third = MosaicSettingsOf(7 * 65536);
    // With the last record renumbered from 2 to 5, the new one gets 6. Going by the count would
    // have given 3. Index 2 now belongs to no record, so looking it up gives null.
    EXPECT_EQ(store.assign_mosaic_attributes_index(doc, third.data()), 6);
    EXPECT_EQ(Fx::get_mosaic_attributes(doc, 6)->base_tile_width, 7 * 65536);
    EXPECT_EQ(Fx::get_mosaic_attributes(doc, 2), nullptr);

    // The outlines run from 10 to 20 and from 15 to 25 on both axes, so they overlap. The point 16
    // lies in both and goes to a, which was laid first; 24 lies beyond a's grout edge at 21 and
    // goes to b.
    mosaic_tile* a = Lay(doc, 0x102030, first, 10, 10, 10);
    mosaic_tile* b = Lay(doc, 0x405060, third, 15, 15, 10);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->attributes_index, 1);
    EXPECT_EQ(b->attributes_index, 6);
    // The first tile in list order holding the point; bounds are inclusive.
    EXPECT_EQ(Fx::pick_tile(doc, Fixed(16), Fixed(16)), a);
    EXPECT_EQ(Fx::pick_tile(doc, Fixed(24), Fixed(24)), b);
    EXPECT_EQ(Fx::pick_tile(doc, Fixed(5), Fixed(5)), nullptr);
}

TEST_F(MosaicStoreTest, AMosaicPacksAndUnpacksToTheSameTilesAndRecords) {
    Fx::MosaicStore& store = Fx::mosaic_store();
    {
        // No tiles: exactly the eight bytes of an empty block, which read
        // back add nothing and make no tile database.
        std::vector<uint8_t> block;
        ASSERT_TRUE(Fx::pack_mosaic_tiles(doc, block));
        // FF FE is the current layout's marker, -2. After it come a two-byte count of settings
        // records and a four-byte count of tiles, both zero here.
        EXPECT_EQ(block, (std::vector<uint8_t>{0xFF, 0xFE, 0, 0, 0, 0, 0, 0}));
        Picture::canvas* other = Document(20, 20);
        EXPECT_TRUE(Fx::unpack_mosaic_tiles(other, block));
        EXPECT_TRUE(emptyqueue(&other->mosaic_tiles));
        EXPECT_TRUE(emptyqueue(&other->mosaic_attributes));
        EXPECT_EQ(store.existing_tile_database(other), nullptr);
        Picture::canvas::SetCanvasMainBuffer(doc);
    }
    // The first and third tiles share their settings, so three tiles need two records. The second
    // brings negative settings and fractional positions, which must come back unchanged.
    Lay(doc, 0x00FF8040, MosaicSettingsOf(65536), 5, 5, 8);
    Lay(doc, 0x00102030, MosaicSettingsOf(-2 * 65536), 20.5, 7.25, 6);
    Lay(doc, 0x00FFFFFF, MosaicSettingsOf(65536), 40, 30, 12);
    std::vector<uint8_t> block;
    ASSERT_TRUE(Fx::pack_mosaic_tiles(doc, block));
    // A settings record is a 2-byte index and eight 4-byte values, 34 bytes. A tile is 10 bytes of
    // colour, index and two counts, then eight corners of 8 bytes. That makes 8 + 68 + 222 = 298
    // bytes, with no room for bounds or closing points, so reading has to rebuild both.
    EXPECT_EQ(block.size(), 8u + 2 * 34 + 3 * (10 + 8 * 8));
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 8),
              (std::vector<uint8_t>{0xFF, 0xFE, 0, 2, 0, 0, 0, 3}));

    Picture::canvas* back = Document(60, 80);
    ASSERT_TRUE(Fx::unpack_mosaic_tiles(back, block));
    EXPECT_EQ(Tiles(back), Tiles(doc));
    EXPECT_EQ(Attributes(back), Attributes(doc));
    const mosaic_tile* first = Picture::mosaic_tile_of(back->mosaic_tiles.next);
    EXPECT_EQ(first->outline->points.back(), first->outline->points.front()) << "closed again";
    EXPECT_EQ(first->outline->left, Fixed(5));
    EXPECT_EQ(first->grout_outline->bottom, Fixed(14));
    EXPECT_EQ(first->flags, 0);
    // A document with tiles gets its idle tile database.
    Picture::picture_database* td = store.existing_tile_database(back);
    ASSERT_NE(td, nullptr);
    unsigned int px[3] = {};
    // Row 59 and columns 77 to 79 are the far corner of the 60 by 80 canvas, so the database must
    // span the whole canvas and not just the part with tiles.
    ASSERT_TRUE(tile_store::get_row(td->get(), 59, 77, 3, px));
    EXPECT_EQ(px[0], 0xFF000000u);
    EXPECT_EQ(px[2], 0xFF000000u);
    Fx::free_canvas_mosaic(back);
}

TEST_F(MosaicStoreTest, TheOlderLayoutGivesEachDistinctSetOfSettingsOneRecord) {
    MosaicStoreBytes b;
    // The older layout is marked -1 and goes straight on to the tile count. It has no table of
    // settings records: each tile carries its own eight values between its colour and its corner
    // counts.
    b.s16(-1).s32(3);
    for (int base : {1, 1, 4}) {
        b.s32(0x00AABBCC + base);
        for (int32_t v : MosaicSettingsOf(base * 65536)) b.s32(v);
        b.s16(3).s16(4);
        // The seven corners are three for the outline and four for the grout. Once read, the lists
        // hold 4 and 5 points because each is closed with its first corner.
        for (int i = 0; i < 7; ++i) b.s32(i * 65536).s32((i % 3) * 65536);
    }
    ASSERT_TRUE(Fx::unpack_mosaic_tiles(doc, b.bytes));
    const auto tiles = Tiles(doc);
    ASSERT_EQ(tiles.size(), 3u);
    // The indices are handed out while reading: the two tiles with base 1 share record 1, and the
    // tile with base 4 gets record 2. In records[1][1] below, the second subscript skips the
    // index, which leads each row.
    EXPECT_EQ(tiles[0].index, 1);
    EXPECT_EQ(tiles[1].index, 1);
    EXPECT_EQ(tiles[2].index, 2);
    EXPECT_EQ(tiles[2].colour, 0x00AABBD0u);
    EXPECT_EQ(tiles[0].outline.size(), 4u);
    EXPECT_EQ(tiles[0].grout.size(), 5u);
    const auto records = Attributes(doc);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1][1], 4 * 65536);
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(MosaicStoreTest, ADamagedBlockStopsWithTheAlertAndKeepsTheTilesBeforeIt) {
    // Two good tiles of the current layout, then what each case appends.
    const auto good = [] {
        MosaicStoreBytes b;
        // The header announces one settings record and three tiles, but two tiles are written
        // here. Each case supplies a bad third tile or none at all. The second good tile has two
        // outline corners and one grout corner, the smallest counts that are accepted.
        b.s16(-2).s16(1).s32(3).s16(1);
        for (int32_t v : MosaicSettingsOf(65536)) b.s32(v);
        b.tile(0x11, 1, 3, 4).tile(0x22, 1, 2, 1, 5);
        return b;
    };
    struct Case {
        const char* what;
        MosaicStoreBytes bytes;
        // What unpack_mosaic_tiles returns. It is false when the marker or the tile count cannot
        // be used, and true once the header is understood, even if the damage comes before the
        // first tile and kept is 0.
        bool read;
        size_t kept;
    };
    MosaicStoreBytes cutInCorners = good();
    cutInCorners.tile(0x33, 1, 3, 3);
    // The third tile takes 58 bytes. Cutting 5 removes its last coordinate and one byte of the
    // coordinate before that, so the data ends inside a number.
    cutInCorners.bytes.resize(cutInCorners.bytes.size() - 5);
    MosaicStoreBytes cutInHead = good();
    // Stops after the outline's corner count, where the grout's count should follow.
    cutInHead.s32(0x33).s16(1).s16(3);
    MosaicStoreBytes cutInRecords;
    // Announces two settings records and one tile, then ends after the first record's index and
    // one of its eight values.
    cutInRecords.s16(-2).s16(2).s32(1).s16(1).s32(5);
    MosaicStoreBytes olderCut;
    olderCut.s16(-1).s32(2).s32(0x44).s32(1).s32(2);
    std::vector<Case> cases{
        {"an unknown marker", MosaicStoreBytes().s16(-3).s16(0).s32(0), false, 0},
        {"a marker of 0", MosaicStoreBytes().s16(0).s16(0).s32(0), false, 0},
        {"an empty block", MosaicStoreBytes(), false, 0},
        {"a negative tile count", MosaicStoreBytes().s16(-2).s16(0).s32(-1), false, 0},
        {"an outline of one corner", good().tile(0x33, 1, 1, 3), true, 2},
        {"an outline of 1001 corners", good().tile(0x33, 1, 1001, 3), true, 2},
        {"a grout outline of no corners", good().tile(0x33, 1, 3, 0), true, 2},
        {"a grout outline of 1001 corners", good().tile(0x33, 1, 3, 1001), true, 2},
        {"a negative corner count", good().tile(0x33, 1, -4, 3), true, 2},
        {"data cut in a tile's corners", cutInCorners, true, 2},
        {"data cut in a tile's counts", cutInHead, true, 2},
        {"more tiles counted than stored", good(), true, 2},
        {"data cut in the settings records", cutInRecords, true, 0},
        {"an older block cut in a tile's settings", olderCut, true, 0},
    };
    for (Case& c : cases) {
        Picture::canvas* target = Document(40, 40);
        alerts.shown.clear();
        std::string damage;
        EXPECT_EQ(Fx::unpack_mosaic_tiles(target, c.bytes.bytes, &damage), c.read) << c.what;
        // One alert for the whole block, however it is damaged, and the next line shows that no
        // second kind of alert joins it.
        EXPECT_EQ(Alerted("1_558"), 1) << c.what;
        EXPECT_EQ(alerts.shown.size(), 1u) << c.what;
        EXPECT_FALSE(damage.empty()) << c.what;
        EXPECT_EQ(size_t(countqueue(&target->mosaic_tiles)), c.kept) << c.what;
        if (c.kept == 2) {
            const auto tiles = Tiles(target);
            EXPECT_EQ(tiles[0].colour, 0x11u) << c.what;
            // Two stored corners and the closing one, which shows that the last tile before the
            // damage was finished properly and not left half built.
            EXPECT_EQ(tiles[1].outline.size(), 3u) << c.what;
        }
        // The tile database follows the tiles that were kept: a damaged block that still gave
        // tiles makes one, and a block that gave none does not.
        EXPECT_EQ(Fx::mosaic_store().existing_tile_database(target) != nullptr, c.kept > 0) << c.what;
        Fx::free_canvas_mosaic(target);
    }
    // The full block reads without an alert.
    MosaicStoreBytes whole = good();
    // 1000 corners is the largest count accepted for either outline, one below the refused 1001.
    // This tile also makes up the three that the header announces.
    whole.tile(0x33, 1, 1000, 1000);
    Picture::canvas* target = Document(40, 40);
    alerts.shown.clear();
    EXPECT_TRUE(Fx::unpack_mosaic_tiles(target, whole.bytes));
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_EQ(countqueue(&target->mosaic_tiles), 3);
    Fx::free_canvas_mosaic(target);
}

TEST_F(MosaicStoreTest, ADocumentWithTilesSavesAndReopensItsMosaicExactly) {
    Lay(doc, 0x00FF8040, MosaicSettingsOf(65536), 5, 5, 8);
    Lay(doc, 0x00102030, MosaicSettingsOf(2 * 65536), 20.5, 7.25, 6);
    Lay(doc, 0x00405060, MosaicSettingsOf(65536), 50, 30, 9.5);
    const std::string bytes = SaveDocument(doc);
    FileIO::RiffReadResult back = OpenDocument(bytes);
    ASSERT_NE(back.document, nullptr) << back.error;
    // The message after << is evaluated only when the check fails, and then there is a first
    // warning to index.
    EXPECT_TRUE(back.warnings.empty()) << back.warnings[0];
    EXPECT_EQ(Tiles(back.document), Tiles(doc));
    EXPECT_EQ(Attributes(back.document), Attributes(doc));
    EXPECT_NE(Fx::mosaic_store().existing_tile_database(back.document), nullptr);
    // And again from the reopened document, to the same bytes of the block.
    std::vector<uint8_t> once, twice;
    // Packing both documents compares what the views leave out, namely the order and layout of the
    // bytes.
    ASSERT_TRUE(Fx::pack_mosaic_tiles(doc, once));
    ASSERT_TRUE(Fx::pack_mosaic_tiles(back.document, twice));
    EXPECT_EQ(once, twice);
}

// The document records' owners join their chain once each: the impasto
// lighting's owner and the mosaic's, registered again in turn as a second
// start in one process registers them, neither drops the other nor stands
// behind itself (a save then went round the two for ever).
TEST_F(MosaicStoreTest, TheMosaicStillSavesWhenTheRecordOwnersRegisterAgain) {
    // SetUp has already attached the mosaic once, so with these four calls each owner registers
    // more than once and in turn with the other. The save below must both come to an end and still
    // contain the mosaic.
    Zantiq::Orvella::Wet::register_impasto_records();
    Fx::attach_mosaic_effect(Fx::effects_services());
    Zantiq::Orvella::Wet::register_impasto_records();
    Fx::attach_mosaic_effect(Fx::effects_services());
    Lay(doc, 0x00FF8040, MosaicSettingsOf(65536), 5, 5, 8);
    FileIO::RiffReadResult back = OpenDocument(SaveDocument(doc));
    ASSERT_NE(back.document, nullptr) << back.error;
    EXPECT_EQ(Tiles(back.document), Tiles(doc));
}

// Refuses to make room for anything of `limit` bytes or more.
class MosaicRefusingMemory : public Zantiq::Orvella::Utility::IMemoryPreparer {
public:
    // The comparison is strict, so with the default limit of 0 every request is refused, even one
    // for no bytes.
    bool memory_prep(unsigned long long bytes) override { return bytes < limit; }
    unsigned long long limit = 0;
};

TEST_F(MosaicStoreTest, AMosaicThatCannotBePackedIsToldAndStaysInTheDocument) {
    for (int i = 0; i < 20; ++i) Lay(doc, 0x00101010u * uint32_t(i % 16), MosaicSettingsOf(65536), i * 3, 10, 2);
    const std::vector<TileView> before = Tiles(doc);
    MosaicRefusingMemory refusing;
    // That is 1522 bytes, above the limit of 1000. All twenty tiles share one settings record,
    // hence the single 34.
    refusing.limit = 1000; // the block is 8 + 34 + 20 * 74 bytes
    Zantiq::Orvella::Utility::TileMemoryPreparer::set(&refusing);
    alerts.shown.clear();
    std::vector<uint8_t> record;
    EXPECT_FALSE(
        Registered<FileIO::INativeDocumentRecords>::get().pack(*doc, FileIO::kMosaicType, record));
    // Checked before the whole document is saved, because that save asks for the mosaic again
    // under the same refusal.
    EXPECT_EQ(Alerted("1_559"), 1);
    EXPECT_EQ(Tiles(doc), before);
    // The save itself must succeed, which SaveDocument checks: a mosaic that cannot be packed is
    // left out of the file without stopping the rest.
    const std::string bytes = SaveDocument(doc);
    // Lifted before the file is opened again. Otherwise an empty tile list could come from a
    // refusal while reading, and would not prove that the tiles were left out when saving.
    Zantiq::Orvella::Utility::TileMemoryPreparer::set(nullptr);
    EXPECT_EQ(Tiles(doc), before) << "the open document keeps its tiles";
    FileIO::RiffReadResult back = OpenDocument(bytes);
    ASSERT_NE(back.document, nullptr) << back.error;
    EXPECT_TRUE(emptyqueue(&back.document->mosaic_tiles));
}

TEST_F(MosaicStoreTest, AResampledCanvasScalesItsTilesAndUndoBringsThemBack) {
    Picture::canvas* c = Shown(100, 200);
    Lay(c, 0x00123456, {Fixed(10), Fixed(20), Fixed(0.5), Fixed(2), 3, 4, 5, 6}, 10, 10, 8);
    const std::vector<TileView> before = Tiles(c);
    const auto attributesBefore = Attributes(c);
    // The sizes are given as old height and width, then new height and width. Here the width alone
    // doubles, so x coordinates double and y coordinates stay as they are.
    Fx::resize_mosaic_tiles(c, 100, 200, 100, 400);
    const auto after = Tiles(c);
    ASSERT_EQ(after.size(), 1u);
    for (size_t i = 0; i < after[0].outline.size(); ++i) {
        EXPECT_EQ(after[0].outline[i].x, before[0].outline[i].x * 2);
        EXPECT_EQ(after[0].outline[i].y, before[0].outline[i].y);
    }
    EXPECT_EQ(Picture::mosaic_tile_of(c->mosaic_tiles.next)->outline->right, Fixed(36));
    // The first, second and fourth settings double although the height did not change; the third
    // and the last four are left alone. The leading 1 is the record's index.
    EXPECT_EQ(Attributes(c)[0], (std::vector<int32_t>{1, Fixed(20), Fixed(40), Fixed(0.5), Fixed(4), 3, 4, 5, 6}));
    // Goes back to the original size, so that the resample below starts from the tile at 10 and
    // its factor of 1.5 gives 15. The comparison with the first views at the end also depends on
    // this being exact.
    Fx::resize_mosaic_tiles(c, 100, 400, 100, 200);

    // Through the program's resample: the tiles follow, undo puts them back.
    ASSERT_TRUE(resize_the_image(1.5));
    EXPECT_EQ(Picture::mosaic_tile_of(c->mosaic_tiles.next)->outline->left, Fixed(15));
    EXPECT_EQ(Picture::mosaic_tile_of(c->mosaic_tiles.next)->outline->top, Fixed(15));
    Picture::undo(false);
    EXPECT_EQ(Tiles(c), before);
    EXPECT_EQ(Attributes(c), attributesBefore);
}

} // namespace
} // namespace effects_test
