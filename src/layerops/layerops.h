// Entry of the layer operations: start-up installs the panel side of the
// layer list, the layer-list script tokens and the item readers the panel's
// rows use.
#pragma once

#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kFloatwinOpacityScriptLine{"proc_floatwin_opacity", 22, "floating_opacity", -1, nullptr, -1, 98, 0x0006, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kFloatwinFeatherScriptLine{"proc_floatwin_feather", 22, "floating_feather", -1, nullptr, -1, 97, 0x0006, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kAlignScriptLine{"proc_align", 22, "align", -1, nullptr, -1, 172, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kFloatwinLinewidthScriptLine{"proc_floatwin_linewidth", 22, "shape_linewidth", -1, nullptr, -1, 213, 0x0006, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kShapeFillScriptLine{"proc_shape_fill", 22, "shape_fill", -1, nullptr, -1, 210, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kFloatDuplicateScriptLine{"proc_float_duplicate", 23, "floating_duplicate_selection", -1, nullptr, -1, 96, 0x0006, 0, -1, false, nullptr};

namespace Zantiq::Orvella::LayerOps {

// Installs the default panel side (made on first use) as the layers model's
// view, the script's view of the layer tree, the readers of the panel's
// items and the token handlers. Safe to call more than once. The brush and
// text merge-mode lists (brush_text_merge_modes.h) are made by whoever holds
// the brush they show, which it hands them.
void layerops_init();

} // namespace Zantiq::Orvella::LayerOps
