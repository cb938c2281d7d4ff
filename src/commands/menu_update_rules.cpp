// The update functions of the edit, file, canvas, movie, layer, layer-mask
// and channel items, and the effect memory of the Last Effect items.
#include "commands/menu_update_rules.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "commands/menu_categories.h"
#include "commands/menu_item_texts.h"
#include "commands/menu_refresh.h"
#include "commands/ui_item_strings.h"
#include "picture/canvas.h"
#include "picture/clone_reference.h"
#include "picture/cruiser.h"
#include "platform/strings/string_table.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;

namespace Zantiq::Orvella::Commands {

// An empty list passes, so default-constructed tests accept everything. The lists disagree about
// the value 2: need takes it, exclude refuses it and clear takes it. With category 16 at 2, Cut is
// refused; with category 27 at 2 it is not.
bool categories_pass(const CategoryTests& tests) {
    for (short c : tests.need)
        if (get_update_cat_value(c) == 0) return false;
    for (short c : tests.exclude)
        if (get_update_cat_value(c) != 0) return false;
    // Refuses the value 1 alone, so a category belongs here rather than in exclude when 2 must not
    // block the item.
    for (short c : tests.clear)
        if (get_update_cat_value(c) == 1) return false;
    return true;
}

// The generic rule comes first because it works on params; if it refuses, no category is read.
bool generic_with(CMDUpdateParams& params, const CategoryTests& tests) {
    return CMDGenericUpdate(params) && categories_pass(tests);
}

EffectMemory& EffectMemory::instance() {
    static EffectMemory memory;
    return memory;
}

// Compares text, not pointers, and drops a repeat of the latest effect so that the two slots stay
// different effects. Recording A, B, B, A ends with A as last and B as second last. The old last
// must move down before it is overwritten.
void EffectMemory::record(const char* guid) {
    if (!guid || mLast == guid) return;
    mSecondLast = mLast;
    mLast = guid;
}

} // namespace Zantiq::Orvella::Commands

using namespace Zantiq::Orvella::Commands;

namespace {

bool layersUI() { return MenuFacts::get().LayersUIEnabled(); }

Picture::canvas* ruleDocument() { return Picture::canvas::GetCanvasMainBuffer(); }

// Null means either no document or a document without a selected layer; a caller that must tell
// them apart has to ask ruleDocument() itself.
Picture::cruiser* ruleLayer() {
    Picture::canvas* doc = ruleDocument();
    return doc ? doc->selected_cruiser : nullptr;
}

// Lossy on purpose of type: a character from 0x80 up becomes one '?', so a key survives intact if
// it is plain ASCII.
std::string narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) s += c < 0x80 ? char(c) : '?';
    return s;
}

// The replay item shows the remembered effect: its caption, its key and its
// own enabled state.
bool replayUpdate(CMDUpdateParams& params, std::string& remembered, const wchar_t* defaultKey) {
    // A refusal here leaves the remembered name, the caption and the shortcut as they were.
    if (!CMDGenericUpdate(params)) return false;
    // remembered refers to the string inside EffectMemory, so the default is stored there:
    // do_last_effect() will then run it, and the next record() moves it to the second-last slot.
    // If the table yields an empty text, the lookup is repeated at the next update.
    if (remembered.empty())
        remembered = narrow(Zantiq::Orvella::Platform::String::Table::instance()->getString(L"NTS_General", defaultKey));
    std::wstring caption;
    // The caption is fetched into a local so that a failed lookup leaves params.caption alone. The
    // item then counts as enabled without the command being checked.
    if (!GetUIItemString(remembered, caption)) return true;
    // A remembered name the table does not know (a string table without the
    // default) would replay into "no such command": the item is disabled.
    const bool enabled = hasEntry(remembered, false) && is_command_enabled(remembered, "", params.brush);
    // Caption and shortcut are filled in even when the item turns out disabled, so a greyed item
    // still names its effect.
    params.caption = caption;
    if (params.wantsShortcut) params.shortcutKey = CommandHost().ItemShortcut(remembered);
    return enabled;
}

} // namespace

void set_last_effect(const char* guid) { EffectMemory::instance().record(guid); }

// Returns false both for an empty memory and for a command that reports failure. The name is
// copied because last() returns a reference, and a record() made while the command runs would
// change the string in use. The string-table default is not fetched here; the update functions do
// that.
bool do_last_effect(const CMDParams& params) {
    const std::string guid = EffectMemory::instance().last();
    return !guid.empty() && execute_command(guid, params);
}

