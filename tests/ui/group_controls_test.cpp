// Dialog controls in groups and sliders over angles: a group lays its
// controls out in rows of its columns (a name beside its slider, two groups
// side by side), and a slider over a source of radians moves in whole
// degrees and writes radians, with the ends its file writes or those its
// declared source gives in degrees.
#include "databinding/data_source.h"
#include "declared_ends.h"
#include "ui/layout_files.h"
#include "ui_fixture.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::UI;
using orvella_test::ScratchFolder;
using orvella_test::UiTest;

using GroupControls = UiTest;

TEST_F(GroupControls, GroupsLayOutInColumnsAndAngleSlidersMoveInDegrees) {
    ScratchFolder folder;
    folder.write("Dialogs/Angles.xml",
                 "<dialog name=\"Angles\" unattended=\"cancel\"><group columns=\"2\">"
                 "<group columns=\"2\">"
                 "<label text=\"MenuEdit|Undo\"/>"
                 "<slider text=\"MenuEdit|Undo\" source=\"ui-test-angle\" min=\"-180\" max=\"180\" degrees=\"true\"/>"
                 "<label text=\"MenuEdit|Redo\"/>"
                 "<slider text=\"MenuEdit|Redo\" source=\"ui-test-amount\" min=\"0\" max=\"100\" scale=\"100\"/>"
                 "</group>"
                 "<checkbox text=\"MenuEdit|Fade\" source=\"ui-test-on\"/>"
                 "</group></dialog>");
    QtUserExperience& ux = start(folder.path());
    DataBinding::DataSource<float> angle("ui-test-angle", float(120.0 * std::numbers::pi / 180.0), false);
    DataBinding::DataSource<float> amount("ui-test-amount", 0.5f, false);
    DataBinding::DataSource<bool> on("ui-test-on", false, false);
    Framework::IDialog* dialog = ux.openDialog(L"Angles", 0);
    ASSERT_NE(dialog, nullptr);
    auto* widget = ux.mainWindow().findChild<QDialog*>(QStringLiteral("Angles"));
    ASSERT_NE(widget, nullptr);
    QSlider* turn = nullptr;
    QSlider* part = nullptr;
    for (QSlider* slider : widget->findChildren<QSlider*>())
        (slider->maximum() == 180 ? turn : part) = slider;
    auto* box = widget->findChild<QCheckBox*>();
    ASSERT_TRUE(turn && part && box);

    // The angle in whole degrees; a degree set writes its radians, and a
    // source's radians move the slider to the nearest degree.
    EXPECT_EQ(turn->minimum(), -180);
    EXPECT_EQ(turn->value(), 120);
    EXPECT_EQ(part->value(), 50);
    turn->setValue(170);
    EXPECT_NEAR(angle.getValue(), 170.0 * std::numbers::pi / 180.0, 1e-6);
    angle.setValue(float(-std::numbers::pi / 2), nullptr);
    EXPECT_EQ(turn->value(), -90);
    EXPECT_FLOAT_EQ(amount.getValue(), 0.5f) << "the other slider keeps its value";

    // Each name beside its slider, one row each; the second cell of the
    // outer group to the right of the first, at its top.
    widget->show();
    widget->layout()->activate();
    QLabel* firstName = nullptr;
    for (QLabel* label : widget->findChildren<QLabel*>())
        if (label->text() == ItemText("MenuEdit|Undo")) firstName = label;
    ASSERT_NE(firstName, nullptr);
    const auto in = [&](QWidget* w) { return QRect(w->mapTo(widget, QPoint(0, 0)), w->size()); };
    EXPECT_LT(in(firstName).right(), in(turn).left());
    EXPECT_LT(std::abs(in(firstName).center().y() - in(turn).center().y()), in(turn).height());
    EXPECT_GT(in(part).top(), in(turn).bottom() - 1) << "the second slider in the next row";
    EXPECT_GT(in(box).left(), in(turn).right()) << "the checkbox in the outer group's second column";
    EXPECT_LT(in(box).top(), in(part).top()) << "at the top of its place";
    widget->hide();
    dialog->release();
}

