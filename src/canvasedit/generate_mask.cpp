// The six per-pixel sources, the source dialog, New From and Auto Select
// with their undo steps, and the row pass that writes the values.
#include "canvasedit/generate_mask.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "brush/engine/grain_source.h"
#include "canvasedit/channel_edit_host.h"
#include "canvasedit/channel_edits.h"
#include "commands/menu_refresh.h"
#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "masks/channel_list.h"
#include "masks/drawing_mode.h"
#include "masks/channel_view.h"
#include "masks/clone_span.h"
#include "masks/frisket_queue_ops.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/obey_frisket.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/progress.h"
#include "rip/picture_database.h"
#include "script/session.h"
#include "selection/selection_marquee.h"
#include "selection/selection_state.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::CanvasEdit {

namespace {

// Computes one byte per pixel from a chosen source and writes it into a channel, a layer's
// transparency or the selection. Both commands follow the same path: find the target, settle the
// source, cut the rectangle, make the row buffers, then run gf_rect. The run's choices travel in
// the shared settings object rather than as arguments, so use_mask and the source must be set
// before the row pass. A cancel travels in the global `aborted`, which each command clears before
// it starts and reads afterwards to decide how the step is closed. The token is recorded only once
// everything has succeeded.
constexpr short kNoUndoAlert = 249;

// The mask drops the top byte, so a pixel 0x80FF4020 gives red 255, green 64 and blue 32 whatever
// its top byte holds.
int Red(uint32_t p) { return int((p >> 16) & 0xFFu); }
int Green(uint32_t p) { return int((p >> 8) & 0xFFu); }
int Blue(uint32_t p) { return int(p & 0xFFu); }

// Sum of the three channel distances, from 0 for equal colours to 765 between black and white; the
// top byte plays no part.
int ColourDifference(uint32_t a, uint32_t b) {
    return std::abs(Red(a) - Red(b)) + std::abs(Green(a) - Green(b)) + std::abs(Blue(a) - Blue(b));
}

Picture::picture* CloneSource() { return Masks::CloneSpanSource::get().state().source; }

bool CloneHasMask(const Picture::picture* source) {
    return source != nullptr && (Selection::are_rendered_friskets(source) || source->has_mask_selection);
}

// The header's 12 is the whole length in bytes: 8 of header and two fields of 2. Its second value
// tells the commands apart, 1 for the channel and 0 for the selection, as in the script row. The
// source is read from the settings, so this must follow choose_generate_source, which may have
// replaced it.
void RecordGenerate(bool to_channel) {
    const GenerateMaskSettings& s = generate_mask_settings();
    const token_header h{uint16_t(kGenerateMaskToken), uint16_t(to_channel ? 1 : 0), 12};
    const int16_t fields[2] = {s.using_source, int16_t(s.inverted ? 1 : 0)};
    token_put(reinterpret_cast<const char*>(&h), 8, 6);
    token_put(reinterpret_cast<const char*>(&fields[0]), 2, 1);
    token_put(reinterpret_cast<const char*>(&fields[1]), 2, 1);
}

// Select None inside another command: its own token is not recorded.
void SelectNoneQuietly(Picture::canvas* c) {
    // The state returned here goes back to the resume call, so an outer command that had already
    // suspended recording gets its own state back. Both calls must stay paired.
    const bool recording = temp_suspend_broadcasting();
    Registered<Picture::ISelections>::get().do_selection_none(c);
    temp_resume_broadcasting(recording);
}

Picture::layer* GenerateLayer(Picture::canvas* c) { return c != nullptr ? dynamic_cast<Picture::layer*>(c->selected_cruiser) : nullptr; }

// The current layer when it is an image layer, committed to one first when
// it is another kind with pixels; null for a group, a refused commit or none.
Picture::layer* ImageLayerOf(Picture::canvas* c, bool ask) {
    // A group is refused before any commit is tried. Reference layers are committed too, even when
    // their kind is already image.
    Picture::cruiser* current = c->selected_cruiser;
    if (current == nullptr || current->kind == Picture::kCruiserGroup) return nullptr;
    auto* p = dynamic_cast<Picture::layer*>(current);
    if (p == nullptr || current->kind != Picture::kCruiserImage || p->is_reference) {
        if (!ChannelEditHost::get().commit_layer(c, current, ask)) return nullptr;
    }
    // The selection is read again instead of reusing `p`, because a commit can put another object
    // in the old one's place. The kind is checked once more, so callers get either a plain image
    // layer or null.
    Picture::layer* l = GenerateLayer(c);
    return l != nullptr && l->kind == Picture::kCruiserImage && !l->is_reference ? l : nullptr;
}

// The rectangle of a target (its own coordinates) cut to the target and to
// the canvas.
bool ClipToTarget(Picture::canvas* c, Picture::picture* target, Rect& rect) {
    // Rect fields run top, left, bottom, right. The canvas is shifted into the target's
    // coordinates: for a layer at h 100 on a canvas 800 wide it spans -100 to 700, so a layer
    // rectangle from 650 to 750 ends at 700. Returns false when nothing is left, and `rect` is
    // then not to be used.
    const Rect own{0, 0, target->height, target->width};
    Rect canvas_there = Selection::whole_canvas(c);
    if (target != c) OffsetRect(&canvas_there, int16_t(-target->h), int16_t(-target->v));
    return SectRect(&rect, &own, &rect) && SectRect(&rect, &canvas_there, &rect);
}

} // namespace

