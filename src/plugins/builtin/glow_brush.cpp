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

BrushSuites suites;

int32_t AddBrush(XqzPluginMessage* message);
int32_t LockBrush(XqzPluginMessage* message);
int32_t UnlockBrush(XqzPluginMessage*) { return kXqzNoError; }

BrushShell shell(suites.imports, int(std::size(suites.imports)), {AddBrush, LockBrush, UnlockBrush});

int32_t AddBrush(XqzPluginMessage*) { return register_dab_methods(*suites.brush, kBrushes); }

int32_t LockBrush(XqzPluginMessage* message) {
    const uint32_t number = locked_brush_number(message);
    shell.restore(message->globals);
    return lock_vector_or_store_brush(kBrushes, number, suites, kXqzVectorPenRegular, glow_store_suites);
}

int32_t ENTRYPOINT(const char* selector, void* message) { return shell.entry(selector, message); }
int32_t interface_version() { return builtin_interface_version(); }

Plugin plugin(ENTRYPOINT, interface_version);

} // namespace

const GlowBrushInfo kBrushes[kBrushCount] = {
    {1, "Glow Brush", "XQZ VKJ Glow Brush", glow_vector, nullptr},
    {2, "Graphic Print Brush", "XQZ WQK Graphic Print Brush", nullptr, graphic_print_store},
    {3, "Overlay Brush", "XQZ VKJ Overlay Brush", overlay_vector, nullptr},
};

XqzEntryFunction entry_function() { return ENTRYPOINT; }

} // namespace Zantiq::Orvella::Builtin::GlowBrush
