// The values of the menu update categories, read from the current document,
// its current layer and the current tool, and the facts the areas above this
// library register (the chosen brush's among them, from the area that owns
// it).
#include "commands/menu_categories.h"

#include "brush/engine/engine_context.h"
#include "brush/media/digital_wet.h"
#include "picture/canvas.h"
#include "picture/clone_reference.h"
#include "picture/cruiser.h"
#include "picture/picture.h"
#include "picture/undo_entry.h"
#include "script/auto_playback.h"
#include "script/recorded_stroke.h"
#include "script/recording.h"
#include "tools/tool_selector.h"
#include "utility/queues.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Commands {
namespace {

short flag(bool b) { return b ? 1 : 0; }

bool listFilled(Utility::queue* q) {
    // A null list, or one whose next pointer is not set, counts as empty before emptyqueue looks
    // at it.
    return q && q->next && !emptyqueue(q);
}

// A plug-in layer's own flags (built on a layer, canvas size held, ...),
// which are not the layer flags every layer has.
uint32_t pluginFlags(const Picture::cruiser* item) {
    // The cast gives null for a null item as well as for another kind of layer, so both read as no
    // flags.
    const auto* p = dynamic_cast<const Picture::cruiser_plugin*>(item);
    return p != nullptr ? p->plugin_flags : 0;
}

// Whether a layer is a plug-in layer of an installed kind.
bool hasPluginKind(const Picture::cruiser* item) {
    const auto* p = dynamic_cast<const Picture::cruiser_plugin*>(item);
    return p != nullptr && item->kind == Picture::kCruiserPlugin && p->plugin_instance != nullptr;
}

// The state the selection-dependent categories share, worked out once per
// question.
struct SelectionState {
    Picture::canvas* doc = nullptr;
    Picture::cruiser* layer = nullptr;
    bool selection = false; // S
    // Means something only while selection is true; categories 17 and 20 test that first.
    bool kind = false;      // the flag the selection reports
    bool floating = false;  // F: the document has a current layer
    LayerSelectionFacts stats;