// One object for the whole run of the program, made at the first call. It has no lock, hence the
// main thread check; callers hold a reference, so a change made in one function is seen at once by
// the others.
GenerateMaskSettings& generate_mask_settings() {
    ORVELLA_ASSERT_MAIN_THREAD();
    static GenerateMaskSettings settings;
    return settings;
}

// Falls back to luminance, which needs nothing but the picture itself. The answer depends on the
// clone source at this moment, so a stored choice has to be checked again before each run.
short available_source(short wanted) {
    if (wanted < kSourcePaper || wanted > kSourceColourDistance) return kSourceLuminance;
    Picture::picture* source = CloneSource();
    const bool needs_clone =
        wanted == kSourceCloneDifference || wanted == kSourceCloneMask || wanted == kSourceCloneLuminance;
    if (needs_clone && source == nullptr) return kSourceLuminance;
    if (wanted == kSourceCloneMask && !CloneHasMask(source)) return kSourceLuminance;
    return wanted;
}

// The weights add up to 100, so white gives exactly 255 and the result always fits a byte. The
// division cuts off: pure red gives 7650 / 100 = 76.
uint8_t luminance_of(uint32_t p) { return uint8_t((30 * Red(p) + 59 * Green(p) + 11 * Blue(p)) / 100); }

// Works on one row without any state. `clone` is read only for the three clone sources and must
// then hold `count` pixels; `grain` may be null.
void source_values(short source, const uint32_t* pixels, const uint32_t* clone, const uint8_t* grain,
                   uint32_t colour, int count, uint8_t* out) {
    for (int x = 0; x < count; ++x) {
        int v = 0;
        switch (source) {
        case kSourcePaper: v = grain != nullptr ? grain[x] : 0; break;
        // Dividing by 3 brings the largest difference, 765, down to 255.
        case kSourceCloneDifference: v = ColourDifference(pixels[x], clone[x]) / 3; break;
        case kSourceCloneMask: v = int(clone[x] >> 24); break;
        case kSourceCloneLuminance: v = luminance_of(clone[x]); break;
        // Distance is stretched tenfold and capped: the main colour itself gives 0, a difference
        // of 12 gives 120, and from 26 upwards the value stays 255.
        case kSourceColourDistance: v = std::min(255, 10 * ColourDifference(pixels[x], colour)); break;
        default: v = luminance_of(pixels[x]); break;
        }
        out[x] = uint8_t(v);
    }
}

