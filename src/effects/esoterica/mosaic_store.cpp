// The mosaic's tiles and attribute records: their allocation from the record
// pool, the canvas's lists and tile database, the packed block saved with a
// document and its reading, and the rescaling of a mosaic with its canvas.
#include "effects/esoterica/mosaic_store.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "effects/esoterica/mosaic_script.h"
#include "picture/canvas.h"
#include "picture/picture_fill.h"
#include "picture/tile_store.h"
#include "resources/alerts.h"
#include "utility/tile_memory.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

using Imaging::TileOutline;
using Imaging::TilePoint;

// The order of the eight values is part of the saved block: pack_mosaic_tiles writes them as they
// come out here and SetMosaicAttributeValues takes them back by position. Swapping two entries in
// one function but not the other would exchange settings when a document is read.
void mosaic_attribute_values(const mosaic_attributes& a, int32_t values[8]) {
    const int32_t v[8] = {a.base_tile_width,       a.base_tile_height,        a.pressure_min_fraction,
                          a.grout_width,           a.random_angle_spread,     a.random_length_tolerance,
                          a.random_width_tolerance, a.random_grout_tolerance};
    std::copy(v, v + 8, values);
}

namespace {

// The inverse of mosaic_attribute_values. The record's index and link are left alone, so the
// caller sets those itself.
void SetMosaicAttributeValues(mosaic_attributes& a, const int32_t v[8]) {
    a.base_tile_width = v[0];
    a.base_tile_height = v[1];
    a.pressure_min_fraction = v[2];
    a.grout_width = v[3];
    a.random_angle_spread = v[4];
    a.random_length_tolerance = v[5];
    a.random_width_tolerance = v[6];
    a.random_grout_tolerance = v[7];
}

// A head whose links are still null has not been used yet and must be made an empty ring before
// anything is inserted or walked. A head already in use is left as it is, because initialising it
// again would lose its records.
void ReadyMosaicQueue(Utility::queue* head) {
    if (head->next == nullptr || head->prev == nullptr) initqueue(head);
}

} // namespace

mosaic_tile* MosaicStore::alloc_mosaic_tile() {
    void* space = mPool.allocate(int(sizeof(mosaic_tile)));
    if (space == nullptr) return nullptr;
    // The zeroing matters beyond tidiness: both outline pointers start null, so free_mosaic_tile
    // can be handed a tile whose reading stopped halfway.
    std::memset(space, 0, sizeof(mosaic_tile));
    return static_cast<mosaic_tile*>(space);
}

// Frees the tile together with both outlines it owns. The list is not touched here, so a linked
// tile has to be taken out with remqueue first.
void MosaicStore::free_mosaic_tile(mosaic_tile* tile) {
    if (tile == nullptr) return;
    free_tile_boundary(tile->outline);
    free_tile_boundary(tile->grout_outline);
    tile->outline = tile->grout_outline = nullptr;
    mPool.release(tile);
}

// The corners are left for the caller to fill. count holds n without the closing corner, yet
// readOutline writes that corner at points[n], so the allocation has to have room for n + 1
// points. n must fit 16 bits.
TileOutline* MosaicStore::alloc_tile_boundary(int n) {
    Imaging::TileOutlinePtr made = mOutlines.allocate(n);
    if (!made) return nullptr;
    made->count = int16_t(n);
    return made.release();
}

// Outlines come from the outline pool as owned pointers: handing one back
// is deleting it.
void MosaicStore::free_tile_boundary(TileOutline* outline) { delete outline; }

mosaic_attributes* MosaicStore::alloc_mosaic_attributes() {
    void* space = mPool.allocate(int(sizeof(mosaic_attributes)));
    if (space == nullptr) return nullptr;
    std::memset(space, 0, sizeof(mosaic_attributes));
    return static_cast<mosaic_attributes*>(space);
}

void MosaicStore::free_mosaic_attributes(mosaic_attributes* record) { mPool.release(record); }

