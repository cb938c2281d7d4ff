// The brush panels in the started program. The particles palette: Window >
// Particles General shows it; its weight slider changes the variant and is
// recorded; an expression chosen in its list stores the code; each group is
// enabled only for the dab types it applies to. The hard media, impasto and
// colour variability palettes: the Window menu shows them, their sliders and
// lists change the variant and are recorded, and the controls they enable
// and the labels they show follow the choice.
#include "window_fixture.h"

#include "brush/engine/engine_context.h"
#include "brushparams/brush_interface_reset.h"
#include "script/session.h"
#include "support/session_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QSlider>

#include "support/current_brush.h"
#include <string>
#include <vector>

namespace {

using window_test::WindowTest;

class ParticlesWindow : public WindowTest {
protected:
    template <class W> W* Control(const char* source, const char* palette = "Particles") {
        QDockWidget* dock = window().palette(palette);
        if (dock == nullptr) return nullptr;
        return dock->findChild<W*>(QString::fromLatin1(source));
    }
    // Shows a palette through its Window menu item.
    QDockWidget* Show(const char* palette, const char* item) {
        QDockWidget* dock = window().palette(palette);
        if (dock == nullptr) return nullptr;
        Menu(item);
        if (dock->isHidden()) Menu(item);
        return dock->isHidden() ? nullptr : dock;
    }
    // Whether the recording holds one long (5) or short (6) change of a parameter.
    static bool Records(const std::vector<unsigned char>& bytes, short parameter) {
        const uint16_t code = encode_parameter_number(parameter);
        for (size_t i = 0; i + 4 <= bytes.size(); ++i)
            if ((bytes[i + 1] == 5 || bytes[i + 1] == 6) && (bytes[i + 2] << 8 | bytes[i + 3]) == code) return true;
        return false;
    }
};

TEST_F(ParticlesWindow, ThePaletteChangesTheVariantAndFollowsTheDabType) {
    QDockWidget* dock = window().palette("Particles");
    ASSERT_NE(dock, nullptr);
    const bool hidden = dock->isHidden();
    Menu("Panel|ParticlesGeneral");
    EXPECT_EQ(dock->isHidden(), !hidden);
    if (dock->isHidden()) Menu("Panel|ParticlesGeneral");
    ASSERT_FALSE(dock->isHidden());

    active_brush().bdef.dab_type = 36; // orbit particles
    reset_interface();
    auto* weight = Control<QSlider>("particle_weight");
    auto* orbit = Control<QSlider>("particle_orbit_gravity");
    auto* spring = Control<QSlider>("particle_spring_stiffness");
    auto* glow = Control<QCheckBox>("particle_use_glow");
    auto* wind = Control<QComboBox>("particle_wind_strength_expression");
    ASSERT_TRUE(weight && orbit && spring && glow && wind);
    EXPECT_TRUE(orbit->isEnabled());
    EXPECT_FALSE(spring->isEnabled());
    EXPECT_TRUE(glow->isEnabled());

    std::vector<unsigned char> recorded;
    {
        orvella_test::RecordingChannel channel;
        weight->setValue(40);
        recorded = channel.bytes();
    }
    EXPECT_FLOAT_EQ(active_brush().bdef.particle_weight, 0.4f);
    // One long parameter change of the weight (244): token 5, its number, 12 bytes.
    const uint16_t code = encode_parameter_number(244);
    ASSERT_GE(recorded.size(), 12u);
    EXPECT_EQ(recorded[1], 5);
    EXPECT_EQ(recorded[2] << 8 | recorded[3], code);

    ASSERT_EQ(wind->count(), 11);
    wind->setCurrentIndex(3); // Pressure
    EXPECT_EQ(active_brush().bdef.particle_wind_strength_animator, 4);

    active_brush().bdef.dab_type = 46; // watercolour spring particles
    reset_interface();
    EXPECT_FALSE(orbit->isEnabled());
    EXPECT_TRUE(spring->isEnabled());
    EXPECT_FALSE(glow->isEnabled());
    EXPECT_EQ(weight->value(), 40);
}

TEST_F(ParticlesWindow, TheMediaPalettesChangeTheVariantAndAreRecorded) {
    active_brush().bdef.dab_type = 0;    // circular: hard media applies
    active_brush().bdef.stroke_type = 0;
    active_brush().bdef.z_drawing_mask = 1;
    reset_interface();

    QDockWidget* hard = Show("HardMedia", "Panel|HardMedia");
    ASSERT_NE(hard, nullptr);
    const QList<QSlider*> squeezes = hard->findChildren<QSlider*>();
    ASSERT_EQ(squeezes.size(), 7);
    std::vector<unsigned char> recorded;
    {
        orvella_test::RecordingChannel channel;
        squeezes[0]->setValue(50); // vertical squeeze with the pen upright
        recorded = channel.bytes();
    }
    EXPECT_FLOAT_EQ(active_brush().bdef.max_y_squeeze, 0.5f);
    EXPECT_TRUE(Records(recorded, 187));
    // Choosing a variant shows each squeeze on its own slider.
    active_brush().bdef.max_y_squeeze = 0.25f;
    active_brush().bdef.min_y_squeeze = 0.75f;
    reset_interface();
    EXPECT_EQ(squeezes[0]->value(), 25);
    EXPECT_EQ(squeezes[1]->value(), 75);

    QDockWidget* impasto = Show("Impasto", "Panel|Impasto");
    ASSERT_NE(impasto, nullptr);
    auto* drawTo = Control<QComboBox>("impasto-draw-to", "Impasto");
    const QList<QCheckBox*> boxes = impasto->findChildren<QCheckBox*>();
    ASSERT_TRUE(drawTo != nullptr && boxes.size() == 2);
    EXPECT_FALSE(boxes[0]->isEnabled()) << "invert applies to depth only";
    {
        orvella_test::RecordingChannel channel;
        drawTo->setCurrentIndex(2); // colour and depth
        recorded = channel.bytes();
    }
    EXPECT_EQ(active_brush().bdef.z_drawing_mask & 3, 3);
    EXPECT_TRUE(Records(recorded, 119));
    EXPECT_TRUE(boxes[0]->isEnabled());
    boxes[0]->click();
    EXPECT_EQ(active_brush().bdef.z_drawing_mask & 4, 4);

    QDockWidget* cvar = Show("ColorVariability", "Panel|Color Variability");
    ASSERT_NE(cvar, nullptr);
    auto* type = Control<QComboBox>("Color-Variability-Type", "ColorVariability");
    auto* red = Control<QSlider>("Color-Variability-Hue-Or-Red", "ColorVariability");
    ASSERT_TRUE(type != nullptr && red != nullptr);
    type->setCurrentIndex(0);
    const QList<QLabel*> before = cvar->findChildren<QLabel*>();
    ASSERT_FALSE(before.isEmpty());
    const QString hsv = before[0]->text();
    type->setCurrentIndex(1);
    EXPECT_EQ(active_brush().bdef.color_variability_type, 1);
    EXPECT_NE(cvar->findChildren<QLabel*>()[0]->text(), hsv) << "the labels follow the type";
    red->setValue(16384);
    EXPECT_FLOAT_EQ(active_brush().bdef.h_jitter, 0.25f);
}

} // namespace
