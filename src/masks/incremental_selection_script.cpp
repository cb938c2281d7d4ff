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
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "selection/selection_state.h"
#include "selection/selections.h"

namespace Zantiq::Orvella::Masks {

namespace {

constexpr short kTokenIncremental = kIncrementalFrisketSelectionScriptLine.token;
constexpr short kTokenTranslate = kTranslateSelScriptLine.token;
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
constexpr short kLabelDx = 154;
constexpr short kLabelDy = 155;
constexpr int kIncLineBuffer = 260;

// The one path selection of a token's bytes; null when they are not one.
frisket* unpack_one(const std::string& data) {
    if (data.empty() || data.size() > kIncLargestData) return nullptr;
    Handle h = NewHandle(Size(data.size()));
    if (h == nullptr) return nullptr;
    std::memcpy(*h, data.data(), data.size());
    frisket* f = unpack_a_frisket(h);
    DisposeHandle(h);
    return f;
}

bool handle_bytes(Handle h, std::string& out) {
    if (h == nullptr) return false;
    const Size n = GetHandleSize(h);
    out.assign(static_cast<const char*>(*h), size_t(n));
    DisposeHandle(h);
    return true;
}

namespace Script = Zantiq::Orvella::Script;

// "incremental_frisket_selection op O [create_undo] [antialias A]", then one
// outline's lines and "frisket_selection_end": the token holds op,
// antialias and the outline's packed bytes as they are; its undo rides in
// the header. A token whose bytes are not one outline is refused.
struct IncrementalLine {
    int16_t op = 0;
    int16_t create_undo = 0;
    int16_t antialias = 1;
    std::string bytes;
};

bool ReadIncrementalOutline(IncrementalLine& l) {
    char buffer[kIncLineBuffer];
    char* line = nullptr;
    if (!continuation_line(&line, buffer, "frisket")) return false;
    std::unique_ptr<frisket, void (*)(frisket*)> f(parse_a_frisket(&line), [](frisket* r) {
        if (r) freefrisket(r);
    });
    if (!f || !frisket_keyword_line("frisket_selection_end")) return false;
    if (!handle_bytes(pack_a_frisket(f.get(), false), l.bytes)) return script_parse_fail(kIncNoBuffer);
    // An outline with nothing to store would make a token no reader takes;
    // one too large for a token is refused as well.
    if (frisket* check = unpack_one(l.bytes); check != nullptr) {
        freefrisket(check);
        return true;
    }
    return script_parse_fail(kErrOutOfRange);
}

std::string IncrementalOutlineText(const IncrementalLine& l) {
    std::unique_ptr<frisket, void (*)(frisket*)> f(unpack_one(l.bytes), [](frisket* r) {
        if (r) freefrisket(r);
    });
    return (f ? frisket_to_text(f.get()) : std::string()) + "frisket_selection_end\n";
}

bool HoldsOneOutline(const IncrementalLine& l, uint32_t) {
    frisket* f = unpack_one(l.bytes);
    if (f == nullptr) return false;
    freefrisket(f);
    return true;
}

const Script::TokenDescriptor<IncrementalLine> kIncrementalLine = [] {
    Script::TokenField<IncrementalLine> op{"op", &IncrementalLine::op, {0, 7}};
    op.wide_number = true;
    Script::TokenField<IncrementalLine> antialias{"antialias", &IncrementalLine::antialias, {0, 1}};
    antialias.wide_number = true;
    antialias.optional = true;
    Script::TokenDescriptor<IncrementalLine> d{
        kTokenIncremental,
        "incremental_frisket_selection",
        {op, Script::HeaderFlagWord("create_undo", &IncrementalLine::create_undo, kIncCreateUndo), antialias,
         Script::RestBytes(&IncrementalLine::bytes, kIncLargestData)}};
    d.length_check = Script::LengthCheck::kAtLeast;
    d.lists_read = true;
    d.holds = HoldsOneOutline;
    d.parse_lines = ReadIncrementalOutline;
    d.lines_text = IncrementalOutlineText;
    return d;
}();

// Renders a lone outline over the pixel selection already in the mask.
void merge_into_pixel_selection(Picture::canvas* c, frisket* f) {
    Rect r{0, 0, 0, 0};
    lock_frisket(f);
    (void)render_frisket_and_feather(c, f, r);
    unlock_frisket(f);
    Selection::dirty_selection(c, &r);
    c->has_path_selection = true;
    freefrisket(f);
    c->Invalidate(r);
}

void replace_selection(Picture::canvas* c, frisket* f) {
    (void)Selection::clear_selection(c);
    // Rendering only marks the pixels the outline covers: every other pixel
    // must read unselected first, also where the mask was never cleared (a
    // new document) or kept the last selection (Select None).
    const std::vector<uint8_t> unselected(size_t(std::max<int>(c->width, 0)), 255);
    for (int row = 0; row < c->height; ++row)
        if (!Selection::put_mask_row(c, row, 0, c->width, unselected.data())) break;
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
    Selection::activate(c);
    c->Invalidate(c->selection_bounds);
}

// Makes one outline the selection as `op` says: replacing it, or added to
// or taken from the path selections or the pixel selection there. Takes `f`.
void apply_outline(Picture::canvas* c, frisket* f, short op) {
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

bool play_incremental(const IncrementalLine& l) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    // The bytes are read before the canvas changes: a damaged token leaves it.
    frisket* f = unpack_one(l.bytes);
    if (f == nullptr) return false;
    const bool create_undo = l.create_undo != 0;
    const bool undo_open = create_undo && save_frisket_only_undo(c, kIncUndoCode);
    handle_rec_incremental_frisket_selection(l.bytes, nullptr, l.op, l.antialias, create_undo);
    Selection::Selections::instance().set_antialias(l.antialias != 0);
    if (playback_state* pbs = script_playback().global_pbs; pbs != nullptr && pbs->mapped) {
        process_frisket(f, [pbs](int32_t& x, int32_t& y) {
            x = xform_fixed_h(*pbs, x);
            y = xform_fixed_v(*pbs, y);
        });
        frisket_bounds(f);
    }
    apply_outline(c, f, l.op);
    if (undo_open) Picture::done_with_undo();
    Registered<Picture::IMasks>::get().fri_reset(true);
    menu_update();
    return true;
}

// "translate_selection dx X dy Y": the selection moved by whole pixels.
struct TranslateLine {
    int16_t dx = 0, dy = 0;
};

Script::TokenField<TranslateLine> MoveField(const char* name, int16_t TranslateLine::*member, short label) {
    Script::TokenField<TranslateLine> f{name, member, {-32768, 32767}, Script::kAnyValue, "%d",
                                        Script::ShortValue(label, 1, 0)};
    f.wide_number = true;
    return f;
}

const Script::TokenDescriptor<TranslateLine> kTranslateLine = [] {
    Script::TokenDescriptor<TranslateLine> d{kTokenTranslate,
                                             "translate_selection",
                                             {MoveField("dx", &TranslateLine::dx, kLabelDx),
                                              MoveField("dy", &TranslateLine::dy, kLabelDy)}};
    d.length_check = Script::LengthCheck::kAtLeast;
    return d;
}();

// Without a document the line plays and changes nothing.
bool play_translate(const TranslateLine& l) {
    if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer(); c != nullptr) sel_trans(c, l.dx, l.dy);
    return true;
}

} // namespace

