// The radio buttons and the colour button of palettes and dialogs: a radio
// is chosen while its string source holds its value and choosing it sets
// that value; the colour button shows its source's colour. The shipped
// channel dialogs' layouts read.
#include "databinding/data_source.h"
#include "ui/layout_files.h"
#include "ui_fixture.h"

#include <QDockWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::UI;
using orvella_test::ScratchFolder;
using orvella_test::UiTest;

using ChoiceControls = UiTest;

// Two tests take the controls from opposite ends. The first writes a palette file, creates the
// data sources it names, starts the user interface on that folder, then changes state by clicks
// and by setValue in turn, comparing widgets and sources after each step. The second opens no
// window: it hands dialog files straight to ReadDialogLayout and looks only at whether they are
// accepted.
TEST_F(ChoiceControls, RadiosFollowTheirSourceAndAChoiceSetsIt) {
    ScratchFolder folder;
    folder.write(
        "Palettes/Choices.xml",
        "<palette name=\"Choices\"><radio text=\"One\" source=\"test-choice\" value=\"1\"/>"
        "<radio text=\"Two\" source=\"test-choice\" value=\"2\"/>"
        "<colorbutton source=\"test-colour\"/></palette>");
    // Starting at "2" makes the second radio the expected one, so a palette that merely checked
    // its first radio would fail.
    DataBinding::DataSource<std::wstring> choice("test-choice", L"2", false);
    DataBinding::DataSource<unsigned int> colour("test-colour", 0x00FF8000u, false);
    QtUserExperience& ux = start(folder.path());
    QDockWidget* palette = ux.mainWindow().palette("Choices");
    ASSERT_NE(palette, nullptr);
    const QList<QRadioButton*> radios = palette->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    EXPECT_FALSE(radios[0]->isChecked());
    EXPECT_TRUE(radios[1]->isChecked());

    radios[0]->click();
    EXPECT_EQ(choice.getValue(), L"1");
    EXPECT_TRUE(radios[0]->isChecked());
    EXPECT_FALSE(radios[1]->isChecked());
    radios[0]->click(); // chosen again, it stays chosen
    EXPECT_TRUE(radios[0]->isChecked());
    EXPECT_EQ(choice.getValue(), L"1");

    choice.setValue(L"2", nullptr);
    EXPECT_FALSE(radios[0]->isChecked());
    EXPECT_TRUE(radios[1]->isChecked());
    choice.setValue(L"7", nullptr); // neither
    // Both must be clear here, a state that Qt's exclusive radios don't reach by clicks alone.
    EXPECT_FALSE(radios[0]->isChecked());
    EXPECT_FALSE(radios[1]->isChecked());

    auto* button = palette->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    // 0x00FF8000 holds red FF, green 80 and blue 00, giving "#ff8000"; contains() is
    // case-sensitive, so the digits must be lower case.
    EXPECT_TRUE(button->styleSheet().contains(QStringLiteral("#ff8000")))
        << button->styleSheet().toStdString();
    colour.setValue(0x00123456u, nullptr);
    EXPECT_TRUE(button->styleSheet().contains(QStringLiteral("#123456")))
        << button->styleSheet().toStdString();
    // Only reports that mention this palette count as failures.
    for (const std::string& line : orvella_test::Reports())
        EXPECT_EQ(line.find("Choices"), std::string::npos) << line;
}

TEST_F(ChoiceControls, TheChannelDialogsReadAndBadChoicesAreRefused) {
    std::string error;
    for (const char* name : {"/Dialogs/Channel Attributes.xml", "/Dialogs/ChannelDuplicate.xml"})
        EXPECT_TRUE(ReadDialogLayout(shippedLayouts() + name, error)) << name << ": " << error;
    ScratchFolder folder;
    // Each refused dialog lacks just one thing: here the radio's value, next its source, then the
    // colour button's source.
    EXPECT_FALSE(ReadDialogLayout(
        folder.write("a.xml", "<dialog name=\"D\"><radio text=\"A\" source=\"s\"/></dialog>"),
        error));
    EXPECT_FALSE(ReadDialogLayout(
        folder.write("b.xml", "<dialog name=\"D\"><radio text=\"A\" value=\"1\"/></dialog>"),
        error));
    EXPECT_FALSE(ReadDialogLayout(
        folder.write("c.xml", "<dialog name=\"D\"><colorbutton/></dialog>"), error));
}

} // namespace
