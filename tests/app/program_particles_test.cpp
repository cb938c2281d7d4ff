// The particle brushes' start-up in the started program without a window:
// their pick-up reads and ghost reports are answered by the program, the
// particle dab types reach their brush kinds, and the "Particles" category is
// in the brush library the selector lists.
#include "brush/engine/brush_registry.h"
#include "brush/particles/particle_ghost.h"
#include "brush/particles/particle_sampling.h"
#include "brushlib/brush_category_library.h"
#include "brushlib/brush_library_state.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

namespace Brush = Zantiq::Orvella::Brush;

namespace program_particles_test {

using namespace Zantiq::Orvella;

class ProgramParticles : public app_test::DocumentProgramTest {};

TEST_F(ProgramParticles, StartUpAnswersTheParticleBrushesAndShipsTheirCategory) {
    EXPECT_TRUE(Brush::ParticleSampling::isRegistered());
    EXPECT_TRUE(Brush::ParticleGhost::isRegistered());
    // The shipped flow map is installed at start-up: the particles read its
    // values (which vary, or there would be no gradient to follow).
    Brush::IParticleSampling& sampling = Brush::ParticleSampling::get();
    ASSERT_TRUE(sampling.has_flow_map());
    bool varies = false;
    for (int y = 0; y < 64 && !varies; ++y)
        for (int x = 0; x < 64 && !varies; ++x) varies = sampling.flow_map_value(x, y) != sampling.flow_map_value(0, 0);
    EXPECT_TRUE(varies);
    // A reported position and a clear reach the program without an edit area.
    const float xy[] = {3, 4};
    Brush::ParticleGhost::get().ShowParticles(Brush::ParticleGhostKind::Orbit, 1, xy);
    Brush::ParticleGhost::get().Clear(Brush::ParticleGhostKind::Orbit);

    struct Case {
        int dab, type;
    } cases[] = {{36, 22}, {37, 23}, {38, 24}, {40, 25}, {41, 26}, {42, 27},
                 {44, 28}, {45, 29}, {46, 30}, {48, 31}, {49, 32}, {50, 33}};
    for (const Case& c : cases)
        EXPECT_EQ(Brush::brush_type_for_dab_type(c.dab), c.type) << c.dab;

    auto* categories = BrushLib::BrushCategoryLibrary::Current(BrushLib::State());
    ASSERT_NE(categories, nullptr);
    EXPECT_NE(categories->GetItem(L"Particles"), nullptr);
}

} // namespace program_particles_test
