// Tests of list files and list start-up: reading the "data-sources" folder,
// when a list loads its file and selects its default key, restoring and saving
// the selected index, damaged files, and the text form of a list.
#include "list_test_support.h"

#include "databinding/data_source_registry.h"
#include "databinding/data_source_serializer.h"
#include "platform/prefvalues/qzv_pref_bad_conversion.h"

#include <climits>

namespace Zantiq::Orvella::DataBinding {
namespace {

using Testing::ListTest;
using Testing::RecordingListener;
using Log = std::vector<std::string>;
using Texts = std::vector<std::wstring>;
using Flags = std::vector<bool>;
using Strings = std::vector<WString>;

class ListFileTest : public ListTest {
protected:
    static void startRegistry() { DataSourceRegistry::instance()->initialize(); }
    static std::string item(const std::string& key, const std::string& value,
                            const std::string& extra = "") {
        return "<item key=\"" + key + "\" value=\"" + value + "\"" + extra + "/>";
    }
    static DataSourceSerializer& prefs() { return *DataSourceSerializer::Instance(L""); }
};

TEST_F(ListFileTest, ReaderTakesTheRootsItemChildrenOnly) {
    writeListFile("sizes", item("1", "Small") + "<other key=\"9\" value=\"no\"/>" +
                               "<item><item key=\"8\" value=\"nested\"/></item>" +
                               item("3", "Large", " enabled=\"no\""));
    Strings keys{L"stale"}, values;
    Flags enabled{false};
    ASSERT_TRUE(ListDataSource<short>::loadListFromXML("sizes", keys, values, enabled));
    EXPECT_EQ(keys, (Strings{L"1", L"", L"3"}));
    EXPECT_EQ(values, (Strings{L"Small", L"", L"Large"}));
    EXPECT_EQ(enabled, (Flags{false, true, true, false})); // appended after the old flag

    writeListFile("empty-list", "<group/>");
    ASSERT_TRUE(ListFiles::loadListFromXML("empty-list", keys, values, enabled));
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(enabled.size(), 4u);
}

TEST_F(ListFileTest, MissingOrDamagedFilesTouchNothing) {
    writeListFile("good", item("1", "One"));
    const std::string damagedPath = mFolder + "/Orvella/data-sources/";
    writeFile(damagedPath + "truncated.xml", "<?xml version=\"1.0\"?><list><item key=\"1\" val");
    writeFile(damagedPath + "malformed.xml", "<list><item key=\"1\" value=\"a\"></list>");
    writeFile(damagedPath + "blank.xml", "");
    for (const char* name : {"absent", "truncated", "malformed", "blank"}) {
        SCOPED_TRACE(name);
        Strings keys{L"k"}, values{L"v"};
        Flags enabled{false};
        EXPECT_FALSE(ListFiles::loadListFromXML(name, keys, values, enabled));
        EXPECT_EQ(keys, (Strings{L"k"}));
        EXPECT_EQ(values, (Strings{L"v"}));
        EXPECT_EQ(enabled, (Flags{false}));

        ListDataSource<short> list(name, 0, false);
        list.addBack(5, L"own");
        watch(list);
        list.load();
        EXPECT_EQ(texts(list), (Texts{L"own"}));
        EXPECT_TRUE(log.empty());
    }
}

// The program ships its lists in the localised framework folder; a list
// file of the same name in the user's framework folder takes its place.
TEST_F(ListFileTest, ShippedListFilesServeUnlessTheUserHasTheirOwn) {
    const std::string shipped = mFolder + "/resources";
    orvella_test::ScopedEnv resources("ORVELLA_RESOURCES", shipped);
    orvella_test::ScopedEnv language("LANG", "en_US.UTF-8");
    writeFile(shipped + "/en.lproj/Framework/data-sources/tones.xml",
              "<list>" + item("1", "Shipped") + item("2", "Shipped too") + "</list>");
    ListDataSource<short> shippedOnly("tones", 0, false);
    shippedOnly.load();
    EXPECT_EQ(texts(shippedOnly), (Texts{L"Shipped", L"Shipped too"}));

    writeListFile("tones", item("3", "Own"));
    ListDataSource<short> own("tones", 0, false);
    own.load();
    EXPECT_EQ(texts(own), (Texts{L"Own"}));

    // A name neither folder has still loads nothing.
    ListDataSource<short> absent("no-such-tones", 0, false);
    absent.load();
    EXPECT_TRUE(absent.empty());
}

// The layers panel's composite-method lists read the shipped files.
TEST_F(ListFileTest, TheShippedCompositeMethodListsLoad) {
    orvella_test::ScopedEnv resources("ORVELLA_RESOURCES", orvella_test::resources_dir());
    orvella_test::ScopedEnv language("LANG", "en_US.UTF-8");
    const struct {
        const char* name;
        std::size_t count;
        const wchar_t* first;
    } lists[] = {{"layer-merge-modes", 22, L"Default"}, {"layer-depth-merge-modes", 4, L"Ignore"}};
    for (const auto& expected : lists) {
        SCOPED_TRACE(expected.name);
        ListDataSource<std::wstring> list(expected.name, L"", false);
        list.load();
        ASSERT_EQ(list.count(), expected.count);
        EXPECT_EQ(list.getValueAtIndex(0), expected.first);
    }
}

TEST_F(ListFileTest, EnabledTextsDisableOnlyFalseNoAndZero) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"0", false},  {"no", false}, {"false", false}, {"False", true}, {"NO", true},
        {"off", true}, {"yes", true}, {"", true},       {" 0", true},    {"1", true},
    };
    std::string body;
    for (std::size_t i = 0; i < cases.size(); ++i)
        body += item(std::to_string(i), "v", " enabled=\"" + cases[i].first + "\"");
    body += item("99", "absent");
    writeListFile("flags", body);
    ListDataSource<short> list("flags", 0, false);
    list.load();
    ASSERT_EQ(list.count(), cases.size() + 1);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(list.getIsEnabledAtIndex(i), cases[i].second) << "\"" << cases[i].first << "\"";
    EXPECT_TRUE(list.getIsEnabledAtIndex(cases.size()));
}

