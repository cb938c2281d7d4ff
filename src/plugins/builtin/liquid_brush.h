// The liquid brush plug-in's brushes, with their plug-in numbers.
#pragma once

#include "plugins/host/orvella_plugin.h"

namespace Zantiq::Orvella::Plugins::Builtin::LiquidBrush {

struct LiquidBrushInfo {
    uint32_t number;
    const char* name;
    const char* identifier;
};
constexpr int kBrushCount = 11;
extern const LiquidBrushInfo kBrushes[kBrushCount];

// The plug-in's only entry, for tests that drive it as the host does.
XqzEntryFunction entry_function();

} // namespace Zantiq::Orvella::Plugins::Builtin::LiquidBrush