bool choose_generate_source(bool to_selection, bool from_script) {
    GenerateMaskSettings& s = generate_mask_settings();
    // Done before the replay exit, so a replayed line also falls back when the clone source it was
    // recorded with is not there.
    s.using_source = available_source(s.using_source);
    if (from_script) return true;
    DataBinding::DataSource<bool> invert(kAutoSelectInvertSource, s.inverted, false);
    // List keys are the source number less one, so luminance, source 4, has key 3. The same shift
    // is undone when the choice is read back.
    DataBinding::ListDataSource<short> sources(kAutoSelectUsingSource, std::string(), short(s.using_source - 1),
                                               false);
    sources.clear();
    const auto* table = Platform::String::Table::instance();
    for (short k = 0; k < 6; ++k) {
        const short source = short(k + 1);
        if (available_source(source) != source) continue; // what the clone source cannot give is not offered
        sources.addBack(k, table->getString(L"Dialog-Auto-Select", L"Using" + std::to_wstring(source)), true);
    }
    (void)sources.setSelectedKey(short(s.using_source - 1));
    if (ChannelEditHost::get().run_dialog(to_selection ? kAutoSelectLayout : kNewFromLayout) != 1) return false;
    // The inversion is taken from the dialog's data source only after it was confirmed; a cancel
    // leaves the setting alone.
    s.inverted = invert.getValue();
    const unsigned long chosen = sources.getSelectedIndex();
    // With no row selected the paper source is taken, since it needs no clone source.
    s.using_source = chosen == DataBinding::NoSelection ? short(kSourcePaper) : short(sources.getSelectedKey() + 1);
    s.using_source = available_source(s.using_source);
    if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) c->changes = true;
    return true;
}

// The first call makes three of the buffers and the second only the clone row. False when either
// fails, and the caller must then stop before opening an undo step.
bool GenerateRows::make(int width) {
    return make_row_buffers(width, &pixels, &other, &values) && make_row_buffers(width, &clone, nullptr, nullptr);
}

