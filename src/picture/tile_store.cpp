// The picture model's calls into the raster tile store, kept in this one file.
#include "picture/tile_store.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>

#include "rip/orvella_rip.h"
#include "rip/picture_transfer.h"
#include "rip/tile.h"
#include "rip/tile_manager.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

namespace tile_store {

namespace {

// Gives the picture model plain functions over the tile store's databases, turning status codes
// into bools and narrowing coordinates to 16-bit shorts, so positions must fit that range. Many
// calls answer a null or invalid database with false, zero or null, but the pixel row and column
// calls use the pointer as given and need a live one. The larger routines cut their rectangle at
// tile borders, so each step deals with a single cell, and a flat cell is answered from its one
// value without its tile. Saving turns on the CTL_SAVED mark in a second database: save_range and
// touch_for_write both read it through cell_saved.
constexpr int kLast = RIP::kTileSize - 1;

// The `count` words from `src` to `dst`, in reverse order when `reversed`
// (dst[i] = src[count - 1 - i]); true when every one of them is opaque, so
// that laying them over anything leaves them as they are.
bool CopyWordsOpaque(const uint32_t* src, int count, uint32_t* dst, bool reversed) {
    // The index carries over from the vector loop to the scalar one, which finishes the last one
    // to three words, or does the whole copy where SSE2 is absent. For a reversed run of 6, the
    // vector step writes source words 5, 4, 3, 2 and the scalar loop then writes 1 and 0.
    int i = 0;
    uint32_t seen = 0;
#if defined(__SSE2__)
    // Gathers the OR of the words copied so far, so opacity is settled in the same pass as the
    // copy, with no second read.
    __m128i any = _mm_setzero_si128();
    if (reversed) {
        for (; i + 4 <= count; i += 4) {
            // Loads the last four words not yet taken and turns their order round. The unaligned
            // load is needed because the runs start at arbitrary pixels.
            const __m128i w = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + count - 4 - i)),
                                                _MM_SHUFFLE(0, 1, 2, 3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), w);
            any = _mm_or_si128(any, w);
        }
    } else {
        for (; i + 4 <= count; i += 4) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), w);
            any = _mm_or_si128(any, w);
        }
    }
    // Folds the four lanes into the lowest: first the upper pair onto the lower, then the
    // neighbour. With fewer than four words the lanes are still zero, which leaves the scalar loop
    // to decide alone.
    any = _mm_or_si128(any, _mm_shuffle_epi32(any, _MM_SHUFFLE(1, 0, 3, 2)));
    any = _mm_or_si128(any, _mm_shuffle_epi32(any, _MM_SHUFFLE(2, 3, 0, 1)));
    seen = uint32_t(_mm_cvtsi128_si32(any));
#endif
    for (; i < count; ++i) {
        dst[i] = reversed ? src[count - 1 - i] : src[i];
        seen |= dst[i];
    }
    // The top byte holds transparency, so zero is opaque. An OR has a zero top byte just when each
    // word has one; a single word of 0x01000000 makes the answer false. An empty run counts as
    // opaque.
    return (seen >> 24) == 0;
}

} // namespace

// The caller releases the result through dispose, not by deleting it.
RIP::IPictureDatabase* create(short width, short height, unsigned int fill, RIP::tile_data_type type,
                         double low, double high) {
    return RIP::IRIP::CreatePictureDatabase(width, height, fill, type, low, high);
}

RIP::IPictureDatabase* create_like(short width, short height, RIP::IPictureDatabase* model) {
    return RIP::IRIP::CreatePictureDatabase(width, height, model);
}

bool live(const RIP::IPictureDatabase* db) { return db != nullptr && db->IsValid(); }

// A valid database is taken down by its own dispose_database, while one that is not valid is
// simply deleted. The pointer must not be used after either path.
void dispose(RIP::IPictureDatabase* db) {
    if (db == nullptr) return;
    if (live(db))
        db->dispose_database();
    else
        delete db;
}

int tiles_across(const RIP::IPictureDatabase* db) { return live(db) ? db->TilesAcross() : 0; }
int tiles_down(const RIP::IPictureDatabase* db) { return live(db) ? db->TilesDown() : 0; }
// Asks for a non-null pointer only, not a valid database, unlike the two counts above.
unsigned int fill_value(const RIP::IPictureDatabase* db) { return db ? db->FillValue() : 0; }

