// The edit, canvas, wet-layer, layer, layer-mask and channel items and the
// operations they run.
#include "commands/menu_commands.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "commands/menu_operations.h"
#include "commands/menu_update_rules.h"
#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"

#include <cstring>

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace Zantiq::Orvella::Commands {
namespace {
using O = MenuOp;
} // namespace

// Each row ties an item's key to the rule that enables it, the operations that must be present,
// and the number and angle handed to them. Rows that share an operation differ by those values:
// Fill_Mode_Color and Fill_Mode_Weave both run FillMode, with 0 and 3, and the right and left
// quarter turns both run RotateDocument, with 270.0 and 90.0. Keep a row's operation list in step
// with the function that runs it, or the item is offered when part of its work cannot be done.
const std::vector<OperationItem>& operation_items() {
    // Built once, on the first call, and constant afterwards, so the row pointers that
    // find_operation_item hands out stay valid for callers.
    static const std::vector<OperationItem> items = {
        // edit
        {"MenuEdit|Cut", &CMDCutUpdate, {O::Cut}},
        {"MenuEdit|Copy", &CMDCopyUpdate, {O::Copy}},
        {"MenuEdit|Copy_Merged", &CMDCopyUpdate, {O::CopyMerged}},
        {"MenuEdit|Paste", &CMDPasteUpdate, {O::Paste}},
        {"MenuEdit|Paste_In_Place", &CMDPasteUpdate, {O::Paste}},
        {"MenuEdit|Paste_In_New_Image", &CMDPasteInNewImageUpdate, {O::PasteInNewImage}},
        {"MenuEdit|Clear", &CMDClearUpdate, {O::Clear}},
        {"MenuEdit|Fade", &CMDFadeUpdate, {O::Fade}},
        {"MenuFile|Clear", &CMDClearCanvasUpdate, {O::ClearCanvas}},
        {"MenuOther|Fill_Mode_Color", &CMDNoDocumentUpdate, {O::FillMode}, 0},
        {"MenuOther|Fill_Mode_Grad", &CMDNoDocumentUpdate, {O::FillMode}, 1},
        {"MenuOther|Fill_Mode_CloneSource", &CMDContextFillCloneUpdate, {O::FillMode}, 2},
        {"MenuOther|Fill_Mode_Weave", &CMDNoDocumentUpdate, {O::FillMode}, 3},
        // canvas
        {"MenuCanvas|Resize", &CMDResizeUpdate, {O::Resize}},
        {"MenuCanvas|Canvas_Size", &CMDCanvasSizeUpdate, {O::CanvasSize}},
        {"MenuCanvas|180", &CMDNoDocumentTransformUpdate, {O::FlipCanvasHorizontal, O::FlipCanvasVertical, O::RecordRotate180}},
        {"MenuCanvas|Rotate_180", &CMDNoDocumentTransformUpdate, {O::FlipCanvasHorizontal, O::FlipCanvasVertical, O::RecordRotate180}},
        {"MenuCanvas|90_CW", &CMDNoDocumentTransformUpdate, {O::RotateDocument}, 0, 270.0},
        {"MenuCanvas|Rotate_90_Right", &CMDNoDocumentTransformUpdate, {O::RotateDocument}, 0, 270.0},
        {"MenuCanvas|90_CCW", &CMDNoDocumentTransformUpdate, {O::RotateDocument}, 0, 90.0},
        {"MenuCanvas|Rotate_90_Left", &CMDNoDocumentTransformUpdate, {O::RotateDocument}, 0, 90.0},
        {"MenuCanvas|Arbitrary", &CMDNoDocumentTransformUpdate, {O::RotateDocumentAsk}},
        {"MenuCanvas|Rotate_Arbitrary", &CMDNoDocumentTransformUpdate, {O::RotateDocumentAsk}},
        {"MenuCanvas|Flip_Canvas_Horizontal", &CMDNoDocumentTransformUpdate, {O::FlipCanvasHorizontal}},
        {"MenuCanvas|Flip_Horizontal", &CMDNoDocumentTransformUpdate, {O::FlipCanvasHorizontal}},
        {"MenuCanvas|Flip_Canvas_Vertical", &CMDNoDocumentTransformUpdate, {O::FlipCanvasVertical}},
        {"MenuCanvas|Flip_Vertical", &CMDNoDocumentTransformUpdate, {O::FlipCanvasVertical}},
        {"MenuCanvas|Surface_Lighting", &CMDNoDocumentTransformUpdate, {O::SurfaceLighting}},
        {"MenuCanvas|Clear_Impasto", &CMDClearImpastoUpdate, {O::ClearImpasto}},
        // wet layers
        {"MenuLayers|New_Watercolor_Layer", &CMDNoDocumentUpdate, {O::NewWatercolourLayer}},
        {"MenuLayers|Dry_Watercolor_Layer", &CMDDryWaterColorLayerUpdate, {O::FinalizeLatticeWatercolour, O::DryWatercolourLayer}},
        {"MenuLayers|Wet_Entire_WC_Layer", &CMDWetWaterColorLayerUpdate, {O::WetWatercolourLayer}},
        {"MenuLayers|Lift_Canvas_To_WC_Layer", &CMDNoDocumentUpdate, {O::FinalizeLatticeWatercolour, O::LoadCanvasIntoWatercolour}},
        {"MenuLayers|Dry_Digital_Watercolor", &CMDDryCanvasUpdate, {O::DryDigitalWatercolour}},
        {"MenuLayers|Diffuse_Digital_WC", &CMDDiffuseDigitalWaterColorUpdate, {O::DiffuseDigitalWatercolour}},
        {"MenuLayers|New_Liquid_Ink_Layer", &CMDNoDocumentUpdate, {O::NewLiquidInkLayer}},
        // layers
        {"MenuLayers|New_Layer", &CMDNoDocumentUpdate, {O::NewLayer}},
        {"MenuLayers|Delete_Layer", &CMDDeleteLayerUpdate, {O::DeleteLayer}},
        {"MenuOther|Delete_Layer", &CMDDeleteLayerUpdate, {O::DeleteLayer}},
        {"MenuLayers|Duplicate_Layer", &CMDFloaterNoOpenGroupUpdate, {O::DuplicateLayer}},
        {"MenuLayers|Group", &CMDGroupFloatersUpdate, {O::GroupLayers}},
        {"MenuLayers|Ungroup", &CMDUngroupFloatersUpdate, {O::UngroupLayers}},
        {"MenuLayers|Collapse", &CMDCollapseUpdate, {O::CollapseLayers}},
        {"MenuLayers|Select_All_Layers", &CMDSelectALLUpdate, {O::SelectAllLayers}},
        {"MenuLayers|Drop", &CMDDropUpdate, {O::Drop}},
        {"MenuLayers|Drop_All", &CMDDropAllFloatersUpdate, {O::DropAll}},
        {"MenuLayers|Drop_and_Select", &CMDDropUpdate, {O::Drop, O::SetDropStoresMask}},
        {"MenuLayers|Lock", &CMDToggleFloaterLockUpdate, {O::SetLocked}},
        {"MenuLayers|Move_to_Top", &CMDMoveFloaterUpdate, {O::MoveToFront}},
        {"MenuLayers|Move_to_Bottom", &CMDMoveFloaterUpdate, {O::MoveToBack}},
        {"MenuLayers|Move_Up_One_Layer", &CMDMoveFloaterUpdate, {O::MoveForwards}},
        {"MenuLayers|Move_Down_One_Layer", &CMDMoveFloaterUpdate, {O::MoveBackwards}},
        {"MenuLayers|Layer_Attributes", &CMDFloaterAttributesUpdate, {O::LayerAttributes}},
        {"MenuLayers|ShowHide_Layer_Indicators", &CMDToggleLayerMarqueeUpdate, {O::ToggleLayerMarquee}},
        {"MenuLayers|Convert_To_Default_Layer", &CMDConvertToDefaultLayerUpdate, {O::ConvertToDefaultLayer}},
        {"MenuLayers|Convert_Text_to_Shapes", &CMDConvertTextToShapesUpdate, {O::ConvertTextToShapes}},
        // layer masks
        {"MenuLayers|Create_Layer_Mask", &CMDNewFloaterLayerMaskUpdate, {O::NewLayerMask}},
        {"MenuLayers|Create_LM_From_Transp", &CMDNewFloaterLayerMaskFromTransUpdate, {O::NewLayerMaskFromTransparency}},
        {"MenuLayers|Selection_From_Layer_Mask", &CMDGenericUpdate, {O::LayerMaskToSelection}},
        {"MenuLayers|Enable_Layer_Mask", &CMDFloaterLayerMaskEnableUpdate, {O::LayerMaskEnable}},
        {"MenuLayers|Apply_Layer_Mask", &CMDLayerMaskOperationsUpdate, {O::LayerMaskApply}},
        {"MenuLayers|Delete_Layer_Mask", &CMDLayerMaskOperationsUpdate, {O::LayerMaskDelete}},
        {"MenuUnknown|FloaterLayerMaskAttr", &CMDLayerMaskOperationsUpdate, {O::LayerMaskOptions}},
        {"MenuLayers|No_Thumbnail_Mask", &CMDGenericUpdate, {O::MaskThumbnailMode}, 0},
        {"MenuLayers|Small_Thumbnail_Mask", &CMDGenericUpdate, {O::MaskThumbnailMode}, 1},
        {"MenuLayers|Medium_Thumbnail_Mask", &CMDGenericUpdate, {O::MaskThumbnailMode}, 2},
        {"MenuLayers|Large_Thumbnail_Mask", &CMDGenericUpdate, {O::MaskThumbnailMode}, 3},
        // layer options and dynamic layers
        {"MenuLayers|Options", &CMDPluginFloaterOptionsUpdate, {}},
        {"MenuLayers|Revert_to_Original", &CMDRevertToOriginalUpdate, {O::RevertToOriginal}},
        // channels
        {"MenuMasksPal|New", &CMDNoDocumentUpdate, {O::NewChannel}},
        {"MenuMasksPal|New_From", &CMDEffectType3Update, {O::AutoChannel}},
        {"MenuMasksPal|New_From_Color_Range", &CMDEffectType3Update, {O::ChannelFromColourRange}},
        {"MenuMasksPal|Duplicate", &CMDMaskUpdate, {O::DuplicateChannel}},
        {"MenuMasksPal|Delete", &CMDDeleteMaskUpdate, {O::DeleteChannel}},
        {"MenuMasksPal|Invert", &CMDMaskUpdate, {O::InvertChannel}},
        {"MenuMasksPal|Feather", &CMDMaskUpdate, {O::FeatherChannel}},
        {"MenuMasksPal|Clear", &CMDClearMaskUpdate, {O::ClearChannel}},
        {"MenuMasksPal|Channel_Attributes", &CMDMaskAttributesUpdate, {O::ChannelAttributes}},
        {"MenuSelect|Load_Selection", &CMDLoadSelectionUpdate, {O::LoadSelection}},
    };
    return items;
}

// A linear, case-sensitive search in table order. The first match wins, so a second row with the
// same key would never be reached. The menu prefix is part of the key, which keeps MenuEdit|Clear
// and MenuFile|Clear apart.
const OperationItem* find_operation_item(const std::string& key) {
    // Asked on every menu refresh: the C comparison, not a string's.
    for (const OperationItem& item : operation_items())
        if (std::strcmp(key.c_str(), item.key) == 0) return &item;
    // An unknown key is an ordinary answer, not an error: the update then reports false and the
    // runner reports the item as not available.
    return nullptr;
}

} // namespace Zantiq::Orvella::Commands

