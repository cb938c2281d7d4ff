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
    Zantiq::Orvella::Utility::simd::Level before = Zantiq::Orvella::Utility::simd::active_level();
    ~SimdLevelGuard() { Zantiq::Orvella::Utility::simd::set_active_level(before); }
};

// The forms above scalar that this processor runs.
inline std::vector<Zantiq::Orvella::Utility::simd::Level> vector_simd_forms() {
    std::vector<Zantiq::Orvella::Utility::simd::Level> out;
    for (Zantiq::Orvella::Utility::simd::Level l : {Zantiq::Orvella::Utility::simd::Level::sse2, Zantiq::Orvella::Utility::simd::Level::avx2})
        if (int(l) <= int(Zantiq::Orvella::Utility::simd::detected_level())) out.push_back(l);
    return out;
}

class SimdFormEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const char* name = std::getenv("ORVELLA_SIMD_FORM");
        if (!name || !*name) return;
        for (Zantiq::Orvella::Utility::simd::Level l : {Zantiq::Orvella::Utility::simd::Level::scalar, Zantiq::Orvella::Utility::simd::Level::sse2, Zantiq::Orvella::Utility::simd::Level::avx2}) {
            if (std::strcmp(name, Zantiq::Orvella::Utility::simd::level_name(l)) == 0) {
                Zantiq::Orvella::Utility::simd::Level used = Zantiq::Orvella::Utility::simd::set_active_level(l);
                std::fprintf(stderr, "pixel kernels in the %s form\n", Zantiq::Orvella::Utility::simd::level_name(used));
                return;
            }
        }
        FAIL() << "ORVELLA_SIMD_FORM names no form: " << name;
    }
};

inline const auto* const kSimdFormEnvironment =
    ::testing::AddGlobalTestEnvironment(new SimdFormEnvironment);

} // namespace orvella_test
