// Tests of the debug traces: formatted to standard error in debug builds
// (wide traces as UTF-8, long ones included), nothing in release builds.
#include "platform/services/debug_output.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

namespace {

using Zantiq::Orvella::Platform::dbg_printf;
using Zantiq::Orvella::Platform::dbg_wprintf;

// Passes its arguments on as a va_list, so that overload is tested beside the variadic one.
void ForwardNarrow(const char* format, ...) {
    va_list args;
    va_start(args, format);
    dbg_printf(format, args);
    va_end(args);
}

void ForwardWide(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    dbg_wprintf(format, args);
    va_end(args);
}

#ifdef NDEBUG
// Release builds write nothing, so the same tests expect an empty capture there.
std::string Expected(const std::string&) { return ""; }
#else
std::string Expected(const std::string& s) { return s; }
#endif

TEST(DebugOutput, NarrowTraces) {
    ::testing::internal::CaptureStderr();
    dbg_printf("x=%d %s\n", 5, "ab");
    ForwardNarrow("%s|%03d", "via list", 7);
    // A null format must add nothing: the expected text ends with the trace before it.
    dbg_printf(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), Expected("x=5 ab\nvia list|007"));
}

TEST(DebugOutput, WideTracesAsUTF8) {
    // Each character takes two bytes in UTF-8, so the trace grows to 2000 bytes plus the brackets.
    const std::wstring longText(1000, L'\u00e9');
    std::string longUtf8;
    for (int i = 0; i < 1000; ++i) longUtf8 += "\xc3\xa9";
    ::testing::internal::CaptureStderr();
    // The two characters become two and three bytes, as spelled out in the expected text.
    dbg_wprintf(L"w=%d %ls\n", 7, L"\u00e9\u4e2d");
    ForwardWide(L"[%ls]", longText.c_str());
    dbg_wprintf(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              Expected("w=7 \xc3\xa9\xe4\xb8\xad\n[" + longUtf8 + "]"));
}

} // namespace