// Tiles with equal settings share one record. The list is searched for the same eight values, and
// when none match a new record goes to the tail with the largest index plus one: indices 1, 2 and
// 5 give 6, and an empty list gives 1. Gaps are not reused. The result is -1 for a null canvas,
// when the largest index is already 32767, or when memory runs out.
int16_t MosaicStore::assign_mosaic_attributes_index(Picture::canvas* c, const int32_t values[8]) {
    if (c == nullptr) return -1;
    Utility::queue* head = &c->mosaic_attributes;
    ReadyMosaicQueue(head);
    int largest = 0;
    for (Utility::queue* q = head->next; q != head; q = q->next) {
        // The cast from queue to record works because link sits at the very start of the record.
        // The same holds for mosaic_tile, so link must stay the first member of both.
        const auto* a = reinterpret_cast<const mosaic_attributes*>(q);
        int32_t held[8];
        mosaic_attribute_values(*a, held);
        if (std::equal(held, held + 8, values)) return a->index;
        largest = std::max(largest, int(a->index));
    }
    if (largest >= 32767) return -1;
    mosaic_attributes* made = alloc_mosaic_attributes();
    if (made == nullptr) return -1;
    made->index = int16_t(largest + 1);
    SetMosaicAttributeValues(*made, values);
    insqueue(head->prev, &made->link);
    return made->index;
}

// Looks up without creating, and an entry that is present but not valid counts as none. The
// pointer refers to the map's own entry, so it must not be kept past the entry's removal.
Picture::picture_database* MosaicStore::existing_tile_database(const Picture::canvas* c) {
    auto found = mTileDatabases.find(c);
    return found != mTileDatabases.end() && found->second.valid() ? &found->second : nullptr;
}

Picture::picture_database* MosaicStore::tile_database(Picture::canvas* c) {
    if (c == nullptr) return nullptr;
    if (Picture::picture_database* held = existing_tile_database(c)) return held;
    // Indexing the map inserts an empty entry that new_database then fills in place. If that fails
    // the entry is erased again, so a later call starts afresh.
    Picture::picture_database& db = mTileDatabases[c];
    Picture::picture_database::new_database(db, c, c->width, c->height, c->pixel_db);
    if (db.valid()) return &db;
    mTileDatabases.erase(c);
    return nullptr;
}

// A null next means the head was never initialised, so there are no records to walk. An index
// without a record also gives null, which callers have to expect.
mosaic_attributes* get_mosaic_attributes(Picture::canvas* c, int16_t index) {
    if (c == nullptr || c->mosaic_attributes.next == nullptr) return nullptr;
    for (Utility::queue* q = c->mosaic_attributes.next; q != &c->mosaic_attributes; q = q->next) {
        auto* a = reinterpret_cast<mosaic_attributes*>(q);
        if (a->index == index) return a;
    }
    return nullptr;
}

// Walks from the head of the list, so where tiles overlap the one nearest the head is returned.
// The hit area is the tile's own outline, not its grout outline.
mosaic_tile* pick_tile(Picture::canvas* c, int32_t x, int32_t y) {
    if (c == nullptr || c->mosaic_tiles.next == nullptr) return nullptr;
    for (Utility::queue* q = c->mosaic_tiles.next; q != &c->mosaic_tiles; q = q->next) {
        auto* t = reinterpret_cast<mosaic_tile*>(q);
        const TileOutline* o = t->outline;
        // The bounds reject most of the work cheaply before the exact test, with points on the
        // edge let through. This depends on the bounds being recomputed whenever corners change,
        // as readOutline and resize_mosaic_tiles do.
        if (o == nullptr || x < o->left || x > o->right || y < o->top || y > o->bottom) continue;
        if (Imaging::pt_in_tile_boundary({x, y}, *o)) return t;
    }
    return nullptr;
}