// Reads a row of the target, turns it into values, inverts them if asked and writes them to one of
// four places: the canvas selection from a layer, the canvas selection from the canvas, a channel,
// or the top byte of the target. `rect` must already lie within the target. The caller clears
// `aborted` first and opens and closes the undo step.
bool gf_rect(Picture::canvas* c, Picture::picture* target, const Rect& rect, bool to_selection, GenerateRows& rows) {
    if (c == nullptr || target == nullptr) return false;
    const GenerateMaskSettings& s = generate_mask_settings();
    const int width = rect.right - rect.left;
    // An empty rectangle counts as done, not as a failure, and shows no progress.
    if (width <= 0 || rect.bottom <= rect.top) return true;
    // The loops below index the buffers without checks, so a caller that made them too narrow is
    // turned away here.
    if (int(rows.pixels.size()) < width || int(rows.other.size()) < width || int(rows.clone.size()) < width ||
        int(rows.values.size()) < width)
        return false;
    const bool on_layer = target != c;
    // Every position the sources and the channel are read and written at is
    // the document's: the target's plus its origin.
    const int dv = on_layer ? target->v : 0, dh = on_layer ? target->h : 0;
    const mask_entry* entry = c->current_mask;
    const int kind = entry != nullptr ? entry->type : mask_composite;
    ChannelPlace place;
    const bool into_channel = !to_selection && is_channel_kind(kind) && channel_place(c, entry, place);
    // A channel whose place cannot be had ends the run here; otherwise the rows would fall through
    // to the last branch and overwrite the target's top byte.
    if (!to_selection && is_channel_kind(kind) && !into_channel) return false;
    const Picture::FrisketBlendMode mode = kind == mask_transparency ? Picture::kFrisketFullBlend : Picture::kFrisketColourBlend;
    const short source = s.using_source;
    const uint32_t colour = source == kSourceColourDistance ? ChannelEditHost::get().main_colour() : 0u;
    // Captured once before the loop, so one grain object serves all rows of the run. Null for the
    // other sources.
    std::shared_ptr<const Brush::IGrainRows> grain =
        source == kSourcePaper ? Brush::GrainSource::get().capture() : nullptr;

    Registered<Picture::IDocumentWindows>::get().set_cursor(4);
    // From here on there is no return until wk_done, so the progress display is closed on failure
    // and cancel as well.
    wk_start(std::string("Channel Edits|GenerateProgress"));
    bool ok = true;
    const int height = rect.bottom - rect.top;
    for (int y = rect.top; y < rect.bottom && ok; ++y) {
        const short n = short(width);
        const int doc_row = y + dv, doc_col = rect.left + dh;
        uint32_t* pixels = rows.pixels.data();
        uint32_t* other = rows.other.data();
        uint8_t* values = rows.values.data();
        ok = tile_store::get_row(target->pixel_db.get(), y, rect.left, n, pixels);
        if (!ok) break;
        // Cleared for each row, because the buffer may still hold old channel values from the row
        // before, and so that pixels the clone call does not fill count as 0.
        std::fill(rows.clone.begin(), rows.clone.end(), 0u);
        if (source == kSourceCloneDifference || source == kSourceCloneMask)
            Masks::clone_get(short(doc_row), short(doc_col), n, rows.clone.data());
        else if (source == kSourceCloneLuminance)
            Masks::clone_get_lum(short(doc_row), short(doc_col), n, rows.clone.data());
        // Read at document positions rather than layer positions, so the grain stays in line with
        // the canvas wherever the layer lies.
        const uint8_t* grain_row = grain ? grain->row(doc_col, doc_row, n, 0, 0) : nullptr;
        source_values(source, pixels, rows.clone.data(), grain_row, colour, n, values);
        if (s.inverted)
            for (int x = 0; x < n; ++x) values[x] = uint8_t(255 - values[x]);

        // The colours come from the layer but the selection lives in the canvas, so the canvas row
        // is read into `other` and only its top byte is replaced. The larger of the value and the
        // layer's own top byte wins: 40 over a layer byte of 200 writes 200.
        if (to_selection && on_layer) {
            ok = tile_store::get_row(c->pixel_db.get(), doc_row, doc_col, n, other);
            for (int x = 0; ok && x < n; ++x) {
                const uint32_t top = std::max<uint32_t>(values[x], pixels[x] >> 24);
                other[x] = (other[x] & 0x00FFFFFFu) | top << 24;
            }
            ok = ok && tile_store::put_row(c->pixel_db.get(), doc_row, doc_col, n, other);
        } else if (to_selection) {
            // Source and destination are the same row here, so the pixels already read keep their
            // colour and get the value as top byte.
            for (int x = 0; x < n; ++x) pixels[x] = (pixels[x] & 0x00FFFFFFu) | uint32_t(values[x]) << 24;
            ok = tile_store::put_row(c->pixel_db.get(), y, rect.left, n, pixels);
        } else if (into_channel) {
            // Only the part of the row the channel covers is written; the
            // old values for the limit are read where the new go.
            const int first = std::max(doc_col, int(place.area.left));
            // For a row from document column 10, 100 wide, and a channel from 30 to 80, `first` is
            // 30 and `last` 80. Then `m` is 50, `skip` is 20 and the channel column `mh` is 0.
            const int last = std::min(doc_col + int(n), int(place.area.right));
            // A row outside the channel is no error. It goes to the progress step, so the display
            // moves on and a cancel is still noticed.
            if (doc_row < place.area.top || doc_row >= place.area.bottom || first >= last) goto progress;
            {
                const short m = short(last - first), skip = short(first - doc_col);
                const short mv = short(doc_row - place.area.top), mh = short(first - place.area.left);
                uint32_t* fresh = pixels + skip;
                // The clone row is free again once the values are computed, so it is used a second
                // time to hold the channel's old bytes.
                std::fill(rows.clone.begin(), rows.clone.begin() + m, 0u);
                if (s.use_mask) {
                    ok = tile_store::get_row(c->pixel_db.get(), doc_row, first, m, other) &&
                         place.database->pb_get_mask(mv, mh, m, rows.clone.data(), 0, false) == RIP::PixelStatus::done;
                    // Builds the old row for the limit: the canvas pixel with the channel's old
                    // byte in its low 8 bits, the same layout as the new row below.
                    for (int x = 0; ok && x < m; ++x) other[x] = (other[x] & ~0xFFu) | (rows.clone[size_t(x)] & 0xFFu);
                }
                // `fresh` points into `pixels` past the skipped columns, so the value index needs
                // `skip` added. The upper 24 bits are filled only when the limit is going to
                // compare the two rows.
                for (int x = 0; ok && x < m; ++x)
                    fresh[x] = (s.use_mask ? other[x] & ~0xFFu : 0u) | values[skip + x];
                // The position is given in the target's coordinates, unlike the channel reads and
                // writes around it, which count from the channel's own corner.
                if (ok && s.use_mask)
                    restore_frisket_mask(target, short(y), short(rect.left + skip), m, fresh, other, mode);
                ok = ok && place.database->pb_put_mask(mv, mh, m, fresh, 0, false) == RIP::PixelStatus::done;
            }
        } else {
            // The old pixels must be copied before the top byte is overwritten, as the limit
            // restores from them.
            if (s.use_mask) std::copy(pixels, pixels + n, other);
            for (int x = 0; x < n; ++x) pixels[x] = (pixels[x] & 0x00FFFFFFu) | uint32_t(values[x]) << 24;
            if (s.use_mask) restore_frisket_mask(target, short(y), rect.left, n, pixels, other, mode);
            ok = tile_store::put_row(target->pixel_db.get(), y, rect.left, n, pixels);
        }
    progress:
        // Counts the finished row, so the last one reports exactly 1. A cancel only sets
        // `aborted`; rows already written stay until the caller takes its step back.
        if (wk_fraction(float(y + 1 - rect.top) / float(height), true)) aborted = true;
        if (aborted) break;
    }
    wk_done();
    return ok && !aborted;
}

