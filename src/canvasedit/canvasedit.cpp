// Start-up of the canvas edit operations.
#include "canvasedit/canvasedit.h"

#include "canvasedit/canvas_scripts.h"
#include "canvasedit/channel_edit_commands.h"
#include "canvasedit/clipboard_commands.h"
#include "canvasedit/clipboard_scripts.h"
#include "canvasedit/canvas_size.h"
#include "canvasedit/crop_tool.h"
#include "canvasedit/crop_tool_class.h"
#include "canvasedit/fill.h"
#include "canvasedit/shift_pattern.h"
#include "canvasedit/super_soften.h"
#include "canvasedit/flip_operations.h"
#include "canvasedit/flip_scripts.h"
#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "commands/palette_dispatch.h"
#include "document/edit_area.h"

namespace Zantiq::Orvella::CanvasEdit {

namespace {

// Connects the crop and canvas edit operations to the program's menus, palette actions and script
// lines. canvasedit_init makes all the registrations in one pass; afterwards control comes in
// through the attached functions. The crop commands look up the edit area when they run, not when
// they are attached, so they act on whichever area is current at that moment.
Document::EditArea* CurrentArea() { return Document::EditArea::GetCurrent(); }

void CropDocumentCommand(const CMDParams&) { crop(CurrentArea()); }
void CancelCropCommand(const CMDParams&) { crop_tool_cancel(CurrentArea()); }
// Canvas > Canvas Size: the dialog asks for the amounts; the document is
// resized even while a layer is current.
void CanvasSizeCommand(const CMDParams&) { (void)canvas_size(false, 0, 0, 0, 0, true); }

// The crop menu items need a document with a crop rectangle.
bool CropRectangleUpdate(CMDUpdateParams& params) {
    // The crop flag is read only after the document rule has passed; both must hold for the item
    // to be enabled.
    return CMDNoDocumentUpdate(params) && crop_tool_enabled().getValue();
}

} // namespace

void canvasedit_init() {
    static bool done = false;
    if (done) return;
    // Set before the registrations, so a call made while they run returns at once instead of
    // attaching everything twice.
    done = true;
    (void)crop_tool_enabled();
    Tools::RegisterCropTool();
    Commands::PaletteActions& actions = Commands::PaletteActions::instance();
    actions.attach(kSetCropRatioWidth, [](const Commands::PaletteCall& call) { set_crop_ratio_width(call.fixed); });
    actions.attach(kSetCropRatioHeight, [](const Commands::PaletteCall& call) { set_crop_ratio_height(call.fixed); });
    actions.attach(kToggleCropAspectRatio, [](const Commands::PaletteCall& call) { toggle_crop_aspect_ratio(call.on); });
    actions.attach(kResetCrop, [](const Commands::PaletteCall&) { reset_crop_settings(); });
    // Crop and cancel share one update rule and so are enabled together; Canvas Size has a rule of
    // its own and does not depend on a crop rectangle.
    attach_command("MenuOther|Crop_Document", &CropDocumentCommand, &CropRectangleUpdate);
    attach_command("MenuOther|Cancel_Crop_Document", &CancelCropCommand, &CropRectangleUpdate);
    attach_command("MenuCanvas|Canvas_Size", &CanvasSizeCommand, &CMDCanvasSizeUpdate);
    attach_canvas_script_handlers();
    attach_clipboard_commands();
    attach_clipboard_script_handlers();
    attach_fill();
    attach_channel_edit_commands();
    attach_shift_pattern();
    attach_flip_commands();
    attach_flip_script_handlers();
}

} // namespace Zantiq::Orvella::CanvasEdit
