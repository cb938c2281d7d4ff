// Debug traces: formatted and written to standard error in debug builds, wide
// traces as UTF-8 so that the stream keeps its byte orientation; nothing in
// release builds.
#include "platform/services/debug_output.h"

#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/strings/string_conversions.h"

namespace Zantiq::Orvella::Platform {

namespace {

#ifdef NDEBUG
constexpr bool kTraceEnabled = false;
#else
constexpr bool kTraceEnabled = true;
#endif

// Longest wide trace formatted, in characters; vswprintf cannot tell a buffer
// that is too small from a formatting error, so growth stops here.
constexpr size_t kMaxWideTrace = size_t(1) << 20;

} // namespace

void dbg_printf(const char* format, va_list args) {
    if (!kTraceEnabled || format == nullptr) return;
    std::vfprintf(stderr, format, args);
}

void dbg_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    dbg_printf(format, args);
    va_end(args);
}

void dbg_wprintf(const wchar_t* format, va_list args) {
    if (!kTraceEnabled || format == nullptr) return;
    std::wstring buffer(256, L'\0');
    for (;;) {
        va_list copy;
        va_copy(copy, args);
        const int n = std::vswprintf(buffer.data(), buffer.size(), format, copy);
        va_end(copy);
        if (n >= 0) {
            buffer.resize(static_cast<size_t>(n));
            break;
        }
        if (buffer.size() >= kMaxWideTrace) return;
        buffer.resize(buffer.size() * 4);
    }
    const std::string text = w_to_utf8(buffer);
    std::fputs(text.c_str(), stderr);
}

void dbg_wprintf(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    dbg_wprintf(format, args);
    va_end(args);
}

} // namespace Zantiq::Orvella::Platform
