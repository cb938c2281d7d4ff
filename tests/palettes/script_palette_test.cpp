// The scripts panel over the library list helper: start-up publishes the
// selected script's id once, a pick in the mirror makes the script current
// and shows its name and preview (its icon, else the default script icon),
// and what is not a "selection" of a script changes nothing.
#include "panel_fixture.h"

#include "content/content_library.h"
#include "content/types/script_item.h"
#include "content/types/stored_libraries.h"
#include "palettes/palette_startup.h"
#include "palettes/script_palette.h"

namespace Palettes = Zantiq::Orvella::Palettes;

namespace script_palette_test {
namespace {

using namespace panel_test;
using Orvella::Palettes::ScriptPalette;

class ScriptPanel : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // The first script has a picture of 6 x 4 and the second has none, which gives the tests
        // one script with its own icon and one that must fall back to the default.
        WriteScripts("Main", {{L"sketch", JpegOf(6, 4)}, {L"wash", {}}});
        WriteScripts("Other", {{L"dots", JpegOf(3, 3)}});
        // The script files have to be on disk before this call, since the libraries are read from
        // them here.
        ASSERT_TRUE(Content::ScriptItemLibrary::OpenAll(L"Main"));
        main = Content::ScriptItemLibrary::Current();
        ASSERT_NE(main, nullptr);
        other = dynamic_cast<Content::ScriptItemLibrary*>(
            Content::ScriptItemLibrary::Collection().GetLibraryByKey(L"Other"));
        ASSERT_NE(other, nullptr);
        // The feature has to be on before the data sources are initialized, because that is when
        // it is decided whether the scripts panel exists.
        features.on = {"Scripting"};
        Orvella::Palettes::InitializePaletteDataSources();
        panel = Palettes::ScriptPalette::Instance();
    }
    // The palettes go first because the panel's mirror refers to the list of a library, which must
    // still be there while the panel is taken down.
    void TearDown() override {
        Orvella::Palettes::FinalizePalettes();
        Content::ScriptItemLibrary::Finalize();
        PanelTest::TearDown();
    }
    void WriteScripts(const std::string& library,
                      std::initializer_list<std::pair<const wchar_t*, std::vector<unsigned char>>> scripts) {
        // Rows are numbered from 1 in the order the scripts are given, so the caller's list sets
        // their order.
        int row = 1;
        for (const auto& [key, icon] : scripts) {
            Content::Script script(key);
            // An empty icon is left out altogether rather than stored as a picture of no bytes.
            if (!icon.empty()) script.SetIcon(icon.data(), (unsigned long)icon.size());
            script.MakeNewScriptHeader();
            script.SetIndex(row++);
            script.Save(ProgramFolder("Scripts", library), L"Default.script");
        }
    }
    void Pick(Content::LibraryItem* item) {
        // The row is looked up by the item itself, and a row not below the count means the mirror
        // does not hold it. The assertion then leaves this helper only; the calling test goes on.
        const unsigned long row = panel->mirror().getIndexOfKey(item);
        ASSERT_LT(row, panel->mirror().count());
        panel->mirror().setSelectedIndex(row);
    }
    Content::Script* ScriptOf(Content::Library* library, const wchar_t* key) {
        // The result is null when the item is of another type as well as when the lookup gives
        // null, so callers check it before use.
        return dynamic_cast<Content::Script*>(library->GetItem(std::wstring(key)));
    }

    // Declared before the slot that lends it out: members are destroyed in reverse order, so the
    // loan ends before the collections go. The same holds for the features and their slot.
    Content::ScriptCollections collections;
    orvella_test::ScopedLoan<Content::ContentPart<Content::ScriptCollections>> collectionsSlot{
        Content::ContentOfProgram().scriptCollections, &collections};
    Features features;
    ScopedSlot<Orvella::Framework::AppServicesSlot> featureSlot{&features};
    Content::ScriptItemLibrary* main = nullptr;
    Content::ScriptItemLibrary* other = nullptr;
    Palettes::ScriptPalette* panel = nullptr;
};

