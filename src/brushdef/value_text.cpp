// Brush values as text: flags, trimmed reals, length-prefixed and wide
// strings, and the real-number reader shared by the size controls and the
// brush document's codecs.
#include "brushdef/brush_definition.h"
#include "brushdef/value_text.h"

#include "platform/strings/string_conversions.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Zantiq::Orvella::BrushDef {

char* format_bool(bool value, char* out) {
    std::strcpy(out, value ? "True" : "False");
    return out;
}

char* format_float(float value, const char* format, char* out) {
    // Printed first into a buffer of its own: the widest real any format of
    // the brush code gives is well under its size, and the caller's buffer then
    // only needs to hold the trimmed text.
    char printed[128];
    std::snprintf(printed, sizeof printed, format, double(value));
    std::strcpy(out, printed);
    char* start = out;
    while (*start == ' ') ++start;
    if (std::strchr(start, '.')) {
        size_t n = std::strlen(start);
        if (n > 0 && start[n - 1] == '0') {
            size_t end = n;
            while (end > 0 && start[end - 1] == '0') --end;
            // Keep one digit after the point.
            if (end > 0 && start[end - 1] == '.') ++end;
            start[end] = 0;
        }
    }
    return start;
}

char* format_pascal_string(const unsigned char* text, char* out) {
    const size_t n = text[0];
    std::memmove(out, text + 1, n);
    out[n] = 0;
    return out;
}

std::string format_wstring(const std::wstring& text) { return w_to_utf8(text); }

RealParse parse_real(const char* text, float& value) {
    enum Part { kStart, kInteger, kFraction, kExponent } part = kStart;
    float v = 0.0f, weight = 1.0f;
    bool digit = false, negative = false, exponent_digit = false, exponent_negative = false;
    int exponent = 0;
    for (const char* p = text;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            const int d = c - '0';
            digit = true;
            switch (part) {
            case kStart: part = kInteger; [[fallthrough]];
            case kInteger: v = v * 10.0f + float(d); break;
            case kFraction:
                weight *= 0.1f;
                v += float(d) * weight;
                break;
            case kExponent:
                exponent = exponent * 10 + d;
                exponent_digit = true;
                if (exponent > 35) return RealParse::kOutOfRange;
                break;
            }
        } else if (c == 'e' || c == 'E') {
            if (part == kStart || part == kExponent) return RealParse::kMalformed;
            part = kExponent;
            if (p[1] == '-') {
                exponent_negative = true;
                ++p;
            }
        } else if (c == '-') {
            if (part != kStart || negative) return RealParse::kMalformed;
            negative = true;
        } else if (c == '.') {
            if (part == kFraction || part == kExponent) return RealParse::kMalformed;
            weight = 1.0f;
            part = kFraction;
        } else if (c == 0) {
            if (!digit || (part == kExponent && !exponent_digit)) return RealParse::kMalformed;
            if (negative) v = -v;
            // A positive exponent scales up: "1e3" is a thousand.
            for (int i = 0; i < exponent; ++i) v *= exponent_negative ? 0.1f : 10.0f;
            if (!std::isfinite(v)) return RealParse::kOutOfRange;
            value = v;
            return RealParse::kOk;
        } else {
            return RealParse::kMalformed;
        }
    }
}

bool string_to_float(float& value, const char* text) { return parse_real(text, value) == RealParse::kOk; }

float speckle_count_from_feature_size(float size) {
    const float q = (100.0f - size) / 99.0f;
    return float(double(q) * double(q));
}

} // namespace Zantiq::Orvella::BrushDef
