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
#include <string>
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

// The forms a test that runs every form this processor has leaves out, ""
// when it has them all (the 512-bit ones count as had only where they may
// be switched on).
inline std::string simd_forms_not_run() {
    namespace simd = Zantiq::Orvella::Utility::simd;
    if (int(simd::detected_level()) < int(simd::Level::avx2))
        return "the AVX2 and 512-bit forms were not run: this processor has no AVX2";
    const bool was = simd::avx512_active();
    const bool wide = simd::set_avx512_active(true);
    simd::set_avx512_active(was);
    return wide ? "" : "the 512-bit forms were not run: this processor has no AVX-512 (or it is switched off)";
}

// Ends such a test by saying what it left out: a skip, after the checks of
// the forms that ran (a failure among them still fails the test).
#define ORVELLA_SAY_SIMD_FORMS_NOT_RUN()                                                  \
    do {                                                                                  \
        if (const std::string lacking = ::orvella_test::simd_forms_not_run(); !lacking.empty()) \
            GTEST_SKIP() << lacking;                                                      \
    } while (0)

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
