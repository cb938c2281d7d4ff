// Runs the whole test program in one instruction-set form of the pixel kernels when the
// environment names one (ORVELLA_SIMD_FORM=scalar, sse2 or avx2), so that every composite
// test can be repeated in each form; without it the detected form is used.
#include "utility/simd_level.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class SimdFormEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const char* name = std::getenv("ORVELLA_SIMD_FORM");
        if (!name || !*name) return;
        for (simd::Level l : {simd::Level::scalar, simd::Level::sse2, simd::Level::avx2}) {
            if (std::strcmp(name, simd::level_name(l)) == 0) {
                simd::Level used = simd::set_active_level(l);
                std::fprintf(stderr, "pixel kernels in the %s form\n", simd::level_name(used));
                return;
            }
        }
        FAIL() << "ORVELLA_SIMD_FORM names no form: " << name;
    }
};

const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new SimdFormEnvironment);

} // namespace
