// The colour sets kept as colour-set libraries: the library key of a set's
// name, writing the sets into the workspace (and nothing without one),
// reading them back at start-up, writing changed sets at quit, a set's
// colour chosen through its library, and the colour selection dispatchers
// that dialogs use to pick a setting's colour from the current set.
#include "color_set_workspace.h"

#include "app/current_colours.h"
#include "app/missing_services.h"
#include "color/color_area.h"
#include "color/color_selection_dispatcher.h"
#include "color/color_set_storage.h"
#include "color/color_sets.h"
#include "content/content_folders.h"
#include "content/content_library.h"
#include "content/types/color_set_library.h"
#include "support/test_support.h"
#include "content/content_services.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace color_test;
using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Color;
using orvella_test::ScopedSlot;
using orvella_test::ScratchFolder;
using Zantiq::Orvella::Content::ColorSetLibrary;

TEST(ColorSetKeys, NamesBecomeOneFileName) {
    const struct {
        const wchar_t* name;
        const wchar_t* key;
    } cases[] = {
        {L"Autumn", L"Autumn"},       {L"", L"Colour Set"},      {L"a/b", L"a-b"},
        {L"../../etc", L"..-..-etc"}, {L"..", L"Colour Set .."}, {L"back\\slash", L"back-slash"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColorSetKey(c.name), c.key);
        EXPECT_TRUE(ColorSetLibrary::ValidKey(ColorSetKey(c.name)));
    }
}

TEST_F(ColorSetStorage, EditsAreWrittenIntoTheWorkspace) {
    OpenWorkspace();
    OneSet(L"Sea/Sky", {});
    add_specific_color_to_set(0x0000FFu, L"Deep");
    add_specific_color_to_set(0x87CEEBu, L"Sky");
    const std::string file = UserSets() + "Sea-Sky.colors";
    EXPECT_EQ(ReadFile(file), "R:000, G:000, B:255 HV:0.00, SV:0.00, VV:0.00 Deep\n"
                              "R:135, G:206, B:235 HV:0.00, SV:0.00, VV:0.00 Sky\n"
                              "{Name-tag}:Sea/Sky\n");
    // The name that is no file name stays inside the colour-set folder.
    EXPECT_EQ(std::filesystem::directory_iterator(UserSets())->path().parent_path(),
              std::filesystem::path(UserSets()).parent_path());

    // The library mirrors the set and is the current one.
    ColorSetLibrary* current = ColorSetLibrary::Current();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetKey(), L"Sea-Sky");
    ASSERT_EQ(current->ItemCount(), 2u);
    EXPECT_EQ(current->Colour(1)->colour, 0x87CEEBu);
    EXPECT_EQ(current->GetSelected(true), current->GetItem(1));
}

TEST_F(ColorSetStorage, WithoutAWorkspaceNothingIsWritten) {
    OneSet(L"Loose", {{L"red", 0xFF0000u}});
    EXPECT_FALSE(StoreColorSet(ColorSets::instance().currentSet()));
    EXPECT_EQ(StoreAllColorSets(), 0);
    // The sets are still there to edit and to pick from.
    ASSERT_NE(ColorSetLibrary::Current(), nullptr);
    EXPECT_EQ(ColorSetLibrary::Current()->ItemCount(), 1u);
}

TEST_F(ColorSetStorage, StoredSetsComeBackAtStartUp) {
    OpenWorkspace();
    scratch.write(ProgramSets().substr(scratch.path().size() + 1) + "Basic.colors",
                  "R:255, G:000, B:000 HV:0.50, SV:0.00, VV:0.00 Red\n");
    scratch.write(ProgramSets().substr(scratch.path().size() + 1) + "Mine.colors",
                  "R:001, G:001, B:001 old\n");
    scratch.write(UserSets().substr(scratch.path().size() + 1) + "Mine.colors",
                  "R:010, G:020, B:030 HV:0.00, SV:0.00, VV:0.00 New\n{Name-tag}:My Colours\n");
    scratch.write(UserSets().substr(scratch.path().size() + 1) + "notes.txt", "not a colour set");
    // A user copy without colour lines does not hide the program's set.
    scratch.write(UserSets().substr(scratch.path().size() + 1) + "Basic.colors", "{Name-tag}:Emptied\n");

    App::CurrentColours::get().applySavedColours(0x112233u, 0x445566u);
    const ColorSets& s = ColorSets::instance();
    ASSERT_EQ(s.sets.size(), 2u);
    // A program set is named from the string table, which has no name for
    // this one: its file name shows, framed.
    EXPECT_EQ(s.sets[0].name, L"?Basic.colors?");
    EXPECT_EQ(s.sets[0].key, L"Basic");
    ASSERT_EQ(s.sets[0].entries.size(), 1u);
    EXPECT_EQ(s.sets[0].entries[0].colour, 0xFF0000u);
    EXPECT_EQ(s.sets[0].entries[0].hv, 32768);
    EXPECT_EQ(s.sets[1].name, L"My Colours");
    ASSERT_EQ(s.sets[1].entries.size(), 1u);
    EXPECT_EQ(s.sets[1].entries[0].colour, 0x0A141Eu) << "the user's copy wins";
    EXPECT_EQ(CurrentColor::instance().foreRGB, 0x112233u);
}

