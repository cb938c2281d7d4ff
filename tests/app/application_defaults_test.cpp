// The application defaults: typed lookups of the text values, files merged
// on top of the base file, damaged files that change nothing but are
// reported, and the colour theme whose scheme merges into the store.
#include "app/application_defaults.h"

#include "app/color_themes.h"
#include "databinding/data_source_registry.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_table.h"
#include "prefs/user_prefs_host.h"
#include "app_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

// Wraps the entries in the file's root element exactly as given, so a test can also pass markup
// that is not a default entry, such as elements of another name or nested ones.
std::string defaultsFile(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<defaults>\n" + entries + "</defaults>\n";
}

// Key and value go into the attributes unescaped, so neither may hold quotes, ampersands or angle
// brackets.
std::string entry(const std::string& key, const std::string& value) {
    return "\t<default key=\"" + key + "\" value=\"" + value + "\" />\n";
}

// The store is one object for the whole process, so the fixture drops it around each test. The
// scratch folder, its resources path and the recorded reports come from ShellFolder.
class ApplicationDefaultsTest : public app_test::ShellFolder {
protected:
    // Finalize drops any store an earlier test left behind, so the first call of store() builds a
    // new one from this test's own files.
    void SetUp() override {
        ShellFolder::SetUp();
        ApplicationDefaults::Finalize();
    }
    // Undoes SetUp in reverse: the store built from the scratch files goes first, then the folder.
    // Without this, the merged values would reach tests outside this fixture.
    void TearDown() override {
        ApplicationDefaults::Finalize();
        ShellFolder::TearDown();
    }
    // Only writes the file. The store reads it when it is created, so call this before the first
    // store() of a test, or call Finalize afterwards.
    void writeBase(const std::string& entries) {
        scratch.write("resources/Framework/ApplicationDefaults.xml", defaultsFile(entries));
    }
    // A scheme file has no effect until LoadColorScheme is called with its name, which is the file
    // name without ".xml".
    void writeScheme(const std::string& name, const std::string& entries) {
        scratch.write("resources/Framework/ColorSchemes/" + name + ".xml", defaultsFile(entries));
    }
    // Asks for the instance on each call instead of keeping it, so tests can call Finalize midway
    // and get the newly built store from the next lookup.
    static ApplicationDefaults& store() { return *ApplicationDefaults::Instance(); }
};

TEST_F(ApplicationDefaultsTest, ValuesConvertToTheCallersType) {
    writeBase(entry("flag", "true") + entry("Flag", "True") + entry("one", "1") + entry("blank-flag", " true") +
              entry("number", "42 px") + entry("letters", "abc") + entry("blank", "   ") + entry("empty", "") +
              entry("negative", "-7") + entry("fraction", "2.75x") + entry("words", "first second") +
              entry("big", "70000"));
    const ApplicationDefaults& d = store();
    // bool: exactly "true".
    EXPECT_TRUE(d.ValueForKey_Internal<bool>("flag", false));
    // The default is true here and in the next two checks, so a false result must come from the
    // text: a key that is present with any text but "true" is false and does not fall back to the
    // default.
    EXPECT_FALSE(d.ValueForKey_Internal<bool>("Flag", true));
    EXPECT_FALSE(d.ValueForKey_Internal<bool>("one", true));
    EXPECT_FALSE(d.ValueForKey_Internal<bool>("blank-flag", true));
    // numbers: the leading number; 0 for letters; the default for blanks.
    struct Case {
        const char* key;
        int expected;
    };
    // The default 25 differs from every number in the texts, which tells a fallback from a parse:
    // "42 px" stops at the space and gives 42, "abc" has no digits and gives 0, while "   " and ""
    // give 25, just like a missing key.
    for (const Case& c : {Case{"number", 42}, Case{"letters", 0}, Case{"blank", 25}, Case{"empty", 25},
                          Case{"negative", -7}, Case{"absent", 25}})
        EXPECT_EQ(d.ValueForKey_Internal<int>(c.key, 25), c.expected) << c.key;
    EXPECT_EQ(d.ValueForKey_Internal<short>("number", 15), 42);
    EXPECT_EQ(d.ValueForKey_Internal<unsigned int>("number", 2u), 42u);
    EXPECT_FLOAT_EQ(d.ValueForKey_Internal<float>("fraction", 1.0f), 2.75f);
    EXPECT_FLOAT_EQ(d.ValueForKey_Internal<float>("blank", 300.0f), 300.0f);
    // string: the first word; an empty text stays empty.
    EXPECT_EQ(d.ValueForKey_Internal<std::string>("words", "x"), "first");
    // Strings differ from numbers here: an empty text counts as a value and is returned, so only a
    // missing key gives the default "x".
    EXPECT_EQ(d.ValueForKey_Internal<std::string>("empty", "x"), "");
    EXPECT_EQ(d.ValueForKey_Internal<std::string>("absent", "x"), "x");
}

