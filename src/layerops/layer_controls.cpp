// The layer opacity control, its undo record and its script token.
#include "layerops/layer_controls.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "layerops/layer_resize.h"
#include "layerops/layer_tokens.h"
#include "layerops/layers_panel_state.h"
#include "layers/floater_cursor.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_kinds.h"
#include "picture/undo_neighbour.h"
#include "picture/undo_records.h"
#include "platform/core/registered.h"
#include "platform/services/app_services.h"
#include "resources/alerts.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "script/builtin_vocabulary.h"
#include "layerops/layerops.h"

namespace Zantiq::Orvella::LayerOps {

namespace {

// The token numbers are taken from the script line rows, so the lines written here and the
// handlers below cannot drift apart.
constexpr short kOpacityToken = kFloatwinOpacityScriptLine.token;
constexpr short kOpacityOperation = 212;
constexpr short kFeatherToken = kFloatwinFeatherScriptLine.token;
constexpr short kLineWidthToken = kFloatwinLinewidthScriptLine.token;
constexpr short kShapeFillToken = kShapeFillScriptLine.token;
// Feathers and widths are 16.16 fixed point, with 65536 to the pixel: 50 * 65536 = 3276800 stands
// for 50.0 pixels.
constexpr int kMaxFeather = 50 * 65536;
constexpr int kMaxLineWidth = 100 * 65536;
// Alerts: a feather needs path selections; no room for the undo step.
constexpr short kFeatherNeedsPathsAlert = 348;
constexpr short kNoUndoAlert = 249;
constexpr int kFullOpacity = 65535;
// The tool selector's number of the transform tool.
constexpr int kTransformTool = 3;

// The selected items `as` accepts, a group standing for its members, each
// once, in walk order.
template <class Item, class As> std::vector<Item*> SelectedTargets(Picture::canvas* c, As as) {
    // `as` returns null for an item it does not accept. The search through `out` keeps out a
    // second copy when a layer is reached both by itself and through its group; without it the
    // layer would get two undo records or be changed twice.
    std::vector<Item*> out;
    const auto take = [&out, &as](Picture::cruiser* item) {
        if (Item* t = as(item); t && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    };
    Layers::for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* item) {
        if (item->kind == Picture::kCruiserGroup)
            Layers::for_all_floaters_in_group(static_cast<Picture::cruiser_group*>(item), take);
        else
            take(item);
    });
    return out;
}

// The layers an opacity reaches; text and shapes keep theirs.
std::vector<Picture::layer*> OpacityTargets(Picture::canvas* c) {
    // Text items and shapes drop out here if they are not Picture::layer objects, since the cast
    // then gives null.
    return SelectedTargets<Picture::layer>(c, [](Picture::cruiser* item) { return dynamic_cast<Picture::layer*>(item); });
}

// Both directions exchange the layer's opacity with the kept one.
void ReplayLayerOpacity(Picture::undo_change& r, Picture::undo_replay&) {
    // The record's object is only known by its base type, so the cast is checked; a record that
    // does not point to a layer is skipped.
    auto* l = dynamic_cast<Picture::layer*>(r.object);
    if (l == nullptr) return;
    // The swap makes one function serve undo and redo: after each run the record holds the value
    // just replaced. `dh` is signed, so 65535 is kept as -1 and the cast to uint16_t brings back
    // 65535.
    const uint16_t now = l->opacity;
    l->opacity = uint16_t(r.dh);
    r.dh = int16_t(now);
    if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) {
        Registered<Picture::ISelections>::get().inval_floating_selection(c, l, nullptr);
        c->changes = true;
        // The control follows only when the current layer was the one changed. show_opacity does
        // not apply the value, so a replay does not open another undo step.
        if (c->selected_cruiser == l) Controls().show_opacity(l->opacity);
    }
}

