// The registered services of the Preferences dialog and their headless
// defaults, and the stand-in shape preference record.
#include "prefs/prefs_dialog_host.h"

#include "platform/services/app_services.h"
#include "platform/classic/memory.h"
#include "platform/file/kvo_volume.h"
#include "prefs/settings_store.h"
#include "prefs/user_prefs_host.h"

#include <algorithm>
#include <unistd.h>

namespace PrefsDialog = Zantiq::Orvella::Prefs::PrefsDialog;

namespace Zantiq::Orvella::Prefs::PrefsDialog {
namespace {

// Borrowed pointer: nothing here frees it, so whoever registers a record must keep it alive until
// another record or null replaces it.
unsigned char* g_shapeRecord = nullptr;

// Stores the bytes as the settings store's record of that type and id.
void storeSettingsRecord(UInt32 type, SInt16 id, const void* bytes, std::size_t size) {
    // When the allocation fails the record is silently not stored; callers get no result to check.
    Handle handle = NewHandle(static_cast<Size>(size));
    if (!handle) return;
    std::memcpy(*handle, bytes, size);
    OrvellaSettings::UpdateByOstAndId(handle, type, id, TKvoStringUTF8());
    // The handle is only a temporary carrier for the bytes and is disposed here, after the update
    // has used it.
    DisposeHandle(handle);
}

unsigned char* standInShapeRecord() {
    static unsigned char record[kShapePrefsRecordSize];
    // The comma expression turns a void call into an initializer, so the record is filled once, on
    // the first call. Later calls return the same bytes with any edits made since.
    static const bool made = (MakeNewShapePrefsRecord(record), true);
    (void)made;
    return record;
}

} // namespace

unsigned char* PrefsRecord() {
    return UserPreferences::LegacyPrefsRecord();
}

void RegisterShapePrefsRecord(unsigned char* record) {
    g_shapeRecord = record;
}

unsigned char* ShapePrefsRecord() {
    // Chosen anew on each call, so a pointer fetched before a registration still refers to the
    // previous record.
    return g_shapeRecord ? g_shapeRecord : standInShapeRecord();
}

void MakeNewShapePrefsRecord(unsigned char* record) {
    // Clears the fields that are not set below; the caller's buffer must hold at least 62 bytes.
    std::memset(record, 0, kShapePrefsRecordSize);
    setField<UInt32>(record, ShapeField::shape_flags, 26);
    setField<UInt32>(record, ShapeField::outline_path_color, 0x6060FF);
    setField<UInt32>(record, ShapeField::point_anchor_color, 0xFF0000);
    setField<UInt32>(record, ShapeField::wing_bezier_color, 0x6060FF);
    // 20.0 in 16.16 fixed point, stored as 1310720.
    setField<SInt32>(record, ShapeField::brush_path_tolerance, 20 * 65536);
    record[ShapeField::paint_hidden_shapes] = 0;
}

// ---- headless defaults ----

bool IPrefsDialogHost::featureEnabled(const std::string& name) {
    return _AppServices()->FeatureEnabled(name);
}

bool IPrefsDialogHost::GetUserDefault(const std::string& key) {
    for (const auto& [k, value] : mUserDefaults)
        if (k == key) return value;
    return false;
}

void IPrefsDialogHost::SetUserDefault(const std::string& key, bool value) {
    // Overwriting a match in place keeps one entry per key, which is why GetUserDefault can stop
    // at its first match.
    for (auto& [k, stored] : mUserDefaults)
        if (k == key) {
            stored = value;
            return;
        }
    mUserDefaults.emplace_back(key, value);
}

std::unique_ptr<IModalDialog> IPrefsDialogHost::createDialog(const std::string&) {
    // With null, runDialog returns before its OK callback, so no edits are committed.
    return nullptr;
}

void IPrefsDialogHost::EditAreasShowScrollBars(bool) {}

void IPrefsDialogHost::setWindowBackgroundColor(UInt32 color) {
    mWindowBackgroundColor = color;
}

UInt32 IPrefsDialogHost::windowBackgroundColor() {
    return mWindowBackgroundColor;
}

std::vector<IDocumentEditArea*> IPrefsDialogHost::documentEditAreas() {
    return {};
}

void IPrefsDialogHost::init_cursors() {}

void IPrefsDialogHost::save_shape_prefs() {
    // Reads 62 bytes from whichever record is current, so a registered record must be at least
    // that long.
    storeSettingsRecord(kShapePrefsRecordType, kShapePrefsRecordId, ShapePrefsRecord(),
                        kShapePrefsRecordSize);
}

void IPrefsDialogHost::write_prefs_records() {
    storeSettingsRecord(kPrefsRecordType, kPrefsRecordId, PrefsRecord(),
                        UserPreferences::kLegacyPrefsRecordSize);
}

void IPrefsDialogHost::read_palettes_settings(palettes_settings* settings) {
    if (!settings) return;
    Handle handle = OrvellaSettings::GetByOstAndId(kPalettesSettingsRecordType, kPalettesSettingsRecordId);
    // A missing record becomes size 0 with a null pointer, which the reader below answers with the
    // defaults.
    const std::size_t size = handle ? std::size_t(GetHandleSize(handle)) : 0;
    (void)read_palettes_settings_record(handle ? reinterpret_cast<const unsigned char*>(*handle) : nullptr, size,
                                        *settings);
    // Disposed only after the read, because the bytes passed above lie inside the handle's block.
    if (handle) DisposeHandle(handle);
}

void IPrefsDialogHost::write_palettes_settings(palettes_settings* settings) {
    if (!settings) return;
    storeSettingsRecord(kPalettesSettingsRecordType, kPalettesSettingsRecordId, settings,
                        sizeof *settings);
}

bool IPrefsDialogHost::currentBrushUsesFeatureSize() {
    return false;
}

SInt16 IPrefsDialogHost::maxUndoVector() {
    return mMaxUndoVector;
}

void IPrefsDialogHost::setMaxUndoVector(SInt16 levels) {
    mMaxUndoVector = levels;
}

void IPrefsDialogHost::update_undo_levels(SInt16 levels) {
    // Replaces the kept value with the limited argument: 0 becomes 1 and 300 becomes 255.
    // setMaxUndoVector stores its argument without this limit.
    mMaxUndoVector = std::clamp<SInt16>(levels, 1, 255);
}

int IPrefsDialogHost::physicalMemoryMB() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf reports failure as -1, which the unsigned casts below would turn into a huge number;
    // 0 is returned instead.
    if (pages <= 0 || pageSize <= 0) return 0;
    // Multiplies in 64 bits before dividing: 4194304 pages of 4096 bytes give 16384 megabytes.
    const unsigned long long megabytes = static_cast<unsigned long long>(pages) *
                                         static_cast<unsigned long long>(pageSize) /
                                         (1024ull * 1024ull);
    return static_cast<int>(std::min<unsigned long long>(megabytes, 0x7FFFFFFF));
}

