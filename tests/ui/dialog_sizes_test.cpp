// Every dialog laid out from the shipped layouts fits a window on a screen
// of 1600 x 1000 pixels (its frame aside): none is taller or wider than
// what such a screen leaves.
#include "declared_ends.h"
#include "ui/layout_files.h"
#include "ui_fixture.h"

#include <QDialog>
#include <QMainWindow>

#include <filesystem>
#include <string>

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::UI;
using orvella_test::UiTest;

using DialogSizes = UiTest;

TEST_F(DialogSizes, EveryShippedDialogFitsA1000PixelScreen) {
    QtUserExperience& ux = start();
    // The sliders whose files leave their ends to the program's declarations
    // (not linked here) take stand-in ends, so that their dialogs are measured too.
    const ui_test::DeclaredEnds declared(true);
    const std::filesystem::path folder = std::filesystem::path(shippedLayouts()) / "Dialogs";
    int dialogs = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".xml") continue;
        std::string error;
        const std::optional<DialogLayout> layout = ReadDialogLayout(entry.path().string(), error);
        if (!layout) continue; // a fragment or a slot's part
        std::string relative = std::filesystem::relative(entry.path(), folder).replace_extension().string();
        Framework::IDialog* dialog = ux.openDialog(std::wstring(relative.begin(), relative.end()), 0);
        ASSERT_NE(dialog, nullptr) << relative;
        auto* widget = ux.mainWindow().findChild<QDialog*>(QString::fromStdString(layout->name));
        ASSERT_NE(widget, nullptr) << relative;
        const QSize size = widget->sizeHint();
        EXPECT_LE(size.height(), 1000 - 80) << relative;
        EXPECT_LE(size.width(), 1600 - 16) << relative;
        dialog->release();
        ++dialogs;
    }
    EXPECT_GT(dialogs, 100);
}

} // namespace
