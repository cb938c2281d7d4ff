// Growth declared: the effect "Growth" (undo code 147), its line "growth"
// (token 363), every growth one run of the Growth dialog drew, in order, each
// on a line of its own with its place, size, stream state, settings and
// colour, played through the Growth effect as one step and recorded again;
// and the item Effects > Esoterica > Growth, whose command the dialog attaches.
#include <cstdint>
#include <vector>

#include "commands/menu_commands.h"
#include "effects/effect_declaration.h"
#include "effects/esoterica/growth_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::TokenDescriptor;
using Script::TokenField;

// The most growths one line holds.
constexpr int kMostGrowthsInLine = 0x7FFF;

// A line's value beyond what its growth takes is refused as it is read, and
// a stored token's as it is played, each with the alert naming the field:
// none is held to a range a growth line has never been said to hold it to.
TokenField<GrowthLineItem> GrowthFixed(const char* name, int32_t GrowthLineItem::*member, double least = INT32_MIN) {
    // Ten decimals give every 16.16 number back exactly; a line's real is
    // read to what 16.16 holds, its last decimal's rounding held there.
    TokenField<GrowthLineItem> f{name, member, {least / 65536.0, INT32_MAX / 65536.0}, {least, INT32_MAX}, "%.10f"};
    f.fixed_point = true;
    f.real_held = true;
    f.refuses_outside = true;
    return f;
}
TokenField<GrowthLineItem> GrowthReal(const char* name, float GrowthLineItem::*member,
                                      Script::FieldRange range) {
    TokenField<GrowthLineItem> f{name, member, range, range, "%.9g"};
    f.refuses_outside = true;
    return f;
}
TokenField<GrowthLineItem> GrowthColourField() {
    TokenField<GrowthLineItem> f{"red green blue", &GrowthLineItem::colour, Script::kAnyValue, {0, 0xFFFFFF}};
    f.refuses_outside = true;
    return f;
}
TokenField<GrowthLineItem> GrowthSwitchField(const char* name, int16_t GrowthLineItem::*member) {
    TokenField<GrowthLineItem> f{name, member, {0, 1}, {0, 1}};
    f.refuses_outside = true;
    return f;
}

// The line's token and keyword, and its growths as repeated lines after the
// count; the count comes from the declaration's parameter.
TokenDescriptor<GrowthLine> GrowthLineForm() {
    using I = GrowthLineItem;
    TokenDescriptor<I> item{
        0,
        "growth_at",
        {GrowthFixed("x", &I::x),
         GrowthFixed("y", &I::y),
         GrowthFixed("size", &I::size, 0),
         {"seed", &I::seed, Script::kAnyValue},
         GrowthColourField(),
         GrowthReal("flatness", &I::flatness, kGrowthFlatness),
         GrowthReal("thinout", &I::thinout, kGrowthThinout),
         GrowthReal("random", &I::random, kGrowthRandom),
         GrowthReal("thickness", &I::thickness, kGrowthThickness),
         GrowthReal("branches", &I::branch, kGrowthBranches),
         GrowthReal("levels", &I::maxLevel, kGrowthLevels),
         GrowthReal("fork", &I::fork, kGrowthFork),
         GrowthReal("fork_ratio", &I::forkRatio, kGrowthForkRatio),
         GrowthSwitchField("hard_edges", &I::hardEdges),
         GrowthSwitchField("fractal", &I::fractal)}};
    TokenDescriptor<GrowthLine> d{kGrowthToken, "growth", {}};
    d.repeated = Script::RepeatedLines(&GrowthLine::growths, &GrowthLine::count, std::move(item),
                                       {.closing = "end_growth", .counts = {1, kMostGrowthsInLine}, .indent = "  "});
    // A stored token holds its growths exactly.
    d.values_fill = true;
    return d;
}

GrowthLineItem ItemOf(const Growth& g) {
    const GrowthSettings& s = g.settings;
    return {g.centre.x,   g.centre.y,  g.size,  g.seed,   g.colour & 0x00FFFFFFu,   s.flatness,
            s.thinout,    s.random,    s.thickness, s.branch, s.maxLevel, s.fork,
            s.forkRatio,  int16_t(s.hardEdges ? 1 : 0), int16_t(s.fractal ? 1 : 0)};
}

Growth GrowthOf(const GrowthLineItem& i) {
    Growth g;
    g.centre = {i.x, i.y};
    g.size = i.size;
    g.seed = i.seed;
    g.colour = i.colour;
    g.settings = {i.flatness, i.thinout, i.random, i.thickness, i.branch,
                  i.maxLevel, i.fork,    i.forkRatio, i.hardEdges != 0, i.fractal != 0};
    return g;
}

GrowthArguments RecordOf(const GrowthLine& line) {
    GrowthArguments args;
    for (const GrowthLineItem& i : line.growths) args.growths.push_back(GrowthOf(i));
    return args;
}

// Played, the line's growths are drawn as one step; without a document, or
// refused, nothing changes and the playback goes on.
ScriptedEffectRun GrowthDoor(const GrowthLine& line) {
    GrowthArguments args = RecordOf(line);
    return EffectsManager::getInstance()->scriptEffect(kGrowthName, &args, kGrowthUndoCode)
               ? ScriptedEffectRun::applied
               : ScriptedEffectRun::refused;
}

// A line is recorded as the growths it makes (a colour of the 24 bits the
// growth draws with, the switches as 0 or 1).
void GrowthRecordedAs(GrowthLine& line) {
    for (GrowthLineItem& i : line.growths) i = ItemOf(GrowthOf(i));
}

const EffectDeclaration<GrowthLine> kGrowth{{
    .name = kGrowthName,
    .handler = "proc_growth",
    .line = GrowthLineForm(),
    // A count beyond the lines a line may hold is refused, never held to them.
    .parameters = {DeclaredParameter<GrowthLine>(TokenField<GrowthLine>{
        "growths", &GrowthLine::count, {1, kMostGrowthsInLine}, {1, kMostGrowthsInLine}, "%d", {}, false, true})},
    .menu = EffectMenuEntry{"MenuEffects|Esoterica", "MenuEsoterica|Growth", "Growth"}.placed(
        "MenuEsoterica|Make_Mosaic_Tessell",
        {149, &CMDEffectType1Update, Commands::Rule::EffectsType2, "Growth", {{'D', {12}}}, 12}),
    .undoCode = kGrowthUndoCode,
    .make = &MakeEffect<GrowthEffect>,
    .door = &GrowthDoor,
    .recordedAs = &GrowthRecordedAs,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<GrowthLine>;
template <> const EffectDeclaration<GrowthLine>& declaration<GrowthLine>() { return kGrowth; }
// Its row in the list of declared effects.
extern const DeclaredEffectRow kGrowthRow{&declared<GrowthLine>};

void rec_growth(const GrowthArguments& args) {
    GrowthLine line;
    for (const Growth& g : args.growths) {
        if (line.growths.size() == size_t(kMostGrowthsInLine)) break;
        line.growths.push_back(ItemOf(g));
    }
    line.count = int16_t(line.growths.size());
    if (line.count > 0) kGrowth.record(line);
}

} // namespace Zantiq::Orvella::Effects
