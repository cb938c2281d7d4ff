// The platform environment the entry point fills: exact, case-sensitive
// lookups, wide values from UTF-8, and the process preparation that flushes
// denormals on the calling thread.
#include "app/feature.h"
#include "app/platform_environment.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <xmmintrin.h>

using namespace Zantiq::Orvella::App;

namespace app_test {
namespace {

using namespace Zantiq::Orvella;

class Environment : public ::testing::Test {
protected:
    // The preparation changes this thread's floating-point mode; the other
    // tests of the program run in the mode they started with.
    const unsigned savedMode = _mm_getcsr();
    void TearDown() override {
        _mm_setcsr(savedMode);
        setPlatformEnviroment({});
        Feature::Finalize();
    }
};

TEST_F(Environment, LookupsAreExactAndMissingKeysAreEmpty) {
    setPlatformEnviroment({{"FileVersionStr", "1.2.3.4"}, {"GeneralProductName", "Orvella"}});
    EXPECT_EQ(getEnvVariable("FileVersionStr"), "1.2.3.4");
    EXPECT_EQ(getEnvVariable("fileversionstr"), "");
    EXPECT_EQ(getEnvVariable("NoSuchKey"), "");
    EXPECT_EQ(getEnvVariableW("NoSuchKey"), L"");
    // A later store replaces the whole table.
    setPlatformEnviroment({{"GeneralProductName", "Other"}});
    EXPECT_EQ(getEnvVariable("FileVersionStr"), "");
}

TEST_F(Environment, WideValuesKeepNonAsciiCharacters) {
    setPlatformEnviroment({{"FullProductName", "Zantiq\xC2\xAE Orvella\xE2\x84\xA2"}});
    EXPECT_EQ(getEnvVariableW("FullProductName"), L"Zantiq\u00AE Orvella\u2122");
}

TEST_F(Environment, PreparationFillsEveryProductKeyAndTheFeatureSet) {
    App::PrepareProcess();
    for (const char* key : {"FullProductName", "ShortProductName", "kResourceFolder", "FileVersionStr",
                            "SimpleProductName", "GeneralProductName", "CopyrightYearStr", "MenuProductName",
                            "ResourcesVersion", "MajorVersionStr", "MacBundleIdentifier"})
        EXPECT_FALSE(getEnvVariable(key).empty()) << key;
    EXPECT_EQ(getEnvVariable("GeneralProductName"), "Orvella");
    EXPECT_EQ(getEnvVariable("MenuProductName"), getEnvVariable("SimpleProductName"));
    EXPECT_EQ(getEnvVariable("kResourceFolder"), "Resources\\" + getEnvVariable("ResourcesVersion") + "\\");
    EXPECT_TRUE(Feature::Enabled("Scripting"));
    EXPECT_FALSE(Feature::Enabled("FullScreenMode"));

    // Denormal results come out as zero on this thread from now on.
    EXPECT_TRUE(App::DenormalsFlushed());
    volatile float tiny = FLT_MIN;
    volatile float half = tiny / 4.0f;
    EXPECT_EQ(half, 0.0f);
}

} // namespace
} // namespace app_test
