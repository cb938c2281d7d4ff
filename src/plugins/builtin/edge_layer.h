// The edge effect layer plug-in: one built-in plug-in with three layer
// kinds, Burn, Tear and Bevel, made over the current layer from their
// menu items. The layer shows its base picture with burnt, torn or bevelled
// edges; its settings (a 120-byte record) are edited in the kind's dialog,
// stored in the layer and in documents, and undone and redone with a fresh
// render.
#pragma once

#include "plugins/host/orvella_plugin.h"

namespace Zantiq::Orvella::Plugins::Builtin::Edges {

XqzEntryFunction entry_function();

} // namespace Zantiq::Orvella::Plugins::Builtin::Edges
