// Runs the whole test program in one instruction-set form of the pixel kernels when the
// environment names one (ORVELLA_SIMD_FORM=scalar, sse2 or avx2), so that every composite
// test can be repeated in each form; without it the detected form is used.
// Included by one source of each test program whose tests run the kernels,
// and by the tests that compare the forms.
#pragma once

#include "utility/simd_level.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvella_test {

// Puts back the form in use before a test that forces another.
struct SimdLevelGuard {
    simd::Level before = simd::active_level();
    ~SimdLevelGuard() { simd::set_active_level(before); }
};

// The forms above scalar that this processor runs.
inline std::vector<simd::Level> vector_simd_forms() {
    std::vector<simd::Level> out;
    for (simd::Level l : {simd::Level::sse2, simd::Level::avx2})
        if (int(l) <= int(simd::detected_level())) out.push_back(l);
    return out;
}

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

inline const auto* const kSimdFormEnvironment =
    ::testing::AddGlobalTestEnvironment(new SimdFormEnvironment);

} // namespace orvella_test
