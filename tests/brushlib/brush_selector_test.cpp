// The brush selector's data sources: the libraries on disk, the categories
// and variants mirrored from the open library, a pick in each list doing
// what the user meant (opening, showing, switching the brush); and the
// recent brushes with their file, which survives damage.
#include "brushlib/brush_category_library.h"
#include "brushlib/brush_selector.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/current_variant.h"
#include "brushlib/last_category.h"
#include "brushlib/library_opening.h"
#include "brushlib/recent_brushes.h"
#include "brushlib/variant_tokens.h"
#include "brushlib_fixture.h"
#include "platform/classic/memory.h"
#include "platform/services/app_services.h"
#include "prefs/settings_store.h"

#include "support/current_brush.h"
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

namespace brushlib_test {

using Zantiq::Orvella::DataBinding::ILibraryItem;
using Zantiq::Orvella::DataBinding::NoSelection;

class BrushSelectorTest : public BrushLibraryTest {
protected:
    void SetUp() override {
        BrushLibraryTest::SetUp();
        StartContents();
        for (const char* library : {"Lib", "Other"}) {
            const std::string l = library;
            AppFile(l + "/Alpha.jpg", "alpha icon");
            AppFile(l + "/Alpha/One.xml", VariantText(5));
            AppFile(l + "/Alpha/Two.xml", VariantText(7));
            AppFile(l + "/Beta.jpg", "beta icon");
            AppFile(l + "/Beta/Three.xml", VariantText(l == "Lib" ? 9 : 11));
        }
        ASSERT_TRUE(open_brush_library(L"Lib", false));
    }
    // Picks the entry of that key in a list as the user would.
    template <class List, class Key> static void Pick(List& list, const Key& key) {
        const unsigned long index = list.getIndexOfKey(key);
        ASSERT_NE(index, NoSelection);
        list.setSelectedIndex(index);
    }
    ILibraryItem* VariantItem(const std::wstring& key) {
        return BrushVariantLibrary::Current(state) ? BrushVariantLibrary::Current(state)->GetItem(key) : nullptr;
    }
    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string RecentFile() { return U(manager.GetPath(Zantiq::Orvella::Content::ContentDomain::Workspace)) + "RecentBrushes.xml"; }
};

TEST_F(BrushSelectorTest, ListsMirrorTheOpenLibraryAndFollowPicks) {
    BrushSelector selector(state);
    ASSERT_EQ(selector.libraries.count(), 2u);
    EXPECT_EQ(selector.libraries.getSelectedKey(), L"Lib");
    EXPECT_EQ(selector.libraryName.getValue(), L"Lib");
    EXPECT_EQ(selector.categories.count(), 2u);
    EXPECT_EQ(selector.variants.count(), 2u) << "the variants of the selected category";
    // A variant picked in the list becomes the brush the next stroke paints with.
    for (const auto& [key, radius] : {std::pair{L"Two", 7.0f}, std::pair{L"One", 5.0f}}) {
        Pick(selector.variants, VariantItem(key));
        EXPECT_FLOAT_EQ(active_brush().bdef.radius, radius);
        EXPECT_EQ(state.installed_variant, key);
        EXPECT_EQ(selector.variantCaption.getValue(), key);
    }

    // A category picked shows its variants; a variant picked becomes the brush.
    auto* beta = BrushCategoryLibrary::Current(state)->GetItem(std::wstring(L"Beta"));
    Pick(selector.categories, static_cast<ILibraryItem*>(beta));
    EXPECT_EQ(selector.categoryCaption.getValue(), L"Beta");
    ASSERT_EQ(selector.variants.count(), 1u);
    Pick(selector.variants, VariantItem(L"Three"));
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 9.0f) << "the next stroke paints with the picked variant";
    EXPECT_EQ(state.installed_variant, L"Three");
    EXPECT_EQ(selector.selectedVariantId.getValue(), L"brush-variants|Lib|Beta|Three");