    bool singlePicture() const {
        return floating && stats.pictures == 1 && stats.groups == 0 && stats.shapes == 0 &&
               !stats.hasPlugins;
    }
    bool several() const {
        // One text layer and one picture make 2 and count as several. The selected count is a
        // second way to get there, for layers that the four sums leave out.
        return floating &&
               (stats.texts + stats.pictures + stats.shapes + stats.groups > 1 || stats.selected > 1);
    }
};

// Without a document the defaults are returned. The layer statistics are asked for only with a
// current layer, so readers of stats mostly test floating first.
SelectionState selectionState() {
    SelectionState s;
    s.doc = Picture::canvas::GetCanvasMainBuffer();
    if (!s.doc) return s;
    IMenuFacts& facts = MenuFacts::get();
    s.layer = s.doc->selected_cruiser;
    s.selection = facts.IsSelection(s.doc, &s.kind);
    s.floating = s.layer != nullptr;
    if (s.floating) s.stats = facts.SelectionStats(s.doc);
    return s;
}

const Picture::layer* imageLayer(const Picture::cruiser* c) {
    return c && c->kind == Picture::kCruiserImage ? dynamic_cast<const Picture::layer*>(c) : nullptr;
}

bool isReferenceLayer(const Picture::cruiser* c) {
    const Picture::layer* l = imageLayer(c);
    // The reference flag alone is not enough: the mode must be above 0 too.
    return l && l->is_reference && l->reference_mode > 0;
}

// The newest committed undo entry can be faded: an entry that saved the
// pixels of the canvas or of an image layer, with no layer of wet or dynamic
// media current.
short fadeValue(Picture::canvas* doc) {
    // The answer 2 means there is nothing to judge (no document or an empty undo stack), while the
    // tests below answer 0 for an entry that exists but cannot be faded.
    if (!doc || !listFilled(doc->get_undo_stack())) return 2;
    Picture::undo_stack_entry* entry = doc->get_latest_commited_undo();
    if (!entry || !entry->target || entry->op != Picture::undo_op::pixels || entry->mask_mode) return 0;
    // The target must be the canvas itself or an image layer. The cast gives null for other
    // targets, and imageLayer accepts null.
    if (entry->target != doc && !imageLayer(dynamic_cast<const Picture::cruiser*>(entry->target))) return 0;
    if (const Picture::cruiser* l = doc->selected_cruiser)
        if (l->kind == Picture::kCruiserPlugin || l->kind == Picture::kCruiserWaterColor || l->kind == Picture::kCruiserLiquidInk)
            return 0;
    return 1;
}

short collapseValue(Picture::canvas* doc) {
    if (!doc) return 2;
    IMenuFacts& facts = MenuFacts::get();
    // One watercolour layer, or one group that cannot be collapsed, decides the answer for the
    // whole selection. With no layers selected the loop finds no objection and the answer is 1.
    for (Picture::cruiser* c : doc->GetSelectedLayers()) {
        if (!c) continue;
        if (c->kind == Picture::kCruiserGroup && !facts.CollapsableGroup(c)) return 0;
        if (c->kind == Picture::kCruiserWaterColor) return 0;
    }
    return 1;
}

// The sense is reversed: 0 means that a mask can be made and 1 that it cannot. An image layer
// without a mask gives 0 in both forms. From transparency every other kind gives 1; otherwise only
// groups and plug-in layers do, so a text layer gives 0.
short newMaskValue(Picture::canvas* doc, bool fromTransparency) {
    const Picture::cruiser* l = doc ? doc->selected_cruiser : nullptr;
    if (!l || l->mask) return 1;
    if (l->kind == Picture::kCruiserImage) return 0;
    if (fromTransparency) return 1;
    return flag(l->kind == Picture::kCruiserGroup || l->kind == Picture::kCruiserPlugin);
}

// A negative wanted asks for any of the kinds 1 to 4. Active kind 4 therefore gives 1 for -1 and
// for 4, but 0 for 1. Without a document or a current mask the answer is 2.
short channelKindValue(Picture::canvas* doc, int wanted) {
    if (!doc || !doc->current_mask) return 2;
    const int kind = MenuFacts::get().ActiveChannelKind(doc);
    if (wanted < 0) return flag(kind >= 1 && kind <= 4);
    return flag(kind == wanted);
}

short layerKindValue(Picture::canvas* doc, int16_t kind) {
    // No document gives 2, but a document without a current layer gives 0.
    if (!doc) return 2;
    return flag(doc->selected_cruiser && doc->selected_cruiser->kind == kind);
}

int currentTool() { return Tools::g_Tool().number(); }

} // namespace
} // namespace Zantiq::Orvella::Commands

