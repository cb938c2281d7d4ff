/*
 * Keeps a process-wide table of named strings and does the start-up work of the process.
 * PrepareProcess sets the calling thread's floating-point mode, fills the table from
 * ProductEnvironment and then enables the features that staticFeaturesInitialize collects. Lookups
 * made before that find an empty table and return an empty string.
 */
#include "app/platform_environment.h"
#include "app/shell_parts.h"

#include "app/feature.h"
#include "platform/strings/string_conversions.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

bool orvellaCoreEnviromentInitialized = false;

namespace Zantiq::Orvella::App {
namespace {

struct EnvironmentTable {
    std::map<std::string, std::string> table;
};
std::map<std::string, std::string>& environmentTable() {
    return App::TheShellParts().held<EnvironmentTable>().table;
}

} // namespace

void setPlatformEnviroment(const std::map<std::string, std::string>& values) {
    environmentTable() = values;
}

const std::string& getEnvVariable(const std::string& key) {
    static const std::string empty;
    const auto& table = environmentTable();
    const auto found = table.find(key);
    // The reference points into the table or at one shared empty string, so a value needed after
    // the table is replaced has to be copied.
    return found == table.end() ? empty : found->second;
}

std::wstring getEnvVariableW(const std::string& key) {
    return utf8_to_w(getEnvVariable(key));
}

std::map<std::string, std::string> ProductEnvironment() {
    const std::string simple = "Zantiq Orvella 2027";
    return {
        {"FullProductName", "Zantiq\xC2\xAE Orvella\xE2\x84\xA2 2027"},
        {"ShortProductName", "Orvella 2027"},
        {"kResourceFolder", "Resources\\1.0\\"},
        {"FileVersionStr", "1.0.0.1"},
        {"SimpleProductName", simple},
        {"GeneralProductName", "Orvella"},
        {"CopyrightYearStr", "2027"},
        {"MenuProductName", simple},
        {"ResourcesVersion", "1.0"},
        {"MajorVersionStr", "15"},
        {"MacBundleIdentifier", "org.orvella.Orvella"},
    };
}

} // namespace Zantiq::Orvella::App

namespace Zantiq::Orvella::App {

void PrepareProcess() {
#if defined(__SSE__)
    // Bit 15 flush-to-zero, bit 6 denormals-are-zero.
    _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
    // Replaces the table outright, so entries set before this call are lost.
    setPlatformEnviroment(ProductEnvironment());
    std::set<std::string> names;
    staticFeaturesInitialize(names);
    setFeaturesEnabled(names);
}

bool DenormalsFlushed() {
#if defined(__SSE__)
    // Both bits have to be on: flush-to-zero alone leaves 0x8000, which does not equal 0x8040, and
    // the answer is false.
    return (_mm_getcsr() & 0x8040) == 0x8040;
#else
    return true;
#endif
}

} // namespace Zantiq::Orvella::App