    // Another library picked opens it and the lists follow it.
    Pick(selector.libraries, std::wstring(L"Other"));
    EXPECT_EQ(state.brush_library_name, L"Other");
    EXPECT_EQ(selector.libraryName.getValue(), L"Other");
    EXPECT_EQ(selector.categories.count(), 2u);
    Pick(selector.categories, static_cast<ILibraryItem*>(BrushCategoryLibrary::Current(state)->GetItem(std::wstring(L"Beta"))));
    Pick(selector.variants, VariantItem(L"Three"));
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 11.0f);
}

// A variant of another category chosen by name (as a script's variant line
// does) while the selector follows the lists: the category's own variants
// are searched, not those of the category left, and nothing is reported.
TEST_F(BrushSelectorTest, AVariantOfAnotherCategoryChosenByNameIsFoundInIt) {
    BrushSelector selector(state);
    ASSERT_TRUE(goto_brush_by_key(L"Alpha", L"Two"));
    host.reports.clear();
    ASSERT_TRUE(address_variant(L"Lib", L"Beta", L"Three", true));
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 9.0f);
    EXPECT_EQ(state.installed_category, L"Beta");
    EXPECT_EQ(selector.variantCaption.getValue(), L"Three");
}

TEST_F(BrushSelectorTest, ALibraryThatCannotOpenLeavesTheOpenOne) {
    std::filesystem::create_directories(appResources + "/Brushes/Empty");
    BrushSelector selector(state);
    ASSERT_EQ(selector.libraries.count(), 3u);
    Pick(selector.libraries, std::wstring(L"Empty"));
    EXPECT_EQ(state.brush_library_name, L"Lib");
    EXPECT_EQ(selector.libraries.getSelectedKey(), L"Lib");
    EXPECT_EQ(selector.categories.count(), 2u);
}

TEST_F(BrushSelectorTest, RecentBrushesPutTheLatestFirstAndKeepTheMaximum) {
    RecentBrushes recent(state);
    recent.addBrush(dynamic_cast<LibraryItem*>(VariantItem(L"One")));
    recent.addBrush(dynamic_cast<LibraryItem*>(VariantItem(L"Two")));
    ASSERT_EQ(recent.ids.count(), 2u);
    EXPECT_EQ(recent.ids.getKeyAtIndex(0), L"brush-variants|Lib|Alpha|Two");
    ASSERT_EQ(recent.items.count(), 2u);
    recent.addBrush(dynamic_cast<LibraryItem*>(VariantItem(L"One")));
    EXPECT_EQ(recent.ids.getKeyAtIndex(0), L"brush-variants|Lib|Alpha|One");
    EXPECT_EQ(recent.ids.count(), 2u) << "a variant is listed once";
    recent.maximum.setValue(1, nullptr);
    recent.addBrush(dynamic_cast<LibraryItem*>(VariantItem(L"Two")));
    EXPECT_EQ(recent.ids.count(), 1u);
    recent.maximum.setValue(-4, nullptr);
    recent.addBrush(dynamic_cast<LibraryItem*>(VariantItem(L"One")));
    EXPECT_EQ(recent.ids.count(), 0u) << "a negative maximum keeps nothing";
    EXPECT_EQ(recent.items.count(), 0u);
}

// The strip shows the variants its ids name, each itself: an id that names
// none is left out, not shown as the chosen variant. A pick in the strip
// chooses that variant, and the strip keeps no mark of its own.
TEST_F(BrushSelectorTest, TheRecentStripShowsItsOwnVariantsAndAPickChoosesOne) {
    ASSERT_TRUE(goto_brush_by_key(L"Alpha", L"Two"));
    RecentBrushes recent(state);
    recent.addBrush(dynamic_cast<LibraryItem*>(VariantItem(L"One")));
    recent.ids.addBack(L"brush-variants|Lib|Alpha|Gone", L"Gone", true);
    ASSERT_EQ(recent.ids.count(), 2u);
    ASSERT_EQ(recent.items.count(), 1u) << "the id of no variant shows nothing";
    EXPECT_EQ(recent.items.getKeyAtIndex(0), static_cast<Zantiq::Orvella::DataBinding::ILibraryItem*>(
                                                 dynamic_cast<LibraryItem*>(VariantItem(L"One"))));

    ASSERT_EQ(CurrentBrushSelection::getVariantKey(), L"Two");
    recent.items.setSelectedIndex(0);
    EXPECT_EQ(CurrentBrushSelection::getVariantKey(), L"One") << "the pick chose the variant";
    EXPECT_EQ(recent.items.getSelectedIndex(), Zantiq::Orvella::DataBinding::NoSelection);
}

