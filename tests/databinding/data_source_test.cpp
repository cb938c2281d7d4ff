// Tests of named data sources: registration under their name, restoring a
// persistent value at initialization, storing it once at finalization, and the
// text forms through toString and fromString.
#include "binding_fixture.h"

#include "databinding/binding_services.h"
#include "databinding/data_source.h"
#include "platform/prefvalues/qzv_pref_bad_conversion.h"
#include "platform/strings/string_conversions.h"

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include "support/test_support.h"

namespace Zantiq::Orvella::DataBinding {
namespace {

using Testing::BindingTest;
using Testing::RecordingListener;
using Platform::XML::Node;

class NamedDataSource : public BindingTest {
protected:
    static DataSourceSerializer& prefs() { return *DataSourceSerializer::Instance(L""); }
    static Node* stored(const std::string& name) { return prefs().entry(name, false); }
    static IDataSource* find(const std::string& name) {
        return BindingServices()->findDataSource(name, false);
    }
};

TEST_F(NamedDataSource, NamedSourcesRegisterThemselvesUnnamedOnesNever) {
    DataSource<int> named("palette-width", 10, false);
    DataSource<int> unnamed("", 20, false);
    EXPECT_EQ(find("palette-width"), static_cast<IDataSource*>(&named));
    EXPECT_EQ(named.getName(), "palette-width");
    unnamed = 21;
    EXPECT_EQ(unnamed.getValue(), 21); // still a working value

    // Finalizing the unnamed source leaves the registry alone.
    DataSource<int> sameNameAsNothing("", 0, false);
    sameNameAsNothing.finalize();
    EXPECT_EQ(find("palette-width"), static_cast<IDataSource*>(&named));

    named.finalize();
    EXPECT_EQ(find("palette-width"), nullptr);
}

TEST_F(NamedDataSource, DestroyedSourceLeavesTheRegistry) {
    {
        DataSource<bool> shortLived("short-lived", true, false);
        EXPECT_NE(find("short-lived"), nullptr);
    }
    EXPECT_EQ(find("short-lived"), nullptr);
}

TEST_F(NamedDataSource, RestoredWhenBuiltAfterStartUpWaitingListenerToldTwice) {
    writeFile(prefsPath(), prefsDocument({{"grid-visible", "true"}}));
    DataSourceRegistry::instance()->initialize();
    RecordingListener waiting;
    std::vector<bool> seen;
    waiting.onCall = [&] {
        seen.push_back(dynamic_cast<const TypedDataSource<bool>*>(waiting.lastSource)->getValue());
    };
    BindingServices()->wait("grid-visible", &waiting);
    DataSource<bool> grid("grid-visible", false, true);
    EXPECT_TRUE(grid.getValue());
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(NamedDataSource, RestoredByTheStartUpPassWhenBuiltBefore) {
    writeFile(prefsPath(), prefsDocument({{"zoom", "150"}, {"zoom", "300"}, {"kept", "5"}}));
    DataSource<int> zoom("zoom", 100, true);
    DataSource<int> notPersistent("kept", 1, false);
    DataSource<int> sameText("kept-too", 7, true);
    RecordingListener listener, quiet;
    zoom.registerForChangeNotifications(&listener, false);
    sameText.registerForChangeNotifications(&quiet, false);
    EXPECT_EQ(zoom.getValue(), 100);
    DataSourceRegistry::instance()->initialize();
    EXPECT_EQ(zoom.getValue(), 150); // the first entry of a name
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(notPersistent.getValue(), 1);
    EXPECT_EQ(quiet.calls, 0);
}

TEST_F(NamedDataSource, UnreadableStoredValueKeepsTheDefaultAndStartUpGoesOn) {
    writeFile(prefsPath(), prefsDocument({{"a-count", "twelve"}, {"b-count", "12"}}));
    DataSource<int> a("a-count", 1, true);
    DataSource<int> b("b-count", 2, true);
    DataSourceRegistry::instance()->initialize();
    EXPECT_EQ(a.getValue(), 1);
    EXPECT_EQ(b.getValue(), 12);
    // Built after start-up, the source is still made and registered.
    DataSource<int> again("a-count", 3, true);
    EXPECT_EQ(again.getValue(), 3);
    EXPECT_EQ(find("a-count"), static_cast<IDataSource*>(&again));
    EXPECT_EQ(DataSourceRegistry::instance()->failedRestores(),
              (std::vector<std::string>{"a-count", "a-count"}));
    // Called directly, initialize passes the error on.
    EXPECT_THROW(a.initialize(), QzvPref::Detail::BadConversion);
}

TEST_F(NamedDataSource, DamagedPreferenceFileLeavesTheDefaults) {
    writeFile(prefsPath(), prefsDocument({{"opacity", "40"}}).substr(0, 60));
    DataSource<int> opacity("opacity", 100, true);
    DataSourceRegistry::instance()->initialize();
    EXPECT_EQ(opacity.getValue(), 100);
    EXPECT_EQ(prefs().loadStatus(), DataSourceSerializer::LoadStatus::Damaged);
    EXPECT_EQ(readFile(prefs().keptAsidePath()), prefsDocument({{"opacity", "40"}}).substr(0, 60));
}

TEST_F(NamedDataSource, FinalizeRunsOnceAndStoresThePersistentValue) {
    RecordingListener listener;
    auto source = std::make_unique<DataSource<float>>("brush-size", 12.5f, true);
    source->registerForChangeNotifications(&listener, false);
    source->finalize();
    EXPECT_EQ(find("brush-size"), nullptr);
    EXPECT_EQ(listener.getDataSource(), nullptr);
    ASSERT_NE(stored("brush-size"), nullptr);
    EXPECT_EQ(stored("brush-size")->value, "12.5");

    *source = 3.0f; // still a value, but nobody hears and nothing is stored
    EXPECT_EQ(listener.calls, 0);
    source->finalize();
    source.reset();
    EXPECT_EQ(stored("brush-size")->value, "12.5");
}

TEST_F(NamedDataSource, DestructorStoresWhenNobodyFinalized) {
    {
        DataSource<std::wstring> title("doc-title", L"Untitled", true);
        title = L"Sketch \u00e9";
        DataSource<int> transient("transient", 5, false);
    }
    ASSERT_NE(stored("doc-title"), nullptr);
    EXPECT_EQ(stored("doc-title")->value, "Sketch \xc3\xa9");
    EXPECT_EQ(stored("transient"), nullptr);
}

TEST_F(NamedDataSource, NothingIsStoredWhileThePreferenceStoreIsUnusable) {
    struct Refusing : Framework::ICombinedServices {
        ::Rect getMainMonitorRect(bool) override { return ::Rect{}; }
        void adjustRectForScrollBars(Platform::Rect&) const override {}
        bool memoryPrepare(unsigned long) override { return true; }
        bool validateUserPrefs() override { return false; }
    } services;
    writeFile(prefsPath(), prefsDocument({{"locked", "4"}}));
    orvella_test::ScopedSlot<Framework::AppServicesSlot> restoreServices(&services);
    {
        DataSource<int> locked("locked", 9, true);
        DataSource<int> fresh("fresh", 9, true);
    }
    EXPECT_EQ(stored("locked")->value, "4");
    EXPECT_EQ(stored("fresh"), nullptr);
}

TEST_F(NamedDataSource, ValuesSurviveARestart) {
    {
        DataSource<bool> flag("flag", false, true);
        DataSource<unsigned long> count("count", 0, true);
        DataSource<Platform::Rect> frame("frame", Platform::Rect{}, true);
        DataSourceRegistry::instance()->initialize();
        flag = true;
        count = 5000000000ul;
        frame = Platform::Rect{10, 20, 300, 400};
        DataSourceRegistry::instance()->finalize(); // writes the file
    }
    DataSource<bool> flag("flag", false, true);
    DataSource<unsigned long> count("count", 0, true);
    DataSource<Platform::Rect> frame("frame", Platform::Rect{}, true);
    DataSourceRegistry::instance()->initialize();
    EXPECT_TRUE(flag.getValue());
    EXPECT_EQ(count.getValue(), 5000000000ul);
    EXPECT_TRUE(
        ValueEquals<Platform::Rect>::equal(frame.getValue(), Platform::Rect{10, 20, 300, 400}));
}

TEST_F(NamedDataSource, StringListsAreKeptAsListElements) {
    writeFile(prefsPath(),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><preferences>"
              "<datasource name=\"recent\">text<listElement>a</listElement><other>x"
              "</other><listElement>b&lt;c</listElement><listElement /></datasource>"
              "<datasource name=\"emptied\"><listElement>gone</listElement></datasource>"
              "</preferences>");
    DataSourceRegistry::instance()->initialize();
    {
        DataSource<std::vector<WString>> recent("recent", {}, true);
        EXPECT_EQ(recent.getValue(), (std::vector<WString>{L"a", L"b<c", L""}));
        recent = std::vector<WString>{L"x", L"y"};
        DataSource<std::vector<WString>> emptied("emptied", {L"q"}, true);
        emptied = std::vector<WString>{};
    }
    Node* recent = stored("recent");
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->value, "text"); // the element's own text stays
    ASSERT_EQ(recent->children.size(), 2u);
    EXPECT_EQ(recent->children.at(0)->name, "listElement");
    EXPECT_EQ(recent->children.at(1)->value, "y");
    EXPECT_TRUE(stored("emptied")->children.empty());
}

TEST_F(NamedDataSource, PointerValuesHaveNoTextForm) {
    writeFile(prefsPath(), prefsDocument({{"preview", "anything"}}));
    int image = 0;
    DataSource<int*> preview("preview", &image, true);
    RecordingListener listener;
    preview.registerForChangeNotifications(&listener, false);
    EXPECT_FALSE(preview.isSerializable());
    std::wstring text = L"old";
    preview.toString(text);
    EXPECT_EQ(text, L"");
    DataSourceRegistry::instance()->initialize(); // a found entry reads as null
    EXPECT_EQ(preview.getValue(), nullptr);
    EXPECT_EQ(listener.calls, 1);
    preview = &image;
    preview.fromString(L"");
    EXPECT_EQ(preview.getValue(), nullptr);
    preview = &image;
    preview.finalize();
    EXPECT_EQ(stored("preview")->value, "");
    EXPECT_EQ(image, 0);
}

TEST_F(NamedDataSource, AssignmentTellsEveryListener) {
    DataSource<short> a("a-short", 1, false), b("b-short", 2, false);
    RecordingListener listener;
    a.registerForChangeNotifications(&listener, false);
    a = static_cast<short>(1);
    EXPECT_EQ(listener.calls, 0);
    TypedDataSource<short>& typed = a;
    typed = static_cast<short>(4); // reaches DataSource's own assignment
    EXPECT_EQ(listener.calls, 1);
    a = b; // the value only: the name stays
    EXPECT_EQ(a.getValue(), 2);
    EXPECT_EQ(a.getName(), "a-short");
    EXPECT_EQ(listener.calls, 2);
}

// ---- text forms ----

template <class T> struct TextCase {
    T value;
    std::wstring text;
};

// toString of each value gives its text, and fromString of the text gives the
// value back.
template <class T> void expectRoundTrips(const std::vector<TextCase<T>>& cases) {
    for (const TextCase<T>& c : cases) {
        DataSource<T> source("", c.value, false);
        std::wstring text = L"previous content";
        source.toString(text);
        EXPECT_EQ(text, c.text);
        DataSource<T> back("", T(), false);
        back.fromString(c.text);
        EXPECT_TRUE(ValueEquals<T>::equal(back.getValue(), c.value)) << w_to_utf8(c.text);
    }
}

// fromString of each text gives the value.
template <class T> void expectReads(const std::vector<TextCase<T>>& cases) {
    for (const TextCase<T>& c : cases) {
        DataSource<T> source("", T(), false);
        source.fromString(c.text);
        EXPECT_TRUE(ValueEquals<T>::equal(source.getValue(), c.value)) << w_to_utf8(c.text);
    }
}

// fromString of each text is refused: value, text and listeners untouched.
template <class T> void expectRefused(const T& start, const std::vector<std::wstring>& texts) {
    DataSource<T> source("", start, false);
    RecordingListener listener;
    source.registerForChangeNotifications(&listener, false);
    std::wstring before;
    source.toString(before);
    for (const std::wstring& text : texts) {
        EXPECT_THROW(source.fromString(text), QzvPref::Detail::BadConversion) << w_to_utf8(text);
        std::wstring after;
        source.toString(after);
        EXPECT_EQ(after, before);
    }
    EXPECT_EQ(listener.calls, 0);
}

TEST(DataSourceText, Booleans) {
    expectRoundTrips<bool>({{true, L"1"}, {false, L"0"}});
    expectReads<bool>({{true, L"true"}, {false, L"false"}});
    expectRefused<bool>(true, {L"True", L"TRUE", L"yes", L"2", L"", L" 1", L"true "});
}

TEST(DataSourceText, Integers) {
    expectRoundTrips<int>(
        {{-5, L"-5"}, {2147483647, L"2147483647"}, {-2147483647 - 1, L"-2147483648"}});
    expectReads<int>({{12, L"+12"}, {7, L"+7"}, {0, L"-0"}, {7, L"007"}});
    expectRefused<int>(
        3, {L"7-", L"+-7", L"-+7", L"+", L"-", L"", L" 7", L"7 ", L"1.0", L"2147483648"});
    expectRoundTrips<short>({{32767, L"32767"}, {-32768, L"-32768"}});
    expectRefused<short>(1, {L"32768", L"-32769"});
    expectRoundTrips<unsigned int>({{4294967295u, L"4294967295"}});
    expectReads<unsigned int>({{0u, L"-0"}});
    expectRefused<unsigned int>(1u, {L"4294967296", L"-1"});
    expectRoundTrips<unsigned long>(
        {{5000000000ul, L"5000000000"}, {18446744073709551615ul, L"18446744073709551615"}});
    expectReads<unsigned long>({{18446744073709551615ul, L"-1"}});
    expectRefused<unsigned long>(1ul, {L"18446744073709551616"});
}

TEST(DataSourceText, Reals) {
    expectRoundTrips<float>({{12.5f, L"12.5"}, {0.1f, L"0.1"}});
    expectRoundTrips<double>({{12.5, L"12.5"}, {1e-05, L"1e-05"}});
    expectReads<double>({{1000.0, L"1e3"},
                         {1000.0, L"1E3"},
                         {1.2, L"1.2.3"},
                         {0.0, L"-"},
                         {0.0, L"."},
                         {0.0, L"1e"}});
    expectRefused<double>(2.0, {L"1,5", L"", L"1 "});
    DataSource<double> rounded("", 1234567.0, false);
    std::wstring text;
    rounded.toString(text);
    EXPECT_EQ(text, L"1.23457e+06");
    DataSource<float> smallest("", 0.123456789f, false);
    smallest.toString(text);
    EXPECT_EQ(text, L"0.123457");
    DataSource<float> infinite("", std::numeric_limits<float>::infinity(), false);
    infinite.toString(text);
    EXPECT_EQ(text, L"inf");
    expectRefused<float>(1.0f, {text});
}

TEST(DataSourceText, StringsAndLists) {
    expectRoundTrips<std::wstring>({{L"", L""}, {L"a <b>; c", L"a <b>; c"}});
    expectRoundTrips<std::string>({{"caf\xc3\xa9", L"caf\u00e9"}});
    expectRoundTrips<std::vector<WString>>(
        {{{}, L""}, {{L"ab", L"xyz"}, L"<2>ab<3>xyz"}, {{L"a>b", L"<"}, L"<3>a>b<1><"}});
    expectReads<std::vector<WString>>({{{L"ab"}, L"<5>ab"}, {{L"", L"a"}, L"<0><1>a"}});
    expectRefused<std::vector<WString>>({L"keep"}, {L"ab", L"<>ab", L"<x>ab"});

    using Map = std::map<TKvoStringUTF8, TKvoStringUTF8>;
    expectRoundTrips<Map>(
        {{Map{}, L""}, {Map{{TKvoStringUTF8(L"a"), TKvoStringUTF8(L"xy")}}, L"<1>a<2>xy"}});
    DataSource<Map> map("", Map{}, false);
    map.fromString(L"<1>a<1>b<1>a<1>c");
    ASSERT_EQ(map.getValue().size(), 1u);
    EXPECT_EQ(std::wstring(map.getValue().begin()->second), L"c");
    expectRefused<Map>(Map{}, {L"<1>a"});
}

TEST(DataSourceText, RectanglesAndPoints) {
    using Platform::Rect;
    expectRoundTrips<Rect>({{Rect{10, 20, 300, 400}, L"x: 10; y: 20; width: 300; height:400;"},
                            {Rect{0, 0, 1920, 1080}, L"x: 0; y: 0; width: 1920; height:1080;"},
                            {Rect{-1, 2, 300, 4000}, L"x: -1; y: 2; width: 300; height:4000;"}});
    expectReads<Rect>({{Rect{0, 0, 50, -2147483647 - 1}, L"width:50"},
                       {Rect{10, 20, 300, 400}, L"height:400; width: 300; y: 20; x: 10;"},
                       {Rect{0, 0, -2147483647 - 1, -2147483647 - 1}, L""}});
    expectRoundTrips<GoodPoint>({{GoodPoint{0.5, 120.0}, L"0.5 120"}});
    expectReads<GoodPoint>({{GoodPoint{3.0, 0.0}, L"3"}});
    expectRoundTrips<BrushTrackingPoint>(
        {{BrushTrackingPoint{1.5, 2.0, 0.25, 7}, L"1.5 2 0.25 7"}});
    expectReads<BrushTrackingPoint>(
        {{BrushTrackingPoint{1.5, 0.0, 0.0, 0}, L"1.5 x"}, {BrushTrackingPoint{}, L""}});
}

} // namespace
} // namespace Zantiq::Orvella::DataBinding
