// The "incremental_frisket_selection" and "translate_selection" script lines:
// recording them, their text forms, and playing them back into the main
// canvas. The outline's text form is the one of "frisket_selection".
#include "masks/incremental_selection_script.h"

#include "masks/adjuster_drags.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "commands/menu_refresh.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_pack.h"
#include "masks/frisket_queue_ops.h"
#include "masks/frisket_render.h"
#include "masks/frisket_selection_script.h"
#include "picture/canvas.h"
#include "picture/masks_neighbour.h"
#include "picture/undo.h"
#include "platform/classic/memory.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "script/builtin_vocabulary.h"
#include "script/geometry_mapping.h"
#include "script/playback.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"
#include "selection/selection_state.h"
#include "selection/selections.h"

namespace masks {

namespace {

constexpr short kTokenIncremental = 293;
constexpr short kTokenTranslate = 291;
constexpr uint16_t kIncCreateUndo = 0x100;
// Header, op and antialias.
constexpr uint32_t kIncrementalFixed = 12;
constexpr uint32_t kTranslateLength = 12;
// The packed bytes travel as they are, as in the frisket_selection line, in
// pieces of at most this size.
constexpr size_t kIncPiece = 32000;
// One outline of a token: far more than any the program makes, small enough
// that a damaged length cannot ask for the machine's memory.
constexpr uint32_t kIncLargestData = 64u << 20;
constexpr short kIncNoBuffer = 21;
constexpr short kIncUndoCode = 293;
constexpr short kLabelDx = 154;
constexpr short kLabelDy = 155;
constexpr int kIncLineBuffer = 260;

struct incremental_token {
    int16_t op = 0;
    int16_t antialias = 1;
    std::vector<uint8_t> data;
};

void put_piece(session_channel* channel, const void* data, size_t n, short kind) {
    if (channel)
        token_put_inner(channel, static_cast<const char*>(data), short(n), kind);
    else
        token_put(static_cast<const char*>(data), short(n), kind);
}

// Reads op, antialias (1 when the token is too short to hold it) and, with
// `with_data`, the packed bytes; lengths are checked before anything is
// allocated.
bool read_incremental(session_channel* channel, const token_header* header, incremental_token& t, bool with_data,
                      int* op_offset = nullptr) {
    if (header == nullptr || header->length < 10) return false;
    if (op_offset) *op_offset = get_session_offset(channel);
    if (session_get_bytes(channel, reinterpret_cast<char*>(&t.op), 2, 1) != 0) return false;
    if (header->length < kIncrementalFixed) {
        t.antialias = 1;
        return !with_data;
    }
    if (session_get_bytes(channel, reinterpret_cast<char*>(&t.antialias), 2, 1) != 0) t.antialias = 1;
    if (!with_data) return true;
    const uint32_t n = header->length - kIncrementalFixed;
    if (n > kIncLargestData) return false;
    try {
        t.data.assign(n, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (uint32_t done = 0; done < n; done += uint32_t(kIncPiece)) {
        const short piece = short(std::min<uint32_t>(uint32_t(kIncPiece), n - done));
        if (session_get_bytes(channel, reinterpret_cast<char*>(t.data.data() + done), piece, 0) != 0) return false;
    }
    return true;
}

// The one path selection of a token's bytes; null when they are not one.
frisket* unpack_one(const std::vector<uint8_t>& data) {
    if (data.empty() || data.size() > kIncLargestData) return nullptr;
    Handle h = NewHandle(Size(data.size()));
    if (h == nullptr) return nullptr;
    std::memcpy(*h, data.data(), data.size());
    frisket* f = unpack_a_frisket(h);
    DisposeHandle(h);
    return f;
}

bool handle_bytes(Handle h, std::vector<uint8_t>& out) {
    if (h == nullptr) return false;
    const Size n = GetHandleSize(h);
    out.assign(reinterpret_cast<const uint8_t*>(*h), reinterpret_cast<const uint8_t*>(*h) + n);
    DisposeHandle(h);
    return true;
}

bool parse_incremental(session_channel* channel, char** text) {
    int op = 0, antialias = 1;
    if (!kw_int(text, "op", &op, 0, 7)) return false;
    const bool create_undo = kw_optional(text, "create_undo");
    if (kw_optional(text, "antialias") && !kw_int(text, nullptr, &antialias, 0, 1)) return false;
    if (!assure_eol(text)) return false;
    char buffer[kIncLineBuffer];
    char* line = nullptr;
    if (!continuation_line(&line, buffer, "frisket")) return false;
    std::unique_ptr<frisket, void (*)(frisket*)> f(parse_a_frisket(&line), [](frisket* r) {
        if (r) freefrisket(r);
    });
    if (!f || !frisket_keyword_line("frisket_selection_end")) return false;
    std::vector<uint8_t> bytes;
    if (!handle_bytes(pack_a_frisket(f.get(), false), bytes)) return script_parse_fail(kIncNoBuffer);
    // An outline with nothing to store would make a token no reader takes.
    if (frisket* check = unpack_one(bytes); check != nullptr) {
        freefrisket(check);
    } else {
        return script_parse_fail(kErrOutOfRange);
    }
    handle_rec_incremental_frisket_selection(bytes, channel, short(op), short(antialias), create_undo);
    return true;
}

bool write_incremental(session_channel* channel, token_header* header) {
    incremental_token t;
    if (!read_incremental(channel, header, t, true)) return false;
    std::unique_ptr<frisket, void (*)(frisket*)> f(unpack_one(t.data), [](frisket* r) {
        if (r) freefrisket(r);
    });
    if (!f) return false;
    char first[128];
    if (header->flags & kIncCreateUndo)
        std::snprintf(first, sizeof first, "incremental_frisket_selection op %d create_undo antialias %d\n", t.op,
                      t.antialias);
    else
        std::snprintf(first, sizeof first, "incremental_frisket_selection op %d antialias %d\n", t.op, t.antialias);
    script_output_lines(first + frisket_to_text(f.get()) + "frisket_selection_end\n");
    return true;
}

// Renders a lone outline over the pixel selection already in the mask.
void merge_into_pixel_selection(canvas* c, frisket* f) {
    Rect r{0, 0, 0, 0};
    lock_frisket(f);
    (void)render_frisket_and_feather(c, f, r);
    unlock_frisket(f);
    selection::dirty_selection(c, &r);
    c->has_path_selection = true;
    freefrisket(f);
    c->Invalidate(r);
}

void replace_selection(canvas* c, frisket* f) {
    (void)selection::clear_selection(c);
    // Rendering only marks the pixels the outline covers: every other pixel
    // must read unselected first, also where the mask was never cleared (a
    // new document) or kept the last selection (Select None).
    const std::vector<uint8_t> unselected(size_t(std::max<int>(c->width, 0)), 255);
    for (int row = 0; row < c->height; ++row)
        if (!selection::put_mask_row(c, row, 0, c->width, unselected.data())) break;
    if (c->frisket_queue.next == nullptr) initqueue(&c->frisket_queue);
    append_frisket(&c->frisket_queue, f);
    lock_frisket_queue(&c->frisket_queue);
    Rect out{0, 0, 0, 0};
    render_frisket_queue(c, &c->frisket_queue, out);
    unlock_frisket_queue(&c->frisket_queue);
    c->selection_bounds = out;
    c->has_path_selection = true;
    c->has_mask_selection = false;
    c->selection_rect = c->selection_bounds;
    selection::activate(c);
    c->Invalidate(c->selection_bounds);
}

// Makes one outline the selection as `op` says: replacing it, or added to
// or taken from the path selections or the pixel selection there. Takes `f`.
void apply_outline(canvas* c, frisket* f, short op) {
    f->flags |= FRI_SELECTED | FRI_RENDERED;
    if (op == kIncrementalSubtract) f->flags |= FRI_INVERTED;
    if (op != kIncrementalReplace && c->has_mask_selection) {
        merge_into_pixel_selection(c, f);
    } else if (op != kIncrementalReplace) {
        c->has_path_selection = true;
        if (c->frisket_queue.next == nullptr) initqueue(&c->frisket_queue);
        append_frisket(&c->frisket_queue, f);
        change_friskets(c);
    } else {
        replace_selection(c, f);
    }
    c->changes = true;
}

bool play_incremental(session_channel* channel, token_header* header) {
    incremental_token t;
    if (!read_incremental(channel, header, t, true)) return false;
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    // The bytes are read before the canvas changes: a damaged token leaves it.
    frisket* f = unpack_one(t.data);
    if (f == nullptr) return false;
    const bool create_undo = (header->flags & kIncCreateUndo) != 0;
    const bool undo_open = create_undo && save_frisket_only_undo(c, kIncUndoCode);
    handle_rec_incremental_frisket_selection(t.data, nullptr, t.op, t.antialias, create_undo);
    selection::Selections::instance().set_antialias(t.antialias != 0);
    if (playback_state* pbs = script_playback().global_pbs; pbs != nullptr && pbs->mapped) {
        process_frisket(f, [pbs](int32_t& x, int32_t& y) {
            x = xform_fixed_h(*pbs, x);
            y = xform_fixed_v(*pbs, y);
        });
        frisket_bounds(f);
    }
    apply_outline(c, f, t.op);
    if (undo_open) done_with_undo();
    Neighbour<IMasks>::get().fri_reset(true);
    menu_update();
    return true;
}

} // namespace

void handle_rec_incremental_frisket_selection(const std::vector<uint8_t>& bytes, session_channel* channel, short op,
                                              short antialias, bool create_undo) {
    if (bytes.size() > kIncLargestData) return;
    const token_header header{uint16_t(kTokenIncremental), uint16_t(create_undo ? kIncCreateUndo : 0),
                              uint32_t(kIncrementalFixed + bytes.size())};
    const int16_t values[2] = {op, antialias};
    put_piece(channel, &header, 8, 6);
    put_piece(channel, &values[0], 2, 1);
    put_piece(channel, &values[1], 2, 1);
    for (size_t at = 0; at < bytes.size(); at += kIncPiece)
        put_piece(channel, bytes.data() + at, std::min(kIncPiece, bytes.size() - at), 0);
}

bool select_outline(canvas* c, frisket* f, short op, bool antialias, short undo_code) {
    std::vector<uint8_t> bytes;
    if (c == nullptr || f == nullptr || !handle_bytes(pack_a_frisket(f, true), bytes) ||
        bytes.size() > kIncLargestData || !save_frisket_only_undo(c, undo_code)) {
        if (f) freefrisket(f);
        return false;
    }
    handle_rec_incremental_frisket_selection(bytes, nullptr, op, antialias ? 1 : 0, true);
    apply_outline(c, f, op);
    done_with_undo();
    Neighbour<IMasks>::get().fri_reset(true);
    menu_update();
    return true;
}

void rec_incremental_frisket_selection(frisket* f, short op, bool antialias, bool create_undo) {
    std::vector<uint8_t> bytes;
    if (f == nullptr || !handle_bytes(pack_a_frisket(f, true), bytes)) return;
    handle_rec_incremental_frisket_selection(bytes, nullptr, op, antialias ? 1 : 0, create_undo);
}

bool proc_incremental_frisket_selection(short request, session_channel* channel, token_header* header, char** text,
                                        bool) {
    switch (request) {
    case kRequestParse:
        return parse_incremental(channel, text);
    case kRequestWrite:
        return write_incremental(channel, header);
    case kRequestReplay:
        return play_incremental(channel, header);
    case kRequestList: {
        incremental_token t;
        if (!read_incremental(channel, header, t, true)) return false;
        frisket* f = unpack_one(t.data);
        if (f == nullptr) return false;
        freefrisket(f);
        return true;
    }
    default:
        return true;
    }
}

void rec_translate_selection(short dx, short dy) {
    const token_header header{uint16_t(kTokenTranslate), 0, kTranslateLength};
    const int16_t values[2] = {dx, dy};
    put_piece(nullptr, &header, 8, 6);
    put_piece(nullptr, &values[0], 2, 1);
    put_piece(nullptr, &values[1], 2, 1);
}

bool proc_translate_sel(short request, session_channel* channel, token_header* header, char** text, bool) {
    if (request == kRequestParse) {
        int dx = 0, dy = 0;
        if (!kw_int(text, "dx", &dx, -32768, 32767) || !kw_int(text, "dy", &dy, -32768, 32767) || !assure_eol(text))
            return false;
        const token_header out{uint16_t(kTokenTranslate), 0, kTranslateLength};
        const int16_t values[2] = {int16_t(dx), int16_t(dy)};
        put_piece(channel, &out, 8, 6);
        put_piece(channel, &values[0], 2, 1);
        put_piece(channel, &values[1], 2, 1);
        return true;
    }
    if (request != kRequestWrite && request != kRequestReplay && request != kRequestList) return true;
    if (header == nullptr || header->length < kTranslateLength) return false;
    int16_t values[2] = {0, 0};
    const int at = get_session_offset(channel);
    if (session_get_bytes(channel, reinterpret_cast<char*>(&values[0]), 2, 1) != 0 ||
        session_get_bytes(channel, reinterpret_cast<char*>(&values[1]), 2, 1) != 0)
        return false;
    switch (request) {
    case kRequestWrite: {
        char line[64];
        std::snprintf(line, sizeof line, "translate_selection dx %d dy %d\n", values[0], values[1]);
        script_output(line);
        return true;
    }
    case kRequestReplay:
        // Without a document the line plays and changes nothing.
        if (canvas* c = canvas::GetCanvasMainBuffer(); c != nullptr)
            sel_trans(c, values[0], values[1]);
        return true;
    default:
        add_sl_short(kLabelDx, at, 1, 0);
        add_sl_short(kLabelDy, at + 2, 1, 0);
        return true;
    }
}

void attach_incremental_selection_scripts(bool attach) {
    attach_script_handler("proc_incremental_frisket_selection",
                          attach ? proc_incremental_frisket_selection : nullptr);
    attach_script_handler("proc_translate_sel", attach ? proc_translate_sel : nullptr);
}

} // namespace masks
