// The drawing mode on a canvas's two flags, clearing the selection, the
// path feather, the mask colour, and their script lines.
#include "masks/drawing_mode.h"

#include <algorithm>
#include <cstdio>

#include "commands/menu_refresh.h"
#include "commands/update_dispatch.h"
#include "document/edit_area.h"
#include "masks/frisket_queue_ops.h"
#include "masks/frisket_relax.h"
#include "masks/frisket_render.h"
#include "masks/path_list.h"
#include "masks/widen_command.h"
#include "picture/canvas.h"
#include "picture/masks_neighbour.h"
#include "picture/undo.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "selection/selection_marquee.h"
#include "selection/selection_state.h"

namespace Zantiq::Orvella::Masks {

namespace {

using Zantiq::Orvella::Document::EditArea;

// Both numbers are read from the header's rows, so what is written here and what the handlers
// below match on cannot drift apart.
constexpr short kDrawModeToken = kFrisketDrawModeScriptLine.token,
                kClearToken = kFrisketClearScriptLine.token;
// The 8 header bytes plus the 2 bytes of the mode value: put_draw_mode writes exactly these two
// pieces, so the three must change together.
constexpr uint32_t kDrawModeLength = 10;
constexpr short kTransparentMaskParameter = kTransparentMaskCheckBoxScriptLine.parameter,
                kMaskColorParameter = kMaskColorScriptLine.parameter;
// Labels of the script parameter list.
constexpr short kDrawModeLabel = 114, kTransparentMaskLabel = 132, kMaskColorLabel = 133;
// Undo names of clearing the selection.
constexpr short kUndoClearPixels = 142, kUndoClearPaths = 251, kUndoSmoothPaths = 232;
// Shown by feather_sel_respond_proc when the selection lives in the mask pixels.
constexpr short kFeatherRefusedAlert = 355;

// Held as 0x00RRGGBB. set_mask_color clears the top byte before storing; writes through the
// reference from frisket_color are not masked.
uint32_t g_frisket_color = 0x00FF0000u;

// The canvas of the current edit area, or null without one. The functions below change the mode
// here, while show_mode and the clearing commands work on GetCanvasMainBuffer, so the two need not
// be the same canvas.
Picture::canvas* current_canvas() {
    EditArea* area = EditArea::GetCurrent();
    return area != nullptr ? area->GetCanvas() : nullptr;
}

// A null channel sends the bytes through token_put; otherwise they go into the given channel.
// `length` counts the header itself as well as the value that follows.
void put_header(session_channel* channel, short token, uint16_t flags, uint32_t length) {
    const token_header h{uint16_t(token), flags, length};
    if (channel != nullptr)
        token_put_inner(channel, reinterpret_cast<const char*>(&h), 8, 6);
    else
        token_put(reinterpret_cast<const char*>(&h), 8, 6);
}

// The header has to go out first, since the value is read as what follows it. The copy into an
// int16_t fixes the value at the two bytes that kDrawModeLength counts.
void put_draw_mode(session_channel* channel, short mode) {
    put_header(channel, kDrawModeToken, 0, kDrawModeLength);
    const int16_t value = mode;
    if (channel != nullptr)
        token_put_inner(channel, reinterpret_cast<const char*>(&value), 2, 1);
    else
        token_put(reinterpret_cast<const char*>(&value), 2, 1);
}

// Reads the mode back from the main canvas instead of taking it as an argument, so callers apply
// the new mode first.
void show_mode() { update_short_dispatcher(kMaskModeCategory, get_pencil_value(), false); }

// Traversal callback: copies the list's current radius into each selected path that is not a
// group. It returns 1 whether or not the entry was changed.
short feather_proc(frisket* f, short, short) {
    if ((f->flags & FRI_SELECTED) && !f->group) f->feather_radius = fri_list().feather_radius;
    return 1;
}

} // namespace

// For example, -5 becomes 0 and 7 becomes 3. No enumerator has the value 3, and apply_drawing_mode
// ignores it because it lies above kDrawInside.
FrisketMode Frisket(short value) { return FrisketMode(std::clamp<short>(value, 0, 3)); }

// frisket_draw_inside counts only while frisket_draw_mode is set, so a value left over from an
// earlier mode does no harm. A null canvas gives kDrawAnywhere.
short drawing_mode_of(const Picture::canvas* c) {
    if (c == nullptr || !c->frisket_draw_mode) return kDrawAnywhere;
    return c->frisket_draw_inside ? kDrawInside : kDrawOutside;
}

short get_pencil_value() { return drawing_mode_of(Picture::canvas::GetCanvasMainBuffer()); }

void apply_drawing_mode(Picture::canvas* c, short mode) {
    if (c == nullptr || mode < kDrawAnywhere || mode > kDrawInside) return;
    if (mode == kDrawAnywhere) {
        // Only this flag is cleared: the inside flag, frisket_shown and the marquee stay as they
        // are, so leaving the mode does not hide the selection.
        c->frisket_draw_mode = false;
        return;
    }
    c->frisket_draw_mode = true;
    c->frisket_shown = true;
    Selection::set_marquee_state(c, true);
    c->frisket_draw_inside = mode == kDrawInside;
}

void external_set_pencil(short mode) {
    apply_drawing_mode(current_canvas(), mode);
    show_mode();
}

void frisket_draw_select(short mode) {
    external_set_pencil(mode);
    put_draw_mode(nullptr, mode);
}

// The marquee is shown on the canvas of `area`, but the mode is set on the current edit area's
// canvas. A null `area` skips only the first step; the mode is still applied, shown and recorded.
void assure_frisket_display(EditArea* area) {
    Picture::canvas* c = area != nullptr ? area->GetCanvas() : nullptr;
    if (c != nullptr) {
        Selection::set_marquee_state(c, true);
        c->frisket_shown = true;
    }
    apply_drawing_mode(current_canvas(), kDrawInside);
    show_mode();
    put_draw_mode(nullptr, kDrawInside);
    menu_update();
}

void clear_out_frisket() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    if (c->has_mask_selection) {
        // The undo entry is saved before anything is cleared, and covers the whole canvas.
        Rect whole = Selection::whole_canvas(c);
        const bool open = save_selection_undo(c, &whole, kUndoClearPixels);
        // The flag is dropped and the script token recorded only when the clearing succeeds;
        // otherwise has_mask_selection stays set.
        if (Selection::clear_selection(c)) {
            Selection::dirty_selection(c, nullptr);
            c->has_mask_selection = false;
            rec_token(kClearToken);
        }
        // Closes the entry only if the save above opened one.
        if (open) Picture::done_with_undo();
    } else {
        const bool open = save_frisket_only_undo(c, kUndoClearPaths);
        kill_set(c);
        if (open) Picture::done_with_undo();
    }
    c->changes = true;
}

