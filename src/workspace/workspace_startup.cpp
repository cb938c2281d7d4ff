// The workspace manager's start-up steps: opening the content libraries of
// the current workspace and making each type ready, the settings that hang on
// the preferences, the default files copied into the workspace and the brush
// library; and the reader of the legacy library preferences.
#include "workspace/workspace_startup.h"
#include "platform/strings/letter_case.h"
#include "workspace/workspace_manager.h"

#include "brushlib/library_opening.h"
#include "brushparams/brush_tracking.h"
#include "commands/menu_refresh.h"
#include "commands/update_dispatch.h"
#include "content/content_folders.h"
#include "content/content_paths.h"
#include "content/types/color_set_library.h"
#include "content/types/current_gradient.h"
#include "content/types/legacy_script_converter.h"
#include "content/types/script_item.h"
#include "content/types/stored_libraries.h"
#include "content/types/typed_libraries.h"
#include "databinding/data_source_registry.h"
#include "layerops/layer_operation.h"
#include "layerops/panel_responders.h"
#include "picture/canvas.h"
#include "picture/composition_grids_neighbour.h"
#include "picture/undo.h"
#include "platform/classic/mac_types.h"
#include "platform/classic/memory.h"
#include "platform/core/main_thread.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"
#include "prefs/prefs_dialog_host.h"
#include "prefs/settings_store.h"
#include "prefs/sqlite_wrapper.h"
#include "prefs/user_prefs.h"
#include "resources/alerts.h"
#include "script/recording.h"
#include "script/vocabulary.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;
namespace PrefsDialog = Zantiq::Orvella::Prefs::PrefsDialog;
namespace BrushTracking = Zantiq::Orvella::BrushParams::BrushTracking;

