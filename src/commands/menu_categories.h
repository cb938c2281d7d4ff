// Menu update categories: numbered conditions (0 to 184) that menu items and
// custom palette buttons follow. get_update_cat_value reads the program's
// state and answers 0 (false), 1 (true) or 2 (does not apply now: leave the
// category's items alone). Document and layer facts are read from the picture
// model directly; what belongs to areas above this library (the selection,
// layer statistics, shapes, scripts, the clipboard, panels, plug-ins, movies)
// is asked of IMenuFacts, which those areas register.
#pragma once

#include "picture/clone_source_panel.h"
#include "platform/core/registered.h"

#include <cstdint>

namespace Zantiq::Orvella::Picture {
class canvas;
class cruiser;
} // namespace Zantiq::Orvella::Picture

namespace Zantiq::Orvella::Commands {

inline constexpr short kMenuCategoryCount = 185;

// What the selected layers are, over every depth.
struct LayerSelectionFacts {
    int groups = 0, shapes = 0, pictures = 0, compounds = 0, texts = 0, selected = 0;
    bool shapesOnly = false, picturesOnly = false, pluginsOnly = false, allWritable = false;
    bool hasShapes = false, hasPictures = false, hasPlugins = false, hasOpenGroup = false;
};

// What the brush categories read of the chosen brush: its stroke type (2 a
// rake), whether it paints wet, whether it clones from a source and its dab
// type. The defaults are those of a brush definition's defaults.
struct MenuBrushFacts {
    int16_t strokeType = 0;
    bool wet = false;
    bool cloneSample = false;
    int32_t dabType = 0;
};

// The state of areas above the command library. The defaults are those of a
// program in which those areas are absent: no selection, no shapes, no
// scripts, an empty clipboard, no plug-in layers, no movie in work.
class IMenuFacts {
public:
    virtual ~IMenuFacts() = default;
    // ---- selection (the marquee) and layers
    // True when the document has a selection; kind receives the flag the
    // selection reports.
    virtual bool IsSelection(Picture::canvas*, bool* kind) {
        if (kind) *kind = false;
        return false;
    }
    virtual bool CanReselect(Picture::canvas*) { return false; }
    virtual bool RenderedFriskets(Picture::canvas*) { return false; }
    virtual bool RenderedPathSelections(Picture::canvas*) { return false; }
    // Statistics of the selected layers; only asked while a layer is current.
    virtual LayerSelectionFacts SelectionStats(Picture::canvas*) { return {}; }
    virtual bool AllLayersUnlocked(Picture::canvas*) { return true; }
    virtual bool CollapsableGroup(Picture::cruiser*) { return false; }
    virtual int CountSelectedLayers(Picture::canvas*) { return 0; }
    // The innermost group holding the layer; null when that is the document.
    virtual Picture::cruiser* TightestEnclosingGroup(Picture::canvas*, Picture::cruiser*) { return nullptr; }
    virtual bool LayerMarqueeShown() { return false; }
    virtual bool DropStoresMask() { return false; }
    // True while the current document's layers can be edited from the
    // layers panel.
    virtual bool LayersUIEnabled() { return true; }
    // The layers panel's kind code of a layer.
    virtual int LayersPanelKind(Picture::cruiser*) { return 0; }
    // The kind of the document's active channel entry (0 the selection, 1,
    // 2 a user channel, 3 a channel of the current layer, 4 its layer mask).
    virtual int ActiveChannelKind(Picture::canvas*) { return 0; }
    virtual bool LayerMaskDisabled(Picture::cruiser*) { return false; }
    virtual bool WatercolourLayerDry(Picture::cruiser*) { return false; }
    // The lattice watercolour simulation is working on the document.
    virtual bool WatercolourWorksOn(Picture::canvas*) { return false; }
    virtual bool TextLayerBlurred(Picture::cruiser*) { return false; }
    // ---- shapes
    virtual bool ShapeMarqueeShown() { return false; }
    virtual bool ConvertShapesLegal() { return false; }
    virtual bool JoinLegal() { return false; }
    virtual bool AverageLegal() { return false; }
    virtual bool BlendLegal() { return false; }
    virtual bool MakeCompoundLegal() { return false; }
    virtual bool ReleaseCompoundLegal() { return false; }
    // The layer is a group whose members (at any depth) are all shapes.
    virtual bool GroupOfAllShapes(Picture::cruiser*) { return false; }
    // ---- scripts list
    virtual bool ScriptCurrent() { return false; }
    virtual bool ScriptSelected() { return false; }
    virtual bool ScriptClipboardFilled() { return false; }
    // ---- clipboard
    virtual bool ClipboardHasItem() { return false; }
    virtual long ClipboardTextSize() { return 0; }
    // The kind of the layer the clipboard holds, -1 for none.
    virtual int ClipboardLayerKind() { return -1; }
    // True while text is being edited on the current text layer.
    virtual bool EditingText() { return false; }
    // ---- colour panels
    virtual int ColourDisplayStyle() { return 0; }
    virtual bool ColourSetLocked() { return false; }
    virtual short ReportRGBMode() { return 0; }
    virtual bool HSVMode() { return false; }
    virtual bool ColourSetGridShown() { return false; }
    virtual int InfoNumberMode() { return 0; }
    virtual int InfoPreviewMode() { return 0; }
    // ---- brush and dab
    // What the categories ask of the chosen brush, answered by the area that
    // owns it. Headless: a brush of the definition's defaults.
    virtual MenuBrushFacts BrushFacts() { return {}; }
    virtual bool DabNeedsRebuild() { return false; }
    virtual int MethodsCategory() { return 0; }
    virtual bool PluginBrushHasOptions() { return false; }
    // ---- plug-in layers
    virtual bool PluginsEnabled() { return false; }
    virtual int CurrentPluginLayer() { return -1; }
    virtual bool CurrentPluginNeedsSelection() { return false; }
    // ---- canvas views
    // Tracing paper of the current document, as the clone-source panel answers.
    virtual bool TracingPaperUsable() { return Picture::CloneSourcePanel::get().canUseTracingPaper(nullptr); }
    virtual bool TracingPaperOn() { return Picture::CloneSourcePanel::get().tracingPaperOn(); }
    virtual bool GridShown() { return false; }
    // The grid settings are in perspective mode.
    virtual bool GridPerspective() { return false; }
    // Whether the palette of that number is shown (127 toolbox, 128 brush
    // selector, 0 property bar, 129 layers, 130 sketch pad).
    virtual bool PaletteVisible(int) { return false; }
    // The interface that carries the toolbox, brush selector and property bar.
    virtual bool ToolbarInterface() { return false; }
    virtual bool GridSnapping() { return false; }
    virtual bool FullScreen() { return false; }
    virtual bool WeaveFlag() { return false; }
    // ---- movies and transform tool
    virtual bool DoingFrameStack() { return false; }
    virtual bool ClearNewFrames() { return false; }
    virtual bool TransformDirty() { return false; }
    virtual bool TransformLociMoved() { return false; }
};
using MenuFacts = Registered<IMenuFacts>;

} // namespace Zantiq::Orvella::Commands

// The value of a menu update category: 0, 1 or 2 (2 also for a number outside
// 0 to 184). Changes no state.
short get_update_cat_value(short category);
