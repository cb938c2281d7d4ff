// Effects > Surface Control > Quick Warp in the started program: its dialog
// is a few hundred pixels tall, one row a shape (the choice, its power and
// its angle factor beside it), with no scrolling; choosing a shape there
// enables that shape's values, and Cancel closes it.
#include "window_fixture.h"

#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>

namespace {

using QuickWarpWindow = window_test::WindowTest;

TEST_F(QuickWarpWindow, TheDialogIsOneRowAShapeAndAFewHundredPixelsTall) {
    NewDocumentInView(200, 150);
    bool looked = false;
    WhenDialogShows([&](QDialog& dialog) {
        looked = true;
        EXPECT_EQ(dialog.objectName(), QStringLiteral("FX QuickWarp Dialog"));
        EXPECT_LE(dialog.height(), 420) << "a few hundred pixels";
        EXPECT_LE(dialog.width(), 1000);
        EXPECT_EQ(dialog.findChild<QScrollArea*>(), nullptr) << "nothing to scroll";
        const QList<QRadioButton*> shapes = dialog.findChildren<QRadioButton*>();
        EXPECT_EQ(shapes.size(), 5);
        for (QRadioButton* shape : shapes) {
            SCOPED_TRACE(shape->text().toStdString());
            // Its sliders and fields in its row.
            const QList<QSlider*> sliders = shape->parentWidget()->findChildren<QSlider*>();
            EXPECT_EQ(sliders.size(), 2);
            EXPECT_EQ(shape->parentWidget()->findChildren<QLineEdit*>().size(), 2);
            for (QSlider* slider : sliders)
                EXPECT_LT(std::abs(slider->mapTo(&dialog, slider->rect().center()).y() -
                                   shape->mapTo(&dialog, shape->rect().center()).y()),
                          shape->height());
        }
        // Choosing the swirl enables its angle factor and not the sphere's.
        if (shapes.size() == 5) {
            QRadioButton* swirl = shapes[3];
            EXPECT_EQ(swirl->text(), QStringLiteral("Swirl"));
            swirl->click();
            EXPECT_TRUE(swirl->parentWidget()->findChildren<QSlider*>().value(1)->isEnabled());
            EXPECT_FALSE(shapes[0]->parentWidget()->findChildren<QSlider*>().value(1)->isEnabled());
        }
        dialog.reject();
    });
    Menu("MenuSurfaceControl|Quick_Warp");
    screen_check::Settle();
    EXPECT_TRUE(looked);
}

} // namespace
