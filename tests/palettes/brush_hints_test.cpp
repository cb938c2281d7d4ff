// The hint context chosen for the current tool and brush: the rules in their
// order, the first that applies choosing.
#include "palettes/brush_hints.h"

#include <gtest/gtest.h>

using namespace Zantiq::Orvella;
using HintsPanel::Context;
using Palettes::BrushHintFacts;

namespace {

// Tool 1 lets the dab, pen and stroke types decide the answer; a case about tools overwrites it
// afterwards. The flags are left at the defaults of BrushHintFacts, and the rows without wells or
// clone sampling rely on those being false.
BrushHintFacts Brush(int32_t dab, int16_t pen = 0, int16_t stroke = 0) {
    BrushHintFacts f;
    f.tool = 1;
    f.dabType = dab;
    f.penType = pen;
    f.strokeType = stroke;
    return f;
}

TEST(BrushHints, RulesChooseInTheirOrder) {
    // Differs from a plain Brush(36) only in its tool, so the GenericTool answer has to come from
    // the tool and not from the dab.
    BrushHintFacts eraserParticles = Brush(36);
    eraserParticles.tool = 28;
    BrushHintFacts cloneSample = Brush(0);
    cloneSample.cloneSample = true;
    BrushHintFacts impasto = Brush(0, 0, 0);
    impasto.impastoDepthOnly = true;
    // Stroke type 3 is the hose. It is expected to cancel the impasto context here, just as it
    // cancels the watercolour one for pen type 23 in the table.
    BrushHintFacts impastoHose = Brush(0, 0, 3);
    impastoHose.impastoColourAndDepth = true;
    // Paired with the bare Brush(0, 2) row: the same pen type gives Blending with wells and
    // GenericBrush without, so the method alone is not enough.
    BrushHintFacts blend = Brush(0, 2);
    blend.alphaWells = true;
    BrushHintFacts plugin = Brush(7, 100);
    plugin.alphaWells = true;
    BrushHintFacts noTool = Brush(0);
    noTool.tool = -1;
    // Tool 26 must be told apart from the other tools that are not 1: 28 and -1 give GenericTool,
    // this one Cloning.
    BrushHintFacts cloner = Brush(0);
    cloner.tool = 26;
    const struct {
        const char* what;
        BrushHintFacts facts;
        Context context;
    } cases[] = {
        {"another tool", eraserParticles, Context::GenericTool},
        {"no tool", noTool, Context::GenericTool},
        {"the cloner", cloner, Context::Cloning},
        {"watercolour method on a classic dab", Brush(0, 27), Context::RealWaterColor},
        {"wet method but an image hose stroke", Brush(0, 23, 3), Context::GenericBrush},
        {"watercolour dab", Brush(30), Context::RealWaterColor},
        {"watercolour particles", Brush(45), Context::RealWaterColor},
        {"liquid ink", Brush(21), Context::LiquidInk},
        {"liquid ink particles", Brush(41), Context::LiquidInk},
        {"clone sample", cloneSample, Context::Cloning},
        {"cloning method", Brush(2, 12), Context::Cloning},
        {"particles", Brush(37), Context::Particle},
        {"thick particles (classic, so not rule 8 first)", Brush(49), Context::Particle},
        {"dynamic dabs", Brush(52), Context::DynamicDabs},
        {"impasto depth", impasto, Context::Impasto},
        {"impasto colour and depth with a hose", impastoHose, Context::GenericBrush},
        {"captured", Brush(4), Context::Captured},
        {"blending method with wells", blend, Context::Blending},
        {"blending method without wells", Brush(0, 2), Context::GenericBrush},
        {"plug-in method with wells", plugin, Context::Blending},
        {"anything else", Brush(7, 3), Context::GenericBrush},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
    for (const auto& c : cases) EXPECT_EQ(Palettes::hint_context_for(c.facts), c.context) << c.what;
}

} // namespace
