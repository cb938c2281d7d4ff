// The script editing dialog in the program on screen: a script item's double
// click shows the current script's steps as a tree, and a double click on a
// setting asks for its new value and shows the line rebuilt from the script.
#include "window_fixture.h"

#include "content/types/script_item.h"
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "script/recording.h"
#include "script/script_steps.h"
#include "script/session.h"

#include <QDialog>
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

} // namespace
} // namespace script_steps_window_test