// Asks for twice the tiles that cover the area, with partial tiles rounded up: an area one pixel
// wider than a tile and one tile high counts 2 x 1 and asks for 4. The product is formed in 64
// bits and capped before it is narrowed to unsigned.
void keep_tiles_ahead_for(int width, int height) {
    if (width <= 0 || height <= 0) return;
    const long long across = (width + RIP::kTileSize - 1) / RIP::kTileSize;
    const long long down = (height + RIP::kTileSize - 1) / RIP::kTileSize;
    RIP::ITileManager::instance()->KeepTilesAhead(unsigned(std::min(2 * across * down, (long long)UINT32_MAX)));
}

bool resize(RIP::IPictureDatabase* db, int top, int left, int bottom, int right) {
    if (!live(db)) return false;
    return db->resize_database(short(top), short(left), short(bottom), short(right)) != 0;
}

void repoint_tiles(RIP::IPictureDatabase* db) {
    if (live(db)) db->database_new_picture();
}

bool get_row(RIP::IPictureDatabase* db, int row, int column, int count, unsigned int* dst) {
    return db->pb_get(short(row), short(column), short(count), dst) == RIP::PixelStatus::done;
}

bool get_row_extended(RIP::IPictureDatabase* db, int row, int column, int count, unsigned int* dst) {
    return db->pb_get_extended(short(row), short(column), short(count), dst) ==
           RIP::PixelStatus::done;
}

bool put_row(RIP::IPictureDatabase* db, int row, int column, int count, const unsigned int* src) {
    return db->pb_put(short(row), short(column), short(count), src) == RIP::PixelStatus::done;
}

// The rectangle is half open, with bottom and right one past the last pixel. The rows lie packed
// in dst, `width` words apart, which copy_block relies on when it steps through its block.
bool get_rows(RIP::IPictureDatabase* db, int row, int column, int rows, int width, unsigned int* dst) {
    const Rect area{int16_t(row), int16_t(column), int16_t(row + rows), int16_t(column + width)};
    return db->pb_get_rect(area, dst) == RIP::PixelStatus::done;
}

// Pieces arrive tile by tile, not as whole rows: all of a cell's rows in the band are visited
// before the next cell to the right. The callback gets the row and column relative to the
// rectangle's corner. A false answer can come after some pieces have been visited, so the caller
// must not take it to mean nothing was read. Row and column must not be negative, as the tile
// divisions round towards zero.
bool read_rows_in_place(RIP::IPictureDatabase* db, int row, int column, int rows, int width, ReadPiece read,
                        void* context) {
    if (!live(db) || read == nullptr) return false;
    if (rows <= 0 || width <= 0) return true;
    constexpr int side = RIP::kTileSize;
    // A row of a constant cell's value, made again for each such cell.
    unsigned int constant[side];
    const int bottom = row + rows, right = column + width;
    for (int band = row; band < bottom;) {
        // The band ends at the next tile border or the rectangle's end, whichever is nearer, so
        // that one tile row serves all of it.
        const int tileRow = band / side, next = std::min(bottom, (tileRow + 1) * side);
        for (int x = column; x < right;) {
            const int tileColumn = x / side, end = std::min(right, (tileColumn + 1) * side);
            const RIP::ITileControl* control = db->control_at(tileColumn, tileRow);
            if (control == nullptr) return false;
            if (control->Flags() & RIP::CTL_CONST) {
                // Only as many words as the piece is wide are filled, and the same row is handed
                // over for each y of the band.
                std::fill(constant, constant + (end - x), control->ConstValue());
                for (int y = band; y < next; ++y) read(context, constant, y - row, x - column, end - x);
            } else {
                // Held for the visits: no other thread's load evicts it meanwhile.
                const RIP::TilePin tile = db->RunTile(tileColumn, tileRow, false);
                if (!tile || tile->Data() == nullptr) return false;
                // Points at column x within the tile's first row; the loop below then steps down
                // by whole tile rows.
                const unsigned int* first = tile->Data() + (x - tileColumn * side);
                for (int y = band; y < next; ++y)
                    read(context, first + size_t(y - tileRow * side) * side, y - row, x - column, end - x);
            }
            x = end;
        }
        band = next;
    }
    return true;
}

