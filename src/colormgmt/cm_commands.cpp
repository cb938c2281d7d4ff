// Start-up of the colour-management commands.
#include "colormgmt/cm_commands.h"

#include <memory>

#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "document/documents.h"
#include "picture/canvas.h"

namespace colormgmt {

namespace {

DialogRunner& cmDialogRunner() {
    static DialogRunner* runner = new DialogRunner();
    return *runner;
}

// Every open document rebuilds its display transform and redraws.
void cmTellOpenDocuments() {
    for (canvas* document : Zantiq::Orvella::Document::open_documents())
        if (document) document->OnColorManagementChanged();
}

void CMDColorManagementSettings(const CMDParams&) {
    (void)showColorManagementSettingsDialog(SettingsDialogData::instance(), cmDialogRunner(),
                                            &cmTellOpenDocuments);
}

}  // namespace

void colormgmt_init(DialogRunner run) {
    cmDialogRunner() = std::move(run);
    attach_command("MenuCanvas|Color_Management", &CMDColorManagementSettings, &CMDGenericUpdate);
    attach_command("MenuColorMan|Settings", &CMDColorManagementSettings, &CMDGenericUpdate);
}

}  // namespace colormgmt
