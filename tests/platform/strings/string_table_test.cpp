// Tests of the localised string table: the reading rules of the table files
// (categories, indexes, platform filter, ampersands, product placeholders),
// the lookups, and the process-wide table with its fixed file list, both over
// crafted resource folders and over the files the program ships.
#include "platform/strings/string_table.h"

#include "platform/services/app_services.h"
#include "platform/strings/kvo_string.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using orvella_test::ScopedEnv;
using orvella_test::ScratchFolder;
using Zantiq::Orvella::Platform::String::Table;

const std::string kHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>\n";
const std::string kTail = "</strings>\n";

TKvoStringUTF8 utf8Path(const std::string& path) {
    TKvoStringUTF8 s;
    s.FromUTF8(path.c_str());
    return s;
}

// Services with brand values of our own, a switchable feature, and counts of
// what the table asked.
class StringTableServices : public Zantiq::Orvella::Framework::ICombinedServices {
public:
    ::Rect getMainMonitorRect(bool) override { return {}; }
    void adjustRectForScrollBars(Zantiq::Orvella::Platform::Rect&) const override {}
    bool memoryPrepare(unsigned long) override { return true; }

    std::wstring getShortProductName() const override {
        ++brandCalls["short"];
        return L"Orv";
    }
    std::wstring getSimpleProductName() const override {
        ++brandCalls["simple"];
        return L"Orvella Simple";
    }
    std::wstring getFullProductName() const override {
        ++brandCalls["full"];
        return L"Orvella Full";
    }
    std::wstring getCopyrightYear() const override {
        ++brandCalls["year"];
        return L"1999";
    }
    std::wstring getBetaTag() const override {
        ++brandCalls["beta"];
        return betaTag;
    }
    bool FeatureEnabled(const std::string& name) override {
        featureQuestions.push_back(name);
        return pluginEnabled;
    }

    mutable std::map<std::string, int> brandCalls;
    std::vector<std::string> featureQuestions;
    bool pluginEnabled = false;
    std::wstring betaTag;
};

class TableFiles : public ::testing::Test {
protected:
    void SetUp() override { Zantiq::Orvella::Framework::AppServicesSlot::set(&services); }
    void TearDown() override {
        Table::finalize();
        Zantiq::Orvella::Framework::AppServicesSlot::set(nullptr);
    }
    // Loads a file of the given body into the table under test.
    bool loadBody(const std::string& body, bool brandAll = false, bool strip = false) {
        const std::string path =
            scratch.write("t" + std::to_string(++files) + ".xml", kHead + body + kTail);
        return table.load(utf8Path(path), brandAll, strip);
    }
    StringTableServices services;
    ScratchFolder scratch;
    Table table;
    int files = 0;
};

// Only keyed strings with a value and no foreign "os" are taken; the ones
// taken are numbered from 0 within the category element, and the ignored
// ones do not advance the count.
TEST_F(TableFiles, AcceptedStringsAndTheirIndexes) {
    ASSERT_TRUE(loadBody(R"(<string key="early" value="before any category" />
<category key="C">
  <string key="a" os="win" value="windows only" />
  <string key="b" value="bee" />
  <string key="c" os="" value="" />
  <string key="d" os="mac" value="dee" />
  <string key="e" />
  <string key="" value="no key" />
  <string value="no key either" />
  <string key="f" os="Mac" value="wrong case" />
  <other key="g" value="not a string" />
  <String key="h" value="not a string either" />
</category>)"));
    struct Case {
        const wchar_t* key;
        bool exists;
        const wchar_t* value;
        uint32_t index;
    } const cases[] = {
        {L"a", false, L"?a?", 0}, {L"b", true, L"bee", 0},  {L"c", true, L"", 1},
        {L"d", true, L"dee", 2},  {L"e", false, L"?e?", 0}, {L"f", false, L"?f?", 0},
        {L"g", false, L"?g?", 0}, {L"h", false, L"?h?", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key, c.key + wcslen(c.key)));
        bool found = !c.exists;
        EXPECT_EQ(table.getString(L"C", c.key, found), c.value);
        EXPECT_EQ(found, c.exists);
        EXPECT_EQ(table.stringExists(L"C", c.key), c.exists);
        EXPECT_EQ(table.getIndex(L"C", c.key), c.index);
    }
    EXPECT_FALSE(table.stringExists(L"", L"early"));
    EXPECT_EQ(table.getKey(L"C", 2), L"d");
    EXPECT_EQ(table.getString(L"C", 2u), L"dee");
    EXPECT_EQ(table.getString(L"C", 3u), L"");
}