namespace Zantiq::Orvella::Workspace {

void IWorkspaceStartupHost::stepFailed(const std::string& text) { std::cerr << "start-up: " << text << "\n"; }
void IWorkspaceStartupHost::report(const std::string& text) { std::cerr << "workspace: " << text << "\n"; }

namespace {

namespace fs = std::filesystem;
using namespace Content;

constexpr short kStartupFailedAlert = 9876;
constexpr short kScriptingFailedIndex = 2;
constexpr UInt32 kUndoLevelsType = FourCC("UNPR");
constexpr UInt32 kLegacyLibrariesType = FourCC("PLIB");

// The update categories told that a type's libraries opened.
constexpr short kLooksOpened = 136;
constexpr short kNozzlesOpened = 142;
constexpr short kPatternsOpened = 145;
constexpr short kWeavesOpened = 149;

// The content types whose default names the steps use.
enum ContentType : int {
    kSelectionPortfolioType = 3,
    kGradientType = 4,
    kLookType = 6,
    kPaperType = 7,
    kNozzleType = 8,
    kImagePortfolioType = 9,
    kPatternType = 12,
    kWeaveType = 13,
    kColorSetType = 14,
    kBrushFolderType = 15,
    kDefaultBrushLibraryType = 16,
    kScriptingFolderType = 20,
    kWorkspaceDescriptionType = 21,
    kPresetsFolderType = 28,
    kFlowMapType = 31,
};

IWorkspaceStartupHost& Host() { return WorkspaceStartupHost::get(); }

// The collector a workspace switch holds, if any.
CollectStepFailures* gCollector = nullptr;

// A step that ends start-up says why, or, during a switch, hands the reason
// to the switch.
void StepFailed(const std::string& text) {
    if (gCollector != nullptr)
        gCollector->add(text);
    else
        Host().stepFailed(text);
}

bool FeatureOn(const char* name) {
    Framework::ICombinedServices* services = _AppServices();
    return services != nullptr && services->FeatureEnabled(name);
}

bool HaveContent() { return ContentsManager::GetInstance()->IsInitialized(); }

std::wstring UserFolder() { return ContentsManager::GetInstance()->GetPath(ContentDomain::Workspace); }

std::wstring DefaultName(int type) { return ContentsManager::GetDefaultFileName(type); }

std::wstring PreferenceText(UserPreferences::String& preference) {
    const TKvoStringUTF8 value = preference.get();
    return value.GetUTF8() ? utf8_to_w(value.GetUTF8()) : std::wstring();
}

// Opens every library of one type. The program does not ship libraries of
// every type yet: for a type without an application folder there is no
// default library to fall back to, so the user's libraries (if any) are
// left to ForceLibraryReady and that is no failure. Otherwise a failed
// opening ends the step, saying which type and folders.
template <class L> bool OpenType(const std::wstring& defaultKey, const char* what) {
    if (L::OpenAll(defaultKey)) return true;
    const L probe;
    const std::wstring application = probe.GetDefaultReadPath();
    const std::wstring user = probe.GetDefaultWritePath();
    if (!Paths::FolderExists(application)) return true;
    StepFailed(std::string("the ") + what + " libraries could not be opened from " + w_to_utf8(application) +
                      " and " + w_to_utf8(user) + " (no library, or none named \"" + w_to_utf8(defaultKey) + "\")");
    return false;
}

// The last-used library of a type, when the type is not ready: a switch that
// fails is not checked, ForceLibraryReady picks one after.
template <class L> void RestoreLastUsed(UserPreferences::String& preference) {
    const std::wstring key = PreferenceText(preference);
    if (key.empty() || LibraryIsReady<L>()) return;
    (void)L::SwitchTo(key);
}

// Installs the selected item of the type's current library into the tools,
// unless opening or readying the library installed it already (a paper's
// grain is costly to build twice).
template <class L> void InstallSelected() {
    if (L* current = L::Current())
        if (LibraryItem* item = current->GetSelected(true))
            if (item->GetUniqueId() != current->InstalledItemId()) item->Select();
}

// The full path of an entry of the user's workspace folder.
std::wstring InUserFolder(const std::wstring& name) { return UserFolder() + name; }

// Copies one file when the target is missing; a failed copy is reported.
void CopyIfMissing(const std::wstring& from, const std::wstring& to) {
    if (Paths::FileExists(to) || !Paths::FileExists(from)) return;
    std::error_code error;
    fs::copy_file(Paths::FsPath(from), Paths::FsPath(to), fs::copy_options::skip_existing, error);
    if (error) Host().report("could not copy " + w_to_utf8(from) + " to " + w_to_utf8(to) + ": " + error.message());
}

// The user's folder of a content kind, made when missing; false (reported)
// when it cannot be made.
bool OpenUserFolder(int type) {
    const std::wstring name = DefaultName(type);
    if (name.empty()) return false;
    const std::wstring folder = InUserFolder(name);
    if (Paths::MakeFolder(folder)) return true;
    Host().report("the folder " + w_to_utf8(folder) + " could not be made");
    return false;
}

// The gradients, then the weaves, each made ready and installed.
bool OpenGradientsAndWeaves() {
    if (FeatureOn(GradientLibraryTraits::kFeature)) {
        Host().beforeGradientsOpen();
        if (!OpenType<GradientLibrary>(DefaultName(kGradientType), "gradient")) return false;
        // A gradient library the preference names that no longer exists is
        // not switched to.
        const std::wstring key = PreferenceText(UserPreferences::grad_file);
        if (!key.empty() && GradientLibrary::Collection().GetLibraryByKey(key) != nullptr)
            RestoreLastUsed<GradientLibrary>(UserPreferences::grad_file);
        ForceLibraryReady<GradientLibrary>();
        Host().gradientsOpened();
    }
    if (FeatureOn(WeaveLibraryTraits::kFeature)) {
        if (!OpenType<WeaveLibrary>(DefaultName(kWeaveType), "weave")) return false;
        RestoreLastUsed<WeaveLibrary>(UserPreferences::weave_file);
        ForceLibraryReady<WeaveLibrary>();
        Host().weavesOpened();
        update_void_dispatcher(kWeavesOpened, false);
    }
    return true;
}

// A settings record's bytes; none when it is absent or the settings file
// cannot be read (which the preference records report).
std::optional<std::vector<uint8_t>> ReadRecord(UInt32 type, SInt16 id) {
    try {
        Handle stored = OrvellaSettings::GetByOstAndId(type, id);
        if (stored == nullptr) return std::nullopt;
        const Size size = std::max<Size>(GetHandleSize(stored), 0);
        const auto* bytes = reinterpret_cast<const uint8_t*>(*stored);
        std::vector<uint8_t> data(bytes, bytes + size);
        DisposeHandle(stored);
        return data;
    } catch (const CppSQLite3Exception&) {
        return std::nullopt;
    }
}

bool OpenBrushLibraries() {
    if (!OpenUserFolder(kBrushFolderType)) return false;
    const std::wstring preferred = PreferenceText(UserPreferences::brush_file());
    if (!preferred.empty() && BrushLib::open_brush_library(preferred, true)) return true;
    const std::wstring fallback = DefaultName(kDefaultBrushLibraryType);
    if (fallback.empty() || Platform::SameTextIgnoringCase(fallback, preferred)) return false;
    return BrushLib::open_brush_library(fallback, true);
}

} // namespace

bool CollectionIsReady(LibraryCollection& collection) {
    Library* current = collection.GetCurrent();
    return current != nullptr && current->GetSelected(true) != nullptr;
}

bool ForceCollectionReady(LibraryCollection& collection) {
    if (CollectionIsReady(collection)) return true;
    if (collection.GetAllKeys().empty()) return false;
    if (collection.GetCurrent() == nullptr) {
        LibraryCollection::LibraryList& list = collection.List();
        DataBinding::ILibrary* chosen = nullptr;
        for (unsigned long row = 0; row < list.count() && !chosen; ++row)
            if (list.getIsEnabledAtIndex(row)) chosen = list.getKeyAtIndex(row);
        for (unsigned long row = 0; row < list.count() && !chosen; ++row) chosen = list.getKeyAtIndex(row);
        auto* library = dynamic_cast<Library*>(chosen);
        if (library == nullptr) return false;
        collection.SetCurrent(library);
    }
    Library* library = collection.GetCurrent();
    if (library == nullptr) return false;
    if (library->GetSelected(true) != nullptr) return true;
    LibraryItem* item = library->GetDefaultItem();
    if (item == nullptr) item = library->GetItem(std::size_t(0));
    if (item == nullptr) return false;
    {
        NonUserSelect quiet(library);
        library->Select(item, false);
    }
    return CollectionIsReady(collection);
}

void LoadUndoLevels() {
    const auto record = ReadRecord(kUndoLevelsType, 0);
    Picture::load_undo_levels(record && !record->empty() ? record->data() : nullptr, record ? record->size() : 0);
}

void CopyDefaultWorkspaceDescription() {
    if (!HaveContent()) return;
    const std::wstring name = DefaultName(kWorkspaceDescriptionType);
    CopyIfMissing(ContentsManager::GetInstance()->GetPath(ContentDomain::ResourceSupport) + name, InUserFolder(name));
}

void CopyDefaultPresets() {
    if (!HaveContent()) return;
    const std::wstring name = DefaultName(kPresetsFolderType);
    if (!OpenUserFolder(kPresetsFolderType)) return;
    const std::wstring defaults = ContentsManager::GetInstance()->GetPath(ContentDomain::Presets);
    if (!Paths::FolderExists(defaults)) return;
    std::error_code error;
    for (fs::directory_iterator it(Paths::FsPath(defaults), error), end; !error && it != end; it.increment(error)) {
        std::error_code kind;
        if (!it->is_regular_file(kind)) continue;
        const std::wstring file = utf8_to_w(it->path().filename().string());
        CopyIfMissing(defaults + file, InUserFolder(name + L"/" + file));
    }
}

CollectStepFailures::CollectStepFailures() : mOuter(gCollector) { gCollector = this; }

CollectStepFailures::~CollectStepFailures() { gCollector = mOuter; }

void CollectStepFailures::add(const std::string& text) {
    if (!mText.empty()) mText += "; ";
    mText += text;
}

} // namespace Zantiq::Orvella::Workspace

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Workspace;
using namespace Zantiq::Orvella::Content;

