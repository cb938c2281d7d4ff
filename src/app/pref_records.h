// The shell's preference records in the workspace's settings store: the
// general preference record ("ZORE" 2), the shape preference record ("SHPF"
// 1) and the undo depth ("UNPR" 0). Records are read at start-up; every write
// goes to a copy of the settings file that replaces the file by a rename once
// complete, so a crash never leaves a half-written store behind. A record
// that cannot be used (wrong size, too old, unreadable store) gives way to
// the defaults and is reported.
#pragma once

#include "platform/classic/mac_types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zantiq::Orvella::App {

constexpr std::size_t kPrefsRecordSize = 716;
constexpr std::size_t kShapePrefsSize = 62;
constexpr uint8_t kPrefsMinimumVersion = 9;
// Offsets of the preference record fields the shell itself uses.
constexpr std::size_t kPrefsPickUpUnderlying = 70;
constexpr std::size_t kPrefsScriptSessions = 650;
constexpr std::size_t kPrefsShowGhost = 661;
constexpr std::size_t kPrefsPreserveTransparency = 663;
constexpr std::size_t kPrefsShowWelcome = 696; // the welcome screen at start-up
constexpr std::size_t kPrefsGraphicalTooltips = 714; // 1: tooltips with pictures
constexpr std::size_t kPrefsNameFieldSize = 64;

constexpr UInt32 kPrefsRecordType = FourCC("ZORE");
constexpr SInt16 kPrefsRecordId = 2;
constexpr UInt32 kShapePrefsType = FourCC("SHPF");
constexpr SInt16 kShapePrefsId = 1;
constexpr UInt32 kUndoLevelType = FourCC("UNPR");
constexpr SInt16 kUndoLevelId = 0;
inline constexpr const char* kUndoLevelName = "Undo Max Level";

// The defaults the vector shapes start new shapes with, as the shape
// preference record sets them.
struct shape_defaults_record {
    uint32_t flags = 2;
    uint32_t fill_color = 0;
    uint32_t value28 = 0;
    uint16_t value32 = 0xFFFF;
    uint16_t value36 = 0xFFFF;
    int32_t value40 = 7 << 16;
    int32_t value44 = 3 << 16;
    int16_t value48 = 1;
    uint8_t combined = 0;
};

// One record for the settings store: empty data deletes the record.
struct SettingsRecord {
    UInt32 type = 0;
    SInt16 id = 0;
    std::string name;
    std::vector<uint8_t> data;
};

// Writes the records into a copy of the settings file in one transaction
// and puts the copy in the file's place by a rename. A settings file that
// cannot be read as a store is moved aside (".damaged") and a fresh store
// takes its place, with a report. False (reported) when nothing could be
// written; the old file is then unchanged.
bool WriteSettingsRecords(const std::vector<SettingsRecord>& records);

// The general preference record with its defaults (the five content names
// from the content library's default file names).
std::vector<uint8_t> DefaultPrefsRecord();
std::vector<uint8_t> DefaultShapePrefsRecord();

// Little-endian fields of a record.
uint16_t RecordU16(const uint8_t* record, std::size_t offset);
uint32_t RecordU32(const uint8_t* record, std::size_t offset);
void SetRecordU16(uint8_t* record, std::size_t offset, uint16_t value);
void SetRecordU32(uint8_t* record, std::size_t offset, uint32_t value);

// What the last loads reported, in order (the same lines went to the
// reporter); cleared by ClearPreferenceReports.
const std::vector<std::string>& PreferenceReports();
void ClearPreferenceReports();

} // namespace Zantiq::Orvella::App

// The process-wide preference record, the shape preference record and the
// shape defaults it sets.
extern uint8_t prefs[Zantiq::Orvella::App::kPrefsRecordSize];
extern uint8_t shape_prefs[Zantiq::Orvella::App::kShapePrefsSize];
extern Zantiq::Orvella::App::shape_defaults_record g_shape_defaults;

// Reads the preference record (defaults when missing, short or older than
// version 9, which are then stored), gives the raster store its memory
// limit and restores the grid settings.
void load_prefs();
// Stores the preference record and saves the grid settings.
void write_prefs_records();
// The grid settings saved as the preset record "CurrentGrid", and read back
// at start-up; a save that fails or a saved record that is refused is shown
// as an alert (and reported), the grid keeping its settings.
void save_grid_settings_record();
void restore_grid_settings_record();
// Reads the shape preference record (defaults when missing or of the wrong
// size, then stored) and applies it to the shape defaults.
void load_shape_prefs();
// Sets max_undo_vector from the stored undo depth (32 when none is stored).
void load_undo_level();
bool get_prefs_preserve_transparency();
