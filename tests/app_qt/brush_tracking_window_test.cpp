// Preferences > Brush Tracking in the program on screen: the dialog shows
// the four value sliders and the scope box; a moved slider applies at once,
// OK keeps the values and stores them for the next start, Cancel restores
// what was there before.
#include "window_fixture.h"

#include "brush/engine/brush_dynamics.h"
#include "brush/engine/engine_context.h"
#include "brushparams/brush_calibration.h"
#include "brushparams/brush_tracking.h"
#include "platform/classic/memory.h"
#include "prefs/settings_store.h"

#include <QCheckBox>
#include <QDialog>
#include <QDockWidget>
#include <QPushButton>
#include <QSlider>

#include <cstring>

namespace brush_tracking_window_test {
namespace {

using window_test::WindowTest;
namespace bt = Zantiq::Orvella::BrushTracking;

class BrushTrackingWindow : public WindowTest {
protected:
    // Moves the velocity power slider to the value (in hundredths), notes
    // the live velocity power and answers.
    void AnswerWith(int vpowerHundredths, bool ok) {
        WhenDialogShows([this, vpowerHundredths, ok](QDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), QStringLiteral("Brush Tracking"));
            const QList<QSlider*> sliders = dialog.findChildren<QSlider*>();
            EXPECT_EQ(dialog.findChildren<QCheckBox*>().size(), 1);
            if (sliders.size() != 4) {
                ADD_FAILURE() << sliders.size() << " sliders";
                dialog.reject();
                return;
            }
            sliders[1]->setValue(vpowerHundredths);
            liveVPower = glbDynamics.vpower;
            if (ok)
                dialog.accept();
            else
                dialog.reject();
        });
    }
    std::optional<bt::TrackingValues> Stored() {
        Handle h = OrvellaSettings::GetByOstAndId(bt::kRecordType, bt::kRecordId);
        if (!h) return std::nullopt;
        bt::TrackingValues v;
        const bool read = bt::decode_record(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)), v);
        DisposeHandle(h);
        if (!read) return std::nullopt;
        return v;
    }
    int32_t liveVPower = 0;
};

TEST_F(BrushTrackingWindow, ASliderAppliesLiveOkStoresAndCancelRestores) {
    // Started without a record: the defaults are in force.
    const bt::TrackingValues before = bt::global_values();
    EXPECT_EQ(before, bt::TrackingValues{});

    int shown = dialogsShown;
    AnswerWith(300, false);
    Menu("MenuPreferences|Brush_Tracking");
    ASSERT_EQ(dialogsShown, shown + 1);
    EXPECT_EQ(liveVPower, 3 * 65536);
    EXPECT_EQ(bt::global_values(), before);
    EXPECT_FALSE(Stored());

    shown = dialogsShown;
    AnswerWith(250, true);
    Menu("MenuPreferences|Brush_Tracking");
    ASSERT_EQ(dialogsShown, shown + 1);
    EXPECT_EQ(glbDynamics.vpower, bt::to_fixed(2.5));
    const auto stored = Stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, bt::global_values());
    EXPECT_EQ(stored->vscale, before.vscale);
}

TEST_F(BrushTrackingWindow, TheCalibrationPanelShowsTheVariantAndItsButtonTracksIt) {
    QDockWidget* panel = window().palette("BrushCalibration");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isHidden());
    Menu("Panel|BrushTracking");
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->findChildren<QSlider*>().size(), 4);

    glbOrvella.bdef.use_brush_tracking = 0;
    brush_calibration_ui().Update();
    const bt::TrackingValues globals = bt::global_values();
    QPushButton* button = panel->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    const int shown = dialogsShown;
    bool variantScope = false;
    WhenDialogShows([&variantScope](QDialog& dialog) {
        const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
        variantScope = boxes.size() == 1 && boxes[0]->isChecked();
        const QList<QSlider*> sliders = dialog.findChildren<QSlider*>();
        if (sliders.size() == 4) sliders[1]->setValue(200);
        dialog.accept();
    });
    button->click();
    ASSERT_EQ(dialogsShown, shown + 1);
    EXPECT_TRUE(variantScope);
    // The variant took the values and the panel shows them; no record.
    EXPECT_EQ(glbOrvella.bdef.use_brush_tracking, 1);
    EXPECT_FLOAT_EQ(glbOrvella.bdef.brush_tracking_vpower, 2.0f);
    EXPECT_TRUE(brush_calibration_ui().use.getValue());
    EXPECT_FLOAT_EQ(brush_calibration_ui().vp.getValue(), 2.0f);
    EXPECT_EQ(bt::global_values(), globals);
    EXPECT_FALSE(Stored());
}

} // namespace
} // namespace brush_tracking_window_test