TEST_F(ApplicationDefaultsTest, NumbersIgnoreTheUsersDecimalSeparator) {
    // With a decimal comma in the global locale, a parse that followed the locale would stop at
    // the point in "1.5" and give 1. The guard restores the locale at the end of the test.
    orvella_test::ScopedGlobalLocale comma(orvella_test::CommaDecimalLocale());
    writeBase(entry("ratio", "1.5"));
    EXPECT_FLOAT_EQ(store().ValueForKey_Internal<float>("ratio", 0.0f), 1.5f);
}

TEST_F(ApplicationDefaultsTest, LaterEntriesAndMergedFilesWin) {
    // The duplicate "size" entries are in one file, so this covers order within a file, while the
    // schemes below cover order between files.
    writeBase(entry("size", "1") + entry("size", "2") + entry("kept", "base") + "\t<default value=\"nokey\" />\n" +
              "\t<other key=\"ignored\" value=\"x\" />\n\t<group><default key=\"nested\" value=\"x\" /></group>\n");
    EXPECT_EQ(store().ValueForKey_Internal<int>("size", 0), 2);
    // A "default" without a key is stored under the empty key; other
    // elements and nested ones are not read.
    EXPECT_EQ(store().ValueForKey_Internal<std::string>("", ""), "nokey");
    // Find gives null for an unknown key, which shows that the entry was never stored, where a
    // typed lookup would only show a default.
    EXPECT_EQ(store().Find("ignored"), nullptr);
    EXPECT_EQ(store().Find("nested"), nullptr);

    writeScheme("Dark", entry("size", "9") + entry("color", "black"));
    writeScheme("Light", entry("color", "white"));
    // Dark overrides the base "size" of 2 with 9 and adds "color". Light then sets only "color",
    // so after both merges "color" is "white" and "size" is still 9.
    EXPECT_TRUE(ApplicationDefaults::LoadColorScheme(TKvoStringUTF8("Dark")));
    EXPECT_EQ(store().ValueForKey_Internal<int>("size", 0), 9);
    EXPECT_TRUE(ApplicationDefaults::LoadColorScheme(TKvoStringUTF8("Light")));
    EXPECT_EQ(store().ValueForKey_Internal<std::string>("color", ""), "white");
    // Keys the later scheme does not set keep the earlier scheme's values.
    EXPECT_EQ(store().ValueForKey_Internal<int>("size", 0), 9);
    EXPECT_EQ(store().ValueForKey_Internal<std::string>("kept", ""), "base");

    // Finalize forgets the merges: the next store has the base file only.
    ApplicationDefaults::Finalize();
    EXPECT_EQ(store().ValueForKey_Internal<int>("size", 0), 2);
    EXPECT_EQ(store().Find("color"), nullptr);
}

TEST_F(ApplicationDefaultsTest, MissingFilesChangeNothingQuietly) {
    // No base file: an empty store that answers every caller's default.
    EXPECT_EQ(store().ValueForKey_Internal<int>("recent-documents", 15), 15);
    // A missing file makes the load return false without a report. Only a file that exists but
    // cannot be used is reported, as the next test checks.
    EXPECT_FALSE(ApplicationDefaults::LoadColorScheme(TKvoStringUTF8("Nowhere")));
    EXPECT_FALSE(ApplicationDefaults::LoadSettingsFromResourcesFile(TKvoStringUTF8("Framework/None.xml")));
    EXPECT_TRUE(reporter.lines.empty());
}