// Works through the target tile by tile, reading the matching source block into a buffer and then
// producing the target rows from it. A failure does not stop the walk: the remaining tiles are
// still copied and the answer is false at the end. `landed`, when given, hears of each copied run
// that holds a pixel not fully opaque.
bool copy_block(RIP::IPictureDatabase* from, int row, int column, int rows, int width, RIP::IPictureDatabase* to, int to_row,
                int to_column, bool mirror_x, bool mirror_y, unsigned int unread, LandedRun landed, void* context) {
    if (rows <= 0 || width <= 0) return true;
    // One tile's worth of source words, and which of its rows could not be read.
    std::unique_ptr<unsigned int[]> block(new (std::nothrow) unsigned int[size_t(RIP::kTileSize) * RIP::kTileSize]);
    if (block == nullptr) return false;
    bool unreadRows[RIP::kTileSize];
    bool whole = true;
    const int bottom = to_row + rows, right = to_column + width;
    for (int band = to_row; band < bottom;) {
        // Cutting at the target's tile borders keeps a block within one tile's size, which is what
        // the buffer and unreadRows are sized for. The source block may itself straddle several
        // tiles.
        const int next = std::min(bottom, (band / RIP::kTileSize + 1) * RIP::kTileSize), count = next - band;
        // The source rows of target rows [band, next), first to last.
        const int top = mirror_y ? row + (bottom - next) : row + (band - to_row);
        for (int x = to_column; x < right;) {
            const int end = std::min(right, (x / RIP::kTileSize + 1) * RIP::kTileSize), len = end - x;
            // The same for columns: a mirrored piece is taken from as far from the source's left
            // edge as the piece ends from the target's right edge.
            const int left = mirror_x ? column + (right - end) : column + (x - to_column);
            bool someUnread = false;
            // When the block read fails, its rows are read again one at a time, so that only those
            // that really fail are lost. If each of them succeeds on its own, the copy still
            // counts as whole.
            if (!get_rows(from, top, left, count, len, block.get())) {
                for (int r = 0; r < count; ++r) {
                    unreadRows[r] = !get_row(from, top + r, left, len, block.get() + size_t(r) * size_t(len));
                    someUnread = someUnread || unreadRows[r];
                }
                whole = whole && !someUnread;
            }
            const bool produced = produce_rows(to, band, x, count, len, [&](unsigned int* words, int r, int pos, int n) {
                // Target row 0 of a mirrored block of 4 takes block row 3, completing the flip
                // begun by the choice of `top`.
                const int blockRow = mirror_y ? count - 1 - r : r;
                const unsigned int* line = block.get() + size_t(blockRow) * size_t(len);
                // Rows that could not be read take the `unread` value and are not reported to
                // `landed`. For a mirrored run, with len 10, pos 2 and n 3, the copy starts at
                // block column 5 and runs backwards, so target column 2 gets column 7, its mirror
                // image (10 - 1 - 2).
                if (someUnread && unreadRows[blockRow])
                    std::fill(words, words + n, unread);
                else if (!CopyWordsOpaque(mirror_x ? line + (len - pos - n) : line + pos, n, words, mirror_x) &&
                         landed != nullptr)
                    landed(context, band + r, x + pos, words, n);
            });
            whole = whole && produced;
            x = end;
        }
        band = next;
    }
    return whole;
}

bool put_rows(RIP::IPictureDatabase* db, int row, int column, int rows, int width, const unsigned int* src) {
    const Rect area{int16_t(row), int16_t(column), int16_t(row + rows), int16_t(column + width)};
    return db->pb_put_rect(area, src) == RIP::PixelStatus::done;
}

// The bounds are inclusive, so a single row or column, where the two ends are equal, still counts
// as content.
bool tile_bounds(RIP::IPictureDatabase* db, int& top, int& left, int& bottom, int& right,
                 uint32_t mask) {
    if (!live(db)) return false;
    // The store answers true even for a blank grid; its rows then cross.
    if (!db->FindDatabaseTileBounds(top, left, bottom, right, mask)) return false;
    return top <= bottom && left <= right;
}

