// The glow brush plug-in: dab methods that rework the paint under the dab.
// Glow lights it toward the current colour, Overlay raises its contrast,
// Graphic Print blurs it and steepens its tones. Glow and Overlay install
// their span procedures, Graphic Print its store procedure, while they are
// the current brush; the work memory is taken per dab.
#include "plugins/builtin/glow_brush.h"

#include <iterator>

#include "plugins/builtin/glow_kernels.h"
#include "plugins/builtin/glow_print.h"
#include "plugins/builtin/plugin_shell.h"
#include "plugins/builtin/suite_calls.h"

namespace Zantiq::Orvella::Builtin::GlowBrush {
namespace {

struct GlowBrushes {
    static const auto& brushes() { return kBrushes; }
    static int32_t lock(uint32_t number, const BrushSuites& suites) {
        return lock_vector_or_store_brush(kBrushes, number, suites, kXqzVectorPenRegular, glow_store_suites);
    }
};
using Entry = SuiteBrushPlugin<GlowBrushes>;

Plugin plugin(Entry::entry, builtin_interface_version);

} // namespace

const GlowBrushInfo kBrushes[kBrushCount] = {
    {1, "Glow Brush", "XQZ VKJ Glow Brush", glow_vector, nullptr},
    {2, "Graphic Print Brush", "XQZ WQK Graphic Print Brush", nullptr, graphic_print_store},
    {3, "Overlay Brush", "XQZ VKJ Overlay Brush", overlay_vector, nullptr},
};

XqzEntryFunction entry_function() { return Entry::entry; }

} // namespace Zantiq::Orvella::Builtin::GlowBrush
