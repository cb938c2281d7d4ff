// The look and lighting items: a lighting's six values as attributes (in any
// locale), its copy and its choice that applies nothing; a look chosen by
// the program only moves the list's selection, chosen by hand or
// double-clicked it is installed.
#include "content/types/look_items.h"
#include "content/types/stored_libraries.h"
#include "databinding/data_source_names.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "platform/prefvalues/qzv_pref_bad_conversion.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace look_lighting_test {
namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Content;
namespace DB = Zantiq::Orvella::DataBinding;
using orvella_test::ScopedSlot;

// Saves and reloads through text twice, with the locale changed in between. The number conversions
// must ignore the global locale: one that followed it would stop at the point in "1.5" or write
// "1,5".
TEST(LightingItem, ANewItemSavesItsDefaultsAndReadsBackInACommaLocale) {
    Lighting fresh(L"noon");
    LibraryItem::Attributes saved;
    fresh.SaveAttributes(saved);
    const std::pair<const char*, const char*> expected[] = {{"Flags", "0"},         {"NumOfLights", "0"},
                                                            {"Exposure", "1"},      {"RedAmbient", "0.3"},
                                                            {"GreenAmbient", "0.3"}, {"BlueAmbient", "0.3"}};
    for (const auto& [key, value] : expected) EXPECT_EQ(saved[key], value) << key;

    orvella_test::ScopedGlobalLocale comma(orvella_test::CommaDecimalLocale());
    LibraryItem::Attributes read = saved;
    // Neither value is a default, so finding them after the load proves that the strings were
    // parsed.
    read["Exposure"] = "1.5";
    read["NumOfLights"] = "-3";
    Lighting back;
    back.LoadAttributes(read);
    EXPECT_FLOAT_EQ(back.mExposure, 1.5f);
    EXPECT_EQ(back.mNumOfLights, -3);
    LibraryItem::Attributes again;
    back.SaveAttributes(again);
    EXPECT_EQ(again["Exposure"], "1.5");
}

TEST(LightingItem, AMissingOrMalformedKeyThrowsAfterTheKeysBeforeIt) {
    const struct {
        const char* key;
        const char* value; // null: the key is missing
    } bad[] = {{"Flags", "x"},      {"NumOfLights", "40000"}, {"NumOfLights", "1-"}, {"Exposure", ""},
               {"Exposure", "1,5"}, {"BlueAmbient", nullptr}};
    for (const auto& c : bad) {
        Lighting source;
        // A new item starts with flags 0, so a 7 found later in the target can have come from
        // these attributes and nowhere else.
        source.mFlags = 7;
        source.mNumOfLights = 2;
        LibraryItem::Attributes attributes;
        source.SaveAttributes(attributes);
        if (c.value) attributes[c.key] = c.value;
        else attributes.erase(c.key);
        Lighting item;
        // "40000" is above 32767, the largest signed 16-bit value, and "1-" has a character left
        // over after the number. GoogleTest prints a null c.value as "(null)", so the missing-key
        // case can share this message.
        EXPECT_THROW(item.LoadAttributes(attributes), QzvPref::Detail::BadConversion) << c.key << " " << c.value;
        // The keys ahead of the failing one were read.
        if (std::string(c.key) != "Flags") EXPECT_EQ(item.mFlags, 7) << c.key;
    }
}

