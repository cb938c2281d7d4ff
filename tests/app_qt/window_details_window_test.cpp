// Details a painter meets in the started program: items that can do nothing
// are disabled, commands do not show as check boxes, texts read whole on one
// line, the program's own spelling, and dialogs that open wholly on the
// screen.
#include "window_fixture.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>

namespace window_details_window_test {

namespace Orvella = Zantiq::Orvella;

class WindowDetails : public window_test::WindowTest {
protected:
    static std::string Text(QRect r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    }
    // Where a dialog lies against its screen's free area; empty when it is
    // wholly inside.
    static std::string OffScreen(const QDialog& dialog) {
        const QRect room = dialog.screen()->availableGeometry();
        const QRect frame = dialog.frameGeometry();
        if (room.contains(frame)) return {};
        return dialog.objectName().toStdString() + " at " + Text(frame) + " outside " + Text(room);
    }
};

// Transform Selection traces a selection: without a document, or with one
// that has no selection, it is disabled as the other Select items are.
TEST_F(WindowDetails, TransformSelectionWaitsForASelection) {
    if (enabled("MenuSelect|None")) Menu("MenuSelect|None");
    EXPECT_FALSE(enabled("MenuSelect|Transform_Selection")) << "no selection";
    Menu("MenuSelect|All");
    EXPECT_TRUE(enabled("MenuSelect|Transform_Selection")) << "a selection";
    Menu("MenuSelect|None");
    ASSERT_TRUE(Orvella::App::CloseEveryDocumentUnasked());
    for (const char* key : {"MenuSelect|All", "MenuSelect|Invert", "MenuSelect|Transform_Selection"})
        EXPECT_FALSE(enabled(key)) << key << " without a document";
}

// The Layers menu's plug-in layer kinds each make a layer: commands, shown
// without a check box.
TEST_F(WindowDetails, PluginLayerKindsAreCommandsNotToggles) {
    for (const QString& kind : {QStringLiteral("Kaleidoscope"), QStringLiteral("Bevel")}) {
        QAction* item = LayerKindItem(kind);
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->isCheckable()) << kind.toStdString();
    }
}

// The brush search's "No brushes found" reads on one line in the panel.
TEST_F(WindowDetails, NoBrushesFoundReadsOnOneLine) {
    QDockWidget* dock = window().palette("Search");
    ASSERT_NE(dock, nullptr);
    if (dock->isHidden()) Menu("MenuWindow|Search");
    ASSERT_FALSE(dock->isHidden());
    auto* field = dock->findChild<QLineEdit*>(QStringLiteral("searchcontroller.querystring"));
    auto* results = dock->findChild<QListWidget*>(QStringLiteral("searchcontroller.searchresults"));
    ASSERT_TRUE(field && results);
    field->setText(QStringLiteral("no-brush-says-this"));
    ASSERT_EQ(results->count(), 1);
    ASSERT_EQ(results->item(0)->text(), QStringLiteral("No brushes found"));
    screen_check::Settle();
    const QRect row = results->visualItemRect(results->item(0));
    const QFontMetrics metrics(results->font());
    EXPECT_LT(row.height(), 2 * metrics.lineSpacing()) << "the row is " << Text(row);
    EXPECT_GE(row.width(), metrics.horizontalAdvance(results->item(0)->text())) << "the row is " << Text(row);
    Menu("MenuWindow|Search");
}

// The panels spell colour as the rest of the program does.
TEST_F(WindowDetails, PanelsSayColour) {
    struct Case {
        const char* palette;
        QStringList captions;
    };
    const Case cases[] = {
        {"Underpainting", {QStringLiteral("Colour Scheme")}},
        {"BrushExpression", {QStringLiteral("Colour")}},
        {"AudioExpression", {QStringLiteral("Colour"), QStringLiteral("Colour variability")}},
    };
    for (const Case& c : cases) {
        QDockWidget* dock = window().palette(c.palette);
        ASSERT_NE(dock, nullptr) << c.palette;
        QStringList shown;
        for (QLabel* label : dock->findChildren<QLabel*>()) shown << label->text();
        for (QAbstractButton* button : dock->findChildren<QAbstractButton*>()) shown << button->text();
        for (const QString& caption : c.captions)
            EXPECT_TRUE(shown.contains(caption)) << c.palette << ": " << shown.join(", ").toStdString();
        for (const QString& text : shown) EXPECT_FALSE(text.contains(QStringLiteral("Color"))) << c.palette;
    }
}

// The Companion Apps switch reads whole: its text has the room it asks for.
TEST_F(WindowDetails, CompanionAppsSwitchReadsWhole) {
    bool looked = false;
    WhenDialogShows([&looked](QDialog& dialog) {
        looked = true;
        auto* on = dialog.findChild<QCheckBox*>();
        ASSERT_NE(on, nullptr);
        EXPECT_GE(on->width(), on->sizeHint().width()) << on->text().toStdString();
        EXPECT_TRUE(dialog.rect().contains(QRect(on->mapTo(&dialog, QPoint(0, 0)), on->sizeHint())));
        EXPECT_EQ(OffScreen(dialog), "");
        dialog.reject();
    });
    window().runMenuItem("MenuPreferences|CompanionApps");
    EXPECT_TRUE(looked);
}

// A modal dialog (Apply Marbling, tall) and one beside the document (the
// gradient editor) open wholly on the screen, wherever the user has moved the
// main window: hanging past the screen's bottom right or its top left.
TEST_F(WindowDetails, DialogsOpenWhollyOnTheScreen) {
    const QRect room = window().screen()->availableGeometry();
    for (const QPoint& corner : {room.topLeft() + QPoint(room.width() / 2, room.height() / 2),
                                 room.topLeft() - QPoint(room.width() / 4, room.height() / 3)}) {
        SCOPED_TRACE("the window at " + std::to_string(corner.x()) + "," + std::to_string(corner.y()));
        window().move(corner);
        screen_check::Settle();
        std::string where = "not shown";
        WhenDialogShows([&where](QDialog& dialog) {
            where = OffScreen(dialog);
            dialog.reject();
        });
        Menu("MenuEsoterica|Apply_Marbling");
        screen_check::Settle();
        EXPECT_EQ(where, "") << "Apply Marbling";

        Orvella::UI::SetAttendance(Orvella::UI::Attendance::Attended);
        Menu("MenuGradientsPal|Edit_Gradient");
        QDialog* editor = nullptr;
        for (QDialog* dialog : window().findChildren<QDialog*>())
            if (dialog->isVisible() && dialog->objectName() == QStringLiteral("EditGradient Dialog")) editor = dialog;
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(OffScreen(*editor), "") << "the gradient editor";
        editor->reject();
        for (int turn = 0; turn < 10000 && Orvella::Effects::SemiModalDialog::current() != nullptr; ++turn)
            QCoreApplication::processEvents();
        ASSERT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr);
    }
}

} // namespace window_details_window_test