// `value` is a by-value copy, so its address is good for the length of the call; the 4 is its size
// in bytes and has to match the int32_t field of FixedControlLine.
void PutFixed(session_channel* channel, short token, int value) { put_token(channel, token, 0, &value, 4, 2); }

// The selected shapes a line width reaches (a group's shapes too).
std::vector<Picture::shape*> ShapeTargets(Picture::canvas* c) {
    // The kind is tested before the static_cast, because the cast itself checks nothing; other
    // items give null and are left out.
    return SelectedTargets<Picture::shape>(
        c, [](Picture::cruiser* item) { return item->kind == Picture::kCruiserShape ? static_cast<Picture::shape*>(item) : nullptr; });
}

// The three value tokens: "NAME V" with V a number from 0 to `max` (16.16),
// refused outside it in the line and in a stored token; the script list
// shows nothing of them.
struct FixedControlLine {
    int32_t value = 0;
};
Script::TokenDescriptor<FixedControlLine> FixedControlDescriptor(short token, const char* name, int max) {
    Script::TokenDescriptor<FixedControlLine> d{
        token,
        name,
        {{"", &FixedControlLine::value, {0, max / 65536.0}, {0, double(max)}, "%10.5f", {}, false, true, true}}};
    d.unlisted = true;
    return d;
}

} // namespace

// The object listens to its three value sources, which the user interface can write. It does not
// listen to mSelected and mTrimmable, which reset() fills in as results.
LayerControls::LayerControls(bool named)
    : mOpacity(named ? "layer-opacity" : "", kFullOpacity, false),
      mFeather(named ? "layer-feather" : "", 0, false),
      mLineWidth(named ? "shape-line-width" : "", 0, false),
      mSelected(named ? "layer-selected" : "", false, false),
      mTrimmable(named ? "layer-trimmable" : "", false, false) {
    mOpacity.registerForChangeNotifications(this, false);
    mFeather.registerForChangeNotifications(this, false);
    mLineWidth.registerForChangeNotifications(this, false);
}

// The sources hold a plain pointer to this listener, so it is taken off each of them before the
// members are destroyed.
LayerControls::~LayerControls() {
    mOpacity.unregisterForChangeNotifications(this);
    mFeather.unregisterForChangeNotifications(this);
    mLineWidth.unregisterForChangeNotifications(this);
}

namespace {

// Writes a value the program shows; the listener applies nothing meanwhile.
bool Show(DataBinding::DataSource<int>& source, int value, bool& showing) {
    // An equal value returns early and sends no notification. Otherwise `showing` refers to
    // mShowing and stays set around setValue, so that onSourceChanged, called from inside it,
    // returns at once instead of applying the value as a user edit.
    if (source.getValue() == value) return false;
    showing = true;
    source.setValue(value, nullptr);
    showing = false;
    return true;
}

} // namespace

bool LayerControls::show_opacity(int value) { return Show(mOpacity, value, mShowing); }
bool LayerControls::show_feather(int value) { return Show(mFeather, value, mShowing); }
bool LayerControls::show_line_width(int value) { return Show(mLineWidth, value, mShowing); }

// Brings all controls in line with the main canvas's current layer. With no canvas or no layer
// `current` is null, and each step below has to cope with that: the controls are disabled, the
// opacity shows 65535, and the feather and line width show 0.
void LayerControls::reset() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Picture::cruiser* current = c ? c->selected_cruiser : nullptr;
    const bool enabled = current != nullptr && current->kind != Picture::kCruiserText &&
                         Layers::FloaterTools::get().current_tool() != kTransformTool;
    const bool wet = current != nullptr && (current->kind == Picture::kCruiserWaterColor || current->kind == Picture::kCruiserLiquidInk);
    for (int i = 0; i < 5; ++i) {
        // Index 0 is preserve transparency, the one control a wet layer turns off by itself. For a
        // watercolour layer with another tool than transform, entry 0 is false and the other four
        // are true. The state is kept so that control_enabled can answer later.
        mEnabled[i] = enabled && !(i == 0 && wet);
        _AppServices()->enable_disable_objects_in_updt_cat(mEnabled[i], kControlCategories[i], false);
    }
    mSelected.setValue(current != nullptr, nullptr);
    mTrimmable.setValue(can_trim(current), nullptr);
    auto* l = dynamic_cast<Picture::layer*>(current);
    show_opacity(l ? l->opacity : kFullOpacity);
    // A pixel layer shows its feather, a shape its line width.
    show_feather(l && current->kind != Picture::kCruiserGroup ? l->feather : 0);
    show_line_width(current && current->kind == Picture::kCruiserShape ? static_cast<Picture::shape*>(current)->stroke_width : 0);
}

