// The well palette in the started program: Window > Well shows it; its
// resaturation and dryout sliders change the variant, the alpha wells switch
// follows whether the variant can use it, and the presets fill its list.
#include "window_fixture.h"

#include "brush/engine/engine_context.h"
#include "brushparams/brush_interface_reset.h"

#include "support/current_brush.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QSlider>

namespace {

using window_test::WindowTest;

// Shared with the other brush settings windows (one launch for the suite).
using WellWindow = window_test::WindowTest;

TEST_F(WellWindow, ThePaletteChangesTheWellOfTheVariant) {
    QDockWidget* dock = window().palette("Well");
    ASSERT_NE(dock, nullptr);
    if (dock->isHidden()) Menu("Panel|Well");
    ASSERT_FALSE(dock->isHidden());

    active_brush().bdef.dab_type = 0;
    active_brush().bdef.pen_type = 7; // grain threshold overwrite: no alpha wells
    reset_interface();
    auto* alpha = dock->findChild<QCheckBox*>(QStringLiteral("use_alpha_wells"));
    auto* presets = dock->findChild<QComboBox*>(QStringLiteral("well-settings-preset"));
    const QList<QSlider*> sliders = dock->findChildren<QSlider*>();
    ASSERT_TRUE(alpha && presets);
    ASSERT_EQ(sliders.size(), 3); // resaturation, bleed, dryout
    EXPECT_FALSE(alpha->isEnabled());
    EXPECT_GE(presets->count(), 2);

    sliders[0]->setValue(40);
    EXPECT_NEAR(active_brush().bdef.resat, 0.4f, 1e-4f);
    sliders[2]->setValue(46); // 4.6: a dry-out distance of e^4.6
    EXPECT_EQ(active_brush().bdef.tapering_resat, 1);
    EXPECT_NEAR(active_brush().bdef.resat_taper_dist, 99.48f, 0.01f);
    sliders[2]->setValue(100); // 10.0: no dryout, the distance kept
    EXPECT_EQ(active_brush().bdef.tapering_resat, 0);
    EXPECT_NEAR(active_brush().bdef.resat_taper_dist, 99.48f, 0.01f);

    active_brush().bdef.pen_type = 2;
    reset_interface();
    EXPECT_TRUE(alpha->isEnabled());
    alpha->setChecked(!alpha->isChecked());
    EXPECT_EQ(active_brush().bdef.use_alpha_wells != 0, alpha->isChecked());
}

} // namespace
