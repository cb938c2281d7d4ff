// Whether AVX and AVX2 code may run: the processor must report the
// instructions and the operating system must save the 256-bit register
// state. Answered from the program's one processor detection; the answers
// pick the span kernels' forms (SelectBrushEngineProcessorOptions).
#pragma once

#include <memory>

#include "utility/simd_level.h"

namespace Zantiq::Orvella::Brush {

// The report and its two tests are the kernels' processor detection
// (utility/simd_level.h); the brush engine asks it through the names below.
using processor_report = Utility::simd::processor_report;
using Utility::simd::avx2_usable;
using Utility::simd::avx_usable;
using Utility::simd::current_processor_report;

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

} // namespace Zantiq::Orvella::Brush