bool CWorkspaceManager::InitWorkspaceFiles() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (!initialize_scripts()) {
        stop_alert(kStartupFailedAlert, kScriptingFailedIndex, TKvoStringUTF8(), 0);
        Host().report("scripting could not be set up");
        return false;
    }
    if (!Host().menuServiceReady()) return false;
    if (HaveContent()) {
        if (FeatureOn(LightingLibraryTraits::kFeature)) {
            if (!OpenType<LightingLibrary>(StartupDefaultKey<LightingLibraryTraits>(), "lighting")) return false;
            ForceLibraryReady<LightingLibrary>();
        }
        if (FeatureOn(LookLibraryTraits::kFeature)) {
            if (!OpenType<LookLibrary>(DefaultName(kLookType), "look")) return false;
            RestoreLastUsed<LookLibrary>(UserPreferences::look_file);
            ForceLibraryReady<LookLibrary>();
            update_void_dispatcher(kLooksOpened, false);
        }
        Host().beginFillSourceHold();
        const bool opened = OpenGradientsAndWeaves();
        Host().endFillSourceHold();
        if (!opened) return false;
    }
    // An unreadable settings file leaves the tracking defaults; the
    // preference records report it.
    try {
        BrushTracking::get_BTST_resource();
    } catch (const CppSQLite3Exception&) {
    }
    Host().emptyFrameStackQueue();
    LoadUndoLevels();
    CopyDefaultWorkspaceDescription();
    return true;
}

