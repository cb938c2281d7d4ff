// The dab and stroke types palette in the started program: Window > General
// shows it; its dab type popup shows the entries the variant cannot take as
// disabled, and a dab type picked there changes the variant, is recorded and
// moves the method popups along.
#include "window_fixture.h"

#include "brush/engine/engine_context.h"
#include "brushparams/brush_interface_reset.h"
#include "script/session.h"
#include "support/session_text.h"

#include <QComboBox>
#include <QListView>
#include <QSlider>
#include <QDockWidget>
#include <QStandardItemModel>

#include "support/current_brush.h"
#include <vector>

namespace {

using window_test::WindowTest;

class DabTypesWindow : public WindowTest {
protected:
    QComboBox* Popup(const char* source) {
        QDockWidget* dock = window().palette("DabTypes");
        return dock ? dock->findChild<QComboBox*>(QString::fromLatin1(source)) : nullptr;
    }
    static bool Pickable(QComboBox* box, int row) {
        auto* model = qobject_cast<QStandardItemModel*>(box->model());
        return model && model->item(row) && model->item(row)->isEnabled();
    }
};

TEST_F(DabTypesWindow, ADabTypePickedInThePaletteChangesTheVariant) {
    QDockWidget* dock = window().palette("DabTypes");
    ASSERT_NE(dock, nullptr);
    if (dock->isHidden()) Menu("Panel|General");
    ASSERT_FALSE(dock->isHidden());

    active_brush().bdef.dab_type = 0;
    active_brush().bdef.stroke_type = 1; // multi
    reset_interface();
    QComboBox* dabs = Popup("brush-dab-types");
    QComboBox* methods = Popup("brush-methods");
    QComboBox* subMethods = Popup("brush-submethods");
    ASSERT_TRUE(dabs && methods && subMethods);
    ASSERT_EQ(dabs->count(), 53);
    EXPECT_EQ(dabs->currentIndex(), 0);
    EXPECT_FALSE(Pickable(dabs, 5)) << "an unused value";
    // The unused values keep their rows (a row is the stored type) but are
    // not shown; disabled used ones are.
    auto* rows = qobject_cast<QListView*>(dabs->view());
    ASSERT_NE(rows, nullptr);
    for (int unused : {5, 7, 12, 17, 19, 25, 31, 35, 39, 43, 47, 51}) {
        EXPECT_TRUE(rows->isRowHidden(unused)) << unused;
        EXPECT_TRUE(dabs->itemText(unused).isEmpty()) << unused;
    }
    EXPECT_FALSE(rows->isRowHidden(13)) << "disabled for this stroke, but shown";
    EXPECT_FALSE(rows->isRowHidden(6));
    EXPECT_FALSE(Pickable(dabs, 13)) << "a multi stroke takes no airbrush";
    EXPECT_TRUE(Pickable(dabs, 6));

    active_brush().bdef.stroke_type = 0;
    reset_interface();
    ASSERT_TRUE(Pickable(dabs, 26));
    std::vector<unsigned char> recorded;
    {
        orvella_test::RecordingChannel channel;
        dabs->activated(26); // the user picks watercolour camel hair
        recorded = channel.bytes();
    }
    EXPECT_EQ(active_brush().bdef.dab_type, 26);
    EXPECT_EQ(active_brush().bdef.pen_type, 22);
    // First a short parameter change of the dab type (57): token 6, its number.
    ASSERT_GE(recorded.size(), 12u);
    EXPECT_EQ(recorded[1], 6);
    EXPECT_EQ(recorded[2] << 8 | recorded[3], encode_parameter_number(57));
    EXPECT_EQ(dabs->currentIndex(), 26);
    EXPECT_EQ(methods->currentIndex(), 5);
    EXPECT_EQ(subMethods->count(), 9);
    EXPECT_EQ(subMethods->currentIndex(), 0);
    EXPECT_FALSE(Pickable(subMethods, 2));
    EXPECT_FALSE(Pickable(methods, 1));
}

// Each method category gives the brush's bar its sections; none shows a
// control twice (the plug-in, eraser and cloner methods showed Random Size
// from their own section and from the section every brush has).
TEST_F(DabTypesWindow, EveryMethodShowsEachControlOfTheBrushBarOnce) {
    QDockWidget* dock = window().palette("DabTypes");
    ASSERT_NE(dock, nullptr);
    if (dock->isHidden()) Menu("Panel|General");
    QDockWidget* bar = window().palette("BrushToolBar");
    ASSERT_NE(bar, nullptr);
    active_brush().bdef.dab_type = 0;
    active_brush().bdef.stroke_type = 0;
    reset_interface();
    QComboBox* methods = Popup("brush-methods");
    ASSERT_NE(methods, nullptr);
    int picked = 0;
    for (int category = 0; category < methods->count(); ++category) {
        if (!Pickable(methods, category)) continue;
        methods->activated(category);
        ++picked;
        window_test::WindowTest::TurnLoop();
        QStringList shown;
        for (QSlider* slider : bar->findChildren<QSlider*>())
            if (slider->isVisibleTo(bar) && !slider->toolTip().isEmpty()) shown << slider->toolTip();
        EXPECT_EQ(shown.count(QStringLiteral("Random Size")), 1) << methods->itemText(category).toStdString();
        EXPECT_EQ(shown.removeDuplicates(), 0) << methods->itemText(category).toStdString() << ": "
                                               << shown.join(QStringLiteral(", ")).toStdString();
    }
    EXPECT_GE(picked, 8) << "the categories up to the plug-ins";
}

} // namespace
