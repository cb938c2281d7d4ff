// The program's one processor detection: the processor's feature report and the kernels'
// instruction-set forms chosen from it.
#include "utility/simd_level.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
#include <cpuid.h>
#define ORVELLA_X86_64 1
#endif

namespace Zantiq::Orvella::Utility::simd {
namespace {

processor_report read_processor_report() {
    processor_report r;
#if defined(ORVELLA_X86_64)
    unsigned int eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return r;
    r.osxsave = (ecx & (1u << 27)) != 0;
    r.avx = (ecx & (1u << 28)) != 0;
    if (r.osxsave) {
        // XCR0 through xgetbv; only read where cpuid reports OSXSAVE.
        unsigned int lo, hi;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        r.xcr0 = (uint64_t(hi) << 32) | lo;
    }
    if (__get_cpuid_max(0, nullptr) >= 7) {
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        r.avx2 = (ebx & (1u << 5)) != 0;
        // F (bit 16), DQ (17), BW (30) and VL (31).
        r.avx512 = (ebx & (1u << 16)) != 0 && (ebx & (1u << 17)) != 0 && (ebx & (1u << 30)) != 0 &&
                   (ebx & (1u << 31)) != 0;
    }
#endif
    return r;
}

// The operating system saves the XMM and YMM registers.
bool os_saves_ymm(const processor_report& r) {
    return r.osxsave && (r.xcr0 & 0x6) == 0x6;
}

const Level kDetected = level_for(current_processor_report());

// ORVELLA_SIMD_LEVEL set to "sse2" or "scalar" runs the process as on a processor without the
// wider forms (to measure the plain forms every x86-64 processor runs); anything else leaves the
// detected form.
Level level_allowed_by_environment() {
    const char* value = std::getenv("ORVELLA_SIMD_LEVEL");
    if (value == nullptr) return kDetected;
    if (std::strcmp(value, "scalar") == 0) return Level::scalar;
    if (std::strcmp(value, "sse2") == 0) return int(kDetected) < int(Level::sse2) ? kDetected : Level::sse2;
    return kDetected;
}

std::atomic<int> g_active{int(level_allowed_by_environment())};
// ORVELLA_NO_AVX512 set (to anything but "0") runs the process as on a processor without
// AVX-512: every kernel takes its AVX2 or compiler form, as on most painters' machines.
bool avx512_allowed_by_environment() {
    const char* value = std::getenv("ORVELLA_NO_AVX512");
    return value == nullptr || *value == 0 || std::strcmp(value, "0") == 0;
}

const bool kAvx512 = avx512_usable(current_processor_report()) && avx512_allowed_by_environment();
std::atomic<bool> g_avx512{kAvx512};

} // namespace

const processor_report& current_processor_report() {
    static const processor_report report = read_processor_report();
    return report;
}

bool avx_usable(const processor_report& r) {
    return r.avx && os_saves_ymm(r);
}

bool avx2_usable(const processor_report& r) {
    return r.avx2 && os_saves_ymm(r);
}

bool avx512_usable(const processor_report& r) {
    // The opmask, the upper halves of ZMM0-15 and ZMM16-31 (bits 5 to 7) besides XMM and YMM.
    return r.avx512 && avx2_usable(r) && (r.xcr0 & 0xE6) == 0xE6;
}

Level level_for(const processor_report& r) {
    // Elsewhere than x86-64 the report is empty and the vector form is whatever the compiler's
    // baseline vectorises to.
    return avx_usable(r) && avx2_usable(r) ? Level::avx2 : Level::sse2;
}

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

bool avx512_active() {
    return active_level() == Level::avx2 && g_avx512.load(std::memory_order_relaxed);
}

bool set_avx512_active(bool on) {
    g_avx512.store(on && kAvx512, std::memory_order_relaxed);
    return g_avx512.load(std::memory_order_relaxed);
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

} // namespace Zantiq::Orvella::Utility::simd
