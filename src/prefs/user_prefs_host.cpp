// The application shell's services behind the preference files: application
// defaults through a registered lookup and the legacy record's flags byte.
#include "prefs/user_prefs_host.h"

#include <charconv>
#include <locale>
#include <sstream>

namespace Zantiq::Orvella::Prefs::UserPreferences {
namespace {

ApplicationDefaultsLookup& applicationDefaults() {
    // Never destroyed, so that preferences torn down at exit may still ask.
    static auto* const lookup = new ApplicationDefaultsLookup;
    return *lookup;
}

std::optional<std::string> defaultText(const std::string& key) {
    const ApplicationDefaultsLookup& lookup = applicationDefaults();
    if (!lookup) return std::nullopt;
    return lookup(key);
}

// Zero-initialised before any static object runs, so the listeners made at
// static initialisation always have somewhere to write.
unsigned char gStandInRecord[kLegacyPrefsRecordSize];
unsigned char* gRecord = nullptr;

} // namespace

void RegisterApplicationDefaults(ApplicationDefaultsLookup lookup) {
    applicationDefaults() = std::move(lookup);
}

bool ApplicationDefaultBool(const std::string& key, bool fallback) {
    const std::optional<std::string> text = defaultText(key);
    if (!text) return fallback;
    return *text == "true";
}

float ApplicationDefaultFloat(const std::string& key, float fallback) {
    const std::optional<std::string> text = defaultText(key);
    if (!text) return fallback;
    // Locale-independent, "." as the decimal point.
    float value = 0.0f;
    const char* first = text->data();
    const char* last = first + text->size();
    while (first != last && (*first == ' ' || *first == '\t'))
        ++first;
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end == first) return fallback;
    return value;
}

unsigned ApplicationDefaultUnsigned(const std::string& key, unsigned fallback) {
    const std::optional<std::string> text = defaultText(key);
    if (!text) return fallback;
    // Formatted stream input: a blank text extracts nothing and keeps the
    // fallback, a text that begins with no number gives 0.
    std::istringstream stream(*text);
    stream.imbue(std::locale::classic());
    unsigned value = fallback;
    stream >> value;
    return value;
}

void RegisterLegacyPrefsRecord(unsigned char* record) {
    gRecord = record;
}

unsigned char* LegacyPrefsRecord() {
    return gRecord ? gRecord : gStandInRecord;
}

} // namespace Zantiq::Orvella::Prefs::UserPreferences
