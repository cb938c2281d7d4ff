// The relief brush plug-in: Add Grain lays noise shaped by the paper grain
// over the paint under the dab; Blur, Comb, Relief and Sharpen filter the
// paint under each dab and blend the result back through it. Add Grain
// installs its span procedure, over grain tiles, the filter brushes their
// store procedures, while they are the current brush; the work memory is
// taken per dab.
#include "plugins/builtin/relief_brush.h"

#include <iterator>

#include "plugins/builtin/plugin_shell.h"
#include "plugins/builtin/relief_kernels.h"
#include "plugins/builtin/relief_store.h"
#include "plugins/builtin/suite_calls.h"

namespace Zantiq::Orvella::Plugins::Builtin::ReliefBrush {
namespace {

struct ReliefBrushes {
    static const auto& brushes() { return kBrushes; }
    static int32_t lock(uint32_t number, const BrushSuites& suites) {
        return lock_vector_or_store_brush(kBrushes, number, suites, kXqzVectorPenGrain, relief_store_suites);
    }
};
using Entry = SuiteBrushPlugin<ReliefBrushes>;

Plugin plugin(Entry::entry, builtin_interface_version);

} // namespace

const ReliefBrushInfo kBrushes[kBrushCount] = {
    {1, "Add Grain Brush", "XQZ WQK Add Grain Brush", grain_noise_vector, nullptr},
    {2, "Blur Brush", "XQZ WQK Blur Brush", nullptr, blur_store},
    {3, "Comb Brush", "XQZ WQK Comb Brush", nullptr, comb_store},
    {4, "Relief Brush", "XQZ WQK Relief Brush", nullptr, relief_store},
    {5, "Sharpen Brush", "XQZ WQK Sharpen Brush", nullptr, sharpen_store},
};

XqzEntryFunction entry_function() { return Entry::entry; }

} // namespace Zantiq::Orvella::Plugins::Builtin::ReliefBrush
