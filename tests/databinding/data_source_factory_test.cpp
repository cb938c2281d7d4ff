// The data-source factory of the services object: owned and shared sources
// of each value type, sharing by name and type, lists, and sizes with their
// text form in both directions and through the preference file.
#include "binding_fixture.h"

#include "databinding/binding_services.h"
#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "platform/prefvalues/qzv_pref_size.h"

#include <memory>
#include <string>

namespace Zantiq::Orvella::DataBinding {
namespace {

using Testing::BindingTest;
using Testing::RecordingListener;
using Platform::kUnsetSizeComponent;
using Platform::Size;

class DataSourceFactoryTest : public BindingTest {
protected:
    // The tests reach the factory and the lookup through the same services object, so a source
    // created by one call can be looked for by the next.
    static Framework::ICombinedServices* services() { return BindingServices(); }
    static IDataSource* find(const std::string& name) { return services()->findDataSource(name, false); }
};

TEST_F(DataSourceFactoryTest, OwnedSourcesOfEachType) {
    // createDataSource hands over a raw pointer that the caller owns, so each one goes straight
    // into a unique_ptr. The type of the second argument picks the value type, hence the explicit
    // short(-3) and the cast that makes the null a wide string, which becomes an empty text.
    std::unique_ptr<IDataSource> text(services()->createDataSource("factory-text", L"wet", false));
    std::unique_ptr<IDataSource> number(services()->createDataSource("factory-int", 7, false));
    std::unique_ptr<IDataSource> flag(services()->createDataSource("factory-bool", true, false));
    std::unique_ptr<IDataSource> small(services()->createDataSource("factory-short", short(-3), false));
    std::unique_ptr<IDataSource> none(services()->createDataSource("factory-null", static_cast<const wchar_t*>(nullptr), false));
    std::unique_ptr<IDataSource> size(services()->createDataSource("factory-size", Size{300, 200}, false));
    std::unique_ptr<IDataSource> unnamed(services()->createDataSource("", 5, false));
    ASSERT_TRUE(text && number && flag && small && none && size && unnamed);
    EXPECT_EQ(dynamic_cast<TypedDataSource<std::wstring>*>(text.get())->getValue(), L"wet");
    EXPECT_EQ(dynamic_cast<TypedDataSource<int>*>(number.get())->getValue(), 7);
    EXPECT_TRUE(dynamic_cast<TypedDataSource<bool>*>(flag.get())->getValue());
    EXPECT_EQ(dynamic_cast<TypedDataSource<short>*>(small.get())->getValue(), -3);
    EXPECT_EQ(dynamic_cast<TypedDataSource<std::wstring>*>(none.get())->getValue(), L"");
    EXPECT_EQ(find("factory-int"), number.get());
    EXPECT_EQ(find("factory-size"), size.get());
    std::wstring written;
    dynamic_cast<IDataSourceSerializable*>(size.get())->toString(written);
    EXPECT_EQ(written, L"x: 300px; y: 200px;");
    // The unnamed source works but is not registered.
    EXPECT_EQ(dynamic_cast<TypedDataSource<int>*>(unnamed.get())->getValue(), 5);
    EXPECT_NE(find(""), unnamed.get());
}

TEST_F(DataSourceFactoryTest, SharedSourcesByNameAndType) {
    auto first = services()->createSharedDataSource("factory-shared", 1, false);
    auto second = services()->createSharedDataSource("factory-shared", 2, false);
    ASSERT_TRUE(first);
    // The second call returns the live source and ignores its own starting value, so 1 stays and 2
    // is dropped.
    EXPECT_EQ(first, second);
    EXPECT_EQ(dynamic_cast<TypedDataSource<int>*>(first.get())->getValue(), 1);
    // Another type under a live name: nothing.
    EXPECT_FALSE(services()->createSharedDataSource("factory-shared", true, false));
    // The two wide-string forms find the same source.
    auto wide = services()->createSharedDataSource("factory-wide", L"a", false);
    auto wideToo = services()->createSharedDataSource("factory-wide", std::wstring(L"b"), false);
    EXPECT_EQ(wide, wideToo);
    // Once every reference is gone, a new source starts from the value given.
    first.reset();
    // The source dies with its last shared reference, and its name is then free for another type.
    // If the factory kept an owning reference, the bool request below would be refused like the
    // one above.
    second.reset();
    auto again = services()->createSharedDataSource("factory-shared", true, false);
    ASSERT_TRUE(again);
    EXPECT_TRUE(dynamic_cast<TypedDataSource<bool>*>(again.get())->getValue());
}

TEST_F(DataSourceFactoryTest, ListsAndSharedLists) {
    std::unique_ptr<ListDataSource<int>> list(services()->createListDataSource("factory-list", 3));
    ASSERT_TRUE(list);
    // No item has been added, so the list answers NoSelection and not the 3 passed at creation.
    EXPECT_EQ(list->getValue(), NoSelection);
    auto shared = services()->createSharedListDataSource("factory-shared-list", 1);
    // The differing number does not matter while the name is live: both calls give the same list.
    // A plain int source under that name is refused, as a list is another type of source.
    EXPECT_EQ(shared, services()->createSharedListDataSource("factory-shared-list", 2));
    EXPECT_FALSE(services()->createSharedDataSource("factory-shared-list", 4, false));
}

TEST(SizeText, WrittenAndRead) {
    // Equal components are written as one number, others as separate parts, with an unset part
    // left out. Two unset components are equal too, so they appear as the single number
    // -2147483648. The space belongs to the x part, which is why "x: 300px; " ends with one.
    const struct {
        Size size;
        const wchar_t* text;
    } written[] = {
        {{300, 300}, L"300"},
        {{300, 200}, L"x: 300px; y: 200px;"},
        {{kUnsetSizeComponent, 200}, L"y: 200px;"},
        {{300, kUnsetSizeComponent}, L"x: 300px; "},
        {{kUnsetSizeComponent, kUnsetSizeComponent}, L"-2147483648"},
        {{-4, -4}, L"-4"},
    };
    for (const auto& c : written) {
        SCOPED_TRACE(std::string(c.text, c.text + wcslen(c.text)));
        EXPECT_EQ(Platform::SizeToString(c.size), c.text);
        // Reading each text back must give the same size, so a change to the written form has to
        // be matched in SizeFromString.
        const Size back = Platform::SizeFromString(c.text);
        EXPECT_EQ(back.width, c.size.width);
        EXPECT_EQ(back.height, c.size.height);
    }
    // Parts may come in either order, and a missing or empty part stays unset. Inches count as 72
    // units, so 2in gives 144. Text without a number or part gives 0 for both components, unlike
    // empty or blank text, which leaves both unset.
    const struct {
        const wchar_t* text;
        int32_t width, height;
    } read[] = {
        {L"x: 1px; y: 10000px;", 1, 10000},
        {L"y: 10000px; x: 1px;", 1, 10000},
        {L"", kUnsetSizeComponent, kUnsetSizeComponent},
        {L"   ", kUnsetSizeComponent, kUnsetSizeComponent},
        {L"abc", 0, 0},
        {L"x: 2in;", 144, kUnsetSizeComponent},
        {L"x: ;y: 5", kUnsetSizeComponent, 5},
    };
    for (const auto& c : read) {
        SCOPED_TRACE(std::string(c.text, c.text + wcslen(c.text)));
        const Size size = Platform::SizeFromString(c.text);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
}

TEST_F(DataSourceFactoryTest, PersistentSizeKeepsItsValueAndIsWrittenBack) {
    {
        std::unique_ptr<IDataSource> size(services()->createDataSource("factory-panel-size", Size{20, 20}, true));
        // The source is created before the registry is initialized, so this also checks that
        // initializing does not overwrite the created value when nothing is stored for it.
        DataSourceRegistry::instance()->initialize();
        auto* typed = dynamic_cast<TypedDataSource<Size>*>(size.get());
        ASSERT_NE(typed, nullptr);
        EXPECT_EQ(typed->getValue().width, 20); // no stored element: the created value
        RecordingListener listener;
        size->registerForChangeNotifications(&listener, false);
        typed->setValue(Size{20, 20}, nullptr);
        EXPECT_EQ(listener.calls, 0); // the same value tells nobody
        typed->setValue(Size{40, 30}, nullptr);
        EXPECT_EQ(listener.calls, 1);
    }
    // The source is destroyed at the end of the block above, so its last value must have been
    // stored by then. The file is read after finalize has run.
    DataSourceRegistry::instance()->finalize();
    // 40 and 30 differ, so the size is written in parts; equal components would have been written
    // as one number and this search would not find them.
    EXPECT_NE(readFile(prefsPath()).find("x: 40px; y: 30px;"), std::string::npos) << readFile(prefsPath());
}

} // namespace
} // namespace Zantiq::Orvella::DataBinding
