/*
 * Lifts the canvas selection into a new floating layer, and records and replays that step as a
 * script token. float_selection copies the rows into the layer first, then opens the undo entry,
 * then paints the lifted area with the paper colour when cutting, and only then links the layer
 * into the canvas and makes it current. That order lets a failure on the way dispose of the layer
 * with the canvas pixels untouched. Playback goes through the same function, after ReplayFloat has
 * supplied a selection if the canvas has none.
 */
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
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "script/builtin_vocabulary.h"
#include "selection/selection_fill.h"
#include "selection/selection_state.h"
#include "selection/selection_scripts.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Layers = Zantiq::Orvella::Layers;

namespace Zantiq::Orvella::Selection {

namespace {

constexpr short kFloatToken = kFloatScriptLine.token;

// "float_selection top T left L bottom B right R [rectangular] [option]": the
// selection lifted into a floating layer, copied instead of cut with option.
// The token holds the two flag bytes before the rectangle (top, left,
// bottom, right). The script list shows nothing of it.
struct FloatPayload {
    uint8_t rectangular = 0;
    uint8_t option = 0; // copy instead of cut
    int16_t top = 0, left = 0, bottom = 0, right = 0;
};

// The flags make an edge beyond the range, such as 40000, be refused with kErrNumberTooLarge.
Zantiq::Orvella::Script::TokenField<FloatPayload> FloatEdge(const char* name, int16_t FloatPayload::*member) {
    Zantiq::Orvella::Script::TokenField<FloatPayload> f{name, member, {-32767, 32767}};
    f.wide_number = true;
    f.refuses_outside = true;
    f.refusal = kErrNumberTooLarge;
    return f;
}

Zantiq::Orvella::Script::TokenDescriptor<FloatPayload> float_line() {
    namespace S = Zantiq::Orvella::Script;
    S::TokenDescriptor<FloatPayload> d{kFloatToken,
                                       "float_selection",
                                       {S::FlagWord("rectangular", &FloatPayload::rectangular),
                                        S::FlagWord("option", &FloatPayload::option),
                                        FloatEdge("top", &FloatPayload::top), FloatEdge("left", &FloatPayload::left),
                                        FloatEdge("bottom", &FloatPayload::bottom),
                                        FloatEdge("right", &FloatPayload::right)}};
    // These are indexes into the field list above: the text starts with field 2, top, and ends
    // with fields 0 and 1, the two flag words. The token keeps the order of the list.
    d.text_order = {2, 3, 4, 5, 0, 1};
    d.unlisted = true;
    return d;
}
const auto kFloatLine = float_line();

// The lifted rows: masked, the canvas mask becomes the transparency;
// rectangular, every pixel is opaque.
bool LiftRows(Picture::canvas* c, Picture::layer* l, const Rect& r, bool masked) {
    const int width = r.right - r.left;
    std::vector<unsigned int> row(static_cast<size_t>(width));
    for (int y = r.top; y < r.bottom; ++y) {
        // A failed row leaves the layer partly filled, so the caller has to dispose of it.
        if (!tile_store::get_row(c->pixel_db.get(), y, r.left, width, row.data())) return false;
        // Clearing the top byte makes the pixel opaque and keeps its colour: 0x80FF0000 becomes
        // 0x00FF0000.
        if (!masked)
            for (unsigned int& p : row) p &= 0x00FFFFFFu;
        // Rows are addressed relative to the layer's origin. With r.left 40 and frame_h 10, l->h
        // is 30 and writing starts at column 10, the left edge of the layer's frame.
        if (!tile_store::put_row(l->pixel_db.get(), y - l->v, r.left - l->h, width, row.data())) return false;
    }
    return true;
}

void DisposeNewLayer(Picture::canvas* c, Picture::layer* l) {
    // The canvas must let go of the layer before it is freed, or selected_cruiser would point at
    // released memory. A null link.next means that the layer was not yet in a list, so there is
    // nothing to unlink.
    if (c->selected_cruiser == l)
        Registered<Picture::ILayersModel>::get().set_floating_picture(c, nullptr, true, true);
    if (l->link.next) {
        Utility::remqueue(&l->link);
        l->link.next = l->link.prev = nullptr;
    }
    dispose_picture_scrap(l);
}

} // namespace

Picture::layer* float_selection(Picture::canvas* c, bool copy, bool undo) {
    bool rectangular = false;
    if (!is_selection(c, &rectangular)) return nullptr;
    // A rectangular selection still goes through the mask while the drawing mode is on. The choice
    // also decides which rectangle is lifted: the mask's bounds or the selection rectangle.
    const bool masked = !rectangular || c->frisket_draw_mode;
    Rect r = masked ? c->selection_bounds : c->selection_rect;
    const Rect whole = whole_canvas(c);
    // Only the part on the canvas is lifted; a selection wholly outside it ends here, before
    // anything is created.
    if (!SectRect(&r, &whole, &r)) return nullptr;
    // From here on each way out has to hand this value back to temp_resume_broadcasting.
    const bool suspended = temp_suspend_broadcasting();
    Picture::layer* l = Picture::make_floating_picture(c, &r, 0xFF000000u, false, 50, 50, true);
    if (l == nullptr) {
        stop_alert(249);
        temp_resume_broadcasting(suspended);
        return nullptr;
    }
    // The origin is set back by the frame offset so that the frame, not the origin, lands on r.
    // LiftRows uses these values, so they have to be set before it runs.
    l->h = int16_t(r.left - l->frame_h);
    l->v = int16_t(r.top - l->frame_v);
    l->bounds = r;
    l->kind = Picture::kCruiserImage;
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
            copy ? init_other_undo(c, Picture::undo_op::layer_added, kFloatToken, false)
                 : init_other_undo(c, Picture::undo_op::selection_floated, kFloatToken, true) &&
                       save_pixels_for_undo(c, c, &r, false);
        Picture::undo_stack_entry* e = opened ? newest_undo_entry(c) : nullptr;
        if (e == nullptr) {
            stop_alert(249);
            DisposeNewLayer(c, l);
            temp_resume_broadcasting(suspended);
            return nullptr;
        }
        // The entry refers to the new layer, which ties the undo step to it.
        e->predecessor = l;
    }
    if (!copy) {
        // The lifted area takes the paper colour, through the selection when masked.
        if (masked)
            fill_picture_rect_mask(c, c, r, c->paper_color, false);
        else
            Picture::fill_picture_rect(c, &r, c->paper_color, false, false);
        c->changes = true;
    }
    Layers::name_this_layer(l, c);
    // The layer joins the canvas's list only after the last step that can fail, and before it is
    // made current.
    append_cruiser(&c->children, l);
    c->floating_flag2 = true;
    c->floating_flag1 = false;
    Registered<Picture::ILayersModel>::get().set_floating_picture(c, l, true, true);
    temp_resume_broadcasting(suspended);
    if (undo) Picture::done_with_undo();
    FloatPayload p;
    p.rectangular = rectangular ? 1 : 0;
    p.option = copy ? 1 : 0;
    // The token takes the canvas's selection rectangle, not r, which may have been clipped or
    // taken from the mask's bounds. It is recorded whether or not undo was asked for.
    const Rect& recorded = c->selection_rect;
    p.top = recorded.top;
    p.left = recorded.left;
    p.bottom = recorded.bottom;
    p.right = recorded.right;
    Zantiq::Orvella::Script::PutToken(kFloatLine, nullptr, p);
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    model.redo_flo_list();
    model.flo_reset(true);
    Registered<Picture::IUndoServices>::get().menu_update();
    return l;
}

