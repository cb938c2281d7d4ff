#include "selection/float_selection.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "layers/layer_create.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture_create.h"
#include "picture/picture_fill.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_neighbour.h"
#include "platform/classic/quickdraw.h"
#include "resources/alerts.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "selection/selection_fill.h"
#include "selection/selection_state.h"

namespace selection {

namespace {

constexpr short kFloatToken = 31;
constexpr uint32_t kFloatLength = 18;

struct FloatPayload {
    uint8_t rectangular = 0;
    uint8_t option = 0; // copy instead of cut
    int16_t rect[4] = {};
};

void PutFloat(session_channel* channel, const FloatPayload& p) {
    const token_header h{uint16_t(kFloatToken), 0, kFloatLength};
    const uint8_t flags[2] = {p.rectangular, p.option};
    if (channel) {
        token_put_inner(channel, reinterpret_cast<const char*>(&h), 8, 6);
        token_put_inner(channel, reinterpret_cast<const char*>(flags), 2, 0);
        token_put_inner(channel, reinterpret_cast<const char*>(p.rect), 8, 1);
    } else {
        token_put(reinterpret_cast<const char*>(&h), 8, 6);
        token_put(reinterpret_cast<const char*>(flags), 2, 0);
        token_put(reinterpret_cast<const char*>(p.rect), 8, 1);
    }
}

bool ReadFloat(session_channel* channel, FloatPayload& p) {
    uint8_t flags[2] = {};
    if (session_get_bytes(channel, reinterpret_cast<char*>(flags), 2, 0) != 0) return false;
    if (session_get_bytes(channel, reinterpret_cast<char*>(p.rect), 8, 1) != 0) return false;
    p.rectangular = flags[0];
    p.option = flags[1];
    return true;
}

// The lifted rows: masked, the canvas mask becomes the transparency;
// rectangular, every pixel is opaque.
bool LiftRows(canvas* c, layer* l, const Rect& r, bool masked) {
    const int width = r.right - r.left;
    std::vector<unsigned int> row(static_cast<size_t>(width));
    for (int y = r.top; y < r.bottom; ++y) {
        if (!tile_store::get_row(c->pixel_db.get(), y, r.left, width, row.data())) return false;
        if (!masked)
            for (unsigned int& p : row) p &= 0x00FFFFFFu;
        if (!tile_store::put_row(l->pixel_db.get(), y - l->v, r.left - l->h, width, row.data())) return false;
    }
    return true;
}

void DisposeNewLayer(canvas* c, layer* l) {
    if (c->selected_cruiser == l) Neighbour<ILayersModel>::get().set_floating_picture(c, nullptr, true, true);
    if (l->link.next) {
        remqueue(&l->link);
        l->link.next = l->link.prev = nullptr;
    }
    dispose_picture_scrap(l);
}

} // namespace

layer* float_selection(canvas* c, bool copy, bool undo) {
    bool rectangular = false;
    if (!is_selection(c, &rectangular)) return nullptr;
    const bool masked = !rectangular || c->frisket_draw_mode;
    Rect r = masked ? c->selection_bounds : c->selection_rect;
    const Rect whole = whole_canvas(c);
    if (!SectRect(&r, &whole, &r)) return nullptr;
    const bool suspended = temp_suspend_broadcasting();
    layer* l = make_floating_picture(c, &r, 0xFF000000u, false, 50, 50, true);
    if (l == nullptr) {
        stop_alert(249);
        temp_resume_broadcasting(suspended);
        return nullptr;
    }
    l->h = int16_t(r.left - l->frame_h);
    l->v = int16_t(r.top - l->frame_v);
    l->bounds = r;
    l->kind = kCruiserImage;
    l->opacity = 0xFFFF;
    l->mask_protect = true;
    l->mask_inverted = false;
    l->composite_method = 0;
    l->is_floating = true;
    if (!LiftRows(c, l, r, masked)) {
        stop_alert(11);
        DisposeNewLayer(c, l);
        temp_resume_broadcasting(suspended);
        return nullptr;
    }
    if (undo) {
        const bool opened =
            copy ? init_other_undo(c, undo_op::layer_added, kFloatToken, false)
                 : init_other_undo(c, undo_op::selection_floated, kFloatToken, true) &&
                       save_pixels_for_undo(c, c, &r, false);
        undo_stack_entry* e = opened ? newest_undo_entry(c) : nullptr;
        if (e == nullptr) {
            stop_alert(249);
            DisposeNewLayer(c, l);
            temp_resume_broadcasting(suspended);
            return nullptr;
        }
        e->predecessor = l;
    }
    if (!copy) {
        // The lifted area takes the paper colour, through the selection when masked.
        if (masked)
            fill_picture_rect_mask(c, c, r, c->paper_color, false);
        else
            fill_picture_rect(c, &r, c->paper_color, false, false);
        c->changes = true;
    }
    layers::name_this_layer(l, c);
    append_cruiser(&c->children, l);
    c->floating_flag2 = true;
    c->floating_flag1 = false;
    Neighbour<ILayersModel>::get().set_floating_picture(c, l, true, true);
    temp_resume_broadcasting(suspended);
    if (undo) done_with_undo();
    FloatPayload p;
    p.rectangular = rectangular ? 1 : 0;
    p.option = copy ? 1 : 0;
    const Rect& recorded = c->selection_rect;
    p.rect[0] = recorded.top;
    p.rect[1] = recorded.left;
    p.rect[2] = recorded.bottom;
    p.rect[3] = recorded.right;
    PutFloat(nullptr, p);
    ILayersModel& model = Neighbour<ILayersModel>::get();
    model.redo_flo_list();
    model.flo_reset(true);
    Neighbour<IUndoServices>::get().menu_update();
    return l;
}

bool proc_float(short request, session_channel* channel, token_header*, char** text, bool) {
    switch (request) {
    case kRequestParse: {
        FloatPayload p;
        static const char* const keys[] = {"top", "left", "bottom", "right"};
        for (int i = 0; i < 4; ++i) {
            int value = 0;
            if (!kw_int(text, keys[i], &value, 1, 0)) return false;
            if (value < -32767 || value > 32767) return script_parse_fail(kErrNumberTooLarge);
            p.rect[i] = int16_t(value);
        }
        if (kw_optional(text, "rectangular")) p.rectangular = 1;
        if (kw_optional(text, "option")) p.option = 1;
        if (!assure_eol(text)) return false;
        PutFloat(channel, p);
        return true;
    }
    case kRequestWrite: {
        FloatPayload p;
        if (!ReadFloat(channel, p)) return false;
        char line[160];
        std::snprintf(line, sizeof line, "float_selection top %d left %d bottom %d right %d%s%s\n", p.rect[0],
                      p.rect[1], p.rect[2], p.rect[3], p.rectangular ? " rectangular" : "",
                      p.option ? " option" : "");
        script_output(line);
        return true;
    }
    case kRequestReplay: {
        FloatPayload p;
        if (!ReadFloat(channel, p)) return false;
        canvas* c = canvas::GetCanvasMainBuffer();
        if (c == nullptr) return false;
        // The selection state as it was, given back when nothing floats.
        const Rect oldRect = c->selection_rect;
        const bool oldVisible = c->selection_visible, oldDrawing = c->frisket_draw_mode,
                   oldShown = c->frisket_shown;
        const uint8_t oldMarquee = c->marquee_state;
        const bool standIn = !is_selection(c);
        if (standIn) {
            // The recorded rectangle stands in for a selection the script did
            // not make. The mask holds nothing of it, so the rectangle is
            // selected without the drawing mode, which would float through
            // the mask instead.
            c->selection_rect = Rect{p.rect[0], p.rect[1], p.rect[2], p.rect[3]};
            c->selection_visible = true;
            activate(c);
            c->frisket_draw_mode = false;
        }
        Neighbour<ILayersModel>::get().deselect_floater(c, false);
        if (float_selection(c, p.option != 0, true) != nullptr) return true;
        if (standIn) {
            c->selection_rect = oldRect;
            c->selection_visible = oldVisible;
            c->frisket_draw_mode = oldDrawing;
            c->frisket_shown = oldShown;
            c->marquee_state = oldMarquee;
        }
        return false;
    }
    default:
        return true;
    }
}

} // namespace selection
