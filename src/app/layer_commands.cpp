// The Layers menu's layer-list commands, attached to the command table.
#include "app/layer_commands.h"

#include "commands/command_table.h"
#include "layerops/layer_operation.h"
#include "layerops/layer_picking.h"
#include "layerops/panel_responders.h"
#include "layerops/reference_layers.h"
#include "layerops/set_transform_dialog.h"
#include "picture/canvas.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

namespace Ops = Zantiq::Orvella::LayerOps;
namespace Layers = Zantiq::Orvella::Layers;

// The size is a template argument because a command handler receives only its CMDParams; each
// instantiation is a plain function that already knows its size.
template <Layers::ThumbnailSize Size>
void SetThumbnailSize(const CMDParams&) {
    Ops::set_thumbnail_size(Size);
}

template <Layers::ThumbnailSize Size>
bool ThumbnailSizeUpdate(CMDUpdateParams& params) {
    // A refusal by the generic check returns first, so checkState is then left as this function
    // found it.
    if (!CMDGenericUpdate(params)) return false;
    // The four sizes act as a radio group: with the medium size in use, the medium instantiation
    // writes 1 and the other three write 2.
    params.checkState = Ops::OrvellaLayersDataSource()->GetThumbnailSize() == Size ? 1 : 2;
    return true;
}

// Deleting needs a current layer.
bool DeleteLayerUpdate(CMDUpdateParams& params) {
    const Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // CMDNoDocumentUpdate comes first because it takes params; the null test must stay ahead of
    // the read of selected_cruiser.
    return CMDNoDocumentUpdate(params) && c != nullptr && c->selected_cruiser != nullptr;
}

// The current layer's (or the selected layers', or the group's) transparency
// becomes a new selection; where there is nothing to select, the selection
// stays as it was, with nothing to report.
void SelectLayerContent(const CMDParams&) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // Both commands that use this handler are attached without an update function, so the handler
    // tests for a missing canvas itself.
    if (c != nullptr) (void)Ops::select_layer_or_group_transparency(c, c->selected_cruiser, 0);
}

// Create Reference needs a current layer that can become a reference; Set
// Transform a current reference layer.
bool FreeTransformUpdate(CMDUpdateParams& params) {
    const Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (!CMDNoDocumentUpdate(params) || c == nullptr) return false;
    // The cast gives null both when there is no current layer and when the current item is not a
    // Picture::layer, so the one null test below covers both.
    const auto* l = dynamic_cast<const Picture::layer*>(c->selected_cruiser);
    return l != nullptr && !l->is_reference && l->kind != Picture::kCruiserGroup && l->kind != Picture::kCruiserShape &&
           l->kind != Picture::kCruiserText && l->pixel_db.valid();
}

bool CommitTransformUpdate(CMDUpdateParams& params) {
    const Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // The selection indicators choose their reference frame with this same test, so a change to it
    // affects both.
    return CMDNoDocumentUpdate(params) && c != nullptr && Ops::is_reference_with_source(c->selected_cruiser);
}

} // namespace

namespace Zantiq::Orvella::App {

void attach_layer_commands() {
    // Layer and group share one handler, which works on whatever selected_cruiser is, so the two
    // keys behave alike.
    attach_command("MenuSelect|Select_Layer_Content", &SelectLayerContent, nullptr);
    attach_command("MenuSelect|Select_Group_Content", &SelectLayerContent, nullptr);
    attach_command("MenuLayers|New_Layer", [](const CMDParams&) { Ops::new_layer(); }, &CMDNoDocumentUpdate);
    attach_command("MenuLayers|Delete_Layer", [](const CMDParams&) { Ops::delete_layers(); }, &DeleteLayerUpdate);
    attach_command("MenuLayers|Group", [](const CMDParams&) { Ops::group_layers(); }, &CMDNoDocumentUpdate);
    attach_command("MenuLayers|Ungroup", [](const CMDParams&) { Ops::ungroup_layers(); }, &CMDNoDocumentUpdate);
    attach_command("MenuOther|CreateReference",
                   [](const CMDParams&) { (void)Ops::floater_to_reference(Picture::canvas::GetCanvasMainBuffer()); },
                   &FreeTransformUpdate);
    // The keys are string literals and outlive the loop, and the lambda captures nothing, so both
    // rows get the same behaviour.
    for (const char* key : {"MenuOrientation|Set_Transform", "MenuOther|SetRefTrans"})
        attach_command(key, [](const CMDParams&) { (void)Ops::set_transform_dialog(); }, &CommitTransformUpdate);
    // Each row names its size twice, and the two must agree, or the mark would appear beside a
    // size other than the one the row sets.
    attach_command("MenuLayers|No_Thumbnail_Layer", &SetThumbnailSize<Layers::kThumbnailNone>,
                   &ThumbnailSizeUpdate<Layers::kThumbnailNone>);
    attach_command("MenuLayers|Small_Thumbnail_Layer", &SetThumbnailSize<Layers::kThumbnailSmall>,
                   &ThumbnailSizeUpdate<Layers::kThumbnailSmall>);
    attach_command("MenuLayers|Medium_Thumbnail_Layer", &SetThumbnailSize<Layers::kThumbnailMedium>,
                   &ThumbnailSizeUpdate<Layers::kThumbnailMedium>);
    attach_command("MenuLayers|Large_Thumbnail_Layer", &SetThumbnailSize<Layers::kThumbnailLarge>,
                   &ThumbnailSizeUpdate<Layers::kThumbnailLarge>);
}

} // namespace Zantiq::Orvella::App