// `edge` is both input and output: the outermost position found so far within a tile, from 0 to
// kLast. Sides 0 and 1 look for the smallest position, the others for the largest. True means this
// cell's content reaches or passes the edge, which then takes its position; otherwise `edge` is
// left alone, so a caller can run over a line of cells with one variable.
bool tile_content_edge(RIP::IPictureDatabase* db, int column, int row, int side, bool alpha,
                       int& edge) {
    if (!live(db)) return false;
    RIP::ITileControl* control = db->control_at(column, row);
    if (control == nullptr) return false;
    const bool towardsStart = side == 0 || side == 1;
    const uint32_t bits = alpha ? 0xFF000000u : 0xFFFFFFFFu;
    // Content at or beyond the edge (towards its side) moves the edge there.
    auto take = [&](int found) {
        // For side 0 with edge 40, content found at 12 moves the edge to 12, while content at 60
        // is refused. An equal position is accepted, so true does not mean that the edge changed.
        if (towardsStart ? found <= edge : found >= edge) {
            edge = found;
            return true;
        }
        return false;
    };
    if (control->Flags() & RIP::CTL_CONST) {
        // A flat cell has content everywhere or nowhere.
        if (((control->ConstValue() ^ db->FillValue()) & bits) == 0) return false;
        return take(towardsStart ? 0 : kLast);
    }
    if (RIP::ITile* tile = control->RGetTile(true)) {
        // The search starts from the present edge and overwrites `position`, so it works on a copy
        // and `edge` changes only through take.
        unsigned char position = (unsigned char)edge;
        const auto which = RIP::FindTileDataBoundsEdge(side);
        const bool found = alpha ? db->FindTileAlphaEdge(tile, which, position, true)
                                 : db->FindTileFullEdge(tile, which, position, true);
        return found && take(position);
    }
    // Swapped out: the edge cached when the tile was saved, 255 when none is known.
    const uint32_t word = control->Bounds(alpha ? 0 : 1);
    static constexpr int kShift[4] = {24, 16, 8, 0};
    const int cached = int((word >> kShift[side & 3]) & 0xFF);
    if (cached == 255) return false;
    return take(cached);
}

void clear_to_fill(RIP::IPictureDatabase* db) {
    if (live(db)) db->ClearTiles();
}

void fill_extra(RIP::IPictureDatabase* db, int width, int height, unsigned int value) {
    if (live(db)) db->FillExtraData(short(width), short(height), value);
}

std::string as_text(RIP::IPictureDatabase* db, int width, int height, bool flag) {
    return db->GetDataAsText(short(width), short(height), flag);
}

// Goes down each column of tiles in turn. A tile that can not be had is passed over and makes the
// answer false, but the others are still visited. The callback gets the tile's own words, not a
// copy, and must not keep the pointer once its visit ends.
bool for_each_tile_words(RIP::IPictureDatabase* db, void (*visit)(void*, unsigned int*, int),
                         void* context) {
    if (!live(db)) return false;
    bool all = true;
    for (int column = 0; column < db->TilesAcross(); ++column)
        for (int row = 0; row < db->TilesDown(); ++row) {
            // Held for the visit: no other thread's load evicts it meanwhile.
            RIP::TilePin tile = db->RunTile(column, row, true);
            if (!tile || tile->Data() == nullptr) {
                all = false;
                continue;
            }
            visit(context, tile->Data(), RIP::kTileWords);
        }
    return all;
}

bool swap_file_open() { return RIP::IRIP::GetTileManager()->GetTempFileOpen(); }

// The four bounds are cell numbers and inclusive, not pixels.
bool save_range(RIP::IPictureDatabase* source, bool alias, RIP::IPictureDatabase* saved, int top, int left,
                int bottom, int right) {
    if (!live(source) || !live(saved)) return false;
    // A cell already saved for this entry keeps its first copy: saving it
    // again would copy the changed tile over the original, or (aliased)
    // trade the two. Such cells are left out; the rest go in runs.
    bool any_saved = false;
    for (int row = top; row <= bottom && !any_saved; ++row)
        for (int column = left; column <= right && !any_saved; ++column)
            any_saved = cell_saved(saved, column, row);
    if (!any_saved) return source->alias_db(alias, saved, top, left, bottom, right);
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right;) {
            if (cell_saved(saved, column, row)) {
                ++column;
                continue;
            }
            // Extends the run up to the cell before the next saved one. With columns 2 to 6 and
            // column 4 already saved, the store is asked for 2 to 3 and then 5 to 6.
            int end = column;
            while (end < right && !cell_saved(saved, end + 1, row)) ++end;
            // A failure ends the walk, but runs handed over before it stay saved. Calling again
            // for the same range is harmless to them, as they are then left out as saved cells.
            if (!source->alias_db(alias, saved, row, column, row, end)) return false;
            column = end + 1;
        }
    return true;
}

bool invert_mask(RIP::IPictureDatabase* db, int rows, int width) {
    if (!live(db) || width < 1) return false;
    return db->invert_mask_database(short(rows), short(width)) == RIP::PixelStatus::done;
}