bool CWorkspaceManager::InitWorkspacePrefs() {
    ORVELLA_ASSERT_MAIN_THREAD();
    Host().loadPreferences();
    if (HaveContent()) {
        // The colour sets are read by the colour area (its stored sets); the
        // remembered set is made current when the sets are not ready.
        const std::wstring colourSet = PreferenceText(UserPreferences::color_set_file());
        if (!colourSet.empty() && !LibraryIsReady<ColorSetLibrary>()) (void)ColorSetLibrary::SwitchTo(colourSet, true);

        const bool flowMaps = FeatureOn("FlowMapLibrary");
        if (flowMaps && !OpenType<FlowMapLibrary>(DefaultName(kFlowMapType), "flow map")) return false;
        if (!OpenType<PaperLibrary>(DefaultName(kPaperType), "paper")) return false;
        ForceLibraryReady<PaperLibrary>();
        InstallSelected<PaperLibrary>();
        if (flowMaps) {
            ForceLibraryReady<FlowMapLibrary>();
            InstallSelected<FlowMapLibrary>();
        }
        if (FeatureOn(NozzleLibraryTraits::kFeature)) {
            if (!OpenType<NozzleLibrary>(DefaultName(kNozzleType), "nozzle")) return false;
            RestoreLastUsed<NozzleLibrary>(UserPreferences::nozzle_file);
            ForceLibraryReady<NozzleLibrary>();
            update_void_dispatcher(kNozzlesOpened, false);
        }
    }
    Host().buildStrokeMenu();
    PrefsDialog::Host()->init_cursors();
    Host().loadShapePreferences();
    if (!HaveContent()) return true;
    CopyDefaultPresets();
    if (FeatureOn(PortfolioSelectionLibraryTraits::kFeature)) {
        if (!OpenType<PortfolioSelectionLibrary>(DefaultName(kSelectionPortfolioType), "selection portfolio"))
            return false;
        RestoreLastUsed<PortfolioSelectionLibrary>(UserPreferences::sel_port_file);
        ForceLibraryReady<PortfolioSelectionLibrary>();
    }
    if (FeatureOn(PortfolioImageLibraryTraits::kFeature)) {
        if (!OpenType<PortfolioImageLibrary>(DefaultName(kImagePortfolioType), "image portfolio")) return false;
        RestoreLastUsed<PortfolioImageLibrary>(UserPreferences::image_port_file);
        ForceLibraryReady<PortfolioImageLibrary>();
    }
    if (FeatureOn(PatternLibraryTraits::kFeature)) {
        if (!OpenType<PatternLibrary>(DefaultName(kPatternType), "pattern")) return false;
        RestoreLastUsed<PatternLibrary>(UserPreferences::pattern_file);
        update_void_dispatcher(kPatternsOpened, false);
        // The pattern installed at start-up leaves the fill source alone.
        Host().beginFillSourceHold();
        ForceLibraryReady<PatternLibrary>();
        Host().endFillSourceHold();
    }
    if (FeatureOn("Scripting")) {
        // The script libraries: the recorded scripts kept as library items.
        if (!OpenType<ScriptItemLibrary>(StartupDefaultKey<ScriptLibraryTraits>(), "script")) return false;
        ForceLibraryReady<ScriptItemLibrary>();
        LegacyScriptConverter::ConvertEarlierDefaultLibrary();
        // A first start has no script library: the user's own is made now,
        // so the Scripts panel lists what is recorded into it.
        std::string why;
        if (!ScriptStore::EnsureLibrary(&why)) StepFailed(why);
        // Background recordings past their days are let go.
        delete_expired_sessions();
        if (!OpenUserFolder(kScriptingFolderType)) {
            StepFailed("the scripting folder could not be made in " + w_to_utf8(UserFolder()));
            return false;
        }
    }
    return true;
}

