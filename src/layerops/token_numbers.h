// Token numbers and undo entry kinds the layer operations share.
#pragma once

#include <string>

#include "platform/strings/kvo_string.h"
#include "script/vocabulary_rows.h"

namespace Zantiq::Orvella::LayerOps::Codes {

constexpr short kDeleteToken = 49, kSelectToken = vocabulary_token("proc_float_select"),
                kNameToken = vocabulary_token("proc_float_name"),
                kOpenToken = vocabulary_token("proc_float_open_close_group"),
                kGroupToken = vocabulary_token("proc_float_group"),
                kMoveToken = vocabulary_token("proc_floater_move"),
                kAttributesToken = vocabulary_token("proc_floater_list_attributes");
// The program's own line of a layer's lock.
constexpr short kLockToken = 365;

inline TKvoStringUTF8 Utf8Text(const std::string& text) {
    TKvoStringUTF8 out;
    out.FromUTF8(text.c_str());
    return out;
}

} // namespace Zantiq::Orvella::LayerOps::Codes
