// Shared fixture of the script tests: shipped string tables, a scratch data
// folder, a presenter that records every alert, an empty channel list and a
// fresh current script library.
#pragma once

#include "databinding/binding_services.h"
#include "databinding/typed_data_source.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "support/alert_recorder.h"
#include "resources/substitution.h"
#include "script/session.h"

#include "support/data_source_lookup.h"
#include "support/scratch_script_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace script_test {

using orvella_test::ScopedEnv;
using orvella_test::ScratchFolder;

using RecordingPresenter = orvella_test::RecordingAlertPresenter;

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        CStringSubstitution::shutdown();
        Zantiq::Orvella::Platform::String::Table::finalize();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        ResetAlertLogPathName();
        reset_session_channels();
        script_sessions().always_recording_channel = nullptr;
        script_sessions().session_storage_type = 0;
        library = std::make_unique<orvella_test::ScratchScriptStore>(data.folder("store"));
    }
    void TearDown() override {
        kill_all_sessions();
        set_session_block_limit(0);
        library.reset();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        ResetAlertLogPathName();
        CStringSubstitution::shutdown();
        Zantiq::Orvella::Platform::String::Table::finalize();
    }

    // Bytes written so far into a memory channel.
    static std::vector<unsigned char> written(const session_channel* c) {
        const auto* start = reinterpret_cast<const unsigned char*>(*c->buffer);
        return std::vector<unsigned char>(start, start + channel_bytes_written(c));
    }
    // A memory channel that receives broadcasts, like a recording session.
    static session_channel* recordingMemoryChannel() {
        session_channel* c = token_start(1, 0);
        c->flags |= kChannelReceives;
        return c;
    }

    ScratchFolder data;
    ScopedEnv dataHome{"XDG_DATA_HOME", data.path().c_str()};
    ScopedEnv resources{"ORVELLA_RESOURCES", orvella_test::resources_dir()};
    ScopedEnv language{"LANG", "en_US.UTF-8"};
    RecordingPresenter alerts;
    std::unique_ptr<orvella_test::ScratchScriptStore> library;
};

// The dialog data source registered under the name, as the type it holds;
// null when there is none.
template <class T>
Zantiq::Orvella::DataBinding::TypedDataSource<T>* source(const std::string& name) {
    return orvella_test::registered_source<T>(name);
}

inline std::vector<unsigned char> hex(std::initializer_list<int> bytes) {
    std::vector<unsigned char> v;
    for (int b : bytes) v.push_back(static_cast<unsigned char>(b));
    return v;
}

} // namespace script_test
