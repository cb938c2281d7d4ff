// Token numbers and undo entry kinds the layer operations share.
#pragma once

#include <string>

#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::LayerOps::Codes {

constexpr short kDeleteToken = 49, kSelectToken = 90, kNameToken = 91, kOpenToken = 92,
                kGroupToken = 93, kMoveToken = 150, kAttributesToken = 256;
// The program's own line of a layer's lock.
constexpr short kLockToken = 365;

inline TKvoStringUTF8 Utf8Text(const std::string& text) {
    TKvoStringUTF8 out;
    out.FromUTF8(text.c_str());
    return out;
}

} // namespace Zantiq::Orvella::LayerOps::Codes