using namespace Zantiq::Orvella::Commands;

namespace {

IMenuOperations& ops() { return MenuOperations::get(); }

Picture::canvas* opDocument() { return Picture::canvas::GetCanvasMainBuffer(); }

// Takes down the document and its current layer at the moment of the call. The layer is null when
// there is no document or no layer is current. Without an item, number and angle keep the defaults
// of MenuOpArgs; flag is never set here, so a command that needs it sets it afterwards.
MenuOpArgs argsFor(const OperationItem* item = nullptr) {
    MenuOpArgs args;
    args.document = opDocument();
    args.layer = args.document ? args.document->selected_cruiser : nullptr;
    if (item) {
        args.number = item->number;
        args.angle = item->angle;
    }
    return args;
}

// The operation the options item runs for a layer of that kind.
MenuOp optionsFor(const Picture::cruiser* layer) {
    // Count stands for "no operation" here, both for a missing layer and for a kind without
    // options of its own. Callers must test for it before they ask for or run the operation.
    if (!layer) return MenuOp::Count;
    switch (layer->kind) {
    case Picture::kCruiserLiquidInk: return MenuOp::LiquidInkOptions;
    case Picture::kCruiserWaterColor: return MenuOp::WatercolourOptions;
    case Picture::kCruiserShape: return MenuOp::ShapeOptions;
    case Picture::kCruiserPlugin: return MenuOp::PluginOptions;
    default: return MenuOp::Count;
    }
}

// An empty list gives true. One absent operation is enough for false: Drop_and_Select stays off if
// Drop is present but SetDropStoresMask is not.
bool hasAll(const std::vector<MenuOp>& needs) {
    for (MenuOp op : needs)
        if (!ops().Has(op)) return false;
    return true;
}

} // namespace

