// The transparent-layer brush plug-in: Confusion scrambles fine detail by
// pulling each pixel toward its most striking neighbour; Scratch Remover
// fills thin scratches along the stroke from the paint on either side. Each
// installs its store procedure, which paints whole dabs through the picture
// suite, while it is the current brush.
#include "plugins/builtin/transp_brush.h"

#include <iterator>

#include "plugins/builtin/plugin_shell.h"
#include "plugins/builtin/suite_calls.h"
#include "plugins/builtin/transp_kernels.h"

namespace Zantiq::Orvella::Plugins::Builtin::TransLayerBrush {
namespace {

struct TransLayerBrushes {
    static const auto& brushes() { return kBrushes; }
    static int32_t lock(uint32_t number, const BrushSuites& suites) {
        for (const TransLayerBrushInfo& brush : kBrushes) {
            if (brush.number != number) continue;
            transp_block_suite = suites.memory;
            transp_brush_suite = suites.brush;
            transp_picture_suite = suites.picture;
            return builtin_set_store_proc(suites.brush, brush.proc);
        }
        return kXqzNoError;
    }
};
using Entry = SuiteBrushPlugin<TransLayerBrushes>;

Plugin plugin(Entry::entry, builtin_interface_version);

} // namespace

// There is no brush 1.
const TransLayerBrushInfo kBrushes[kBrushCount] = {
    {2, "Confusion Brush", "XQZ WQK Confusion Brush", confusion_store},
    {3, "Scratch Remover Brush", "XQZ WQK Scratch Remover Brush", scratch_store},
};

XqzEntryFunction entry_function() { return Entry::entry; }

} // namespace Zantiq::Orvella::Plugins::Builtin::TransLayerBrush
