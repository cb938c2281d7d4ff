// The update functions of the selection, shape and transform items.
#include "commands/selection_shape_rules.h"

#include "commands/menu_categories.h"
#include "commands/menu_update_rules.h"
#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "tools/tool_selector.h"

namespace Picture = Zantiq::Orvella::Picture;

using Zantiq::Orvella::Commands::generic_with;
using Zantiq::Orvella::Commands::MenuFacts;

namespace {

constexpr int kTransformTool = 3;

// The generic rule, then the category reads exactly 1.
bool genericExactly(CMDUpdateParams& p, short category) {
    return CMDGenericUpdate(p) && get_update_cat_value(category) == 1;
}

} // namespace

// ---- selections

bool CMDSaveSelectionUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 15}}); }
bool CMDFeatherUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {15}, .exclude = {178}}); }
bool CMDConvertSelectiontoShapeUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {15}, .exclude = {178}}); }
// Transform Selection traces a pixel selection into path selections: it
// waits for one that is not traced yet (an undone trace leaves its mask
// hidden, and it can be traced again).
bool CMDConvertSelectiontoPathUpdate(CMDUpdateParams& p) {
    if (!generic_with(p, {.need = {115}})) return false;
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    return doc != nullptr && doc->has_mask_selection &&
           (doc->frisket_queue.next == nullptr || emptyqueue(&doc->frisket_queue));
}
bool CMDLayerViaCopyCutSelectionUpdate(CMDUpdateParams& p) {
    return generic_with(p, {.need = {3, 22}, .exclude = {178}});
}
// Stroke Selection and the Modify items work on a pixel selection as on path
// selections, so they do not wait for path selections shown in drawing mode
// (category 19): the Modify items' area adds whether there is something to
// modify.
bool CMDStrokeSelectionUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {3, 22}, .exclude = {178}}); }
bool CMDSelectionOperationUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2}, .exclude = {178}}); }

// ---- shapes

bool CMDJoinEndpointsUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {48}}); }
bool CMDAveragePointsUpdate(CMDUpdateParams& p) { return genericExactly(p, 49); }
bool CMDBlendUpdate(CMDUpdateParams& p) { return genericExactly(p, 50); }
bool CMDMakeCompoundUpdate(CMDUpdateParams& p) { return genericExactly(p, 51); }
bool CMDReleaseCompoundUpdate(CMDUpdateParams& p) { return genericExactly(p, 52); }
bool CMDConvertToFloaterUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 45, 46, 4}}); }
bool CMDDuplicateShapeUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 45, 46}}); }

bool CMDShapeDesignUpdate(CMDUpdateParams& p) {
    if (!generic_with(p, {.need = {2}})) return false;
    const Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    Picture::cruiser* layer = doc ? doc->selected_cruiser : nullptr;
    if (layer == nullptr) return false;
    return layer->kind == Picture::kCruiserShape || MenuFacts::get().GroupOfAllShapes(layer);
}

// ---- transformations

bool CMDRotateScaleUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 4, 33}, .clear = {24}}); }

bool CMDFreeTransformUpdate(CMDUpdateParams& p) {
    if (!CMDGenericUpdate(p)) return false;
    if (Zantiq::Orvella::Tools::g_Tool().number() == kTransformTool) return false;
    return CMDRotateScaleUpdate(p);
}

bool CMDDistortUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 4, 33, 46}, .clear = {24}}); }
bool CMDFlipUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 4, 33}, .exclude = {178}}); }
bool CMDTransformationUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 180}}); }
bool CMDResetTransformationLociUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 181}}); }
bool CMDReferenceUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 36}}); }
bool CMDCreateReferenceUpdate(CMDUpdateParams& p) {
    return generic_with(p, {.need = {3, 31}, .exclude = {16, 36}, .clear = {32, 45, 37, 38}}) &&
           MenuFacts::get().LayersUIEnabled();
}
