// The shell's side of a workspace switch: the progress shown meanwhile, the
// brush library, content libraries and preference sets closed and opened
// again, and the interface brought up to date on the new workspace.
#include "app/workspace_switch_host.h"
#include "app/shell_parts.h"

#include "app/docking_offsets.h"
#include "app/feature.h"
#include "app/palette_layouts.h"
#include "app/paper_binding.h"
#include "brushlib/brush_category_library.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_pictures.h"
#include "brushlib/brush_search_metadata.h"
#include "brushlib/brush_selector.h"
#include "brushlib/library_opening.h"
#include "brushlib/recent_brushes.h"
#include "brushpanels/stroke_preview.h"
#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/mixer_palette.h"
#include "commands/menu_refresh.h"
#include "commands/menu_state.h"
#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "databinding/data_source_serializer.h"
#include "databinding/layers_data_source.h"
#include "layerops/panel_responders.h"
#include "palettes/navigator_data.h"
#include "palettes/thumbnails.h"
#include "picture/canvas.h"
#include "prefs/performance_prefs.h"
#include "prefs/prefs_dialog_host.h"
#include "prefs/presets_store.h"
#include "prefs/tablet_prefs.h"
#include "prefs/user_prefs.h"
#include "resources/category_names.h"
#include "resources/progress.h"
#include "resources/substitution.h"
#include "script/recording.h"
#include "transform/perspective_guide_presets.h"
#include "workspace/key_sets.h"
#include "workspace/workspace_manager.h"
#include "workspace/workspace_switch.h"

#include <memory>

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;
namespace PrefsDialog = Zantiq::Orvella::Prefs::PrefsDialog;
namespace TabletPrefs = Zantiq::Orvella::Prefs::TabletPrefs;