bool do_generate_mask(bool from_script) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    GenerateMaskSettings& s = generate_mask_settings();
    const Selection::selection_effect_target where = Selection::selection_effect(c, false);
    // Worked out before anything changes, because two of the paths below select none before the
    // rows are written and the limit must follow the selection the user had.
    const bool whole = !selection_limited_by_paths(c);
    const int kind = c->current_mask != nullptr ? c->current_mask->type : mask_composite;
    const bool channel = is_channel_kind(kind);
    Picture::picture* target = c;
    // A copy, so the later Select None cannot alter the area being written.
    Rect rect = c->selection_rect;
    if (where.on_layer) {
        Picture::layer* l = ImageLayerOf(c, !from_script);
        if (l == nullptr) return false;
        target = l;
        // The layer's rectangle is in layer coordinates, which is what ClipToTarget and gf_rect
        // expect for a target other than the canvas.
        rect = l->effect_rect;
    }
    s.use_mask = !whole;
    if (!choose_generate_source(false, from_script)) return false;
    if (!ClipToTarget(c, target, rect)) return false;
    // Everything that can run short is had before any step is opened.
    GenerateRows rows;
    if (!rows.make(rect.right - rect.left)) {
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    // A flag left set by an earlier run would end this one after its first row.
    aborted = false;
    if (kind == mask_transparency && target != c) {
        auto* l = static_cast<Picture::layer*>(target);
        bool opened = false;
        if (!c->undo_suspended) {
            if (!save_floating_for_undo_inner(c, l, &rect, false, kGenerateMaskToken)) return false;
            Picture::undo_stack_entry* e = newest_undo_entry(c);
            // The newest entry must carry this command's code before the run goes on; otherwise
            // the step to be closed later would not be its own.
            if (e == nullptr || e->name_code != kGenerateMaskToken) {
                stop_alert(kNoUndoAlert);
                return false;
            }
            opened = true;
            // Kept before the path selections are derendered below, while their state is still the
            // old one.
            save_frisket_undo(c);
        }
        Masks::derender_all_friskets(l);
        const bool done = gf_rect(c, l, rect, false, rows);
        if (!close_edit_step(opened, done, !aborted)) return false;
        Registered<Picture::ISelections>::get().inval_floating_selection(c, l, nullptr);
        l->selection_bounds = rect;
        l->has_mask_selection = true;
    } else if (channel) {
        const bool opened = !c->undo_suspended && open_channel_undo(c, c->current_mask, kGenerateMaskToken);
        // With undo suspended, `opened` is false and the run goes on without a step, leaving the
        // history to the outer command. Only a failure to open a step that was wanted ends it.
        if (!opened && !c->undo_suspended) return false;
        SelectNoneQuietly(c);
        const bool done = gf_rect(c, target, rect, false, rows);
        if (!close_edit_step(opened, done, !aborted)) return false;
        if (target == c) c->Invalidate();
        else
            Registered<Picture::ISelections>::get().inval_floating_selection(c, target, nullptr);
    } else {
        // The selection is current: the values go into a new channel, which
        // the undo step takes out again.
        user_mask* made = new_user_mask(c, c, TKvoStringUTF8());
        if (made == nullptr) return false;
        TKvoStringUTF8 name = made->name;
        mask_entry* entry = new_mask(c, c, mask_channel, name, made);
        // If the list entry cannot be made, nothing refers to the new mask yet, so it is deleted
        // here directly.
        if (entry == nullptr) {
            delete_user_mask(c, made);
            return false;
        }
        mask_entry* before = c->current_mask;
        // gf_rect takes its destination from the canvas's current mask, so the new channel has to
        // be current before the rows run.
        select_mask(c, entry, false);
        (void)Masks::set_mask_visibility(c, entry, true);
        // Another channel is made current first, so the canvas does not point at the entry being
        // deleted; the entry goes before the mask it was made for. Without an earlier channel the
        // first in the list is used.
        const auto take_out = [&] {
            select_mask(c, before != nullptr ? before : get_nth_mask(c, 0), false);
            delete_mask(c, entry);
            delete_user_mask(c, made);
            ChannelListViews::get().mask_list_changed();
            ChannelListViews::get().reload_panel(c);
            c->Invalidate();
        };
        SelectNoneQuietly(c);
        const bool done = gf_rect(c, target, rect, false, rows);
        if (!done) {
            // Nothing of this run stays: the new channel goes again (no
            // older step is touched).
            if (!aborted) stop_alert(kOutOfMemoryAlert);
            // The cancel has been dealt with here, so the flag does not reach later work.
            aborted = false;
            take_out();
            return false;
        }
        if (!c->undo_suspended) {
            // This step is opened after the rows, unlike the other paths, because adding the
            // channel is all there is to undo. If it fails, the finished channel is taken out as
            // well.
            if (!init_other_undo(c, Picture::undo_op::channel_added, kNewChannelUndoCode, false)) {
                stop_alert(kNoUndoAlert);
                take_out();
                return false;
            }
            if (Picture::undo_stack_entry* e = newest_undo_entry(c)) {
                e->canvas_ = c;
                e->target = c;
                // Ties the step to the mask made in this run, which tells undo which channel to
                // remove.
                e->channel_predecessor = made;
            }
            Picture::done_with_undo();
        }
        ChannelListViews::get().mask_list_changed();
        c->Invalidate();
    }
    c->changes = true;
    ChannelListViews::get().reload_panel(c);
    RecordGenerate(true);
    menu_update();
    return true;
}