// A slider in degrees whose declared source gives its ends shows and
// stores what the same slider with those ends in its file does: the same
// ends and position, the same radians from a move, the same position held
// to its ends from radians beyond them.
TEST_F(GroupControls, AnAngleSliderWithDeclaredEndsMovesAsOneWithItsOwn) {
    const ui_test::DeclaredEnds declared;
    ScratchFolder folder;
    folder.write("Dialogs/Slopes.xml",
                 "<dialog name=\"Slopes\" unattended=\"cancel\">"
                 "<slider text=\"MenuEdit|Undo\" source=\"ui-test-slope\" min=\"-89\" "
                 "max=\"89\" degrees=\"true\"/>"
                 "<slider text=\"MenuEdit|Redo\" source=\"declared-slope\" degrees=\"true\"/>"
                 "</dialog>");
    QtUserExperience& ux = start(folder.path());
    const float start = float(30.0 * std::numbers::pi / 180.0);
    DataBinding::DataSource<float> written("ui-test-slope", start, false);
    DataBinding::DataSource<float> given("declared-slope", start, false);
    Framework::IDialog* dialog = ux.openDialog(L"Slopes", 0);
    ASSERT_NE(dialog, nullptr);
    auto* widget = ux.mainWindow().findChild<QDialog*>(QStringLiteral("Slopes"));
    ASSERT_NE(widget, nullptr);
    auto* own = widget->findChild<QSlider*>(QStringLiteral("ui-test-slope"));
    auto* declaredOne = widget->findChild<QSlider*>(QStringLiteral("declared-slope"));
    ASSERT_TRUE(own && declaredOne);
    const auto same = [&](int position) {
        EXPECT_EQ(own->value(), position);
        EXPECT_EQ(declaredOne->value(), position);
        EXPECT_EQ(written.getValue(), given.getValue());
    };
    EXPECT_EQ(own->minimum(), -89);
    EXPECT_EQ(own->maximum(), 89);
    EXPECT_EQ(declaredOne->minimum(), own->minimum());
    EXPECT_EQ(declaredOne->maximum(), own->maximum());
    EXPECT_EQ(declaredOne->singleStep(), own->singleStep());
    same(30);
    for (const int position : {-89, -45, 0, 17, 89}) {
        SCOPED_TRACE(position);
        own->setValue(position);
        declaredOne->setValue(position);
        same(position);
        EXPECT_NEAR(given.getValue(), position * std::numbers::pi / 180.0, 1e-6);
    }
    for (const double degrees : {100.0, -120.5, 44.6}) {
        SCOPED_TRACE(degrees);
        const float radians = float(degrees * std::numbers::pi / 180.0);
        written.setValue(radians, nullptr);
        given.setValue(radians, nullptr);
        same(std::clamp(int(std::lround(degrees)), -89, 89));
    }
    dialog->release();
}

TEST_F(GroupControls, GroupsAndAngleSlidersAreCheckedWhenRead) {
    ScratchFolder folder;
    const struct {
        const char* text;
        bool good;
    } cases[] = {
        {"<dialog name=\"D\"><group><checkbox text=\"A|b\"/></group></dialog>", true},
        {"<dialog name=\"D\"><group columns=\"8\"><checkbox text=\"A|b\"/></group></dialog>", true},
        {"<dialog name=\"D\"><group/></dialog>", false},
        {"<dialog name=\"D\"><group columns=\"0\"><checkbox text=\"A|b\"/></group></dialog>",
         false},
        {"<dialog name=\"D\"><group columns=\"9\"><checkbox text=\"A|b\"/></group></dialog>",
         false},
        {"<dialog name=\"D\"><group><group><unknown/></group></group></dialog>", false},
        {"<dialog name=\"D\"><slider source=\"s\" degrees=\"true\" min=\"-180\" "
         "max=\"180\"/></dialog>",
         true},
        {"<dialog name=\"D\"><slider source=\"s\" degrees=\"true\" fixed=\"true\" min=\"0\" "
         "max=\"9\"/></dialog>",
         false},
        {"<dialog name=\"D\"><slider source=\"s\" degrees=\"maybe\" min=\"0\" max=\"9\"/></dialog>",
         false},
    };
    for (const auto& c : cases) {
        std::string error;
        const std::string path = folder.write("case.xml", c.text);
        const auto read = ReadDialogLayout(path, error);
        EXPECT_EQ(bool(read), c.good) << c.text << ": " << error;
        if (!c.good) EXPECT_NE(error.find("case.xml"), std::string::npos) << error;
    }
    // A group's controls are read in order, nested ones too.
    std::string error;
    const auto read = ReadDialogLayout(
        folder.write("nested.xml",
                     "<dialog name=\"D\"><group columns=\"2\"><label text=\"A|b\"/>"
                     "<group><slider source=\"s\" degrees=\"true\" min=\"-90\" max=\"90\"/></group>"
                     "</group></dialog>"),
        error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->controls.size(), 1u);
    const ControlLayout& outer = read->controls[0];
    EXPECT_EQ(outer.kind, ControlLayout::Kind::Group);
    EXPECT_EQ(outer.columns, 2);
    ASSERT_EQ(outer.children.size(), 2u);
    EXPECT_EQ(outer.children[0].kind, ControlLayout::Kind::Label);
    ASSERT_EQ(outer.children[1].children.size(), 1u);
    EXPECT_TRUE(outer.children[1].children[0].degrees);
}

} // namespace
