// The picture model's one way into the raster tile store: creating, testing,
// disposing and resizing databases, pixel runs, tile bounds and scratch tiles.
// Every other file of the picture model goes through these calls, so a change
// of the store's surface is absorbed here.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/classic/mac_types.h"
#include "rip/picture_database.h"
#include "rip/rip_forward.h"

namespace Zantiq::Orvella::Picture {

namespace tile_store {

// A new database of width by height pixels, every pixel `fill`; or with the
// format of `model` (null: an empty default-format database). Never null
// unless memory runs out; test it with live().
RIP::IPictureDatabase* create(short width, short height, unsigned int fill, RIP::tile_data_type type,
                         double low, double high);
RIP::IPictureDatabase* create_like(short width, short height, RIP::IPictureDatabase* model);

// Whether the store set the database up and it has not been disposed of.
bool live(const RIP::IPictureDatabase* db);
// Disposes of a live database (tiles, grid and object); a database the store
// never made live is freed as it is. Null is ignored.
void dispose(RIP::IPictureDatabase* db);

// Tile grid size and fill value.
int tiles_across(const RIP::IPictureDatabase* db);
int tiles_down(const RIP::IPictureDatabase* db);
unsigned int fill_value(const RIP::IPictureDatabase* db);

// Has the store make ahead, in the background, the tiles that a document of
// width by height pixels needs for its first whole-layer operation: a new
// layer's tiles and an undo copy's, each as many as the document has.
void keep_tiles_ahead_for(int width, int height);

// Adds (positive) or removes (negative) whole tile rows and columns; false,
// nothing changed, when the grid would be empty or cannot be allocated.
bool resize(RIP::IPictureDatabase* db, int top, int left, int bottom, int right);
// Points every resident tile back at the database.
void repoint_tiles(RIP::IPictureDatabase* db);

// One row run. The caller clips runs to the database first; each reports
// whether the store could serve it (a tile that cannot be loaded fails).
[[nodiscard]] bool get_row(RIP::IPictureDatabase* db, int row, int column, int count, unsigned int* dst);
[[nodiscard]] bool put_row(RIP::IPictureDatabase* db, int row, int column, int count, const unsigned int* src);
// A row run changed in place: `change(words, pos, count)` gets each tile's
// piece of the run in turn (`pos` its place in the run), the same words a
// get_row would read, and what it leaves there is written as by put_row. The
// caller clips the run to the database; false when a tile could not be had
// (the other pieces are still changed).
template <class Change>
[[nodiscard]] bool change_row(RIP::IPictureDatabase* db, int row, int column, int count, Change&& change);
// A block of rows, `width` words a row from `src`, at (row, column): the
// tiles it covers whole are written without being filled first. The caller
// clips the block to the database.
[[nodiscard]] bool put_rows(RIP::IPictureDatabase* db, int row, int column, int rows, int width,
                            const unsigned int* src);
// A block of rows written by `produce(words, row, pos, count)`, which gets
// each tile's piece of each row (`row` counted from the block's first, `pos`
// the piece's place in it) and must set all `count` words there: the words
// go straight into the tiles, and those the block covers whole are not filled
// first. The caller clips the block to the database.
template <class Produce>
[[nodiscard]] bool produce_rows(RIP::IPictureDatabase* db, int row, int column, int rows, int width, Produce&& produce);
// A block of rows read into `dst`, `width` words a row, with one visit to
// each tile it covers. The caller clips the block to the database.
[[nodiscard]] bool get_rows(RIP::IPictureDatabase* db, int row, int column, int rows, int width, unsigned int* dst);
// A block of rows read in place, one visit to each tile it covers: `read(words,
// row, pos, count)` gets each tile's piece of each row (`row` counted from the
// block's first, `pos` the piece's place in it), tile by tile along each band
// of tile rows, a tile's rows in order. The words lie in the tile, or in a row
// of its value for a constant cell. The caller clips the block to the
// database; false when a tile could not be had (the pieces before it were
// read, none after).
template <class Read>
[[nodiscard]] bool read_rows(RIP::IPictureDatabase* db, int row, int column, int rows, int width, Read&& read);
// A block of `from`, `rows` by `width` at (row, column), copied into `to` at
// (to_row, to_column), turned over left to right when `mirror_x` (its column
// i lands on column width - 1 - i) and top to bottom when `mirror_y`. It goes
// target tile by target tile: the source block that lands in a tile is read
// with one visit to each source tile, then its rows are copied straight into
// the tile (reversed when mirrored); tiles covered whole are not filled
// first. A block that cannot be read whole is read row by row, and a row that
// cannot be read is written as `unread`. `landed(context, row, column, words,
// count)`, when given, sees each run of copied words that are not all opaque
// (some top byte set), in target coordinates, after it is written. The
// caller clips both blocks to their databases. False when a source row, a
// target tile or the block's memory could not be had (the rest is copied).
using LandedRun = void (*)(void* context, int row, int column, unsigned int* words, int count);
[[nodiscard]] bool copy_block(RIP::IPictureDatabase* from, int row, int column, int rows, int width,
                              RIP::IPictureDatabase* to, int to_row, int to_column, bool mirror_x, bool mirror_y,
                              unsigned int unread, LandedRun landed = nullptr, void* context = nullptr);
// A row read where the run may lie partly or wholly outside the grid: those
// positions read as the database's fill value.
[[nodiscard]] bool get_row_extended(RIP::IPictureDatabase* db, int row, int column, int count, unsigned int* dst);

// The tile rows and columns holding data in the bits of `mask`; false when
// no tile does.
bool tile_bounds(RIP::IPictureDatabase* db, int& top, int& left, int& bottom, int& right,
                 uint32_t mask);

// The edge of the content of one tile cell on one side (0 top, 1 left,
// 2 bottom, 3 right), for the whole word (`alpha` false) or the mask byte:
// true, with `edge` moved there, when the cell holds content at or beyond
// `edge` towards that side (top and left: at `edge` or before it; bottom and
// right: at `edge` or after it).
bool tile_content_edge(RIP::IPictureDatabase* db, int column, int row, int side, bool alpha,
                       int& edge);

// Makes every cell of a live database its fill value again, giving back its
// tiles and swap slots: a whole picture of that value at the cost of its cells.
void clear_to_fill(RIP::IPictureDatabase* db);
// Fills the pixels between the picture's size and the edge of the grid.
void fill_extra(RIP::IPictureDatabase* db, int width, int height, unsigned int value);
// The text form of the database's content for a debugging dump.
std::string as_text(RIP::IPictureDatabase* db, int width, int height, bool flag);

// Hands every tile of the grid to `visit` (its 240 x 240 words, held in
// memory and marked changed), column by column, each column top to bottom;
// constant tiles become real ones. False when a tile could not be had (that
// tile is skipped).
template <class Visit>
bool for_each_tile(RIP::IPictureDatabase* db, Visit visit);

// ---- undo copies
// Whether the swap file is open (area saves then alias instead of copying).
bool swap_file_open();
// Saves the cells of a tile range of `live` into `saved` (aliasing their
// stored form, or copying them) and marks them saved; cells already marked
// saved keep what they hold. False when a cell could not be saved (cells
// before it stay saved).
bool save_range(RIP::IPictureDatabase* live, bool alias, RIP::IPictureDatabase* saved, int top, int left,
                int bottom, int right);
// Makes a tile of `live` resident for writing; with `saved`, first copies it
// into `saved` unless that cell is already marked saved. False when the tile
// (or the copy) could not be had.
[[nodiscard]] bool touch_for_write(RIP::IPictureDatabase* live, RIP::IPictureDatabase* saved, int column, int row);
// Whether the cell of a saved database holds a saved tile.
bool cell_saved(RIP::IPictureDatabase* saved, int column, int row);
// Ends the aliasing between a saved database and the live one it was saved
// from; the number of cells that could not be given back.
int end_aliasing(RIP::IPictureDatabase* saved);
// Exchanges every saved cell of `saved` with the same cell of `live`,
// growing `area` over them (mask databases span 960 values a tile).
void exchange_saved_cells(RIP::IPictureDatabase* live, RIP::IPictureDatabase* saved, bool mask, Rect& area);
// A row run as it was before the changes `saved` records: saved cells from
// `saved`, the others from `live`. Reads and writes answer whether the store
// could serve them.
[[nodiscard]] bool get_row_before(RIP::IPictureDatabase* saved, RIP::IPictureDatabase* live, int row, int column,
                    int count, unsigned int* dst);
// Inverts the first `width` values of the first `rows` rows of a packed mask
// database (four 8-bit values a word); false when a tile could not be had.
[[nodiscard]] bool invert_mask(RIP::IPictureDatabase* db, int rows, int width);
// Column runs, and a row write that keeps the mask bytes already there.
[[nodiscard]] bool get_column(RIP::IPictureDatabase* db, int row, int column, int count, unsigned int* dst);
// A column read where positions outside the grid read as the fill value.
[[nodiscard]] bool get_column_extended(RIP::IPictureDatabase* db, int row, int column, int count, unsigned int* dst);
[[nodiscard]] bool put_column(RIP::IPictureDatabase* db, int row, int column, int count, const unsigned int* src);
[[nodiscard]] bool put_row_keep_mask(RIP::IPictureDatabase* db, int row, int column, int count,
                       const unsigned int* src);

// A scratch tile of the tile manager, and giving it back.
RIP::ITile* grab_tile();
void ungrab_tile(RIP::ITile* tile);
unsigned int* tile_pixels(RIP::ITile* tile);

// ---- tiles held by a running operation
// The tile resident at a cell, loading nothing; null when there is none, the
// database is not live or the cell lies outside the grid.
RIP::ITile* resident_tile(RIP::IPictureDatabase* db, int column, int row);
// The cell's tile, loaded when not resident; null when it cannot be had.
RIP::ITile* load_tile(RIP::IPictureDatabase* db, int column, int row);
// A locked tile is neither swapped out nor reused until it is unlocked.
void lock_tile(RIP::ITile* tile);
void unlock_tile(RIP::ITile* tile);
bool tile_locked(const RIP::ITile* tile);
// Records that a held tile's words were changed through its pixel pointer:
// the cell stops being constant and the tile is written out before reuse.
void tile_changed(RIP::ITile* tile);

// ---- tiles the display reads
// The cell's tile for reading, loaded when not resident, its reduced copies
// kept; null outside the grid or when it cannot be had.
RIP::ITile* load_tile_for_display(RIP::IPictureDatabase* db, int column, int row);
// The cell's control; null when the database is not live or outside the grid.
RIP::ITileControl* tile_control(RIP::IPictureDatabase* db, int column, int row);
// Whether the cell is one constant value, and that value.
bool tile_solid(RIP::IPictureDatabase* db, int column, int row, unsigned int* value);
// Whether a row run reads (as get_row_extended reads it) as one value
// throughout, told from the cells alone: every cell it crosses is constant,
// positions outside the grid the fill value. False whenever a cell holds
// pixels of its own, or the database is not live.
bool row_solid(RIP::IPictureDatabase* db, int row, int column, int count, unsigned int* value);
// The colour-correction preview tables the store's view procedures apply:
// 1024 bytes, red, green, blue and alpha tables of 256 entries each. False
// (tables untouched) when no scratch tile can be had.
bool read_transfer_tables(unsigned char* tables);

bool for_each_tile_words(RIP::IPictureDatabase* db, void (*visit)(void*, unsigned int*, int),
                         void* context);

template <class Change>
bool change_row(RIP::IPictureDatabase* db, int row, int column, int count, Change&& change) {
    using C = std::remove_reference_t<Change>;
    return db->pb_change(
               short(row), short(column), short(count),
               [](void* context, unsigned int* words, int pos, int len) { (*static_cast<C*>(context))(words, pos, len); },
               const_cast<void*>(static_cast<const void*>(&change))) == RIP::PixelStatus::done;
}

template <class Produce>
bool produce_rows(RIP::IPictureDatabase* db, int row, int column, int rows, int width, Produce&& produce) {
    using P = std::remove_reference_t<Produce>;
    const Rect area{int16_t(row), int16_t(column), int16_t(row + rows), int16_t(column + width)};
    return db->pb_produce_rect(
               area,
               [](void* context, unsigned int* words, int r, int pos, int len) {
                   (*static_cast<P*>(context))(words, r, pos, len);
               },
               const_cast<void*>(static_cast<const void*>(&produce))) == RIP::PixelStatus::done;
}

using ReadPiece = void (*)(void* context, const unsigned int* words, int row, int pos, int count);
bool read_rows_in_place(RIP::IPictureDatabase* db, int row, int column, int rows, int width, ReadPiece read,
                        void* context);

template <class Read>
bool read_rows(RIP::IPictureDatabase* db, int row, int column, int rows, int width, Read&& read) {
    using R = std::remove_reference_t<Read>;
    return read_rows_in_place(
        db, row, column, rows, width,
        [](void* context, const unsigned int* words, int r, int pos, int len) {
            (*static_cast<R*>(context))(words, r, pos, len);
        },
        const_cast<void*>(static_cast<const void*>(&read)));
}

template <class Visit>
bool for_each_tile(RIP::IPictureDatabase* db, Visit visit) {
    return for_each_tile_words(
        db, [](void* context, unsigned int* words, int count) {
            (*static_cast<Visit*>(context))(words, count);
        },
        &visit);
}

} // namespace tile_store

} // namespace Zantiq::Orvella::Picture
