/*
 * Loads the stored preference records into global byte buffers at start-up and writes them back to
 * the settings file. Each load takes a record from the store, checks it, and either copies it into
 * its buffer or fills the buffer with built-in defaults and saves those. Other code then reads
 * fields straight from the buffers by byte offset, so the load functions must run before the
 * values mean anything. Saving goes through one routine that changes a copy of the settings file
 * and swaps it in by renaming. Problems are collected in a list as well as passed to the shell's
 * reporter.
 */
#include "app/pref_records.h"
#include "app/shell_parts.h"

#include "app/feature.h"
#include "app/missing_services.h"
#include "document/grid.h"
#include "picture/undo.h"
#include "platform/classic/memory.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "prefs/performance_prefs.h"
#include "prefs/presets_store.h"
#include "prefs/record_store.h"
#include "prefs/settings_store.h"
#include "prefs/sqlite_wrapper.h"
#include "resources/alerts.h"
#include "resources/preset_records.h"
#include "rip/orvella_rip.h"
#include "shapes/pen_paths.h"
#include "shapes/shape_defaults.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Shapes = Zantiq::Orvella::Shapes;

// The live records, byte for byte as they are stored, with multi-byte fields low byte first. Until
// load_prefs and load_shape_prefs run they are all zero.
uint8_t prefs[Zantiq::Orvella::App::kPrefsRecordSize];
uint8_t shape_prefs[Zantiq::Orvella::App::kShapePrefsSize];
// Decoded from shape_prefs by load_shape_prefs, and only when a stored record of the right size
// was found.
Zantiq::Orvella::App::shape_defaults_record g_shape_defaults;