// A text entered where the table lacks its key is found like a read one,
// numbered one past the category's entries (a new category's from 0); a key
// the table holds keeps its text and index.
TEST_F(TableFiles, MissingTextsAreEnteredAfterTheCategorysEntries) {
    ASSERT_TRUE(loadBody(R"(<category key="C"><string key="a" value="ay" /><string key="b" value="bee" /></category>)"));
    EXPECT_FALSE(table.addMissing(L"C", L"a", L"other"));
    EXPECT_TRUE(table.addMissing(L"C", L"n", L"new"));
    EXPECT_TRUE(table.addMissing(L"D", L"x", L"ex"));
    EXPECT_FALSE(table.addMissing(L"D", L"x", L"second"));
    struct Case {
        const wchar_t* category;
        const wchar_t* key;
        const wchar_t* value;
        uint32_t index;
    } const cases[] = {
        {L"C", L"a", L"ay", 0}, {L"C", L"b", L"bee", 1}, {L"C", L"n", L"new", 2}, {L"D", L"x", L"ex", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key, c.key + wcslen(c.key)));
        EXPECT_EQ(table.getString(c.category, c.key), c.value);
        EXPECT_EQ(table.getIndex(c.category, c.key), c.index);
    }
    EXPECT_EQ(table.getKey(L"C", 2), L"n");
}

// A category element without a key changes nothing: the strings after it go
// on in the previous category, numbered on; closing tags are not examined.
TEST_F(TableFiles, KeylessCategoryContinuesThePreviousOne) {
    ASSERT_TRUE(loadBody(R"(<category key="A"><string key="x" value="1" /></category>
<category><string key="y" value="2" /></category>
<category key=""><string key="z" value="3" /></category>
<category key="B"><string key="x" value="4" /></category>)"));
    EXPECT_EQ(table.getIndex(L"A", L"y"), 1u);
    EXPECT_EQ(table.getIndex(L"A", L"z"), 2u);
    EXPECT_EQ(table.getString(L"A", L"z"), L"3");
    EXPECT_EQ(table.getString(L"B", L"x"), L"4");
    EXPECT_EQ(table.getIndex(L"B", L"x"), 0u);
    EXPECT_FALSE(table.stringExists(L"", L"y"));
}

// Defining a category again restarts its numbering; the index lookups then
// answer the first entry in key order that carries the index, and a redefined
// key keeps its place in key order with the new index and value.
TEST_F(TableFiles, RepeatedCategoriesAndDuplicateIndexes) {
    ASSERT_TRUE(loadBody(
        R"(<category key="L"><string key="m" value="em" /><string key="q" value="queue" /></category>
<category key="L"><string key="b" value="bee" /><string key="q" value="cue" /></category>)"));
    EXPECT_EQ(table.getString(L"L", 0u), L"bee");
    EXPECT_EQ(table.getKey(L"L", 0u), L"b");
    EXPECT_EQ(table.getString(L"L", 1u), L"cue");
    EXPECT_EQ(table.getIndex(L"L", L"m"), 0u);
    std::vector<std::string> values{"already"};
    table.getNTSCategory("L", values);
    EXPECT_EQ(values, (std::vector<std::string>{"already", "bee", "em", "cue"}));
    table.getNTSCategory("Missing", values);
    EXPECT_EQ(values.size(), 4u);
}

TEST_F(TableFiles, AmpersandsAreStrippedOnceWhenAsked) {
    const std::string body =
        R"(<category key="Menu"><string key="f" value="&amp;File &amp; Folder" />
<string key="n" value="None" /></category>)";
    ASSERT_TRUE(loadBody(body));
    EXPECT_EQ(table.getString(L"Menu", L"f"), L"&File & Folder");
    ASSERT_TRUE(loadBody(body, false, true));
    EXPECT_EQ(table.getString(L"Menu", L"f"), L"File & Folder");
    EXPECT_EQ(table.getString(L"Menu", L"n"), L"None");
}

// Placeholders are replaced in branded texts only (every text of a brandAll
// file), the first occurrence of each, and a brand value is asked for only
// when its placeholder occurs.
TEST_F(TableFiles, ProductPlaceholders) {
    services.betaTag = L" beta";
    const std::string body = R"(<category key="B">
<string key="plain" value="{ShortProductName}" />
<string key="true" branded="true" value="{ShortProductName} and {ShortProductName}" />
<string key="True" branded="True" value="{ShortProductName}" />
<string key="all" branded="true" value="{FullProductName}|{SimpleProductName}|{CopyrightYear}|{betatag}|{ShortProductName}" />
</category>)";
    ASSERT_TRUE(loadBody(body));
    EXPECT_EQ(table.getString(L"B", L"plain"), L"{ShortProductName}");
    EXPECT_EQ(table.getString(L"B", L"true"), L"Orv and {ShortProductName}");
    EXPECT_EQ(table.getString(L"B", L"True"), L"{ShortProductName}");
    EXPECT_EQ(table.getString(L"B", L"all"), L"Orvella Full|Orvella Simple|1999| beta|Orv");
    EXPECT_EQ(services.brandCalls,
              (std::map<std::string, int>{
                  {"short", 2}, {"full", 1}, {"simple", 1}, {"year", 1}, {"beta", 1}}));

    ASSERT_TRUE(loadBody(body, true));
    EXPECT_EQ(table.getString(L"B", L"plain"), L"Orv");
    EXPECT_EQ(table.getString(L"B", L"True"), L"Orv");
}

