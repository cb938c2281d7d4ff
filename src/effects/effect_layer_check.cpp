/*
 * Decides, before an effect starts, whether it may run on the canvas, and may change the canvas on
 * the way by committing a layer. The tests are ordered and the first match settles the answer: no
 * canvas, then the current mask, then the selected layer. The local helpers come in at the last
 * step, where they word the question, ask it and commit.
 */
#include "effects/effect_layer_check.h"

#include "canvasedit/edit_shared.h"
#include "canvasedit/flip_operations.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "picture/selections_neighbour.h"
#include "platform/core/registered.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"

#include <string>

namespace Zantiq::Orvella::Effects {

namespace {

std::wstring Text(const wchar_t* group, const wchar_t* key) {
    bool found = false;
    std::wstring text = Platform::String::Table::instance()->getString(group, key, found);
    // A missing string reads as its marked key: the caller's own words then.
    return found ? text : std::wstring();
}

// A kind without a case of its own is named as text, so a further kind let through by
// check_effect_layer needs a case here.
const wchar_t* KindKey(const Picture::cruiser* item) {
    if (CanvasEdit::is_reference_layer(item)) return L"KindReference";
    switch (item->kind) {
    case Picture::kCruiserShape: return L"KindShape";
    case Picture::kCruiserPlugin: return L"KindDynamic";
    case Picture::kCruiserWaterColor: return L"KindWatercolour";
    case Picture::kCruiserLiquidInk: return L"KindLiquidInk";
    default: return L"KindText";
    }
}

// Asks whether to commit the layer, naming its kind; commits on yes.
bool OfferCommit(Picture::cruiser* item) {
    std::wstring question = Text(L"Effects", L"CommitQuestion");
    if (question.empty()) question = L"The ^0 is turned into an image layer before the effect works on it. Commit it?";
    // Must come before the alert: the layer's name set here fills the ^0 in the question.
    _ParamText(TKvoStringUTF8(Text(L"Flip", KindKey(item))), TKvoStringUTF8(), TKvoStringUTF8(), TKvoStringUTF8());
    if (caution_alert(1, 0, TKvoStringUTF8(question), 1) != 1) return false;
    return CanvasEdit::commit_for_flip(item);
}

} // namespace

bool check_effect_layer(Picture::canvas* c) {
    if (c == nullptr) return true;
    // Sets the canvas's effect rectangle as the effect will use it.
    (void)Registered<Picture::ISelections>::get().is_selection_effect(c);
    const mask_entry* entry = c->current_mask;
    // The mask is the target here, so the selected layer's kind, even a group, no longer matters.
    if (entry != nullptr && entry->type >= mask_channel && entry->type <= mask_layer_mask) return true;
    Picture::cruiser* item = c->selected_cruiser;
    if (item == nullptr) return true;
    if (item->kind == Picture::kCruiserGroup) return false;
    // The range test leans on the order of the enumerators: a kind placed between shape and text
    // is offered for commit too.
    if ((item->kind >= Picture::kCruiserShape && item->kind <= Picture::kCruiserText) || CanvasEdit::is_reference_layer(item))
        return OfferCommit(item);
    return true;
}

} // namespace Zantiq::Orvella::Effects