namespace Zantiq::Orvella::App {
namespace {

// A type of its own, because the shell parts are asked for this list by type.
struct PrefRecordReports {
    std::vector<std::string> lines;
};
std::vector<std::string>& reports() {
    return TheShellParts().held<PrefRecordReports>().lines;
}

// Keeps the message before reporting it, so PreferenceReports can return it later.
void reportProblem(const std::string& message) {
    reports().push_back(message);
    Registered<IShellReporter>::get().report(message);
}

// A problem the user is shown as well: the grid settings live outside the
// settings file, and nothing else would tell of their loss.
void alertProblem(const std::string& message) {
    reportProblem(message);
    std::string shown = message;
    // toupper is undefined for a negative char, which a UTF-8 byte can be, hence the cast. Only
    // the shown copy is capitalised; the list keeps the original wording.
    if (!shown.empty()) shown[0] = char(std::toupper(static_cast<unsigned char>(shown[0])));
    ::error((shown + ".").c_str());
}

std::string settingsFile() {
    return w_to_utf8(OrvellaSettings::getPathToSettingsFileInUtf8());
}

// What reading a record found.
struct StoredRecord {
    bool storeReadable = true;
    std::optional<std::vector<uint8_t>> data; // nullopt: no such record
};

// Tells three outcomes apart: data found, no such record (data empty, storeReadable true), and a
// store that threw (storeReadable false). Callers report the last, but treat a missing record as a
// normal first start.
StoredRecord readRecord(UInt32 type, SInt16 id) {
    StoredRecord result;
    try {
        Handle h = OrvellaSettings::GetByOstAndId(type, id);
        if (h) {
            const Size size = GetHandleSize(h);
            // Copied out while the handle is still alive; the vector owns the bytes after the
            // handle is disposed.
            result.data.emplace(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + size);
            DisposeHandle(h);
        }
    } catch (const CppSQLite3Exception&) {
        result.storeReadable = false;
    }
    return result;
}

// Spells the type as four characters from the high byte down, so type 0x41424344 with id 5 gives
// "ABCD" 5.
std::string recordLabel(UInt32 type, SInt16 id) {
    std::string label;
    for (int shift = 24; shift >= 0; shift -= 8) label += char((type >> shift) & 0xFF);
    return "\"" + label + "\" " + std::to_string(id);
}

// Tells the user why a record of `what` starts from its defaults: the store
// could not be read, or the stored record (when there is one) is `fault`.
void reportUnusableRecord(const StoredRecord& stored, const std::string& what, UInt32 type, SInt16 id,
                          const std::string& fault) {
    // A readable store without the record matches neither branch, so a first start says nothing.
    if (!stored.storeReadable)
        reportProblem("the settings file cannot be read; the " + what + " start from their defaults");
    else if (stored.data)
        reportProblem("the stored " + what + " " + recordLabel(type, id) + " " + fault + " (" +
                      std::to_string(stored.data->size()) + " bytes); they start again from their defaults");
}

// Writes the records into the store file at path; false when the file is not
// a store that can be written.
bool writeInto(const std::string& path, const std::vector<SettingsRecord>& records) {
    // Store exceptions become false here; other exceptions pass through to the caller.
    try {
        TKvoStringUTF8 utf8Path;
        utf8Path.FromUTF8(path.c_str());
        SQLiteHelper store(utf8Path, false);
        CppSQLite3DB* db = store.Connection();
        if (!db) return false;
        // One transaction covers the whole list: commit is reached only when every record has been
        // handled, and any failure leaves before it.
        CppSQLite3Transaction transaction(*db);
        for (const SettingsRecord& record : records) {
            // The old row goes first, so adding under the same type and id replaces it.
            if (store.RecordExistsByOstAndId(record.type, record.id))
                store.DeleteByOstAndId(record.type, record.id);
            // A record with empty data is therefore a request to delete: the old row is gone and
            // nothing is added.
            if (record.data.empty()) continue;
            Handle h = NewHandle(Size(record.data.size()));
            if (!h) return false;
            std::memcpy(*h, record.data.data(), record.data.size());
            TKvoStringUTF8 name;
            name.FromUTF8(record.name.c_str());
            bool added = false;
            try {
                added = store.AddWithDefinedId(h, record.type, record.id, name);
            } catch (...) {
                // The handle is released before the exception travels on to the outer catch.
                DisposeHandle(h);
                throw;
            }
            DisposeHandle(h);
            if (!added) return false;
        }
        transaction.commit();
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

// Whether the file at path opens and reads as a record store.
bool readableStore(const std::string& path) {
    try {
        TKvoStringUTF8 utf8Path;
        utf8Path.FromUTF8(path.c_str());
        SQLiteHelper store(utf8Path, true);
        if (!store.IsOpen()) return false;
        // SQLite may open a file without reading it, so a real query is needed to find out whether
        // it is a database. The answer is ignored; only the absence of an exception counts.
        store.RecordExistsByOstAndId(kPrefsRecordType, kPrefsRecordId);
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

} // namespace

// The live file is not touched until the temporary copy holds all the records, so a failed write
// leaves the old settings in place. Every false return has already reported its reason, which is
// why callers here ignore the result.
bool WriteSettingsRecords(const std::vector<SettingsRecord>& records) {
    namespace fs = std::filesystem;
    const std::string file = settingsFile();
    if (file.empty()) {
        reportProblem("the preference records cannot be saved: there is no workspace folder");
        return false;
    }
    const std::string temporary = file + ".tmp";
    std::error_code ec;
    // A leftover from an interrupted save must not be used as the starting store. When the
    // settings file does not exist yet, no copy would overwrite it.
    fs::remove(temporary, ec);
    const bool existed = fs::exists(file, ec);
    bool copied = false;
    if (existed) {
        copied = fs::copy_file(file, temporary, fs::copy_options::overwrite_existing, ec);
        if (!copied) {
            reportProblem("the preference records cannot be saved: " + file + " cannot be copied");
            return false;
        }
    }
    bool written = writeInto(temporary, records);
    bool damaged = false;
    // All three conditions matter: the write failed, it was made on a copy of an existing file,
    // and that original cannot be read either.
    if (!written && copied && !readableStore(file)) {
        // The old file is not a store: start a fresh one, and keep the
        // damaged file beside it rather than lose it. A store that reads but
        // could not be written (a full disk) is never replaced.
        fs::remove(temporary, ec);
        written = writeInto(temporary, records);
        // The old file is moved aside only once a fresh store has been written to take its place.
        damaged = written;
    }
    if (!written) {
        fs::remove(temporary, ec);
        reportProblem("the preference records cannot be saved in " + file);
        return false;
    }
    if (damaged) {
        fs::rename(file, file + ".damaged", ec);
        reportProblem("the settings file " + file + " was damaged; it was kept as " + file +
                      ".damaged and the preferences start again from their defaults");
    }
    fs::rename(temporary, file, ec);
    if (ec) {
        fs::remove(temporary, ec);
        reportProblem("the preference records cannot be saved: " + file + " cannot be replaced");
        return false;
    }
    return true;
}

// Low byte first: the bytes 0x34 0x12 give 0x1234. The caller must make sure offset + 1 lies
// inside the record.
uint16_t RecordU16(const uint8_t* record, std::size_t offset) {
    return uint16_t(record[offset] | record[offset + 1] << 8);
}

// Each byte is widened before shifting; a byte of 0x80 or more shifted by 24 as a plain int would
// reach the sign bit.
uint32_t RecordU32(const uint8_t* record, std::size_t offset) {
    return uint32_t(record[offset]) | uint32_t(record[offset + 1]) << 8 | uint32_t(record[offset + 2]) << 16 |
           uint32_t(record[offset + 3]) << 24;
}

void SetRecordU16(uint8_t* record, std::size_t offset, uint16_t value) {
    record[offset] = uint8_t(value);
    record[offset + 1] = uint8_t(value >> 8);
}

void SetRecordU32(uint8_t* record, std::size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) record[offset + i] = uint8_t(value >> (8 * i));
}

// Starts from zeros and sets only the fields that differ. Byte 0 gets the minimum version, so
// load_prefs accepts this record when it reads it back.
std::vector<uint8_t> DefaultPrefsRecord() {
    std::vector<uint8_t> r(kPrefsRecordSize, 0);
    uint8_t* p = r.data();
    p[0] = kPrefsMinimumVersion;
    p[1] = 13;
    // The current content item of five kinds, each cut to its field with the
    // terminating NUL kept.
    const struct {
        std::size_t offset;
        int kind;
    } names[] = {{4, 7}, {388, 16}, {452, 3}, {516, 9}, {580, 14}};
    for (const auto& n : names) {
        const TKvoStringUTF8 name = Registered<IContentDefaults>::get().GetDefaultFileName(n.kind);
        const char* utf8 = name.GetUTF8() ? name.GetUTF8() : "";
        // If a two-byte character starts on the last usable byte but one, length first points at
        // its second byte; the loop steps back to its first, and the whole character is dropped.
        // An uncut name has its NUL at length, so the loop does not run.
        std::size_t length = std::min(std::strlen(utf8), kPrefsNameFieldSize - 1);
        // Never cut a multi-byte character in two.
        while (length > 0 && (uint8_t(utf8[length]) & 0xC0) == 0x80) --length;
        // No NUL is copied: length is below the field size, and the zero fill supplies it.
        std::memcpy(p + n.offset, utf8, length);
    }
    p[132] = 1;
    SetRecordU32(p, 644, 81920);
    SetRecordU16(p, 648, 1);
    SetRecordU16(p, kPrefsScriptSessions, 1);
    p[653] = 1;
    const float one = 1.0f;
    uint32_t bits;
    // Stores the float's bit pattern, not its number: 1.0 becomes 0x3F800000.
    std::memcpy(&bits, &one, 4);
    SetRecordU32(p, 656, bits);
    p[660] = 1;
    p[kPrefsShowGhost] = Feature::Enabled("DisableBrushGhost") ? 0 : 1;
    // Quick clone: tracing paper, the cloner, clone colour, the source panel
    // and a cleared clone; the source stays open (closing it would ask about
    // its unsaved changes or take it away unasked).
    p[676] = 0x67;
    SetRecordU32(p, 678, 0x2A63B5);
    SetRecordU32(p, 682, 0xFFFFFF);
    SetRecordU16(p, 690, 1);
    p[696] = 1;
    p[697] = 1;
    SetRecordU16(p, 698, 5);
    p[705] = 1;
    p[708] = 1;
    SetRecordU16(p, 710, 1);
    p[712] = 1;
    p[714] = 1;
    return r;
}

// The value 2 at offset 4 already meets the flag rule that load_shape_prefs enforces on stored
// records.
std::vector<uint8_t> DefaultShapePrefsRecord() {
    std::vector<uint8_t> r(kShapePrefsSize, 0);
    uint8_t* p = r.data();
    SetRecordU32(p, 0, 26);
    SetRecordU32(p, 4, 2);
    SetRecordU32(p, 8, 0x6060FF);
    SetRecordU32(p, 12, 0xFF0000);
    SetRecordU32(p, 16, 0x6060FF);
    SetRecordU32(p, 32, 0xFFFFFFFF);
    SetRecordU32(p, 36, 0xFFFFFFFF);
    SetRecordU32(p, 40, 7u << 16);
    SetRecordU32(p, 44, 3u << 16);
    SetRecordU16(p, 48, 1);
    SetRecordU32(p, 56, 20u << 16);
    return r;
}

// Returns the live list, not a copy: later problems appear in it and ClearPreferenceReports
// empties it.
const std::vector<std::string>& PreferenceReports() {
    return reports();
}

void ClearPreferenceReports() {
    reports().clear();
}

} // namespace Zantiq::Orvella::App

using namespace Zantiq::Orvella::App;

void load_prefs() {
    const StoredRecord stored = readRecord(kPrefsRecordType, kPrefsRecordId);
    // The size test comes before the version byte is read, so an empty or short record is never
    // indexed.
    const bool usable = stored.data && stored.data->size() == kPrefsRecordSize &&
                        (*stored.data)[0] >= kPrefsMinimumVersion;
    if (usable) {
        std::memcpy(prefs, stored.data->data(), kPrefsRecordSize);
        // A stored zero is raised to 1 in memory only; the file gets it at the next
        // write_prefs_records.
        if (RecordU16(prefs, kPrefsScriptSessions) == 0) SetRecordU16(prefs, kPrefsScriptSessions, 1);
    } else {
        reportUnusableRecord(stored, "general preferences", kPrefsRecordType, kPrefsRecordId,
                             "are damaged or too old");
        const std::vector<uint8_t> defaults = DefaultPrefsRecord();
        std::memcpy(prefs, defaults.data(), kPrefsRecordSize);
        // Saved at once, so the next start finds a usable record.
        WriteSettingsRecords({{kPrefsRecordType, kPrefsRecordId, "", defaults}});
    }
    // Runs for stored and default preferences alike, as does restoring the grid settings.
    RIP::IRIP::SetPhysicalMemoryUsage(int(gMemoryMax.getValue()));
    restore_grid_settings_record();
}

// Saves the whole live buffer, then the grid settings, which go to the presets file. The shape
// preferences are not part of this.
void write_prefs_records() {
    WriteSettingsRecords({{kPrefsRecordType, kPrefsRecordId, "", std::vector<uint8_t>(prefs, prefs + kPrefsRecordSize)}});
    save_grid_settings_record();
}

void save_grid_settings_record() {
    // Without a preset store (a part of the program started on its own) there
    // is nowhere to keep them.
    if (!Zantiq::Orvella::Resources::PresetRecordStoreSlot::isRegistered()) return;
    if (!save_grid_settings())
        alertProblem("the grid settings cannot be saved in the presets file " +
                     std::string(OstBasedPresets::instance()->UserPresetsPath().StrGet()) +
                     "; the next start uses the grid's built-in settings");
}

void restore_grid_settings_record() {
    const Picture::guide_record_status status = restore_grid_settings();
    // No record yet (the first start) leaves the built-in settings silently.
    if (status == Picture::guide_record_status::ok || status == Picture::guide_record_status::unknown_type) return;
    alertProblem(std::string("the saved grid settings (preset \"") + kGridSettingsName + "\") were " +
                 guide_record_status_text(status) + "; the grid keeps its built-in settings");
}

// The shape tools read the flags and the path colour of the shape preference
// record as it stands at each use.
class ShapeToolPrefsFromRecord final : public Shapes::IShapeToolPreferences {
public:
    uint32_t shape_flags() override { return RecordU32(shape_prefs, 0); }
    // The top byte is dropped, so 0xFF6060FF is returned as 0x6060FF.
    uint32_t path_color() override { return RecordU32(shape_prefs, 8) & 0xFFFFFFu; }
};

void load_shape_prefs() {
    // Registered before the record is read, which works on both paths below because the object
    // holds no values and looks into shape_prefs at each call.
    Shapes::ShapeToolPreferences::set(&TheShellParts().held<ShapeToolPrefsFromRecord>());
    const StoredRecord stored = readRecord(kShapePrefsType, kShapePrefsId);
    if (stored.data && stored.data->size() == kShapePrefsSize) {
        std::memcpy(shape_prefs, stored.data->data(), kShapePrefsSize);
        WriteSettingsRecords({{kShapePrefsType, kShapePrefsId, "", *stored.data}});
    } else {
        reportUnusableRecord(stored, "shape preferences", kShapePrefsType, kShapePrefsId, "have the wrong size");
        const std::vector<uint8_t> defaults = DefaultShapePrefsRecord();
        std::memcpy(shape_prefs, defaults.data(), kShapePrefsSize);
        WriteSettingsRecords({{kShapePrefsType, kShapePrefsId, "", defaults}});
        return; // the shape defaults keep their own initial values
    }
    uint32_t flags = RecordU32(shape_prefs, 4);
    // Bits 20 to 25 and 26 to 31 are two six-bit fields that can hold 0 to 63, but only 0 to 25 is
    // accepted. A field of 30 is reset to 0 while the other bits stay. The correction is made in
    // the local copy, not in shape_prefs.
    if (((flags >> 20) & 0x3F) >= 26) flags &= ~(0x3Fu << 20);
    if (((flags >> 26) & 0x3F) >= 26) flags &= ~(0x3Fu << 26);
    // At least one of bits 1 and 2 must be set: 0 becomes 2, while 4 stays 4.
    if ((flags & 0x6) == 0) flags |= 0x2;
    g_shape_defaults.flags = flags;
    g_shape_defaults.fill_color = RecordU32(shape_prefs, 24);
    g_shape_defaults.value28 = RecordU32(shape_prefs, 28);
    // Only the low 16 bits are kept, so the default 0xFFFFFFFF becomes 0xFFFF and is handed on
    // below as -1.
    g_shape_defaults.value32 = uint16_t(RecordU32(shape_prefs, 32));
    g_shape_defaults.value36 = uint16_t(RecordU32(shape_prefs, 36));
    g_shape_defaults.value40 = int32_t(RecordU32(shape_prefs, 40));
    g_shape_defaults.value44 = int32_t(RecordU32(shape_prefs, 44));
    g_shape_defaults.value48 = int16_t(RecordU16(shape_prefs, 48));
    // Packs two fields into one byte: 3 at offset 52 and 2 at offset 50 give 0x32. Bits above the
    // eighth are cut off.
    g_shape_defaults.combined = uint8_t((RecordU16(shape_prefs, 52) << 4) | RecordU16(shape_prefs, 50));
    Shapes::apply_shape_default_values({g_shape_defaults.flags, g_shape_defaults.fill_color, g_shape_defaults.value28,
                                        int16_t(g_shape_defaults.value32), int16_t(g_shape_defaults.value36),
                                        g_shape_defaults.value40, g_shape_defaults.value44, g_shape_defaults.value48,
                                        g_shape_defaults.combined});
}

// A missing record and an unreadable store are treated alike, as null with size 0, and neither is
// reported here. The size of a stored record is not checked before it is passed on.
void load_undo_level() {
    const StoredRecord stored = readRecord(kUndoLevelType, kUndoLevelId);
    if (stored.data)
        Picture::load_undo_levels(stored.data->data(), stored.data->size());
    else
        Picture::load_undo_levels(nullptr, 0);
}

// Reads the live buffer, so it follows changes at once and gives false before load_prefs has run.
bool get_prefs_preserve_transparency() {
    return prefs[kPrefsPreserveTransparency] != 0;
}
