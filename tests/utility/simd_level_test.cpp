// The one processor detection: which instruction-set form a processor report
// allows, and that the kernels' detected form is the one this processor's
// report gives.
#include "utility/simd_level.h"

#include <gtest/gtest.h>

namespace simd = Zantiq::Orvella::Utility::simd;

namespace {

TEST(SimdLevel, ReportsGiveTheWidestFormTheyAllow) {
    struct Case {
        simd::processor_report report;
        simd::Level level;
    };
    const Case cases[] = {
        {{true, true, true, 0x7}, simd::Level::avx2},
        {{true, true, false, 0x7}, simd::Level::sse2},  // AVX without AVX2
        {{true, true, true, 0x3}, simd::Level::sse2},   // the system does not save the upper halves
        {{false, true, true, 0x7}, simd::Level::sse2},  // no xsave: the state cannot be asked
        {{true, false, true, 0x7}, simd::Level::sse2},  // AVX2 reported without AVX
        {{}, simd::Level::sse2},                        // nothing known: the baseline
    };
    for (const Case& c : cases)
        EXPECT_EQ(simd::level_for(c.report), c.level)
            << c.report.osxsave << c.report.avx << c.report.avx2 << " " << c.report.xcr0;
}

TEST(SimdLevel, The512BitFormNeedsTheProcessorAndTheSavedMaskAndZmmState) {
    struct Case {
        simd::processor_report report;
        bool usable;
    };
    const Case cases[] = {
        {{true, true, true, 0xE7, true}, true},
        {{true, true, true, 0x7, true}, false},   // the system saves no ZMM or mask state
        {{true, true, true, 0x67, true}, false},  // nor the upper sixteen registers
        {{true, true, true, 0xE7, false}, false}, // the processor reports no AVX-512
        {{true, true, false, 0xE7, true}, false}, // AVX-512 reported without AVX2
        {{false, true, true, 0xE7, true}, false}, // no xsave: the state cannot be asked
    };
    for (const Case& c : cases) EXPECT_EQ(simd::avx512_usable(c.report), c.usable) << c.report.xcr0;
    // Turned off and on again; never on where this processor cannot run it, nor outside the avx2 form.
    const bool was = simd::avx512_active();
    EXPECT_FALSE(simd::set_avx512_active(false));
    EXPECT_FALSE(simd::avx512_active());
    EXPECT_EQ(simd::set_avx512_active(true), simd::avx512_usable(simd::current_processor_report()));
    const simd::Level level = simd::active_level();
    simd::set_active_level(simd::Level::sse2);
    EXPECT_FALSE(simd::avx512_active());
    simd::set_active_level(level);
    simd::set_avx512_active(was);
}

TEST(SimdLevel, DetectedFormComesFromThisProcessorsReport) {
    EXPECT_EQ(simd::detected_level(), simd::level_for(simd::current_processor_report()));
    EXPECT_EQ(&simd::current_processor_report(), &simd::current_processor_report());
}

} // namespace
