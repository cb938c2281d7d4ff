// The operations that edit, canvas, wet-layer, layer, mask and channel
// commands run in areas above the command library (the clipboard, canvas
// edits, layer operations, wet media, channels). An area registers what it
// can do; until one has, an operation is absent and the items that run it are
// disabled. The commands themselves (which operation, on which layer, in
// which order) live here.
#pragma once

#include "platform/core/registered.h"

#include <cstdint>

namespace Zantiq::Orvella::Picture {
class canvas;
class cruiser;
} // namespace Zantiq::Orvella::Picture

namespace Zantiq::Orvella::Commands {

enum class MenuOp : uint8_t {
    // edit
    Cut, Copy, CopyMerged, Paste, PasteInNewImage, Clear, Fade, ClearCanvas, FillMode,
    // canvas
    Resize, CanvasSize, FlipCanvasHorizontal, FlipCanvasVertical, RecordRotate180, RotateDocument,
    RotateDocumentAsk, SurfaceLighting, ClearImpasto,
    // wet layers
    NewWatercolourLayer, FinalizeLatticeWatercolour, DryWatercolourLayer, WetWatercolourLayer,
    LoadCanvasIntoWatercolour, DryDigitalWatercolour, DiffuseDigitalWatercolour, NewLiquidInkLayer,
    // layers
    NewLayer, DeleteLayer, DuplicateLayer, GroupLayers, UngroupLayers, CollapseLayers, SelectAllLayers,
    Drop, DropAll, SetDropStoresMask, SetLocked, MoveToFront, MoveToBack, MoveForwards, MoveBackwards,
    LayerAttributes, ToggleLayerMarquee, ConvertToDefaultLayer, ConvertTextToShapes,
    // layer masks
    NewLayerMask, NewLayerMaskFromTransparency, LayerMaskToSelection, LayerMaskEnable, LayerMaskApply,
    LayerMaskDelete, LayerMaskOptions, MaskThumbnailMode,
    // plug-in, liquid-ink and shape layer options
    LiquidInkOptions, ShapeOptions, PluginOptions, RevertToOriginal, WatercolourOptions,
    // channels
    NewChannel, AutoChannel, ChannelFromColourRange, DuplicateChannel, DeleteChannel, InvertChannel,
    FeatherChannel, ClearChannel, ChannelAttributes, LoadSelection,
    Count
};

// What an operation works on; each operation reads the members it needs.
struct MenuOpArgs {
    Picture::canvas* document = nullptr;
    Picture::cruiser* layer = nullptr;
    int number = 0;     // a fill mode, a thumbnail mode
    double angle = 0.0; // degrees, counter-clockwise positive
    bool flag = false;  // lock on, paste in place, drop with mask, preserve transparency
};

class IMenuOperations {
public:
    virtual ~IMenuOperations() = default;
    // True when the operation can be run in this program.
    virtual bool Has(MenuOp) { return false; }
    virtual void Run(MenuOp, const MenuOpArgs&) {}
};
using MenuOperations = Registered<IMenuOperations>;

} // namespace Zantiq::Orvella::Commands