// Readies one cell for change, with its earlier content kept in `saved` when that is given. The
// caller should write only after a true answer.
bool touch_for_write(RIP::IPictureDatabase* live, RIP::IPictureDatabase* saved, int column, int row) {
    // The parameter `live` hides the function of that name, hence the qualified call.
    if (!tile_store::live(live) || live->control_at(column, row) == nullptr) return false;
    // With nowhere to save, the tile is only loaded, with the first flag set, unlike the plain
    // load_tile below. The pointer returned becomes the answer: null is false.
    if (saved == nullptr) return live->load_tile(short(column), short(row), true, false, false);
    if (!tile_store::live(saved) || saved->control_at(column, row) == nullptr) return false;
    live->TouchTile(saved, short(column), short(row));
    // The store reports nothing: a save it could not make leaves the cell
    // unmarked.
    return cell_saved(saved, column, row);
}

// The mark is read from the saved database's cell, not the live one's. A position without a cell,
// or a database that is not live, counts as not saved.
bool cell_saved(RIP::IPictureDatabase* saved, int column, int row) {
    if (!live(saved)) return false;
    const RIP::ITileControl* control = saved->control_at(column, row);
    return control != nullptr && (control->Flags() & RIP::CTL_SAVED) != 0;
}

// Zero is also the answer for a database that is not live, so it does not by itself tell that
// cells were gone through.
int end_aliasing(RIP::IPictureDatabase* saved) {
    if (!live(saved)) return 0;
    return saved->cleanup_aliased_pdb();
}

void exchange_saved_cells(RIP::IPictureDatabase* live, RIP::IPictureDatabase* saved, bool mask, Rect& area) {
    if (!tile_store::live(live) || !tile_store::live(saved)) return;
    live->SwapTileArrays(saved, mask, area);
}

// The call is made on the saved database with the live one as its argument, the reverse of
// touch_for_write; exchanging them would ask about the wrong picture.
bool get_row_before(RIP::IPictureDatabase* saved, RIP::IPictureDatabase* live, int row, int column,
                    int count, unsigned int* dst) {
    return saved->pb_get_combined(live, short(row), short(column), short(count), dst) ==
           RIP::PixelStatus::done;
}

bool get_column(RIP::IPictureDatabase* db, int row, int column, int count, unsigned int* dst) {
    return db->pb_get_column(short(row), short(column), short(count), dst) == RIP::PixelStatus::done;
}

bool get_column_extended(RIP::IPictureDatabase* db, int row, int column, int count, unsigned int* dst) {
    return db->pb_get_column_extended(short(row), short(column), short(count), dst) ==
           RIP::PixelStatus::done;
}

bool put_column(RIP::IPictureDatabase* db, int row, int column, int count, const unsigned int* src) {
    return db->pb_put_column(short(row), short(column), short(count), src) == RIP::PixelStatus::done;
}

bool put_row_keep_mask(RIP::IPictureDatabase* db, int row, int column, int count,
                       const unsigned int* src) {
    return db->pb_put_nomask(short(row), short(column), short(count), src) == RIP::PixelStatus::done;
}

// A grabbed tile belongs to no picture cell that the caller named; it must be handed back with
// ungrab_tile on every path, as read_transfer_tables does.
RIP::ITile* grab_tile() { return RIP::IRIP::GetTileManager()->grab_tile(); }

void ungrab_tile(RIP::ITile* tile) {
    if (tile) RIP::IRIP::GetTileManager()->ungrab_tile(tile);
}

unsigned int* tile_pixels(RIP::ITile* tile) { return tile ? tile->Data() : nullptr; }

// Asks the cell for its tile without going through the database's load, so null can mean that the
// cell exists but has no tile at hand. load_tile is the one to call when the pixels are needed.
RIP::ITile* resident_tile(RIP::IPictureDatabase* db, int column, int row) {
    if (!live(db)) return nullptr;
    RIP::ITileControl* control = db->control_at(column, row);
    return control ? control->RGetTile(false) : nullptr;
}

RIP::ITile* load_tile(RIP::IPictureDatabase* db, int column, int row) {
    if (!live(db) || db->control_at(column, row) == nullptr) return nullptr;
    return db->load_tile(short(column), short(row), false, false, false);
}

void lock_tile(RIP::ITile* tile) {
    if (tile) tile->Lock();
}

void unlock_tile(RIP::ITile* tile) {
    if (tile) tile->Unlock();
}

bool tile_locked(const RIP::ITile* tile) { return tile && (tile->Flags() & RIP::TILE_LOCKED) != 0; }