TEST_F(BrushSelectorTest, RecentBrushesSurviveTheirFile) {
    {
        RecentBrushes recent(state);
        recent.addBrush(dynamic_cast<LibraryItem*>(VariantItem(L"One")));
        recent.addBrush(dynamic_cast<LibraryItem*>(VariantItem(L"Two")));
        ASSERT_TRUE(recent.serialize());
    }
    {
        RecentBrushes recent(state);
        ASSERT_EQ(recent.ids.count(), 2u);
        EXPECT_EQ(recent.ids.getKeyAtIndex(0), L"brush-variants|Lib|Alpha|Two");
        EXPECT_TRUE(host.reports.empty());
    }
    // Unknown, empty and foreign entries go; other roots are read all the same.
    WriteFile(RecentFile(),
                                       "<?xml version=\"1.0\"?><list><brush>brush-variants|Lib|Alpha|One</brush>"
                                       "<brush></brush><brush>brush-variants|Lib|Alpha|Gone</brush><other/></list>");
    {
        RecentBrushes recent(state);
        ASSERT_EQ(recent.ids.count(), 1u);
        EXPECT_EQ(recent.ids.getKeyAtIndex(0), L"brush-variants|Lib|Alpha|One");
    }
    // A damaged file: an empty list and a message; nothing else is lost.
    for (const char* damaged : {"<recent-brushes><brush>brush-var", "\x01\x02 not xml at all"}) {
        WriteFile(RecentFile(), damaged);
        host.reports.clear();
        RecentBrushes recent(state);
        EXPECT_EQ(recent.ids.count(), 0u);
        EXPECT_EQ(host.reports.size(), 1u);
        recent.addBrush(dynamic_cast<LibraryItem*>(VariantItem(L"One")));
        EXPECT_TRUE(recent.serialize());
    }
    RecentBrushes recent(state);
    EXPECT_EQ(recent.ids.count(), 1u) << "the list written after the damage reads back";
}

} // namespace brushlib_test

namespace brushlib_test {

TEST_F(BrushSelectorTest, TheLastUsedCategoryIsRememberedAndADamagedRecordIsNot) {
    ASSERT_TRUE(goto_brush_by_key(L"Beta", L"Three"));
    ASSERT_TRUE(save_MRUB());
    ASSERT_TRUE(open_brush_library(L"Other", false));
    ASSERT_TRUE(open_brush_library(L"Lib", false));
    EXPECT_EQ(CurrentBrushSelection::getCategoryKey(), L"Beta");
    EXPECT_EQ(last_used_category(L"Lib"), L"Beta");
    EXPECT_TRUE(host.reports.empty());

    const TKvoStringUTF8 name("Lib");
    for (const std::string& damaged : {std::string("Beta"), std::string("..\0", 3), std::string("Be\0ta\0", 6),
                                       std::string(300, 'x') + '\0', std::string("\xff\xfe\0", 3)}) {
        Handle block = NewHandle(Size(damaged.size()));
        std::memcpy(*block, damaged.data(), damaged.size());
        ASSERT_TRUE(OrvellaSettings::UpdateByOstAndName(block, 0x4D525542, name));
        DisposeHandle(block);
        host.reports.clear();
        ASSERT_TRUE(open_brush_library(L"Other", false));
        ASSERT_TRUE(open_brush_library(L"Lib", false)) << damaged;
        EXPECT_EQ(CurrentBrushSelection::getCategoryKey(), L"Alpha") << "the library's own choice";
        EXPECT_EQ(host.reports.size(), 1u) << damaged;
    }
}

} // namespace brushlib_test

