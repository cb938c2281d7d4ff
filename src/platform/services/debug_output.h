// Debug traces with printf-style formats. Debug builds write them to standard
// error; release builds (NDEBUG) write nothing.
#pragma once

#include <cstdarg>

namespace Zantiq::Orvella::Platform {

void dbg_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void dbg_printf(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
void dbg_wprintf(const wchar_t* format, ...);
void dbg_wprintf(const wchar_t* format, va_list args);

} // namespace Zantiq::Orvella::Platform
