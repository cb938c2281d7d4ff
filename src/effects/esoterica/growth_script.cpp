// The line "growth" (token 363): every growth one run of the Growth dialog
// drew, in order, each on a line of its own with its place, size, stream
// state, settings and colour; played through the Growth effect as one step
// and recorded again.
#include <cstdint>
#include <vector>

#include "effects/esoterica/growth_effect.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Effects {

namespace {

using Script::TokenDescriptor;
using Script::TokenField;

// One growth as its line holds it: 16.16 place and size, the switches as
// 0 or 1.
struct GrowthLineItem {
    int32_t x = 0, y = 0, size = 0, seed = 1;
    uint32_t colour = 0;
    float flatness = 0, thinout = 0, random = 0, thickness = 0, branch = 1, maxLevel = 1, fork = 0, forkRatio = 0;
    int16_t hardEdges = 0, fractal = 0;
};

struct GrowthLine {
    int16_t count = 0;
    std::vector<GrowthLineItem> growths;
};

// The most growths one line holds.
constexpr int kMostGrowthsInLine = 0x7FFF;

TokenField<GrowthLineItem> GrowthFixed(const char* name, int32_t GrowthLineItem::*member) {
    // Ten decimals give every 16.16 number back exactly; a line's real is
    // held to what 16.16 holds.
    TokenField<GrowthLineItem> f{name, member, {INT32_MIN / 65536.0, INT32_MAX / 65536.0}, Script::kAnyValue, "%.10f"};
    f.fixed_point = true;
    f.real_held = true;
    return f;
}
TokenField<GrowthLineItem> GrowthReal(const char* name, float GrowthLineItem::*member, double least, double most) {
    return {name, member, {least, most}, {least, most}, "%.9g"};
}

const TokenDescriptor<GrowthLine> kGrowthLine = [] {
    using I = GrowthLineItem;
    TokenDescriptor<I> item{
        0,
        "growth_at",
        {GrowthFixed("x", &I::x), GrowthFixed("y", &I::y), GrowthFixed("size", &I::size),
         {"seed", &I::seed, Script::kAnyValue},
         {"red green blue", &I::colour, Script::kAnyValue, Script::FieldRange{0, 0xFFFFFF}},
         GrowthReal("flatness", &I::flatness, 0, 1.5), GrowthReal("thinout", &I::thinout, 0, 1.5),
         GrowthReal("random", &I::random, 0, 1), GrowthReal("thickness", &I::thickness, 0, 0.33),
         GrowthReal("branches", &I::branch, 1, 20), GrowthReal("levels", &I::maxLevel, 1, 11),
         GrowthReal("fork", &I::fork, 0, 3.1), GrowthReal("fork_ratio", &I::forkRatio, 0, 1.5),
         {"hard_edges", &I::hardEdges, {0, 1}, {0, 1}}, {"fractal", &I::fractal, {0, 1}, {0, 1}}}};
    TokenDescriptor<GrowthLine> d{kGrowthToken, "growth", {{"growths", &GrowthLine::count, {1, kMostGrowthsInLine},
                                                             {1, kMostGrowthsInLine}}}};
    d.repeated = Script::RepeatedLines(&GrowthLine::growths, &GrowthLine::count, std::move(item),
                                       {.closing = "end_growth", .counts = {1, kMostGrowthsInLine}, .indent = "  "});
    // A stored token holds its growths exactly.
    d.values_fill = true;
    return d;
}();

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

bool PlayGrowthLine(const GrowthLine& line) {
    GrowthArguments args;
    for (const GrowthLineItem& i : line.growths) args.growths.push_back(GrowthOf(i));
    // Without a document, or refused, nothing changes and the playback goes on.
    if (EffectsManager::getInstance()->scriptEffect(kGrowthName, &args, kGrowthUndoCode)) rec_growth(args);
    return true;
}

bool proc_growth(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return Script::HandleToken(kGrowthLine, PlayGrowthLine, request, channel, header, text, alternate);
}

} // namespace

void rec_growth(const GrowthArguments& args) {
    GrowthLine line;
    for (const Growth& g : args.growths) {
        if (line.growths.size() == size_t(kMostGrowthsInLine)) break;
        line.growths.push_back(ItemOf(g));
    }
    line.count = int16_t(line.growths.size());
    if (line.count > 0) Script::PutToken(kGrowthLine, nullptr, line);
}

void attach_growth_script() { attach_script_handler("proc_growth", proc_growth); }

} // namespace Zantiq::Orvella::Effects
