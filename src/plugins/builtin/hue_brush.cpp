// The hue brush plug-in: six dab methods that move the hue, saturation or
// value of the paint under the dab. Each installs its span procedure while
// it is the current brush; the plug-in keeps no work memory.
#include "plugins/builtin/hue_brush.h"

#include <cstring>

#include "plugins/builtin/hue_kernels.h"
#include "plugins/builtin/plugin_shell.h"
#include "plugins/builtin/suite_calls.h"

namespace Zantiq::Orvella::Plugins::Builtin::HueBrush {
namespace {

// Registers the hue dab methods and, when one is locked, selects its span procedure. Both steps
// read kBrushes: AddBrush gives entry i the number i + 1, and LockBrush turns that number back
// into an index. Host calls enter through ENTRYPOINT, which passes them to the shell holding the
// three handlers.
const XqzBlockSuite* sMemory = nullptr;
const XqzBrushSuite* sBrush = nullptr;

// Each entry carries the address of a suite pointer above; sBrush must be filled before AddBrush
// runs, since it is dereferenced there.
const SuiteImport imports[] = {
    {kXqzBlockSuite, kXqzBlockSuiteVersion, reinterpret_cast<const void**>(&sMemory)},
    {kXqzBrushSuite, kXqzBrushSuiteVersion, reinterpret_cast<const void**>(&sBrush)},
};

int32_t AddBrush(XqzPluginMessage* message);
int32_t LockBrush(XqzPluginMessage* message);
int32_t UnlockBrush(XqzPluginMessage*) { return kXqzNoError; }

BrushShell shell(imports, int(std::size(imports)), {AddBrush, LockBrush, UnlockBrush});

int32_t AddBrush(XqzPluginMessage*) {
    for (int i = 0; i < kBrushCount; ++i) {
        // The first nonzero result ends the loop and is returned; methods registered before it are
        // not undone here.
        if (int32_t result = register_dab_method(*sBrush, uintptr_t(i + 1), kBrushes[i].name, kBrushes[i].identifier))
            return result;
    }
    return kXqzNoError;
}

int32_t LockBrush(XqzPluginMessage* message) {
    const uint32_t number = locked_brush_number(message);
    shell.restore(message->globals);
    // A number outside 1 to 6 installs nothing yet reports success; 6 selects kBrushes[5].
    if (number < 1 || number > uint32_t(kBrushCount)) return kXqzNoError;
    return builtin_set_vector_proc(sBrush, kBrushes[number - 1].proc, kXqzVectorPenRegular);
}

int32_t ENTRYPOINT(const char* selector, void* message) { return shell.entry(selector, message); }
Plugin plugin(ENTRYPOINT, builtin_interface_version);

} // namespace

// Order matters: moving a row changes the number its brush registers under.
const HueBrushInfo kBrushes[kBrushCount] = {
    {"Hue Brush", "XQZ VKJ Hue Brush", hue_vector},
    {"Hue Add Brush", "XQZ VKJ Hue Add Brush", hue_add_vector},
    {"Hue Sat Brush", "XQZ VKJ Hue Sat Brush", hue_sat_vector},
    {"Sat Add Brush", "XQZ VKJ Sat Add Brush", sat_add_vector},
    {"Val Add Brush", "XQZ VKJ Val Add Brush", val_add_vector},
    {"Val Add Sat Sub Brush", "XQZ VKJ Val Add Sat Sub Brush", val_add_sat_sub_vector},
};

XqzEntryFunction entry_function() { return ENTRYPOINT; }

} // namespace Zantiq::Orvella::Plugins::Builtin::HueBrush
