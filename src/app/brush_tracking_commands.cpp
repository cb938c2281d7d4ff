#include "app/brush_tracking_commands.h"
#include "app/shell_parts.h"

#include "app/framework_dialogs.h"
#include "brushparams/brush_calibration.h"
#include "brushparams/brush_tracking_dialog.h"
#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::App {

namespace {

using BrushParams::BrushTracking::BrushTrackingDialogSources;
using BrushParams::BrushTracking::Scope;

// The dialog runs until the user answers; every change applies live while
// it runs, and the answer keeps or reverts them. At most one runs at once.
class BrushTrackingDialogs : public BrushParams::BrushTracking::ITrackingDialogs {
public:
    bool open(Scope scope) override { return run(scope); }
    bool run(Scope scope) {
        ORVELLA_ASSERT_MAIN_THREAD();
        if (mRunning) return false;
        mRunning = true;
        BrushTrackingDialogSources sources(scope);
        if (RunFrameworkDialog(L"Brush Tracking") == 1) {
            // The values apply either way; only keeping them for the next
            // start can fail, and the user is told.
            if (!sources.ok())
                LogAlertMessage(L"The brush tracking settings could not be saved; they apply until the program quits.");
        } else {
            sources.cancel();
        }
        mRunning = false;
        return true;
    }

private:
    bool mRunning = false;
};

BrushTrackingDialogs& dialogs() {
    return TheShellParts().held<BrushTrackingDialogs>();
}

void RunBrushTracking(const CMDParams&) { (void)show_brush_tracking_dialog(0); }

} // namespace

bool show_brush_tracking_dialog(int scope) {
    if (scope != 0 && scope != 1) return false;
    return dialogs().run(scope == 1 ? Scope::Variant : Scope::Global);
}

void install_brush_tracking_commands() {
    BrushParams::BrushTracking::TrackingDialogs::set(&dialogs());
    // The calibration panel's sources exist from start-up, for its layout.
    brush_calibration_ui();
    attach_command("MenuPreferences|Brush_Tracking", &RunBrushTracking, &CMDGenericUpdate);
}

} // namespace Zantiq::Orvella::App