namespace {

bool ReplayFloat(const FloatPayload& p) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    // The selection state as it was, given back when nothing floats.
    const Rect oldRect = c->selection_rect;
    const bool oldVisible = c->selection_visible, oldDrawing = c->frisket_draw_mode,
               oldShown = c->frisket_shown;
    const uint8_t oldMarquee = c->marquee_state;
    // An existing selection takes precedence over the token's rectangle, whose edges are then
    // ignored.
    const bool standIn = !is_selection(c);
    if (standIn) {
        // The recorded rectangle stands in for a selection the script did
        // not make. The mask holds nothing of it, so the rectangle is
        // selected without the drawing mode, which would float through
        // the mask instead.
        c->selection_rect = Rect{p.top, p.left, p.bottom, p.right};
        c->selection_visible = true;
        activate(c);
        // This has to come before float_selection, which reads the flag to choose between mask and
        // rectangle.
        c->frisket_draw_mode = false;
    }
    // The current layer is deselected first, so that the canvas's own selection is what gets
    // floated.
    Registered<Picture::ILayersModel>::get().deselect_floater(c, false);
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

} // namespace

// The token has a single text form, so the last argument is not needed.
bool proc_float(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kFloatLine, ReplayFloat, request, channel, header, text);
}

} // namespace Zantiq::Orvella::Selection
