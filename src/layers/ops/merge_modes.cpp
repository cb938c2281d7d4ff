// The composite method keys and their text forms, and the layer lists that
// follow the current layer and change it.
#include "layers/ops/merge_modes.h"

#include <cstring>
#include <iterator>
#include <string>

#include "layers/ops/layer_operation.h"
#include "picture/canvas.h"
#include "picture/neighbours.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_names.h"
#include "platform/prefvalues/qzv_pref_holder.h"
#include "script/session.h"

namespace {

// Translates composite and depth methods between their keys and text forms, for the preference
// conversions, and links two selection lists to the current layer. follow copies the layer's
// methods into the lists; methodChosen and depthChosen carry a pick the other way. Both open an
// undo entry before they write to the layer, then refresh the display and record the change for
// scripts. mFollowing separates the two directions: while it is set, selection changes are not
// taken as picks.
constexpr const wchar_t* kDepthTexts[] = {L"dalg_ignore", L"dalg_add", L"dalg_subtract", L"dalg_replace"};

constexpr short kCompositeUndo = 20, kCompositeUndoName = 2;
// Each list has two codes: the parameter goes to the script record, the category to the
// dispatcher. The method list uses 74 and 187, the depth list 128 and 186.
constexpr short kMethodParameter = 74, kDepthParameter = 128;
constexpr short kMethodCategory = 187, kDepthCategory = 186;

} // namespace

namespace Zantiq::Orvella::LayerOperations {

std::wstring merge_mode_text(int key) {
    // The range is tested before the cast to short, where 65539 would turn into 3. A key in range
    // without a text takes the same fallback as one outside it, because strlen below needs a
    // string.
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
        // Narrowing 0x161 to a char would leave 0x61, a plain letter a, and an embedded null would
        // cut c_str short, so either could match a wrong method.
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
    // The position in the table is the key, so reordering it would change what a layer's
    // depth_method means: dalg_subtract is 2. The match is exact, and a text not found gives 0,
    // the same as dalg_ignore.
    for (int key = 0; key < int(std::size(kDepthTexts)); ++key)
        if (text == kDepthTexts[key]) return key;
    return 0;
}

} // namespace Zantiq::Orvella::LayerOperations

namespace QzvPref::Detail {

using Umbral::DepthCombine;
using Umbral::MergeModes::LayerCombine;
namespace Ops = Zantiq::Orvella::LayerOperations;

std::wstring ConversionPolicy<LayerCombine>::ToString(const ObjectHolder& holder) const {
    return Ops::merge_mode_text(holder.Get<LayerCombine>());
}
// Does not report an unknown text: the holder then gets the method with key 0.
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

namespace Zantiq::Orvella::LayerOperations {

namespace {

// The current layer when its methods may change: image, plug-in, watercolour
// and liquid-ink layers.
layer* MethodLayer(canvas* c) {
    // Null covers no canvas, no current layer and a kind outside the four; follow then clears both
    // lists and the pick handlers stop.
    cruiser* current = c ? c->selected_cruiser : nullptr;
    if (current == nullptr) return nullptr;
    const int16_t kind = current->kind;
    if (kind != kCruiserImage && kind != kCruiserPlugin && kind != kCruiserWaterColor && kind != kCruiserLiquidInk)
        return nullptr;
    return dynamic_cast<layer*>(current);
}

// One undo entry keeps both former methods of the layer.
bool OpenCompositeUndo(canvas* c, layer* l) {
    if (!init_other_undo(c, kCompositeUndo, kCompositeUndoName, false)) return false;
    undo_stack_entry* entry = newest_undo_entry(c);
    if (entry == nullptr) return false;
    entry->predecessor = l;
    // Its name code is shared with painting: the entry names itself.
    name_undo_after_item(entry, "UndoPaste|Composite_Method");
    // These read the layer as it is now, so the entry must be opened before the new method is
    // written. Both are saved though a pick changes one, so the same entry serves either list.
    entry->saved_value = l->composite_method;
    entry->saved_value2 = l->depth_method;
    return true;
}

void Changed(canvas* c, layer* l, short category, short value) {
    Neighbour<ISelections>::get().inval_floating_selection(c, l, nullptr);
    c->changes = true;
    c->Invalidate();
    IUndoServices& services = Neighbour<IUndoServices>::get();
    services.update_short_dispatcher(category, value, false);
    services.invalidate_navigator();
    services.thumbnails_dirty(c);
}

} // namespace

MergeModeLists::MergeModeLists()
    : mMethods("layer-merge-modes", Umbral::MergeModes::LayerCombine(0), false),
      mDepths("layer-depth-merge-modes", Umbral::DepthCombine(0), false) {
    mMethods.registerForChangeNotifications(&mMethodWatch, false);
    mDepths.registerForChangeNotifications(&mDepthWatch, false);
    OrvellaLayersDataSource()->registerForChangeNotifications(&mLayersWatch, false);
}

// The watches leave whatever sources still list them as they go.
MergeModeLists::~MergeModeLists() = default;

void MergeModeLists::follow(canvas* c) {
    // Raised around the selection calls, so that a pick handler they set off returns at once and
    // merely changing layers adds no undo entry or script record.
    mFollowing = true;
    if (layer* l = MethodLayer(c)) {
        mMethods.setSelectedKey(Umbral::MergeModes::LayerCombine(l->composite_method));
        mDepths.setSelectedKey(Umbral::DepthCombine(l->depth_method));
    } else {
        mMethods.setSelectedIndex(DataBinding::NoSelection);
        mDepths.setSelectedIndex(DataBinding::NoSelection);
    }
    mFollowing = false;
}

void MergeModeLists::layersChanged() {
    if (!mFollowing) follow(canvas::GetCanvasMainBuffer());
}

void MergeModeLists::methodChosen() {
    if (mFollowing) return;
    canvas* c = canvas::GetCanvasMainBuffer();
    layer* l = MethodLayer(c);
    const unsigned long index = mMethods.getSelectedIndex();
    if (l == nullptr || index == DataBinding::NoSelection) return;
    const int key = index < mMethods.count() ? int(mMethods.getKeyAtIndex(index)) : 0;
    // The comparison comes first because OpenCompositeUndo already adds an entry: picking the
    // current method leaves no empty undo step.
    if (l->composite_method == key || !OpenCompositeUndo(c, l)) return;
    l->composite_method = int16_t(key);
    Changed(c, l, kMethodCategory, short(key));
    rec_short_parameter_change(kMethodParameter, short(key));
}

// The depth list's index is the method: its file lists the four in key order.
void MergeModeLists::depthChosen() {
    if (mFollowing) return;
    canvas* c = canvas::GetCanvasMainBuffer();
    layer* l = MethodLayer(c);
    const unsigned long index = mDepths.getSelectedIndex();
    // Only 0 to 3 are methods: index 2 stores 2, dalg_subtract. The key is not asked for, so the
    // list's rows must keep this order.
    if (l == nullptr || index == DataBinding::NoSelection || index > 3) return;
    const int depth = int(index);
    if (l->depth_method == depth || !OpenCompositeUndo(c, l)) return;
    l->depth_method = int16_t(depth);
    Changed(c, l, kDepthCategory, short(depth));
    rec_short_parameter_change(kDepthParameter, short(depth));
}

} // namespace Zantiq::Orvella::LayerOperations
