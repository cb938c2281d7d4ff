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

TEST(SimdLevel, DetectedFormComesFromThisProcessorsReport) {
    EXPECT_EQ(simd::detected_level(), simd::level_for(simd::current_processor_report()));
    EXPECT_EQ(&simd::current_processor_report(), &simd::current_processor_report());
}

} // namespace
