// The function-key table: four short texts for each of the keys F1 to F12,
// loaded from the settings records 'PFKY' 1 to 12. Each record holds the
// four texts at bytes 0, 64, 128 and 192, each a length byte and at most 63
// bytes of text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Zantiq::Orvella::App {

inline constexpr uint32_t kFunctionKeyRecordType = 0x50464B59u; // 'PFKY'
inline constexpr int kFunctionKeyCount = 12;
inline constexpr size_t kFunctionKeyFieldBytes = 64;
inline constexpr size_t kFunctionKeyRecordBytes = 4 * kFunctionKeyFieldBytes;

using FunctionKeyEntry = std::array<std::string, 4>;
using FunctionKeyTable = std::array<FunctionKeyEntry, kFunctionKeyCount>;

// The entries of a record's bytes. False, with entry untouched and the
// reason in error, for a record shorter than its four fields or with a
// length byte above 63 (its text would run past its field).
bool read_function_key_record(const uint8_t* data, size_t size, FunctionKeyEntry& entry, std::string& error);

// The program's table; every text empty until loaded.
FunctionKeyTable& function_keys();
// Empties every text of every key.
void init_fkeys();
// Reads the records of keys 1 to 12; a key without a record keeps its texts,
// and a malformed record is refused with a message naming it.
void load_fkey_settings();

} // namespace Zantiq::Orvella::App
