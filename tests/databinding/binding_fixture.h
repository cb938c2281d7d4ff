// A fixture for data-binding tests: every test gets its own preference folder
// (XDG_CONFIG_HOME) and ends with the registry's shut-down pass, so no
// registered source, serializer or kept answer leaks into the next test.
#pragma once

#include "databinding/data_source_registry.h"
#include "databinding/data_source_serializer.h"
#include "databinding/typed_data_source.h"
#include "platform/services/app_services.h"
#include "platform/linux/lnx_file_ops.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>
#include "support/test_support.h"

namespace Zantiq::Orvella::DataBinding::Testing {

// A listener that records every notification and the value seen then.
class RecordingListener : public IDataListener {
public:
    explicit RecordingListener(std::vector<std::string>* log = nullptr, std::string tag = {})
        : mLog(log), mTag(std::move(tag)) {}
    void onSourceChanged(const IDataSource* source) override {
        ++calls;
        lastSource = source;
        if (mLog) mLog->push_back(mTag);
        if (onCall) onCall();
    }
    int calls = 0;
    const IDataSource* lastSource = nullptr;
    std::function<void()> onCall;

private:
    std::vector<std::string>* mLog;
    std::string mTag;
};

class BindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        mScratch.emplace("orvella-binding-");
        mFolder = mScratch->path();
        mConfigHome.emplace("XDG_CONFIG_HOME", mFolder);
        DataSourceSerializer::ForgetValidation();
    }
    void TearDown() override {
        DataSourceRegistry::instance()->finalize();
        Framework::AppServicesSlot::set(nullptr);
        DataSourceSerializer::ForgetValidation();
        // What is stored after the test goes where it went before the test,
        // never into the removed folder.
        mConfigHome.reset();
        mScratch.reset();
    }

    // The default preference file of this test.
    std::string prefsPath() const { return mFolder + "/Orvella/UserPrefs.xml"; }

    void writeFile(const std::string& path, const std::string& text) {
        Platform::Linux::MakeFolders(path.substr(0, path.find_last_of('/')), 0700);
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // A preference document with the given "datasource" entries.
    static std::string
    prefsDocument(const std::vector<std::pair<std::string, std::string>>& entries) {
        std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<preferences>";
        for (const auto& [name, value] : entries)
            text += "<datasource name=\"" + name + "\">" + value + "</datasource>";
        return text + "</preferences>";
    }

    std::optional<orvella_test::ScratchFolder> mScratch;
    std::optional<orvella_test::ScopedEnv> mConfigHome;
    std::string mFolder;
};

} // namespace Zantiq::Orvella::DataBinding::Testing
