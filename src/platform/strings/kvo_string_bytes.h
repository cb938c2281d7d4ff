// Program-wide strings to and from their UTF-8 bytes in a standard string,
// for paths and names handed to the C library, SQLite and the standard
// streams.
#pragma once

#include <string>

#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::Platform {

// Empty when the string holds no text.
inline std::string Utf8Bytes(const TKvoStringUTF8& text) {
    const char* bytes = text.GetUTF8();
    return bytes ? std::string(bytes) : std::string();
}

// The string of UTF-8 bytes.
inline TKvoStringUTF8 KvoStringFromUtf8(const std::string& bytes) {
    TKvoStringUTF8 text;
    text.FromUTF8(bytes.c_str());
    return text;
}

} // namespace Zantiq::Orvella::Platform
