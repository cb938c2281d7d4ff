// The nozzle panel over the library list helper: start-up shows the current
// library's nozzle, a pick in the mirror fills name, size texts and preview,
// an id written by the palette selects its nozzle (switching libraries when
// it lies in another), ids and announcements that name nothing change
// nothing, and the size texts' placeholders.
#include "panel_fixture.h"

#include "palettes/palette_startup.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_table.h"

namespace Palettes = Zantiq::Orvella::Palettes;

namespace nozzle_palette_test {
namespace {

using namespace panel_test;
using Orvella::Palettes::NozzlePalette;

// The number replaces just the three characters {1}; all other text stays as it is. In "{{1}1}"
// the match starts at the second brace, so 7 gives "{" + "7" + "1}", that is "{71}". A text
// without the placeholder comes back unchanged.
TEST(NozzleSizeText, EveryPlaceholderTakesTheNumber) {
    const struct {
        const wchar_t* text;
        int number;
        const wchar_t* shown;
    } cases[] = {
        {L"Width: {1} pixels", 120, L"Width: 120 pixels"},
        {L"{1} x {1}", 80, L"80 x 80"},
        {L"no place", 5, L"no place"},
        {L"{1}", -12, L"-12"},
        {L"{{1}1}", 7, L"{71}"},
    };
    for (const auto& c : cases) EXPECT_EQ(Orvella::Palettes::WithNumber(c.text, c.number), c.shown) << c.shown;
}

// Opens two nozzle libraries, Main (current) and Other, before the panel is created, so each test
// begins with a panel that already has a library to show. The tests then drive it from either
// side, through the mirror's selected row or through the selected id.
class NozzlePanel : public PanelTest {
protected:
    void SetUp() override {
        // Runs first: it gives the contents manager the scratch folders into which the libraries
        // below are written and from which they are opened.
        PanelTest::SetUp();
        // The placeholder ends one text and begins the other, so a swapped width and height would
        // show.
        const std::string strings = scratch.write(
            "strings.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><strings><category key=\"MenuNozzlesPal\">"
                           "<string key=\"Width\" value=\"Width: {1}\" /><string key=\"Height\" value=\"{1} high\" />"
                           "</category></strings>");
        ASSERT_TRUE(Orvella::Platform::String::Table::instance()->load(TKvoStringUTF8(strings.c_str()), false, false));
        // Each row is key, columns, rows, icon. The null column count of "plain" is stored as 0,
        // and its "-3" stays negative. "plain" has no icon at all, while "broken" has icon bytes
        // that yield no picture; the panel treats these two differently.
        WriteNozzles("Main", {{L"leaves", "120", "80", JpegOf(6, 4)},
                              {L"plain", nullptr, "-3", {}},
                              {L"broken", "10", "10", {0xFF, 0xD8, 0x00, 0x01}}});
        WriteNozzles("Other", {{L"stones", "64", "32", JpegOf(2, 2)}});
        ASSERT_TRUE(Content::NozzleLibrary::OpenAll(L"Main"));
        main = Content::NozzleLibrary::Current();
        ASSERT_NE(main, nullptr);
        other = dynamic_cast<Content::NozzleLibrary*>(Content::NozzleLibrary::Collection().GetLibraryByKey(L"Other"));
        ASSERT_NE(other, nullptr);
        // Filled before the palettes are initialised, so that a feature query made during that
        // call already finds it on.
        features.on = {"NozzleLibrary"};
        Orvella::Palettes::InitializePaletteDataSources();
        panel = Palettes::NozzlePalette::Instance();
    }
    void TearDown() override {
        // The palettes end before the base class closes the libraries whose lists and items they
        // refer to.
        Orvella::Palettes::FinalizePalettes();
        PanelTest::TearDown();
    }
    // Picks the row of the library item in the mirror, as the palette does.
    void Pick(Content::LibraryItem* item) {
        // The mirror is searched by item pointer. A failed assertion leaves only this helper, with
        // the selection untouched, and the test goes on.
        const unsigned long row = panel->mirror().getIndexOfKey(item);
        ASSERT_LT(row, panel->mirror().count());
        panel->mirror().setSelectedIndex(row);
    }

