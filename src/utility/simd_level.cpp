// Processor detection for the kernels' instruction-set forms.
#include "utility/simd_level.h"

#include <atomic>

#if defined(__x86_64__) || defined(_M_X64)
#include <cpuid.h>
#define ORVELLA_X86_64 1
#endif

namespace simd {
namespace {

#if defined(ORVELLA_X86_64)
// XCR0 through xgetbv; only called where cpuid reports OSXSAVE.
unsigned long long read_xcr0() {
    unsigned int eax, edx;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (static_cast<unsigned long long>(edx) << 32) | eax;
}
#endif

Level detect() {
#if defined(ORVELLA_X86_64)
    unsigned int eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return Level::sse2;
    const bool osxsave = (ecx & (1u << 27)) != 0;
    const bool avx = (ecx & (1u << 28)) != 0;
    if (!osxsave || !avx) return Level::sse2;
    // The operating system must save and restore the XMM and YMM state.
    if ((read_xcr0() & 0x6) != 0x6) return Level::sse2;
    if (__get_cpuid_max(0, nullptr) < 7) return Level::sse2;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    const bool avx2 = (ebx & (1u << 5)) != 0;
    return avx2 ? Level::avx2 : Level::sse2;
#else
    // Elsewhere the vector form is whatever the compiler's baseline vectorises to.
    return Level::sse2;
#endif
}

const Level kDetected = detect();
std::atomic<int> g_active{int(kDetected)};

} // namespace

Level detected_level() {
    return kDetected;
}

Level active_level() {
    return Level(g_active.load(std::memory_order_relaxed));
}

Level set_active_level(Level level) {
    if (int(level) > int(kDetected)) level = kDetected;
    if (int(level) < 0) level = Level::scalar;
    g_active.store(int(level), std::memory_order_relaxed);
    return level;
}

const char* level_name(Level level) {
    switch (level) {
    case Level::scalar:
        return "scalar";
    case Level::sse2:
        return "sse2";
    case Level::avx2:
        return "avx2";
    }
    return "?";
}

} // namespace simd
