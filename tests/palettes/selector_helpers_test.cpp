// The library and colour selector helpers over a colour set on disk: where the
// id starts, which colour follows which swatch, the found id source, and
// leaving the registry.
#include "palettes/selector_helpers.h"

#include "content/content_folders.h"
#include "content/content_library.h"
#include "content/content_services.h"
#include "content/types/color_set_library.h"
#include "databinding/data_source_registry.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

namespace Orvella = Zantiq::Orvella;
namespace Content = Zantiq::Orvella::Content;
namespace DB = Zantiq::Orvella::DataBinding;

// Colours are 0xRRGGBB. Green is in no swatch of the set, so a helper that shows green has kept
// its starting colour.
constexpr uint32_t kSelRed = 0xFF0000, kSelBlue = 0x0000FF, kSelGreen = 0x00FF00;

// Widens byte by byte without decoding, so it suits plain ASCII paths only; a multi-byte UTF-8
// character would come out as several wrong ones.
std::wstring SelectorWide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Looks the name up without an element type; callers that want to write a value cast the result to
// the typed source first.
DB::IDataSource* SelectorFind(const std::string& name) { return DB::DataSourceRegistry::instance()->find(name, false); }

// A colour set "Swatches" (red, then blue) made current, with red selected.
class SelectorHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        // Each root is given with a trailing slash, because the scratch folder's path is passed on
        // as a plain string.
        Content::ContentRoots roots{SelectorWide(scratch.folder("app") + "/"),
                                    SelectorWide(scratch.folder("app/Resources") + "/"),
                                    SelectorWide(scratch.folder("data") + "/")};
        ASSERT_EQ(manager.Initialize(roots, Content::kResetNone), 0);
    }
    void TearDown() override {
        Content::ColorSetLibrary::Collection().ClearCollection();
        DB::DataSourceRegistry::instance()->finalize();
    }
    // Must be called after SetUp has initialized the folders. It returns null on failure, so each
    // test wraps it in an assertion before touching the set.
    Content::ColorSetLibrary* makeSwatches(bool selectRed) {
        set = Content::ColorSetLibrary::Open(SelectorWide(scratch.folder("sets") + "/"), L"Swatches", true);
        if (set == nullptr) return nullptr;
        for (uint32_t colour : {kSelRed, kSelBlue}) {
            // Both items have the name "c", so the tests tell them apart by position and by unique
            // id.
            auto* item = new Content::ColorSetItem(L"c");
            item->colour = colour;
            set->AddAndIndex(item, false);
        }
        if (!Content::ColorSetLibrary::SwitchTo(L"Swatches", false)) return nullptr;
        // Red was added first and is therefore at index 0; idOf(1) is blue throughout.
        if (selectRed) set->Colour(0)->Select();
        return set;
    }
    std::wstring idOf(size_t index) const { return set->Colour(index)->GetUniqueId(); }

    orvella_test::ScratchFolder scratch{"orvella-selectors-"};
    // Declared before the slot that lends it, so the slot is given back before the manager is
    // destroyed.
    Content::ContentsManager manager;
    orvella_test::ScopedLoan<Content::ContentPart<Content::ContentsManager>> managerSlot{
        Content::ContentOfProgram().folders, &manager};
    Content::ColorSetLibrary* set = nullptr;
};

TEST_F(SelectorHelpers, StartingColourIsKeptUntilAnotherSwatchIsPicked) {
    ASSERT_NE(makeSwatches(true), nullptr);
    // The cast selects the form that takes a starting colour; another form takes a bool in the
    // same place. 65280 is 0x00FF00, the green above.
    Orvella::Palettes::ColorSelectorHelper helper("sel-primary-id", "sel-primary", uint32_t(65280));
    EXPECT_EQ(helper.colour().getValue(), kSelGreen) << "before Initialize";
    helper.Initialize();
    EXPECT_EQ(helper.selectedId()->getValue(), idOf(0)) << "the id starts on the selected swatch";
    // The swatch is already resolved although its colour is not taken over, so id and colour
    // disagree here on purpose until the next pick.
    ASSERT_NE(helper.selectedTypedItem(), nullptr);
    EXPECT_EQ(helper.colour().getValue(), kSelGreen) << "the starting colour stays";
    helper.selectedId()->setValue(idOf(1), nullptr);
    EXPECT_EQ(helper.colour().getValue(), kSelBlue);
    EXPECT_EQ(helper.selectedItem(), set->Colour(1));
}

TEST_F(SelectorHelpers, TheFollowingFormsTakeTheSwatchColour) {
    ASSERT_NE(makeSwatches(true), nullptr);
    Orvella::Palettes::ColorSelectorHelper following("sel-follow-id", "sel-follow", true);
    following.Initialize();
    EXPECT_EQ(following.colour().getValue(), kSelRed);

    // A starting id names its swatch and is not replaced.
    Orvella::Palettes::ColorSelectorHelper named("sel-named-id", "sel-named", idOf(1));
    named.Initialize();
    EXPECT_EQ(named.selectedId()->getValue(), idOf(1));
    EXPECT_EQ(named.colour().getValue(), kSelBlue);

    // An id naming nothing empties the typed item and leaves the colour.
    named.selectedId()->setValue(L"COLORSETITEM|nothing|here|7", nullptr);
    EXPECT_EQ(named.selectedTypedItem(), nullptr);
    // Blue is kept from the last id that named a swatch; a failed lookup does not reset the colour
    // to 0.
    EXPECT_EQ(named.colour().getValue(), kSelBlue);
    named.Finalize();
    EXPECT_EQ(named.colour().getValue(), kSelBlue) << "Finalize changes nothing";
}