void frisket_clear_btn_proc() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    clear_out_frisket();
    // Asked after the clearing, because the answer must describe what is left. If rendered paths
    // remain, the drawing mode is kept.
    if (!Selection::PathSelections::get().are_rendered_friskets(c)) {
        apply_drawing_mode(current_canvas(), kDrawAnywhere);
        show_mode();
        put_draw_mode(nullptr, kDrawAnywhere);
    }
    Registered<Picture::IMasks>::get().fri_reset(true);
    menu_update();
}

void frisket_smoothen_btn_proc() {
    // The work is in the lambda handed to change_selection_paths, and the menus are refreshed only
    // if that reports success.
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // A pixel selection is traced into path selections first.
    const bool smoothed = change_selection_paths(c, kUndoSmoothPaths, [c] {
        const bool open = save_frisket_only_undo(c, kUndoSmoothPaths);
        relax_set(c);
        c->selection_visible = false; // the outline is no longer the plain rectangle
        if (open) Picture::done_with_undo();
    });
    if (smoothed) menu_update();
}

bool feather_sel_respond_proc() {
    // A reference into the shared list, not a copy: feather_proc reads the same field, and the
    // refusal below resets it for later callers too.
    int32_t& feather = fri_list().feather_radius;
    update_fixed_dispatcher(kPathFeatherControl, feather, false);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    if (c->has_mask_selection) {
        stop_alert(kFeatherRefusedAlert);
        // The control already shows the refused radius from the first update, so both the stored
        // value and the display are put back to 0.
        feather = 0;
        update_fixed_dispatcher(kPathFeatherControl, 0, false);
        return false;
    }
    // The radii are stored in every selected path first; change_friskets follows the traversal so
    // that it works from the new values.
    fri_list_traverse_init();
    fri_list_traverse(c, &feather_proc, 1);
    (void)fri_list_traverse_term();
    change_friskets(c);
    return true;
}

uint32_t& frisket_color() { return g_frisket_color; }

void set_mask_color(uint32_t rgb, bool record) {
    // For example, 0xFF102030 is stored as 0x00102030, and that masked value is also what gets
    // shown and recorded.
    g_frisket_color = rgb & 0x00FFFFFFu;
    update_pixel_dispatcher(kMaskColorCategory, g_frisket_color, false);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // The canvas is not redrawn while view_mask is set.
    if (c != nullptr && !c->view_mask) c->Invalidate(Selection::whole_canvas(c));
    if (record) rec_long_parameter_change(kMaskColorParameter, int(g_frisket_color));
}