// Collects the layers that really change, opens one undo step for them, then records and changes
// them one by one. When nothing changes the step is skipped, but the value is still shown and
// recorded.
bool LayerControls::apply_opacity(int value) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    // The accepted range reaches 65536, the 1.0 of a script line, while a layer holds at most
    // 65535. Without the second limit, 65536 cast to uint16_t would become 0 and a fully opaque
    // layer would turn invisible. The control and the recorded token keep 65536.
    value = std::clamp(value, 0, kFullOpacity + 1);
    const uint16_t stored = uint16_t(std::min(value, kFullOpacity));
    std::vector<Picture::layer*> changing;
    for (Picture::layer* l : OpacityTargets(c))
        if (l->opacity != stored) changing.push_back(l);
    if (!changing.empty()) {
        if (!init_operations_undo(kOpacityOperation, c)) return false;
        Picture::undo_stack_entry* entry = newest_undo_entry(c);
        if (entry == nullptr) return false;
        Picture::ISelections& selections = Registered<Picture::ISelections>::get();
        for (Picture::layer* l : changing) {
            auto* record = new (std::nothrow) Picture::undo_change{};
            if (record == nullptr) {
                // What was changed so far goes back with the entry.
                Picture::done_with_undo();
                Picture::undo(true);
                return false;
            }
            // The old opacity has to be kept before the layer is changed below, as the replay has
            // no other source for it.
            record->dh = int16_t(l->opacity);
            append_undo_change(entry, record, Picture::undo_change_type::layer_opacity, l);
            l->opacity = stored;
            selections.inval_floating_selection(c, l, nullptr);
        }
        Picture::done_with_undo();
        c->changes = true;
    }
    // After a user edit the source already holds this value and nothing happens; after a script
    // line this moves the control to it. A value that was out of range is replaced here by the
    // clamped one.
    show_opacity(value);
    rec_floating_opacity(value);
    return true;
}

// Works on the current layer alone, not on the whole selection, and only when it is an image
// layer. All checks come before the undo step, so a refusal leaves the layer as it was.
bool LayerControls::apply_feather(int value) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    auto* l = c ? dynamic_cast<Picture::layer*>(c->selected_cruiser) : nullptr;
    if (l == nullptr || l->kind != Picture::kCruiserImage) return false;
    value = std::clamp(value, 0, kMaxFeather);
    // The feather belongs to path selections; a pixel selection has none.
    const auto refuse = [this, l](short alert) {
        (void)stop_alert(alert);
        // The user interface has already written the refused value into the source, so the control
        // must be set back to what the layer really has.
        show_feather(l->feather);
        return false;
    };
    if (l->has_mask_selection || !l->has_path_selection) return refuse(kFeatherNeedsPathsAlert);
    if (!init_other_undo(c, Picture::undo_op::layer_feather, kFeatherToken, false))
        return refuse(kNoUndoAlert);
    Picture::undo_stack_entry* entry = newest_undo_entry(c);
    if (entry == nullptr) return refuse(kNoUndoAlert);
    // The entry itself keeps the layer and its old feather, with no separate change record. Both
    // must be stored before refeather, which overwrites l->feather.
    entry->predecessor = l;
    entry->saved_int = l->feather;
    refeather(l, value);
    Picture::done_with_undo();
    show_feather(value);
    PutFixed(nullptr, kFeatherToken, value);
    return true;
}

