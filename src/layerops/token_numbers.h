// Token numbers and undo entry kinds the layer operations share.
#pragma once

#include <string>

#include "platform/strings/kvo_string.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kFloatGroupScriptLine{"proc_float_group", 22, "floating_group_items", 1, "floating_ungroup_items", 0, 93, 0x0006, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kFloatSelectScriptLine{"proc_float_select", 22, "floating_select", -1, nullptr, -1, 90, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kFloatNameScriptLine{"proc_float_name", 22, "floating_name_and_options", -1, nullptr, -1, 91, 0x0206, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kFloatOpenCloseGroupScriptLine{"proc_float_open_close_group", 22, "floating_open_group", 1, "floating_close_group", 0, 92, 0x0006, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kFloaterMoveScriptLine{"proc_floater_move", 22, "floater_move", -1, nullptr, -1, 150, 0x0002, 0, -1, false, nullptr};
// The lock's line is this program's own.
inline constexpr ScriptLineRow kFloaterListLockScriptLine{"proc_floater_list_lock", 22, "floater_list_lock", -1, nullptr, -1, 365, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kFloaterListAttributesScriptLine{"proc_floater_list_attributes", 22, "floater_list_attributes", -1, nullptr, -1, 256, 0x0002, 0, -1, false, nullptr};

namespace Zantiq::Orvella::LayerOps::Codes {

constexpr short kDeleteToken = 49, kSelectToken = kFloatSelectScriptLine.token,
                kNameToken = kFloatNameScriptLine.token,
                kOpenToken = kFloatOpenCloseGroupScriptLine.token,
                kGroupToken = kFloatGroupScriptLine.token,
                kMoveToken = kFloaterMoveScriptLine.token,
                kAttributesToken = kFloaterListAttributesScriptLine.token;
// The program's own line of a layer's lock.
constexpr short kLockToken = kFloaterListLockScriptLine.token;

inline TKvoStringUTF8 Utf8Text(const std::string& text) {
    TKvoStringUTF8 out;
    out.FromUTF8(text.c_str());
    return out;
}

} // namespace Zantiq::Orvella::LayerOps::Codes