TEST(LightingItem, ACloneCarriesTheValuesAndDataAndSelectingAppliesNothing) {
    LightingLibrary library;
    auto* sun = new Lighting(L"sun");
    sun->mExposure = 2.5f;
    sun->mNumOfLights = 3;
    sun->mBlueAmbient = 0.75f;
    const unsigned char lights[] = {1, 2, 3, 4, 5};
    sun->SetData(lights, sizeof lights);
    library.Add(sun, false);
    library.UpdateList();

    // Clone hands back a raw pointer that the caller must delete, hence the unique_ptr.
    std::unique_ptr<LibraryItem> copy(sun->Clone());
    auto* clone = dynamic_cast<Lighting*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->mExposure, 2.5f);
    EXPECT_EQ(clone->mNumOfLights, 3);
    EXPECT_EQ(clone->mBlueAmbient, 0.75f);
    unsigned long size = 0;
    const unsigned char* data = clone->GetData(size);
    // The size is asserted before the bytes are compared, because the vector below is built from
    // data to data + size.
    ASSERT_EQ(size, sizeof lights);
    EXPECT_EQ(std::vector<unsigned char>(data, data + size), std::vector<unsigned char>(lights, lights + 5));
    EXPECT_EQ(clone->GetCommand(), nullptr);

    library.Select(sun, false);
    // The library records the item as installed although its Install() returns false: for a
    // lighting the record means "chosen", not "applied".
    EXPECT_EQ(library.InstalledItemId(), sun->GetUniqueId());
    EXPECT_EQ(library.GetSelected(true), sun);
    EXPECT_FALSE(sun->Install());
}

// Installs are counted instead of played.
struct CountingLooks : ILookItems {
    std::vector<std::wstring> installed;
    bool install(LibraryItem& look, std::string&) override {
        installed.push_back(look.GetKey());
        return true;
    }
};

// The property names the looks list announces.
struct ListWatcher {
    std::vector<std::string> properties;
    // Events of other kinds fail the cast and are ignored.
    void onChanged(const DB::IEventSender*, const DB::IEventArguments* arguments) {
        if (const auto* changed = dynamic_cast<const DB::PropertyChangedEventArgs*>(arguments))
            properties.push_back(changed->propertyName());
    }
};

TEST(LookItem, OnlyAChoiceByHandOrADoubleClickInstallsALook) {
    CountingLooks looks;
    // Declared after looks and therefore destroyed before it, so the slot goes before the object
    // it points to.
    ScopedSlot<Registered<ILookItems>> slot{&looks};
    DB::ListDataSource<std::wstring> list(DB::DataSourceNames::kLooksList, std::wstring(), false);
    ListWatcher watcher;
    DB::EventHandler<ListWatcher> handler(std::string(), &watcher, &ListWatcher::onChanged);
    // The handler has to be registered before the library is filled, or the selection announced
    // during that step would be missed.
    list.PropertyChanged()->registerForEvent(&handler);

    LookLibrary library;
    library.SetKey(L"Mine");
    auto* chalk = new Look(L"chalk");
    auto* ink = new Look(L"ink");
    const unsigned char session[] = {0, 132, 0, 0, 0, 0, 0, 8};
    ink->SetData(session, sizeof session);
    library.Add(chalk, false);
    library.Add(ink, false);
    library.UpdateList();

    // The program's choice of a default look only moves the selection.
    EXPECT_EQ(library.GetSelected(false), chalk);
    // GetSelected(false) picked the first look added, chalk, and that choice must not reach
    // install().
    EXPECT_TRUE(looks.installed.empty());
    EXPECT_NE(std::find(watcher.properties.begin(), watcher.properties.end(), DB::ListProperty::kSelection),
              watcher.properties.end());

    library.Select(ink, false);
    // Comparing the whole list shows two things: the choice of chalk installed nothing, and this
    // selection installed ink exactly once.
    EXPECT_EQ(looks.installed, std::vector<std::wstring>{L"ink"});
    EXPECT_EQ(library.InstalledItemId(), ink->GetUniqueId());
    // chalk is not selected by hand first, so the double click alone has to install it.
    chalk->OnDoubleClick();
    EXPECT_EQ(looks.installed, (std::vector<std::wstring>{L"ink", L"chalk"}));

    auto command = ink->GetCommand();
    ASSERT_NE(command, nullptr);
    // The command text is the kind, the library key and the item key, joined by bars.
    EXPECT_EQ(command->Text(), L"look|Mine|ink");
    std::unique_ptr<LibraryItem> copy(ink->Clone());
    EXPECT_NE(dynamic_cast<Look*>(copy.get()), nullptr);
    // The handler and watcher are declared after the list and destroyed before it, so the list
    // must drop its pointer to them here.
    list.PropertyChanged()->unregisterForEvent(&handler, false);
}

} // namespace
} // namespace look_lighting_test