bool do_second_last_effect(const CMDParams& params) {
    const std::string guid = EffectMemory::instance().secondLast();
    return !guid.empty() && execute_command(guid, params);
}

void CMDLastEffect(const CMDParams& params) { do_last_effect(params); }
void CMD2ndLastEffect(const CMDParams& params) { do_second_last_effect(params); }

bool CMDLastEffectUpdate(CMDUpdateParams& params) {
    return replayUpdate(params, EffectMemory::instance().last(), L"LastEffect");
}

bool CMD2ndLastEffectUpdate(CMDUpdateParams& params) {
    return replayUpdate(params, EffectMemory::instance().secondLast(), L"SecondLastEffect");
}

// ---- edit, file, canvas and movie items

bool CMDCutUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {26}, .exclude = {16, 178}, .clear = {27}}); }
// Differs from Cut by not testing category 27: at 1 that category blocks Cut and leaves Copy
// available.
bool CMDCopyUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {26}, .exclude = {16, 178}}); }
bool CMDPasteUpdate(CMDUpdateParams& p) {
    return generic_with(p, {.need = {2, 77}, .exclude = {178}}) && update_paste();
}
// Tests neither category 2 nor 178, so unlike Paste it can be enabled while category 2 is 0.
bool CMDPasteInNewImageUpdate(CMDUpdateParams& p) {
    return generic_with(p, {.need = {77}}) && update_paste_in_new_image();
}
// Category 36 blocks at any nonzero value, whereas 27, 45, 37 and 38 block at 1 and let 2 through.
bool CMDClearUpdate(CMDUpdateParams& p) {
    return generic_with(p, {.need = {26}, .exclude = {16, 36, 178}, .clear = {27, 45, 37, 38}});
}
bool CMDFadeUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 98, 99}, .exclude = {178}}); }
bool CMDClipboardUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {77}}); }
bool CMDSaveUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {6}, .exclude = {184}}); }

// Category 184 does not block this item as it does Save; it switches the caption to the
// Export_Clone text instead.
bool CMDSaveAsUpdate(CMDUpdateParams& p) {
    const bool enabled = generic_with(p, {.need = {2}});
    // The caption follows the document also while the item is blocked.
    GetUIItemString(get_update_cat_value(184) != 0 ? "MenuFile|Export_Clone" : "MenuFile|Save_As", p.caption);
    return enabled;
}

// Save's category tests, with the extra condition that DoingFrameStack() is false.
bool CMDIterativeSaveUpdate(CMDUpdateParams& p) {
    return CMDGenericUpdate(p) && !MenuFacts::get().DoingFrameStack() &&
           categories_pass({.need = {6}, .exclude = {184}});
}
bool CMDRevertUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {6, 9}}); }
bool CMDGetInfoUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2}, .clear = {7}}); }
bool CMDCloningUpdate(CMDUpdateParams& p) { return generic_with(p, {.exclude = {184}}); }
bool CMDNoDocDemo(CMDUpdateParams& p) { return generic_with(p, {.need = {2}}); }
bool CMDClearCanvasUpdate(CMDUpdateParams& p) { return generic_with(p, {.exclude = {178}}); }
bool CMDNoDocumentTransformUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2}, .exclude = {178}}); }
// Category 7 in clear blocks at 1 but not at 2. The movie rules below need it nonzero, so at 1
// they can pass while this one refuses, and at 2 both can pass.
bool CMDResizeUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2}, .exclude = {178}, .clear = {7}}); }
bool CMDCanvasSizeUpdate(CMDUpdateParams& p) { return CMDResizeUpdate(p); }
bool CMDClearImpastoUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 81}}); }

// Has a side effect beyond the item: the clone source panel's tracing paper setting is brought in
// line with the usable result. When the generic rule refuses, the panel keeps its earlier setting.
// Check state 1 means on and 2 off, so category 84 at 1 with unusable tracing paper still reads 2.
bool CMDTracingPaperUpdate(CMDUpdateParams& p) {
    if (!CMDGenericUpdate(p)) return false;
    const bool shown = get_update_cat_value(2) == 0 || get_update_cat_value(84) == 1;
    const bool usable = ruleDocument() && MenuFacts::get().TracingPaperUsable();
    Picture::CloneSourcePanel::get().setTracingPaperEnabled(usable);
    p.checkState = shown && usable ? 1 : 2;
    return usable;
}