void compute_mask_color(uint32_t* pixels, int count) {
    if (pixels == nullptr) return;
    // A negative count is treated as 0, since it would otherwise give std::fill an end before its
    // start.
    std::fill(pixels, pixels + std::max(count, 0), g_frisket_color);
}

namespace {

struct DrawModeLine {
    int16_t mode = 0;
};

// The token's value follows its header; a shorter token is refused.
const Zantiq::Orvella::Script::TokenDescriptor<DrawModeLine> kDrawModeLine{
    kDrawModeToken,
    "frisket_draw_mode",
    {{"", &DrawModeLine::mode, {0, 2}, Zantiq::Orvella::Script::kAnyValue, "%d", Zantiq::Orvella::Script::RadioButtons(kDrawModeLabel, 3)}},
    false,
    nullptr,
    Zantiq::Orvella::Script::LengthCheck::kAtLeast};

// Playback clamps the value, then applies, shows and records it in the same order as
// frisket_draw_select.
bool PlayDrawMode(const DrawModeLine& l) {
    const FrisketMode mode = Frisket(l.mode);
    apply_drawing_mode(current_canvas(), mode);
    show_mode();
    put_draw_mode(nullptr, mode);
    return true;
}

const Zantiq::Orvella::Script::TokenDescriptor<Zantiq::Orvella::Script::NoValues> kClearLine =
    Zantiq::Orvella::Script::BareLine(kClearToken, "clear_friskets");

} // namespace

bool proc_frisket_draw_mode(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kDrawModeLine, PlayDrawMode, request, channel, header, text);
}

// Plays clear_out_frisket and not the button's procedure, so the drawing mode is left alone:
// frisket_clear_btn_proc records its mode change as a line of its own.
bool proc_frisket_clear(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleBareToken(kClearLine, [] {
        clear_out_frisket();
        return true;
    }, request, channel, header, text);
}

namespace {

// "transparent_mask checked|unchecked": older versions' switch, kept for
// their scripts; playing it changes nothing.
const auto kTransparentMaskLine =
    Zantiq::Orvella::Script::CheckBoxLine(kTransparentMaskParameter, "transparent_mask", kTransparentMaskLabel);
// Returns true so that an old script containing this line carries on.
bool PlayTransparentMask(const Zantiq::Orvella::Script::CheckBoxValue&) { return true; }

} // namespace

bool proc_transparent_mask_check_box(short request, session_channel* channel, token_header* header, char** text,
                                     bool) {
    return Zantiq::Orvella::Script::HandleToken(kTransparentMaskLine, PlayTransparentMask, request, channel, header,
                                                text);
}

namespace {

// "mask_color red R green G blue B", each 0 to 255: the colour the mask is
// shown in, a change of a 32-bit setting.
struct MaskColorLine {
    uint32_t colour = 0;
};
// Built in a function because the field's list entry and refusal settings are assigned after
// construction, before the finished line goes into a constant.
Zantiq::Orvella::Script::TokenDescriptor<MaskColorLine> mask_color_line() {
    Zantiq::Orvella::Script::TokenField<MaskColorLine> f{"red green blue", &MaskColorLine::colour,
                                                         Zantiq::Orvella::Script::kAnyValue};
    f.list = Zantiq::Orvella::Script::Pixel(kMaskColorLabel);
    f.refuses_outside = true;
    f.refusal = kErrNumberTooLarge;
    return Zantiq::Orvella::Script::LongParameterLine<MaskColorLine>(kMaskColorParameter, "mask_color", {f});
}
const auto kMaskColorLine = mask_color_line();

// Only the colour's three bytes are a colour: the rest is ignored.
bool PlayMaskColor(const MaskColorLine& line) {
    set_mask_color(line.colour & 0x00FFFFFFu, true);
    return true;
}

} // namespace

bool proc_mask_color(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kMaskColorLine, PlayMaskColor, request, channel, header, text);
}

// The strings are the handler names that open the header's four rows. Passing false registers
// nullptr under the same names.
void attach_drawing_mode_scripts(bool attach) {
    attach_script_handler("proc_frisket_draw_mode", attach ? proc_frisket_draw_mode : nullptr);
    attach_script_handler("proc_frisket_clear", attach ? proc_frisket_clear : nullptr);
    attach_script_handler("proc_transparent_mask_check_box", attach ? proc_transparent_mask_check_box : nullptr);
    attach_script_handler("proc_mask_color", attach ? proc_mask_color : nullptr);
}

} // namespace Zantiq::Orvella::Masks