TEST_F(ListFileTest, LoadAppendsAfterTheOwnersItemsWithTheirFlags) {
    writeListFile("brushes", item("7", "Pencil", " enabled=\"false\"") + item("7", "Pencil again") +
                                 "<item key=\"8\"/>");
    ListDataSource<short> list("brushes", 0, false);
    list.addBack(1, L"own one", false);
    list.addBack(2, L"own two");
    watch(list);
    list.load();
    EXPECT_EQ(texts(list), (Texts{L"own one", L"own two", L"Pencil", L"Pencil again", L""}));
    EXPECT_EQ(flags(list), (Flags{false, true, false, true, true}));
    EXPECT_EQ(keys(list), (std::vector<short>{1, 2, 7, 7, 8}));
    EXPECT_EQ(list.getSelectedIndex(), NoSelection); // load selects nothing
    EXPECT_EQ(log, (Log{"list", "list", "items-enabled", "list", "list"}));
}

TEST_F(ListFileTest, KeyTextsConvertByKeyType) {
    writeListFile("shorts", item("32767", "max") + item("-32768", "min") + item("+5", "plus"));
    ListDataSource<short> shorts("shorts", 0, false);
    shorts.load();
    EXPECT_EQ(keys(shorts), (std::vector<short>{32767, -32768, 5}));

    writeListFile("longs", item("-1", "all bits"));
    ListDataSource<unsigned long> longs("longs", 0, false);
    longs.load();
    EXPECT_EQ(longs.getKeyAtIndex(0), ULONG_MAX);

    writeListFile("words", item("caf\xc3\xa9", "Coffee"));
    ListDataSource<std::wstring> words("words", L"", false);
    words.load();
    EXPECT_EQ(words.getKeyAtIndex(0), L"caf\u00e9");

    writeListFile("library", item("anything", "Item"));
    ListDataSource<ILibraryItem*> library("library", nullptr, false);
    library.load();
    EXPECT_EQ(library.getKeyAtIndex(0), nullptr);
    library.setSelectedIndex(0);
    std::wstring text = L"old";
    library.toString(text);
    EXPECT_EQ(text, L"");
}

