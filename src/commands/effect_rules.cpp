// The update functions of the effect, object, fill, alignment and plug-in
// layer items.
#include "commands/effect_rules.h"

#include "brush/engine/engine_context.h"
#include "commands/menu_categories.h"
#include "commands/menu_update_rules.h"
#include "picture/canvas.h"
#include "picture/clone_reference.h"

namespace Picture = Zantiq::Orvella::Picture;

using Zantiq::Orvella::Commands::categories_pass;
using Zantiq::Orvella::Commands::generic_with;
using Zantiq::Orvella::Commands::MenuFacts;

namespace {

// A current document that is not a clone reference.
bool effectOnPlainDocument(CMDUpdateParams& p) {
    if (!CMDGenericUpdate(p)) return false;
    const Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    return doc != nullptr && !Picture::IsCloneReferenceCanvas(*doc);
}

bool watercolourOnCurrentDocument() {
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    // Without a document this reads false, so a caller that negates it needs its own test that one
    // is open.
    return doc != nullptr && MenuFacts::get().WatercolourWorksOn(doc);
}

} // namespace

// Every effect works on a document: the category tests alone would offer
// them with none open (an unlocked current layer reads true then).
bool CMDEffectType1Update(CMDUpdateParams& p) {
    return generic_with(p, {.need = {2, 3}, .exclude = {16, 178}, .clear = {32, 24, 174}});
}
bool CMDEffectType4Update(CMDUpdateParams& p) {
    return generic_with(p, {.need = {2, 3}, .exclude = {16, 178}, .clear = {32, 24}});
}
bool CMDEffectNonFPUUpdate(CMDUpdateParams& p) {
    return generic_with(p, {.need = {2, 3}, .exclude = {16, 178}, .clear = {32, 24, 174}});
}
bool CMDMazeUpdate(CMDUpdateParams& p) {
    // Category 20 reads 1 for a selection whose reported kind flag is unset, 0 when it is set and
    // 2 with no selection.
    return generic_with(p, {.need = {2, 3}, .exclude = {16, 178}, .clear = {32, 24, 20}});
}
bool CMDPlaceElementsUpdate(CMDUpdateParams& p) {
    // Category 75 reads 1 when the chosen brush's dab type is 8 or more.
    return generic_with(p, {.need = {2, 3}, .exclude = {16, 178}, .clear = {32, 24, 75}});
}
bool CMDMakeMosaicTessellationUpdate(CMDUpdateParams& p) {
    return effectOnPlainDocument(p) && categories_pass({.need = {2}});
}
bool CMDCreateDropShadowUpdate(CMDUpdateParams& p) {
    // Category 31 reads 1 only with a current layer; 28 marks an image layer inside an image-kind
    // group, 29 an image layer with children and 38 a text layer.
    return generic_with(p, {.need = {3, 31}, .exclude = {16, 28, 29, 38, 178}}) && !watercolourOnCurrentDocument();
}
// Unlike the type 1 and type 4 rules, this names neither 24 nor 174, so the kind of the active
// channel plays no part.
bool CMDFillUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 3}, .exclude = {16, 178}, .clear = {32}}); }
bool CMDAlignUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {16}}); }

bool CMDUpdatePlugin(CMDUpdateParams& p) {
    // Category 32 reads 0 without a group, 1 with one and 2 with no current layer. Comparing with
    // 1 lets both 0 and 2 through, so a missing current layer does not block here.
    return generic_with(p, {.need = {2}}) && get_update_cat_value(32) != 1 && MenuFacts::get().LayersUIEnabled();
}
bool CMDUpdatePluginBaseData(CMDUpdateParams& p) {
    return generic_with(p, {.need = {3, 26, 2}, .exclude = {16}}) && get_update_cat_value(32) != 1 &&
           MenuFacts::get().LayersUIEnabled() && !watercolourOnCurrentDocument();
}
