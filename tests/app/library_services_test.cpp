// The library services of the started program: a brush variant's icons and
// names by item id, the brush it selects, moves that the items allow, and
// the recent brushes kept in the workspace at the end.
#include "app/app_services_impl.h"
#include "app/shell.h"
#include "brush/engine/engine_context.h"
#include "brushlib/brush_category_library.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/recent_brushes.h"
#include "content/content_folders.h"
#include "content/library_collection.h"
#include "platform/strings/string_conversions.h"
#include "program_fixture.h"
#include "resources/alerts.h"
#include "support/alert_recorder.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

const std::wstring kLarge = L"brush-variants|Orvella Brushes|Basic Round|Large Round";
const std::wstring kRound = L"brush-variants|Orvella Brushes|Basic Round|Round";
const std::wstring kPencil = L"brush-variants|Orvella Brushes|Pencils|Soft Pencil";

class LibraryServices : public app_test::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        Resources::AlertPresenterSlot::set(&alerts);
        shell = std::make_unique<Shell>([] {});
        ASSERT_TRUE(shell->launch({}));
    }
    void TearDown() override {
        shell.reset();
        Resources::AlertPresenterSlot::set(nullptr);
        ProgramTest::TearDown();
    }
    AppServicesImpl& services() { return *AppServicesImpl::instance(); }
    // The category's item id, as its library gives it.
    static std::wstring CategoryId(const std::wstring& key) {
        auto* categories = BrushLib::BrushCategoryLibrary::Current(BrushLib::State());
        Content::LibraryItem* item = categories ? categories->GetItem(key) : nullptr;
        return item ? item->GetUniqueId() : std::wstring();
    }

    orvella_test::RecordingAlertPresenter alerts;
    std::unique_ptr<Shell> shell;
};

TEST_F(LibraryServices, AVariantIsNamedShownAndSelectedByItsId) {
    std::wstring name;
    ASSERT_TRUE(services().requestItemNameFromLibraryItemId(kLarge, name));
    EXPECT_EQ(name, L"Large Round");
    ASSERT_TRUE(services().requestLibraryNameFromLibraryItemId(kLarge, name));
    EXPECT_EQ(name, L"Basic Round");
    Framework::MemoryBuffer icon, category;
    EXPECT_TRUE(services().requestLibraryItemIcon(kLarge, icon));
    EXPECT_GT(icon.size, 0u);
    EXPECT_TRUE(services().requestLibraryItemSecondaryIcon(kLarge, category));
    EXPECT_FALSE(services().requestLibraryItemSecondaryIcon(CategoryId(L"Pencils"), category)) << "only variants have one";
    EXPECT_FALSE(services().requestItemNameFromLibraryItemId(L"nothing|at|all", name));

    services().selectBrush(kLarge);
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 16.0f);
    EXPECT_EQ(BrushLib::State().installed_variant, L"Large Round");
    services().selectBrush(CategoryId(L"Pencils")); // not a variant: nothing happens
    EXPECT_EQ(BrushLib::State().installed_variant, L"Large Round");
}

TEST_F(LibraryServices, MovesStayWithinWhatTheItemsAllow) {
    EXPECT_TRUE(services().brushVariantCanBeMovedToCategory(kRound, CategoryId(L"Pencils")));
    EXPECT_FALSE(services().brushVariantCanBeMovedToCategory(kPencil, CategoryId(L"Pencils")));
    EXPECT_FALSE(services().moveLibraryItem(kRound, kRound));
    // Within one category a move only reorders.
    EXPECT_TRUE(services().moveLibraryItem(kLarge, kRound));

    // A variant dropped on a variant of another category is copied there with
    // its files, into the user's tree, at the place of the one it was dropped on.
    const std::string user = scratch.path() + "/data/Orvella/Content/Default/Brushes/Orvella Brushes/";
    ASSERT_TRUE(services().copyLibraryItem(kRound, kPencil));
    EXPECT_TRUE(std::filesystem::exists(user + "Pencils/Round.xml"));
    EXPECT_TRUE(std::filesystem::exists(user + "Pencils/Round.nib"));
    const std::wstring copied = L"brush-variants|Orvella Brushes|Pencils|Round";
    std::wstring name;
    EXPECT_TRUE(services().requestItemNameFromLibraryItemId(copied, name));
    EXPECT_TRUE(services().requestItemNameFromLibraryItemId(kRound, name)) << "the original stays";

    // Moved, the shipped original is hidden, never deleted; the copy takes a free name.
    ASSERT_TRUE(services().moveBrushVariant(kRound, CategoryId(L"Pencils")));
    EXPECT_TRUE(std::filesystem::exists(user + "Pencils/Round 2.xml"));
    EXPECT_TRUE(std::filesystem::exists(std::string(orvella_test::resources_dir()) +
                                        "/Brushes/Orvella Brushes/Basic Round/Round.xml"));
    auto* round = Content::LibraryCollection::lookUpLibraryItemByItemId(kRound, true);
    ASSERT_NE(round, nullptr);
    EXPECT_FALSE(round->IsVisible());
    // The category's last visible variant stays where it is, and nothing is copied for it.
    EXPECT_FALSE(services().moveBrushVariant(kLarge, CategoryId(L"Pencils")));
    EXPECT_FALSE(std::filesystem::exists(user + "Pencils/Large Round.xml"));
    EXPECT_TRUE(services().copyBrushVariant(kLarge, CategoryId(L"Pencils")));
    EXPECT_TRUE(std::filesystem::exists(user + "Pencils/Large Round.xml"));
    EXPECT_FALSE(services().copyBrushVariant(kLarge, L"nothing|at|all"));
}

TEST_F(LibraryServices, TheRecentBrushesAreKeptInTheWorkspaceAtTheEnd) {
    services().selectBrush(kLarge);
    ASSERT_NE(BrushLib::State().recent, nullptr);
    BrushLib::State().recent->addCurrentBrush();
    const std::string file = w_to_utf8(BrushLib::State().recent->getFilePath());
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(shell->requestQuit());
    shell->terminated();
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find(w_to_utf8(kLarge)), std::string::npos) << text.str();
}

} // namespace
