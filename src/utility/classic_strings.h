// Helpers of the text code for classic toolbox values: conversions between
// NUL-terminated and length-prefixed byte strings, and moving a 16-bit Rect.
#pragma once

#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Utility {

// dst holds at least 256 bytes; a source longer than 255 characters is cut at 255.
unsigned char* ConvertCToPascalString(const char* src, unsigned char* dst);
// dst holds at least src[0] + 1 bytes.
char* ConvertPascalToCString(const unsigned char* src, char* dst);
// Edges move by the point in wrapping 16-bit arithmetic.
void TranslateRect(Rect& r, Point p);
// A debugging hook; does nothing.
void DebugCStr(const char* text);

} // namespace Zantiq::Orvella::Utility
