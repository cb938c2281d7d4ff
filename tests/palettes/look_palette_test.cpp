// The look panel over the library list helper: a pick in the mirror shows the
// look and installs it, the install event installs the selected look (the
// default one when none is), an id in another library switches to it, and an
// id that names nothing deselects the current library's look.
#include "panel_fixture.h"

#include "content/types/look_items.h"
#include "palettes/look_palette.h"
#include "palettes/palette_startup.h"

namespace Palettes = Zantiq::Orvella::Palettes;

namespace look_palette_test {
namespace {

using namespace panel_test;
using Orvella::Palettes::LookPalette;

// Installs are counted instead of played.
struct CountingLooks : Content::ILookItems {
    // Keys in the order of the install calls, so a test can check which look was installed as well
    // as how often.
    std::vector<std::wstring> installed;
    bool install(Content::LibraryItem& look, std::string&) override {
        installed.push_back(look.GetKey());
        return true;
    }
};

// Runs the panel over two libraries written to disk for each test: Main, the current one, with
// chalk (which has an icon) and ink (which has none), and Other with wash.
class LookPanel : public PanelTest {
protected:
    // The order matters: the looks are written before OpenAll reads them, and the feature is
    // switched on and the libraries are open before the palette sources are initialized. A failed
    // ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override {
        PanelTest::SetUp();
        WriteLooks("Main", {{L"chalk", JpegOf(5, 3)}, {L"ink", {}}});
        WriteLooks("Other", {{L"wash", JpegOf(2, 2)}});
        ASSERT_TRUE(Content::LookLibrary::OpenAll(L"Main"));
        main = Content::LookLibrary::Current();
        ASSERT_NE(main, nullptr);
        other = dynamic_cast<Content::LookLibrary*>(Content::LookLibrary::Collection().GetLibraryByKey(L"Other"));
        ASSERT_NE(other, nullptr);
        features.on = {"BrushLooks"};
        Orvella::Palettes::InitializePaletteDataSources();
        panel = Palettes::LookPalette::Instance();
    }
    // Undoes SetUp in reverse: the palettes go while the libraries they show still exist, then the
    // libraries, then the base fixture.
    void TearDown() override {
        Orvella::Palettes::FinalizePalettes();
        Content::LookLibrary::Finalize();
        PanelTest::TearDown();
    }
    void WriteLooks(const std::string& library,
                    std::initializer_list<std::pair<const wchar_t*, std::vector<unsigned char>>> looks) {
        for (const auto& [key, icon] : looks) {
            Content::Look look(key);
            // A look without icon bytes gets no SetIcon call at all; this is the case whose
            // preview is a single white pixel.
            if (!icon.empty()) look.SetIcon(icon.data(), (unsigned long)icon.size());
            const unsigned char session[] = {0, 132, 0, 0, 0, 0, 0, 8};
            look.SetData(session, sizeof session);
            // All looks of one library are saved under the same file name, and the tests later
            // find each by its key, so a second save has to keep the first look.
            look.Save(ProgramFolder("Looks", library), L"Default.look");
        }
    }
    // Selects through the mirror's row, as a click in the list would. The row check fails the test
    // when the item is not listed, but its ASSERT leaves only this helper, not the calling test.
    void Pick(Content::LibraryItem* item) {
        const unsigned long row = panel->mirror().getIndexOfKey(item);
        ASSERT_LT(row, panel->mirror().count());
        panel->mirror().setSelectedIndex(row);
    }
    void Install() { panel->onInstallLookClick(nullptr, nullptr); }

