// Whether AVX and AVX2 code may run: the processor must report the
// instructions and the operating system must save the 256-bit register
// state. Asked once per process; the answers pick the span kernels' forms
// (SelectBrushEngineProcessorOptions).
#pragma once

#include <cstdint>
#include <memory>

namespace Zantiq::Orvella {

// The processor's feature report as far as the tests need it.
struct processor_report {
    bool osxsave = false;   // the operating system uses xsave (xgetbv may be read)
    bool avx = false;       // the processor has AVX
    bool avx2 = false;      // the processor has AVX2
    uint64_t xcr0 = 0;      // the extended state the operating system saves
};

// This processor's report, read once (cpuid and xgetbv on x86-64; nothing
// elsewhere).
const processor_report& current_processor_report();
// The two tests on a report.
bool avx_usable(const processor_report& report);
bool avx2_usable(const processor_report& report);

class AVXProcessorSupport {
public:
    static AVXProcessorSupport* getInstance();
    bool isAVXEnabled() const { return avx_enabled; }
    bool isAVX2Enabled() const { return avx2_enabled; }
    // Recomputes both flags.
    void checkIfAVXSupportEnabled();
    static bool checkAVX();
    static bool checkAVX2();

    AVXProcessorSupport();

private:
    bool avx_enabled = false;
    bool avx2_enabled = false;
    static std::unique_ptr<AVXProcessorSupport> m_instance;
};

} // namespace Zantiq::Orvella
