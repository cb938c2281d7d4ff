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

namespace Zantiq::Orvella::Builtin::TransLayerBrush {
namespace {

BrushSuites suites;

int32_t AddBrush(XqzPluginMessage* message);
int32_t LockBrush(XqzPluginMessage* message);
int32_t UnlockBrush(XqzPluginMessage*) { return kXqzNoError; }

BrushShell shell(suites.imports, int(std::size(suites.imports)), {AddBrush, LockBrush, UnlockBrush});

int32_t AddBrush(XqzPluginMessage*) { return register_dab_methods(*suites.brush, kBrushes); }

int32_t LockBrush(XqzPluginMessage* message) {
    const uint32_t number = locked_brush_number(message);
    shell.restore(message->globals);
    for (const TransLayerBrushInfo& brush : kBrushes) {
        if (brush.number != number) continue;
        transp_block_suite = suites.memory;
        transp_brush_suite = suites.brush;
        transp_picture_suite = suites.picture;
        return builtin_set_store_proc(suites.brush, brush.proc);
    }
    return kXqzNoError;
}

int32_t ENTRYPOINT(const char* selector, void* message) { return shell.entry(selector, message); }
int32_t interface_version() { return builtin_interface_version(); }

Plugin plugin(ENTRYPOINT, interface_version);

} // namespace

// There is no brush 1.
const TransLayerBrushInfo kBrushes[kBrushCount] = {
    {2, "Confusion Brush", "XQZ WQK Confusion Brush", confusion_store},
    {3, "Scratch Remover Brush", "XQZ WQK Scratch Remover Brush", scratch_store},
};

XqzEntryFunction entry_function() { return ENTRYPOINT; }

} // namespace Zantiq::Orvella::Builtin::TransLayerBrush
