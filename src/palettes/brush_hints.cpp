/*
 * Picks the hints page for the current tool and brush. UpdateBrushHints copies what the choice
 * needs from the current tool and the chosen brush into a BrushHintFacts, hint_context_for turns
 * these facts into a context by an ordered list of rules, and the result goes to
 * HintsPanel::switchContext. The rules read nothing but their argument, so no state is kept
 * between calls.
 */
#include "palettes/brush_hints.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::Palettes {

namespace {

bool hintDabIn(int32_t dab, std::initializer_list<int32_t> set) {
    for (int32_t d : set)
        if (d == dab) return true;
    return false;
}

// The dab types the classic methods paint with.
bool hintClassicDab(int32_t dab) { return dab < 6 || hintDabIn(dab, {48, 49, 50, 52}); }

} // namespace

HintsPanel::Context hint_context_for(const BrushHintFacts& f) {
    using HintsPanel::Context;
    constexpr short kBrushTool = 1, kClonerTool = 26;
    // The dab, pen and stroke types count for the brush tool alone; -1, for no tool, ends here as
    // GenericTool.
    if (f.tool != kBrushTool) return f.tool == kClonerTool ? Context::Cloning : Context::GenericTool;
    const int32_t d = f.dabType;
    const int p = f.penType, s = f.strokeType;
    const bool classic = hintClassicDab(d);
    // From here the first match wins, so the order of the rules matters: dab 27 returns
    // RealWaterColor before cloneSample is looked at. A classic dab with pen 23 gets it from the
    // next rule, but not with stroke type 3.
    if ((classic || (d >= 26 && d <= 29) || (d >= 44 && d <= 46)) && p >= 25 && p <= 29) return Context::RealWaterColor;
    if (classic && s != 3 && p >= 22 && p <= 29) return Context::RealWaterColor;
    if ((d >= 26 && d <= 30) || (d >= 44 && d <= 46)) return Context::RealWaterColor;
    if ((d >= 20 && d <= 24) || (d >= 40 && d <= 42)) return Context::LiquidInk;
    if (f.cloneSample) return Context::Cloning;
    if (((p >= 11 && p <= 14) || p == 18) && classic) return Context::Cloning;
    if (hintDabIn(d, {36, 37, 38, 40, 41, 42, 44, 45, 46, 48, 49, 50})) return Context::Particle;
    if (hintDabIn(d, {48, 49, 50, 52})) return Context::DynamicDabs;
    if (f.impastoDepthOnly || (f.impastoColourAndDepth && s != 3)) return Context::Impasto;
    if (d == 4) return Context::Captured;
    // Blending needs a match here and alphaWells as well: if no earlier rule took them, dab 3 with
    // pen 2 gives Blending with the flag and GenericBrush without it.
    const bool blending = (classic && hintDabIn(p, {1, 2, 4, 5, 8, 11, 12, 13, 14, 17, 18, 31, 32, 33, 46})) ||
                          p >= 100 || s >= 10 || hintDabIn(d, {8, 9, 10, 11, 18, 36, 37, 38});
    return f.alphaWells && blending ? Context::Blending : Context::GenericBrush;
}

void UpdateBrushHints() {
    const BrushDef::BrushDefinition& brush = Brush::ChosenBrush::get().definition();
    BrushHintFacts facts;
    const Tools::CTool* tool = Tools::g_Tool().GetCurrentTool();
    facts.tool = tool ? tool->toolNumber : short(-1);
    facts.dabType = brush.dab_type;
    facts.penType = brush.pen_type;
    facts.strokeType = brush.stroke_type;
    facts.cloneSample = brush.clone_sample != 0;
    facts.alphaWells = brush.use_alpha_wells != 0;
    facts.impastoDepthOnly = brush.is_impasto_depth_only();
    facts.impastoColourAndDepth = brush.is_impasto_color_and_depth();
    HintsPanel::switchContext(hint_context_for(facts));
}

} // namespace Zantiq::Orvella::Palettes
