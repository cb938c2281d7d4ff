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
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

#include "support/current_brush.h"
#include <cstring>

namespace Brush = Zantiq::Orvella::Brush;

namespace brush_tracking_window_test {
namespace {

using window_test::WindowTest;
namespace bt = Zantiq::Orvella::BrushParams::BrushTracking;

// Each test starts from stored tracking records: a launch of its own.
class BrushTrackingWindow : public window_test::OwnStartWindowTest {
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
            liveVPower = Brush::glbDynamics.vpower;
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
    EXPECT_EQ(Brush::glbDynamics.vpower, bt::to_fixed(2.5));
    const auto stored = Stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, bt::global_values());
    EXPECT_EQ(stored->vscale, before.vscale);
}

// A press, three moves (1, 1 and 4 pixels a tick) and a release on the
// dialog's scratch pad: each counted move leaves a dab, and the stroke's
// speed sets the velocity sliders at once.
TEST_F(BrushTrackingWindow, AStrokeOnTheScratchPadSetsTheValuesItMeasures) {
    const bt::TrackingValues before = bt::global_values();
    bool drawn = false;
    WhenDialogShows([&drawn](QDialog& dialog) {
        auto* pad = dialog.findChild<QWidget*>(QStringLiteral("scratch-pad"));
        if (pad == nullptr) {
            ADD_FAILURE() << "no scratch pad";
            dialog.reject();
            return;
        }
        const auto send = [pad](QEvent::Type type, double x, quint64 ms) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            const QPointF at(20.0 + x, 40.0);
            QMouseEvent event(type, at, pad->mapToGlobal(at), button, held, Qt::NoModifier);
            event.setTimestamp(ms);
            QCoreApplication::sendEvent(pad, &event);
        };
        // 50 ms apart: three ticks between samples.
        send(QEvent::MouseButtonPress, 0, 1000);
        send(QEvent::MouseMove, 3, 1050);
        send(QEvent::MouseMove, 6, 1100);
        send(QEvent::MouseMove, 18, 1150);
        send(QEvent::MouseButtonRelease, 18, 1200);
        const QImage shown = pad->grab().toImage();
        drawn = shown.pixelColor(20 + 18, 40) != QColor(Qt::white) && shown.pixelColor(200, 100) == QColor(Qt::white);
        dialog.accept();
    });
    Menu("MenuPreferences|Brush_Tracking");
    EXPECT_TRUE(drawn) << "the pad shows the stroke's dabs";
    // The highest speed was 4 pixels a tick, the average 2: scale 4, power 1.
    const bt::TrackingValues after = bt::global_values();
    EXPECT_EQ(after.vscale, bt::to_fixed(4.0));
    EXPECT_EQ(after.vpower, bt::to_fixed(1.0));
    // A mouse presses evenly: the pressure values stay.
    EXPECT_EQ(after.pscale, before.pscale);
    EXPECT_EQ(after.ppower, before.ppower);
}

// A stroke whose moves lie far apart shows on the pad as one line: the
// pad is painted between the points the moves reached, not only at them.
TEST_F(BrushTrackingWindow, AStrokeOnTheScratchPadShowsAsOneLine) {
    std::string gaps = "not drawn";
    WhenDialogShows([&gaps](QDialog& dialog) {
        auto* pad = dialog.findChild<QWidget*>(QStringLiteral("scratch-pad"));
        if (pad == nullptr) {
            ADD_FAILURE() << "no scratch pad";
            dialog.reject();
            return;
        }
        const auto send = [pad](QEvent::Type type, double x, quint64 ms) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            const QPointF at(20.0 + x, 40.0 + x / 4);
            QMouseEvent event(type, at, pad->mapToGlobal(at), button, held, Qt::NoModifier);
            event.setTimestamp(ms);
            QCoreApplication::sendEvent(pad, &event);
        };
        send(QEvent::MouseButtonPress, 0, 1000);
        for (int i = 1; i <= 6; ++i) send(QEvent::MouseMove, 30.0 * i, quint64(1000 + 50 * i));
        send(QEvent::MouseButtonRelease, 180, 1350);
        const QImage shown = pad->grab().toImage();
        gaps.clear();
        // From the first move on: the press itself leaves no dab.
        for (int x = 30; x <= 180; x += 5) {
            const QPoint at(int(20 + x), int(40 + x / 4.0));
            if (shown.pixelColor(at) == QColor(Qt::white)) gaps += std::to_string(x) + " ";
        }
        dialog.accept();
    });
    Menu("MenuPreferences|Brush_Tracking");
    EXPECT_EQ(gaps, "") << "the line is white at these points along it";
}

TEST_F(BrushTrackingWindow, TheCalibrationPanelShowsTheVariantAndItsButtonTracksIt) {
    QDockWidget* panel = window().palette("BrushCalibration");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isHidden());
    Menu("Panel|BrushTracking");
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->findChildren<QSlider*>().size(), 4);

    active_brush().bdef.use_brush_tracking = 0;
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
    EXPECT_EQ(active_brush().bdef.use_brush_tracking, 1);
    EXPECT_FLOAT_EQ(active_brush().bdef.brush_tracking_vpower, 2.0f);
    EXPECT_TRUE(brush_calibration_ui().use.getValue());
    EXPECT_FLOAT_EQ(brush_calibration_ui().vp.getValue(), 2.0f);
    EXPECT_EQ(bt::global_values(), globals);
    EXPECT_FALSE(Stored());
}

} // namespace
} // namespace brush_tracking_window_test