// A damaged defaults file (outside input) is reported by name, is not used
// at all (not even its entries before the damage), and leaves the store as
// it was.
TEST_F(ApplicationDefaultsTest, DamagedFilesAreReportedAndChangeNothing) {
    writeBase(entry("size", "1"));
    ASSERT_EQ(store().ValueForKey_Internal<int>("size", 0), 1);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Where a case holds a readable "size" entry its value is 5, against 1 in the base file, so a
    // partly applied file would show. The binary case passes its length, 13, because the text
    // starts with a null byte and would otherwise be empty. The last case exceeds the limit by its
    // markup alone, as the padding already fills kMaxFileBytes.
    const Case cases[] = {
        {"truncated", "<defaults><default key=\"size\" value=\"5\" /><default key=\"x\" val"},
        {"not XML", "size = 5\n"},
        {"empty", ""},
        {"binary", std::string("\x00\xff\xfe<defaults>", 13)},
        {"two top elements", "<a><default key=\"size\" value=\"5\"/></a><b/>"},
        {"external entity",
         "<!DOCTYPE d [<!ENTITY e SYSTEM \"/etc/passwd\">]><d><default key=\"size\" value=\"&e;\"/></d>"},
        {"too large", "<d>" + std::string(ApplicationDefaults::kMaxFileBytes, ' ') +
                          "<default key=\"size\" value=\"5\"/></d>"},
    };
    for (const Case& c : cases) {
        // Each case must yield exactly one report, so those of the case before are cleared first.
        reporter.lines.clear();
        scratch.write("resources/Framework/ColorSchemes/Broken.xml", c.bytes);
        EXPECT_FALSE(ApplicationDefaults::LoadColorScheme(TKvoStringUTF8("Broken"))) << c.what;
        EXPECT_EQ(store().ValueForKey_Internal<int>("size", 0), 1) << c.what;
        // An assertion and not an expectation, because the next line reads the first report and
        // would go out of bounds if there were none.
        ASSERT_EQ(reporter.lines.size(), 1u) << c.what;
        EXPECT_NE(reporter.lines[0].find("Broken.xml"), std::string::npos) << reporter.lines[0];
    }
    // A folder where the file should be.
    std::filesystem::remove(resourcesFolder + "/Framework/ColorSchemes/Broken.xml");
    // The file of the last case had to be removed first, since a folder cannot be created at a
    // path where a file exists.
    std::filesystem::create_directories(resourcesFolder + "/Framework/ColorSchemes/Broken.xml");
    reporter.lines.clear();
    EXPECT_FALSE(ApplicationDefaults::LoadColorScheme(TKvoStringUTF8("Broken")));
    EXPECT_EQ(reporter.lines.size(), 1u);

    // A damaged base file leaves an empty store.
    scratch.write("resources/Framework/ApplicationDefaults.xml", "<defaults><default key=");
    // The running store has already read the good base file, so it must be dropped before the
    // damaged one is read. Getting 7 below, and not the earlier 1, shows that nothing of the old
    // store remains.
    ApplicationDefaults::Finalize();
    EXPECT_EQ(store().ValueForKey_Internal<int>("size", 7), 7);
}

TEST_F(ApplicationDefaultsTest, SchemeNamesStayInTheSchemesFolder) {
    writeBase(entry("size", "1"));
    // This file really exists, one folder above the schemes, so a false result for a name leading
    // to it means the name was refused and not that the file was missing.
    scratch.write("resources/Framework/Evil.xml", defaultsFile(entry("size", "666")));
    // Both "../Evil" and "a/../../Evil" would resolve from ColorSchemes to Framework/Evil.xml. An
    // absolute path, an empty name and ".." alone are refused too.
    for (const char* name : {"../Evil", "/etc/passwd", "", "..", "a/../../Evil"})
        EXPECT_FALSE(ApplicationDefaults::LoadColorScheme(TKvoStringUTF8(name))) << name;
    EXPECT_EQ(store().ValueForKey_Internal<int>("size", 0), 1);
}

TEST_F(ApplicationDefaultsTest, PreferenceFilesReadTheStore) {
    writeBase(entry("mft-enabled", "false") + entry("MFT-pan-threshold", "21.5"));
    App::RegisterApplicationDefaultsLookup();
    // The lookup stays registered beyond this test unless it is replaced, so an empty one is put
    // back on every way out, a failed assertion included.
    orvella_test::AtScopeExit unregister([] { UserPreferences::RegisterApplicationDefaults({}); });
    EXPECT_FALSE(UserPreferences::ApplicationDefaultBool("mft-enabled", true));
    EXPECT_FLOAT_EQ(UserPreferences::ApplicationDefaultFloat("MFT-pan-threshold", 15.0f), 21.5f);
    EXPECT_TRUE(UserPreferences::ApplicationDefaultBool("absent", true));
}