// Does the change without undo, script token or control update, so undo can use it as well as
// apply_feather, which adds those steps around it. The value is taken as it is: clamping is the
// caller's task.
void LayerControls::refeather(Picture::picture* p, int value) {
    if (p == nullptr) return;
    p->feather = value;
    LayerPaths::get().feather_path_selections(p, value);
    if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) {
        Registered<Picture::ISelections>::get().inval_floating_selection(c, p, nullptr);
        c->changes = true;
    }
}

namespace {

// Changes the selected shapes that `differs` picks with `change`, in one
// shape-attribute undo step (none when no shape changes); false when the
// step could not be opened (nothing changes then).
template <class Differs, class Change>
bool ChangeSelectedShapes(Picture::canvas* c, short code, Differs&& differs, Change&& change) {
    // The changing shapes are gathered first, so the undo step is opened only when there is
    // something to put in it.
    std::vector<Picture::shape*> changing;
    for (Picture::shape* s : ShapeTargets(c))
        if (differs(s)) changing.push_back(s);
    // Nothing to change counts as success: the callers go on to show and record the value even
    // when no shape is selected.
    if (changing.empty()) return true;
    if (!init_other_undo(c, Picture::undo_op::shape_attributes, code, false) ||
        newest_undo_entry(c) == nullptr)
        return false;
    Picture::ISelections& selections = Registered<Picture::ISelections>::get();
    for (Picture::shape* s : changing) {
        // The order matters. The old attributes are kept for undo and the old area is invalidated
        // before the change; then the bounds are computed anew and the new area is invalidated.
        // With a single invalidation, a shape going from a 10 pixel outline to none could leave
        // the old outline on screen, or a growing one could be cut off.
        add_shape_attr_swap(s);
        selections.inval_floating_selection(c, s, nullptr);
        change(s);
        Registered<Picture::IShapes>::get().shape_bounds(s);
        selections.inval_floating_selection(c, s, nullptr);
    }
    Picture::done_with_undo();
    c->changes = true;
    return true;
}

void SetFlag(uint32_t& flags, uint32_t flag, bool on) {
    if (on)
        flags |= flag;
    else
        flags &= ~flag;
}

} // namespace

// Clamps the width to 0 to 6553600 (100.0 pixels), changes the shapes that have another width,
// then shows and records it.
bool LayerControls::apply_line_width(int value) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    value = std::clamp(value, 0, kMaxLineWidth);
    if (!ChangeSelectedShapes(
            c, kLineWidthToken, [value](Picture::shape* s) { return s->stroke_width != value; },
            [value](Picture::shape* s) {
                s->stroke_width = value;
                // The stroke flag follows the width: 0 clears it, so the shape has no outline, and
                // a width such as 131072 (2.0 pixels) sets it.
                SetFlag(s->flags, Picture::kCruiserHasStroke, value > 0);
            }))
        return false;
    show_line_width(value);
    PutFixed(nullptr, kLineWidthToken, value);
    return true;
}

bool apply_shape_fill(bool on) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // Unlike the line width, the fill needs a current layer; without one nothing is recorded
    // either.
    if (c == nullptr || c->selected_cruiser == nullptr) return false;
    if (!ChangeSelectedShapes(
            c, kShapeFillToken, [on](Picture::shape* s) { return ((s->flags & Picture::kCruiserHasFill) != 0) != on; },
            [on](Picture::shape* s) { SetFlag(s->flags, Picture::kCruiserHasFill, on); }))
        return false;
    // The token carries a 2-byte number, matching the int16_t field of ShapeFillLine, so the bool
    // is widened before its address is passed.
    const int16_t value = on ? 1 : 0;
    put_token(nullptr, kShapeFillToken, 0, &value, 2, 1);
    Registered<Picture::IUndoServices>::get().menu_update();
    return true;
}

