// The script editing dialog in the program on screen: a script item's double
// click shows the current script's steps as a tree, every step and setting
// with its label, and a double click on a setting asks for its new value (a
// colour as red, green and blue) and shows the line rebuilt from the script.
#include "window_fixture.h"

#include "app/headless_documents.h"

#include "content/types/script_item.h"
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "script/recording.h"
#include "script/script_steps.h"
#include "script/session.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace script_steps_window_test {
namespace {

using window_test::WindowTest;
namespace Content = Zantiq::Orvella::Content;

class ScriptStepsWindow : public WindowTest {
protected:
    void TearDown() override {
        script_steps().current_script = -1;
        WindowTest::TearDown();
    }
};

// The Scripts panel's button that runs the command.
QPushButton* CommandButton(QDockWidget& panel, const char* command) {
    for (QPushButton* button : panel.findChildren<QPushButton*>())
        if (button->property("orvella-command").toString() == QLatin1String(command)) return button;
    return nullptr;
}

// The first row, depth first, whose text ends so.
QTreeWidgetItem* RowEnding(QTreeWidget& tree, const QString& end) {
    QTreeWidgetItemIterator it(&tree);
    for (; *it; ++it)
        if ((*it)->text(0).endsWith(end)) return *it;
    return nullptr;
}

TEST_F(ScriptStepsWindow, DoubleClickShowsTheStepsAndEditsASetting) {
    // A recording that changes the flow-map scale to 1.5 (16.16 fixed point).
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_TRUE(script_recording().full_recording);
    ASSERT_NE(script_recording().rec_chan, nullptr);
    const short number = script_recording().rec_chan->script_number;
    constexpr short kFlowMapScale = 213;
    rec_long_parameter_change(kFlowMapScale, 98304);
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_FALSE(script_recording().full_recording);
    script_steps().current_script = number;

    QStringList before, after;
    QString edited;
    WhenDialogShows([&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("Libraries/Edit Script"));
        auto* tree = dialog.findChild<QTreeWidget*>();
        QTreeWidgetItem* setting = tree ? RowEnding(*tree, QStringLiteral(" 1.500000")) : nullptr;
        if (!setting || !setting->parent()) {
            ADD_FAILURE() << "the tree does not show the recorded setting under its heading";
            dialog.reject();
            return;
        }
        before << setting->parent()->text(0) << setting->text(0);
        // The value dialog: the setting's new value, confirmed.
        WhenDialogShows([&](QDialog& value) {
            edited = value.objectName();
            auto* number = dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<double>*>(
                Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("Dlg-Set-Number-Value", false));
            if (number) number->setValue(2.0, nullptr);
            value.accept();
        });
        Q_EMIT tree->itemDoubleClicked(setting, 0);
        after << setting->text(0);
        dialog.accept();
    });
    Content::Script item;
    item.OnDoubleClick();
    EXPECT_EQ(dialogsShown, 2);
    ASSERT_EQ(before.size(), 2);
    EXPECT_TRUE(before[1].endsWith(QStringLiteral(" 1.500000"))) << before[1].toStdString();
    EXPECT_EQ(edited, QStringLiteral("Dialog Set Number HelpMSG"));
    ASSERT_EQ(after.size(), 1);
    EXPECT_TRUE(after[0].endsWith(QStringLiteral(" 2.000000"))) << after[0].toStdString();
    // The dialog has gone and its steps with it.
    EXPECT_EQ(Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("current-script-steps", false),
              nullptr);
}

// A row shows its label when its text is not empty and does not begin with
// the value it shows (a blank, or a colour's ":").
bool Labelled(const QString& text) { return !text.isEmpty() && text[0] != ' ' && text[0] != ':'; }

