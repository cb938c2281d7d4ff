// Saving the selection into channels and loading channels, layer masks and
// layer transparency back as the selection. The per-value rules are one table;
// the piece procedures run them over a tile's rows; the tile walk pairs a
// picture's pixel tiles with a channel's mask tiles.
#include "masks/selection_transfer.h"

#include <algorithm>
#include <new>
#include <vector>

#include "masks/channel_list.h"
#include "masks/row_buffer.h"
#include "masks/selection_channel_scripts.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/paint_surface.h"
#include "picture/picture_fill.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_kinds.h"
#include "picture/undo_neighbour.h"
#include "platform/classic/quickdraw.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "rip/picture_database.h"
#include "selection/selection_marquee.h"
#include "selection/selection_state.h"
#include "selection/selection_undo.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Masks {

namespace {

constexpr short kLoadSelectionCode = 271;
constexpr short kSaveSelectionCode = 272;
constexpr short kNewChannelCode = 269;
constexpr short kTransferNoUndoAlert = 249;
constexpr int kPixelRowWords = RIP::kTileSize;    // words a pixel tile row holds
constexpr int kMaskRowValues = RIP::kMaskTileSpan; // values a mask tile row holds

// ---------------------------------------------------------------- the rules

// (a * b + 127) div 255 for values of 0 to 255, without a division.
inline int RoundedProduct(int a, int b) {
    const int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// The new channel value from the old one `d` and the selection byte `s`.
template <mask_operation Op> uint8_t SaveRule(uint8_t d, uint8_t s, bool represents) {
    const int amount = 255 - s;
    if constexpr (Op == op_replace) return represents ? s : uint8_t(amount);
    if constexpr (Op == op_add) return represents ? uint8_t(std::max(0, d - amount)) : uint8_t(std::max<int>(d, amount));
    if constexpr (Op == op_subtract)
        return represents ? uint8_t(std::min(255, d + amount)) : uint8_t(std::max(0, d - amount));
    if constexpr (Op == op_intersect)
        return represents ? uint8_t(255 - RoundedProduct(255 - d, amount)) : uint8_t(RoundedProduct(amount, d));
    return d;
}

// The new selection byte from the old one `s` and the channel value `m`.
template <mask_operation Op> uint8_t LoadRule(uint8_t s, uint8_t m, bool represents) {
    const int cover = represents ? 255 - m : m; // the channel's selection amount
    if constexpr (Op == op_replace) return uint8_t(255 - cover);
    if constexpr (Op == op_add) return uint8_t(std::max(0, s - cover));
    if constexpr (Op == op_subtract) return uint8_t(std::min(255, s + cover));
    if constexpr (Op == op_intersect) return uint8_t(255 - RoundedProduct(255 - s, cover));
    return s;
}

// ---------------------------------------------------------------- the pieces

// A row's words and values a few rows ahead asked for, so that the memory
// streams while this row is worked (a tile's rows are far apart in the mask
// tile and short in the pixel tile, which the processor's own streaming
// does not follow in time).
constexpr int kRowsAhead = 3;

inline void PrefetchRow(const uint32_t* pixels, const uint8_t* values, int columns) {
    for (int x = 0; x < columns; x += 16) __builtin_prefetch(pixels + x, 1);
    for (int x = 0; x < columns; x += 64) __builtin_prefetch(values + x, 1);
}

// The loops over a piece's rows, one build for each value of the flag so
// that the inner loop has no branch and the compiler can vectorise it.
template <mask_operation Op, bool Represents>
void SaveRows(uint32_t* pixels, uint8_t* values, int rows, int columns) {
    for (int y = 0; y < rows; ++y, pixels += kPixelRowWords, values += kMaskRowValues) {
        if (y + kRowsAhead < rows)
            PrefetchRow(pixels + kRowsAhead * kPixelRowWords, values + kRowsAhead * kMaskRowValues, columns);
        for (int x = 0; x < columns; ++x) values[x] = SaveRule<Op>(values[x], uint8_t(pixels[x] >> 24), Represents);
    }
}

template <mask_operation Op, bool Represents>
void LoadRows(uint32_t* pixels, const uint8_t* values, int rows, int columns) {
    for (int y = 0; y < rows; ++y, pixels += kPixelRowWords, values += kMaskRowValues) {
        if (y + kRowsAhead < rows)
            PrefetchRow(pixels + kRowsAhead * kPixelRowWords, values + kRowsAhead * kMaskRowValues, columns);
        for (int x = 0; x < columns; ++x) {
            const uint8_t s = LoadRule<Op>(uint8_t(pixels[x] >> 24), values[x], Represents);
            pixels[x] = (pixels[x] & 0x00FFFFFFu) | uint32_t(s) << 24;
        }
    }
}

template <mask_operation Op> void SavePiece(uint32_t* pixels, uint8_t* values, const Rect* size, bool represents) {
    const int rows = size->bottom - size->top, columns = size->right - size->left;
    if (represents)
        SaveRows<Op, true>(pixels, values, rows, columns);
    else
        SaveRows<Op, false>(pixels, values, rows, columns);
}

template <mask_operation Op> void LoadPiece(uint32_t* pixels, uint8_t* values, const Rect* size, bool represents) {
    const int rows = size->bottom - size->top, columns = size->right - size->left;
    if (represents)
        LoadRows<Op, true>(pixels, values, rows, columns);
    else
        LoadRows<Op, false>(pixels, values, rows, columns);
}

constexpr transfer_proc kSaveProcs[4] = {&save_tile_replace, &save_tile_add, &save_tile_subtract,
                                         &save_tile_intersect};
constexpr transfer_proc kLoadProcs[4] = {&load_tile_replace, &load_tile_add, &load_tile_subtract,
                                         &load_tile_intersect};
using value_rule = uint8_t (*)(uint8_t, uint8_t, bool);
constexpr value_rule kSaveRules[4] = {&SaveRule<op_replace>, &SaveRule<op_add>, &SaveRule<op_subtract>,
                                      &SaveRule<op_intersect>};
constexpr value_rule kLoadRules[4] = {&LoadRule<op_replace>, &LoadRule<op_add>, &LoadRule<op_subtract>,
                                      &LoadRule<op_intersect>};

bool ValidOperation(short op) { return op >= op_replace && op <= op_intersect; }

// ---------------------------------------------------------------- the walk

// The value rule of a load procedure; none for another procedure.
value_rule LoadRuleOf(transfer_proc proc) {
    for (int op = 0; op < 4; ++op)
        if (kLoadProcs[op] == proc) return kLoadRules[op];
    return nullptr;
}

// Whether loading leaves a pixel tile as it is, told from constant tiles
// alone: a channel tile of one value that keeps every selection byte (an
// intersection with a wholly selected channel), or a selection tile of one
// byte that no channel value changes (outside the selection, intersected).
bool LoadLeavesTile(value_rule rule, RIP::IPictureDatabase* pixels, RIP::IPictureDatabase* values, int column, int row,
                    bool represents) {
    unsigned int word = 0;
    // A mask tile's words hold four values each: one value throughout
    // needs the four bytes alike.
    if (tile_store::tile_solid(values, column / 4, row, &word) && word == (word & 0xFFu) * 0x01010101u) {
        const uint8_t m = uint8_t(word);
        bool keeps = true;
        for (int s = 0; s < 256 && keeps; ++s) keeps = rule(uint8_t(s), m, represents) == s;
        if (keeps) return true;
    }
    if (tile_store::tile_solid(pixels, column, row, &word)) {
        const uint8_t s = uint8_t(word >> 24);
        bool keeps = true;
        for (int m = 0; m < 256 && keeps; ++m) keeps = rule(s, uint8_t(m), represents) == s;
        if (keeps) return true;
    }
    return false;
}

enum class Direction { load, save };

// Pairs the picture's pixel tiles with the channel's mask tiles over the
// region (clipped to the picture and the channel) and runs the procedure on
// each piece; false at the first tile that cannot be had.
bool TileWalk(Picture::picture* pic, user_mask* channel, Rect region, Direction direction, transfer_proc proc) {
    if (pic == nullptr || channel == nullptr || proc == nullptr) return false;
    RIP::IPictureDatabase* pixels = pic->pixel_db.get();
    RIP::IPictureDatabase* values = channel->database.get();
    if (pixels == nullptr || values == nullptr || !channel->database.valid()) return false;
    const Rect inside{0, 0, pic->height, pic->width};
    if (!SectRect(&region, &inside, &region)) return true;
    const int first_row = region.top / RIP::kTileSize, last_row = (region.bottom - 1) / RIP::kTileSize;
    const int first_column = region.left / RIP::kTileSize, last_column = (region.right - 1) / RIP::kTileSize;
    const bool saving = direction == Direction::save;
    const value_rule rule = saving ? nullptr : LoadRuleOf(proc);
    for (int r = first_row; r <= last_row; ++r)
        for (int k = first_column; k <= last_column; ++k) {
            const Rect tile{int16_t(r * RIP::kTileSize), int16_t(k * RIP::kTileSize), int16_t(r * RIP::kTileSize + RIP::kTileSize),
                            int16_t(k * RIP::kTileSize + RIP::kTileSize)};
            Rect piece;
            if (!SectRect(&region, &tile, &piece)) continue;
            if (rule != nullptr && LoadLeavesTile(rule, pixels, values, k, r, channel->represents)) continue;
            const int t = piece.top - tile.top, l = piece.left - tile.left;
            // Both tiles stay pinned while the piece runs.
            RIP::TilePin mask_tile = values->RunTile(k / 4, r, saving);
            if (!mask_tile) return false;
            RIP::TilePin pixel_tile = pixels->RunTile(k, r, !saving);
            if (!pixel_tile) return false;
            auto* value_row = reinterpret_cast<uint8_t*>(mask_tile->Data()) + size_t(t) * kMaskRowValues +
                              size_t(l) + size_t(k % 4) * RIP::kTileSize;
            uint32_t* pixel_row = pixel_tile->Data() + size_t(t) * kPixelRowWords + size_t(l);
            const Rect size{0, 0, int16_t(piece.bottom - piece.top), int16_t(piece.right - piece.left)};
            proc(pixel_row, value_row, &size, channel->represents);
        }
    return true;
}

// ---------------------------------------------------------------- helpers

Picture::IUndoServices& UndoServices() {
    return Registered<Picture::IUndoServices>::get();
}

bool IsMainCanvas(const Picture::canvas* c) { return c != nullptr && c == Picture::canvas::GetCanvasMainBuffer(); }

Picture::picture* CurrentLayer(Picture::canvas* c) { return c != nullptr ? dynamic_cast<Picture::picture*>(c->selected_cruiser) : nullptr; }

bool InList(Picture::canvas* c, const mask_entry* entry) {
    if (c == nullptr || entry == nullptr || c->channels.next == nullptr) return false;
    for (Utility::queue* q = c->channels.next; q != &c->channels; q = q->next)
        if (mask_entry::FromLink(q) == entry) return true;
    return false;
}

// The selection's undo entry: false when one was needed and could not be
// opened. While the canvas's undo is suspended the change goes ahead alone.
bool OpenSelectionUndo(Picture::canvas* c) {
    if (c->undo_suspended) return true;
    return Selection::open_selection_undo(c, kLoadSelectionCode);
}

void CloseUndo(Picture::canvas* c) {
    if (!c->undo_suspended) Picture::done_with_undo();
}

// Steps before the selection bytes change: the marquee goes, the selection
// is no longer the tools' rectangle, and either the selection is cleared
// (replace) or only its path selections go.
bool PrepareSelection(Picture::canvas* c, short op) {
    Selection::set_marquee_state(c, false);
    c->selection_visible = false;
    if (op == op_replace) return Selection::clear_selection(c);
    Selection::delete_all_path_selections(c);
    return true;
}

// Steps after: the selection is the mask's, the marquee traced and shown,
// the drawing mode inside the selection.
void FinishSelection(Picture::canvas* c) {
    c->has_path_selection = false;
    c->has_mask_selection = false;
    Selection::dirty_selection(c, nullptr);
    Selection::activate(c);
    Selection::set_marquee_state(c, true);
    c->changes = true;
}

// The first entry of the canvas's list, or none.
mask_entry* FirstEntry(Picture::canvas* c) {
    if (c->channels.next == nullptr || emptyqueue(&c->channels)) return nullptr;
    return mask_entry::FromLink(c->channels.next);
}

// The part of a canvas row that a layer mask's database covers at its
// placement, in canvas columns; empty when the row lies outside it.
struct CoveredRun {
    int first = 0, last = 0; // canvas columns [first, last)
    int mask_row = 0, mask_column = 0;
    bool empty() const { return last <= first; }
};
CoveredRun CoveredPart(const Picture::canvas* c, const user_mask* mask, const Rect& placement, int row) {
    CoveredRun run;
    RIP::IPictureDatabase* db = mask->database.get();
    if (db == nullptr) return run;
    const int grid_rows = db->TilesDown() * RIP::kTileSize, grid_columns = db->TilesAcross() * RIP::kMaskTileSpan;
    const int rows = std::min(placement.bottom - placement.top, grid_rows);
    const int columns = std::min(placement.right - placement.left, grid_columns);
    run.mask_row = row - placement.top;
    if (run.mask_row < 0 || run.mask_row >= rows) return run;
    run.first = std::max(0, int(placement.left));
    run.last = std::min<int>(c->width, placement.left + columns);
    run.mask_column = run.first - placement.left;
    return run;
}

// The layer mask as the selection, row by row at its placement; what it
// does not cover ends outside the selection.
bool CopyLayerMask(Picture::canvas* c, user_mask* mask) {
    std::vector<uint32_t> row;
    if (!Masks::sized_row(row, c->width)) return false;
    const Rect placement = layer_mask_placement(c, mask);
    RIP::IPictureDatabase* db = mask->database.get();
    bool ok = true;
    for (int y = 0; y < c->height; ++y) {
        if (!tile_store::get_row(c->pixel_db.get(), y, 0, c->width, row.data())) {
            ok = false;
            continue;
        }
        std::vector<uint32_t> values(row.size(), 0xFF000000u);
        const CoveredRun run = CoveredPart(c, mask, placement, y);
        if (!run.empty() &&
            db->pb_get_mask(short(run.mask_row), short(run.mask_column), short(run.last - run.first),
                            values.data() + run.first, 3, false) != RIP::PixelStatus::done)
            ok = false;
        for (size_t x = 0; x < row.size(); ++x) row[x] = (row[x] & 0x00FFFFFFu) | (values[x] & 0xFF000000u);
        if (!Picture::PaintSurface::get().write_row(c->pixel_db.get(), y, 0, c->width, row.data())) ok = false;
    }
    return ok;
}

// The selection into a layer mask at its placement, with the chosen rule.
bool SaveIntoLayerMask(Picture::canvas* c, user_mask* mask, short op) {
    std::vector<uint32_t> pixels, values;
    if (!Masks::sized_row(pixels, c->width) || !Masks::sized_row(values, c->width)) return false;
    const Rect placement = layer_mask_placement(c, mask);
    RIP::IPictureDatabase* db = mask->database.get();
    const value_rule rule = kSaveRules[op];
    bool ok = true;
    for (int y = 0; y < c->height; ++y) {
        const CoveredRun run = CoveredPart(c, mask, placement, y);
        if (run.empty()) continue;
        const int count = run.last - run.first;
        if (!tile_store::get_row(c->pixel_db.get(), y, run.first, count, pixels.data()) ||
            db->pb_get_mask(short(run.mask_row), short(run.mask_column), short(count), values.data(), 3, false) !=
                RIP::PixelStatus::done) {
            ok = false;
            continue;
        }
        for (int x = 0; x < count; ++x)
            values[size_t(x)] = uint32_t(rule(uint8_t(values[size_t(x)] >> 24), uint8_t(pixels[size_t(x)] >> 24),
                                              mask->represents))
                                << 24;
        if (db->pb_put_mask(short(run.mask_row), short(run.mask_column), short(count), values.data(), 3, false) !=
            RIP::PixelStatus::done)
            ok = false;
    }
    return ok;
}

// Takes a channel that was just made out of its owner again.
void DiscardChannel(Picture::picture* owner, user_mask* channel) { delete_user_mask(owner, channel); }

// A new canvas channel with its list entry, or null (reported).
mask_entry* NewCanvasChannel(Picture::canvas* c, const TKvoStringUTF8& name) {
    user_mask* channel = new_user_mask(c, c, name);
    if (channel == nullptr) return nullptr;
    TKvoStringUTF8 entry_name = channel->name;
    mask_entry* entry = new_mask(c, c, mask_channel, entry_name, channel);
    if (entry == nullptr) DiscardChannel(c, channel);
    return entry;
}

} // namespace

// ---------------------------------------------------------------- public rules

uint8_t save_value(mask_operation op, uint8_t d, uint8_t s, bool represents) {
    return ValidOperation(op) ? kSaveRules[op](d, s, represents) : d;
}

uint8_t load_value(mask_operation op, uint8_t s, uint8_t m, bool represents) {
    return ValidOperation(op) ? kLoadRules[op](s, m, represents) : s;
}

// The transfer procedures start on a 64-byte line: their row loops are a few
// instructions each, and where the rest of the program happened to put them
// moved a whole load's time by a third.
[[gnu::aligned(64)]] void save_tile_replace(uint32_t* p, uint8_t* v, const Rect* r, bool rep) {
    SavePiece<op_replace>(p, v, r, rep);
}
[[gnu::aligned(64)]] void save_tile_add(uint32_t* p, uint8_t* v, const Rect* r, bool rep) {
    SavePiece<op_add>(p, v, r, rep);
}
[[gnu::aligned(64)]] void save_tile_subtract(uint32_t* p, uint8_t* v, const Rect* r, bool rep) {
    SavePiece<op_subtract>(p, v, r, rep);
}
[[gnu::aligned(64)]] void save_tile_intersect(uint32_t* p, uint8_t* v, const Rect* r, bool rep) {
    SavePiece<op_intersect>(p, v, r, rep);
}
[[gnu::aligned(64)]] void load_tile_replace(uint32_t* p, uint8_t* v, const Rect* r, bool rep) {
    LoadPiece<op_replace>(p, v, r, rep);
}
[[gnu::aligned(64)]] void load_tile_add(uint32_t* p, uint8_t* v, const Rect* r, bool rep) {
    LoadPiece<op_add>(p, v, r, rep);
}
[[gnu::aligned(64)]] void load_tile_subtract(uint32_t* p, uint8_t* v, const Rect* r, bool rep) {
    LoadPiece<op_subtract>(p, v, r, rep);
}
[[gnu::aligned(64)]] void load_tile_intersect(uint32_t* p, uint8_t* v, const Rect* r, bool rep) {
    LoadPiece<op_intersect>(p, v, r, rep);
}

transfer_procs& transfer_state() {
    static transfer_procs procs;
    return procs;
}

bool choose_save_proc(short op) {
    if (!ValidOperation(op)) return false;
    transfer_state().save = kSaveProcs[op];
    return true;
}

bool choose_load_proc(short op) {
    if (!ValidOperation(op)) return false;
    transfer_state().load = kLoadProcs[op];
    return true;
}

bool store_user_mask(Picture::picture* pic, user_mask* channel, const Rect* region) {
    if (region == nullptr) return false;
    return TileWalk(pic, channel, *region, Direction::save, transfer_state().save);
}

bool load_user_mask(Picture::picture* pic, user_mask* channel, const Rect* region) {
    if (region == nullptr) return false;
    return TileWalk(pic, channel, *region, Direction::load, transfer_state().load);
}

Rect layer_mask_placement(const Picture::canvas*, const user_mask* mask) {
    if (mask == nullptr) return Rect{0, 0, 0, 0};
    return static_cast<const layer_mask*>(mask)->GetFullRect();
}

int script_index_of(const mask_entry* entry) {
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    if (main == nullptr || entry == nullptr || main->channels.next == nullptr) return 0;
    int index = 0;
    for (Utility::queue* q = main->channels.next; q != &main->channels; q = q->next) {
        const mask_entry* e = mask_entry::FromLink(q);
        if (e->type == entry->type) ++index;
        if (e == entry) return index;
    }
    return 0;
}

// ---------------------------------------------------------------- loading

bool load_mask_to_selection(Picture::canvas* c, mask_entry* entry, short op) {
    if (c == nullptr || entry == nullptr || !ValidOperation(op)) return false;
    bool loaded = false;
    switch (entry->type) {
    case mask_channel:
    case mask_layer_mask: {
        if (entry->mask == nullptr || !entry->mask->database.valid()) return false;
        if (!OpenSelectionUndo(c)) return false;
        // A layer mask replaces the selection whatever the operation.
        const short effective = entry->type == mask_layer_mask ? short(op_replace) : op;
        choose_load_proc(effective);
        if (!PrepareSelection(c, effective)) {
            CloseUndo(c);
            return false;
        }
        const Rect whole{0, 0, c->height, c->width};
        const bool ok = entry->type == mask_channel
                            ? TileWalk(c, entry->mask, whole, Direction::load, transfer_state().load)
                            : CopyLayerMask(c, entry->mask);
        FinishSelection(c);
        select_mask(c, FirstEntry(c), false);
        CloseUndo(c);
        if (!ok) stop_alert(kOutOfMemoryAlert);
        loaded = true;
        break;
    }
    case mask_layer_channel: {
        Picture::picture* l = CurrentLayer(c);
        if (l == nullptr || (l->kind != Picture::kCruiserImage && l->kind != Picture::kCruiserWaterColor) || entry->mask == nullptr)
            return false;
        Rect region = l->bounds;
        OffsetRect(&region, int16_t(-l->h), int16_t(-l->v));
        if (region.right - region.left != l->width || region.bottom - region.top != l->height) return false;
        choose_load_proc(op);
        // The channel becomes the layer's transparency; the selection stays.
        if (!TileWalk(l, entry->mask, region, Direction::load, transfer_state().load)) stop_alert(kOutOfMemoryAlert);
        Picture::inval_picture_rect(c, nullptr);
        c->changes = true;
        loaded = true;
        break;
    }
    default:
        return false;
    }
    // Only entries of the main canvas's list are recorded.
    if (InList(Picture::canvas::GetCanvasMainBuffer(), entry)) {
        const int index = script_index_of(entry);
        if (index > 0) rec_load_selection(entry->type, short(index), op);
    }
    UndoServices().menu_update();
    return loaded;
}

bool layer_mask_to_selection() {
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    if (main == nullptr || main->selected_cruiser == nullptr || main->selected_cruiser->mask == nullptr ||
        main->channels.next == nullptr)
        return false;
    for (Utility::queue* q = main->channels.next; q != &main->channels; q = q->next) {
        mask_entry* e = mask_entry::FromLink(q);
        if (e->type == mask_layer_mask) return load_mask_to_selection(main, e, op_replace);
    }
    return false;
}

// ---------------------------------------------------------------- saving

bool save_mask_from_selection(Picture::canvas* c, mask_entry* entry, short op, const TKvoStringUTF8& name) {
    if (!IsMainCanvas(c) || !ValidOperation(op)) return false;
    const Rect whole{0, 0, c->height, c->width};
    bool opened = false;
    const bool created = entry == nullptr;
    if (entry != nullptr) {
        if (entry->type != mask_channel && entry->type != mask_layer_channel && entry->type != mask_layer_mask)
            return false;
        if (entry->mask == nullptr || !entry->mask->database.valid()) return false;
        if (!c->undo_suspended) {
            // A layer's channel is saved with its layer's entry, in the
            // layer's own coordinates.
            auto* owner = entry->type == mask_layer_channel ? dynamic_cast<Picture::layer*>(entry->owner) : nullptr;
            if (entry->type == mask_layer_channel && owner == nullptr) return false;
            const bool made = owner != nullptr ? init_floating_undo(c, owner, true, kSaveSelectionCode, entry, false)
                                               : init_undo(c, true, kSaveSelectionCode, entry);
            if (!made) return false;
            opened = true;
            Rect area = owner != nullptr ? Rect{0, 0, owner->height, owner->width} : whole;
            const bool saved = owner != nullptr ? save_pixels_for_undo(c, owner, &area, true)
                                                : background_undo_save(c, &area, true);
            if (!saved || aborted) {
                // The channel is not changed without its undo.
                if (Picture::undo_stack_entry* e = newest_undo_entry(c)) {
                    e->done_with_undo();
                    dispose_undo_stack_entry(e);
                }
                aborted = false;
                Picture::update_save_undo_redo_state();
                if (!saved) stop_alert(kOutOfMemoryAlert);
                return false;
            }
        }
    } else {
        entry = NewCanvasChannel(c, name);
        if (entry == nullptr) return false;
        if (!c->undo_suspended) {
            if (!init_other_undo(c, Picture::undo_op::channel_added, kNewChannelCode, false)) {
                stop_alert(kTransferNoUndoAlert);
                user_mask* channel = entry->mask;
                delete_mask(c, entry);
                DiscardChannel(c, channel);
                return false;
            }
            opened = true;
            if (Picture::undo_stack_entry* e = newest_undo_entry(c)) {
                e->canvas_ = c;
                e->channel_predecessor = entry->mask; // undoing takes this channel out
            }
        }
    }
    bool ok = true;
    if (entry->type == mask_layer_mask) {
        ok = SaveIntoLayerMask(c, entry->mask, op);
    } else {
        choose_save_proc(op);
        if (entry->type == mask_channel) {
            ok = store_user_mask(c, entry->mask, &whole);
        } else {
            Picture::picture* owner = dynamic_cast<Picture::picture*>(entry->owner);
            Rect region = owner != nullptr ? owner->bounds : Rect{0, 0, 0, 0};
            if (owner != nullptr) OffsetRect(&region, int16_t(-owner->h), int16_t(-owner->v));
            ok = owner != nullptr && store_user_mask(owner, entry->mask, &region);
        }
    }
    if (!ok) stop_alert(kOutOfMemoryAlert);
    if (entry->mask->visible) c->Invalidate();
    c->changes = true;
    IChannelListViews& views = ChannelListViews::get();
    views.mask_list_changed();
    views.reload_panel(c);
    short index = 0;
    if (!created) {
        const int found = InList(c, entry) ? script_index_of(entry) : 0;
        index = short(found > 0 ? found : -1);
    }
    rec_save_selection(entry->type, index, op, !name.IsEmpty(), entry->name);
    if (opened) Picture::done_with_undo();
    UndoServices().menu_update();
    return ok;
}

user_mask* create_alpha_from_selection(Picture::canvas* c) {
    if (c == nullptr) return nullptr;
    mask_entry* entry = NewCanvasChannel(c, TKvoStringUTF8());
    if (entry == nullptr) return nullptr;
    choose_save_proc(op_replace);
    const Rect whole{0, 0, c->height, c->width};
    if (!store_user_mask(c, entry->mask, &whole)) stop_alert(kOutOfMemoryAlert);
    return entry->mask;
}

// ---------------------------------------------------------------- transparency

bool load_layer_to_selection(Picture::canvas* c, Picture::picture* l, short op) {
    if (c == nullptr || l == nullptr || !ValidOperation(op)) return false;
    std::vector<uint32_t> row, layer_row;
    if (!Masks::sized_row(row, c->width) || !Masks::sized_row(layer_row, c->width)) {
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    const Rect b = l->bounds;
    if (b.left >= c->width || b.right <= 0 || b.top >= c->height || b.bottom <= 0) return false;
    // D: the layer's bounds on the canvas, limited to the layer's planes.
    Rect d{std::max<int16_t>(b.top, 0), std::max<int16_t>(b.left, 0), std::min(b.bottom, c->height),
           std::min(b.right, c->width)};
    Rect planes{l->v, l->h, int16_t(l->v + l->height), int16_t(l->h + l->width)};
    const bool any = SectRect(&d, &planes, &d);
    if (!OpenSelectionUndo(c)) return false;
    if (!PrepareSelection(c, op)) {
        CloseUndo(c);
        return false;
    }
    const value_rule rule = kLoadRules[op];
    bool ok = true;
    for (int y = 0; y < c->height; ++y) {
        if (!tile_store::get_row(c->pixel_db.get(), y, 0, c->width, row.data())) {
            ok = false;
            continue;
        }
        // Outside the layer the transparency counts as wholly transparent.
        std::fill(layer_row.begin(), layer_row.end(), 0xFF000000u);
        if (any && y >= d.top && y < d.bottom &&
            !tile_store::get_row(l->pixel_db.get(), y - l->v, d.left - l->h, d.right - d.left,
                                 layer_row.data() + d.left)) {
            ok = false;
            continue;
        }
        for (size_t x = 0; x < row.size(); ++x) {
            const uint8_t s = rule(uint8_t(row[x] >> 24), uint8_t(layer_row[x] >> 24), true);
            row[x] = (row[x] & 0x00FFFFFFu) | uint32_t(s) << 24;
        }
        if (!Picture::PaintSurface::get().write_row(c->pixel_db.get(), y, 0, c->width, row.data())) ok = false;
    }
    Picture::inval_picture_rect(c, nullptr);
    FinishSelection(c);
    rec_load_selection_from_layer(op);
    CloseUndo(c);
    if (!ok) stop_alert(kOutOfMemoryAlert);
    return true;
}

bool select_layer_transparency(Picture::canvas* c, Picture::picture* l, short op) {
    const bool loaded = load_layer_to_selection(c, l, op);
    UndoServices().menu_update();
    return loaded;
}

} // namespace Zantiq::Orvella::Masks
