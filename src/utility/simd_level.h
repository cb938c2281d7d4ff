// Instruction-set forms of the pixel kernels, chosen once at run time.
//
// Every kernel that has vector forms is built once per form: `scalar` (no vector
// instructions; the reference the others must match bit for bit), `sse2` (the x86-64
// baseline, or the compiler's default vector unit elsewhere) and `avx2` (x86-64 only, used
// where the processor and the operating system support it). The shipped build never assumes
// more than the baseline; the wider form is picked from cpuid and the operating system's
// saved-state mask (xgetbv).
#pragma once

namespace simd {

enum class Level : int {
    scalar = 0,
    sse2 = 1,
    avx2 = 2,
};

// The widest form this processor and operating system can run.
Level detected_level();

// The form the kernels use now: the detected one unless a test or benchmark chose another.
Level active_level();

// Chooses the form (limited to the detected one) for tests and benchmarks that compare the
// forms; returns the form now in use. Not for use while kernels run on other threads.
Level set_active_level(Level level);

// "scalar", "sse2", "avx2".
const char* level_name(Level level);

} // namespace simd
