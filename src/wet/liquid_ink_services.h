// The liquid-ink layer's place in the program: the row of the script line
// liquid_ink_services.cpp answers. Its keyword and token type are held by
// recorded sessions, so the row never changes.
#pragma once

#include "script/script_line_row.h"

inline constexpr ScriptLineRow kCreateNewLiquidInkLayerScriptLine{"proc_create_new_liquid_ink_layer", 27, "create_new_liquid_ink_layer", -1, nullptr, -1, 308, 0x0002, 0, -1, false, nullptr};