    // Declared before the slot that points to it: members are destroyed in reverse order, so the
    // slot lets go while this object still exists.
    Features features;
    ScopedSlot<Orvella::Framework::AppServicesSlot> featureSlot{&features};
    // Borrowed pointers, looked up anew by each SetUp; the fixture deletes none of them.
    Content::NozzleLibrary* main = nullptr;
    Content::NozzleLibrary* other = nullptr;
    Palettes::NozzlePalette* panel = nullptr;
};

TEST_F(NozzlePanel, StartUpAndPicksShowTheNozzle) {
    Content::LibraryItem* first = main->GetSelected(true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(panel->mirror().count(), main->List().count()) << "the mirror shows the current library";
    EXPECT_EQ(panel->selectedId().getValue(), first->GetUniqueId());
    EXPECT_EQ(panel->name().getValue(), first->GetDisplayName());
    EXPECT_EQ(panel->rendered().getValue(), &panel->preview());

    // The order matters: each case differs from the one before, so each pick is a real change.
    // Width comes from the columns and height from the rows, while the preview's size comes from
    // the icon: "leaves" is 120 by 80 but previews as 6 by 4.
    const struct {
        const wchar_t* key;
        const wchar_t* width;
        const wchar_t* height;
        unsigned long previewWidth, previewHeight;  // 0 x 0: an empty preview
    } cases[] = {
        {L"plain", L"Width: 0", L"-3 high", 1, 1},
        {L"leaves", L"Width: 120", L"80 high", 6, 4},
        {L"broken", L"Width: 10", L"10 high", 0, 0},
    };
    ASSERT_NE(first->GetKey(), L"plain") << "every pick below changes the selection";
    for (const auto& c : cases) {
        Content::LibraryItem* nozzle = main->GetItem(std::wstring(c.key));
        ASSERT_NE(nozzle, nullptr);
        // Registered before the pick and new for each case, so the count starts at zero. The
        // rendered source holds the address of the panel's one preview buffer, which is equal
        // before and after a pick; only a notice tells a view that the pixels changed.
        Heard preview("current-nozzle-rendered");
        Pick(nozzle);
        EXPECT_EQ(main->GetSelected(true), nozzle) << "the library follows the pick";
        EXPECT_EQ(panel->selectedId().getValue(), nozzle->GetUniqueId());
        EXPECT_EQ(panel->name().getValue(), std::wstring(c.key));
        EXPECT_EQ(panel->widthText().getValue(), c.width);
        EXPECT_EQ(panel->heightText().getValue(), c.height);
        EXPECT_EQ(panel->preview().width, c.previewWidth) << c.key;
        EXPECT_EQ(panel->preview().height, c.previewHeight) << c.key;
        EXPECT_GE(preview.times, 1) << "the same address is announced again";
    }
    // The loop ended on "broken", whose empty preview has no pixels. Picking "plain" next shows
    // that the buffer recovers from that state.
    EXPECT_EQ(panel->preview().pixels, nullptr);
    Pick(main->GetItem(std::wstring(L"plain")));
    ASSERT_NE(panel->preview().pixels, nullptr);
    EXPECT_EQ(panel->preview().pixels[0], 0xFFFFFFFFu) << "no icon: one white pixel";
}

TEST_F(NozzlePanel, AnIdInAnotherLibraryMakesItCurrentAndSelectsTheNozzle) {
    Content::LibraryItem* stones = other->GetItem(std::wstring(L"stones"));
    ASSERT_NE(stones, nullptr);
    // Main is still current here, so this single write has to switch the library, move the mirror
    // to its list and select the item.
    panel->selectedId().setValue(stones->GetUniqueId(), nullptr);
    EXPECT_EQ(Content::NozzleLibrary::Current(), other);
    EXPECT_EQ(panel->currentLibrary(), other);
    EXPECT_EQ(panel->mirror().getReferencedList(), &other->List());
    EXPECT_EQ(other->GetSelected(true), stones);
    EXPECT_EQ(panel->name().getValue(), L"stones");
    EXPECT_EQ(panel->widthText().getValue(), L"Width: 64");
    // From the 2 by 2 icon, not from the 64 columns.
    EXPECT_EQ(panel->preview().width, 2u);
}

TEST_F(NozzlePanel, IdsAndAnnouncementsThatNameNothingChangeNothing) {
    Content::LibraryItem* shown = main->GetSelected(true);
    ASSERT_NE(shown, nullptr);
    Content::PaperLibrary::Finalize();
    WritePapers("Papers", {{L"grain", 40}});
    ASSERT_TRUE(Content::PaperLibrary::OpenAll(L"Papers"));
    // Its id is well formed and names a real item, but of another type; neither the nozzle nor the
    // paper selection may move.
    Content::LibraryItem* paper = Content::PaperLibrary::Current()->GetSelected(false);
    ASSERT_NE(paper, nullptr);
    const std::wstring shownId = shown->GetUniqueId();
    // Each id stops at a different point: two parts only, four parts with an unknown type, an
    // existing item of the wrong type, and the nozzle already selected, which needs no new
    // announcement.
    const struct {
        const char* what;
        std::wstring id;
    } cases[] = {
        {"fewer than three parts", L"nozzle|Main"},
        {"an unknown type", L"nothing|Main|Default.nozzle|1"},
        {"a paper", paper->GetUniqueId()},
        {"the nozzle shown", shownId},
    };
    for (const auto& c : cases) {
        Heard name("current-nozzle-name");
        Heard preview("current-nozzle-rendered");
        panel->selectedId().setValue(c.id, nullptr);
        EXPECT_EQ(main->GetSelected(true), shown) << c.what;
        EXPECT_EQ(Content::NozzleLibrary::Current(), main) << c.what;
        EXPECT_EQ(Content::PaperLibrary::Current()->GetSelected(true), paper) << c.what;
        EXPECT_EQ(panel->name().getValue(), shown->GetDisplayName()) << c.what;
        EXPECT_EQ(name.times, 0) << c.what;
        // Done after the counts are checked, so the next case starts from the shown nozzle's id
        // instead of the rejected one.
        panel->selectedId().setValue(shownId, nullptr);
    }
    // Announcements other than "selection", on the mirror or the library
    // list, show nothing new.
    Heard name("current-nozzle-name");
    const std::wstring before = panel->name().getValue();
    panel->mirror().notifyPropertyChanged(DB::ListProperty::kList);
    Content::NozzleLibrary::Collection().List().notifyPropertyChanged(DB::ListProperty::kList);
    EXPECT_EQ(panel->mirror().getReferencedList(), &main->List());
    EXPECT_EQ(name.times, 0);
    EXPECT_EQ(panel->name().getValue(), before);
}

TEST_F(NozzlePanel, AnEmptyOrVanishedLibraryListLeavesTheLastNozzleShown) {
    const std::wstring shown = panel->name().getValue();
    // A library without a selection: the mirror moves, the texts stay.
    other->Select(nullptr, false);
    // Other has no selection by now, so list and texts part: the mirror lists Other while the name
    // is still that of Main's nozzle.
    ASSERT_TRUE(other->MakeCurrentWithoutSelect());
    EXPECT_EQ(panel->mirror().getReferencedList(), &other->List());
    EXPECT_EQ(panel->name().getValue(), shown);
    // The collection's libraries go: the mirror follows nothing.
    Content::NozzleLibrary::Finalize();
    // The panel outlives the libraries here, so it must drop its list reference and count zero
    // rows without one.
    EXPECT_EQ(panel->mirror().getReferencedList(), nullptr);
    EXPECT_EQ(panel->mirror().count(), 0u);
    EXPECT_EQ(panel->name().getValue(), shown);
    // A panel ends once; a new one starts empty.
    Palettes::NozzlePalette::Finalize();
    // The second call finds no panel and must do nothing; TearDown relies on this too, as it
    // finalizes again.
    Palettes::NozzlePalette::Finalize();
    // Instance() builds a new panel, and with no library open it has no nozzle to name. TearDown
    // ends this one.
    EXPECT_EQ(Palettes::NozzlePalette::Instance()->name().getValue(), L"");
}

} // namespace
} // namespace nozzle_palette_test
