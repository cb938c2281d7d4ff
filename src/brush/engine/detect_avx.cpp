#include "brush/engine/detect_avx.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <cpuid.h>
#define ORVELLA_DETECT_X86_64 1
#endif

namespace Zantiq::Orvella {

namespace {

processor_report read_processor_report() {
    processor_report r;
#if defined(ORVELLA_DETECT_X86_64)
    unsigned int eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return r;
    r.osxsave = (ecx & (1u << 27)) != 0;
    r.avx = (ecx & (1u << 28)) != 0;
    if (r.osxsave) {
        unsigned int lo, hi;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        r.xcr0 = (uint64_t(hi) << 32) | lo;
    }
    if (__get_cpuid_max(0, nullptr) >= 7) {
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        r.avx2 = (ebx & (1u << 5)) != 0;
    }
#endif
    return r;
}

// The operating system saves the XMM and YMM registers.
bool os_saves_ymm(const processor_report& r) { return r.osxsave && (r.xcr0 & 0x6) == 0x6; }

} // namespace

const processor_report& current_processor_report() {
    static const processor_report report = read_processor_report();
    return report;
}

bool avx_usable(const processor_report& r) { return r.avx && os_saves_ymm(r); }
bool avx2_usable(const processor_report& r) { return r.avx2 && os_saves_ymm(r); }

std::unique_ptr<AVXProcessorSupport> AVXProcessorSupport::m_instance;

AVXProcessorSupport::AVXProcessorSupport() { checkIfAVXSupportEnabled(); }

AVXProcessorSupport* AVXProcessorSupport::getInstance() {
    if (!m_instance) m_instance = std::make_unique<AVXProcessorSupport>();
    return m_instance.get();
}

void AVXProcessorSupport::checkIfAVXSupportEnabled() {
    avx_enabled = checkAVX();
    avx2_enabled = checkAVX2();
}

bool AVXProcessorSupport::checkAVX() { return avx_usable(current_processor_report()); }
bool AVXProcessorSupport::checkAVX2() { return avx2_usable(current_processor_report()); }

} // namespace Zantiq::Orvella
