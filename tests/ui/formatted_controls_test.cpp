// Dialog controls over formatters and slots: a text field shown and read
// through the formatter a second source holds (and shown again when that
// source announces a change), a pop-up bound to a short source, and an
// external slot whose fragment file is swapped while the dialog runs. The
// shipped Resize and Resample layouts read.
#include "databinding/data_formatter.h"
#include "databinding/data_source.h"
#include "ui/layout_files.h"
#include "ui_fixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::UI;
using orvella_test::ScratchFolder;
using orvella_test::UiTest;

using FormattedControls = UiTest;

TEST_F(FormattedControls, FieldsPopupsAndSlotsFollowTheirSources) {
    ScratchFolder folder;
    folder.write("Dialogs/Sizes.xml",
                 "<dialog name=\"Sizes\" unattended=\"cancel\">"
                 "<popup text=\"MenuEdit|Fade\" source=\"ui-test-unit\">"
                 "<choice text=\"MenuEdit|Fade\"/><choice text=\"MenuEdit|Fade\" value=\"6\"/></popup>"
                 "<slot source=\"ui-test-slot\"/></dialog>");
    folder.write("Dialogs/Plain.xml", "<fragment><textfield source=\"ui-test-size\" format=\"ui-test-format\"/></fragment>");
    folder.write("Dialogs/Other.xml", "<fragment><label source=\"ui-test-size\"/></fragment>");
    QtUserExperience& ux = start(folder.path());
    orvella_test::Reports().clear();

    DataBinding::FloatDataFormatter inches;
    inches.setDataScaleFactor(300.0f);
    inches.setPrecision(3);
    inches.setMin(1.0 / 300.0);
    inches.setMax(16382.0 / 300.0);
    DataBinding::FloatDataFormatter pixels;
    pixels.setPrecision(0);
    pixels.setMin(1);
    pixels.setMax(16382);
    DataBinding::DataSource<float> size("ui-test-size", 600.0f, false);
    DataBinding::DataSource<DataBinding::IDataFormatter*> format("ui-test-format", &inches, false);
    DataBinding::DataSource<short> unit("ui-test-unit", 6, false);
    DataBinding::DataSource<std::wstring> slot("ui-test-slot", L"Dialogs/Plain.xml", false);

    Framework::IDialog* dialog = ux.openDialog(L"Sizes", 0);
    ASSERT_NE(dialog, nullptr);
    auto* widget = ux.mainWindow().findChild<QDialog*>(QStringLiteral("Sizes"));
    ASSERT_NE(widget, nullptr);
    auto* popup = widget->findChild<QComboBox*>(QStringLiteral("ui-test-unit"));
    auto* field = widget->findChild<QLineEdit*>(QStringLiteral("ui-test-size"));
    ASSERT_TRUE(popup && field);

    // The pop-up shows the choice of the source's value and writes a pick.
    EXPECT_EQ(popup->currentIndex(), 1);
    popup->setCurrentIndex(0);
    EXPECT_EQ(unit.getValue(), 0);
    unit.setValue(6, nullptr);
    EXPECT_EQ(popup->currentIndex(), 1);

    // Shown in inches; typed inches are stored as pixels, clamped.
    EXPECT_EQ(field->text(), QStringLiteral("2.000"));
    field->setText(QStringLiteral("3"));
    Q_EMIT field->editingFinished();
    EXPECT_FLOAT_EQ(size.getValue(), 900.0f);
    field->setText(QStringLiteral("100"));
    Q_EMIT field->editingFinished();
    EXPECT_FLOAT_EQ(size.getValue(), 16382.0f);
    // Another formatter, or the same one announced as changed, shows again.
    format.setValue(&pixels, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("16382"));
    format.setValue(&inches, nullptr);
    inches.setDataScaleFactor(100.0f);
    format.notify(nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("163.820"));

    // The slot swaps its fragment: the old field leaves the dialog at once.
    slot.setValue(L"Dialogs/Other.xml", nullptr);
    EXPECT_EQ(widget->findChild<QLineEdit*>(QStringLiteral("ui-test-size")), nullptr);
    EXPECT_NE(widget->findChild<QLabel*>(QStringLiteral("ui-test-size")), nullptr);
    QCoreApplication::processEvents();
    // A name that would leave the layouts folder is refused with a report.
    slot.setValue(L"../Dialogs/Plain.xml", nullptr);
    EXPECT_EQ(widget->findChild<QLineEdit*>(QStringLiteral("ui-test-size")), nullptr);
    EXPECT_FALSE(orvella_test::Reports().empty());
    slot.setValue(L"Dialogs/Plain.xml", nullptr);
    EXPECT_NE(widget->findChild<QLineEdit*>(QStringLiteral("ui-test-size")), nullptr);
    dialog->release();
}

TEST_F(FormattedControls, ShippedResizeLayoutsReadAndBadOnesAreRefused) {
    std::string error;
    for (const char* name : {"/Dialogs/Canvas_Resize.xml", "/Dialogs/Resample Dialog.xml"})
        EXPECT_TRUE(ReadDialogLayout(shippedLayouts() + name, error)) << name << ": " << error;
    for (const char* name :
         {"/Dialogs/Canvas_Resize-dimentions-without-percent.xml", "/Dialogs/Canvas_Resize-dimentions-with-percent.xml"})
        EXPECT_TRUE(ReadFragmentLayout(shippedLayouts() + name, error)) << name << ": " << error;
    ScratchFolder folder;
    const struct {
        const char* file;
        const char* text;
        bool dialog;
    } bad[] = {
        {"a.xml", "<dialog name=\"D\"><slot/></dialog>", true},
        {"b.xml", "<dialog name=\"D\"><textfield source=\"s\" format=\"f\" fixed=\"true\"/></dialog>", true},
        {"c.xml", "<fragment><slot source=\"s\"/></fragment>", false},
        {"d.xml", "<dialog name=\"D\"/>", false},
    };
    for (const auto& b : bad) {
        const std::string path = folder.write(b.file, b.text);
        const bool read = b.dialog ? bool(ReadDialogLayout(path, error)) : bool(ReadFragmentLayout(path, error));
        EXPECT_FALSE(read) << b.text;
    }
}

} // namespace