// Finds or creates the tile database and then fills it, so calling this on a canvas that already
// has one wipes its contents. A failure drops the database altogether rather than leaving it
// partly filled.
bool alloc_td(Picture::canvas* c) {
    MosaicStore& store = mosaic_store();
    Picture::picture_database* db = store.tile_database(c);
    if (db == nullptr) return false;
    std::vector<unsigned int> row;
    try {
        // One row is enough for the whole fill, since the same pixels are written at each y: top
        // byte full, the three colour bytes zero.
        row.assign(size_t(c->width), 0xFF000000u);
    } catch (const std::bad_alloc&) {
        store.drop_tile_database(c);
        return false;
    }
    for (int y = 0; y < c->height; ++y)
        if (!tile_store::put_row(db->get(), y, 0, c->width, row.data())) {
            store.drop_tile_database(c);
            return false;
        }
    return true;
}

// Sets the top byte of the pixels in the area back to 0xFF and keeps their lower 24 bits, so
// 0x00123456 becomes 0xFF123456. Without a tile database there is nothing to do, and none is
// created.
void clear_td(Picture::canvas* c, const Rect& area) {
    Picture::picture_database* db = mosaic_store().existing_tile_database(c);
    if (db == nullptr) return;
    // The area is clipped to the canvas first: on a canvas 100 wide, left -5 and right 120 become
    // 0 and 100. An area wholly outside ends up empty and returns before the row is sized from
    // right - left.
    const int left = std::max(0, int(area.left)), right = std::min(int(c->width), int(area.right));
    const int top = std::max(0, int(area.top)), bottom = std::min(int(c->height), int(area.bottom));
    if (left >= right || top >= bottom) return;
    std::vector<unsigned int> row(size_t(right - left));
    for (int y = top; y < bottom; ++y) {
        if (!tile_store::get_row(db->get(), y, left, right - left, row.data())) return;
        for (unsigned int& p : row) p |= 0xFF000000u;
        if (!tile_store::put_row(db->get(), y, left, right - left, row.data())) return;
    }
}