TEST_F(ScriptPanel, StartUpPublishesTheSelectedScriptAndAPickMakesAScriptCurrent) {
    Content::LibraryItem* first = main->GetSelected(true);
    ASSERT_NE(first, nullptr) << "the default script is selected at start-up";
    EXPECT_EQ(panel->mirror().getReferencedList(), &main->List());
    EXPECT_EQ(panel->selectedId().getValue(), first->GetUniqueId());
    // Comparing addresses shows that the source registered under this name is the panel's own, not
    // another with an equal value.
    EXPECT_EQ(Named<std::wstring>("current-script-name"), &panel->name());
    EXPECT_EQ(Named<Orvella::Platform::ImageBuffer*>("current-script-rendered"), &panel->rendered());
    // A copy, so that the checks after each pick compare with the id as it was at start-up.
    const std::wstring publishedId = panel->selectedId().getValue();

    // A script with an icon shows it at its own size; one without shows
    // the default script icon (a blank 64 x 64 picture without resources).
    const struct {
        const wchar_t* key;
        unsigned long width, height;
    } cases[] = {{L"wash", 64, 64}, {L"sketch", 6, 4}};
    for (const auto& c : cases) {
        Content::Script* script = ScriptOf(main, c.key);
        ASSERT_NE(script, nullptr) << c.key;
        // Created before the pick so that it hears the announcement that pick causes; a new one
        // for each case starts the count again.
        Heard rendered("current-script-rendered");
        Pick(script);
        EXPECT_GE(script->GetScriptNo(true), 0) << "a picked script is numbered";
        EXPECT_EQ(Content::ScriptStore::Current(), script->GetScriptNo(true)) << c.key;
        EXPECT_EQ(main->InstalledItemId(), script->GetUniqueId());
        EXPECT_EQ(panel->name().getValue(), std::wstring(c.key));
        // The source holds the address of the same preview buffer for each script, so its value
        // cannot show that the picture changed; the announcement below has to.
        EXPECT_EQ(panel->rendered().getValue(), &panel->preview());
        EXPECT_GE(rendered.times, 1) << "every new picture is announced";
        EXPECT_EQ(panel->preview().width, c.width) << c.key;
        EXPECT_EQ(panel->preview().height, c.height) << c.key;
        EXPECT_EQ(panel->selectedId().getValue(), publishedId) << "the id stays as published at start-up";
    }
    // The default icon stays with the script.
    unsigned long size = 0;
    // The qualified call runs the LibraryItem version of GetIcon even if the script class
    // overrides it, so this looks at what the base item holds.
    EXPECT_NE(ScriptOf(main, L"wash")->LibraryItem::GetIcon(size), nullptr);
    EXPECT_GT(size, 0u);
}

TEST_F(ScriptPanel, WhatIsNoScriptSelectionChangesNothing) {
    Content::Script* sketch = ScriptOf(main, L"sketch");
    ASSERT_NE(sketch, nullptr);
    Pick(sketch);
    // Current script and installed id are noted after the pick, as the state that none of the
    // events below may alter.
    const short current = Content::ScriptStore::Current();
    const std::wstring installed = main->InstalledItemId();

    // Another property of the mirror, a sender that is no item list, and
    // an item that is no script.
    DB::PropertyChangedEventArgs count("count");
    panel->onPropertyChanged(&panel->mirror(), &count);
    DB::PropertyChangedEventArgs selection(DB::ListProperty::kSelection);
    panel->onPropertyChanged(nullptr, &selection);
    // Null arguments carry no property name, so the handler has to test the pointer before it asks
    // what changed.
    panel->onPropertyChanged(&panel->mirror(), nullptr);
    Content::Look look(L"look");
    // This list has the same element type as the mirror and a valid selection, so the type of the
    // selected item is the one thing left to reject it.
    DB::ListDataSource<DB::ILibraryItem*> looks("script-panel-test-looks", nullptr, false);
    looks.addBack(&look, L"look");
    looks.setSelectedIndex(0);
    panel->onPropertyChanged(&looks, &selection);
    EXPECT_EQ(panel->name().getValue(), L"sketch");
    EXPECT_EQ(panel->preview().width, 6u);

    // The id written by the palette selects nothing.
    Content::Script* wash = ScriptOf(main, L"wash");
    // The id source goes one way: the panel publishes through it but does not listen to it, so
    // writing another script's id must not act as a pick.
    panel->selectedId().setValue(wash->GetUniqueId(), nullptr);
    EXPECT_EQ(main->GetSelected(true), sketch);
    EXPECT_EQ(Content::ScriptStore::Current(), current);
    EXPECT_EQ(main->InstalledItemId(), installed);
    EXPECT_EQ(panel->name().getValue(), L"sketch");
}

TEST_F(ScriptPanel, SwitchingLibrariesFollowsTheirListsAndAnEmptySelectionKeepsTheLastScript) {
    Pick(ScriptOf(main, L"sketch"));
    // The selection is cleared first, and the library is then made current without selecting, so
    // the panel meets a list with nothing selected.
    other->Select(nullptr, false);
    ASSERT_TRUE(other->MakeCurrentWithoutSelect());
    ASSERT_EQ(Content::ScriptItemLibrary::Current(), other);
    EXPECT_EQ(panel->mirror().getReferencedList(), &other->List());
    EXPECT_EQ(panel->currentLibrary(), other);
    EXPECT_EQ(panel->name().getValue(), L"sketch") << "nothing selected: the last script stays shown";
    EXPECT_EQ(panel->preview().width, 6u);

    Content::Script* dots = ScriptOf(other, L"dots");
    // Pick searches the mirror, so this works only because the mirror now refers to the other
    // library's list.
    Pick(dots);
    EXPECT_EQ(panel->name().getValue(), L"dots");
    EXPECT_EQ(Content::ScriptStore::Current(), dots->GetScriptNo(true));
}

TEST_F(ScriptPanel, WithoutTheFeatureThereIsNoPanel) {
    // SetUp has already built the panel with the feature on, so it is taken down and the start-up
    // run again without the feature. TearDown finalizes the palettes once more.
    Orvella::Palettes::FinalizePalettes();
    features.on.clear();
    Orvella::Palettes::InitializePaletteDataSources();
    EXPECT_EQ(Named<std::wstring>("current-script-name"), nullptr);
}

} // namespace
} // namespace script_palette_test
