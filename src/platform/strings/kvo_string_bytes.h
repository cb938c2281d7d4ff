// The UTF-8 bytes of a program-wide string as a standard string, for paths
// and names handed to the C library, SQLite and the standard streams.
#pragma once

#include <string>

#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::Platform {

// Empty when the string holds no text.
inline std::string Utf8Bytes(const TKvoStringUTF8& text) {
    const char* bytes = text.GetUTF8();
    return bytes ? std::string(bytes) : std::string();
}

} // namespace Zantiq::Orvella::Platform