// To be called after writing through tile_pixels, since a plain write to the words tells the cell
// nothing. A tile without a cell is passed over.
void tile_changed(RIP::ITile* tile) {
    if (tile && tile->Control()) tile->Control()->DirtyTile(tile);
}

// Differs from load_tile only in the last flag, which is set for display.
RIP::ITile* load_tile_for_display(RIP::IPictureDatabase* db, int column, int row) {
    if (!live(db) || db->control_at(column, row) == nullptr) return nullptr;
    return db->load_tile(short(column), short(row), false, false, true);
}

RIP::ITileControl* tile_control(RIP::IPictureDatabase* db, int column, int row) {
    return live(db) ? db->control_at(column, row) : nullptr;
}

// `value` may be null, and is written only when the answer is true.
bool tile_solid(RIP::IPictureDatabase* db, int column, int row, unsigned int* value) {
    RIP::ITileControl* control = tile_control(db, column, row);
    if (control == nullptr || !(control->Flags() & RIP::CTL_CONST)) return false;
    if (value) *value = control->ConstValue();
    return true;
}

// Tells whether a run has one value, judging by cells and not by pixels: a cell not marked
// constant gives false even if its words happen to be equal. Parts of the run outside the tile
// grid count as the fill value. With column -5 and count 10, five pixels are fill and five lie in
// the first cell, so that cell must be flat and hold the fill value too.
bool row_solid(RIP::IPictureDatabase* db, int row, int column, int count, unsigned int* value) {
    if (!live(db) || count <= 0) return false;
    const int width = RIP::kTileSize * tiles_across(db), height = RIP::kTileSize * tiles_down(db);
    const unsigned int fill = fill_value(db);
    bool found = false;
    unsigned int seen = 0;
    // The first value met becomes the one to match, and later ones are compared with it.
    auto same = [&](unsigned int v) {
        if (found) return v == seen;
        seen = v;
        found = true;
        return true;
    };
    const long first = column, end = long(column) + count; // the run is [first, end)
    const bool rowInside = row >= 0 && row < height;
    if (!rowInside || first < 0 || end > width)
        if (!same(fill)) return false;
    if (rowInside) {
        // Clips the run to the grid; the loop starts at the cell holding the first pixel and ends
        // before the first cell beyond the run. A run wholly outside leaves nothing to visit.
        const long from = std::max(first, 0L), to = std::min(end, long(width));
        for (long c = from / RIP::kTileSize; c * RIP::kTileSize < to; ++c) {
            unsigned int v = 0;
            if (!tile_solid(db, int(c), row / RIP::kTileSize, &v) || !same(v)) return false;
        }
    }
    if (value) *value = seen;
    return found;
}

// Finds the tables by sending each grey level through the display transfers and noting what comes
// out. `tables` must hold 1024 bytes: red, green, blue and alpha, 256 each. On false it is left
// untouched.
bool read_transfer_tables(unsigned char* tables) {
    RIP::ITile* scratch = grab_tile();
    if (scratch == nullptr) return false;
    // Two rows of 128 grey levels through the colour tables, then through
    // the alpha table (which reads the top byte).
    unsigned int* words = scratch->Data();
    // The multiplication puts the level in all four bytes, so each channel is tested with the same
    // value. Level 200 goes to row 1, column 72 as 0xC8C8C8C8. Rows in the tile are kTileSize
    // words apart, but only 128 apart in `view`, so there the level is found again at index 200.
    for (int i = 0; i < 256; ++i)
        words[(i / 128) * RIP::kTileSize + i % 128] = unsigned(i) * 0x01010101u;
    unsigned int view[256];
    Rect area = {0, 0, 2, 128};
    tile_to_view_transfer(scratch, nullptr, nullptr, nullptr, nullptr, view, RIP::kTileSize, 128, 1,
                          &area);
    // The colours must be taken out before the mask transfer, which writes its results over the
    // same `view`.
    for (int i = 0; i < 256; ++i) {
        tables[i] = (unsigned char)(view[i] >> 16);
        tables[256 + i] = (unsigned char)(view[i] >> 8);
        tables[512 + i] = (unsigned char)view[i];
    }
    tile_to_view_mask_transfer(scratch, nullptr, nullptr, nullptr, nullptr, view, RIP::kTileSize, 128,
                               1, &area);
    // The mask transfer's result is read from the low byte, though its input was the top byte.
    for (int i = 0; i < 256; ++i) tables[768 + i] = (unsigned char)view[i];
    ungrab_tile(scratch);
    return true;
}

} // namespace tile_store

} // namespace Zantiq::Orvella::Picture
