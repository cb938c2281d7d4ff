// The liquid brush plug-in: eleven brushes that lay down no paint of their
// own but move the paint under the dab, each pixel taken from another,
// interpolated place of the same picture (Liquid can also tint it). While
// one of them is the current brush its store procedure paints every dab.
#include "plugins/builtin/liquid_brush.h"

#include <iterator>

#include "plugins/builtin/liquid_store.h"
#include "plugins/builtin/plugin_shell.h"
#include "plugins/builtin/suite_calls.h"

namespace Zantiq::Orvella::Plugins::Builtin::LiquidBrush {
namespace {

// The random draws of the diffuse brushes come from the stroke's seed in the
// brush state, so the lock starts no generator.
struct LiquidBrushes {
    static const auto& brushes() { return kBrushes; }
    static int32_t lock(uint32_t number, const BrushSuites& suites) {
        const XqzStoreProc proc = liquid_store_proc(number);
        if (proc == nullptr) return kXqzNoError;
        liquid_brush_suite = suites.brush;
        liquid_picture_suite = suites.picture;
        liquid_block_suite = suites.memory;
        return builtin_set_store_proc(suites.brush, proc);
    }
};
using Entry = SuiteBrushPlugin<LiquidBrushes>;

Plugin plugin(Entry::entry, builtin_interface_version);

} // namespace

const LiquidBrushInfo kBrushes[kBrushCount] = {
    {1, "Bulge Brush", "XQZ WQK Bulge Brush"},
    {2, "Deep Well Brush", "XQZ WQK Deep Well Brush"},
    {3, "Diffuse Motion Brush", "XQZ WQK Diffuse Motion Brush"},
    {4, "Diffuse Pull Brush", "XQZ WQK Diffuse Pull Brush"},
    {5, "Horizontal Crease Brush", "XQZ WQK Horizontal Crease Brush"},
    {6, "Left Twirl Brush", "XQZ WQK Left Twirl Brush"},
    {7, "Liquid Brush", "XQZ WQK Liquid Brush"},
    {8, "Pinch Brush", "XQZ WQK Pinch Brush"},
    {9, "Right Twirl Brush", "XQZ WQK Right Twirl Brush"},
    {10, "Simple Diffuse Brush", "XQZ WQK Simple Diffuse Brush"},
    {11, "Vertical Crease Brush", "XQZ WQK Vertical Crease Brush"},
};

XqzEntryFunction entry_function() { return Entry::entry; }

} // namespace Zantiq::Orvella::Plugins::Builtin::LiquidBrush