bool do_generate_selection(bool from_script) {
    GenerateMaskSettings& s = generate_mask_settings();
    // The old selection is replaced as a whole, so path selections must not limit the rows; a
    // value left by a New From run would do that.
    s.use_mask = false;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    Picture::picture* target = c;
    if (Selection::is_floating(c)) {
        // A commit is always asked for here, also when replaying.
        Picture::layer* l = ImageLayerOf(c, true);
        if (l == nullptr) return false;
        target = l;
    }
    if (!choose_generate_source(true, from_script)) return false;
    Rect rect = Selection::whole_canvas(c);
    if (target != c) {
        // Here the layer is brought into canvas coordinates, because both the undo step and the
        // redraw need the rectangle on the canvas. A layer wholly off the canvas ends the command
        // with nothing changed.
        const Rect placed{target->v, target->h, int16_t(target->v + target->height),
                          int16_t(target->h + target->width)};
        if (!SectRect(&rect, &placed, &rect)) return false;
    }
    GenerateRows rows;
    if (!rows.make(rect.right - rect.left)) {
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    aborted = false;
    // Must come before clear_selection, which wipes the state this step has to bring back.
    const bool opened = !c->undo_suspended && save_selection_undo(c, &rect, kGenerateMaskToken);
    if (!opened && !c->undo_suspended) {
        aborted = false;
        return false;
    }
    bool done = Selection::clear_selection(c);
    Rect local = rect;
    // gf_rect wants the target's coordinates: for a layer at h 100, a canvas column of 120 becomes
    // 20. `rect` itself stays as it is for the redraw below.
    if (target != c) OffsetRect(&local, int16_t(-target->h), int16_t(-target->v));
    // The rows are skipped when clearing failed, and close_edit_step then learns of the failure
    // through `done`.
    done = done && gf_rect(c, target, local, true, rows);
    if (!close_edit_step(opened, done, !aborted)) return false;
    c->selection_visible = false;
    // The new selection consists of the bytes written into the canvas pixels, not of paths, so the
    // path flag is dropped.
    c->has_path_selection = false;
    Masks::apply_drawing_mode(c, 2);
    Registered<Picture::IMasks>::get().external_set_pencil(2);
    Selection::dirty_selection(c, &rect);
    Selection::activate(c);
    c->Invalidate();
    c->changes = true;
    // Reached only after the step was closed as a success, so a cancelled or failed run leaves no
    // token in a recorded session.
    RecordGenerate(false);
    menu_update();
    return true;
}

} // namespace Zantiq::Orvella::CanvasEdit
