// Start-up of the colour-management commands and of documents' colour.
#include "colormgmt/cm_commands.h"

#include <functional>
#include <memory>
#include <string_view>

#include "colormgmt/cm_dialogs.h"
#include "colormgmt/cm_document.h"
#include "colormgmt/cm_document_parts.h"
#include "colormgmt/cm_profile.h"
#include "colormgmt/cms_manager.h"
#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "document/documents.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::ColorMgmt {

namespace {

// Every open document rebuilds its display transform and redraws.
void cmTellOpenDocuments() {
    // Runs both as the settings dialog's callback and from setMonitorProfiles, and passes over
    // null entries in the list.
    for (Picture::canvas* document : Zantiq::Orvella::Document::open_documents())
        if (document) document->OnColorManagementChanged();
}

// The dialog is handed cmTellOpenDocuments, so telling the documents is left to it and its result
// is not needed here.
void CMDColorManagementSettings(const CMDParams&) {
    (void)showColorManagementSettingsDialog(SettingsDialogData::instance(), programDialogRunner(),
                                            &cmTellOpenDocuments);
}

// No check for an open canvas is needed here: showAssignProfileDialog returns false for a null one
// before it opens anything.
void CMDColorManagementAssignProfile(const CMDParams&) {
    (void)showAssignProfileDialog(Picture::canvas::GetCanvasMainBuffer(), programDialogRunner());
}

void CMDColorManagementConvertToProfile(const CMDParams&) {
    (void)showConvertToProfileDialog(Picture::canvas::GetCanvasMainBuffer(), programDialogRunner());
}

}  // namespace

void setMonitorProfiles(const std::vector<MonitorProfile>& monitors) {
    // Holds one entry for each monitor, empty where its profile already has a fault, so that an
    // index means the same monitor in data, change.refused and monitors.
    std::vector<std::vector<uint8_t>> data;
    for (const MonitorProfile& monitor : monitors)
        data.push_back(monitor.why.empty() ? monitor.data : std::vector<uint8_t>{});
    const DisplayProfilesChange change = setDisplayProfiles(data);
    for (size_t i = 0; i < monitors.size(); ++i) {
        // A fault recorded with the monitor goes before a refusal, because such a monitor was
        // passed on with empty data and a refusal would speak of that instead.
        const std::string& why = monitors[i].why.empty() ? change.refused[i] : monitors[i].why;
        if (why.empty()) continue;
        // Each profile found is told of once, however often it is read.
        const std::vector<uint8_t>& found = monitors[i].data;
        // The hash makes the content part of the key, so a changed profile from the same source is
        // told of again, while rereading the same bytes with the same fault is not.
        const size_t bytes = std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(found.data()), found.size()));
        CMSManager::instance().tellOnceAbout(
            "monitor " + monitors[i].source + " " + std::to_string(bytes) + " " + why,
            "The colour profile of monitor " + std::to_string(i + 1) + " (" + monitors[i].source +
                ") cannot be used (" + why + "); the monitor is taken to be sRGB.");
    }
    // Comes after setDisplayProfiles, so the documents rebuild from the new profiles; without a
    // change they are spared the redraw.
    if (change.changed) cmTellOpenDocuments();
}

void colormgmt_init(DialogRunner run) {
    setProgramDialogRunner(std::move(run));
    install_document_colour();
    OpenQuestions questions;
    // The three questions fetch the runner when they are asked, so a runner set later through
    // setProgramDialogRunner is the one they use.
    questions.missing = [](const std::wstring& file, std::wstring& chosen) {
        return showMissingProfileDialog(file, chosen, programDialogRunner());
    };
    questions.mismatch = [](const std::wstring& file, const std::wstring& embedded,
                            const std::wstring& standard, std::wstring& chosen) {
        return showProfileMismatchDialog(file, embedded, standard, chosen, programDialogRunner());
    };
    questions.placeMismatch = [](const std::wstring& image, const std::wstring& document) {
        return showPlaceProfileMismatchDialog(image, document, programDialogRunner());
    };
    setOpenQuestions(std::move(questions));
    // The settings belong to the program and not to a document, so these two items take the
    // generic update rule, while Assign and Convert below take CMDNoDocumentUpdate.
    attach_command("MenuCanvas|Color_Management", &CMDColorManagementSettings, &CMDGenericUpdate);
    attach_command("MenuColorMan|Settings", &CMDColorManagementSettings, &CMDGenericUpdate);
    for (const char* item : {"MenuCanvas|CM_AssignProfile", "MenuColorMan|AssignProfile"})
        attach_command(item, &CMDColorManagementAssignProfile, &CMDNoDocumentUpdate);
    for (const char* item : {"MenuCanvas|CM_ConvertProfile", "MenuColorMan|ConvertToProfile"})
        attach_command(item, &CMDColorManagementConvertToProfile, &CMDNoDocumentUpdate);
}

}  // namespace Zantiq::Orvella::ColorMgmt