// The colour mixer reads its whole-number defaults through the preference
// files' lookup, and must find what the store itself gives.
TEST_F(ApplicationDefaultsTest, PreferenceFilesReadWholeNumbersAsTheStoreDoes) {
    // The default is 5, which no text spells, so only the blank and empty texts may give it.
    // "2.75x" is cut to 2 because a whole-number parse stops at the point, and a leading plus sign
    // is accepted.
    const struct {
        const char* text;
        unsigned expected;
    } cases[] = {{"3", 3u}, {"42 px", 42u}, {"abc", 0u}, {"   ", 5u}, {"", 5u}, {"2.75x", 2u}, {"+8", 8u}};
    std::string entries;
    // The keys are built from the index, n0 to n6, and the loop below rebuilds them the same way
    // to find each expected value.
    for (size_t i = 0; i < std::size(cases); ++i)
        entries += entry("n" + std::to_string(i), cases[i].text);
    // The negative text is kept out of the table because no fixed result is expected for it as an
    // unsigned number. The test only asks that both ways of reading it agree.
    writeBase(entries + entry("negative", "-7"));
    App::RegisterApplicationDefaultsLookup();
    orvella_test::AtScopeExit unregister([] { UserPreferences::RegisterApplicationDefaults({}); });
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string key = "n" + std::to_string(i);
        // The first check pins the number itself and the second compares the two paths, so a
        // change made to both alike would still be caught.
        EXPECT_EQ(UserPreferences::ApplicationDefaultUnsigned(key, 5u), cases[i].expected) << cases[i].text;
        EXPECT_EQ(UserPreferences::ApplicationDefaultUnsigned(key, 5u),
                  store().ValueForKey_Internal<unsigned int>(key, 5u)) << cases[i].text;
    }
    EXPECT_EQ(UserPreferences::ApplicationDefaultUnsigned("negative", 5u),
              store().ValueForKey_Internal<unsigned int>("negative", 5u));
    EXPECT_EQ(UserPreferences::ApplicationDefaultUnsigned("absent", 5u), 5u);
    // Without the shell's lookup nothing is known.
    UserPreferences::RegisterApplicationDefaults({});
    // The store still holds "3" under n0, so getting 5 shows that the preference files reach it
    // only through the registered lookup.
    EXPECT_EQ(UserPreferences::ApplicationDefaultUnsigned("n0", 5u), 5u);
}

// The caches hold the first non-zero radius and the first beta tag read.
TEST_F(ApplicationDefaultsTest, RadiusIsKeptOnceKnownAndTheBetaTagOnceRead) {
    // The caches are separate from the store and outlive Finalize, so the fixture's SetUp does not
    // clear them. They are emptied here and again on leaving.
    ApplicationDefaults::ResetCaches();
    orvella_test::AtScopeExit reset([] { ApplicationDefaults::ResetCaches(); });
    // No file sets the radius yet. It is read twice because a zero must not be kept, or the 500
    // merged below would never be seen.
    EXPECT_EQ(ApplicationDefaults::ValueForMaxBrushRadius(), 0.0f);
    EXPECT_EQ(ApplicationDefaults::ValueForMaxBrushRadius(), 0.0f);
    // This read matters for what follows: it fixes the tag as empty until the caches are reset.
    EXPECT_EQ(ApplicationDefaults::ValueForBetaTag(), L"");

    scratch.write("resources/Framework/Extra.xml",
                  defaultsFile(entry("max-brush-radius", "500") + entry("max-brush-radius-clamp", "250") +
                               entry("beta-tag", "Beta 2 candidate")));
    ASSERT_TRUE(ApplicationDefaults::LoadSettingsFromResourcesFile(TKvoStringUTF8("Framework/Extra.xml")));
    // The accessor returns a reference to the cached value itself, which is why the address can be
    // compared after the next merge.
    float& radius = ApplicationDefaults::ValueForMaxBrushRadius();
    EXPECT_EQ(radius, 500.0f);
    EXPECT_EQ(ApplicationDefaults::ValueForMaxBrushRadiusClamp(), 250.0f);
    scratch.write("resources/Framework/Later.xml", defaultsFile(entry("max-brush-radius", "700")));
    ASSERT_TRUE(ApplicationDefaults::LoadSettingsFromResourcesFile(TKvoStringUTF8("Framework/Later.xml")));
    // The store now holds 700, but the cache was filled with 500 and is not read again: same
    // address, same value.
    EXPECT_EQ(&ApplicationDefaults::ValueForMaxBrushRadius(), &radius);
    EXPECT_EQ(radius, 500.0f);
    // The tag was read (empty) before it was merged.
    EXPECT_EQ(ApplicationDefaults::ValueForBetaTag(), L"");

    // Read first after the merge, the tag is the whole text.
    ApplicationDefaults::ResetCaches();
    // The tag keeps its spaces, unlike a string lookup in the store, which would stop after
    // "Beta".
    EXPECT_EQ(ApplicationDefaults::ValueForBetaTag(), L"Beta 2 candidate");
}

// Adds nothing to the fixture; it only gives the theme tests a suite name of their own.
class ColorThemes : public ApplicationDefaultsTest {};

