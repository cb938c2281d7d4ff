// Pixel runs in and out of a picture database: horizontal and vertical runs of
// words, of transparency or colour only, of packed 8-bit mask values,
// rectangles, single pixels, and rows described as spans into tile memory.
#include "rip/picture_database.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "rip/tile_manager.h"
#include "utility/word_fill.h"

namespace Zantiq::Orvella::RIP {

namespace {

// Calls f(tile index, first position in the tile, length, position in the run)
// for each piece of a run of count positions from first, cut at multiples of
// span.
template <class F>
void ForEachSegment(int first, int count, int span, F&& f) {
    // With span 240, first 200 and count 300 give last 499 and tiles 0 to 2: the pieces are (start
    // 200, length 40, pos 0), (0, 240, 40) and (0, 20, 280). Nothing is called for a count of zero
    // or less.
    if (count <= 0) return;
    const int last = first + count - 1;
    // The division must round down, not toward zero. A run starting at -10 then begins in tile -1
    // at position 230 and reaches tile 0 with pos 10; truncation would put both pieces in tile 0.
    const int firstTile = FloorDiv(first, span), lastTile = FloorDiv(last, span);
    int pos = 0;
    for (int t = firstTile; t <= lastTile; ++t) {
        const int start = t == firstTile ? first - t * span : 0;
        // The end position is inclusive, hence the + 1 in the length below. A run inside one tile
        // takes the first branch in both lines, so start and end come from the same tile.
        const int end = t == lastTile ? last - t * span : span - 1;
        const int len = end - start + 1;
        f(t, start, len, pos);
        pos += len;
    }
}

// The value of mask column `column` in a constant cell: each word holds the
// values of four neighbouring columns, the first in its lowest byte (a tile
// whose words are all alike is kept as such a cell).
unsigned char MaskByte(uint32_t value, int column) { return (unsigned char)(value >> (8 * (column & 3))); }

} // namespace

// ---------------------------------------------------------------- shared walk

TilePin IPictureDatabase::RunTile(int column, int row, bool for_write, bool overwrite, bool waitForPins) {
    // Returns a pin on the tile of one grid cell, or an empty pin when the cell lies outside the
    // grid or the tile cannot be loaded. Callers must test the result before they touch its data.
    ITileControl* control = control_at(column, row);
    if (control == nullptr) return {};
    // The common case without a call: an attached tile, pinned under the pool
    // lock where evictions choose (LoadPinned does the same first). A read
    // keeps the cell's reduced copies and change stamp: its pixels stay.
    ITileManager::LockTilesPool();
    ITile* tile = control->RGetTile(!for_write);
    // The pin count has to go up before the pool is unlocked. Between an unlock and a later pin,
    // the tile could be chosen for eviction and its words would go away under the caller.
    if (tile) __atomic_add_fetch(&tile->pins, 1, __ATOMIC_ACQ_REL);
    ITileManager::UnlockTilesPool();
    if (tile) {
        // This runs after the unlock, which keeps the time under the pool lock short; the pin
        // taken above already holds the tile.
        tile->UpdateLRUTime();
        if (for_write) control->DirtyTile(tile);
        return TilePin(tile);
    }
    // No tile is attached, so the slower path must supply one. The overwrite wish matters here
    // alone: an attached tile already has its words in memory, so the path above ignores it. It is
    // also masked with for_write, so a read cannot ask for a tile with undefined contents.
    return LoadPinned(column, row, for_write, for_write && overwrite, !for_write, waitForPins);
}

// Counts the cells of a row of tiles that a read is about to load and asks the tile manager for
// that many pages in one request, before the walk loads them one by one.
void IPictureDatabase::ReserveForRead(int row, int firstColumn, int lastColumn) {
    // A run within a single tile has no group of loads to prepare for, so it skips the count.
    if (lastColumn <= firstColumn) return;
    int missing = 0;
    for (int c = firstColumn; c <= lastColumn; ++c) {
        ITileControl* control = control_at(c, row);
        // Constant cells are left out because reads take their value from the cell and load no
        // tile. Cells outside the grid have no control and are left out too.
        if (control && control->tile == nullptr && !(control->flags & CTL_CONST)) ++missing;
    }
    if (missing > 0) ITileManager::instance()->virtual_reserve_pages(short(missing));
}

namespace {

// Walks a run of whole words (Unit unsigned int, Span 240 per tile row) or of
// packed mask bytes (Unit unsigned char, Span 960) along a row or down a
// column. op(at, value, pos, len, stride) gets, for each piece, its first
// element in the tile and the distance between neighbours of the run there;
// a read of a constant cell gets a null `at` and the constant. Pieces outside
// the grid leave their part of the buffer alone. A piece whose tile cannot be
// had is left alone too, the other pieces are still done, and the walk
// reports the failure.
template <class Unit, int Span, bool kWrite, class Op>
PixelStatus Walk(IPictureDatabase& db, bool vertical, int row, int column, int count, bool reserve,
                 Op&& op) {
    // The direction is a template argument so that the constant branch below is compiled for reads
    // alone. Write operations therefore never receive a null pointer and do not test for one.
    constexpr bool write = kWrite;
    if (!db.IsValid()) return PixelStatus::failed;
    if (count <= 0) return PixelStatus::done;
    bool failed = false;
    // Handles one piece: offset is counted in Units from the start of the tile's memory, pos in
    // elements of the caller's buffer. The pin lives just as long as the op call, so an op must
    // not keep the pointer it gets.
    auto piece = [&](int tileColumn, int tileRow, int offset, int pos, int len, int stride) {
        ITileControl* control = db.control_at(tileColumn, tileRow);
        if (control == nullptr) return;
        if constexpr (!kWrite) {
            if (control->Flags() & CTL_CONST) {
                op(static_cast<Unit*>(nullptr), control->ConstValue(), pos, len, stride);
                return;
            }
        }
        if (TilePin tile = db.RunTile(tileColumn, tileRow, write))
            op(reinterpret_cast<Unit*>(tile->Data()) + offset, 0u, pos, len, stride);
        else
            failed = true;
    };
    if (!vertical) {
        const int tileRow = FloorDiv(row, kTileSize);
        // A row outside the grid counts as done, not failed, and the caller's buffer keeps its old
        // contents. Callers that need a defined value there use the extended reads.
        if (tileRow < 0 || tileRow >= db.TilesDown()) return PixelStatus::done;
        // For a mask at row 241 and column 1000, tileRow is 1 and rowOffset is 1 * 960; the column
        // falls in tile 1 at start 40, so the piece begins at byte 1000 of that tile.
        const int rowOffset = (row - tileRow * kTileSize) * Span;
        if (reserve && !write)
            db.ReserveForRead(tileRow, FloorDiv(column, Span), FloorDiv(column + count - 1, Span));
        ForEachSegment(column, count, Span, [&](int tile, int start, int len, int pos) {
            piece(tile, tileRow, rowOffset + start, pos, len, 1);
        });
    } else {
        const int tileColumn = FloorDiv(column, Span);
        if (tileColumn < 0 || tileColumn >= db.TilesAcross()) return PixelStatus::done;
        // Going down a column, neighbours are a whole tile row apart, so the stride is Span. For
        // words at column 250 from row 230, columnOffset is 10, the first piece starts at 230 *
        // 240 + 10 and has 10 rows, and the next tile continues at offset 10.
        const int columnOffset = column - tileColumn * Span;
        ForEachSegment(row, count, kTileSize, [&](int tile, int start, int len, int pos) {
            piece(tileColumn, tile, start * Span + columnOffset, pos, len, Span);
        });
    }
    return failed ? PixelStatus::failed : PixelStatus::done;
}

// Fixes the unit to whole pixels: 240 words per tile row, positions counted in pixels.
template <bool kWrite, class Op>
PixelStatus WalkWords(IPictureDatabase& db, bool vertical, int row, int column, int count,
                      bool reserve, Op&& op) {
    return Walk<unsigned int, kTileSize, kWrite>(db, vertical, row, column, count, reserve, op);
}

// Views the same tile memory as bytes. A tile row of 240 words holds 960 mask values, so column
// numbers here run four times as far per tile as in WalkWords.
template <bool kWrite, class Op>
PixelStatus WalkMask(IPictureDatabase& db, bool vertical, int row, int column, int count,
                     bool reserve, Op&& op) {
    return Walk<unsigned char, kMaskTileSpan, kWrite>(db, vertical, row, column, count, reserve, op);
}

// Reads of whole words into dst, along a row or down a column.
auto ReadWords(unsigned int* dst) {
    // The null test must come first, since a constant cell has no words to copy. Stride 1 means
    // the words are adjacent and can be copied as a block; a column has stride 240 and is gathered
    // word by word.
    return [dst](const unsigned int* at, uint32_t value, int pos, int len, int stride) {
        if (at == nullptr)
            Utility::filllong(dst + pos, (unsigned long)len, int(value));
        else if (stride == 1)
            std::memcpy(dst + pos, at, size_t(len) * 4);
        else
            for (int i = 0; i < len; ++i) dst[pos + i] = at[i * stride];
    };
}

// Reads count words along a row (or down a column when vertical) where
// positions outside the grid read as fill_value; the inside part is read
// without reserving tiles.
PixelStatus ReadWordsExtended(IPictureDatabase& db, bool vertical, int row, int column, int count,
                              unsigned int* dst) {
    // The run is cut into three parts: fill before position 0, words from the grid, fill after the
    // grid's end. With a width of 480, column -5 and count 500 the parts are 5, 480 and 15 words
    // long.
    if (dst == nullptr) return PixelStatus::failed;
    if (count <= 0) return PixelStatus::done;
    const int width = kTileSize * db.TilesAcross(), height = kTileSize * db.TilesDown();
    // `across` is the fixed coordinate of the run, `first` where it starts.
    const int across = vertical ? column : row;
    const int across_limit = vertical ? width : height;
    const int along_limit = vertical ? height : width;
    const int fill = int(db.FillValue());
    int pos = 0, first = vertical ? row : column, rest = count;
    // If the fixed coordinate misses the grid, no word of the run lies inside. An invalid database
    // also fills the buffer, so the caller gets defined words, but it still reports failure.
    if (!db.IsValid() || across < 0 || across >= across_limit) {
        Utility::filllong(dst, (unsigned long)rest, fill);
        return db.IsValid() ? PixelStatus::done : PixelStatus::failed;
    }
    if (first < 0) {
        // The minimum covers a run that ends before position 0: from -300 with count 100, pos
        // becomes 100 and rest 0, and the steps below then do nothing.
        pos = std::min(rest, -first);
        Utility::filllong(dst, (unsigned long)pos, fill);
        rest -= pos;
        first = 0;
    }
    // When the run starts past the end, along_limit - first is negative, and the maximum turns
    // that into 0 so that the whole rest is filled.
    const int inside = std::max(0, std::min(rest, along_limit - first));
    const PixelStatus status = vertical
        ? WalkWords<false>(db, true, first, column, inside, false, ReadWords(dst + pos))
        : WalkWords<false>(db, false, row, first, inside, false, ReadWords(dst + pos));
    // The tail is filled even when a tile failed. The words of a failed tile are the ones left as
    // they were in dst.
    Utility::filllong(dst + pos + inside, (unsigned long)(rest - inside), fill);
    return status;
}

} // namespace

// ---------------------------------------------------------------- whole words

PixelStatus IPictureDatabase::pb_get(short row, short column, short count, unsigned int* dst) {
    if (dst == nullptr) return PixelStatus::failed;
    // Passes true for reserve, as the mask row reads do, so the missing tiles of a long row are
    // requested together. Parts of dst outside the grid are not written.
    return WalkWords<false>(*this, false, row, column, count, true, ReadWords(dst));
}

PixelStatus IPictureDatabase::pb_put(short row, short column, short count, const unsigned int* src) {
    // The whole run has to lie inside the grid, otherwise nothing is written. The sum is made in
    // int because column + count may exceed the range of a short. A count of 0 passes and ends as
    // done.
    if (src == nullptr || !valid || row < 0 || row >= kTileSize * tiles_down || count < 0 ||
        column < 0 || int(column) + count > kTileSize * tiles_across)
        return PixelStatus::failed;
    return WalkWords<true>(*this, false, row, column, count, false,
              [src](unsigned int* at, uint32_t, int pos, int len, int) {
                  std::memcpy(at, src + pos, size_t(len) * 4);
              });
}

PixelStatus IPictureDatabase::pb_change(short row, short column, short count,
                                        void (*change)(void*, unsigned int*, int, int), void* context) {
    // Applies the same bounds as pb_put, so a callback is never reached for a run that leaves the
    // grid.
    if (change == nullptr || !valid || row < 0 || row >= kTileSize * tiles_down || count < 0 || column < 0 ||
        int(column) + count > kTileSize * tiles_across)
        return PixelStatus::failed;
    // The callback runs once per tile piece, left to right, with a pointer straight into tile
    // memory. Column 230 with count 20 gives two calls: pos 0 with length 10, then pos 10 with
    // length 10. It may touch len words and no more.
    return WalkWords<true>(*this, false, row, column, count, false,
              [change, context](unsigned int* at, uint32_t, int pos, int len, int) { change(context, at, pos, len); });
}

PixelStatus IPictureDatabase::pb_get_column(short row, short column, short count, unsigned int* dst) {
    if (dst == nullptr) return PixelStatus::failed;
    // No tiles are reserved here, as ReserveForRead counts along one row of tiles and a column
    // crosses several rows.
    return WalkWords<false>(*this, true, row, column, count, false, ReadWords(dst));
}

PixelStatus IPictureDatabase::pb_put_column(short row, short column, short count, const unsigned int* src) {
    if (src == nullptr) return PixelStatus::failed;
    // Unlike pb_put this makes no bounds test of its own: pieces outside the grid are skipped and
    // the call still reports done.
    return WalkWords<true>(*this, true, row, column, count, false,
              [src](unsigned int* at, uint32_t, int pos, int len, int stride) {
                  for (int i = 0; i < len; ++i) at[i * stride] = src[pos + i];
              });
}

PixelStatus IPictureDatabase::pb_put_alpha(short row, short column, short count, const unsigned int* src) {
    if (src == nullptr) return PixelStatus::failed;
    return WalkWords<true>(*this, false, row, column, count, false,
              [src](unsigned int* at, uint32_t, int pos, int len, int) {
                  // Merges under the mask, so the colour already in the tile survives: 0x00123456
                  // with a source word 0x80FFFFFF becomes 0x80123456.
                  for (int i = 0; i < len; ++i)
                      at[i] = (at[i] & 0x00FFFFFFu) | (src[pos + i] & 0xFF000000u);
              });
}

PixelStatus IPictureDatabase::pb_put_nomask(short row, short column, short count, const unsigned int* src) {
    if (src == nullptr) return PixelStatus::failed;
    return WalkWords<true>(*this, false, row, column, count, false,
              [src](unsigned int* at, uint32_t, int pos, int len, int) {
                  // The counterpart of pb_put_alpha: the tile keeps its top byte and takes the
                  // lower three bytes from the source.
                  for (int i = 0; i < len; ++i)
                      at[i] = (at[i] & 0xFF000000u) | (src[pos + i] & 0x00FFFFFFu);
              });
}

PixelStatus IPictureDatabase::pb_get_extended(short row, short column, short count, unsigned int* dst) {
    return ReadWordsExtended(*this, false, row, column, count, dst);
}

PixelStatus IPictureDatabase::pb_get_column_extended(short row, short column, short count, unsigned int* dst) {
    return ReadWordsExtended(*this, true, row, column, count, dst);
}

// ---------------------------------------------------------------- packed masks

PixelStatus IPictureDatabase::pb_get_mask(short row, short column, short count, unsigned int* dst,
                                   int channel, bool invert) {
    // The channel is a byte offset within each dst word, so a value above 3 would spill into the
    // next word.
    if (dst == nullptr || channel < 0 || channel > 3) return PixelStatus::failed;
    // One mask value goes into each word of dst, four bytes apart. The other three bytes of the
    // word stay as they are, so several masks can be read into one buffer with one call per
    // channel.
    unsigned char* out = reinterpret_cast<unsigned char*>(dst) + channel;
    // XOR with 0xFF gives 255 minus the value, and XOR with 0 leaves it alone, so one loop serves
    // both cases.
    const unsigned char flip = invert ? 0xFF : 0x00;
    return WalkMask<false>(*this, false, row, column, count, true,
             [out, flip, column](const unsigned char* at, uint32_t value, int pos, int len, int) {
                 if (at == nullptr) {
                     // The picture column can stand in for the column within the tile because 960
                     // is a multiple of 4. Column 962 is byte 2 of tile 1, and 962 & 3 is 2 as
                     // well.
                     for (int i = 0; i < len; ++i) out[(pos + i) * 4] = MaskByte(value, column + pos + i) ^ flip;
                 } else {
                     for (int i = 0; i < len; ++i) out[(pos + i) * 4] = at[i] ^ flip;
                 }
             });
}

PixelStatus IPictureDatabase::pb_put_mask(short row, short column, short count, const unsigned int* src,
                                   int channel, bool invert) {
    if (src == nullptr || channel < 0 || channel > 3) return PixelStatus::failed;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(src) + channel;
    const unsigned char flip = invert ? 0xFF : 0x00;
    return WalkMask<true>(*this, false, row, column, count, false,
             [in, flip](unsigned char* at, uint32_t, int pos, int len, int) {
                 // Takes one byte from each source word and packs them side by side: four source
                 // words fill one word of the tile.
                 for (int i = 0; i < len; ++i) at[i] = in[(pos + i) * 4] ^ flip;
             });
}

PixelStatus IPictureDatabase::pb_get_mask_column(short row, short column, short count, unsigned int* dst,
                                          int channel) {
    if (dst == nullptr || channel < 0 || channel > 3) return PixelStatus::failed;
    unsigned char* out = reinterpret_cast<unsigned char*>(dst) + channel;
    return WalkMask<false>(*this, true, row, column, count, false,
             [out, column](const unsigned char* at, uint32_t value, int pos, int len, int stride) {
                 // The column is the same for the whole run, so a constant cell gives one value
                 // for every row of the piece.
                 for (int i = 0; i < len; ++i)
                     out[(pos + i) * 4] = at ? at[i * stride] : MaskByte(value, column);
             });
}

PixelStatus IPictureDatabase::pb_put_mask_column(short row, short column, short count,
                                          const unsigned int* src, int channel) {
    if (src == nullptr || channel < 0 || channel > 3) return PixelStatus::failed;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(src) + channel;
    return WalkMask<true>(*this, true, row, column, count, false,
             [in](unsigned char* at, uint32_t, int pos, int len, int stride) {
                 for (int i = 0; i < len; ++i) at[i * stride] = in[(pos + i) * 4];
             });
}

PixelStatus IPictureDatabase::pb_get_mask_packed(short row, short column, short count, unsigned char* dst,
                                          bool invert) {
    // Requires the run to lie inside the grid, measured in mask columns of 960 per tile.
    // pb_get_mask has no such test and leaves outside parts unwritten.
    if (dst == nullptr || !valid || row < 0 || row >= kTileSize * tiles_down || count < 0 ||
        column < 0 || int(column) + count > kMaskTileSpan * tiles_across)
        return PixelStatus::failed;
    const unsigned char flip = invert ? 0xFF : 0x00;
    return WalkMask<false>(*this, false, row, column, count, true,
             [dst, flip, column](const unsigned char* at, uint32_t value, int pos, int len, int) {
                 // The constant may be written with memset only if its four bytes agree:
                 // 0x80808080 equals 0x80 * 0x01010101, while 0x00FF00FF differs and must go
                 // column by column through the next branch.
                 if (at == nullptr && value == (value & 0xFFu) * 0x01010101u)
                     std::memset(dst + pos, int((value & 0xFFu) ^ flip), size_t(len));
                 else if (at == nullptr)
                     for (int i = 0; i < len; ++i) dst[pos + i] = MaskByte(value, column + pos + i) ^ flip;
                 else if (flip == 0)
                     std::memcpy(dst + pos, at, size_t(len));
                 else
                     for (int i = 0; i < len; ++i) dst[pos + i] = at[i] ^ flip;
             });
}

PixelStatus IPictureDatabase::pb_put_mask_packed(short row, short column, short count,
                                          const unsigned char* src) {
    // Takes one byte per mask value, with no channel and no inversion, so each piece is a plain
    // block copy.
    if (src == nullptr) return PixelStatus::failed;
    return WalkMask<true>(*this, false, row, column, count, false,
             [src](unsigned char* at, uint32_t, int pos, int len, int) {
                 std::memcpy(at, src + pos, size_t(len));
             });
}

// Reads one mask value and returns it in the top byte of a pixel word, so 0x40 comes back as
// 0x40000000. The result 0 may mean a mask value of 0, a position outside the grid, an invalid
// database or a tile that did not load.
unsigned int IPictureDatabase::GetMaskPixel(short row, short column) {
    const int tileColumn = FloorDiv(column, kMaskTileSpan), tileRow = FloorDiv(row, kTileSize);
    ITileControl* control = control_at(tileColumn, tileRow);
    if (!valid || control == nullptr) return 0;
    if (control->flags & CTL_CONST) {
        // Picks the same byte that the memory read below would find if the cell were a real tile:
        // column 5 gives a shift of 8, the second lowest byte.
        const int shift = 8 * (column & 3);
        return ((control->const_value >> shift) & 0xFFu) << 24;
    }
    TilePin tile = RunTile(tileColumn, tileRow, false);
    if (!tile) return 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(tile->data);
    const int offset = (row - tileRow * kTileSize) * kMaskTileSpan + (column - tileColumn * kMaskTileSpan);
    return unsigned(bytes[offset]) << 24;
}

// Inverts the mask values in place over the first rows and width. After a failure some pieces are
// inverted and others are not, so a repeated call would turn the finished ones back.
PixelStatus IPictureDatabase::invert_mask_database(short rows, short width) {
    if (!valid) return PixelStatus::failed;
    if (rows <= 0) return PixelStatus::done;
    bool failed = false;
    // Subtracting 1 first keeps an exact multiple from reaching one tile too far: width 960 gives
    // last column 0, width 1000 gives 1.
    const int lastColumn = (int(width) - 1) / kMaskTileSpan;
    for (int r = 0; r < rows; ++r) {
        const int tileRow = r / kTileSize;
        for (int c = 0; c <= lastColumn; ++c) {
            TilePin tile = RunTile(c, tileRow, true);
            // A cell outside the grid gives an empty pin as well, so rows or width beyond the grid
            // report failure here, where the run walks would skip them quietly.
            if (!tile) {
                failed = true;
                continue;
            }
            unsigned char* bytes =
                reinterpret_cast<unsigned char*>(tile->data) + (r % kTileSize) * kMaskTileSpan;
            // The last tile is inverted only up to width: 1000 gives 999 % 960 + 1 = 40 bytes, and
            // 960 gives the full 960. Bytes past width keep their value.
            const int n = c == lastColumn ? (int(width) - 1) % kMaskTileSpan + 1 : kMaskTileSpan;
            for (int i = 0; i < n; ++i) bytes[i] = (unsigned char)~bytes[i];
        }
    }
    return failed ? PixelStatus::failed : PixelStatus::done;
}

// ---------------------------------------------------------------- rectangles and pixels

namespace {

// The tiles a rectangle touches, clipped to the grid; false when none.
bool RectTiles(const IPictureDatabase& db, const Rect& rect, int& r0, int& r1, int& c0, int& c1) {
    // The edges are half-open: bottom and right are the first row and column not covered, which is
    // why their tiles are found from bottom - 1 and right - 1.
    const int top = rect.top, left = rect.left, bottom = rect.bottom, right = rect.right;
    if (!db.IsValid() || bottom <= top || right <= left) return false;
    // These divisions truncate toward zero, so a rectangle that ends less than a tile above or
    // left of the grid still passes. ForEachRectTilePart drops it through its empty test.
    if (left / kTileSize >= db.TilesAcross() || top / kTileSize >= db.TilesDown() ||
        (right - 1) / kTileSize < 0 || (bottom - 1) / kTileSize < 0)
        return false;
    r0 = std::max(top / kTileSize, 0);
    r1 = std::min(db.TilesDown() - 1, (bottom - 1) / kTileSize);
    c0 = std::max(left / kTileSize, 0);
    c1 = std::min(db.TilesAcross() - 1, (right - 1) / kTileSize);
    return true;
}

// Calls part(tileRow, tileColumn, y0, y1, x0, x1) for the rows y0 to y1 and
// columns x0 to x1 the rectangle covers of each of its tiles (r0 to r1, c0 to
// c1 as RectTiles gives them). A part that fails (false) does not stop the
// walk; the result says whether every part succeeded.
template <class Part>
bool ForEachRectTilePart(const Rect& rect, int r0, int r1, int c0, int c1, Part&& part) {
    bool failed = false;
    for (int tr = r0; tr <= r1; ++tr) {
        // Both ranges are half-open. A rectangle from column 200 to 500 is cut into 200 to 240,
        // 240 to 480 and 480 to 500.
        const int y0 = std::max<int>(rect.top, tr * kTileSize), y1 = std::min<int>(rect.bottom, tr * kTileSize + kTileSize);
        for (int tc = c0; tc <= c1; ++tc) {
            const int x0 = std::max<int>(rect.left, tc * kTileSize), x1 = std::min<int>(rect.right, tc * kTileSize + kTileSize);
            // Catches rectangles that RectTiles let through by truncation: with left -50 and right
            // -10 the tile range is 0 to 0, but x0 is 0 and x1 is -10.
            if (y1 <= y0 || x1 <= x0) continue;
            if (!part(tr, tc, y0, y1, x0, x1)) failed = true;
        }
    }
    return !failed;
}

} // namespace

// Fills dst as a packed image as wide as the rectangle. Parts outside the grid are not written,
// and the inside parts keep their place relative to the rectangle's own corner.
PixelStatus IPictureDatabase::pb_get_rect(const Rect& rect, unsigned int* dst) {
    int r0, r1, c0, c1;
    if (dst == nullptr || !valid) return PixelStatus::failed;
    if (!RectTiles(*this, rect, r0, r1, c0, c1)) return PixelStatus::done;
    const int stride = rect.right - rect.left;
    const bool read = ForEachRectTilePart(rect, r0, r1, c0, c1, [&](int tr, int tc, int y0, int y1, int x0, int x1) {
        // RectTiles has clipped the tile range to the grid, so the control is used without a null
        // test.
        ITileControl* control = control_at(tc, tr);
        const unsigned int* words = nullptr;
        // Declared outside the branch so that the pin lasts until the copying below has finished.
        // A null words pointer marks the constant case.
        TilePin tile;
        if (!(control->flags & CTL_CONST)) {
            tile = RunTile(tc, tr, false);
            // The rest of the rectangle is still read.
            if (!tile) return false;
            words = tile->data;
        }
        for (int y = y0; y < y1; ++y) {
            unsigned int* out = dst + (y - rect.top) * stride + (x0 - rect.left);
            if (words)
                std::memcpy(out, words + (y - tr * kTileSize) * kTileSize + (x0 - tc * kTileSize),
                            size_t(x1 - x0) * 4);
            else
                Utility::filllong(out, (unsigned long)(x1 - x0), int(control->const_value));
        }
        return true;
    });
    return read ? PixelStatus::done : PixelStatus::failed;
}

// Reuses pb_produce_rect with a callback that copies from src. The context lives on this stack
// frame, which is enough because the callback is used only during the call.
PixelStatus IPictureDatabase::pb_put_rect(const Rect& rect, const unsigned int* src) {
    if (src == nullptr) return PixelStatus::failed;
    struct Source {
        const unsigned int* words;
        int stride;
    } from{src, rect.right - rect.left};
    return pb_produce_rect(
        rect,
        [](void* context, unsigned int* at, int row, int pos, int len) {
            // row and pos are relative to the rectangle, so they index src directly even if the
            // rectangle starts at a negative coordinate.
            const auto* f = static_cast<const Source*>(context);
            std::memcpy(at, f->words + size_t(row) * size_t(f->stride) + size_t(pos), size_t(len) * 4);
        },
        &from);
}

// Lets a callback write the rectangle straight into tile memory. Calls arrive tile by tile: for a
// rectangle 480 wide on a tile boundary, rows of the first tile come with pos 0, then the same
// rows again with pos 240. A producer must therefore work from row and pos, not from the order of
// calls.
PixelStatus IPictureDatabase::pb_produce_rect(const Rect& rect, void (*produce)(void*, unsigned int*, int, int, int),
                                              void* context) {
    int r0, r1, c0, c1;
    if (produce == nullptr || !valid) return PixelStatus::failed;
    if (!RectTiles(*this, rect, r0, r1, c0, c1)) return PixelStatus::done;
    const bool written = ForEachRectTilePart(rect, r0, r1, c0, c1, [&](int tr, int tc, int y0, int y1, int x0, int x1) {
        // A tile the rectangle covers whole is neither filled with its
        // constant nor read back first: every word of it is written.
        const bool whole = y1 - y0 == kTileSize && x1 - x0 == kTileSize;
        TilePin tile = RunTile(tc, tr, true, whole);
        // The rest of the rectangle is still written.
        if (!tile) return false;
        // The producer has to write all len words. In a tile taken as whole, a skipped word would
        // keep whatever the memory held before.
        for (int y = y0; y < y1; ++y)
            produce(context, tile->data + (y - tr * kTileSize) * kTileSize + (x0 - tc * kTileSize), y - rect.top,
                    x0 - rect.left, x1 - x0);
        return true;
    });
    return written ? PixelStatus::done : PixelStatus::failed;
}

// Returns one pixel word. As in GetMaskPixel, 0 also stands for outside, invalid and failed, so a
// caller that must tell them apart has to check beforehand.
unsigned int IPictureDatabase::GetPixel(short row, short column) {
    const int tileColumn = FloorDiv(column, kTileSize), tileRow = FloorDiv(row, kTileSize);
    ITileControl* control = control_at(tileColumn, tileRow);
    if (!valid || control == nullptr) return 0;
    if (control->flags & CTL_CONST) return control->const_value;
    TilePin tile = RunTile(tileColumn, tileRow, false);
    if (!tile) return 0;
    return tile->data[(row - tileRow * kTileSize) * kTileSize + (column - tileColumn * kTileSize)];
}

// ---------------------------------------------------------------- before the change

PixelStatus IPictureDatabase::pb_get_combined(IPictureDatabase* live, short row, short column, short count,
                                       unsigned int* dst) {
    if (dst == nullptr || live == nullptr || !valid || !live->IsValid()) return PixelStatus::failed;
    const int tileRow = FloorDiv(row, kTileSize);
    if (count <= 0 || tileRow < 0) return PixelStatus::done;
    bool failed = false;
    const int rowOffset = (row - tileRow * kTileSize) * kTileSize;
    ForEachSegment(column, count, kTileSize, [&](int tile, int start, int len, int pos) {
        ITileControl* saved = control_at(tile, tileRow);
        // The choice is made per tile: a cell marked CTL_SAVED here supplies the earlier pixels,
        // and a cell without the mark is read from live. Both databases are addressed with the
        // same tile coordinates, so their grids must line up.
        IPictureDatabase* from = (saved && (saved->flags & CTL_SAVED)) ? this : live;
        ITileControl* control = from->control_at(tile, tileRow);
        // A cell missing from the chosen database leaves its part of dst unwritten and is not an
        // error.
        if (control == nullptr) return;
        if (control->flags & CTL_CONST) {
            Utility::filllong(dst + pos, (unsigned long)len, int(control->const_value));
            return;
        }
        if (TilePin t = from->RunTile(tile, tileRow, false))
            std::memcpy(dst + pos, t->data + rowOffset + start, size_t(len) * 4);
        else
            failed = true;
    });
    return failed ? PixelStatus::failed : PixelStatus::done;
}

// ---------------------------------------------------------------- spans into tiles

PixelStatus IPictureDatabase::pb_get_scanline(short row, short column, short count, unsigned int* buffer,
                                       ScanLineIter& iter) {
    // Describes the row as spans instead of copying it: inside the grid they point into tile
    // memory, outside it into buffer, which holds fill_value there. The previous row's tiles are
    // unlocked first, because the list that names them is about to be overwritten.
    iter.ReleaseTiles();
    const int n = count > 0 ? count : 0;
    // The + 2 allows for partial tiles at both ends. A run of 242 pixels starting at position 239
    // touches three tiles with 1, 240 and 1 pixels, and 242 / 240 + 2 is 3.
    const unsigned need = unsigned(n / kTileSize + 2);
    if (iter.capacity < need) iter.Init(need);
    int spans = 0, pinned = 0;
    const int maxSpans = int(iter.capacity) + 1;
    auto addSpan = [&](unsigned int* begin, unsigned int* end) {
        if (spans >= maxSpans) return;
        iter.span_begin[spans] = begin;
        iter.span_end[spans] = end;
        ++spans;
    };
    // Each exit goes through here, so the pinned list gets its null end mark and the cursor is
    // set. Without spans cur equals cur_end, and the iterator then yields the dummy word for each
    // index.
    auto finish = [&] {
        if (iter.pinned_tiles) iter.pinned_tiles[pinned] = nullptr;
        iter.span_count = spans;
        iter.span_index = 0;
        iter.cur = spans ? iter.span_begin[0] : buffer;
        iter.cur_end = spans ? iter.span_end[0] : buffer;
    };
    if (iter.capacity < need || buffer == nullptr) {
        // No room for the spans: nothing is described.
        spans = 0;
        finish();
        return PixelStatus::failed;
    }

    // From here pos counts the words already dealt with in buffer, first is the column where the
    // rest starts and rest is its length.
    int pos = 0, first = column, rest = n;
    if (rest > 0 && first < 0) {
        pos = std::min(rest, -first);
        Utility::filllong(buffer, (unsigned long)pos, int(fill_value));
        rest -= pos;
        first = 0;
    }
    const int width = kTileSize * tiles_across, height = kTileSize * tiles_down;
    if (rest > 0 && (!valid || row < 0 || row >= height || first >= width)) {
        Utility::filllong(buffer + pos, (unsigned long)rest, int(fill_value));
        // The part left of the grid, if there was one, sits directly before this fill in buffer,
        // so a single span covers both.
        addSpan(buffer, buffer + pos + rest);
        finish();
        return valid ? PixelStatus::done : PixelStatus::failed;
    }
    if (pos > 0) addSpan(buffer, buffer + pos);
    if (rest == 0) {
        finish();
        return PixelStatus::done;
    }
    // With a grid 480 wide, first 400 and rest 100, inside is 80 and excess is 20.
    const int inside = std::min(rest, width - first);
    const int excess = rest - inside;
    if (excess > 0)
        Utility::filllong(buffer + pos + inside, (unsigned long)excess, int(fill_value));

    const int tileRow = row / kTileSize;
    const int rowOffset = (row % kTileSize) * kTileSize;
    bool complete = true;
    ForEachSegment(first, inside, kTileSize, [&](int tile, int start, int len, int) {
        // ForEachSegment cannot be stopped early, so the remaining pieces are passed over here
        // after a failure.
        if (!complete) return;
        ITileControl* control = control_at(tile, tileRow);
        TilePin t;
        // The third argument, which RunTile fills with for_write, is true here just for constant
        // cells. The spans need real words to point at, so no shortcut through the constant is
        // taken as in the copying reads.
        if (control && pinned < int(iter.capacity))
            t = LoadPinned(tile, tileRow, (control->flags & CTL_CONST) != 0, false, false);
        if (!t) {
            // The spans before it stay valid; nothing after it is described.
            complete = false;
            return;
        }
        // Locked while still pinned, so that it cannot be evicted in between.
        t->flags |= TILE_LOCKED;
        // The pin ends with this lambda, but the lock flag stays until ReleaseTiles clears it. The
        // span pointers are valid for that time and no longer.
        iter.pinned_tiles[pinned++] = t.get();
        unsigned int* begin = t->data + rowOffset + start;
        addSpan(begin, begin + len);
    });
    // Added only after an unbroken walk. Spans are read as one continuous run, so a tail placed
    // after a gap would appear at the wrong index.
    if (complete && excess > 0) addSpan(buffer + pos + inside, buffer + pos + inside + excess);
    finish();
    return complete ? PixelStatus::done : PixelStatus::failed;
}

// ---------------------------------------------------------------- ScanLineIter

namespace {
// operator[] hands out its address when an index has no word, so its callers get a usable pointer
// and never null.
unsigned int gDummyWord;
float gDummyFloat;
} // namespace

ScanLineIter::ScanLineIter() {}

ScanLineIter::~ScanLineIter() {
    // The locks must go first: the list of locked tiles lies in the same block that is freed next.
    ReleaseTiles();
    // span_begin is the start of the block and the other two arrays lie inside it, so one free
    // releases all three.
    if (on_heap) std::free(span_begin);
}

void ScanLineIter::ReleaseTiles() {
    if (pinned_tiles == nullptr) return;
    // Stops at the null end mark or after capacity entries. Clearing the first slot afterwards
    // makes a second call do nothing.
    for (uint32_t i = 0; i < capacity && pinned_tiles[i]; ++i) pinned_tiles[i]->flags &= ~TILE_LOCKED;
    pinned_tiles[0] = nullptr;
}

void ScanLineIter::Init(unsigned int tileCapacity) {
    ReleaseTiles();
    // The arrays only ever grow. A smaller or equal request keeps the present block and just
    // empties the tile list.
    if (tileCapacity > capacity) {
        if (on_heap) std::free(span_begin);
        on_heap = false;
        span_begin = span_end = nullptr;
        pinned_tiles = nullptr;
        // Capacity stays 0 until the new block exists. If the allocation fails, the object is left
        // empty, and pb_get_scanline sees the failure by comparing capacity with what it needs.
        capacity = 0;
        unsigned char* block;
        // The extra slot holds the null end mark of the tile list, and in the span arrays the one
        // span that pb_get_scanline may need beyond the tile count.
        const size_t entries = size_t(tileCapacity) + 1;
        // True up to 20 tiles, which is a scanline of up to 4559 pixels. Each array then has 21
        // entries, so local_store has to hold 63 pointers.
        if (3 * size_t(tileCapacity) <= 60) {
            block = local_store;
        } else {
            block = static_cast<unsigned char*>(std::malloc(3 * entries * sizeof(void*)));
            if (block == nullptr) return;
            on_heap = true;
        }
        span_begin = reinterpret_cast<unsigned int**>(block);
        // The block is three equal arrays in a row. For 4 tiles and 8-byte pointers they start at
        // bytes 0, 40 and 80.
        span_end = reinterpret_cast<unsigned int**>(block + entries * sizeof(void*));
        pinned_tiles = reinterpret_cast<ITile**>(block + 2 * entries * sizeof(void*));
        capacity = tileCapacity;
    }
    if (pinned_tiles) pinned_tiles[0] = nullptr;
}

// Finds the word k places after the cursor without moving it. Only the current and the next span
// are searched; a negative k or one further ahead gives the dummy word.
unsigned int* ScanLineIter::operator[](int k) {
    if (cur == nullptr) return &gDummyWord;
    const ptrdiff_t left = cur_end - cur;
    if (k >= 0 && k < left) return cur + k;
    if (k >= left && span_index < span_count - 1) {
        // With 10 words left in the current span, k = 12 becomes index 2 of the next one.
        const ptrdiff_t into = k - left;
        unsigned int* begin = span_begin[span_index + 1];
        // A word beyond the next span is not looked up.
        if (into < span_end[span_index + 1] - begin) return begin + into;
    }
    return &gDummyWord;
}

float* ScanLineIter::operator()(int k) {
    unsigned int* word = (*this)[k];
    // The dummy is recognised by its address and swapped for a real float; other words are read as
    // floats in place, with their bits unchanged.
    if (word == &gDummyWord) return &gDummyFloat;
    return reinterpret_cast<float*>(word);
}

// Moves the cursor forward across any number of spans. A negative k steps back without a test, so
// it must not go past the beginning of the current span.
ScanLineIter& ScanLineIter::operator+=(int k) {
    if (cur == nullptr || span_index >= span_count) return *this;
    ptrdiff_t step = k;
    // Equality also moves on, so the cursor rests on the first word of the next span rather than
    // at the end of this one. With 10 words left and k = 260, a next span of 240 leaves 10, and
    // the cursor ends at word 10 of the span after it.
    while (step >= cur_end - cur) {
        step -= cur_end - cur;
        ++span_index;
        if (span_index >= span_count) {
            // Past the last span the cursor stops at its end. Later steps return at once, and
            // operator[] gives the dummy word.
            span_index = span_count;
            cur = cur_end;
            return *this;
        }
        cur = span_begin[span_index];
        cur_end = span_end[span_index];
    }
    cur += step;
    return *this;
}

} // namespace Zantiq::Orvella::RIP