// A replacement that itself holds a placeholder is not expanded again.
TEST_F(TableFiles, ReplacementsAreNotRescannedForTheSamePlaceholder) {
    services.betaTag = L"{betatag}";
    ASSERT_TRUE(loadBody(
        R"(<category key="B"><string key="k" branded="true" value="x{betatag}{betatag}" /></category>)"));
    EXPECT_EQ(table.getString(L"B", L"k"), L"x{betatag}{betatag}");
}

// Texts are UTF-8 whatever the declaration says; a later load overrides.
TEST_F(TableFiles, AlwaysReadAsUtf8AndLaterFilesOverride) {
    const std::string path = scratch.write(
        "latin.xml",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
        "<s><category key=\"K\"><string key=\"k\" value=\"caf\xC3\xA9 \xE2\x82\xAC\" />"
        "</category></s>");
    ASSERT_TRUE(table.load(utf8Path(path), false, false));
    EXPECT_EQ(table.getString(L"K", L"k"), L"caf\u00E9 \u20AC");
    ASSERT_TRUE(loadBody(R"(<category key="K"><string key="k" value="new" /></category>)"));
    EXPECT_EQ(table.getString(L"K", L"k"), L"new");
}

TEST_F(TableFiles, BadFilesKeepWhatWasRead) {
    EXPECT_FALSE(table.load(utf8Path(scratch / "missing.xml"), false, false));
    EXPECT_FALSE(table.load(utf8Path(scratch.path()), false, false));
    const std::string broken =
        scratch.write("broken.xml", kHead + R"(<category key="K"><string key="a" value="1" />
<string key="b" value="2" </category>)");
    EXPECT_FALSE(table.load(utf8Path(broken), false, false));
    EXPECT_EQ(table.getString(L"K", L"a"), L"1");
    EXPECT_FALSE(table.stringExists(L"K", L"b"));
}

