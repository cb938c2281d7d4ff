// The workspace's start-up steps in the started program: every library type
// of the workspace is ready, the last-used library of a type is restored,
// a preference naming a library that is gone changes nothing, the same
// holds after a restart, and opening every library leaves a read-only
// resources folder as it was.
#include "program_fixture.h"

#include "autopaint/ap_styles.h"
#include "content/types/script_item.h"
#include "content/types/stored_libraries.h"
#include "content/types/typed_libraries.h"
#include "prefs/user_prefs.h"
#include "selection/paint_bucket.h"
#include "workspace/workspace_manager.h"

#include <filesystem>

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;
namespace Selection = Zantiq::Orvella::Selection;

namespace {

using namespace app_test;
using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Content;

// Writes one library of stored items (data: their key's bytes) into the
// user's workspace.
template <class Traits>
void WriteUserLibrary(orvella_test::ScratchFolder& scratch, const std::string& type, const std::string& key) {
    const std::string folder = scratch.folder("data/Orvella/Content/Default/" + type + "/" + key) + "/";
    for (const wchar_t* name : {L"first", L"second"}) {
        typename Traits::Item item(name);
        const std::wstring text(name);
        const std::string bytes(text.begin(), text.end());
        item.SetData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        item.Save(std::wstring(folder.begin(), folder.end()), std::wstring(L"Default.") + Traits::kExtension);
    }
}

template <class L> bool Ready() {
    Library* current = L::Collection().GetCurrent();
    return current != nullptr && current->GetSelected(true) != nullptr;
}

template <class L> std::wstring CurrentKey() {
    Library* current = L::Collection().GetCurrent();
    return current ? current->GetKey() : std::wstring(L"(none)");
}

// The first item of the type's current library with a header field changed
// and not yet written; null when there is none.
template <class Traits> LibraryItem* FieldChanged() {
    Library* library = TypedLibrary<Traits>::Collection().GetCurrent();
    auto* item = library ? dynamic_cast<typename Traits::Item*>(library->GetItem(std::size_t(0))) : nullptr;
    if (!item) return nullptr;
    // A field of the type's own where it keeps them, else a new key.
    if constexpr (requires { item->SetField("note", "changed"); }) item->SetField("note", "changed");
    else item->SetKey(item->GetKey() + L" changed");
    return item;
}

class ProgramWorkspace : public ShellProgramTest {
protected:
    void TearDown() override {
        UserPreferences::pattern_file.set(TKvoStringUTF8());
        UserPreferences::grad_file.set(TKvoStringUTF8());
        ShellProgramTest::TearDown();
    }
};

TEST_F(ProgramWorkspace, EveryLibraryTypeIsReadyAndTheLastUsedComesBackAfterARestart) {
    // Types the program ships no library of yet come from the user's folder.
    WriteUserLibrary<NozzleLibraryTraits>(scratch, "Nozzles", "My Nozzles");
    WriteUserLibrary<LookLibraryTraits>(scratch, "Looks", "My Looks");
    WriteUserLibrary<LightingLibraryTraits>(scratch, "Lightings", "My Lightings");
    WriteUserLibrary<PortfolioImageLibraryTraits>(scratch, "Portfolio Images", "My Images");
    WriteUserLibrary<PortfolioSelectionLibraryTraits>(scratch, "Portfolio Selections", "My Selections");
    WriteUserLibrary<PatternLibraryTraits>(scratch, "Patterns", "Mine");
    UserPreferences::pattern_file.set(TKvoStringUTF8("Mine"));
    UserPreferences::grad_file.set(TKvoStringUTF8("Gone"));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first start" : "restart");
        if (run == 1) shell = std::make_unique<App::Shell>([] {});
        ASSERT_TRUE(shell->launch({}));
        EXPECT_TRUE(Ready<PaperLibrary>());
        EXPECT_TRUE(Ready<FlowMapLibrary>());
        EXPECT_TRUE(Ready<GradientLibrary>());
        EXPECT_TRUE(Ready<WeaveLibrary>());
        EXPECT_TRUE(Ready<PatternLibrary>());
        EXPECT_TRUE(Ready<NozzleLibrary>());
        EXPECT_TRUE(Ready<LookLibrary>());
        EXPECT_TRUE(Ready<LightingLibrary>());
        EXPECT_TRUE(Ready<PortfolioImageLibrary>());
        EXPECT_TRUE(Ready<PortfolioSelectionLibrary>());
        // The pattern library the preference names; the gradient one it names
        // is gone, so the shipped one is made ready.
        EXPECT_EQ(CurrentKey<PatternLibrary>(), L"Mine");
        EXPECT_EQ(CurrentKey<GradientLibrary>(), L"Orvella Gradients");
        EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
        shell.reset();
    }
    // The start-up copied what the workspace lacked.
    EXPECT_TRUE(std::filesystem::is_directory(scratch.path() + "/data/Orvella/Content/Default/Presets"));
}