// Answers 1 for yes, 0 for no and, in many categories, 2 when the question does not apply; unknown
// numbers also give 2. The first switch handles the questions that need no selection state and
// returns from each of its cases. What is left passes a filter and reaches the last switch, which
// works on one SelectionState. Callers must know which categories give 0 instead of 2 without a
// document, since the two are not the same to a test such as "!= 1" or "== 0".
short get_update_cat_value(short category) {
    using namespace Zantiq::Orvella::Commands;
    IMenuFacts& facts = MenuFacts::get();
    Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    Picture::cruiser* current = doc ? doc->selected_cruiser : nullptr;
    switch (category) {
    case 0: case 11: case 95: case 177: return 1;
    case 1: case 12: case 13: case 14: case 169: return 0;
    case 2: return flag(doc != nullptr);
    // Reads 1 when there is no current layer or no document at all, so a rule that needs a
    // document has to ask category 2 as well.
    case 3: return flag(!(current && (current->flags & Picture::kCruiserLocked)));
    case 6: return doc ? flag(bool(doc->changes)) : 0;
    case 7: return doc ? flag(doc->frame_stack != nullptr || doc->is_frame_stack) : 2;
    case 8: return doc ? flag(doc->is_pattern) : 0;
    case 9: return doc ? flag(!doc->file_name.IsEmpty()) : 0;
    case 10: return doc ? flag(doc->impasto_enabled) : 0;
    case 18: return doc ? flag(doc->selection_visible) : 0;
    case 19:
        if (!doc) return 2;
        if (doc->frisket_draw_mode || doc->frisket_drawing) return flag(facts.RenderedFriskets(doc));
        return 0;
    case 21: return doc ? flag(facts.CanReselect(doc)) : 2;
    case 23: return doc ? flag(listFilled(&doc->user_masks) || listFilled(&doc->channels)) : 2;
    case 24: return channelKindValue(doc, -1);
    case 25: return channelKindValue(doc, 1);
    case 30: return doc ? flag(listFilled(&doc->children)) : 2;
    case 38: return layerKindValue(doc, Picture::kCruiserText);
    case 39:
        if (!doc) return 2;
        if (!current) return 0;
        // An ordinary image layer is the one kind that gives 0 here; an image layer in use as a
        // reference gives 1 like the other kinds.
        return flag(current->kind != Picture::kCruiserImage || isReferenceLayer(current));
    case 43: return flag(facts.LayerMarqueeShown());
    case 44: return flag(facts.DropStoresMask());
    case 47: return flag(facts.ConvertShapesLegal());
    case 48: return flag(facts.JoinLegal());
    case 49: return doc ? flag(facts.AverageLegal()) : 2;
    case 50: return doc ? flag(facts.BlendLegal()) : 2;
    case 51: return doc ? flag(facts.MakeCompoundLegal()) : 2;
    case 52: return doc ? flag(facts.ReleaseCompoundLegal()) : 2;
    case 53: return flag(facts.ShapeMarqueeShown());
    case 54: return flag(facts.ScriptCurrent());
    case 55: return flag(facts.ScriptCurrent() && facts.ScriptSelected());
    case 56: return flag(facts.ScriptClipboardFilled());
    case 57: return flag(script_recording().full_recording);
    case 63: return flag(facts.ColourDisplayStyle() == 0);
    case 64: return flag(facts.ColourDisplayStyle() == 1);
    case 65: return flag(facts.ColourDisplayStyle() == 2);
    case 67: return flag(facts.ColourSetLocked());
    case 69: return flag(!facts.DabNeedsRebuild());
    case 70: return flag(facts.BrushFacts().strokeType == 2);
    case 71: return flag(facts.BrushFacts().wet);
    case 72: return flag(facts.MethodsCategory() == 4 || facts.BrushFacts().cloneSample);
    case 73: return flag(facts.BrushFacts().dabType == 3);
    case 74: return flag(facts.PluginBrushHasOptions());
    case 75: return flag(facts.BrushFacts().dabType >= 8);
    case 76: return facts.PluginsEnabled() ? flag(facts.CurrentPluginLayer() != -1) : 2;
    // The value 2 stands for plug-ins being disabled, which keeps it apart from 0, no current
    // plug-in layer (-1).
    case 77: return flag(facts.ClipboardHasItem() || facts.ClipboardTextSize() > 0);
    case 78: return layerKindValue(doc, Picture::kCruiserWaterColor);
    case 79: {
        if (!doc) return 2;
        // The wet paint looked at is that of the current image layer; with another kind of layer,
        // or none, it is the canvas's own.
        Picture::picture* target = current && current->kind == Picture::kCruiserImage ? dynamic_cast<Picture::picture*>(current)
                                                                    : static_cast<Picture::picture*>(doc);
        if (!target || !target->digital_wet) return 0;
        // Reads 1 while something is still wet, the opposite sense of category 80, which reads 1
        // when the watercolour layer is dry.
        return flag(!target->digital_wet->AllDry());
    }
    case 80:
        if (!doc || !current || current->kind != Picture::kCruiserWaterColor) return 2;
        return flag(facts.WatercolourLayerDry(current));
    case 81: return doc ? flag(doc->impasto != nullptr) : 2;
    // Needs a recorded stroke and no recording in progress.
    case 82: return flag(!recorded_stroke().stroke_record && recorded_stroke().nstroke != 0);
    case 83: return flag(recorded_stroke().stroke_playback);
    case 84:
        if (!doc) return 2;
        return facts.TracingPaperUsable() ? flag(facts.TracingPaperOn()) : 0;
    case 85: return flag(doc && doc->ruler);
    // The ruler and guide categories, 85 to 90, read 0 without a document, not 2. The chained
    // tests keep a missing ruler or guides object from being dereferenced.
    case 86: return flag(doc && doc->ruler && doc->ruler->flag);
    case 87: return flag(doc && doc->ruler && doc->ruler->shown);
    case 88: return flag(doc && doc->guides);
    case 89: return flag(doc && doc->guides && doc->guides->flag2);
    case 90: return flag(doc && doc->guides && doc->guides->flag1);
    case 91: case 92: return doc ? flag(facts.GridShown()) : 0;
    case 93: return doc ? flag(facts.GridSnapping()) : 0;
    case 94: return flag(facts.FullScreen());
    case 96: return flag(facts.WeaveFlag());
    case 98: return doc ? flag(listFilled(doc->get_undo_stack())) : 2;
    case 99: return fadeValue(doc);
    case 100: return doc ? flag(listFilled(doc->get_redo_stack())) : 2;
    // Passed on as it comes, without flag(), so the registered facts decide its range.
    case 101: return facts.ReportRGBMode();
    case 102: return flag(facts.BrushFacts().cloneSample);
    case 103: return flag(recorded_stroke().use_stroke_data);
    // Asks the same as category 8, except that no document gives 2 here and 0 there.
    case 104: return doc ? flag(doc->is_pattern) : 2;
    case 105:
        if (!doc || !current || current->kind != Picture::kCruiserText) return 2;
        return flag(facts.TextLayerBlurred(current));
    case 113: return facts.DoingFrameStack() ? flag(facts.ClearNewFrames()) : 2;
    case 114: return collapseValue(doc);
    case 115:
        if (!doc) return 2;
        // Reads 0 only when a frisket is being drawn or shown and there are rendered path
        // selections; in other cases with a document it is 1.
        return flag(!((doc->frisket_draw_mode || doc->frisket_drawing) && facts.RenderedPathSelections(doc)));
    // The category number selects the mode: 118 - 117 is 1, so 118 reads 1 while the number mode
    // is 1.
    case 117: case 118: case 119: return flag(facts.InfoNumberMode() == category - 117);
    case 120: case 121: return flag(facts.InfoPreviewMode() == category - 120);
    case 167: return flag(facts.HSVMode());
    case 168: return flag(facts.ColourSetGridShown());
    case 170: return newMaskValue(doc, false);
    case 171: return newMaskValue(doc, true);
    case 172: return flag(!current || !current->mask);
    // Never reads 0: a missing mask, layer or document gives 2. Category 172 gives 1 in those
    // cases.
    case 173: return current && current->mask ? 1 : 2;
    case 174: return channelKindValue(doc, 4);
    case 176: {
        if (!doc) return 2;
        const int n = facts.CountSelectedLayers(doc);
        // A single selected layer counts only if the current layer is a group; two or more give 1
        // whatever they are, and none gives 0.
        if (n == 1) return flag(current && current->kind == Picture::kCruiserGroup);
        return flag(n > 1);
    }
    case 178: return flag(currentTool() == 3);
    case 179: return flag(currentTool() == 2);
    case 182: return flag(currentTool() == 35);
    case 183: return flag(currentTool() == 36);
    case 180: return flag(facts.TransformDirty());
    case 181: return flag(facts.TransformLociMoved());
    case 184: return flag(doc && IsCloneReferenceCanvas(*doc));
    default: break;
    }

    // The categories that ask about the selection and the selected layers.
    switch (category) {
    // This list keeps selectionState(), which asks the registered facts several questions, from
    // running for unknown numbers. A new category in the last switch must be added here too, or it
    // answers 2 before it gets there.
    case 4: case 5: case 15: case 16: case 17: case 20: case 22: case 26: case 27: case 28:
    case 29: case 31: case 32: case 33: case 35: case 36: case 37: case 40: case 41: case 42:
    case 45: case 46: case 116: case 166: break;
    default: return 2;
    }
    const SelectionState s = selectionState();
    const LayerSelectionFacts& st = s.stats;
    switch (category) {
    case 4: return s.floating ? flag(st.allWritable) : 2;
    case 5: return s.floating ? flag(facts.AllLayersUnlocked(s.doc)) : 2;
    case 15: return flag(s.selection);
    case 16: return flag(s.several());
    // Categories 17 and 20 are opposites while a selection exists: a set kind flag gives 1 and 0.
    // Without a selection both give 2.
    case 17: return s.selection ? flag(s.kind) : 2;
    case 20: return s.selection ? flag(!s.kind) : 2;
    case 22:
        // A selection without a current layer gives 1; with a current layer, that layer choice
        // must also be a single picture.
        if (!s.selection) return 0;
        return s.floating ? flag(s.singlePicture()) : 1;
    case 26: return flag(s.selection || s.floating);
    case 27:
        // Here a selection gives 0, and a single picture is accepted only without one.
        if (s.selection) return 0;
        return s.floating ? flag(s.singlePicture()) : 2;
    case 28: {
        // Testing floating first guards the use of s.layer, which is null without a current layer.
        if (!s.floating || s.layer->kind != Picture::kCruiserImage) return 0;
        const Picture::cruiser* g = facts.TightestEnclosingGroup(s.doc, s.layer);
        // The enclosing group can be missing or be the document itself; both mean that the layer
        // is not inside a group.
        return flag(g && g != s.doc && g->kind == Picture::kCruiserImage);
    }
    case 29: {
        if (!s.floating || s.layer->kind != Picture::kCruiserImage) return 0;
        const auto* group = dynamic_cast<const Picture::cruiser_group*>(s.layer);
        // The cast is needed because listFilled takes a pointer to a non-const list.
        return flag(group && listFilled(const_cast<Utility::queue*>(&group->children)));
    }
    case 31: return flag(s.floating);
    case 32: return s.floating ? flag(st.groups > 0) : 2;
    case 33: return s.floating ? flag(st.shapesOnly || st.picturesOnly || st.pluginsOnly) : 2;
    case 35:
        if (!s.floating) return 0;
        // Bit 8 of the plug-in flags turns the answer to 0: flags 12 contain it, flags 4 do not.
        // Layers of other kinds give 1.
        return flag(!(s.layer->kind == Picture::kCruiserPlugin && (pluginFlags(s.layer) & 8)));
    case 36: return flag(s.floating && isReferenceLayer(s.layer));
    case 37: return s.doc && s.floating ? flag(s.layer->kind == Picture::kCruiserPlugin) : 2;
    case 40:
        // Only the lowest plug-in flag is read; a layer that is not a plug-in layer gives 2.
        if (s.doc && s.floating && s.layer->kind == Picture::kCruiserPlugin) return flag(pluginFlags(s.layer) & 1);
        return 2;
    case 41:
        if (facts.CurrentPluginNeedsSelection() && facts.PluginsEnabled())
            return flag(s.selection || s.floating);
        return 2;
    case 42:
        if (!s.doc || !s.floating) return 2;
        // A plug-in layer has options when its kind is installed (its
        // plug-in answers them), whichever kind was made last.
        return flag(hasPluginKind(s.layer) || s.layer->kind == Picture::kCruiserLiquidInk ||
                    s.layer->kind == Picture::kCruiserWaterColor || s.layer->kind == Picture::kCruiserShape);
    case 45: return s.doc ? flag(st.hasShapes) : 2;
    case 46:
        // The order of these tests decides mixed selections. A single picture gives 2 at once;
        // shapes or groups are then judged by shapesOnly, before plug-in layers can give 2. Shapes
        // mixed with plug-in layers are therefore judged as shapes.
        if (!s.floating || s.singlePicture()) return 2;
        if (st.hasShapes) return flag(st.shapesOnly);
        if (st.groups >= 1) return flag(st.shapesOnly);
        if (st.hasPlugins) return 2;
        return 0;
    case 116: return flag(!st.hasOpenGroup);
    case 166:
        if (!s.doc) return 2;
        // The current layer is asked first: its own mask, then its kind. Only if neither settles
        // it do the document's user masks and channels decide, so a text layer without a mask can
        // still give 1.
        if (s.layer && s.layer->mask) return 1;
        if (s.floating && (s.layer->kind == Picture::kCruiserImage || s.layer->kind == Picture::kCruiserWaterColor ||
                           s.layer->kind == Picture::kCruiserLiquidInk))
            return 1;
        return flag(listFilled(&s.doc->user_masks) || listFilled(&s.doc->channels));
    default: return 2;
    }
}