    // Declared before the slots that point to them, the looks and features are constructed first
    // and destroyed last.
    CountingLooks looks;
    ScopedSlot<Registered<Content::ILookItems>> looksSlot{&looks};
    Features features;
    ScopedSlot<Orvella::Framework::AppServicesSlot> featureSlot{&features};
    Content::LookLibrary* main = nullptr;
    Content::LookLibrary* other = nullptr;
    Palettes::LookPalette* panel = nullptr;
};

TEST_F(LookPanel, StartUpShowsTheLookAndAPickInstallsIt) {
    Content::LibraryItem* first = main->GetSelected(true);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(looks.installed.empty()) << "start-up installs no look";
    EXPECT_EQ(panel->mirror().count(), main->List().count());
    EXPECT_EQ(panel->selectedId().getValue(), first->GetUniqueId());
    EXPECT_EQ(panel->name().getValue(), first->GetDisplayName());

    const struct {
        // Ink comes first because chalk is already selected at start-up, so both picks change the
        // selection.
        const wchar_t* key;
        unsigned long previewWidth, previewHeight;
    } cases[] = {{L"ink", 1, 1}, {L"chalk", 5, 3}};
    ASSERT_EQ(first->GetKey(), L"chalk");
    for (const auto& c : cases) {
        Content::LibraryItem* look = main->GetItem(std::wstring(c.key));
        ASSERT_NE(look, nullptr);
        Pick(look);
        EXPECT_EQ(looks.installed.back(), c.key) << "a pick installs the look";
        EXPECT_EQ(main->InstalledItemId(), look->GetUniqueId());
        EXPECT_EQ(panel->selectedId().getValue(), look->GetUniqueId());
        EXPECT_EQ(panel->name().getValue(), std::wstring(c.key));
        EXPECT_EQ(panel->preview().width, c.previewWidth) << c.key;
        EXPECT_EQ(panel->preview().height, c.previewHeight) << c.key;
        EXPECT_EQ(panel->rendered().getValue(), &panel->preview());
        if (c.previewWidth == 1) {
            ASSERT_NE(panel->preview().pixels, nullptr);
            EXPECT_EQ(panel->preview().pixels[0], 0xFFFFFFFFu) << "no icon: one white pixel";
        }
    }
    // One install for each pick: the selected id changing along with the pick does not install the
    // look a second time.
    EXPECT_EQ(looks.installed.size(), 2u);
}

TEST_F(LookPanel, TheInstallEventInstallsTheSelectedOrDefaultLookEveryTime) {
    // Clearing the selection installs nothing itself, as the list checked below holds only the one
    // install from the event.
    main->Select(nullptr, false);
    ASSERT_EQ(main->GetSelected(true), nullptr);
    Install();
    ASSERT_EQ(looks.installed, std::vector<std::wstring>{L"chalk"}) << "the default look";
    Install();
    EXPECT_EQ(looks.installed, (std::vector<std::wstring>{L"chalk", L"chalk"})) << "installed again";

    // Without a look library nothing happens.
    looks.installed.clear();
    // TearDown calls Finalize once more after this, so it has to bear a second call.
    Content::LookLibrary::Finalize();
    EXPECT_EQ(panel->currentLibrary(), nullptr);
    Install();
    EXPECT_TRUE(looks.installed.empty());
}

TEST_F(LookPanel, AnIdInAnotherLibrarySwitchesAndOneNamingNothingDeselects) {
    Content::LibraryItem* wash = other->GetItem(std::wstring(L"wash"));
    ASSERT_NE(wash, nullptr);
    panel->selectedId().setValue(wash->GetUniqueId(), nullptr);
    EXPECT_EQ(Content::LookLibrary::Current(), other);
    EXPECT_EQ(panel->mirror().getReferencedList(), &other->List());
    EXPECT_EQ(other->GetSelected(true), wash);
    EXPECT_EQ(looks.installed, std::vector<std::wstring>{L"wash"});
    EXPECT_EQ(panel->name().getValue(), L"wash");

    // The second pass starts with nothing selected, so it checks that an unknown id leaves that
    // state alone.
    for (const wchar_t* nothing : {L"", L"look|Other"}) {
        panel->selectedId().setValue(nothing, nullptr);
        EXPECT_EQ(other->GetSelected(true), nullptr) << "deselected";
        EXPECT_TRUE(other->InstalledItemId().empty());
        EXPECT_EQ(Content::LookLibrary::Current(), other);
        EXPECT_EQ(panel->name().getValue(), L"wash") << "the last look stays shown";
    }
    // Still only wash: unlike the install event, deselecting does not fall back to the default
    // look.
    EXPECT_EQ(looks.installed.size(), 1u);
}

} // namespace
} // namespace look_palette_test
