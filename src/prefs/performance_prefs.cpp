// The performance data sources, the listeners that mirror the two switches
// into the shell's legacy record, and the reading, validation and writing of
// the three settings kept in the configuration serializer.
#include "prefs/performance_prefs.h"

#include "platform/services/app_services.h"
#include "platform/services/debug_output.h"
#include "prefs/user_prefs_host.h"

#include <algorithm>
#include <omp.h>

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;

using Zantiq::Orvella::DataBinding::DataSource;
using Zantiq::Orvella::DataBinding::DataSourceSerializer;
using Zantiq::Orvella::DataBinding::IDataListener;
using Zantiq::Orvella::DataBinding::IDataSource;

namespace {

// Sets or clears one bit of the legacy record's flags byte as the source says.
class MiscFlagMirror : public IDataListener {
public:
    MiscFlagMirror(DataSource<bool>& source, unsigned char flag) : mSource(source), mFlag(flag) {
        source.registerForChangeNotifications(this, true);
    }
    void onSourceChanged(const IDataSource*) override {
        unsigned char& flags =
            UserPreferences::LegacyPrefsRecord()[UserPreferences::kLegacyPrefsMiscFlags];
        if (mSource.getValue())
            flags = static_cast<unsigned char>(flags | mFlag);
        else
            flags = static_cast<unsigned char>(flags & ~mFlag);
    }

private:
    DataSource<bool>& mSource;
    unsigned char mFlag;
};

std::vector<std::string>& failedRestores() {
    static auto* const names = new std::vector<std::string>;
    return *names;
}

} // namespace

DataSource<bool> sAreaAveraging("area-averaging", true, true);
DataSource<bool> sCloneSourceRefDoNotWarn("clone-reference-do-not-warn", false, true);

namespace {
MiscFlagMirror gAreaAveragingMirror(sAreaAveraging, UserPreferences::kMiscFlagAreaAveraging);
MiscFlagMirror gCloneWarningMirror(sCloneSourceRefDoNotWarn,
                                   UserPreferences::kMiscFlagCloneReferenceDoNotWarn);
} // namespace

DataSource<float> gMemoryMax("memory-max-allowed", 80.0f, false);
DataSource<int> gMulticoreMax("multicore-max-cores", 0, false);
DataSource<int> gMulticoreValue("multicore-number-of-cores", 1, false);

namespace {

DataSource<bool> sEnableBrushMultiCore("brush-multicore-enabled", true, false);

// The serializer of the user preference file, or, in editions that keep the
// memory settings in the workspace configuration folder, that folder's
// "UserPrefs.xml" (its path found once per process).
DataSourceSerializer* getConfigFolderDataSourceSerializer() {
    if (_AppServices()->FeatureEnabled("MemorySettingsInConfigFolder")) {
        static std::wstring path;
        if (path.empty()) {
            const std::wstring folder = WorkspaceConfigFolder::get().config_folder();
            if (!folder.empty()) path = folder + L"/UserPrefs.xml";
        }
        if (!path.empty()) return DataSourceSerializer::InstanceWinFullPath(path);
    }
    return DataSourceSerializer::Instance(std::wstring());
}

// Assigns the stored value of the source, if there is one that reads; an
// unreadable text leaves the value, is reported and counts as absent.
template <class T> bool readStoredValue(DataSource<T>& source) {
    DataSourceSerializer* serializer = getConfigFolderDataSourceSerializer();
    if (!serializer) return false;
    const std::string name = source.getName();
    const Zantiq::Orvella::Platform::XML::Node* node = serializer->entry(name, false);
    if (!node) return false;
    try {
        source = node->getValue<T>();
    } catch (const QzvPref::Detail::BadConversion&) {
        failedRestores().push_back(name);
        Zantiq::Orvella::Platform::dbg_printf(
            "performance setting \"%s\": stored value unreadable, kept %s\n", name.c_str(),
            w_to_utf8(QzvPref::ToString<T>(source.getValue())).c_str());
        return false;
    }
    return true;
}

template <class T> void writeStoredValue(DataSource<T>& source) {
    DataSourceSerializer* serializer = getConfigFolderDataSourceSerializer();
    if (!serializer) return;
    if (Zantiq::Orvella::Platform::XML::Node* node = serializer->entry(source.getName(), true))
        node->setValue<T>(source.getValue());
}

} // namespace

void InitializePerformanceDatasources() {
    failedRestores().clear();

    if (!readStoredValue(gMemoryMax)) {
        const float percent =
            UserPreferences::ApplicationDefaultFloat("memory-max-allowed-percent", 0.0f);
        if (percent > 5.0f) {
            gMemoryMax.setValue(percent, nullptr);
            writeStoredValue(gMemoryMax);
        }
    }

    readStoredValue(gMulticoreMax);
    readStoredValue(gMulticoreValue);

    constexpr int kFloor = 1;
    const int offered = omp_get_max_threads();
    if (offered != gMulticoreMax.getValue()) {
        gMulticoreMax.setValue(offered, nullptr);
        gMulticoreValue.setValue(std::max(kFloor, gMulticoreMax.getValue() / 2), nullptr);
    }
    if (gMulticoreValue.getValue() <= 0 || gMulticoreValue.getValue() > gMulticoreMax.getValue())
        gMulticoreValue.setValue(std::max(kFloor, gMulticoreMax.getValue() / 2), nullptr);

    omp_set_num_threads(gMulticoreValue.getValue());
    sEnableBrushMultiCore.setValue(gMulticoreValue.getValue() > 1, nullptr);
}

void WritePerformanceDatasources() {
    writeStoredValue(gMemoryMax);
    writeStoredValue(gMulticoreMax);
    writeStoredValue(gMulticoreValue);
}

void RefreshPerformanceDatasources() {
    gMulticoreMax.notify(nullptr);
    gMulticoreValue.notify(nullptr);
    sEnableBrushMultiCore.notify(nullptr);
}

const std::vector<std::string>& PerformanceFailedRestores() {
    return failedRestores();
}

