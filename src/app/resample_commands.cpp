// The Resize, Resample and Rotate Canvas commands: their dialogs shown by
// the framework and what their answers do to the document.
#include "app/resample_commands.h"

#include "app/framework_dialogs.h"
#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "prefs/prefs_dialog_host.h"
#include "resample/canvas_resize_dialog.h"
#include "resample/resample_dialog.h"
#include "resample/rotate_document.h"
#include "picture/canvas.h"

namespace PrefsDialog = Zantiq::Orvella::Prefs::PrefsDialog;

namespace Zantiq::Orvella::App {
namespace {

// Canvas > Resample: the dialog's answer is the new size and resolution of
// the whole document, applied as one undo step.
void CMDResampleCanvas(const CMDParams&) {
    Resample::ResampleDialogHost host;
    if (const unsigned char* record = PrefsDialog::PrefsRecord())
        host.unitsPreference = PrefsDialog::getField<SInt16>(record, PrefsDialog::PrefsField::units);
    host.run = [](const std::wstring& layout) { return RunFrameworkDialog(layout); };
    short width = 0, height = 0, dimensionUnit = 0, resolutionUnit = 0;
    double resolution = 0;
    bool constrain = false;
    if (Resample::DoResampleDialog(width, height, resolution, dimensionUnit, resolutionUnit, constrain, host) != 1) return;
    // A refusal or a failed resample is reported by apply_resample itself.
    (void)Resample::apply_resample(width, height, resolution);
}

// Canvas > Rotate Canvas: the quarter turns (counter-clockwise positive) and
// the dialog of any angle.
void CMDRotateCanvas90CW(const CMDParams&) {
    if (Picture::canvas::GetCanvasMainBuffer()) (void)Resample::do_rotate_document(270.0, true);
}
void CMDRotateCanvas90CCW(const CMDParams&) {
    if (Picture::canvas::GetCanvasMainBuffer()) (void)Resample::do_rotate_document(90.0, true);
}
void CMDRotateCanvas(const CMDParams&) {
    Resample::rotate_document([](const std::wstring& layout) { return RunFrameworkDialog(layout); });
}

} // namespace

void RunCanvasResize() {
    Resample::canvas_resize([](const std::wstring& layout) { return RunFrameworkDialog(layout); });
}

void AttachResampleCommand() {
    attach_command("MenuCanvas|Resample", &CMDResampleCanvas, &CMDResizeUpdate);
    // The Canvas menu's items and the older keys of the same commands.
    for (const char* key : {"MenuCanvas|Rotate_90_Right", "MenuCanvas|90_CW"})
        attach_command(key, &CMDRotateCanvas90CW, &CMDNoDocumentTransformUpdate);
    for (const char* key : {"MenuCanvas|Rotate_90_Left", "MenuCanvas|90_CCW"})
        attach_command(key, &CMDRotateCanvas90CCW, &CMDNoDocumentTransformUpdate);
    for (const char* key : {"MenuCanvas|Rotate_Arbitrary", "MenuCanvas|Arbitrary"})
        attach_command(key, &CMDRotateCanvas, &CMDNoDocumentTransformUpdate);
}

} // namespace Zantiq::Orvella::App
