// Shapes > Set Shape Attributes in the started program with its window: with
// shapes selected the window opens beside the document in selection mode, a
// person's changes show on the shapes at once, OK keeps them and records one
// line, Cancel takes them back; with no shape selected it edits the defaults
// new shapes get.
#include "window_fixture.h"

#include "document/pointer_entry.h"
#include "script/recording.h"
#include "shapes/shape_attributes.h"
#include "shapes/shape_attributes_dialog.h"
#include "shapes/shape_defaults.h"

#include <QCheckBox>
#include <QDialog>
#include <QRadioButton>
#include <QSlider>

#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace {

using window_test::WindowTest;
using Zantiq::Orvella::Shapes::ShapeAttributesDialog;

class ShapeAttributesWindow : public WindowTest {
protected:
    Picture::shape* AddShape(uint32_t fill) {
        auto* s = new Picture::shape;
        s->kind = Picture::kCruiserShape;
        s->flags = Picture::kCruiserHasFill;
        s->fill_color = fill;
        s->stroke_width = 2 << 16;
        s->fill_opacity = -1;
        s->stroke_opacity = -1;
        s->name.FromUTF8("Shape");
        append_cruiser(&document->children, s);
        return s;
    }
    QDialog* Open() {
        Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Attended);
        Menu("MenuShapes|Set_Shape_Attributes");
        EXPECT_NE(ShapeAttributesDialog::Current(), nullptr) << "the window stays open";
        for (QDialog* dialog : window().findChildren<QDialog*>())
            if (dialog->isVisible() && dialog->objectName() == QStringLiteral("Shape Attributes")) return dialog;
        ADD_FAILURE() << "no Shape Attributes window";
        return nullptr;
    }
    static void Closed() {
        for (int turn = 0; turn < 10000 && ShapeAttributesDialog::Current() != nullptr; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(ShapeAttributesDialog::Current(), nullptr);
    }
    static QSlider* WidthSlider(QDialog& dialog) {
        const QList<QSlider*> sliders = dialog.findChildren<QSlider*>();
        return sliders.isEmpty() ? nullptr : sliders[0];
    }
    static QCheckBox* Box(QDialog& dialog, const QString& text) {
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
            if (box->text() == text) return box;
        return nullptr;
    }
    static QRadioButton* Radio(QDialog& dialog, const QString& text, int nth = 0) {
        for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
            if (radio->text() == text && nth-- == 0) return radio;
        return nullptr;
    }
};

TEST_F(ShapeAttributesWindow, SelectionModeOkKeepsCancelRestoresAndDefaultsModeEditsNewShapes) {
    Picture::shape* first = AddShape(0x112233);
    Picture::shape* second = AddShape(0x445566);
    first->selected = second->selected = true;
    document->selected_cruiser = first;
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_TRUE(script_recording().full_recording);

    // Selection mode: the stroke switch and a 10-pixel width show on both
    // shapes while the window is open; OK keeps them.
    QDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    QCheckBox* stroke = Box(*dialog, QStringLiteral("Stroke"));
    ASSERT_NE(stroke, nullptr);
    EXPECT_FALSE(stroke->isChecked());
    stroke->click();
    QSlider* width = WidthSlider(*dialog);
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->value(), 200) << "2.0 pixels";
    width->setValue(1000);
    QRadioButton* roundJoin = Radio(*dialog, QStringLiteral("Round"), 1);
    ASSERT_NE(roundJoin, nullptr);
    roundJoin->click();
    for (Picture::shape* s : {first, second}) {
        EXPECT_NE(s->flags & Picture::kCruiserHasStroke, 0u);
        EXPECT_EQ(s->stroke_width, 10 << 16);
        EXPECT_EQ(s->cap_join >> 4, 1);
    }
    dialog->accept();
    Closed();
    EXPECT_EQ(first->stroke_width, 10 << 16);
    EXPECT_EQ(second->cap_join >> 4, 1);

    // Opened again, changed and cancelled: both shapes are as OK left them.
    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    WidthSlider(*dialog)->setValue(300);
    Box(*dialog, QStringLiteral("Fill"))->click();
    EXPECT_EQ(second->stroke_width, 3 << 16);
    EXPECT_EQ(second->flags & Picture::kCruiserHasFill, 0u);
    dialog->reject();
    Closed();
    for (Picture::shape* s : {first, second}) {
        EXPECT_EQ(s->stroke_width, 10 << 16);
        EXPECT_NE(s->flags & Picture::kCruiserHasFill, 0u);
        EXPECT_EQ(s->cap_join >> 4, 1) << "the join comes back too";
    }

    // No shape current: the defaults of new shapes, no shape touched.
    first->selected = second->selected = false;
    document->selected_cruiser = nullptr;
    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    WidthSlider(*dialog)->setValue(650);
    EXPECT_EQ(first->stroke_width, 10 << 16);
    dialog->accept();
    Closed();
    EXPECT_EQ(Shapes::shape_defaults().stroke_width, (13 << 16) / 2);

    // Nobody answers the dialogs from here on (the recording's name).
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Automatic);
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_FALSE(script_recording().full_recording);
    const std::string text = ExportRecording("shapes.txt");
    EXPECT_NE(text.find("set_shape_attr recordlist 1 0 1 0 0 1 0 0 0 0 0 0 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("set_def_shape_attr2 s_width  6.5"), std::string::npos) << text;
}

} // namespace