void handle_rec_incremental_frisket_selection(const std::string& bytes, session_channel* channel, short op,
                                              short antialias, bool create_undo) {
    if (bytes.size() > kIncLargestData) return;
    Script::PutToken(kIncrementalLine, channel,
                     IncrementalLine{op, int16_t(create_undo ? 1 : 0), antialias, bytes});
}

bool select_outline(Picture::canvas* c, frisket* f, short op, bool antialias, short undo_code) {
    std::string bytes;
    if (c == nullptr || f == nullptr || !handle_bytes(pack_a_frisket(f, true), bytes) ||
        bytes.size() > kIncLargestData || !save_frisket_only_undo(c, undo_code)) {
        if (f) freefrisket(f);
        return false;
    }
    handle_rec_incremental_frisket_selection(bytes, nullptr, op, antialias ? 1 : 0, true);
    apply_outline(c, f, op);
    Picture::done_with_undo();
    Registered<Picture::IMasks>::get().fri_reset(true);
    menu_update();
    return true;
}

void rec_incremental_frisket_selection(frisket* f, short op, bool antialias, bool create_undo) {
    std::string bytes;
    if (f == nullptr || !handle_bytes(pack_a_frisket(f, true), bytes)) return;
    handle_rec_incremental_frisket_selection(bytes, nullptr, op, antialias ? 1 : 0, create_undo);
}

bool proc_incremental_frisket_selection(short request, session_channel* channel, token_header* header, char** text,
                                        bool) {
    return Script::HandleToken(kIncrementalLine, play_incremental, request, channel, header, text);
}

void rec_translate_selection(short dx, short dy) { Script::PutToken(kTranslateLine, nullptr, TranslateLine{dx, dy}); }

bool proc_translate_sel(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kTranslateLine, play_translate, request, channel, header, text);
}

void attach_incremental_selection_scripts(bool attach) {
    attach_script_handler("proc_incremental_frisket_selection",
                          attach ? proc_incremental_frisket_selection : nullptr);
    attach_script_handler("proc_translate_sel", attach ? proc_translate_sel : nullptr);
}

} // namespace Zantiq::Orvella::Masks
