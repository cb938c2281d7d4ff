// The layer opacity control, its undo record and its script token.
#include "layers/ops/layer_controls.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "layers/layer_tree.h"
#include "layers/ops/layer_tokens.h"
#include "picture/canvas.h"
#include "picture/neighbours.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_kinds.h"
#include "picture/undo_records.h"
#include "platform/core/registered.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::LayerOperations {

namespace {

// Changes the opacity of the selected layers in one undo step, shows it in the control, and
// parses, prints and replays it as a script token. A value set from outside reaches
// onSourceChanged and goes on to apply_opacity, which saves the old opacities, writes the new one,
// then shows and records it. Undo replay and reset call show_opacity instead, where mShowing keeps
// the notification from being applied as a new change. Layers hold at most 65535, while control
// and script values may reach 65536, the script's 1.0.
constexpr short kOpacityToken = 98;
constexpr short kOpacityOperation = 212;
constexpr int kFullOpacity = 65535;
// The record type of one layer's previous opacity; `dh` holds it.
constexpr int16_t kChangeLayerOpacity = 24;

// The layers an opacity reaches: the selected ones, a group standing for
// its members; text and shapes keep theirs.
std::vector<::layer*> OpacityTargets(canvas* c) {
    std::vector<::layer*> out;
    const auto take = [&out](cruiser* item) {
        // A layer selected both by itself and through its group is taken once; a second undo
        // record for it would be filled after the first change and so keep the new opacity.
        if (auto* l = dynamic_cast<::layer*>(item); l && std::find(out.begin(), out.end(), l) == out.end())
            out.push_back(l);
    };
    layers::for_all_selected_floaters_on_canvas(c, [&](cruiser* item) {
        if (item->kind == kCruiserGroup)
            layers::for_all_floaters_in_group(static_cast<cruiser_group*>(item), take);
        else
            take(item);
    });
    return out;
}

// Both directions exchange the layer's opacity with the kept one.
void ReplayLayerOpacity(undo_change& r, undo_replay&) {
    auto* l = dynamic_cast<::layer*>(r.object);
    if (l == nullptr) return;
    const uint16_t now = l->opacity;
    l->opacity = uint16_t(r.dh);
    // The old value goes back into the record, so the next replay reverses this one. The casts
    // keep the 16 bits: 40000 is held as -25536 and comes back as 40000.
    r.dh = int16_t(now);
    if (canvas* c = canvas::GetCanvasMainBuffer()) {
        Neighbour<ISelections>::get().inval_floating_selection(c, l, nullptr);
        c->changes = true;
        // The control follows the current layer only; other layers change without touching it.
        if (c->selected_cruiser == l) Controls().show_opacity(l->opacity);
    }
}

void PutOpacity(session_channel* channel, int value) { put_token(channel, kOpacityToken, 0, &value, 4, 2); }

} // namespace

LayerControls::LayerControls(bool named)
    : mOpacity(named ? "layer-opacity" : "", kFullOpacity, false),
      mSelected(named ? "layer-selected" : "", false, false) {
    mOpacity.registerForChangeNotifications(this, false);
}

LayerControls::~LayerControls() { mOpacity.unregisterForChangeNotifications(this); }

bool LayerControls::show_opacity(int value) {
    if (mOpacity.getValue() == value) return false;
    // Covers only notifications delivered while setValue runs, which onSourceChanged then ignores.
    mShowing = true;
    mOpacity.setValue(value, nullptr);
    mShowing = false;
    return true;
}

void LayerControls::reset() {
    canvas* c = canvas::GetCanvasMainBuffer();
    cruiser* current = c ? c->selected_cruiser : nullptr;
    mSelected.setValue(current != nullptr, nullptr);
    auto* l = dynamic_cast<::layer*>(current);
    show_opacity(l ? l->opacity : kFullOpacity);
}

bool LayerControls::apply_opacity(int value) {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    value = std::clamp(value, 0, kFullOpacity + 1);
    // 1.0 arrives as 65536, which would wrap to 0 in 16 bits, so the layer gets 65535; the control
    // and the token still get 65536.
    const uint16_t stored = uint16_t(std::min(value, kFullOpacity));
    std::vector<::layer*> changing;
    for (::layer* l : OpacityTargets(c))
        if (l->opacity != stored) changing.push_back(l);
    if (!changing.empty()) {
        if (!init_operations_undo(kOpacityOperation, c)) return false;
        undo_stack_entry* entry = newest_undo_entry(c);
        if (entry == nullptr) return false;
        ISelections& selections = Neighbour<ISelections>::get();
        for (::layer* l : changing) {
            auto* record = new (std::nothrow) undo_change{};
            if (record == nullptr) {
                // What was changed so far goes back with the entry.
                done_with_undo();
                undo(true);
                return false;
            }
            // Read before the write below: the record must hold the opacity that undo brings back.
            record->dh = int16_t(l->opacity);
            append_undo_change(entry, record, kChangeLayerOpacity, l);
            l->opacity = stored;
            selections.inval_floating_selection(c, l, nullptr);
        }
        done_with_undo();
        c->changes = true;
    }
    // When the control itself was set to a value in range it already holds it and this does
    // nothing; after a clamp, such as -5 to 0, it corrects the control.
    show_opacity(value);
    rec_floating_opacity(value);
    return true;
}

void LayerControls::onSourceChanged(const DataBinding::IDataSource*) {
    if (!mShowing) apply_opacity(mOpacity.getValue());
}

LayerControls& Controls() { return Registered<LayerControls>::get(); }
void InstallControls(LayerControls* controls) { Registered<LayerControls>::set(controls); }

void register_layer_control_records() {
    // Ties the type that apply_opacity gives its records to their replay function, so it must run
    // before such a record is replayed.
    undo_record_kinds().set(kChangeLayerOpacity, {"layer opacity", ReplayLayerOpacity});
}

void rec_floating_opacity(int value) { PutOpacity(nullptr, value); }

bool proc_floatwin_opacity(short request, session_channel* channel, token_header*, char** text, bool) {
    switch (request) {
    case kRequestParse: {
        int value = 0;
        // A value outside 0 to 1.0 is refused, not clamped.
        if (!kw_fixed(text, nullptr, &value, 1.0, 0.0)) return false;
        if (value < 0 || value > kFullOpacity + 1) return script_parse_fail(kErrOutOfRange);
        if (!assure_eol(text)) return false;
        PutOpacity(channel, value);
        return true;
    }
    case kRequestWrite:
    case kRequestReplay: {
        int value = 0;
        if (session_get_bytes(channel, reinterpret_cast<char*>(&value), 4, 2) != 0) return false;
        if (value < 0 || value > kFullOpacity + 1) return false;
        if (request == kRequestWrite) {
            char line[64];
            // Division by 65536 matches the parser's scale: 32768 prints as 0.50000, 65536 as
            // 1.00000 and 65535 as 0.99998.
            std::snprintf(line, sizeof line, "floating_opacity %10.5f\n", value / 65536.0);
            script_output(line);
            return true;
        }
        // A value the control already shows changes nothing and is not
        // written again.
        if (value == Controls().opacity()) return true;
        return Controls().apply_opacity(value);
    }
    default:
        return true;
    }
}

} // namespace Zantiq::Orvella::LayerOperations
