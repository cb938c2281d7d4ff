// The water brush settings palette in the started program: the Window menu
// shows it; its wind direction slider turns the brush's wind, records it and
// shows the angle in degrees; its wetness slider sets the brush's wetness,
// and its fraction sliders show and set hundredths.
#include "window_fixture.h"

#include "brush/engine/engine_context.h"
#include "brushpanels/water_controls.h"
#include "commands/update_dispatch.h"

#include "support/current_brush.h"
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QSlider>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace {

using WaterBrushSettingsWindow = window_test::WindowTest;

QSlider* SliderOf(QWidget* in, const QString& tip) {
    for (QSlider* s : in->findChildren<QSlider*>())
        if (s->toolTip() == tip) return s;
    return nullptr;
}

TEST_F(WaterBrushSettingsWindow, TheWindowMenuShowsItAndItsSlidersSetTheBrush) {
    QDockWidget* palette = window().palette("WaterBrushSettings");
    ASSERT_NE(palette, nullptr);
    const bool hidden = palette->isHidden();
    Menu("Panel|WaterBrushSettings");
    EXPECT_NE(palette->isHidden(), hidden);
    if (palette->isHidden()) Menu("Panel|WaterBrushSettings");
    ASSERT_FALSE(palette->isHidden());

    const BrushDef::BrushDefinition saved = active_brush().bdef;
    QSlider* wind = SliderOf(palette, QStringLiteral("Wind Direction"));
    ASSERT_NE(wind, nullptr);
    wind->setValue(100); // 1.00 radian
    EXPECT_NEAR(active_brush().bdef.diffuse_direction, 1.0f, 1e-6f);
    bool degrees = false;
    for (QLabel* label : palette->findChildren<QLabel*>())
        degrees = degrees || label->text().contains(QStringLiteral("57"));
    EXPECT_TRUE(degrees) << "the indicator shows the angle in degrees";

    QSlider* wetness = SliderOf(palette, QStringLiteral("Wetness"));
    ASSERT_NE(wetness, nullptr);
    wetness->setValue(400);
    EXPECT_FLOAT_EQ(active_brush().bdef.wetness, 400.0f);
    EXPECT_EQ(water_control_values().wetness, 400 * 65536);

    // A fraction shows in hundredths both ways: the brush's value on the
    // slider, the slider's step into the brush.
    QSlider* pickup = SliderOf(palette, QStringLiteral("Pickup"));
    ASSERT_NE(pickup, nullptr);
    pickup->setValue(35);
    EXPECT_NEAR(active_brush().bdef.pickup, 0.35f, 1e-4f);
    active_brush().bdef.dry_rate = 0.62f;
    update_water_globals();
    update_fixed_dispatcher(43, water_control_values().dry_rate, true);
    QSlider* dryRate = SliderOf(palette, QStringLiteral("Dry Rate"));
    ASSERT_NE(dryRate, nullptr);
    EXPECT_EQ(dryRate->value(), 62);
    active_brush().bdef = saved;
}

} // namespace