bool CWorkspaceManager::InitWorkspacePalettes() {
    ORVELLA_ASSERT_MAIN_THREAD();
    palettes_settings settings{};
    PrefsDialog::Host()->read_palettes_settings(&settings);
    PrefsDialog::Host()->setWindowBackgroundColor(settings.workspace_color);
    return true;
}

bool CWorkspaceManager::InitWorkspaceUI(bool toggleMixer) {
    ORVELLA_ASSERT_MAIN_THREAD();
    (void)CCompIntfGradSelector::getInstance(true);
    LayerOps::Initialize start(Picture::canvas::GetCanvasMainBuffer());
    if (DataBinding::LayersDataSource* layers = LayerOps::OrvellaLayersDataSource())
        layers->PerformOperation(start);
    Host().initMenuInterface();
    Host().applySavedColours();
    update_last_commands();
    Host().initFunctionKeys();
    if (toggleMixer) Host().toggleMixerBrushLoading();
    Host().rebuildTemplates();
    Host().buildTemplatesMenu();
    return true;
}

bool CWorkspaceManager::InitBrushWorkspace() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Without a workspace folder (it could not be made, which was reported)
    // the program starts with the engine's own brush.
    if (!HaveContent()) return true;
    if (OpenBrushLibraries()) return true;
    StepFailed("no brush library could be opened (neither \"" +
                      w_to_utf8(PreferenceText(UserPreferences::brush_file())) + "\" nor \"" +
                      w_to_utf8(DefaultName(kDefaultBrushLibraryType)) + "\")");
    return false;
}

bool CWorkspaceManager::ReinitializeBrushLibrary() {
    ORVELLA_ASSERT_MAIN_THREAD();
    const bool opened = InitBrushWorkspace();
    if (DataBinding::IDataSource* current = DataBinding::DataSourceRegistry::instance()->find("current-brush", true))
        current->notify(nullptr);
    return opened;
}

bool CWorkspaceManager::InitWorkspacePresets() {
    ORVELLA_ASSERT_MAIN_THREAD();
    Registered<Picture::ICompositionGrids>::get().update_golden_grid_controls(true);
    Registered<Picture::ICompositionGrids>::get().update_layout_grid_controls(true);
    Host().initUnderpaintingStyles();
    return true;
}

void load_prefs_libs_v11_and_older(prefs_libs_v11_and_older& record) {
    std::memset(&record, 0, sizeof record);
    const auto stored = ReadRecord(kLegacyLibrariesType, 2);
    if (!stored) return;
    if (stored->size() == sizeof record) {
        std::memcpy(&record, stored->data(), sizeof record);
        return;
    }
    (void)OrvellaSettings::DeleteByOstAndId(kLegacyLibrariesType, 2);
}