// Committing the libraries' changes reaches every stored-item type the
// workspace saves: a pending header change of a look, a lighting and an
// image is written.
TEST_F(ProgramWorkspace, CommittingTheLibrariesWritesPendingHeadersOfEveryType) {
    WriteUserLibrary<LookLibraryTraits>(scratch, "Looks", "My Looks");
    WriteUserLibrary<LightingLibraryTraits>(scratch, "Lightings", "My Lightings");
    WriteUserLibrary<PortfolioImageLibraryTraits>(scratch, "Portfolio Images", "My Images");
    ASSERT_TRUE(shell->launch({}));
    const std::vector<LibraryItem*> pending{FieldChanged<LookLibraryTraits>(), FieldChanged<LightingLibraryTraits>(),
                                            FieldChanged<PortfolioImageLibraryTraits>()};
    for (LibraryItem* item : pending) ASSERT_TRUE(item != nullptr && item->HeaderChanged());
    CWorkspaceManager::GetInstance()->ResetSelectors(false);
    for (LibraryItem* item : pending) EXPECT_FALSE(item->HeaderChanged()) << w_to_utf8(item->GetKey());
}

// Opening every library of every type the program opens at start-up, from a
// read-only copy of the resources, changes nothing in it, also when the
// user's libraries have no folder of theirs there; and the next start opens
// them all again, its paint bucket still on the current colour. (Tests may
// run as root, whom permissions do not stop: the tree is compared before and
// after.)
TEST_F(ProgramWorkspace, OpeningEveryLibraryLeavesReadOnlyResourcesAsTheyWere) {
    const std::string resources = scratch.folder("resources");
    std::filesystem::copy(orvella_test::resources_dir(), resources, std::filesystem::copy_options::recursive);
    orvella_test::SetTreeWritable(resources, false);
    orvella_test::AtScopeExit writable([&] { orvella_test::SetTreeWritable(resources, true); });
    orvella_test::ScopedEnv elsewhere{"ORVELLA_RESOURCES", resources};
    Platform::String::Table::finalize();
    // User libraries of the types the program ships and of those it does not.
    WriteUserLibrary<PaperLibraryTraits>(scratch, "Papers", "My Papers");
    WriteUserLibrary<GradientLibraryTraits>(scratch, "Gradients", "My Gradients");
    WriteUserLibrary<NozzleLibraryTraits>(scratch, "Nozzles", "My Nozzles");
    WriteUserLibrary<LookLibraryTraits>(scratch, "Looks", "My Looks");
    WriteUserLibrary<LightingLibraryTraits>(scratch, "Lightings", "My Lightings");
    WriteUserLibrary<PortfolioImageLibraryTraits>(scratch, "Portfolio Images", "My Images");
    WriteUserLibrary<PortfolioSelectionLibraryTraits>(scratch, "Portfolio Selections", "My Selections");
    const orvella_test::TreeSnapshot before = orvella_test::SnapshotTree(resources);
    ASSERT_FALSE(before.empty());
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first start" : "restart");
        if (run == 1) shell = std::make_unique<App::Shell>([] {});
        ASSERT_TRUE(shell->launch({})) << (alerts.texts.empty() ? std::string() : alerts.texts.front());
        // Every library of every type, shipped and the user's, is opened.
        for (const wchar_t* key : {L"My Papers", L"Orvella Papers"})
            EXPECT_NE(PaperLibrary::Collection().GetLibraryByKey(key), nullptr) << w_to_utf8(key);
        EXPECT_NE(GradientLibrary::Collection().GetLibraryByKey(L"My Gradients"), nullptr);
        EXPECT_NE(NozzleLibrary::Collection().GetLibraryByKey(L"My Nozzles"), nullptr);
        EXPECT_NE(LookLibrary::Collection().GetLibraryByKey(L"My Looks"), nullptr);
        EXPECT_NE(LightingLibrary::Collection().GetLibraryByKey(L"My Lightings"), nullptr);
        EXPECT_NE(PortfolioImageLibrary::Collection().GetLibraryByKey(L"My Images"), nullptr);
        EXPECT_NE(PortfolioSelectionLibrary::Collection().GetLibraryByKey(L"My Selections"), nullptr);
        EXPECT_TRUE(Ready<PaperLibrary>());
        EXPECT_TRUE(Ready<FlowMapLibrary>());
        EXPECT_TRUE(Ready<GradientLibrary>());
        EXPECT_TRUE(Ready<WeaveLibrary>());
        EXPECT_TRUE(Ready<PatternLibrary>());
        EXPECT_TRUE(Ready<NozzleLibrary>());
        EXPECT_TRUE(Ready<LookLibrary>());
        EXPECT_TRUE(Ready<LightingLibrary>());
        EXPECT_TRUE(Ready<PortfolioImageLibrary>());
        EXPECT_TRUE(Ready<PortfolioSelectionLibrary>());
        EXPECT_NE(ScriptItemLibrary::Current(), nullptr);
        EXPECT_GT(AutoPaint::StyleState().styles.count, 0);
        // The pattern and gradient installed on the way choose no fill
        // source: the paint bucket starts on the current colour, filling the
        // current layer, on a restart too.
        EXPECT_EQ(Selection::get_fill_with_value(), Selection::kFillWithColour);
        EXPECT_EQ(Selection::paint_bucket().layer_to_fill, 0);
        // Each item's data is read, as installing it would.
        for (LibraryCollection* collection :
             {&PaperLibrary::Collection(), &GradientLibrary::Collection(), &LightingLibrary::Collection(),
              &LookLibrary::Collection(), &NozzleLibrary::Collection()})
            for (const std::wstring& key : collection->GetAllKeys())
                collection->GetLibraryByKey(key)->ForEachItem([](LibraryItem* item) {
                    unsigned long size = 0;
                    if (auto* stored = dynamic_cast<DBLibraryItem*>(item)) (void)stored->GetData(size);
                });
        EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
        shell.reset();
        EXPECT_TRUE(orvella_test::SnapshotTree(resources) == before);
    }
}

// A library type that cannot be opened ends start-up and says which and where.
TEST_F(ProgramWorkspace, UnopenablePaperLibrariesEndStartUpNamingTheFolder) {
    const std::string resources = scratch.folder("resources");
    std::filesystem::copy(orvella_test::resources_dir(), resources, std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(resources + "/Papers/Orvella Papers");
    orvella_test::ScopedEnv elsewhere{"ORVELLA_RESOURCES", resources};
    Platform::String::Table::finalize();
    EXPECT_FALSE(shell->launch({}));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts.front().find("paper"), std::string::npos) << alerts.texts.front();
    EXPECT_NE(alerts.texts.front().find("Papers/"), std::string::npos) << alerts.texts.front();
}

} // namespace
