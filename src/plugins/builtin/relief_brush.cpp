// The relief brush plug-in: Add Grain lays noise shaped by the paper grain
// over the paint under the dab. It installs its span procedure, over grain
// tiles, while it is the current brush; the plug-in keeps no work memory.
#include "plugins/builtin/relief_brush.h"

#include <iterator>

#include "plugins/builtin/plugin_shell.h"
#include "plugins/builtin/relief_kernels.h"
#include "plugins/builtin/suite_calls.h"

namespace Zantiq::Orvella::Builtin::ReliefBrush {
namespace {

const XqzBlockSuite* sMemory = nullptr;
const XqzBrushSuite* sBrush = nullptr;

const SuiteImport imports[] = {
    {kXqzBlockSuite, kXqzBlockSuiteVersion, reinterpret_cast<const void**>(&sMemory)},
    {kXqzBrushSuite, kXqzBrushSuiteVersion, reinterpret_cast<const void**>(&sBrush)},
};

int32_t AddBrush(XqzPluginMessage* message);
int32_t LockBrush(XqzPluginMessage* message);
int32_t UnlockBrush(XqzPluginMessage*) { return kXqzNoError; }

BrushShell shell(imports, int(std::size(imports)), {AddBrush, LockBrush, UnlockBrush});

int32_t AddBrush(XqzPluginMessage*) { return register_dab_methods(*sBrush, kBrushes); }

int32_t LockBrush(XqzPluginMessage* message) {
    const uint32_t number = locked_brush_number(message);
    shell.restore(message->globals);
    for (const ReliefBrushInfo& brush : kBrushes) {
        if (brush.number != number) continue;
        grain_noise_set_seed(shell.seed);
        return builtin_set_vector_proc(sBrush, brush.proc, kXqzVectorPenGrain);
    }
    return kXqzNoError;
}

int32_t ENTRYPOINT(const char* selector, void* message) { return shell.entry(selector, message); }
int32_t interface_version() { return builtin_interface_version(); }

Plugin plugin(ENTRYPOINT, interface_version);

} // namespace

// Numbers 2 to 5 stay free for the filter brushes, which need the store
// procedure.
const ReliefBrushInfo kBrushes[kBrushCount] = {
    {1, "Add Grain Brush", "XQZ WQK Add Grain Brush", grain_noise_vector},
};

XqzEntryFunction entry_function() { return ENTRYPOINT; }

} // namespace Zantiq::Orvella::Builtin::ReliefBrush