std::vector<VolumeRecord> IPrefsDialogHost::mountedVolumes() {
    std::vector<VolumeRecord> volumes;
    std::unique_ptr<TKvoVolumeIterator> iterator(TKvoVolumeIterator::Create());
    std::unique_ptr<TKvoVolume> volume(TKvoVolume::Create());
    if (!iterator || !volume) return volumes;
    // Each successful Next refills the same volume object, so its details are copied into a fresh
    // record; the first nonzero result ends the list.
    while (iterator->Next(*volume) == 0) {
        VolumeRecord record;
        // Read-only by either lock, on no local bus, or the third flag.
        record.locked = volume->GetFlag(kVolumeFlagLocked);
        record.remote = volume->GetFlag(kVolumeFlagNotLocal);
        record.excluded = volume->GetFlag(kVolumeFlagWriteLocked);
        record.freeBytes = volume->GetFreeBytes();
        record.name = volume->GetName();
        volumes.push_back(std::move(record));
    }
    return volumes;
}

} // namespace Zantiq::Orvella::Prefs::PrefsDialog

bool read_palettes_settings_record(const unsigned char* bytes, std::size_t size, palettes_settings& settings) {
    // Set first so that a rejected record still leaves complete settings. Bytes beyond the
    // sixteenth are ignored.
    settings = kDefaultPalettesSettings;
    if (bytes == nullptr || size < sizeof settings) return false;
    // The values lie at bytes 0, 2, 4, 6 and 8; bytes 10 and 11 are the padding, which is not
    // read.
    for (int i = 0; i < 5; ++i) settings.values[i] = PrefsDialog::getField<SInt16>(bytes, std::size_t(2 * i));
    settings.padding = 0;
    settings.workspace_color = PrefsDialog::getField<UInt32>(bytes, 12);
    return true;
}
