// The particles palette in the started program: Window > Particles General
// shows it; its weight slider changes the variant and is recorded; an
// expression chosen in its list stores the code; each group is enabled only
// for the dab types it applies to.
#include "window_fixture.h"

#include "brush/engine/engine_context.h"
#include "brushparams/brush_interface_reset.h"
#include "script/session.h"
#include "support/session_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QSlider>

#include <string>
#include <vector>

namespace {

using window_test::WindowTest;

class ParticlesWindow : public WindowTest {
protected:
    template <class W> W* Control(const char* source) {
        QDockWidget* dock = window().palette("Particles");
        if (dock == nullptr) return nullptr;
        return dock->findChild<W*>(QString::fromLatin1(source));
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

    glbOrvella.bdef.dab_type = 36; // orbit particles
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
    EXPECT_FLOAT_EQ(glbOrvella.bdef.particle_weight, 0.4f);
    // One long parameter change of the weight (244): token 5, its number, 12 bytes.
    const uint16_t code = encode_parameter_number(244);
    ASSERT_GE(recorded.size(), 12u);
    EXPECT_EQ(recorded[1], 5);
    EXPECT_EQ(recorded[2] << 8 | recorded[3], code);

    ASSERT_EQ(wind->count(), 11);
    wind->setCurrentIndex(3); // Pressure
    EXPECT_EQ(glbOrvella.bdef.particle_wind_strength_animator, 4);

    glbOrvella.bdef.dab_type = 46; // watercolour spring particles
    reset_interface();
    EXPECT_FALSE(orbit->isEnabled());
    EXPECT_TRUE(spring->isEnabled());
    EXPECT_FALSE(glow->isEnabled());
    EXPECT_EQ(weight->value(), 40);
}

} // namespace
