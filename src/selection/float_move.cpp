// The layer move token and the move it plays back.
#include "selection/float_move.h"

#include <utility>
#include <vector>

#include "document/key_entry.h"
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
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "script/builtin_vocabulary.h"
#include "selection/selection_scripts.h"

namespace Layers = Zantiq::Orvella::Layers;

namespace Zantiq::Orvella::Selection {

namespace {

constexpr short kMoveToken = kFloatDeltaMoveScriptLine.token;

// "float_move_delta x DH y DV" moves the selected layers by the offset (the
// header argument 1); the older "float_move top T left L bottom B right R"
// names where the selection rectangle goes. A token of 12 bytes or fewer is
// the offset. The script list shows nothing of either.
struct MoveDeltaLine {
    int16_t dh = 0, dv = 0;
};
struct MoveToLine {
    int16_t top = 0, left = 0, bottom = 0, right = 0;
};

// Both text forms share one token number, so the argument and the keyword are what tell the two
// descriptors apart.
template <class Record>
Zantiq::Orvella::Script::TokenDescriptor<Record> MoveDescriptor(
    const char* keyword, uint16_t argument, std::vector<Zantiq::Orvella::Script::TokenField<Record>> fields) {
    Zantiq::Orvella::Script::TokenDescriptor<Record> d{kMoveToken, keyword, std::move(fields)};
    d.argument = argument;
    d.unlisted = true;
    return d;
}

// The range is symmetric and leaves out -32768, so the negative of any accepted offset also fits
// in 16 bits.
const auto kMoveDeltaLine = MoveDescriptor<MoveDeltaLine>(
    "float_move_delta", 1, {{"x", &MoveDeltaLine::dh, {-32767, 32767}}, {"y", &MoveDeltaLine::dv, {-32767, 32767}}});
const auto kMoveToLine = MoveDescriptor<MoveToLine>("float_move", 0,
                                                    {{"top", &MoveToLine::top, {-32767, 32767}},
                                                     {"left", &MoveToLine::left, {-32767, 32767}},
                                                     {"bottom", &MoveToLine::bottom, {-32767, 32767}},
                                                     {"right", &MoveToLine::right, {-32767, 32767}}});

// Playback records the move again, and always as float_move_delta, whichever form was played.
// Nothing is recorded when there is no canvas or the move fails.
bool PlayMoveBy(int16_t dh, int16_t dv) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || !move_selected_layers(c, dh, dv)) return false;
    rec_float_delta_move(dh, dv);
    return true;
}
bool PlayMoveDelta(const MoveDeltaLine& line) { return PlayMoveBy(line.dh, line.dv); }
// Only left and top count; bottom and right are parsed but do not affect the move. With a recorded
// left of 120 and the selection rectangle at 100, dh is 20. The result therefore depends on where
// the selection is at playback.
bool PlayMoveTo(const MoveToLine& line) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    return PlayMoveBy(int16_t(line.left - c->selection_rect.left), int16_t(line.top - c->selection_rect.top));
}

} // namespace

bool move_selected_layers(Picture::canvas* c, int16_t dh, int16_t dv, bool join) {
    if (c == nullptr) return false;
    // The layers are gathered before anything changes, so an empty selection returns without
    // opening an undo entry, and the loop below walks a list of its own.
    std::vector<Picture::cruiser*> moved;
    Layers::for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* item) { moved.push_back(item); });
    if (moved.empty()) return false;
    const Picture::undo_stack_entry* newest = newest_undo_entry(c);
    // Joining needs the newest entry to be a layer move, by both its operation and its name code.
    // If anything else was done in between, a held key's next step opens a fresh entry.
    const bool joining = join && newest != nullptr && newest->op == Picture::undo_op::layer_structure &&
                         newest->name_code == Document::kFloaterMoveUndo;
    // This is the last point of failure and comes before the first translation, so a false result
    // means that no layer has moved.
    if (!joining && (!init_operations_undo(Document::kFloaterMoveUndo, c) || newest_undo_entry(c) == nullptr)) return false;
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    Picture::ISelections& selections = Registered<Picture::ISelections>::get();
    for (Picture::cruiser* item : moved) {
        // The layer is invalidated here at its old place and again after the translation at its
        // new one; without the first call the old image could stay on screen.
        selections.inval_floating_selection(c, item, nullptr);
        add_undo_trans(item, dh, dv);
        model.translate_floater(item, dh, dv, Rect{0, 0, 0, 0});
        // The group's rectangle is worked out from its members, so it has to follow the
        // translation. A layer outside any group skips this.
        if (Picture::cruiser* outer = model.outermost_enclosing_group(c, item); outer && outer->kind == Picture::kCruiserGroup)
            Layers::compute_group_rect(static_cast<Picture::cruiser_group*>(outer));
        selections.inval_floating_selection(c, item, nullptr);
    }
    Picture::done_with_undo();
    c->changes = true;
    c->Invalidate();
    Registered<Picture::IMasks>::get().mask_list_reset();
    model.flo_reset(true);
    Registered<Picture::IUndoServices>::get().menu_update();
    return true;
}

bool nudge_selected_layers(Picture::canvas* c, int16_t dh, int16_t dv, bool repeat) {
    // A zero step is turned away before the move, so it neither opens an undo entry nor records a
    // token.
    if ((dh == 0 && dv == 0) || !move_selected_layers(c, dh, dv, repeat)) return false;
    rec_float_delta_move(dh, dv);
    return true;
}

void rec_float_delta_move(int16_t dh, int16_t dv) {
    Zantiq::Orvella::Script::PutToken(kMoveDeltaLine, nullptr, MoveDeltaLine{dh, dv});
}

bool proc_float_delta_move(short request, session_channel* channel, token_header* header, char** text,
                           bool alternate) {
    // While text is parsed there is no finished token to measure, so alternate picks the form.
    // Otherwise the length does: the delta form carries two 16-bit values, 4 bytes, and the
    // rectangle four, 8 bytes. A missing header counts as the delta form.
    const bool delta = request == kRequestParse ? alternate : header == nullptr || header->length <= 12;
    if (delta)
        return Zantiq::Orvella::Script::HandleToken(kMoveDeltaLine, PlayMoveDelta, request, channel, header, text);
    return Zantiq::Orvella::Script::HandleToken(kMoveToLine, PlayMoveTo, request, channel, header, text);
}

} // namespace Zantiq::Orvella::Selection