TEST_F(ColorThemes, TheThemeNamesItsSchemeThroughTheStringTable) {
    DataBinding::DataSource<short>& theme = ColorThemesDispatcher::CurrentTheme();
    EXPECT_EQ(&theme, &ColorThemesDispatcher::CurrentTheme());
    EXPECT_EQ(theme.getName(), "current-color-theme");
    // Registered under its name, where the preferences dialog finds it.
    EXPECT_NE(DataBinding::DataSourceRegistry::instance()->find("current-color-theme", false), nullptr);
    struct Case {
        short value;
        const char* name;
    };
    // The values 0 to 3 have names of their own. Anything outside that range, such as 7 or -1,
    // falls back to "Default".
    for (const Case& c : {Case{0, "Default"}, Case{1, "DarkGrey"}, Case{2, "Frost"}, Case{3, "Sepia"},
                          Case{7, "Default"}, Case{-1, "Default"}})
        EXPECT_STREQ(ColorThemesDispatcher::ThemeName(c.value), c.name) << c.value;

    scratch.write("resources/en.lproj/StringData.xml",
                  "<strings><category key=\"ColorThemes\"><string key=\"Default\" value=\"Plain\" />"
                  "<string key=\"Sepia\" value=\"Old Paper\" /></category></strings>");
    // Drops a string table loaded earlier, so the next lookup reads the file just written. It is
    // dropped again at the end to keep these texts out of other tests.
    Platform::String::Table::finalize();
    orvella_test::AtScopeExit table([] { Platform::String::Table::finalize(); });
    const short before = theme.getValue();
    // The theme is a shared data source, so its value is put back on leaving. Guards run in
    // reverse order, so this happens before the string table is dropped.
    orvella_test::AtScopeExit restore([&theme, before] { theme.setValue(before, nullptr); });
    theme.setValue(0, nullptr);
    EXPECT_EQ(ColorThemesDispatcher::GetStringValue(), "Plain");
    theme.setValue(7, nullptr);
    EXPECT_EQ(ColorThemesDispatcher::GetStringValue(), "Plain");
    theme.setValue(3, nullptr);
    EXPECT_EQ(ColorThemesDispatcher::GetStringValue(), "Old Paper");

    writeBase(entry("highlight-color", "#000000"));
    // The scheme file bears the translated text, not the theme's internal name: value 3 is
    // "Sepia", the table turns that into "Old Paper", and "Old Paper.xml" is the file loaded.
    writeScheme("Old Paper", entry("highlight-color", "#a8743a"));
    EXPECT_TRUE(App::LoadCurrentColorScheme());
    EXPECT_EQ(store().ValueForKey_Internal<std::string>("highlight-color", ""), "#a8743a");

    // A theme whose scheme file is missing keeps the colours, and says so.
    theme.setValue(0, nullptr);
    // Value 0 becomes "Default" and then "Plain", and no Plain.xml was written. The earlier merge
    // is not undone, so the colour stays at the Old Paper value and does not return to the base
    // file's black.
    EXPECT_FALSE(App::LoadCurrentColorScheme());
    EXPECT_EQ(store().ValueForKey_Internal<std::string>("highlight-color", ""), "#a8743a");
    EXPECT_FALSE(reporter.lines.empty());
}

// The shipped files: every theme's scheme exists and parses.
TEST(ShippedColorSchemes, EveryThemeHasItsScheme) {
    // There is no fixture here, so the test points the resources at the shipped folder itself.
    // This must come before the two Finalize calls, so that the table and the store are rebuilt
    // from there.
    orvella_test::ScopedEnv resources{"ORVELLA_RESOURCES", orvella_test::resources_dir()};
    Platform::String::Table::finalize();
    ApplicationDefaults::Finalize();
    EXPECT_GT(ApplicationDefaults::Instance()->ValueForKey_Internal<float>("max-brush-radius", 0.0f), 0.0f);
    for (short value = 0; value < 4; ++value) {
        const std::wstring name = utf8_to_w(ColorThemesDispatcher::ThemeName(value));
        // Follows the same path as the program, from theme value to name to table text to file
        // name, so a text changed in the table without renaming its scheme file fails here.
        const std::string scheme =
            w_to_utf8(Platform::String::Table::instance()->getString(L"ColorThemes", name));
        EXPECT_TRUE(ApplicationDefaults::LoadColorScheme(TKvoStringUTF8(scheme.c_str()))) << scheme;
        EXPECT_NE(ApplicationDefaults::Instance()->Find("highlight-color"), nullptr) << scheme;
    }
    // Drops the shipped values while the environment is still set, leaving later tests to build
    // their own store and table.
    ApplicationDefaults::Finalize();
    Platform::String::Table::finalize();
}

} // namespace