// The item is enabled only if its key is known, its rule agrees and its operations are present,
// tested in that order. A null key gives false before any lookup.
bool CMDMenuOperationUpdate(CMDUpdateParams& params) {
    const OperationItem* item = params.guid ? find_operation_item(params.guid) : nullptr;
    if (!item || !item->rule(params)) return false;
    // This row's operation list is empty, so hasAll would accept it for any layer. The operation
    // depends on the current layer's kind and has to be worked out at each update.
    if (std::string(item->key) == "MenuLayers|Options") {
        const MenuOp op = optionsFor(argsFor().layer);
        return op != MenuOp::Count && ops().Has(op);
    }
    return hasAll(item->needs);
}

// The general runner, for items that are exactly one operation with the row's number and angle. A
// row with several, such as Rotate_180 with three, or with none, such as Options, ends in
// CMDNotAvailable here and needs a function of its own, because order, flags or a choice are
// involved.
void CMDRunMenuOperation(const CMDParams& params) {
    const OperationItem* item = find_operation_item(params.guid);
    if (!item || item->needs.size() != 1 || !ops().Has(item->needs[0])) {
        CMDNotAvailable(params);
        return;
    }
    ops().Run(item->needs[0], argsFor(item));
}

// Paste and Paste_In_Place name the same operation in the table; the flag is what tells them
// apart, so this item can't go through the general runner.
void CMDPasteInPlace(const CMDParams&) {
    MenuOpArgs args = argsFor();
    args.flag = true; // the paste keeps the item's place; the next paste does not
    ops().Run(MenuOp::Paste, args);
}

