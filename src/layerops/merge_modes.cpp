// The composite method keys and their text forms, and the layer lists that
// follow the current layer and change it.
#include "layerops/merge_modes.h"

#include <cstring>
#include <iterator>
#include <string>

#include "layerops/layer_operation.h"
#include "picture/canvas.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_names.h"
#include "picture/undo_neighbour.h"
#include "platform/prefvalues/qzv_pref_holder.h"
#include "script/builtin_vocabulary.h"
#include "script/playback.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace {

constexpr const wchar_t* kDepthTexts[] = {L"dalg_ignore", L"dalg_add", L"dalg_subtract", L"dalg_replace"};

constexpr short kCompositeUndoName = 2;
constexpr short kMethodParameter = kCompositingMethodScriptLine.parameter,
                kDepthParameter = kDepthCompositingMethodScriptLine.parameter;
constexpr short kMethodCategory = 187, kDepthCategory = 186;

} // namespace

namespace Zantiq::Orvella::LayerOps {

std::wstring merge_mode_text(int key) {
    const char* text = key >= 0 && key <= Umbral::MergeModes::kLastLayerCombine
                           ? Umbral::MergeModes::LayerCombineText(short(key))
                           : nullptr;
    if (text == nullptr) text = Umbral::MergeModes::LayerCombineText(Umbral::MergeModes::alg_opacity);
    return std::wstring(text, text + std::strlen(text));
}

int merge_mode_key(const std::wstring& text) {
    // The text forms are plain ASCII; anything else names no method.
    std::string narrow;
    for (wchar_t ch : text) {
        if (ch <= 0 || ch > 127) return 0;
        narrow.push_back(char(ch));
    }
    Umbral::MergeModes::LayerCombine method = Umbral::MergeModes::alg_opacity;
    return Umbral::MergeModes::LayerCombineFromText(narrow.c_str(), method) ? int(method) : 0;
}

std::wstring depth_mode_text(int key) {
    return key >= 0 && key < int(std::size(kDepthTexts)) ? kDepthTexts[key] : kDepthTexts[0];
}

int depth_mode_key(const std::wstring& text) {
    for (int key = 0; key < int(std::size(kDepthTexts)); ++key)
        if (text == kDepthTexts[key]) return key;
    return 0;
}

} // namespace Zantiq::Orvella::LayerOps

namespace QzvPref::Detail {

using Umbral::DepthCombine;
using Umbral::MergeModes::LayerCombine;
namespace Ops = Zantiq::Orvella::LayerOps;

std::wstring ConversionPolicy<LayerCombine>::ToString(const ObjectHolder& holder) const {
    return Ops::merge_mode_text(holder.Get<LayerCombine>());
}
ObjectHolder ConversionPolicy<LayerCombine>::FromString(const std::wstring& text) const {
    return ObjectHolder(LayerCombine(Ops::merge_mode_key(text)));
}
IConversionPolicy* ConversionPolicy<LayerCombine>::Clone() const { return new ConversionPolicy<LayerCombine>(); }

std::wstring ConversionPolicy<DepthCombine>::ToString(const ObjectHolder& holder) const {
    return Ops::depth_mode_text(holder.Get<DepthCombine>());
}
ObjectHolder ConversionPolicy<DepthCombine>::FromString(const std::wstring& text) const {
    return ObjectHolder(DepthCombine(Ops::depth_mode_key(text)));
}
IConversionPolicy* ConversionPolicy<DepthCombine>::Clone() const { return new ConversionPolicy<DepthCombine>(); }

} // namespace QzvPref::Detail

