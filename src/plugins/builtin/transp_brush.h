// The transparent-layer brush plug-in's brushes, with their plug-in numbers.
#pragma once

#include "plugins/host/orvella_plugin.h"

namespace Zantiq::Orvella::Plugins::Builtin::TransLayerBrush {

struct TransLayerBrushInfo {
    uint32_t number;
    const char* name;
    const char* identifier;
    XqzStoreProc proc;
};
constexpr int kBrushCount = 2;
extern const TransLayerBrushInfo kBrushes[kBrushCount];

// The plug-in's only entry, for tests that drive it as the host does.
XqzEntryFunction entry_function();

} // namespace Zantiq::Orvella::Plugins::Builtin::TransLayerBrush
