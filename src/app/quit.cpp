#include "app/quit.h"

#include "app/pattern_capture.h"
#include "autopaint/autopaint_startup.h"

#include "canvasedit/clipboard_holder.h"
#include "colormgmt/cm_proofing.h"
#include "colormgmt/cm_settings.h"
#include "app/app_object.h"
#include "app/audio_expression_host.h"
#include "palettes/palette_startup.h"
#include "workspace/workspace_manager.h"
#include "app/current_colours.h"
#include "app/feature.h"
#include "app/missing_services.h"
#include "app/palette_layouts.h"
#include "app/paper_binding.h"
#include "app/pref_records.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/last_category.h"
#include "brushlib/library_opening.h"
#include "brushlib/recent_brushes.h"
#include "brushlib/variant_files.h"
#include "commands/command_table.h"
#include "picture/undo.h"
#include "tools/cloner_tool.h"
#include "transform/perspective_guide_data_sources.h"

#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

bool can_quit = false;
bool were_done = false;

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

namespace {

// The records a quit or a workspace switch stores: the undo depth and the
// general preferences, in one replacement of the settings file.
void saveRecords() {
    uint32_t main = 0, background = 0;
    if (CurrentColours::get().coloursToSave(main, background)) {
        SetRecordU32(prefs, kPrefsBackgroundColour, background);
        SetRecordU32(prefs, kPrefsMainColour, main);
    }
    WriteSettingsRecords({
        {kUndoLevelType, kUndoLevelId, kUndoLevelName, {uint8_t(Picture::max_undo_vector[0])}},
        {kPrefsRecordType, kPrefsRecordId, "", std::vector<uint8_t>(prefs, prefs + kPrefsRecordSize)},
    });
    save_grid_settings_record();
}

// The colour-set question and the mixer save; false stops the quit.
bool colourStateKept() {
    if (!Registered<IColorState>::get().test_color_set_changes()) return false;
    if (Feature::Enabled("ColorMixerPersistData") &&
        !Registered<IColorState>::get().ColorMixPersistData())
        return false;
    return true;
}

// The user's state a quit or a workspace switch keeps beside the records: the
// custom palettes, the cloner tool switched out (the category it replaced
// comes back), and the current brush's unsaved changes in its cache.
void saveUserState() {
    Registered<IUserStateSaver>::get().saveUserState();
    Tools::CClonerTool::SwitchOut();
    BrushLib::update_brush_cache(false);
}

} // namespace

bool quit_check() {
    if (Registered<IPlaybackState>::get().autopaintingOrUnderpaintingPlaying() || !can_quit)
        return false;
    if (were_done) return true;
    if (Registered<IPlaybackState>::get().moviePlaying()) return false;

    IShutdownSteps& steps = Registered<IShutdownSteps>::get();
    // The book writes its open page itself; every other changed document is
    // asked about as without a book, and a cancel leaves the book open.
    const bool sketchbook = Feature::Enabled("Sketchbook");
    if (sketchbook) steps.saveSketchbook();
    if (!Feature::Enabled("FlurrinPlugin_ui") && !Registered<IDocumentCloser>::get().close_all_documents(true))
        return false;
    if (sketchbook) steps.saveAndFinalizeSketchbook();
    if (palette_layout_busy()) finish_palette_layout();
    steps.set_tool(32);
    if (!colourStateKept()) return false;

    saveUserState();
    saveRecords();
    AutoPaint::SaveAutoPaintingStyle();

    steps.endSubsystems();
    // No remote command may arrive once the subsystems have ended.
    Registered<IRemoteConnection>::get().disconnect();
    were_done = true;
    // Another application can still paste the last clip after we are gone.
    CanvasEdit::finalize_mac_scrap();
    steps.afterQuitCheck();
    return true;
}

bool serialize_quit() {
    if (!colourStateKept()) return false;
    saveUserState();
    saveRecords();
    return true;
}

void finalize_application(bool appStarted) {
    // What the palettes keep between runs is written while the framework is up.
    Palettes::WritePaletteSettings();
    // The recent brushes and the last category are kept before the libraries
    // close; a failed write is reported by each.
    if (BrushLib::State().recent) (void)BrushLib::State().recent->serialize();
    (void)BrushLib::save_MRUB();
    BrushLib::close_brush_libraries();
    CloseContentLibraries();
    ReleaseLibraryPattern();
    Palettes::FinalizePalettes();
    finalize_audio_expression();
    // The remembered quick-switch layouts are stored for the next run.
    finalize_palette_layouts();
    Zantiq::Orvella::Transform::PerspectiveGuideDataSources::getInstance().finalize();
    ColorMgmt::finalizeColorManagementSettings();
    ColorMgmt::finalizeColorProofingSettings();
    CWorkspaceManager::finalize();
    Registered<IColorState>::get().finalizeColors();
    Registered<IShutdownSteps>::get().finalizeApplication(appStarted);
}

void CMDQuit(const CMDParams&) {
    can_quit = true;
    if (quit_check()) ZelvAppQuit();
}

void CMDClose(const CMDParams&) {
    Registered<IDocumentCloser>::get().close_file(true);
}

void AttachShellCommands() {
    attach_command("MenuFile|Quit", &CMDQuit, nullptr);
    attach_command("MenuFile|Exit", &CMDQuit, nullptr);
    attach_command("MenuFile|Close", &CMDClose, &CMDNoDocumentUpdate);
}