bool CMDColorManagementColorProofingToggleUpdate(CMDUpdateParams& p) {
    if (!CMDGenericUpdate(p)) return false;
    p.checkState = 2;
    return ruleDocument() != nullptr;
}

// The pointer is tested besides category 2 because rotation is read through it.
bool CMDResetRotateDocumentUpdate(CMDUpdateParams& p) {
    return generic_with(p, {.need = {2}}) && ruleDocument() && ruleDocument()->rotation != 0;
}

// A missing document also gives false, so the negated test does not turn "no document" into
// "enabled".
bool CMDNotACloneReferenceUpdate(CMDUpdateParams& p) {
    return CMDGenericUpdate(p) && ruleDocument() && !IsCloneReferenceCanvas(*ruleDocument());
}

bool CMDContextFillCloneUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2}}); }

// Pages belong to sketchbooks; without one there is no page to remove.
bool CMDPageRemoveUpdate(CMDUpdateParams& p) {
    // Called for what it does to the parameters; its verdict is dropped.
    CMDGenericUpdate(p);
    return false;
}

bool CMDNoMovieUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 7}, .exclude = {12}}); }

bool CMDMovieOnionSkinningUpdate(CMDUpdateParams& p) {
    // Onion skinning belongs to movies, which have no onion skin here: the
    // check state reads off, also in the modal menu state.
    p.checkState = 2;
    return CMDNoMovieUpdate(p);
}

// The check state is set before the category tests, so a disabled item still shows it. Category
// 113 at 1 gives 1 and at 0 gives 2, while the value 2 leaves the state as it was.
bool CMDToggleClearNewFramesUpdate(CMDUpdateParams& p) {
    if (!CMDGenericUpdate(p)) return false;
    const short value = get_update_cat_value(113);
    if (value != 2) p.checkState = value == 1 ? 1 : 2;
    return categories_pass({.need = {2, 7}, .exclude = {12}});
}

bool CMDApplyBrushStrokeToMovieUpdate(CMDUpdateParams& p) {
    return generic_with(p, {.need = {2, 82, 7}, .exclude = {12}});
}

// ---- layer, layer-mask and channel items

bool canDeleteCurrentLayer() { return categories_pass({.need = {31, 116, 4}}); }
// Shares its category test with canDeleteCurrentLayer(), so code asking that function gets the
// menu's answer apart from the generic rule.
bool CMDDeleteLayerUpdate(CMDUpdateParams& p) { return CMDGenericUpdate(p) && canDeleteCurrentLayer(); }
bool CMDDropUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {31, 116, 4}, .exclude = {178}}); }
bool CMDDropAllFloatersUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 30, 5}, .exclude = {178}}); }
bool CMDCollapseUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {31, 114, 4, 176}}); }
bool CMDGroupFloatersUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {31, 116, 4}, .exclude = {28, 178}}); }
bool CMDUngroupFloatersUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {31, 116, 32, 4}}); }

// The panel kind is asked for after the categories pass; kind 9 is the one refused.
bool CMDFloaterUpdate(CMDUpdateParams& p) {
    return generic_with(p, {.need = {31}, .exclude = {178}}) &&
           MenuFacts::get().LayersPanelKind(ruleLayer()) != 9;
}

// Narrows the floater rule when category 32 is above 0: category 116 then decides. With 32 at 1
// and 116 at 0 the item is disabled; with both at 0 the base answer stands.
bool CMDFloaterNoOpenGroupUpdate(CMDUpdateParams& p) {
    const bool base = CMDFloaterUpdate(p);
    if (base && get_update_cat_value(32) > 0) return get_update_cat_value(116) != 0;
    return base;
}

bool CMDMoveFloaterUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {31, 4}}) && layersUI(); }
bool CMDSelectALLUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 30}, .exclude = {178}}) && layersUI(); }
bool CMDFloaterAttributesUpdate(CMDUpdateParams& p) {
    return generic_with(p, {.need = {31, 3}, .exclude = {16}}) && layersUI();
}

// The caption is refreshed even if layersUI() is false, but not when the category test fails.
bool CMDToggleFloaterLockUpdate(CMDUpdateParams& p) {
    if (!generic_with(p, {.need = {31}})) return false;
    const bool enabled = layersUI();
    if (!ruleDocument()) p.caption = general_string(L"Lock");
    else reset_lock_unlock_floater(p.caption);
    return enabled;
}

bool CMDToggleLayerMarqueeUpdate(CMDUpdateParams& p) {
    if (!generic_with(p, {.need = {31}})) return false;
    reset_show_hide_flt_marquee(p.caption);
    return true;
}