void CMDResize(const CMDParams&) {
    Picture::canvas* doc = opDocument();
    // A frame stack is left alone: it is neither resized nor marked for a clone source update.
    if (!doc || doc->frame_stack || doc->is_frame_stack) return;
    // The document is written to after this call, so the operation must leave it alive. The mark
    // is set whatever the operation did.
    ops().Run(MenuOp::Resize, argsFor());
    // The canvas brings its embedded clone source up to date before its next use.
    doc->clone_update_pending = true;
}

// A half turn is made of two mirrorings: on a canvas 4 wide and 3 high, pixel (0,0) goes to (3,0)
// by the horizontal flip and to (3,2) by the vertical one. The record comes last, once both flips
// are done, and all three operations get the flag set.
void CMDRotateCanvas180(const CMDParams&) {
    if (!opDocument()) return;
    MenuOpArgs args = argsFor();
    args.flag = true;
    ops().Run(MenuOp::FlipCanvasHorizontal, args);
    ops().Run(MenuOp::FlipCanvasVertical, args);
    ops().Run(MenuOp::RecordRotate180, args);
}

namespace {

bool oneOf(int value, std::initializer_list<int> set) {
    for (int v : set)
        if (v == value) return true;
    return false;
}

// The brush paints lattice watercolour: its wet paint dries by finalising the
// lattice, not by drying the watercolour layer.
bool latticeWatercolourBrush(const BrushDef::BrushDefinition& brush) {
    // Pen types 25 to 29 go with the longer list of dab types, pen type 30 with the shorter one.
    // Dab type 44 therefore counts with pen type 27 but not with 30, while 48 counts with both.
    // Any dab type below 6 passes either test.
    const int d = brush.dab_type;
    const int p = brush.pen_type;
    if ((d < 6 || oneOf(d, {26, 27, 28, 29, 44, 45, 46, 48, 49, 50, 52})) && p >= 25 && p <= 29) return true;
    return (d < 6 || oneOf(d, {48, 49, 50, 52})) && p == 30;
}

} // namespace

