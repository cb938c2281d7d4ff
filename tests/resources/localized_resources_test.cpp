// Tests of the resource lookup in language folders, the language folder's
// name, non-localised lookup and display paths, over a resources folder made
// by the test.
#include "resources/localized_resources.h"

#include "resource_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

// Points the services object's resources folder and the user's language at
// the test's own for the lifetime of the fixture.
class LocalizedResources : public ::testing::Test {
protected:
    void SetUp() override {
        save("ORVELLA_RESOURCES", mResources);
        save("LANG", mLang);
        ::setenv("ORVELLA_RESOURCES", dir.path().c_str(), 1);
        ::setenv("LANG", "de_DE.UTF-8", 1);
    }
    void TearDown() override {
        restore("ORVELLA_RESOURCES", mResources);
        restore("LANG", mLang);
    }
    static void save(const char* name, std::optional<std::string>& slot) {
        if (const char* v = std::getenv(name)) slot = v;
    }
    static void restore(const char* name, const std::optional<std::string>& slot) {
        if (slot)
            ::setenv(name, slot->c_str(), 1);
        else
            ::unsetenv(name);
    }
    std::string lookup(const std::string& name) {
        TKvoStringUTF8 path;
        if (!getLocalizedResource(TKvoStringUTF8(name), path, false)) return "<none>";
        return path.GetUTF8();
    }

    TempFolder dir;
    std::optional<std::string> mResources, mLang;
};

TEST_F(LocalizedResources, WithoutLocalisations) {
    dir.write("only.xml", "x");
    EXPECT_STREQ(getUILanguageFolder().GetUTF8(), "English.lproj");
    TKvoStringUTF8 language;
    EXPECT_FALSE(getPreferredLocalization(CFBundleGetMainBundle(), language));
    EXPECT_EQ(lookup("only.xml"), dir.file("only.xml"));
    EXPECT_EQ(lookup("missing.xml"), "<none>");
}

TEST_F(LocalizedResources, PrefersTheUsersLanguageFolder) {
    dir.folder("en.lproj");
    dir.folder("de.lproj");
    dir.folder("de.lproj/Framework");
    dir.write("de.lproj/Framework/Strings.xml", "de");
    dir.write("en.lproj/Framework.xml", "en");
    dir.write("Shared.xml", "shared");
    EXPECT_STREQ(getUILanguageFolder().GetUTF8(), "de.lproj");

    EXPECT_EQ(lookup("Framework/Strings.xml"), dir.file("de.lproj/Framework/Strings.xml"));
    EXPECT_EQ(lookup("Framework"), dir.file("de.lproj/Framework/"));
    EXPECT_EQ(lookup("Shared.xml"), dir.file("Shared.xml"));
    // Found by the bundle search in the development localisation.
    EXPECT_EQ(lookup("Framework.xml"), dir.file("en.lproj/Framework.xml"));
    EXPECT_EQ(lookup(""), "<none>");

    FSRef ref;
    EXPECT_TRUE(getLocalizedResource(TKvoStringUTF8("Shared.xml"), &ref));
    EXPECT_FALSE(getLocalizedResource(TKvoStringUTF8("Nope.xml"), &ref));

    ::setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_STREQ(getUILanguageFolder().GetUTF8(), "en.lproj");
}

TEST_F(LocalizedResources, BundleSearchAppendsTheRestUnchecked) {
    dir.folder("en.lproj");
    dir.folder("a");
    EXPECT_EQ(lookup("a/b/c"), dir.file("a/b/c"));
    EXPECT_EQ(lookup("a"), dir.file("a/"));
    EXPECT_EQ(lookup("z/b"), "<none>");
}

TEST_F(LocalizedResources, NonLocalizedPathIsAlwaysSet) {
    dir.folder("Menus");
    dir.write("Menus/File.xml", "<menu/>");
    TKvoStringUTF8 path;
    EXPECT_TRUE(getNonLocalizedResource(TKvoStringUTF8("Menus/File.xml"), path));
    EXPECT_EQ(std::string(path.GetUTF8()), dir.file("Menus/File.xml"));
    EXPECT_TRUE(getNonLocalizedResource(TKvoStringUTF8("Menus"), path));
    EXPECT_EQ(std::string(path.GetUTF8()), dir.file("Menus/"));
    EXPECT_FALSE(getNonLocalizedResource(TKvoStringUTF8("Gone.xml"), path));
    EXPECT_EQ(std::string(path.GetUTF8()), dir.file("Gone.xml"));
}

TEST_F(LocalizedResources, DisplayPaths) {
    dir.folder("x");
    dir.write("x/file.txt", "");
    const std::wstring missing = L"/no/such/place/here";
    EXPECT_EQ(getLocalizedPath(missing), missing);
    const std::string inner = dir.file("x/file.txt");
    EXPECT_EQ(getLocalizedPath(std::wstring(inner.begin(), inner.end())),
              std::wstring(inner.begin() + 1, inner.end()));
    EXPECT_EQ(getLocalizedPath(L"/tmp"), L"tmp");
    EXPECT_EQ(getLocalizedPath(L"/tmp/"), L"tmp");
}

TEST(LocalNameToPathName, PutsTheNameBesideTheApplication) {
    TKvoStringUTF8 path;
    LocalNameToPathName(TKvoStringUTF8("alert_log.txt"), path);
    const std::string text = path.GetUTF8();
    ASSERT_GE(text.size(), 14u);
    EXPECT_EQ(text.substr(text.size() - 14), "/alert_log.txt");
}

} // namespace