TEST_F(SelectorHelpers, WithoutACurrentSetTheIdStaysEmptyAndWithoutASelectionTheDefaultIsTaken) {
    // No set has been made yet at this point, so there is no swatch to take an id from, and the
    // starting colour is the value that remains.
    Orvella::Palettes::ColorSelectorHelper none("sel-none-id", "sel-none", uint32_t(0x123456));
    none.Initialize();
    EXPECT_EQ(none.selectedId()->getValue(), L"");
    EXPECT_EQ(none.colour().getValue(), 0x123456u);

    ASSERT_NE(makeSwatches(false), nullptr);
    Orvella::Palettes::ColorSelectorHelper fresh("sel-fresh-id", "sel-fresh", true);
    fresh.Initialize();
    // Nothing was selected by the test, so a selection found here was made while the helper
    // initialized; the id must then name that same swatch.
    ASSERT_NE(set->GetSelected(true), nullptr) << "the default swatch became selected";
    EXPECT_EQ(fresh.selectedId()->getValue(), set->GetSelected(true)->GetUniqueId());
}

TEST_F(SelectorHelpers, AFoundIdSourceIsFollowedButNeverSeeded) {
    ASSERT_NE(makeSwatches(true), nullptr);
    // Built before its id source exists: follows nothing, though it finds it later.
    Orvella::Palettes::ColorSelectorHelper early("sel-shared-id", "sel-early", false);
    // Registered under the name the early helper was given, but after that helper was built. The
    // order matters: following is settled in the constructor, while the source is looked up again
    // later.
    DB::DataSource<std::wstring> shared("sel-shared-id", std::wstring(), false);
    early.Initialize();
    EXPECT_EQ(early.selectedId(), &shared);
    shared.setValue(idOf(1), nullptr);
    // The helper finds the shared source but does not react to it, so its colour stays at 0 even
    // though the id names blue.
    EXPECT_EQ(early.colour().getValue(), 0u);

    // Emptied before the second helper is built, so that any id written by its Initialize would
    // show in the check below.
    shared.setValue(std::wstring(), nullptr);
    Orvella::Palettes::ColorSelectorHelper late("sel-shared-id", "sel-late", false);
    late.Initialize();
    EXPECT_EQ(shared.getValue(), L"") << "someone else's id is not seeded";
    shared.setValue(idOf(1), nullptr);
    EXPECT_EQ(late.colour().getValue(), kSelBlue);
}

TEST_F(SelectorHelpers, OwnersHearTheColourAfterTheHelperAndBothSourcesLeaveTheRegistry) {
    ASSERT_NE(makeSwatches(true), nullptr);
    struct Owner {
        std::vector<uint32_t> heard;
        Orvella::Palettes::ColorSelectorHelper* helper = nullptr;
        // Reads the colour back from the helper instead of from the sender, which proves that the
        // helper is already up to date when its owners are told.
        void onColour(const DB::IDataSource*) { heard.push_back(helper->colour().getValue()); }
    } owner;
    auto helper = std::make_unique<Orvella::Palettes::ColorSelectorHelper>("sel-gone-id", "sel-gone", true);
    owner.helper = helper.get();
    // Bound before Initialize, because the first colour, red, is set there and would otherwise go
    // unheard.
    helper->colourBindings().bind(&owner, &Owner::onColour, false);
    helper->Initialize();
    helper->selectedId()->setValue(idOf(1), nullptr);
    // Two entries and no more: red from Initialize and blue from the pick, without a repeat for
    // either.
    EXPECT_EQ(owner.heard, (std::vector<uint32_t>{kSelRed, kSelBlue}));
    EXPECT_NE(SelectorFind("sel-gone-id"), nullptr);
    EXPECT_NE(SelectorFind("sel-gone"), nullptr);
    // Destroying the helper is what takes both names out of the registry; Finalize is not called
    // first.
    helper.reset();
    EXPECT_EQ(SelectorFind("sel-gone-id"), nullptr);
    EXPECT_EQ(SelectorFind("sel-gone"), nullptr);
}

TEST_F(SelectorHelpers, ThePalettesMakeTheColourSelectorsOfTheAreasBelow) {
    ASSERT_NE(makeSwatches(true), nullptr);
    // Setting null returns the maker installed before, which is kept for the last line, and leaves
    // get() with its built-in fallback.
    DB::IColourSelectors* before = DB::ColourSelectors::set(nullptr);
    auto unfollowed = DB::ColourSelectors::get().withColour("sel-below-id", "sel-below", 65280);
    unfollowed->Initialize();
    EXPECT_EQ(unfollowed->colour().getValue(), kSelGreen);
    dynamic_cast<DB::DataSource<std::wstring>*>(SelectorFind("sel-below-id"))->setValue(idOf(1), nullptr);
    EXPECT_EQ(unfollowed->colour().getValue(), kSelGreen) << "nothing follows the colour set headless";
    // Released before the next selector is made, because that one registers the same two names.
    unfollowed.reset();

    Orvella::Palettes::AttachColourSelectors();
    // The same names and the same kind of id change as before, now through the palettes' maker:
    // this time the colour follows the swatch, from red to blue.
    auto following = DB::ColourSelectors::get().withIdSource("sel-below-id", "sel-below", true);
    following->Initialize();
    EXPECT_EQ(following->colour().getValue(), kSelRed);
    dynamic_cast<DB::DataSource<std::wstring>*>(SelectorFind("sel-below-id"))->setValue(idOf(1), nullptr);
    EXPECT_EQ(following->colour().getValue(), kSelBlue);
    // Released before the earlier maker is put back, so the selector does not outlast the maker
    // that made it.
    following.reset();
    DB::ColourSelectors::set(before);
}

} // namespace