namespace brushlib_test {
namespace {

// Services whose edition has the features named.
class SelectorFeatures : public Zantiq::Orvella::Framework::ICombinedServices {
public:
    ::Rect getMainMonitorRect(bool) override { return {}; }
    void adjustRectForScrollBars(Zantiq::Orvella::Platform::Rect&) const override {}
    bool memoryPrepare(unsigned long) override { return true; }
    bool FeatureEnabled(const std::string& name) override { return enabled.count(name) > 0; }
    std::set<std::string> enabled;
};

// Counts the requests to close the selector's fly-out.
class FlyOut : public Zantiq::Orvella::DataBinding::IEventResponder {
public:
    const std::string& getName() const override { return name; }
    void onEvent(const Zantiq::Orvella::DataBinding::IEvent*, const Zantiq::Orvella::DataBinding::IEventSender*,
                 const Zantiq::Orvella::DataBinding::IEventArguments*) override {
        ++closes;
    }
    void registerAsSubscriber(Zantiq::Orvella::DataBinding::IEvent*) override {}
    void unregisterAsSubscriber(Zantiq::Orvella::DataBinding::IEvent*) override {}
    std::string name = "close-the-brush-selector-flyout";
    int closes = 0;
};

class SelectorModes : public BrushSelectorTest {
protected:
    void SetUp() override {
        Zantiq::Orvella::Framework::AppServicesSlot::set(&services);
        BrushSelectorTest::SetUp();
        AppFile("Lib/Pattern Pens.jpg", "pattern icon");
        AppFile("Lib/Pattern Pens/Pen.xml", VariantText(2));
        AppFile("Lib/Alpha/Category.data", CategoryData("Wet"));
        AppFile("Lib/Beta/Category.data", CategoryData("Dry"));
        ASSERT_TRUE(open_brush_library(L"Other", false));
        ASSERT_TRUE(open_brush_library(L"Lib", false));
    }
    void TearDown() override {
        BrushSelectorTest::TearDown();
        Zantiq::Orvella::Framework::AppServicesSlot::set(nullptr);
    }
    static std::string CategoryData(const std::string& group) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<orvella-brush-category-data>\n"
               "\t<group key=\"" + group + "\" />\n</orvella-brush-category-data>\n";
    }
    BrushCategory* Category(const std::wstring& key) {
        return dynamic_cast<BrushCategory*>(BrushCategoryLibrary::Current(state)->GetItem(key));
    }
    SelectorFeatures services;
};

// With the edition's group feature the groups of the library's categories
// are listed, and picking one shows only the categories that hold it; no
// group shows them all. Without the feature there are no groups.
TEST_F(SelectorModes, BrushGroupsFilterTheCategories) {
    {
        BrushSelector plain(state);
        EXPECT_EQ(plain.groups.count(), 0u);
    }
    services.enabled = {"FlurrinPlugin_ui"};
    BrushSelector selector(state);
    ASSERT_EQ(selector.groups.count(), 2u);
    EXPECT_EQ(selector.groups.getSelectedIndex(), 0u);
    EXPECT_TRUE(Category(L"Beta")->IsVisible()) << "filling the list filters nothing";
    Pick(selector.groups, std::wstring(L"Wet"));
    EXPECT_TRUE(Category(L"Alpha")->IsVisible());
    EXPECT_FALSE(Category(L"Beta")->IsVisible());
    EXPECT_FALSE(Category(L"Pattern Pens")->IsVisible()) << "a category of no group";
    Pick(selector.groups, std::wstring(L"Dry"));
    EXPECT_FALSE(Category(L"Alpha")->IsVisible());
    EXPECT_TRUE(Category(L"Beta")->IsVisible());
    selector.groups.setSelectedIndex(NoSelection);
    for (const wchar_t* key : {L"Alpha", L"Beta", L"Pattern Pens"}) EXPECT_TRUE(Category(key)->IsVisible()) << U(key);
}

// The ids work both ways: set from outside, they pick the category or the
// variant they name (which becomes the brush); an id of nothing changes
// nothing.
TEST_F(SelectorModes, SettingAnIdPicksWhatItNames) {
    BrushSelector selector(state);
    selector.selectedCategoryId.setValue(Category(L"Beta")->GetUniqueId(), nullptr);
    EXPECT_EQ(selector.categories.getSelectedKey(), static_cast<ILibraryItem*>(Category(L"Beta")));
    EXPECT_EQ(selector.categoryCaption.getValue(), L"Beta");
    ASSERT_EQ(selector.variants.count(), 1u);

    selector.selectedCategoryId.setValue(Category(L"Alpha")->GetUniqueId(), nullptr);
    ASSERT_EQ(selector.variants.count(), 2u);
    selector.selectedVariantId.setValue(L"brush-variants|Lib|Alpha|Two", nullptr);
    EXPECT_EQ(selector.variants.getSelectedKey(), VariantItem(L"Two"));
    EXPECT_EQ(selector.variantCaption.getValue(), L"Two");
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 7.0f) << "the variant named is the brush";