// A workspace with no stored sets (one chosen after another) begins with one
// new empty set: the sets held before do not stay, to be written into it.
TEST_F(ColorSetStorage, AWorkspaceWithoutStoredSetsBeginsWithOneEmptySet) {
    OneSet(L"From Elsewhere", {{L"red", 0xFF0000u}});
    ColorSets::instance().color_set_changes = true;
    OpenWorkspace();
    App::CurrentColours::get().applySavedColours(0x112233u, 0x445566u);
    const ColorSets& s = ColorSets::instance();
    ASSERT_EQ(s.sets.size(), 1u);
    EXPECT_NE(s.sets[0].name, L"From Elsewhere");
    EXPECT_TRUE(s.sets[0].entries.empty());
    EXPECT_EQ(ColorSets::instance().colours.count(), 0u) << "the shown colours follow";
    EXPECT_FALSE(s.color_set_changes);
    EXPECT_TRUE(Registered<App::IColorState>::get().test_color_set_changes());
    EXPECT_FALSE(std::filesystem::exists(UserSets() + "From Elsewhere.colors"));
}

// Answers yes to the library questions (reset, remove).
class YesToLibraries : public Content::ILibraryDialogs {
public:
    int ask(const std::string&, int) override { return 1; }
};

TEST_F(ColorSetStorage, RestoringAndRemovingASetReachTheColourArea) {
    OpenWorkspace();
    orvella_test::ScopedEnv dataHome("XDG_DATA_HOME", scratch.folder("xdg"));
    YesToLibraries yes;
    ScopedSlot<Registered<Content::ILibraryDialogs>> dialogs{&yes};
    const std::string program = ProgramSets().substr(scratch.path().size() + 1);
    const std::string user = UserSets().substr(scratch.path().size() + 1);
    scratch.write(program + "Orvella Colors.colors", "R:255, G:000, B:000 Red\n");
    scratch.write(user + "Orvella Colors.colors", "R:001, G:001, B:001 mine\nR:002, G:002, B:002 more\n");
    scratch.write(user + "Spare.colors", "R:003, G:003, B:003 spare\n");
    App::CurrentColours::get().applySavedColours(0x112233u, 0x445566u);
    ColorSets& s = ColorSets::instance();
    ASSERT_EQ(s.sets.size(), 2u);
    ASSERT_EQ(KeyOfSet(s.currentSet()), L"Orvella Colors") << "the start-up set is current";
    ASSERT_EQ(s.currentSet().entries.size(), 2u);

    // The restore reads the program's set again, into the colour area too.
    ColorSetLibrary* current = ColorSetLibrary::Current();
    ASSERT_TRUE(ColorSetLibrary::Collection().RestoreLibrary(current));
    ASSERT_EQ(s.currentSet().entries.size(), 1u);
    EXPECT_EQ(s.currentSet().entries[0].colour, 0xFF0000u);
    EXPECT_FALSE(std::filesystem::exists(UserSets() + "Orvella Colors.colors"));
    EXPECT_EQ(ColorSets::instance().colours.count(), 1u) << "the shown colours follow";

    // A removed set leaves the colour area and is not written back at quit.
    ColorSetLibrary* spare =
        dynamic_cast<ColorSetLibrary*>(ColorSetLibrary::Collection().GetLibraryByKey(L"Spare"));
    ASSERT_NE(spare, nullptr);
    ASSERT_TRUE(ColorSetLibrary::Collection().DiscardLibrary(spare));
    delete spare;
    ASSERT_EQ(s.sets.size(), 1u);
    EXPECT_EQ(KeyOfSet(s.sets[0]), L"Orvella Colors");
    s.color_set_changes = true;
    EXPECT_TRUE(Registered<App::IColorState>::get().test_color_set_changes());
    EXPECT_FALSE(std::filesystem::exists(UserSets() + "Spare.colors"));
}