bool init_mosaic(Picture::canvas* c) {
    if (c == nullptr || !alloc_td(c)) return false;
    std::vector<unsigned int> row;
    try {
        row.resize(size_t(c->width));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The top byte is stripped from the paper colour so that each pixel can keep its own: a pixel
    // of 0x80112233 over paper 0xFFEEDDCC becomes 0x80EEDDCC.
    const unsigned int grout = c->paper_color & 0x00FFFFFFu;
    for (int y = 0; y < c->height; ++y) {
        if (!tile_store::get_row(c->pixel_db.get(), y, 0, c->width, row.data())) return false;
        for (unsigned int& p : row) p = (p & 0xFF000000u) | grout;
        if (!tile_store::put_row(c->pixel_db.get(), y, 0, c->width, row.data())) return false;
    }
    // Rect takes its fields as top, left, bottom, right, which is why the height comes before the
    // width.
    Rect whole{0, 0, c->height, c->width};
    Picture::inval_picture_rect(c, &whole);
    // Recording comes last, so a start that failed on the way leaves no line in a running
    // recording.
    rec_init_mosaic();
    return true;
}

namespace {

// Big-endian fields into a block sized beforehand.
class MosaicPacker {
public:
    explicit MosaicPacker(std::vector<uint8_t>& block) : mBlock(block) {}
    void put16(int16_t v) { put(uint32_t(uint16_t(v)), 2); }
    void put32(int32_t v) { put(uint32_t(v), 4); }

private:
    // Writes the highest byte first: 0x1234 with width 2 gives 0x12, then 0x34. Negative numbers
    // go through their unsigned form, so a 16-bit -1 is stored as FF FF and get16 turns it back
    // into -1.
    void put(uint32_t v, int width) {
        for (int i = width - 1; i >= 0; --i) mBlock.push_back(uint8_t(v >> (8 * i)));
    }
    std::vector<uint8_t>& mBlock;
};

// Big-endian fields out of a block; a field past its end fails.
class MosaicUnpacker {
public:
    explicit MosaicUnpacker(const std::vector<uint8_t>& block) : mBlock(block) {}
    bool get16(int16_t& v) {
        uint32_t u;
        if (!get(u, 2)) return false;
        v = int16_t(uint16_t(u));
        return true;
    }
    bool get32(int32_t& v) {
        uint32_t u;
        if (!get(u, 4)) return false;
        v = int32_t(u);
        return true;
    }
    // Cannot wrap below zero, because mAt moves on only after get has found enough bytes left.
    size_t left() const { return mBlock.size() - mAt; }

private:
    // A failed read changes neither the value nor the position, so nothing is consumed from a
    // field that is cut short.
    bool get(uint32_t& v, size_t width) {
        if (left() < width) return false;
        v = 0;
        for (size_t i = 0; i < width; ++i) v = (v << 8) | mBlock[mAt + i];
        mAt += width;
        return true;
    }
    const std::vector<uint8_t>& mBlock;
    size_t mAt = 0;
};

// Two bytes of layout marker, two for the count of attribute records and four for the count of
// tiles. The older layout has no attribute count, so this size describes the current one.
constexpr size_t kMosaicHeadBytes = 8;
// A 2-byte index and eight 4-byte values.
constexpr size_t kMosaicAttributeBytes = 34;
// A 4-byte colour, the 2-byte attributes index and two 2-byte corner counts; the corners follow at
// 8 bytes each.
constexpr size_t kMosaicTileHeadBytes = 10;

} // namespace

// Works in two passes over the lists: the first checks and measures, the second writes. One
// attribute record and one tile with four corners in each outline take 8 + 34 + 10 + 64 = 116
// bytes. All failures come before the first byte is written, so false means an empty block, while
// a canvas without a mosaic still packs to an 8-byte head.
bool pack_mosaic_tiles(Picture::canvas* c, std::vector<uint8_t>& block) {
    block.clear();
    if (c == nullptr) return false;
    const bool any = c->mosaic_tiles.next != nullptr;
    const bool anyAttributes = c->mosaic_attributes.next != nullptr;
    size_t size = kMosaicHeadBytes;
    long long attributes = 0, tiles = 0;
    if (anyAttributes)
        for (Utility::queue* q = c->mosaic_attributes.next; q != &c->mosaic_attributes;
             q = q->next) {
            ++attributes;
            size += kMosaicAttributeBytes;
        }
    if (any)
        for (Utility::queue* q = c->mosaic_tiles.next; q != &c->mosaic_tiles; q = q->next) {
            const auto* t = reinterpret_cast<const mosaic_tile*>(q);
            if (t->outline == nullptr || t->grout_outline == nullptr) return false;
            ++tiles;
            size += kMosaicTileHeadBytes + 8 * (size_t(t->outline->count) + size_t(t->grout_outline->count));
        }
    // The counts must fit their fields.
    if (attributes > 32767 || tiles > 2147483647) return false;
    if (!Utility::TileMemoryPrep(size)) return false;
    try {
        // The measured size is exact, so the packer's push_back calls stay within this capacity
        // and do not allocate outside the try. A field added to the second pass must be counted in
        // the first as well.
        block.reserve(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    MosaicPacker out(block);
    out.put16(kMosaicLayoutCurrent);
    out.put16(int16_t(attributes));
    out.put32(int32_t(tiles));
    if (anyAttributes)
        for (Utility::queue* q = c->mosaic_attributes.next; q != &c->mosaic_attributes;
             q = q->next) {
            const auto* a = reinterpret_cast<const mosaic_attributes*>(q);
            out.put16(a->index);
            int32_t values[8];
            mosaic_attribute_values(*a, values);
            for (int32_t v : values) out.put32(v);
        }
    if (any)
        for (Utility::queue* q = c->mosaic_tiles.next; q != &c->mosaic_tiles; q = q->next) {
            const auto* t = reinterpret_cast<const mosaic_tile*>(q);
            out.put32(int32_t(t->colour));
            out.put16(t->attributes_index);
            out.put16(t->outline->count);
            out.put16(t->grout_outline->count);
            // The closing corner at points[count] is not saved; readOutline rebuilds it from the
            // first corner.
            for (const TileOutline* o : {t->outline, t->grout_outline})
                for (int i = 0; i < o->count; ++i) {
                    out.put32(o->points[size_t(i)].x);
                    out.put32(o->points[size_t(i)].y);
                }
        }
    return true;
}

namespace {

// Why the reading of a block stopped, for the caller's note.
struct MosaicReading {
    // Carries the canvas being filled, the read position and the optional place for the note
    // through the reading of one block. The unpacker refers to the caller's block, which has to
    // outlive it.
    Picture::canvas* c;
    MosaicUnpacker in;
    std::string* damage;

    void damaged(const std::string& why) {
        if (damage) *damage = why;
        (void)stop_alert(kMosaicDamagedAlert);
    }
    void outOfMemory() {
        if (damage) *damage = "there was not enough memory for all of its tiles";
        (void)stop_alert(kOutOfMemoryAlert);
    }

    // n corners, closed and with bounds; null after an alert.
    TileOutline* readOutline(int16_t n, std::string& why) {
        MosaicStore& store = mosaic_store();
        // Checked before allocating, so a false count costs no memory, and it is what allows the
        // results of get32 below to be ignored: with n = 4, the 32 bytes are known to be there. n
        // is at least 1, since readTile has already tested it.
        if (in.left() < size_t(n) * 8) {
            why = "a tile's corners run past the end of the block";
            return nullptr;
        }
        TileOutline* o = store.alloc_tile_boundary(n);
        if (o == nullptr) {
            // An empty reason tells readTile that memory ran out; any text means the block is
            // damaged.
            why.clear();
            return nullptr;
        }
        for (int i = 0; i < n; ++i) {
            TilePoint& p = o->points[size_t(i)];
            (void)in.get32(p.x);
            (void)in.get32(p.y);
            // The limit itself is accepted on both sides. The outline is not yet attached to a
            // tile here, so it must be freed on the spot.
            if (p.x > Imaging::kTileCoordinateLimit || p.x < -Imaging::kTileCoordinateLimit ||
                p.y > Imaging::kTileCoordinateLimit || p.y < -Imaging::kTileCoordinateLimit) {
                store.free_tile_boundary(o);
                why = "a tile's corner lies beyond 16384 pixels";
                return nullptr;
            }
        }
        // Closing the ring has to precede the bounds, and both must be done before the tile can be
        // found by pick_tile.
        o->points[size_t(n)] = o->points[0];
        (void)Imaging::tile_boundary_bounds(*o);
        return o;
    }

    // One tile into the canvas's list; false when the reading ends here.
    bool readTile(bool older) {
        MosaicStore& store = mosaic_store();
        mosaic_tile* t = store.alloc_mosaic_tile();
        if (t == nullptr) return false;
        // The tile joins the list before its fields are read, so each failure from here on must go
        // through drop, which unlinks it and then frees it with whatever outlines it already has.
        // Unlinking comes first because the link lives inside the record being freed.
        insqueue(c->mosaic_tiles.prev, &t->link);
        const auto drop = [&] {
            remqueue(&t->link);
            store.free_mosaic_tile(t);
            return false;
        };
        const auto fail = [&](const std::string& why) {
            damaged(why);
            return drop();
        };
        const char* const cutShort = "it ends in the middle of a tile";
        int32_t colour = 0;
        if (!in.get32(colour)) return fail(cutShort);
        t->colour = uint32_t(colour);
        // In the older layout each tile carries its eight values instead of an index. They are
        // turned into shared records here, so a thousand tiles with the same settings end up with
        // one record between them.
        if (older) {
            int32_t values[8];
            for (int32_t& v : values)
                if (!in.get32(v)) return fail(cutShort);
            const int16_t index = store.assign_mosaic_attributes_index(c, values);
            if (index < 0) {
                outOfMemory();
                return drop();
            }
            t->attributes_index = index;
        } else if (!in.get16(t->attributes_index)) {
            return fail(cutShort);
        }
        int16_t na = 0, nb = 0;
        if (!in.get16(na) || !in.get16(nb)) return fail(cutShort);
        // Also catches counts that read as negative, before they are converted to sizes in
        // readOutline.
        if (na < kMosaicMinOutlineCorners || na > kMosaicMaxCorners || nb < kMosaicMinGroutCorners ||
            nb > kMosaicMaxCorners)
            return fail("a tile has " + std::to_string(na) + " corners and a grout outline of " +
                        std::to_string(nb) + ", beyond 2 to 1000 and 1 to 1000");
        std::string why;
        t->outline = readOutline(na, why);
        // The grout outline is read only after the first succeeded. As it starts null, the single
        // test below covers a failure of either one, and why still holds the reason of the outline
        // that failed.
        if (t->outline != nullptr) t->grout_outline = readOutline(nb, why);
        if (t->grout_outline == nullptr) {
            if (why.empty())
                outOfMemory();
            else
                damaged(why);
            return drop();
        }
        return true;
    }
};

} // namespace

// False means nothing could be started: no canvas, an unknown marker or bad counts. Damage found
// later ends the reading but keeps the records and tiles already complete and still returns true,
// so a caller learns of it through the damage note. What is read is appended to the lists, which
// are not emptied first.
bool unpack_mosaic_tiles(Picture::canvas* c, const std::vector<uint8_t>& block, std::string* damage) {
    if (c == nullptr) return false;
    ReadyMosaicQueue(&c->mosaic_tiles);
    ReadyMosaicQueue(&c->mosaic_attributes);
    MosaicReading r{c, MosaicUnpacker(block), damage};
    int16_t marker = 0;
    if (!r.in.get16(marker) || (marker != kMosaicLayoutCurrent && marker != kMosaicLayoutOlder)) {
        r.damaged("its layout is not known");
        return false;
    }
    const bool older = marker == kMosaicLayoutOlder;
    int16_t attributes = 0;
    int32_t tiles = 0;
    // The older layout skips the attribute count, which stays 0, so the record loop below does not
    // run and the records come from readTile instead.
    if ((!older && !r.in.get16(attributes)) || !r.in.get32(tiles) || attributes < 0 || tiles < 0) {
        r.damaged("its counts of records and tiles are cut short or negative");
        return false;
    }
    MosaicStore& store = mosaic_store();
    bool reading = true;
    for (int i = 0; i < attributes && reading; ++i) {
        // Testing for a whole record up front means the field reads that follow cannot fail, and a
        // partial record is not added to the list.
        if (r.in.left() < kMosaicAttributeBytes) {
            r.damaged("it ends in the middle of its tile settings");
            reading = false;
            break;
        }
        mosaic_attributes* a = store.alloc_mosaic_attributes();
        if (a == nullptr) {
            r.outOfMemory();
            reading = false;
            break;
        }
        int32_t values[8] = {};
        (void)r.in.get16(a->index);
        for (int32_t& v : values) (void)r.in.get32(v);
        SetMosaicAttributeValues(*a, values);
        insqueue(c->mosaic_attributes.prev, &a->link);
    }
    // Skipped entirely when the records were cut short, since the position would no longer be at
    // the start of a tile.
    for (int32_t i = 0; i < tiles && reading; ++i) reading = r.readTile(older);
    // The tile database is not part of the block, so it is made afresh once at least one tile has
    // been read.
    if (!emptyqueue(&c->mosaic_tiles)) (void)alloc_td(c);
    return true;
}

void resize_mosaic_tiles(Picture::canvas* c, int old_height, int old_width, int new_height, int new_width) {
    if (c == nullptr || old_height <= 0 || old_width <= 0) return;
    // The ratio is 16.16: going from 400 to 600 pixels gives 98304, or 1.5. The shift is done in
    // 64 bits because a size of 32768 or more would overflow 32.
    const auto ratio = [](int to, int from) { return int32_t((int64_t(to) << 16) / from); };
    const int32_t xF = ratio(new_width, old_width), yF = ratio(new_height, old_height);
    // The product also needs 64 bits before it is divided back. At a ratio of 1.5 a width of 20.0,
    // held as 1310720, becomes 1966080, or 30.0. Fractions are dropped toward zero.
    const auto scaled = [xF](int32_t v) { return int32_t(int64_t(xF) * v / 65536); };
    if (c->mosaic_attributes.next != nullptr)
        for (Utility::queue* q = c->mosaic_attributes.next; q != &c->mosaic_attributes;
             q = q->next) {
            auto* a = reinterpret_cast<mosaic_attributes*>(q);
            a->base_tile_width = scaled(a->base_tile_width);
            a->base_tile_height = scaled(a->base_tile_height);
            a->grout_width = scaled(a->grout_width);
        }
    if (c->mosaic_tiles.next != nullptr)
        for (Utility::queue* q = c->mosaic_tiles.next; q != &c->mosaic_tiles; q = q->next) {
            auto* t = reinterpret_cast<mosaic_tile*>(q);
            // The bounds are worked out again after scaling, as pick_tile would otherwise reject
            // points using the old ones.
            for (TileOutline* o : {t->outline, t->grout_outline})
                if (o != nullptr && Imaging::scale_tile_boundary(*o, xF, yF)) (void)Imaging::tile_boundary_bounds(*o);
        }
}

// Appends deep copies to the two given lists and leaves the canvas unchanged. Attribute records
// keep their index, so the copied tiles still find their settings. On false, the copies made so
// far remain in the lists for the caller to free.
bool copy_mosaic_lists(Picture::canvas* c, Utility::queue* tiles, Utility::queue* attributes) {
    if (c == nullptr) return false;
    ReadyMosaicQueue(tiles);
    ReadyMosaicQueue(attributes);
    MosaicStore& store = mosaic_store();
    if (c->mosaic_attributes.next != nullptr)
        for (Utility::queue* q = c->mosaic_attributes.next; q != &c->mosaic_attributes;
             q = q->next) {
            mosaic_attributes* a = store.alloc_mosaic_attributes();
            if (a == nullptr) return false;
            *a = *reinterpret_cast<const mosaic_attributes*>(q);
            // The assignment above also copied the source's link, which insqueue now replaces with
            // the record's place in the new list.
            insqueue(attributes->prev, &a->link);
        }
    if (c->mosaic_tiles.next != nullptr)
        for (Utility::queue* q = c->mosaic_tiles.next; q != &c->mosaic_tiles; q = q->next) {
            const auto* from = reinterpret_cast<const mosaic_tile*>(q);
            mosaic_tile* t = store.alloc_mosaic_tile();
            if (t == nullptr) return false;
            // Unlike the attribute records, a tile is copied field by field: a plain assignment
            // would share the outlines, and they would then be freed once for each tile.
            t->colour = from->colour;
            t->attributes_index = from->attributes_index;
            t->flags = from->flags;
            // Held as owned pointers until both copies exist, so if one fails the other is freed
            // on return. Ownership passes to the tile with release.
            Imaging::TileOutlinePtr outline, grout;
            if (from->outline) outline = Imaging::copy_tile_boundary(store.outlines(), *from->outline);
            if (from->grout_outline) grout = Imaging::copy_tile_boundary(store.outlines(), *from->grout_outline);
            if ((from->outline && !outline) || (from->grout_outline && !grout)) {
                store.free_mosaic_tile(t);
                return false;
            }
            t->outline = outline.release();
            t->grout_outline = grout.release();
            insqueue(tiles->prev, &t->link);
        }
    return true;
}

void free_canvas_mosaic(Picture::canvas* c) {
    if (c == nullptr) return;
    MosaicStore& store = mosaic_store();
    if (c->mosaic_tiles.next != nullptr)
        while (!emptyqueue(&c->mosaic_tiles)) {
            Utility::queue* q = c->mosaic_tiles.next;
            remqueue(q);
            store.free_mosaic_tile(reinterpret_cast<mosaic_tile*>(q));
        }
    if (c->mosaic_attributes.next != nullptr)
        while (!emptyqueue(&c->mosaic_attributes)) {
            Utility::queue* q = c->mosaic_attributes.next;
            remqueue(q);
            store.free_mosaic_attributes(reinterpret_cast<mosaic_attributes*>(q));
        }
    store.drop_tile_database(c);
}

} // namespace Zantiq::Orvella::Effects
