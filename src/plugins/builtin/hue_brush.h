// The hue brush plug-in's brushes, in registration order (numbers 1 to 6).
#pragma once

#include "plugins/host/orvella_plugin.h"

namespace Zantiq::Orvella::Plugins::Builtin::HueBrush {

struct HueBrushInfo {
    const char* name;
    const char* identifier;
    XqzVectorProc proc;
};
constexpr int kBrushCount = 6;
extern const HueBrushInfo kBrushes[kBrushCount];

// The plug-in's only entry, for tests that drive it as the host does.
XqzEntryFunction entry_function();

} // namespace Zantiq::Orvella::Plugins::Builtin::HueBrush