TEST_F(ColorSetStorage, ChangedSetsAreWrittenAtQuitAndBeforeANewSet) {
    OpenWorkspace();
    OneSet(L"First", {{L"red", 0xFF0000u}});
    ColorSets::instance().color_set_changes = true;
    ColorSets::instance().currentSet().entries[0].colour = 0x00FF00u; // changed without a store
    EXPECT_TRUE(Registered<App::IColorState>::get().test_color_set_changes());
    EXPECT_NE(ReadFile(UserSets() + "First.colors").find("G:255"), std::string::npos);
    EXPECT_FALSE(ColorSets::instance().color_set_changes);

    ColorSets::instance().color_set_changes = true;
    ColorSets::instance().currentSet().entries[0].colour = 0x0000FFu;
    ASSERT_NE(NewColorSet(L"Second"), nullptr);
    EXPECT_NE(ReadFile(UserSets() + "First.colors").find("B:255"), std::string::npos);
    EXPECT_EQ(ColorSetLibrary::Current()->GetKey(), L"Second");
}

TEST_F(ColorSetStorage, ChoosingALibraryColourMakesItTheActiveColour) {
    OneSet(L"Pick", {{L"a", 0x123456u}, {L"b", 0x654321u}});
    ColorSetLibrary* library = ColorSetLibrary::Current();
    ASSERT_NE(library, nullptr);
    library->Colour(1)->OnUserSelected();
    EXPECT_EQ(CurrentColor::instance().foreRGB, 0x654321u);
}

namespace {

struct Heard : IColorSelectionDispatcher {
    void onColorChanged(unsigned int rgb, const std::string& selector) override {
        calls.push_back({rgb, selector});
    }
    std::vector<std::pair<unsigned int, std::string>> calls;
};

} // namespace

TEST_F(ColorSetStorage, DispatcherFollowsTheSelectedColour) {
    OneSet(L"Dialog", {{L"red", 0xFF0000u}, {L"green", 0x00FF00u}, {L"also red", 0xFF0000u}}, 1);
    ColorSetLibrary* library = ColorSetLibrary::Current();
    ASSERT_NE(library, nullptr);

    ColorSelectionDispacher dispatcher("shape-attributes-fill-colour-id", "shape-fill-color");
    dispatcher.initialize();
    // Initialising takes the set's selected colour, with nobody to tell yet.
    EXPECT_EQ(dispatcher.colour(), 0x00FF00u);
    EXPECT_EQ(Source<unsigned int>("shape-fill-color"), &dispatcher.colourSource());
    Heard heard;
    dispatcher.setDelegate(&heard);
    dispatcher.setRGBColour(0xABCDEFu);
    EXPECT_TRUE(heard.calls.empty());

    dispatcher.Source().setValue(library->Colour(0)->GetUniqueId(), nullptr);
    EXPECT_EQ(dispatcher.colour(), 0xFF0000u);
    // The same colour again is still a pick.
    dispatcher.Source().setValue(library->Colour(2)->GetUniqueId(), nullptr);
    ASSERT_EQ(heard.calls.size(), 2u);
    EXPECT_EQ(heard.calls[1],
              (std::pair<unsigned int, std::string>{0xFF0000u, "shape-attributes-fill-colour-id"}));

    // An id that names no colour leaves the colour and the dialog alone.
    dispatcher.setRGBColour(0x010101u);
    dispatcher.Source().setValue(L"colors|Dialog|gone|99", nullptr);
    EXPECT_EQ(dispatcher.colour(), 0x010101u);
    EXPECT_EQ(heard.calls.size(), 2u);
}

TEST_F(ColorSetStorage, UnnamedDispatcherSourceIsNotFoundByName) {
    OneSet(L"Quiet", {{L"blue", 0x0000FFu}}, 0);
    ColorSelectionDispacher dispatcher("esot-pop-art-fill-dab-colour-col-id", "");
    dispatcher.initialize();
    EXPECT_EQ(dispatcher.colour(), 0x0000FFu);
    EXPECT_EQ(Source<unsigned int>(""), nullptr);
    EXPECT_EQ(dispatcher.colourSource().getName(), "");
}

TEST_F(ColorSetStorage, DispatcherWithoutASelectionWaits) {
    OneSet(L"None", {{L"blue", 0x0000FFu}});
    ColorSelectionDispacher dispatcher("esoterica-mt-apply-grout-col-id",
                                       "esoterica-mt-apply-grout-col");
    dispatcher.initialize();
    EXPECT_EQ(dispatcher.colour(), 0u);
    Heard heard;
    dispatcher.setDelegate(&heard);
    dispatcher.Source().setValue(L"", nullptr);
    EXPECT_TRUE(heard.calls.empty());
}
