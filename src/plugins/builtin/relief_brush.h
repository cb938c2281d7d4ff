// The relief brush plug-in's brushes, with their plug-in numbers.
#pragma once

#include "plugins/host/orvella_plugin.h"

namespace Zantiq::Orvella::Plugins::Builtin::ReliefBrush {

struct ReliefBrushInfo {
    uint32_t number;
    const char* name;
    const char* identifier;
    XqzVectorProc proc; // a span procedure, or null
    XqzStoreProc store; // else the dab's store procedure
};
constexpr int kBrushCount = 5;
extern const ReliefBrushInfo kBrushes[kBrushCount];

// The plug-in's only entry, for tests that drive it as the host does.
XqzEntryFunction entry_function();

} // namespace Zantiq::Orvella::Plugins::Builtin::ReliefBrush