// A list file that fails part-way leaves the list exactly as it was: every key
// is converted before the first item goes in.
TEST_F(ListFileTest, ARefusedKeyLeavesTheListAsItWas) {
    for (const char* bad : {"32768", "5+", "", "x"}) {
        SCOPED_TRACE(bad);
        writeListFile("bad-key", item("1", "one") + item(bad, "bad") + item("3", "three"));
        ListDataSource<short> list("bad-key", 0, false);
        list.addBack(9, L"own", false);
        watch(list);
        EXPECT_THROW(list.load(), QzvPref::Detail::BadConversion);
        EXPECT_EQ(texts(list), (Texts{L"own"}));
        EXPECT_EQ(flags(list), (Flags{false}));
        EXPECT_TRUE(log.empty());
    }
    // An item without a key attribute reads as the empty text: refused too.
    writeListFile("keyless", "<item value=\"v\"/>");
    ListDataSource<int> ints("keyless", 0, false);
    EXPECT_THROW(ints.load(), QzvPref::Detail::BadConversion);
    EXPECT_TRUE(ints.empty());
}

TEST_F(ListFileTest, ListNameChoosesTheFile) {
    writeListFile("own-name", item("1", "from own name"));
    writeListFile("shared-choices", item("2", "from list name"));
    ListDataSource<short> byName("own-name", 0, false);
    ListDataSource<short> byListName("own-name-2", "shared-choices", 0, false);
    ListDataSource<short> emptyListName("own-name-3", "", 0, false);
    byName.load();
    byListName.load();
    emptyListName.load();
    EXPECT_EQ(texts(byName), (Texts{L"from own name"}));
    EXPECT_EQ(texts(byListName), (Texts{L"from list name"}));
    EXPECT_TRUE(emptyListName.empty());
    EXPECT_EQ(byListName.getListName(), "shared-choices");
}

TEST_F(ListFileTest, BuiltBeforeStartUpLoadsWhenTheRegistryInitializes) {
    writeListFile("distress-types", item("1", "Soft") + item("2", "Hard"));
    ListDataSource<short> list("Distress With", "distress-types", 2, false);
    list.addBack(0, L"owner's");
    EXPECT_FALSE(list.isListLoaded());
    EXPECT_EQ(list.count(), 1u);

    RecordingListener listener;
    list.registerForChangeNotifications(&listener, false);
    startRegistry();
    EXPECT_TRUE(list.isListLoaded());
    EXPECT_EQ(texts(list), (Texts{L"owner's", L"Soft", L"Hard"}));
    EXPECT_EQ(list.getSelectedIndex(), 2u);
    EXPECT_EQ(listener.calls, 1);

    list.initialize(); // never reads the file again
    EXPECT_EQ(list.count(), 3u);

    ListDataSource<short> unnamed("", 1, false);
    unnamed.initialize(); // nothing to read, nothing matches the default
    EXPECT_TRUE(unnamed.isListLoaded());
    EXPECT_EQ(unnamed.getSelectedIndex(), NoSelection);
}

TEST_F(ListFileTest, BuiltAfterStartUpLoadsInItsConstructorOnce) {
    writeListFile("channels", item("4", "Four") + item("5", "Five"));
    startRegistry();
    ListDataSource<int> list("channels", 5, false);
    EXPECT_TRUE(list.isListLoaded());
    EXPECT_EQ(texts(list), (Texts{L"Four", L"Five"})); // once, not twice
    EXPECT_EQ(list.getSelectedIndex(), 1u);

    ListDataSource<int> missingDefault("channels", "channels", 6, false);
    EXPECT_TRUE(missingDefault.isListLoaded());
    EXPECT_EQ(missingDefault.getSelectedIndex(), NoSelection);

    ListDataSource<int> noFile("no-such-list", 0, false);
    EXPECT_TRUE(noFile.isListLoaded());
    EXPECT_TRUE(noFile.empty());
}

