// Shapes > Set Duplicate Transform and Shapes > Average Points in the
// program on screen: the dialog opens at 100, 100, 1, 1, 0, 0; the offset and
// turn typed in move and turn the next copy Duplicate makes; Average Points
// asks which axes and moves the selected anchors onto one line.
#include "layerops/reference_layers.h"
#include "picture/undo.h"
#include "shapes/point_selection.h"
#include "shapes/shape_walk.h"

#include "shapes_on_screen_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <vector>

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace shape_dialogs_window_test {

using namespace Zantiq::Orvella;
using shapes_on_screen::ShapesOnScreen;

Shapes::control_point* Points(Picture::shape* s) { return reinterpret_cast<Shapes::control_point*>(*s->points); }

TEST_F(ShapesOnScreen, TheDuplicateTransformAndAverageDialogsDriveTheirCommands) {
    // The program's duplicate transform is put back when the test ends.
    struct Keep {
        Picture::ref_trans saved = LayerOps::duplicate_transform();
        ~Keep() { LayerOps::duplicate_transform() = saved; }
    } keep;
    NewDocumentInView(300, 240);
    Picture::canvas* doc = document;
    ASSERT_EQ(PlayLines("rect.txt", "make_shape type 101 top 20 left 20 bottom 60 right 80 flags 0\n"), "");
    ASSERT_EQ(Layers(doc).size(), 1u);
    auto* s = dynamic_cast<Picture::shape*>(Layers(doc)[0]);
    ASSERT_NE(s, nullptr);
    SelectOnly(doc, s);

    // Offsets 40 across and 10 down, a half turn.
    QStringList opened;
    WhenDialogShows([&opened](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("Set Duplicate Transformation"));
        const QList<QLineEdit*> fields = dialog.findChildren<QLineEdit*>();
        if (fields.size() != 6) {
            ADD_FAILURE() << "the dialog has " << fields.size() << " lines";
            dialog.reject();
            return;
        }
        for (QLineEdit* field : fields) opened.append(field->text());
        const QString typed[] = {QStringLiteral("40"), QStringLiteral("10"), QString(),
                                 QString(),            QStringLiteral("180"), QString()};
        for (int i = 0; i < 6; ++i) {
            if (typed[i].isEmpty()) continue;
            fields[i]->setText(typed[i]);
            Q_EMIT fields[i]->editingFinished();
        }
        dialog.accept();
    });
    ASSERT_TRUE(enabled("MenuShapes|Set_Duplicate_Transform"));
    Menu("MenuShapes|Set_Duplicate_Transform");
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("100.00"), QStringLiteral("100.00"), QStringLiteral("1.00"),
                                   QStringLiteral("1.00"), QStringLiteral("0.00"), QStringLiteral("0.00")}));

    // The copy lies 40 right and 10 down of its source, turned half round
    // about its centre: its first anchor where the source's opposite corner
    // was, moved by the offset.
    const Utility::CFixedPoint2 first = Points(s)[0].point, opposite = Points(s)[2].point;
    Menu("MenuShapes|Duplicate");
    ASSERT_EQ(Layers(doc).size(), 2u);
    auto* copy = dynamic_cast<Picture::shape*>(Layers(doc)[1]);
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(Points(copy)[0].point.x, opposite.x + 40 * 65536, 4);
    EXPECT_NEAR(Points(copy)[0].point.y, opposite.y + 10 * 65536, 4);
    EXPECT_NEAR(Points(copy)[2].point.x, first.x + 40 * 65536, 4);
    EXPECT_EQ(screen_check::CanvasMismatch(doc), "");

    // Two anchors of the copy selected: Average Points asks for the axes;
    // "vertical" puts them on one horizontal line and leaves their x.
    Points(copy)[0].flags |= Shapes::kPointSelected;
    Points(copy)[1].flags |= Shapes::kPointSelected;
    Points(copy)[1].point.y += 6 * 65536;
    Points(copy)[copy->point_count] = Points(copy)[0];
    const int32_t x0 = Points(copy)[0].point.x, x1 = Points(copy)[1].point.x;
    const int32_t middle = (Points(copy)[0].point.y + Points(copy)[1].point.y) / 2;
    WhenDialogShows([](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("Average Points"));
        QRadioButton* vertical = nullptr;
        for (QRadioButton* b : dialog.findChildren<QRadioButton*>())
            if (b->text().startsWith(QStringLiteral("Vertical"))) vertical = b;
        if (vertical == nullptr) {
            ADD_FAILURE() << "no vertical choice";
            dialog.reject();
            return;
        }
        vertical->click();
        dialog.accept();
    });
    const int undos = countqueue(doc->get_undo_stack());
    ASSERT_TRUE(enabled("MenuShapes|Average_Points"));
    Menu("MenuShapes|Average_Points");
    EXPECT_EQ(Points(copy)[0].point.y, middle);
    EXPECT_EQ(Points(copy)[1].point.y, middle);
    EXPECT_EQ(Points(copy)[0].point.x, x0);
    EXPECT_EQ(Points(copy)[1].point.x, x1);
    EXPECT_EQ(countqueue(doc->get_undo_stack()), undos + 1);

    // Cancelled, Average Points moves nothing.
    Points(copy)[1].point.y += 6 * 65536;
    WhenDialogShows([](QDialog& dialog) { dialog.reject(); });
    Menu("MenuShapes|Average_Points");
    EXPECT_EQ(Points(copy)[1].point.y, middle + 6 * 65536);
    EXPECT_EQ(countqueue(doc->get_undo_stack()), undos + 1);
}

} // namespace shape_dialogs_window_test
