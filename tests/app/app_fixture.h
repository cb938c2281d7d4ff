// Fixture of the shell's preference and quit tests: a scratch data folder
// for the workspace (and so the settings file), an empty resources folder,
// the edition's feature set, and a reporter that keeps what the shell
// reports.
#pragma once

#include "app/feature.h"
#include "app/missing_services.h"
#include "app/pref_records.h"
#include "content/content_folders.h"
#include "platform/strings/string_conversions.h"
#include "prefs/settings_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app_test {

struct RecordingReporter : Zantiq::Orvella::App::IShellReporter {
    void report(const std::string& message) override { lines.push_back(message); }
    std::vector<std::string> lines;
};

// The content folders made in the scratch folder as the start-up makes them
// (the installation is the folder that holds the resources), for the life
// of the guard.
class ScopedContentFolders {
public:
    ScopedContentFolders(const std::string& installation, const std::string& resources,
                         const std::string& dataHome) {
        Zantiq::Orvella::Content::ContentsManager::GetInstance()->Initialize(
            {utf8_to_w(installation + "/"), utf8_to_w(resources + "/"), utf8_to_w(dataHome + "/")},
            Zantiq::Orvella::Content::kResetNone);
    }
    ~ScopedContentFolders() { Zantiq::Orvella::Content::ContentsManager::finalize(); }
    ScopedContentFolders(const ScopedContentFolders&) = delete;
    ScopedContentFolders& operator=(const ScopedContentFolders&) = delete;
};

class ShellFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::set<std::string> names;
        staticFeaturesInitialize(names);
        Zantiq::Orvella::App::setFeaturesEnabled(names);
        Registered<Zantiq::Orvella::App::IShellReporter>::set(&reporter);
        Zantiq::Orvella::App::ClearPreferenceReports();
    }
    void TearDown() override {
        Registered<Zantiq::Orvella::App::IShellReporter>::set(nullptr);
        Zantiq::Orvella::App::ClearPreferenceReports();
        Zantiq::Orvella::App::Feature::Finalize();
    }

    static std::string SettingsFile() { return w_to_utf8(OrvellaSettings::getPathToSettingsFileInUtf8()); }
    std::string WorkspaceFolder() const { return scratch.path() + "/data/Orvella/Content/Default/"; }

    orvella_test::ScratchFolder scratch{"orvella-shell-"};
    std::string resourcesFolder = scratch.folder("resources");
    orvella_test::ScopedEnv dataHome{"XDG_DATA_HOME", scratch.folder("data")};
    orvella_test::ScopedEnv resources{"ORVELLA_RESOURCES", resourcesFolder};
    RecordingReporter reporter;
};

} // namespace app_test
