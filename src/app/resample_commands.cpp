// The Resize and Resample commands: their dialogs shown by the framework and
// what their answers do to the document.
#include "app/resample_commands.h"

#include "app/framework_dialogs.h"
#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "prefs/prefs_dialog_host.h"
#include "resample/canvas_resize_dialog.h"
#include "resample/resample_dialog.h"

namespace Zantiq::Orvella::App {
namespace {

// Canvas > Resample: the dialog's answer is the new size and resolution of
// the whole document, applied as one undo step.
void CMDResampleCanvas(const CMDParams&) {
    ResampleDialogHost host;
    if (const unsigned char* record = PrefsDialog::PrefsRecord())
        host.unitsPreference = PrefsDialog::getField<SInt16>(record, PrefsDialog::PrefsField::units);
    host.run = [](const std::wstring& layout) { return RunFrameworkDialog(layout); };
    short width = 0, height = 0, dimensionUnit = 0, resolutionUnit = 0;
    double resolution = 0;
    bool constrain = false;
    if (DoResampleDialog(width, height, resolution, dimensionUnit, resolutionUnit, constrain, host) != 1) return;
    // A refusal or a failed resample is reported by apply_resample itself.
    (void)apply_resample(width, height, resolution);
}

} // namespace

void RunCanvasResize() {
    canvas_resize([](const std::wstring& layout) { return RunFrameworkDialog(layout); });
}

void AttachResampleCommand() {
    attach_command("MenuCanvas|Resample", &CMDResampleCanvas, &CMDResizeUpdate);
}

} // namespace Zantiq::Orvella::App
