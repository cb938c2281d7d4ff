// The glow brush plug-in: dab methods that rework the paint under the dab.
// Glow lights it toward the current colour, Overlay raises its contrast.
// Each installs its span procedure while it is the current brush; the
// plug-in keeps no work memory.
#include "plugins/builtin/glow_brush.h"

#include <iterator>

#include "plugins/builtin/glow_kernels.h"
#include "plugins/builtin/plugin_shell.h"
#include "plugins/builtin/suite_calls.h"

namespace Zantiq::Orvella::Builtin::GlowBrush {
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

int32_t AddBrush(XqzPluginMessage*) {
    for (const GlowBrushInfo& brush : kBrushes) {
        if (int32_t result = register_dab_method(*sBrush, uintptr_t(brush.number), brush.name, brush.identifier))
            return result;
    }
    return kXqzNoError;
}

int32_t LockBrush(XqzPluginMessage* message) {
    const uint32_t number = uint32_t(reinterpret_cast<uintptr_t>(message->plugin_ref)) & 0x7FFFFFFFu;
    shell.restore(message->globals);
    for (const GlowBrushInfo& brush : kBrushes) {
        if (brush.number == number) return builtin_set_vector_proc(sBrush, brush.proc, kXqzVectorPenRegular);
    }
    return kXqzNoError;
}

int32_t ENTRYPOINT(const char* selector, void* message) { return shell.entry(selector, message); }
int32_t interface_version() { return builtin_interface_version(); }

Plugin plugin(ENTRYPOINT, interface_version);

} // namespace

// Number 2 stays free for the print brush, which needs the store procedure.
const GlowBrushInfo kBrushes[kBrushCount] = {
    {1, "Glow Brush", "XQZ VKJ Glow Brush", glow_vector},
    {3, "Overlay Brush", "XQZ VKJ Overlay Brush", overlay_vector},
};

XqzEntryFunction entry_function() { return ENTRYPOINT; }

} // namespace Zantiq::Orvella::Builtin::GlowBrush