namespace Zantiq::Orvella::App {
namespace {

// The clone crosshair's bit in the preference record's miscellaneous flags.
constexpr unsigned char kCloneCrosshairFlag = 0x01;

// Two values outlast a single call: beginSwitch stores the progress suppression flag and the modal
// menu state, and endSwitch puts them back. The two therefore belong in a pair around the other
// steps, and a nested beginSwitch would overwrite the stored values. The selector and the recent
// brushes also persist: closeContent empties them, and openBrushLibrary and reloadInterface fill
// the same objects again.
class ShellWorkspaceSwitch final : public Workspace::IWorkspaceSwitchHost {
public:
    void beginSwitch(const std::wstring& title) override {
        // Both values are read before anything else here runs, since progress() changes the first
        // and unloadInterface() asks for a change of the second.
        mSuppressed = wk_suppress_progress;
        mModal = ::in_modal_menu_state;
        BrushPanels::StrokePreview::SuppressStrokePreview(true);
        wk_start_heap(title, false);
    }
    // Lifts the suppression for this one report and then sets it, whatever it was before. If it
    // was false at beginSwitch, it is true after the first report, so code run between reports
    // finds progress suppressed until endSwitch restores false.
    void progress(float fraction) override {
        wk_suppress_progress = false;
        (void)wk_fraction(fraction, true);
        wk_suppress_progress = true;
    }
    void clearSubstitutions() override {
        CStringSubstitution::getInstance()->clearOverrides();
        CCategoryNameLookupTable::getInstance()->clearOverrides();
    }
    void unloadInterface() override { modal_menu_state(false); }
    void closeContent() override {
        // The brushes first: a variant asks its category, a category the
        // content folders. The selector's and the recent brushes' lists
        // stay, for the panels are bound to them; they let go of the
        // libraries before these close.
        BrushLib::BrushLibraryState& state = BrushLib::State();
        // Moved out of the shared state, so both pointers there are null while the brush libraries
        // close and closing cannot destroy these objects through them.
        std::unique_ptr<BrushLib::BrushSelector> selector = std::move(state.selector);
        std::unique_ptr<BrushLib::RecentBrushes> recent = std::move(state.recent);
        if (selector) {
            selector->SetCurrentVariants(nullptr);
            selector->SetCurrentCategories(nullptr);
        }
        // Only the list in memory is emptied; nothing is written here, and reloadInterface reads
        // the entries back.
        if (recent) recent->items.clear();
        BrushLib::close_brush_libraries();
        // The same objects return at the same addresses, so what the panels hold stays valid. One
        // that was null stays null, which openBrushLibrary tests for.
        state.selector = std::move(selector);
        state.recent = std::move(recent);
        CloseTypedContentLibraries();
        UserPreferences::finalize();
        OstBasedPresets::ForgetPaths();
        TabletPrefs::finalize();
        DataBinding::DataSourceSerializer::FinalizeInstances();
    }
    void contentReopened() override {
        ResetColorMixer();
        RefreshPerformanceDatasources();
    }
    // Returns false before touching the selector when the brush workspace cannot be set up; both
    // later paths return true.
    bool openBrushLibrary() override {
        if (!CWorkspaceManager::InitBrushWorkspace()) return false;
        BrushLib::BrushLibraryState& state = BrushLib::State();
        // One missing object is enough to take the full opening path; the refresh below needs
        // both.
        if (!state.selector || !state.recent) {
            BrushLib::OpenBrushSelector(state);
            return true;
        }
        // The kept selector shows the new workspace's libraries.
        state.selector->RefreshLibraries();
        // Replaces the null that closeContent set; the variant shown follows from the call after
        // it.
        state.selector->SetCurrentCategories(BrushLib::BrushCategoryLibrary::Current(state));
        BrushLib::ShowCurrentVariantInSelector(state);
        return true;
    }
    void loadShortcuts() override {
        // The clone crosshair is on after every switch.
        PrefsDialog::PrefsRecord()[PrefsDialog::PrefsField::misc_flags] |= kCloneCrosshairFlag;
        // The cast gives null when the source is not registered or does not hold a bool. The
        // record's bit is then set all the same, and just the bound value is skipped.
        if (auto* crosshair = dynamic_cast<DataBinding::DataSource<bool>*>(
                DataBinding::DataSourceRegistry::instance()->find("preferences-general-clone-crosshair", false)))
            crosshair->setValue(true, nullptr);
        // The new workspace's current key set gives the menus their keys.
        Zantiq::Orvella::Workspace::ShortcutService::instance().LoadShortcutTable(std::string());
    }
    bool mixerBrushLoading() override { return CColorMixCanvas::IsMixerBrushLoading(); }
    void reloadInterface() override {
        if (Feature::Enabled("Scripting")) start_always_recording();
        // The list may be absent, and then there is nothing to reload. Entries are read before the
        // reload notice, so the notice finds the list filled.
        if (auto* recent = BrushLib::State().recent.get()) {
            recent->deserialize();
            recent->onBrushesReloaded();
        }
    }
    void adjustDocking() override {
        adjust_docking_windows(true);
        // The operation is built for the front canvas and runs only when the layers data source
        // exists.
        LayerOps::Initialize rebuild(Picture::canvas::GetCanvasMainBuffer());
        if (DataBinding::LayersDataSource* layers = LayerOps::OrvellaLayersDataSource())
            layers->PerformOperation(rebuild);
    }
    void rebuildMenus() override {
        rebuild_palette_layout_menu();
        // Colour management is announced to the front canvas alone, and skipped when no canvas is
        // open.
        if (Picture::canvas* front = Picture::canvas::GetCanvasMainBuffer()) front->OnColorManagementChanged();
        TabletPrefs::validateState();
    }
    void rebuildBrushSearch() override {
        std::wstring user;
        // The call fills in the user library's path. When it fails, the user metadata is left out,
        // but the installed library's metadata is still created.
        if (BrushLib::compute_library_path(BrushLib::GetCurrentBrushLibraryName(), user,
                                               BrushLib::kUserDomain))
            (void)BrushLib::BrushMetadata::createCurrentUserBrushLibraryMetadata(user);
        (void)BrushLib::BrushMetadata::createCurrentInstalledBrushLibraryMetadata();
    }
    // Suppression is off while wk_done() closes the progress, and only then does the flag return
    // to its stored value. Restoring it first could leave wk_done() running suppressed.
    void endSwitch() override {
        wk_suppress_progress = false;
        wk_done();
        wk_suppress_progress = mSuppressed;
        // The menus answer again as they did before the switch.
        if (::in_modal_menu_state != mModal) modal_menu_state(mModal);
        // Lifted ahead of the brush variant preview update that ends this method.
        BrushPanels::StrokePreview::SuppressStrokePreview(false);
        Transform::PerspectiveGuidesPresets::getInstance().initialize();
        CThumbnails::ForceRedrawNavigatorPaletteImage();
        Palettes::NavigatorData::Instance()->UpdateNavigatorData();
        BrushLib::UpdateCurrentBrushVariantPreview(true);
    }

private:
    // Until beginSwitch has run, endSwitch would restore these: progress suppressed, menus not
    // modal.
    bool mSuppressed = true;
    bool mModal = false;
};

} // namespace

// The slot keeps a pointer to the host, so the host is held by the shell's parts rather than made
// locally. A host registered earlier stays in place, which makes a repeated call harmless.
void RegisterWorkspaceSwitchHost() {
    ShellWorkspaceSwitch& host = TheShellParts().held<ShellWorkspaceSwitch>();
    if (!Workspace::WorkspaceSwitchHost::isRegistered()) Workspace::WorkspaceSwitchHost::set(&host);
}

} // namespace Zantiq::Orvella::App
