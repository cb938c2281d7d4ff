// The layer move token and the move it plays back.
#include "selection/float_move.h"

#include <cstdio>
#include <vector>

#include "layers/layer_create.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_neighbour.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"

namespace selection {

namespace {

constexpr short kMoveToken = 32;
constexpr short kMoveUndo = 32;

void PutMove(session_channel* channel, uint16_t flags, const int16_t* values, int count) {
    const token_header h{uint16_t(kMoveToken), flags, uint32_t(8 + 2 * count)};
    if (channel) {
        token_put_inner(channel, reinterpret_cast<const char*>(&h), 8, 6);
        token_put_inner(channel, reinterpret_cast<const char*>(values), short(2 * count), 1);
    } else {
        token_put(reinterpret_cast<const char*>(&h), 8, 6);
        token_put(reinterpret_cast<const char*>(values), short(2 * count), 1);
    }
}

} // namespace

bool move_selected_layers(canvas* c, int16_t dh, int16_t dv, bool join) {
    if (c == nullptr) return false;
    std::vector<cruiser*> moved;
    layers::for_all_selected_floaters_on_canvas(c, [&](cruiser* item) { moved.push_back(item); });
    if (moved.empty()) return false;
    const undo_stack_entry* newest = newest_undo_entry(c);
    const bool joining = join && newest != nullptr && newest->op == undo_op::layer_structure &&
                         newest->name_code == kMoveUndo;
    if (!joining && (!init_operations_undo(kMoveUndo, c) || newest_undo_entry(c) == nullptr)) return false;
    ILayersModel& model = Neighbour<ILayersModel>::get();
    ISelections& selections = Neighbour<ISelections>::get();
    for (cruiser* item : moved) {
        selections.inval_floating_selection(c, item, nullptr);
        add_undo_trans(item, dh, dv);
        model.translate_floater(item, dh, dv, Rect{0, 0, 0, 0});
        if (cruiser* outer = model.outermost_enclosing_group(c, item); outer && outer->kind == kCruiserGroup)
            layers::compute_group_rect(static_cast<cruiser_group*>(outer));
        selections.inval_floating_selection(c, item, nullptr);
    }
    done_with_undo();
    c->changes = true;
    c->Invalidate();
    Neighbour<IMasks>::get().mask_list_reset();
    model.flo_reset(true);
    Neighbour<IUndoServices>::get().menu_update();
    return true;
}

bool nudge_selected_layers(canvas* c, int16_t dh, int16_t dv, bool repeat) {
    if ((dh == 0 && dv == 0) || !move_selected_layers(c, dh, dv, repeat)) return false;
    rec_float_delta_move(dh, dv);
    return true;
}

void rec_float_delta_move(int16_t dh, int16_t dv) {
    const int16_t values[2] = {dh, dv};
    PutMove(nullptr, 1, values, 2);
}

bool proc_float_delta_move(short request, session_channel* channel, token_header* header, char** text,
                           bool alternate) {
    switch (request) {
    case kRequestParse: {
        int16_t values[4] = {};
        if (alternate) {
            if (!kw_short(text, "x", &values[0], -32767, 32767) || !kw_short(text, "y", &values[1], -32767, 32767) ||
                !assure_eol(text))
                return false;
            PutMove(channel, 1, values, 2);
            return true;
        }
        static const char* const keys[] = {"top", "left", "bottom", "right"};
        for (int i = 0; i < 4; ++i)
            if (!kw_short(text, keys[i], &values[i], -32767, 32767)) return false;
        if (!assure_eol(text)) return false;
        PutMove(channel, 0, values, 4);
        return true;
    }
    case kRequestWrite:
    case kRequestReplay: {
        const bool delta = header == nullptr || header->length <= 12;
        int16_t values[4] = {};
        if (session_get_bytes(channel, reinterpret_cast<char*>(values), delta ? 4 : 8, 1) != 0) return false;
        if (request == kRequestWrite) {
            char line[120];
            if (delta)
                std::snprintf(line, sizeof line, "float_move_delta x %d y %d\n", values[0], values[1]);
            else
                std::snprintf(line, sizeof line, "float_move top %d left %d bottom %d right %d\n", values[0],
                              values[1], values[2], values[3]);
            script_output(line);
            return true;
        }
        canvas* c = canvas::GetCanvasMainBuffer();
        if (c == nullptr) return false;
        // The older form names where the selection rectangle goes.
        const int16_t dh = delta ? values[0] : int16_t(values[1] - c->selection_rect.left);
        const int16_t dv = delta ? values[1] : int16_t(values[0] - c->selection_rect.top);
        if (!move_selected_layers(c, dh, dv)) return false;
        rec_float_delta_move(dh, dv);
        return true;
    }
    default:
        return true;
    }
}

} // namespace selection