TEST_F(ScriptStepsWindow, EveryStepIsLabelledAndAColourIsEditedAsAColour) {
    // A session's steps: the opening state the window records, a stroke, and
    // lines played while recording (which record themselves again).
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_TRUE(script_recording().full_recording);
    const short number = script_recording().rec_chan->script_number;
    Stroke({-40, 0}, {40, 0});
    const std::string lines = scratch.write(
        "session.txt", "is_orvella_3\nscript_version_number version 15\n"
                       "pattern_change \"Orvella Patterns\" \"Checker\"\npattern_scale_slider 2.0\n"
                       "color red 42 green 99 blue 181\nbackground_color red 1 green 2 blue 3\n"
                       "max_size_slider 6.0\nconcentration_slider 50 percent\ncreate_floater x 0 y 0 width 60 height 40\n"
                       "new_tool 4\nrectangle_selection top 2 left 3 bottom 30 right 40 style 0 antialias 1\n"
                       "super_soften radius 2.000 wraps 0\nnew_tool 1\n");
    ASSERT_EQ(shell->handle({"play", lines}), "");
    for (int turn = 0; turn < 100000 && Zantiq::Orvella::App::WindowScriptBusy(); ++turn)
        QCoreApplication::processEvents();
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_FALSE(script_recording().full_recording);
    script_steps().current_script = number;

    QStringList unlabelled, pattern, all;
    QString colour, edited, recoloured;
    WhenDialogShows([&](QDialog& dialog) {
        auto* tree = dialog.findChild<QTreeWidget*>();
        if (!tree) {
            ADD_FAILURE() << "no tree";
            dialog.reject();
            return;
        }
        QTreeWidgetItem* colourRow = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QString text = (*it)->text(0);
            all << text;
            if (!Labelled(text)) unlabelled << text;
            if ((*it)->parent() && (*it)->parent()->text(0).contains(QStringLiteral("attern"))) pattern << text;
            if (!colourRow && text.endsWith(QStringLiteral("red 42, green 99, blue 181"))) colourRow = *it;
        }
        if (!colourRow) {
            ADD_FAILURE() << "no colour shown as red, green and blue";
            dialog.reject();
            return;
        }
        colour = colourRow->text(0);
        // The colour is edited as a colour: its red, green and blue.
        WhenDialogShows([&](QDialog& value) {
            edited = value.objectName();
            using Zantiq::Orvella::DataBinding::DataSourceRegistry;
            using Zantiq::Orvella::DataBinding::TypedDataSource;
            const char* names[3] = {"Dlg-Set-Pixel-Red", "Dlg-Set-Pixel-Green", "Dlg-Set-Pixel-Blue"};
            const float channels[3] = {200, 100, 50};
            for (int i = 0; i < 3; ++i)
                if (auto* channel = dynamic_cast<TypedDataSource<float>*>(DataSourceRegistry::instance()->find(names[i], false)))
                    channel->setValue(channels[i], nullptr);
            value.accept();
        });
        Q_EMIT tree->itemDoubleClicked(colourRow, 0);
        recoloured = colourRow->text(0);
        dialog.accept();
    });
    Content::Script item;
    item.OnDoubleClick();
    EXPECT_TRUE(unlabelled.isEmpty()) << unlabelled.join(QStringLiteral(" | ")).toStdString() << "\nof\n"
                                      << all.join(QStringLiteral("\n")).toStdString();
    ASSERT_FALSE(pattern.isEmpty()) << "the pattern's lines under their step";
    for (const QString& text : pattern)
        EXPECT_FALSE(text.contains(QStringLiteral("ozzle"))) << text.toStdString() << " is a pattern's line";
    EXPECT_TRUE(colour.startsWith(QStringLiteral("Color"))) << colour.toStdString();
    EXPECT_EQ(edited, QStringLiteral("Dialog Set Pixel"));
    EXPECT_TRUE(recoloured.endsWith(QStringLiteral("red 200, green 100, blue 50"))) << recoloured.toStdString();
}

// The panel's Record button says what a click does: while a recording runs
// it stops it, whether the recording began from the button or the menu.
TEST_F(ScriptStepsWindow, TheRecordButtonNamesWhatAClickDoes) {
    NewDocumentInView(120, 80);
    QDockWidget* panel = window().palette("Scripts");
    ASSERT_NE(panel, nullptr);
    QPushButton* record = CommandButton(*panel, "MenuScriptsPal|Record_Script");
    ASSERT_NE(record, nullptr);
    const QString idle = record->text();
    record->click();
    ASSERT_TRUE(script_recording().full_recording);
    EXPECT_EQ(record->text(), QStringLiteral("Stop Recording Script..."));
    // Each kept under a name of its own: a name taken already is asked again.
    const auto keepAs = [](const QString& name) {
        return [name](QDialog& dialog) {
            for (QLineEdit* field : dialog.findChildren<QLineEdit*>()) field->setText(name);
            dialog.accept();
        };
    };
    WhenDialogShows(keepAs(QStringLiteral("Record button, first")));
    record->click();
    ASSERT_FALSE(script_recording().full_recording);
    EXPECT_EQ(record->text(), idle);

    Menu("MenuScriptsPal|Record_Script");
    ASSERT_TRUE(script_recording().full_recording);
    EXPECT_EQ(record->text(), QStringLiteral("Stop Recording Script...")) << "started from the menu";
    WhenDialogShows(keepAs(QStringLiteral("Record button, second")));
    Menu("MenuScriptsPal|Record_Script");
    EXPECT_EQ(record->text(), idle);
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Automatic);
}

} // namespace
} // namespace script_steps_window_test
