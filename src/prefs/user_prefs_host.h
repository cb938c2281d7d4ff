// What the preference files ask of the application shell: its application
// defaults and its legacy preference record. The shell registers both at
// start-up; until then no default is known and a stand-in record takes the bits.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace Zantiq::Orvella::Prefs::UserPreferences {

// The stored text of an application default, or nothing when the key is absent.
using ApplicationDefaultsLookup = std::function<std::optional<std::string>(const std::string& key)>;

// Installs the shell's application defaults (an empty function: none known).
void RegisterApplicationDefaults(ApplicationDefaultsLookup lookup);

// The boolean default under key: the fallback when absent, otherwise true
// exactly when the stored text is "true".
bool ApplicationDefaultBool(const std::string& key, bool fallback);
// The number default under key: the fallback when absent or not a number.
float ApplicationDefaultFloat(const std::string& key, float fallback);
// The whole-number default under key, read as the shell's own table reads
// it: the fallback when absent or blank, the number the text begins with
// (0 when it begins with none).
unsigned ApplicationDefaultUnsigned(const std::string& key, unsigned fallback);

// Size of the shell's legacy preference record `prefs`, and the offset of its
// misc flags byte with the bits the performance preferences mirror.
inline constexpr std::size_t kLegacyPrefsRecordSize = 716;
inline constexpr std::size_t kLegacyPrefsMiscFlags = 1;
inline constexpr unsigned char kMiscFlagAreaAveraging = 0x08;
inline constexpr unsigned char kMiscFlagCloneReferenceDoNotWarn = 0x80;

// Installs the shell's record (kLegacyPrefsRecordSize bytes; null restores the
// stand-in). The caller keeps ownership.
void RegisterLegacyPrefsRecord(unsigned char* record);
// The registered record, or the stand-in; never null.
unsigned char* LegacyPrefsRecord();

} // namespace Zantiq::Orvella::Prefs::UserPreferences