// Only one of the two operations runs, chosen by the brush handed in. The table row asks for both
// because either may be the one needed.
void CMDDryWaterColorLayer(const CMDParams& params) {
    MenuOpArgs args = argsFor();
    args.flag = true;
    // Without a brush handed the watercolour layer dries.
    const bool lattice = params.brush != nullptr && latticeWatercolourBrush(params.brush->definition());
    ops().Run(lattice ? MenuOp::FinalizeLatticeWatercolour : MenuOp::DryWatercolourLayer, args);
}

void CMDLiftCanvasToWaterColorLayer(const CMDParams&) {
    MenuOpArgs args = argsFor();
    // The same finalising operation gets true from the dry command and false here. It runs before
    // the load, so the lattice is dealt with before the canvas goes into the watercolour.
    args.flag = false;
    ops().Run(MenuOp::FinalizeLatticeWatercolour, args);
    ops().Run(MenuOp::LoadCanvasIntoWatercolour, args);
}

void CMDDiffuseDigitalWaterColor(const CMDParams&) {
    Picture::canvas* doc = opDocument();
    if (!doc) return;
    // With no current layer the canvas itself is the target. A current layer that is not a picture
    // makes the cast null, and the command then stops rather than falling back to the canvas.
    Picture::picture* target = doc->selected_cruiser ? dynamic_cast<Picture::picture*>(doc->selected_cruiser) : doc;
    if (!target || !target->digital_wet) return;
    MenuOpArgs args = argsFor();
    // A null layer stands for the canvas.
    args.layer = target == doc ? nullptr : doc->selected_cruiser;
    ops().Run(MenuOp::DiffuseDigitalWatercolour, args);
}

void CMDDeselectAllFloaters(const CMDParams&) {
    if (Picture::canvas* doc = opDocument()) Registered<Picture::ILayersModel>::get().deselect_floater(doc, true);
}

// The setting is on only around this one drop. Without the last step it would stay on, and a later
// plain Drop would find it so.
void CMDDropFloaterWithMask(const CMDParams&) {
    MenuOpArgs args = argsFor();
    args.flag = true;
    ops().Run(MenuOp::SetDropStoresMask, args);
    ops().Run(MenuOp::Drop, args);
    args.flag = false;
    ops().Run(MenuOp::SetDropStoresMask, args);
}

void CMDToggleFloaterLock(const CMDParams&) {
    MenuOpArgs args = argsFor();
    if (!args.document || !args.layer) return;
    // The flag carries the state wanted, not the present one: a layer without the locked bit gives
    // true, a locked one false.
    args.flag = (args.layer->flags & Picture::kCruiserLocked) == 0;
    ops().Run(MenuOp::SetLocked, args);
}

void CMDTightestEnclosingGroup(const CMDParams&) {
    Picture::canvas* doc = opDocument();
    Picture::cruiser* layer = doc ? doc->selected_cruiser : nullptr;
    if (!layer) return;
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    // With a layer in group B, itself inside group A, B becomes the current layer.
    Picture::cruiser* group = model.find_tightest_enclosing_group(doc, layer);
    // The document itself encloses a top-level layer: nothing stays selected.
    model.set_floating_picture(doc, group == doc ? nullptr : group, true, true);
    // Comes after the new current layer is set, so that the reset works on that one.
    model.flo_reset(true);
}

// Uses the same choice as the update of the Options item, so the operation that was checked is the
// one that runs. A layer without options, or no layer, does nothing.
void CMDPluginFloaterOptions(const CMDParams&) {
    const MenuOpArgs args = argsFor();
    const MenuOp op = optionsFor(args.layer);
    if (op != MenuOp::Count) ops().Run(op, args);
}

// Shared by the New_From and New_From_Color_Range channel items, so a change to these lists
// affects both.
bool CMDEffectType3Update(CMDUpdateParams& p) {
    return generic_with(p, {.need = {2, 3}, .exclude = {16, 178}, .clear = {32, 174}});
}
// Gives only the needed categories; the exclude and clear lists keep their defaults.
bool CMDLoadSelectionUpdate(CMDUpdateParams& p) { return generic_with(p, {.need = {2, 166}}); }