    selector.selectedVariantId.setValue(L"brush-variants|Lib|Alpha|Nothing", nullptr);
    EXPECT_EQ(selector.variants.getSelectedKey(), VariantItem(L"Two"));
    EXPECT_EQ(state.installed_variant, L"Two");
}

// The display modes of both lists, set and read back; with the features,
// the pattern and auto-painting modes follow the selected category's key.
TEST_F(SelectorModes, DisplayAndCategoryModes) {
    {
        BrushSelector plain(state);
        plain.selectedCategoryId.setValue(Category(L"Pattern Pens")->GetUniqueId(), nullptr);
        EXPECT_TRUE(plain.patternMode.getValue());
        EXPECT_TRUE(plain.clonerMode.getValue()) << "both stay as they start without the features";
    }
    services.enabled = {"PatternsSelectionFromBrushPropertyBar", "OrvellaSpriggCommonLogic"};
    BrushSelector selector(state);
    selector.selectedCategoryId.setValue(Category(L"Alpha")->GetUniqueId(), nullptr);
    EXPECT_FALSE(selector.patternMode.getValue());
    EXPECT_FALSE(selector.clonerMode.getValue());
    selector.selectedCategoryId.setValue(Category(L"Pattern Pens")->GetUniqueId(), nullptr);
    EXPECT_TRUE(selector.patternMode.getValue());
    EXPECT_FALSE(selector.clonerMode.getValue());

    selector.SetCategoriesAsList();
    EXPECT_TRUE(selector.CategoriesAsList());
    selector.SetCategoriesAsIcons();
    EXPECT_TRUE(selector.CategoriesAsIcons());
    selector.SetVariantsAsList();
    EXPECT_TRUE(selector.VariantsAsList());
    selector.SetVariantsAsIcons();
    EXPECT_TRUE(selector.VariantsAsIcons());
}

// Picking a library closes the selector's fly-out, also when that library
// is open already; a cleared library selection does not.
TEST_F(SelectorModes, PickingALibraryClosesTheFlyOut) {
    FlyOut flyOut;
    auto* responders = Zantiq::Orvella::DataBinding::EventResponderRegistry::instance();
    responders->add(&flyOut);
    orvella_test::AtScopeExit forget([&] { responders->remove(&flyOut); });
    BrushSelector selector(state);
    EXPECT_EQ(flyOut.closes, 0);
    Pick(selector.libraries, std::wstring(L"Other"));
    EXPECT_EQ(state.brush_library_name, L"Other");
    EXPECT_GE(flyOut.closes, 1);
    const int before = flyOut.closes;
    selector.libraries.setSelectedIndex(NoSelection);
    EXPECT_EQ(flyOut.closes, before);
}

} // namespace
} // namespace brushlib_test
