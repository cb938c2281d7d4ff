// Tests of the headless preference services: the user's preference folder
// under XDG_CONFIG_HOME, the default preference file name, and the answers
// of the data services before the binding library installs its registries.
#include "platform/services/app_services.h"

#include "platform/strings/string_conversions.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace Zantiq::Orvella;
using orvella_test::ScopedEnv;
using orvella_test::ScratchFolder;

bool isFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(PreferenceServices, UserPrefsLiveInTheXdgConfigFolder) {
    ScratchFolder scratch;
    ScopedEnv xdg("XDG_CONFIG_HOME", (scratch.path() + "/").c_str());
    auto* services = _AppServices();
    EXPECT_EQ(services->getDefaultFileName(22), L"UserPrefs.xml");
    EXPECT_EQ(services->getDefaultFileName(17), L"");
    EXPECT_EQ(services->openUserPrefs(L"UserPrefs.xml", 3), 0);
    EXPECT_TRUE(isFolder(scratch.path() + "/Orvella")); // made on demand
    EXPECT_EQ(services->getUserPrefsPath(L"UserPrefs.xml"),
              utf8_to_w(scratch.path() + "/Orvella/UserPrefs.xml"));
    EXPECT_EQ(services->getUserFolderPath(), utf8_to_w(scratch.path() + "/Orvella/"));
    EXPECT_TRUE(services->validateUserPrefs());
    // Only plain file names in the user-folder domain.
    EXPECT_NE(services->openUserPrefs(L"UserPrefs.xml", 1), 0);
    EXPECT_NE(services->openUserPrefs(L"../UserPrefs.xml", 3), 0);
    EXPECT_NE(services->openUserPrefs(L"", 3), 0);
}

TEST(PreferenceServices, RelativeXdgConfigHomeIsIgnored) {
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative");
    ScopedEnv home("HOME", "/home/painter");
    EXPECT_EQ(_AppServices()->getUserFolderPath(), L"/home/painter/.config/Orvella/");
}

TEST(PreferenceServices, DataServicesAnswerNothingWithoutTheBindingLibrary) {
    auto* services = _AppServices();
    EXPECT_EQ(services->findDataSource(std::wstring(L"anything"), false), nullptr);
    EXPECT_FALSE(services->isRegistryInitialized());
    EXPECT_FALSE(services->serializerValid());
    EXPECT_EQ(services->serializerInstance(), nullptr);
    services->addToRegistry(nullptr);
    services->removeFromRegistry(nullptr);
    services->wait("anything", nullptr);
}

} // namespace