// Unlike the layer marquee item above, this one refreshes its caption while disabled too.
bool CMDToggleShapeMarqueeUpdate(CMDUpdateParams& p) {
    const bool enabled = generic_with(p, {.need = {2, 45}});
    reset_show_hide_shape_marquee(p.caption);
    return enabled;
}
bool CMDConvertShapesToSelectionUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {47}}); }

bool CMDConvertToDefaultLayerUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 3, 39}, .exclude = {16}}); }
bool CMDConvertTextToShapesUpdate(CMDUpdateParams& p) {
    return generic_with(p, {.need = {2, 3, 38}, .exclude = {16}, .clear = {105}});
}
bool CMDPluginFloaterOptionsUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 31, 42}}); }
bool CMDRevertToOriginalUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 31, 76, 37, 40}}); }
bool CMDInvokeCurrentPluginFloaterUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {3, 76, 12, 41, 32}}); }
bool CMDCommitPluginFloaterUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {3, 76, 31, 37}}); }

bool CMDWetWaterColorLayerUpdate(CMDUpdateParams& p) {
    if (!generic_with(p, {.need = {2, 3, 78}, .exclude = {16}})) return false;
    // A lattice watercolour brush wets its layer as it paints; without a
    // brush handed nothing excludes the item.
    if (p.brush == nullptr) return true;
    // Pen types 25 to 30 inclusive disable the item; 24 and 31 do not.
    const int penType = p.brush->definition().pen_type;
    return penType < 25 || penType > 30;
}

// Same categories as the wet item without its brush test, so a brush of pen type 25 to 30 does not
// disable drying.
bool CMDDryWaterColorLayerUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 3, 78}, .exclude = {16}}); }
bool CMDDiffuseDigitalWaterColorUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 79}}); }
bool CMDDryCanvasUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 79}}); }
bool CMDSelectionUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {15}}); }
bool CMDReselectUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 21}}); }

// With no selected layer the item stays enabled; the null test must come first because the kind is
// read through the pointer.
bool CMDFloatUpdate(CMDUpdateParams& p) {
    if (!generic_with(p, {.need = {22}, .exclude = {178}})) return false;
    const Picture::canvas* doc = ruleDocument();
    const Picture::cruiser* layer = doc ? doc->selected_cruiser : nullptr;
    constexpr int16_t kWatercolourLayer = 4, kLiquidInkLayer = 5;
    return layer == nullptr || (layer->kind != kWatercolourLayer && layer->kind != kLiquidInkLayer);
}

bool CMDToggleSelectionMarqueeUpdate(CMDUpdateParams& p) {
    const bool enabled = generic_with(p, {.need = {2}});
    // Without a document the item offers to show the marquee.
    const Picture::canvas* doc = ruleDocument();
    const bool shown = doc != nullptr && doc->marquee_state != 0;
    p.caption = general_string(shown ? L"Hide Marquee" : L"Show Marquee");
    return enabled;
}

// Category 32 separates this item from the next: nonzero is needed here and refused there, so one
// value cannot enable both.
bool CMDSelectGroupContentUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {31, 32, 4}, .exclude = {178}}); }
bool CMDSelectLayerContentUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {31, 4}, .exclude = {32, 178}}); }
bool CMDNewFloaterLayerMaskUpdate(CMDUpdateParams& p) { return generic_with(p, {.exclude = {170}}) && layersUI(); }
bool CMDNewFloaterLayerMaskFromTransUpdate(CMDUpdateParams& p) {
    return generic_with(p, {.exclude = {171}}) && layersUI();
}

// Without a selected layer the caption is left alone. With one it is refreshed even if the item
// ends up disabled, which happens when category 172 is nonzero.
bool CMDFloaterLayerMaskEnableUpdate(CMDUpdateParams& p) {
    if (!CMDGenericUpdate(p)) return false;
    const short hasNoMask = get_update_cat_value(172);
    if (!ruleLayer()) return false;
    reset_enable_disable_layer_mask(p.caption, nullptr);
    return hasNoMask == 0;
}

bool CMDLayerMaskOperationsUpdate(CMDUpdateParams& p) { return generic_with(p, {.exclude = {172}}); }
bool CMDClearMaskUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 24}}); }
bool CMDMaskUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 24}}); }
// Category 25 at 1 blocks deletion although Clear, which does not test it, stays available.
bool CMDDeleteMaskUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 24}, .clear = {25}}); }
bool CMDMaskAttributesUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 23, 24}, .clear = {25}}); }
