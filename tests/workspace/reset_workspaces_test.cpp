// What the reset question offers and answers for each state of its controls.
#include "workspace/reset_workspaces.h"

#include <gtest/gtest.h>

namespace {

// The boxes are packed one to a byte: brushes in bit 0, libraries in bit 8 and palettes in bit 16,
// so three ticks give 0x010101. With the first way, an empty choice disables the reset.
TEST(ResetWorkspacesChoice, OffersAndPacksByTheWayAndTheBoxes) {
    const struct {
        int way;
        bool brushes, libraries, palettes;
        bool boxesEnabled, resetEnabled;
        uint32_t states;
    } cases[] = {
        {0, true, true, true, true, true, 0x010101u},
        {0, false, false, false, true, false, 0u},
        {0, false, false, true, true, true, 0x010000u},
        {0, true, false, false, true, true, 0x000001u},
        {0, false, true, false, true, true, 0x000100u},
        // The second way resets everything, whatever the boxes show.
        {1, true, true, true, false, true, 0u},
        {1, false, false, false, false, true, 0u},
    };
    for (const auto& c : cases) {
        ResetWorkspacesChoice choice;
        choice.way = c.way;
        choice.brushes = c.brushes;
        choice.libraries = c.libraries;
        choice.palettes = c.palettes;
        EXPECT_EQ(choice.boxesEnabled(), c.boxesEnabled) << c.way << c.brushes << c.libraries << c.palettes;
        EXPECT_EQ(choice.resetEnabled(), c.resetEnabled) << c.way << c.brushes << c.libraries << c.palettes;
        EXPECT_EQ(choice.boxStates(), c.states) << c.way << c.brushes << c.libraries << c.palettes;
        // The options must agree with the packed states. For the second way all three are false
        // even with the boxes ticked, although the reset is enabled, so a caller has to look at
        // way as well.
        const ResetWorkspacesOptions options = choice.options();
        EXPECT_EQ(options.allBrushes, (c.states & 1u) != 0);
        EXPECT_EQ(options.allLibraries, (c.states & 0x100u) != 0);
        EXPECT_EQ(options.customPalettes, (c.states & 0x10000u) != 0);
    }
}

} // namespace