namespace {

struct ShapeFillLine {
    int16_t is_on = 0;
};

// The switch is 0 or 1; any other value is refused, not clamped.
const Script::TokenDescriptor<ShapeFillLine> kShapeFillLine{
    kShapeFillToken, "shape_fill", {{"is_on", &ShapeFillLine::is_on, {0, 1}, {0, 1}, "%d", {}, false, true}}, false,
    nullptr,         Script::LengthCheck::kNone, true};

} // namespace

bool proc_shape_fill(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(
        kShapeFillLine, [](const ShapeFillLine& l) { return apply_shape_fill(l.is_on != 0); }, request, channel,
        header, text);
}

void LayerControls::onSourceChanged(const DataBinding::IDataSource* source) {
    // Values written through Show end here. This also stops the circle in which an apply function
    // shows its result, or a refused feather is set back, and the source notifies this listener
    // again.
    if (mShowing) return;
    if (source == &mFeather)
        apply_feather(mFeather.getValue());
    else if (source == &mLineWidth)
        apply_line_width(mLineWidth.getValue());
    else
        apply_opacity(mOpacity.getValue());
}

void LayerControls::follow_layers(DataBinding::IDataSource* layers) {
    // A watch made again leaves the source the old one listened to.
    mLayersWatch = std::make_unique<LayersWatch>(*this);
    // With a null source the new watch is registered nowhere, so the controls follow no layer list
    // until the next call.
    if (layers) layers->registerForChangeNotifications(mLayersWatch.get(), false);
}

bool LayerControls::control_enabled(short category) const {
    // Reads the states kept by the last reset(); before the first one each control counts as
    // disabled.
    for (int i = 0; i < 5; ++i)
        if (kControlCategories[i] == category) return mEnabled[i];
    return false;
}

LayerControls& Controls() { return LayersPanelOfProgram().controls.get(); }

void register_layer_control_records() {
    // Ties the change type that apply_opacity appends to the function that replays it, so this
    // must run before an opacity step is undone.
    Picture::undo_record_kinds().set(Picture::undo_change_type::layer_opacity, {"layer opacity", ReplayLayerOpacity});
}

void rec_floating_opacity(int value) { PutFixed(nullptr, kOpacityToken, value); }

bool proc_floatwin_opacity(short request, session_channel* channel, token_header* header, char** text, bool) {
    // Built once, on the first call. The limit is 65536 rather than 65535, so that a line with 1.0
    // is accepted; apply_opacity then stores it as 65535.
    static const auto line = FixedControlDescriptor(kOpacityToken, "floating_opacity", kFullOpacity + 1);
    return Script::HandleToken(line, [](const FixedControlLine& l) {
        // A value the control already shows changes nothing and is not
        // written again.
        return l.value == Controls().opacity() || Controls().apply_opacity(l.value);
    }, request, channel, header, text);
}

bool proc_floatwin_feather(short request, session_channel* channel, token_header* header, char** text, bool) {
    // A value outside 0 to 50.0 is refused by the descriptor, so the clamp in apply_feather
    // matters for values from the user interface.
    static const auto line = FixedControlDescriptor(kFeatherToken, "floating_feather", kMaxFeather);
    return Script::HandleToken(line, [](const FixedControlLine& l) { return Controls().apply_feather(l.value); },
                               request, channel, header, text);
}

bool proc_floatwin_linewidth(short request, session_channel* channel, token_header* header, char** text, bool) {
    static const auto line = FixedControlDescriptor(kLineWidthToken, "shape_linewidth", kMaxLineWidth);
    return Script::HandleToken(line, [](const FixedControlLine& l) { return Controls().apply_line_width(l.value); },
                               request, channel, header, text);
}

} // namespace Zantiq::Orvella::LayerOps