TEST_F(TableFiles, Lookups) {
    ASSERT_TRUE(loadBody(R"(<category key="NTS_General"><string key="Name" value="Settings" />
<string key="a|b" value="bar key" /></category>
<category key="Caf&#xE9;"><string key="k" value="v" /></category>)"));
    // By category and key.
    EXPECT_EQ(table.getString(L"NTS_General", L"Name"), L"Settings");
    EXPECT_EQ(table.getString(L"NTS_General", L"Other"), L"?Other?");
    EXPECT_EQ(table.getString(L"NTS_General", L""), L"??");
    EXPECT_EQ(table.getString(L"Nope", L"Name"), L"?Name?");
    // Split forms: the first separator splits, later ones stay in the key.
    struct Split {
        const wchar_t* text;
        const wchar_t* value;
        bool exists;
    } const splits[] = {
        {L"NTS_General|Name", L"Settings", true},
        {L"NTS_General|a|b", L"bar key", true},
        {L"NTS_General|Gone", L"?Gone?", false},
        {L"NoSeparator", L"NoSeparator", false},
        {L"|Name", L"?Name?", false},
        {L"", L"", false},
    };
    for (const Split& s : splits) {
        const std::wstring wide = s.text;
        const std::string narrow(wide.begin(), wide.end());
        EXPECT_EQ(table.getString(wide, '|'), s.value) << narrow;
        EXPECT_EQ(table.getString(narrow), s.value) << narrow;
        EXPECT_EQ(table.stringExists(wide, '|'), s.exists) << narrow;
        EXPECT_EQ(table.stringExists(narrow, '|'), s.exists) << narrow;
    }
    EXPECT_EQ(table.getString(std::wstring(L"NTS_General:Name"), ':'), L"Settings");
    // Narrow texts are in the system encoding (Mac Roman: 0x8E is e-acute).
    EXPECT_EQ(table.getString(std::string("Caf\x8E|k")), L"v");
    std::vector<std::string> values;
    table.getNTSCategory("Caf\x8E", values);
    EXPECT_EQ(values, std::vector<std::string>{"v"});
}

// ---- the process-wide table ----

// A resource folder holding the nine table files, each defining
// Files/<its name> and overriding Shared/key.
class ProcessTable : public TableFiles {
protected:
    void SetUp() override {
        TableFiles::SetUp();
        const char* const names[] = {"Framework/NTS_StringData.xml",
                                     "OrvellaStrings.xml",
                                     "BrandedStrings.xml",
                                     "StringData.xml",
                                     "StringData_qt.xml",
                                     "StringData_plugin.xml",
                                     "SubstitutionTables.xml",
                                     "SubstitutionTables_plugin.xml",
                                     "LocalizableConfig.xml"};
        for (const char* name : names)
            scratch.write(std::string("en.lproj/") + name,
                          kHead + "<category key=\"Files\"><string key=\"" + name +
                              "\" value=\"{ShortProductName}\" />"
                              "</category><category key=\"Shared\"><string key=\"key\" value=\"" +
                              name + "\" /></category>" + kTail);
    }
    std::vector<std::string> loaded() {
        std::vector<std::string> out;
        Table::instance()->getNTSCategory("Files", out);
        return out;
    }
    ScopedEnv resources{"ORVELLA_RESOURCES", scratch.path().c_str()};
    ScopedEnv lang{"LANG", "C"};
};

TEST_F(ProcessTable, FixedFileListWithoutThePlugin) {
    Table* table = Table::instance();
    EXPECT_EQ(Table::mpInstance, table);
    EXPECT_EQ(Table::instance(), table);
    EXPECT_EQ(services.featureQuestions,
              (std::vector<std::string>{"FlurrinPlugin_ui", "FlurrinPlugin_ui"}));
    EXPECT_EQ(table->getString(L"Shared", L"key"), L"LocalizableConfig.xml");
    // Only the branded file has its placeholders replaced.
    EXPECT_EQ(table->getString(L"Files", L"BrandedStrings.xml"), L"Orv");
    EXPECT_EQ(table->getString(L"Files", L"OrvellaStrings.xml"), L"{ShortProductName}");
    for (const wchar_t* key :
         {L"Framework/NTS_StringData.xml", L"StringData.xml", L"SubstitutionTables.xml"})
        EXPECT_TRUE(table->stringExists(L"Files", key));
    for (const wchar_t* key :
         {L"StringData_qt.xml", L"StringData_plugin.xml", L"SubstitutionTables_plugin.xml"})
        EXPECT_FALSE(table->stringExists(L"Files", key));
}

TEST_F(ProcessTable, PluginFilesWhenTheFeatureIsOn) {
    services.pluginEnabled = true;
    EXPECT_EQ(loaded().size(), 9u);
    EXPECT_EQ(Table::instance()->getString(L"Shared", L"key"), L"LocalizableConfig.xml");
}

TEST_F(ProcessTable, MissingFilesAreSkipped) {
    std::filesystem::remove(scratch / "en.lproj/LocalizableConfig.xml");
    std::filesystem::remove_all(scratch / "en.lproj/Framework");
    EXPECT_EQ(Table::instance()->getString(L"Shared", L"key"), L"SubstitutionTables.xml");
    EXPECT_EQ(loaded().size(), 4u);
}

TEST_F(ProcessTable, FinalizeAndInitTable) {
    Table* first = Table::instance();
    // initTable reads into the process-wide table whatever it is called on.
    scratch.write("en.lproj/Extra.xml",
                  kHead + R"(<category key="Extra"><string key="k" value="v" /></category>)" +
                      kTail);
    Table other;
    other.initTable(TKvoStringUTF8("Extra.xml"), false, false);
    other.initTable(TKvoStringUTF8("NotThere.xml"), false, false);
    EXPECT_FALSE(other.stringExists(L"Extra", L"k"));
    EXPECT_TRUE(first->stringExists(L"Extra", L"k"));

    Table::finalize();
    EXPECT_EQ(Table::mpInstance, nullptr);
    Table* second = Table::instance();
    EXPECT_FALSE(second->stringExists(L"Extra", L"k"));
    EXPECT_TRUE(second->stringExists(L"Shared", L"key"));
    // The services object answers the same table.
    EXPECT_EQ(_AppServices()->stringTable(), second);
}

// A call of instance() made while the files load answers the table being
// filled instead of making a second one.
TEST_F(ProcessTable, InstanceDuringLoadingAnswersTheSameTable) {
    struct Reentrant : StringTableServices {
        std::wstring getShortProductName() const override {
            seen.push_back(Table::instance());
            return L"R";
        }
        mutable std::vector<Table*> seen;
    } reentrant;
    // The fixture's services come back for its tear-down.
    orvella_test::ScopedSlot<Zantiq::Orvella::Framework::AppServicesSlot> restoreServices(&reentrant);
    Table* table = Table::instance();
    ASSERT_EQ(reentrant.seen.size(), 1u);
    EXPECT_EQ(reentrant.seen[0], table);
    EXPECT_EQ(table->getString(L"Files", L"BrandedStrings.xml"), L"R");
}

// A fresh table filled from the same files as before takes the earlier
// fill's texts; a file rewritten, a brand text changed or a table written to
// after its fill gives the next fresh table what the files now say.
TEST_F(ProcessTable, AFreshTableFollowsItsFilesAndNotTheTableBefore) {
    EXPECT_EQ(Table::instance()->getString(L"Shared", L"key"), L"LocalizableConfig.xml");
    EXPECT_EQ(Table::instance()->getString(L"Files", L"BrandedStrings.xml"), L"Orv");

    // Written to after its fill: the next fresh table does not see it.
    scratch.write("en.lproj/Extra.xml",
                  kHead + R"(<category key="Shared"><string key="key" value="extra" /></category>)" + kTail);
    Table::instance()->initTable(TKvoStringUTF8("Extra.xml"), false, false);
    EXPECT_EQ(Table::instance()->getString(L"Shared", L"key"), L"extra");
    Table::finalize();
    EXPECT_EQ(Table::instance()->getString(L"Shared", L"key"), L"LocalizableConfig.xml");

    // The same files again.
    Table::finalize();
    const int shortCalls = services.brandCalls["short"];
    EXPECT_EQ(Table::instance()->getString(L"Files", L"BrandedStrings.xml"), L"Orv");
    EXPECT_EQ(services.brandCalls["short"], shortCalls + 1) << "the brand text the fill took is asked again";

    // A file rewritten with other texts.
    Table::finalize();
    scratch.write("en.lproj/LocalizableConfig.xml",
                  kHead + R"(<category key="Shared"><string key="key" value="rewritten" /></category>)" + kTail);
    EXPECT_EQ(Table::instance()->getString(L"Shared", L"key"), L"rewritten");

    // A file gone.
    Table::finalize();
    std::filesystem::remove(scratch / "en.lproj/LocalizableConfig.xml");
    EXPECT_EQ(Table::instance()->getString(L"Shared", L"key"), L"SubstitutionTables.xml");

    // Another brand answer.
    Table::finalize();
    struct OtherBrand : StringTableServices {
        std::wstring getShortProductName() const override { return L"Other"; }
    } other;
    orvella_test::ScopedSlot<Zantiq::Orvella::Framework::AppServicesSlot> restoreServices(&other);
    EXPECT_EQ(Table::instance()->getString(L"Files", L"BrandedStrings.xml"), L"Other");
    Table::finalize();
}

// initTable before anyone asked for the table makes it rather than writing
// through a null table.
TEST_F(ProcessTable, InitTableBeforeInstanceMakesTheTable) {
    scratch.write("en.lproj/Extra.xml",
                  kHead + R"(<category key="Extra"><string key="k" value="v" /></category>)" +
                      kTail);
    Table other;
    other.initTable(TKvoStringUTF8("Extra.xml"), false, false);
    ASSERT_NE(Table::mpInstance, nullptr);
    EXPECT_TRUE(Table::mpInstance->stringExists(L"Extra", L"k"));
    EXPECT_TRUE(Table::mpInstance->stringExists(L"Shared", L"key"));
}

// ---- the shipped table files ----

class ShippedTable : public ::testing::Test {
protected:
    void TearDown() override { Table::finalize(); }
    ScopedEnv resources{"ORVELLA_RESOURCES", orvella_test::resources_dir()};
    ScopedEnv lang{"LANG", "en_US.UTF-8"};
};

TEST_F(ShippedTable, EveryFileParses) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(orvella_test::resources_dir())) {
        if (entry.path().extension() != ".xml") continue;
        Table table;
        EXPECT_TRUE(table.load(utf8Path(entry.path().string()), false, false)) << entry.path();
    }
}

