// A fixture for the workspace tests: its own preference folder and scratch
// workspaces folder, and a clean registry, singleton and menu bindings after
// each test.
#pragma once

#include "databinding/data_source_registry.h"
#include "databinding/data_source_serializer.h"
#include "platform/services/app_services.h"
#include "workspace/menu_datasource.h"
#include "workspace/workspace_host.h"
#include "workspace/workspace_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace orvella_test {

// Records what the manager asks of the layers above it.
struct RecordingHost : Zantiq::Orvella::Workspace::IWorkspaceHost {
    void serializeQuit() override { calls.push_back("serialize"); }
    void saveRecentBrushes() override { calls.push_back("recent brushes"); }
    void terminateScripts() override { calls.push_back("terminate scripts"); }
    void killAllSessions() override { calls.push_back("kill sessions"); }
    void commitLibraryChanges() override { calls.push_back("commit"); }
    void reportFailure(const std::wstring& text) override { failures.push_back(text); }
    std::vector<std::string> calls;
    std::vector<std::wstring> failures;
};

class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", scratch.path().c_str(), 1);
        Zantiq::Orvella::DataBinding::DataSourceSerializer::ForgetValidation();
    }
    void TearDown() override {
        CWorkspaceManager::finalize();
        for (const std::string& name : bound) MenuHandleDatasource::clear(name);
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->finalize();
        Zantiq::Orvella::Framework::AppServicesSlot::set(nullptr);
        Zantiq::Orvella::DataBinding::DataSourceSerializer::ForgetValidation();
    }
    static TKvoStringUTF8 U(const std::string& text) {
        TKvoStringUTF8 out;
        out.FromUTF8(text.c_str());
        return out;
    }
    static std::string S(const TKvoStringUTF8& text) { return text.GetUTF8() ? text.GetUTF8() : ""; }

    ScratchFolder scratch{"orvella-workspace-"};
    RecordingHost host;
    ScopedSlot<Zantiq::Orvella::Workspace::WorkspaceHost> hostSlot{&host};
    // Bindings a test made, cleared at its end (the lists go with the test).
    std::vector<std::string> bound;
};

} // namespace orvella_test
