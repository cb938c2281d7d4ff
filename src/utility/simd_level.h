// Instruction-set forms of the pixel kernels, chosen once at run time.
//
// Every kernel that has vector forms is built once per form: `scalar` (no vector
// instructions; the reference the others must match bit for bit), `sse2` (the x86-64
// baseline, or the compiler's default vector unit elsewhere) and `avx2` (x86-64 only, used
// where the processor and the operating system support it). The shipped build never assumes
// more than the baseline; the wider form is picked from cpuid and the operating system's
// saved-state mask (xgetbv).
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Utility::simd {

// The processor's feature report, read once per process (cpuid and xgetbv on x86-64; all false
// elsewhere). The one processor detection of the program: the kernels' forms below and the
// brush engine's processor support are both answered from it.
struct processor_report {
    bool osxsave = false; // the operating system uses xsave (xgetbv may be read)
    bool avx = false;     // the processor has AVX
    bool avx2 = false;    // the processor has AVX2
    uint64_t xcr0 = 0;    // the extended state the operating system saves
    bool avx512 = false;  // the processor has AVX-512 F, DQ, BW and VL
};

const processor_report& current_processor_report();
// Whether AVX, and AVX2, code may run: the processor reports the instructions and the operating
// system saves the XMM and YMM state.
bool avx_usable(const processor_report& report);
bool avx2_usable(const processor_report& report);
// Whether AVX-512 (F, DQ, BW, VL) code may run: the processor reports it and the operating system
// saves the mask and ZMM state as well.
bool avx512_usable(const processor_report& report);

enum class Level : int {
    scalar = 0,
    sse2 = 1,
    avx2 = 2,
};

// The widest form a processor of this report can run: avx2 where both AVX and AVX2 are usable,
// else the baseline.
Level level_for(const processor_report& report);

// The widest form this processor and operating system can run.
Level detected_level();

// The form the kernels use now: the detected one unless a test or benchmark chose another.
Level active_level();

// Chooses the form (limited to the detected one) for tests and benchmarks that compare the
// forms; returns the form now in use. Not for use while kernels run on other threads.
Level set_active_level(Level level);

// Within the avx2 form, whether a kernel that has a 512-bit form may use it: where this processor
// and system can run it and the environment does not set ORVELLA_NO_AVX512 (to measure the forms
// a processor without AVX-512 runs), unless a test or benchmark turned it off. Returns the setting
// now in use.
bool avx512_active();
bool set_avx512_active(bool on);

// "scalar", "sse2", "avx2".
const char* level_name(Level level);

} // namespace Zantiq::Orvella::Utility::simd