TEST_F(ShippedTable, ProgramTexts) {
    Table* table = Table::instance();
    const std::wstring product = _AppServices()->getShortProductName();
    struct Case {
        const char* reference;
        std::wstring value;
    } const cases[] = {
        {"NTS_General|LegacyV11DefaultSettingsFileName", L"Orvella Settings"},
        {"NTS_Buttons|DontSave", L"Don't Save"},
        {"Branding|AboutTitle", L"About " + _AppServices()->getFullProductName()},
        {"Branding|ApplicationName", _AppServices()->getSimpleProductName()},
        {"Branding|QuitMenuItem", L"Quit " + product},
        {"General|Welcome", L"Welcome to " + product},
        {"Menu|File", L"&File"},
        {"Menu|Preferences", L"Preferences..."},
        {"Substituted Brushes|RootFolder", L"Brushes"},
        {"NTS_General|XML menu path", L"Menus"},
        {"FlurrinPlugin|WindowTitle", L"?WindowTitle?"},
        {"Substituted Brushes|FlurrinRootFolder", L"?FlurrinRootFolder?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table->getString(std::string(c.reference)), c.value) << c.reference;
}

// New layers and groups take their default names from numbered templates; a
// missing or number-less template leaves the layer without a name.
TEST_F(ShippedTable, LayerNameTemplatesHoldTheNumber) {
    Table* table = Table::instance();
    for (const wchar_t* key : {L"1_239", L"1_624", L"1_631", L"1_248"}) {
        ASSERT_TRUE(table->stringExists(L"Str#", key)) << key;
        EXPECT_NE(table->getString(L"Str#", key).find(L"%d"), std::wstring::npos) << key;
    }
    EXPECT_EQ(table->getString(L"Str#", L"1_239"), L"Layer %d");
}

} // namespace
