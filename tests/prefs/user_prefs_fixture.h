// Fixture for the preference-file tests: every test gets its own preference
// folder (XDG_CONFIG_HOME), its own application defaults, legacy record and
// edit area, and ends by finalizing the string and tablet preferences and
// writing the serializers, so no value or file leaks into the next test.
#pragma once

#include "databinding/data_source_registry.h"
#include "databinding/data_source_serializer.h"
#include "databinding/typed_data_source.h"
#include "platform/services/app_services.h"
#include "platform/linux/lnx_file_ops.h"
#include "prefs/tablet_prefs.h"
#include "prefs/user_prefs.h"
#include "prefs/user_prefs_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "support/test_support.h"

namespace orvella_prefs_test {

// The folder XDG_CONFIG_HOME points at between tests (user_prefs_environment.cpp).
const std::string& GuardFolder();

class CountingListener : public Zantiq::Orvella::DataBinding::IDataListener {
public:
    void onSourceChanged(const Zantiq::Orvella::DataBinding::IDataSource*) override { ++calls; }
    int calls = 0;
};

inline TKvoStringUTF8 utf8(const std::string& text) {
    TKvoStringUTF8 s;
    s.FromUTF8(text.c_str());
    return s;
}
inline std::string text(const TKvoStringUTF8& s) {
    return s.GetUTF8();
}

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mScratch.emplace("orvella-prefs-");
        mFolder = mScratch->path();
        useConfigHome(mFolder);
        Zantiq::Orvella::Prefs::UserPreferences::RegisterApplicationDefaults([this](const std::string& key) {
            mAskedDefaults.push_back(key);
            const auto found = mDefaults.find(key);
            return found == mDefaults.end() ? std::nullopt
                                            : std::optional<std::string>(found->second);
        });
        Zantiq::Orvella::Prefs::UserPreferences::RegisterLegacyPrefsRecord(mRecord);
        Zantiq::Orvella::Prefs::TabletPrefs::CurrentEditArea::set(nullptr);
        auto* registry = Zantiq::Orvella::DataBinding::DataSourceRegistry::instance();
        if (initializeRegistry() && !registry->isInitialized()) registry->initialize();
    }

    void TearDown() override {
        Zantiq::Orvella::Prefs::UserPreferences::finalize();
        Zantiq::Orvella::Prefs::TabletPrefs::finalize();
        Zantiq::Orvella::DataBinding::DataSourceSerializer::FinalizeInstances();
        Zantiq::Orvella::Prefs::UserPreferences::RegisterApplicationDefaults({});
        Zantiq::Orvella::Prefs::UserPreferences::RegisterLegacyPrefsRecord(nullptr);
        Zantiq::Orvella::Prefs::TabletPrefs::CurrentEditArea::set(nullptr);
        Zantiq::Orvella::Framework::AppServicesSlot::set(nullptr);
        ::setenv("XDG_CONFIG_HOME", GuardFolder().c_str(), 1);
        Zantiq::Orvella::DataBinding::DataSourceSerializer::ForgetValidation();
        mScratch.reset();
    }

    // Whether SetUp runs the registry's start-up pass (when it has not run).
    virtual bool initializeRegistry() const { return true; }

    // Points the user preference file at another folder, as a workspace
    // change does; serializers of the old folder must be written first.
    static void useConfigHome(const std::string& folder) {
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        Zantiq::Orvella::DataBinding::DataSourceSerializer::ForgetValidation();
    }

    // Start-up as the shell runs it: the preference file is read again and
    // every registered data source takes its stored value.
    static void startUp() {
        Zantiq::Orvella::DataBinding::DataSourceSerializer::FinalizeInstances();
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->initialize();
    }

    static Zantiq::Orvella::DataBinding::DataSourceSerializer* serializer() {
        return Zantiq::Orvella::DataBinding::DataSourceSerializer::Instance(std::wstring());
    }

    std::string prefsPath() const { return mFolder + "/Orvella/UserPrefs.xml"; }

    static void writeFile(const std::string& path, const std::string& content) {
        Zantiq::Orvella::Platform::Linux::MakeFolders(path.substr(0, path.find_last_of('/')), 0700);
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }
    static std::string
    prefsDocument(const std::vector<std::pair<std::string, std::string>>& entries) {
        std::string content = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<preferences>";
        for (const auto& [name, value] : entries)
            content += "<datasource name=\"" + name + "\">" + value + "</datasource>";
        return content + "</preferences>";
    }
    // The stored text under a name in the default serializer's document, or
    // "<absent>".
    static std::string storedText(const std::string& name) {
        const auto* node = serializer()->entry(name, false);
        return node ? node->value : std::string("<absent>");
    }

    std::optional<orvella_test::ScratchFolder> mScratch;
    std::string mFolder;
    std::map<std::string, std::string> mDefaults;
    std::vector<std::string> mAskedDefaults;
    unsigned char mRecord[Zantiq::Orvella::Prefs::UserPreferences::kLegacyPrefsRecordSize] = {};
};

} // namespace orvella_prefs_test