TEST_F(ListFileTest, RefusedKeyAtStartUp) {
    writeListFile("broken", item("1", "one") + item("one", "bad"));
    // Built before start-up: the registry's pass survives it and the list
    // stays unloaded and untouched.
    {
        ListDataSource<short> list("broken", 1, false);
        startRegistry();
        EXPECT_FALSE(list.isListLoaded());
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(DataSourceRegistry::instance()->failedRestores(),
                  (std::vector<std::string>{"broken"}));
    }
    // Built after start-up: the constructor throws and leaves no trace in the
    // registry.
    EXPECT_THROW(ListDataSource<short>("broken", 1, false), QzvPref::Detail::BadConversion);
    EXPECT_EQ(BindingServices()->findDataSource("broken", false), nullptr);
}

TEST_F(ListFileTest, PersistentIndexIsSavedAndRestoredUnlessTheListLoadsAfterwards) {
    writeListFile("paper-patterns", item("1", "A") + item("2", "B") + item("3", "C"));
    writeFile(prefsPath(), prefsDocument({{"paper-patterns", "2"}}));
    {
        // Loaded by initialize: the default key's item wins over the stored index.
        ListDataSource<short> list("paper-patterns", 1, true);
        startRegistry();
        EXPECT_EQ(list.getSelectedIndex(), 0u);
        // Loaded already: a second initialize restores the stored index.
        list.initialize();
        EXPECT_EQ(list.getSelectedIndex(), 2u);
        EXPECT_EQ(list.count(), 3u);
        list.setSelectedIndex(1);
        list.finalize();
        // Written once: the destructor's finalize does nothing more.
        prefs().entry("paper-patterns", false)->value = "untouched";
    }
    EXPECT_EQ(prefs().entry("paper-patterns", false)->value, "untouched");

    {
        ListDataSource<short> nothing("nothing-selected", 0, true);
        nothing.addBack(0, L"zero");
        nothing.setSelectedIndex(0);
        nothing.setSelectedIndex(NoSelection);
    }
    EXPECT_EQ(prefs().entry("nothing-selected", false)->value, "18446744073709551615");
    ListDataSource<short> again("nothing-selected", 0, true);
    again.addBack(0, L"zero");
    again.setSelectedIndex(0);
    again.initialize();
    EXPECT_EQ(again.getSelectedIndex(), NoSelection);
}

TEST_F(ListFileTest, TextFormIsTheSelectedKey) {
    ListDataSource<short> shorts("", 0, false);
    std::wstring text = L"old";
    shorts.toString(text);
    EXPECT_EQ(text, L"0");
    shorts.addBack(-3, L"minus three");
    shorts.setSelectedIndex(0);
    shorts.toString(text);
    EXPECT_EQ(text, L"-3");

    ListDataSource<std::wstring> words("", L"", false);
    words.toString(text);
    EXPECT_EQ(text, L"");

    ListDataSource<int> ints("", 0, false);
    ints.addBack(11, L"eleven");
    ints.addBack(12, L"twelve");
    ints.addBack(12, L"twelve again");
    ints.setSelectedIndex(0);
    watch(ints);
    ints.fromString(L"12");
    EXPECT_EQ(ints.getSelectedIndex(), 1u);
    EXPECT_EQ(log, (Log{"value", "selection"}));
    EXPECT_THROW(ints.fromString(L"twelve"), QzvPref::Detail::BadConversion);
    EXPECT_EQ(ints.getSelectedIndex(), 1u);
    ints.fromString(L"13"); // no such key: nothing selected
    EXPECT_EQ(ints.getSelectedIndex(), NoSelection);
}

} // namespace
} // namespace Zantiq::Orvella::DataBinding
