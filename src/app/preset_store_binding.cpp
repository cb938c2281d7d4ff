// The preset record store of the program, over the workspace's presets file
// in front of the shipped default presets, and the dialog that names a new
// preset. A presets file that cannot be read answers as if it held nothing,
// and the reporter names it.
#include "app/preset_store_binding.h"
#include "app/shell_parts.h"

#include "app/framework_dialogs.h"
#include "app/missing_services.h"
#include "databinding/data_source.h"
#include "platform/strings/kvo_string.h"
#include "prefs/presets_store.h"
#include "prefs/sqlite_wrapper.h"
#include "resources/preset_records.h"

#include <set>
#include <string>

namespace Zantiq::Orvella::App {

namespace {

class WorkspacePresetRecords final : public Resources::IPresetRecordStore {
public:
    bool DoesPresetExist(unsigned int type, const TKvoStringUTF8& name) override {
        try {
            return OstBasedPresets::instance()->DoesPresetExist(type, name);
        } catch (const CppSQLite3Exception& e) {
            return failed(e);
        }
    }
    char** GetByOstAndName(unsigned int type, const TKvoStringUTF8& name) override {
        try {
            return OstBasedPresets::instance()->GetByOstAndName(type, name);
        } catch (const CppSQLite3Exception& e) {
            failed(e);
            return nullptr;
        }
    }
    bool AddUniquIdPreset(char** data, unsigned int type, const TKvoStringUTF8& name) override {
        try {
            return OstBasedPresets::instance()->AddUniquIdPreset(data, type, name);
        } catch (const CppSQLite3Exception& e) {
            return failed(e);
        }
    }
    bool DoesUserPresetExist(unsigned int type, const TKvoStringUTF8& name) override {
        try {
            return OstBasedPresets::instance()->DoesUserPresetExist(type, name);
        } catch (const CppSQLite3Exception& e) {
            return failed(e);
        }
    }
    std::set<TKvoStringUTF8> GetAllOstNames(unsigned int type) override {
        try {
            return OstBasedPresets::instance()->GetAllOstNames(type);
        } catch (const CppSQLite3Exception& e) {
            failed(e);
            return {};
        }
    }
    void DeletePreset(unsigned int type, const TKvoStringUTF8& name) override {
        try {
            OstBasedPresets::instance()->DeletePreset(type, name);
        } catch (const CppSQLite3Exception& e) {
            failed(e);
        }
    }

private:
    static bool failed(const CppSQLite3Exception& e) {
        Registered<IShellReporter>::get().report(
            "the presets file " +
            std::string(OstBasedPresets::instance()->UserPresetsPath().StrGet()) +
            " cannot be used: " + e.errorMessage());
        return false;
    }
};

// The framework's "Preset Name" dialog, the name offered in its source;
// cancelled, or with nobody to ask, no name.
class FrameworkPresetNames final : public Resources::INameDialog {
public:
    std::wstring askName(const std::string&, const std::string&, const std::wstring& proposed) override {
        DataBinding::DataSource<std::wstring> name("Dialog-Preset-Name", proposed, false);
        if (RunFrameworkDialog(L"Preset Name") != 1) return {};
        return name.getValue();
    }
};

} // namespace

void install_preset_record_store() {
    Resources::NameDialogSlot::set(&TheShellParts().held<FrameworkPresetNames>());
    WorkspacePresetRecords& store = TheShellParts().held<WorkspacePresetRecords>();
    // The paths of an earlier start-up (another workspace folder) are not kept.
    OstBasedPresets::ForgetPaths();
    Resources::PresetRecordStoreSlot::set(&store);
}

void uninstall_preset_record_store() {
    Resources::PresetRecordStoreSlot::set(nullptr);
    Resources::NameDialogSlot::set(nullptr);
}

} // namespace Zantiq::Orvella::App
