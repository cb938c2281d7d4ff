// The legacy imports in the program on screen: the Weaves, Gradients and
// Papers palettes' menus import an old library of their type, which becomes
// the current library and fills the palette's list.
#include "window_fixture.h"

#include "content/types/typed_libraries.h"
#include "resources/file_dialogs.h"

#include <QDockWidget>
#include <QListView>
#include <QMenu>

#include <filesystem>
#include <string>

namespace legacy_import_window_test {
namespace {

using window_test::WindowTest;
namespace Content = Zantiq::Orvella::Content;
namespace Resources = Zantiq::Orvella::Resources;

// Answers the file dialog with one file.
struct OneFile : Resources::IFileDialogPanel {
    bool run(const Resources::FileDialogRequest&, Resources::FileDialogAnswer& answer) override {
        answer.location = folder;
        answer.fileName = fileName;
        return true;
    }
    std::wstring folder, fileName;
};

class LegacyImportWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the rest of the set-up runs.
        if (HasFatalFailure()) return;
        // set() hands back the panel that was in place, which TearDown needs to put back.
        before = Resources::FileDialogPanel::set(&answer);
        const std::string old = scratch.folder("old");
        for (const char* name : {"Classic.wev", "Ramps.grd", "Old Papers.pap"})
            std::filesystem::copy_file(orvella_test::test_data_path(std::string("legacy/") + name),
                                       old + "/" + name);
        // The trailing slash keeps the folder ready to be joined with the file name each test
        // sets.
        answer.folder = utf8_to_w(old + "/");
    }
    void TearDown() override {
        // The panel registered in SetUp is a member of this fixture, so it is taken out before the
        // fixture is destroyed; otherwise the program would keep a pointer to a dead object.
        Resources::FileDialogPanel::set(before);
        WindowTest::TearDown();
    }
    // Triggers the item of that text in a palette's menu; the rows the
    // palette's list shows afterwards.
    int PaletteMenu(const std::string& palette, const QString& text) {
        QDockWidget* dock = window().palette(palette);
        if (!dock) {
            ADD_FAILURE() << palette;
            return -1;
        }
        // Emitting aboutToShow lets handlers that fill or enable items on opening run, though no
        // menu opens on screen.
        for (QMenu* menu : dock->findChildren<QMenu*>()) Q_EMIT menu->aboutToShow();
        QAction* found = nullptr;
        // The menus are looked up afresh, since those handlers may have changed them. With two
        // items of the same text, the later one found wins.
        for (QMenu* menu : dock->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (action->text() == text) found = action;
        if (!found || !found->isEnabled()) {
            ADD_FAILURE() << text.toStdString() << " is not in the menu of " << palette << " or not enabled";
            return -1;
        }
        found->trigger();
        screen_check::Settle();
        QListView* items = dock->findChild<QListView*>();
        // A missing list or model gives -1, as the failures above do, so it can't pass for an
        // empty list's 0.
        return items && items->model() ? items->model()->rowCount() : -1;
    }
    OneFile answer;
    Resources::IFileDialogPanel* before = nullptr;
};

TEST_F(LegacyImportWindow, EachPalettesMenuImportsAnOldLibraryOfItsType) {
    answer.fileName = L"Classic.wev";
    EXPECT_EQ(PaletteMenu("Weaves", QStringLiteral("Open Legacy Weave")), 2);
    ASSERT_NE(Content::WeaveLibrary::Current(), nullptr);
    // The imported library's key is the file name without its extension: Classic.wev gives
    // Classic, and below, Old Papers.pap keeps its space.
    EXPECT_EQ(Content::WeaveLibrary::Current()->GetKey(), L"Classic");

    answer.fileName = L"Ramps.grd";
    EXPECT_EQ(PaletteMenu("Gradients", QStringLiteral("Import Legacy")), 3);
    ASSERT_NE(Content::GradientLibrary::Current(), nullptr);
    EXPECT_EQ(Content::GradientLibrary::Current()->GetKey(), L"Ramps");

    answer.fileName = L"Old Papers.pap";
    EXPECT_EQ(PaletteMenu("Papers", QStringLiteral("Import Legacy Paper")), 3);
    ASSERT_NE(Content::PaperLibrary::Current(), nullptr);
    EXPECT_EQ(Content::PaperLibrary::Current()->GetKey(), L"Old Papers");
}

} // namespace
} // namespace legacy_import_window_test
