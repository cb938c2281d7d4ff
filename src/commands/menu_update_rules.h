// Update functions of the menu items: each applies the generic rule, then
// tests menu update categories (requires: not 0; excludes: exactly 0; clear:
// 0 or 2) and reports enabled, and for some items a caption or a check state.
// Also the memory of the last two effects that the Last Effect items replay.
#pragma once

#include "commands/command_table.h"

#include <initializer_list>
#include <string>

namespace Zantiq::Orvella::Commands {

// The tests of one rule on menu update categories.
struct CategoryTests {
    std::initializer_list<short> need{};    // value not 0
    std::initializer_list<short> exclude{}; // value 0
    std::initializer_list<short> clear{};   // value 0 or 2
};
bool categories_pass(const CategoryTests& tests);
// The generic rule, then the tests.
bool generic_with(CMDUpdateParams& params, const CategoryTests& tests);

// The last two effects run; empty until one runs or a replay item is asked
// about (then filled from the string table's defaults).
class EffectMemory {
public:
    static EffectMemory& instance();
    void record(const char* guid);
    std::string& last() { return mLast; }
    std::string& secondLast() { return mSecondLast; }
    void reset() { mLast.clear(), mSecondLast.clear(); }

private:
    std::string mLast, mSecondLast;
};

} // namespace Zantiq::Orvella::Commands

void set_last_effect(const char* guid);
bool do_last_effect(const CMDParams& params);
bool do_second_last_effect(const CMDParams& params);
void CMDLastEffect(const CMDParams& params);
void CMD2ndLastEffect(const CMDParams& params);
bool CMDLastEffectUpdate(CMDUpdateParams& params);
bool CMD2ndLastEffectUpdate(CMDUpdateParams& params);

// ---- edit, file, canvas and movie items
bool CMDCutUpdate(CMDUpdateParams&);
bool CMDCopyUpdate(CMDUpdateParams&);
bool CMDPasteUpdate(CMDUpdateParams&);
bool CMDPasteInNewImageUpdate(CMDUpdateParams&);
bool CMDClearUpdate(CMDUpdateParams&);
bool CMDFadeUpdate(CMDUpdateParams&);
bool CMDClipboardUpdate(CMDUpdateParams&);
bool CMDSaveUpdate(CMDUpdateParams&);
bool CMDSaveAsUpdate(CMDUpdateParams&);
bool CMDIterativeSaveUpdate(CMDUpdateParams&);
bool CMDRevertUpdate(CMDUpdateParams&);
bool CMDGetInfoUpdate(CMDUpdateParams&);
bool CMDCloningUpdate(CMDUpdateParams&);
bool CMDNoDocDemo(CMDUpdateParams&);
bool CMDClearCanvasUpdate(CMDUpdateParams&);
bool CMDNoDocumentTransformUpdate(CMDUpdateParams&);
bool CMDResizeUpdate(CMDUpdateParams&);
bool CMDCanvasSizeUpdate(CMDUpdateParams&);
bool CMDClearImpastoUpdate(CMDUpdateParams&);
bool CMDTracingPaperUpdate(CMDUpdateParams&);
bool CMDColorManagementColorProofingToggleUpdate(CMDUpdateParams&);
bool CMDResetRotateDocumentUpdate(CMDUpdateParams&);
bool CMDNotACloneReferenceUpdate(CMDUpdateParams&);
bool CMDContextFillCloneUpdate(CMDUpdateParams&);
bool CMDPageRemoveUpdate(CMDUpdateParams&);
bool CMDNoMovieUpdate(CMDUpdateParams&);
bool CMDMovieOnionSkinningUpdate(CMDUpdateParams&);
bool CMDToggleClearNewFramesUpdate(CMDUpdateParams&);
bool CMDApplyBrushStrokeToMovieUpdate(CMDUpdateParams&);

// ---- selection items
// Invert and None: a selection is present.
bool CMDSelectionUpdate(CMDUpdateParams&);
// Reselect: a document whose removed selection can come back.
bool CMDReselectUpdate(CMDUpdateParams&);
// Float: a selection to lift, not while transforming, and not from a
// watercolour or liquid-ink layer.
bool CMDFloatUpdate(CMDUpdateParams&);
// Show/Hide Marquee: a document; the caption names what the item will do
// ("Hide Marquee" while the marquee shows).
bool CMDToggleSelectionMarqueeUpdate(CMDUpdateParams&);

// ---- layer, layer-mask and channel items
bool canDeleteCurrentLayer();
bool CMDDeleteLayerUpdate(CMDUpdateParams&);
bool CMDDropUpdate(CMDUpdateParams&);
bool CMDDropAllFloatersUpdate(CMDUpdateParams&);
bool CMDCollapseUpdate(CMDUpdateParams&);
bool CMDGroupFloatersUpdate(CMDUpdateParams&);
bool CMDUngroupFloatersUpdate(CMDUpdateParams&);
bool CMDFloaterUpdate(CMDUpdateParams&);
bool CMDFloaterNoOpenGroupUpdate(CMDUpdateParams&);
bool CMDMoveFloaterUpdate(CMDUpdateParams&);
bool CMDSelectALLUpdate(CMDUpdateParams&);
bool CMDFloaterAttributesUpdate(CMDUpdateParams&);
bool CMDToggleFloaterLockUpdate(CMDUpdateParams&);
bool CMDToggleLayerMarqueeUpdate(CMDUpdateParams&);
bool CMDConvertToDefaultLayerUpdate(CMDUpdateParams&);
bool CMDConvertTextToShapesUpdate(CMDUpdateParams&);
// Show/Hide Shape Marquee: a document with selected shapes; the caption
// names what the item will do ("Hide Shape Marquee" while it shows).
bool CMDToggleShapeMarqueeUpdate(CMDUpdateParams&);
// Convert To Selection: a closed shape among the selected layers.
bool CMDConvertShapesToSelectionUpdate(CMDUpdateParams&);
bool CMDPluginFloaterOptionsUpdate(CMDUpdateParams&);
bool CMDRevertToOriginalUpdate(CMDUpdateParams&);
bool CMDInvokeCurrentPluginFloaterUpdate(CMDUpdateParams&);
bool CMDCommitPluginFloaterUpdate(CMDUpdateParams&);
bool CMDWetWaterColorLayerUpdate(CMDUpdateParams&);
bool CMDDryWaterColorLayerUpdate(CMDUpdateParams&);
bool CMDDiffuseDigitalWaterColorUpdate(CMDUpdateParams&);
bool CMDDryCanvasUpdate(CMDUpdateParams&);
bool CMDSelectGroupContentUpdate(CMDUpdateParams&);
bool CMDSelectLayerContentUpdate(CMDUpdateParams&);
bool CMDNewFloaterLayerMaskUpdate(CMDUpdateParams&);
bool CMDNewFloaterLayerMaskFromTransUpdate(CMDUpdateParams&);
bool CMDFloaterLayerMaskEnableUpdate(CMDUpdateParams&);
bool CMDLayerMaskOperationsUpdate(CMDUpdateParams&);
bool CMDClearMaskUpdate(CMDUpdateParams&);
bool CMDMaskUpdate(CMDUpdateParams&);
bool CMDDeleteMaskUpdate(CMDUpdateParams&);
bool CMDMaskAttributesUpdate(CMDUpdateParams&);