namespace Zantiq::Orvella::LayerOps {

namespace {

// The current layer when its methods may change: image, plug-in, watercolour
// and liquid-ink layers.
Picture::layer* MethodLayer(Picture::canvas* c) {
    Picture::cruiser* current = c ? c->selected_cruiser : nullptr;
    if (current == nullptr) return nullptr;
    const int16_t kind = current->kind;
    if (kind != Picture::kCruiserImage && kind != Picture::kCruiserPlugin && kind != Picture::kCruiserWaterColor && kind != Picture::kCruiserLiquidInk)
        return nullptr;
    return dynamic_cast<Picture::layer*>(current);
}

// One undo entry keeps both former methods of the layer.
bool OpenCompositeUndo(Picture::canvas* c, Picture::layer* l) {
    if (!init_other_undo(c, Picture::undo_op::composite_methods, kCompositeUndoName, false)) return false;
    Picture::undo_stack_entry* entry = newest_undo_entry(c);
    if (entry == nullptr) return false;
    entry->predecessor = l;
    // Its name code is shared with painting: the entry names itself.
    name_undo_after_item(entry, "UndoPaste|Composite_Method");
    entry->saved_value = l->composite_method;
    entry->saved_value2 = l->depth_method;
    return true;
}

void Changed(Picture::canvas* c, Picture::layer* l, short category, short value) {
    Registered<Picture::ISelections>::get().inval_floating_selection(c, l, nullptr);
    c->changes = true;
    c->Invalidate();
    Picture::IUndoServices& services = Registered<Picture::IUndoServices>::get();
    services.update_short_dispatcher(category, value, false);
    services.invalidate_navigator();
    services.thumbnails_dirty(c);
}

// Gives the current layer another composite method (or depth method) as one
// undoable change; false when there is no such layer or nothing changes.
bool SetMethod(Picture::canvas* c, int key) {
    Picture::layer* l = MethodLayer(c);
    if (l == nullptr || !Umbral::MergeModes::IsLayerCombine(short(key)) || l->composite_method == key ||
        !OpenCompositeUndo(c, l))
        return false;
    l->composite_method = int16_t(key);
    Changed(c, l, kMethodCategory, short(key));
    return true;
}
bool SetDepth(Picture::canvas* c, int depth) {
    Picture::layer* l = MethodLayer(c);
    if (l == nullptr || depth < 0 || depth > 3 || l->depth_method == depth || !OpenCompositeUndo(c, l)) return false;
    l->depth_method = int16_t(depth);
    Changed(c, l, kDepthCategory, short(depth));
    return true;
}

// The script lines "compositing_method N" and "depth_compositing_method N":
// a number of the method's range, stored as a 16-bit parameter; playback
// sets the current layer's method and records the line again with the value
// the layer has. A line's number outside the range, or a composite method's
// number that names no method, is refused as out of range.
struct MethodValue {
    int16_t value = 0;
};

// Scripts before version 5 number the composite methods from 1 (0 stays 0).
bool NumberedFromOne(short version) {
    return version < 5;
}

// Whether a line's number names a composite method, numbered as the script
// being read numbers them.
bool NamesMethod(int32_t value) {
    const bool fromOne = NumberedFromOne(script_reader().script_version);
    return Umbral::MergeModes::IsLayerCombine(short(fromOne && value > 0 ? value - 1 : value));
}

Script::TokenDescriptor<MethodValue> MethodDescriptor(short parameter, const char* keyword, short maximum,
                                                      short listId, short listMaximum, bool (*names)(int32_t)) {
    Script::TokenField<MethodValue> field{"", &MethodValue::value, {0, double(maximum)}, Script::kAnyValue, "%d",
                                          Script::ShortValue(listId, 0, listMaximum)};
    field.refuses_outside = true;
    field.valid = names;
    return Script::ShortParameterLine<MethodValue>(parameter, keyword, {field});
}

bool MethodLine(const Script::TokenDescriptor<MethodValue>& line, short request, session_channel* channel,
                token_header* header, char** text, short parameter) {
    if (request != kRequestReplay) return Script::HandleToken(line, nullptr, request, channel, header, text);
    MethodValue m;
    if (!Script::ReadToken(line, channel, header, m)) return false;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    const playback_state* state = text ? reinterpret_cast<const playback_state*>(*text) : nullptr;
    const bool fromOne = parameter == kMethodParameter && state && NumberedFromOne(state->script_version);
    if (parameter == kMethodParameter) {
        if (fromOne && m.value > 0) --m.value;
        SetMethod(c, m.value);
    } else {
        SetDepth(c, m.value);
    }
    // Recorded once, with the value the layer has now, numbered as the
    // played script numbers it: a recording holds that script's version
    // line before it.
    if (Picture::layer* l = MethodLayer(c))
        rec_short_parameter_change(parameter, parameter == kMethodParameter
                                                  ? short(l->composite_method + (fromOne ? 1 : 0))
                                                  : l->depth_method);
    return true;
}

bool proc_compositing_method(short r, session_channel* c, token_header* h, char** t, bool) {
    static const auto line = MethodDescriptor(kMethodParameter, "compositing_method", 26, 522, 25, NamesMethod);
    return MethodLine(line, r, c, h, t, kMethodParameter);
}
bool proc_depth_compositing_method(short r, session_channel* c, token_header* h, char** t, bool) {
    static const auto line = MethodDescriptor(kDepthParameter, "depth_compositing_method", 4, 523, 3, nullptr);
    return MethodLine(line, r, c, h, t, kDepthParameter);
}

} // namespace

void attach_merge_mode_handlers() {
    attach_script_handler("proc_compositing_method", proc_compositing_method);
    attach_script_handler("proc_depth_compositing_method", proc_depth_compositing_method);
}

MergeModeLists::MergeModeLists()
    : mMethods("layer-merge-modes", Umbral::MergeModes::LayerCombine(0), false),
      mDepths("layer-depth-merge-modes", Umbral::DepthCombine(0), false) {
    mMethods.registerForChangeNotifications(&mMethodWatch, false);
    mDepths.registerForChangeNotifications(&mDepthWatch, false);
    OrvellaLayersDataSource()->registerForChangeNotifications(&mLayersWatch, false);
}

// The watches leave whatever sources still list them as they go.
MergeModeLists::~MergeModeLists() = default;

void MergeModeLists::follow(Picture::canvas* c) {
    mFollowing = true;
    if (Picture::layer* l = MethodLayer(c)) {
        mMethods.setSelectedKey(Umbral::MergeModes::LayerCombine(l->composite_method));
        mDepths.setSelectedKey(Umbral::DepthCombine(l->depth_method));
    } else {
        mMethods.setSelectedIndex(DataBinding::NoSelection);
        mDepths.setSelectedIndex(DataBinding::NoSelection);
    }
    mFollowing = false;
}

void MergeModeLists::layersChanged() {
    if (!mFollowing) follow(Picture::canvas::GetCanvasMainBuffer());
}

void MergeModeLists::methodChosen() {
    if (mFollowing) return;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Picture::layer* l = MethodLayer(c);
    const unsigned long index = mMethods.getSelectedIndex();
    if (l == nullptr || index == DataBinding::NoSelection) return;
    const int key = index < mMethods.count() ? int(mMethods.getKeyAtIndex(index)) : 0;
    if (SetMethod(c, key)) rec_short_parameter_change(kMethodParameter, short(key));
}

// The depth list's index is the method: its file lists the four in key order.
void MergeModeLists::depthChosen() {
    if (mFollowing) return;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Picture::layer* l = MethodLayer(c);
    const unsigned long index = mDepths.getSelectedIndex();
    if (l == nullptr || index == DataBinding::NoSelection || index > 3) return;
    const int depth = int(index);
    if (SetDepth(c, depth)) rec_short_parameter_change(kDepthParameter, short(depth));
}

} // namespace Zantiq::Orvella::LayerOps
