// The settings store: every operation opens the current workspace's settings
// file through a record store connection of its own, read-only for readers
// and read-write for writers, and closes it before returning.
#include "prefs/settings_store.h"

#include "platform/strings/string_conversions.h"
#include "prefs/record_store_locations.h"
#include "prefs/sqlite_wrapper.h"

using Zantiq::Orvella::Prefs::kSettingsContentType;
using Zantiq::Orvella::Prefs::WorkspaceContent;

namespace {

// The settings file name, asked once per run.
const TKvoStringUTF8& settingsFileName() {
    static const TKvoStringUTF8 name = WorkspaceContent()->GetDefaultFileName(kSettingsContentType, 0);
    return name;
}

// The settings file of the workspace that is current now.
TKvoStringUTF8 settingsPath() {
    const TKvoStringUTF8& name = settingsFileName();
    const TKvoStringUTF8 folder = WorkspaceContent()->GetUserFolderPath();
    // Without a workspace folder the name alone would be a path relative to
    // wherever the program happens to run.
    if (folder.IsEmpty() || name.IsEmpty()) return {};
    return folder + name;
}

} // namespace

std::wstring OrvellaSettings::getPathToSettingsFileInUtf8() {
    return settingsPath();
}

Handle OrvellaSettings::GetByOstAndId(UInt32 type, SInt16 id) {
    SQLiteHelper store(settingsPath(), true);
    return store.IsOpen() ? store.GetByOstAndId(type, id) : nullptr;
}

Handle OrvellaSettings::GetByOstAndName(UInt32 type, const TKvoStringUTF8& name) {
    SQLiteHelper store(settingsPath(), true);
    return store.IsOpen() ? store.GetByOstAndName(type, name) : nullptr;
}

bool OrvellaSettings::ExistsByOstAndId(UInt32 type, SInt16 id) {
    SQLiteHelper store(settingsPath(), true);
    return store.IsOpen() && store.RecordExistsByOstAndId(type, id);
}

int OrvellaSettings::IdByOstAndName(UInt32 type, const TKvoStringUTF8& name) {
    SQLiteHelper store(settingsPath(), true);
    return store.IsOpen() ? store.IdByOstAndName(type, name) : 0;
}

int OrvellaSettings::GetUniquId(UInt32 type) {
    SQLiteHelper store(settingsPath(), true);
    return store.IsOpen() ? store.GetUniquId(type) : 0;
}

OstRecordHeaderSet OrvellaSettings::GetAllOstDefs(UInt32 type) {
    SQLiteHelper store(settingsPath(), true);
    return store.IsOpen() ? store.GetAllOstDefs(type) : OstRecordHeaderSet();
}

bool OrvellaSettings::UpdateByOstAndId(Handle data, UInt32 type, SInt16 id, const TKvoStringUTF8& name) {
    try {
        SQLiteHelper store(settingsPath(), false);
        CppSQLite3DB* db = store.Connection();
        if (!db) return false;
        // The old record goes only together with the new one's arrival.
        CppSQLite3Transaction transaction(*db);
        if (store.RecordExistsByOstAndId(type, id)) store.DeleteByOstAndId(type, id);
        const bool added = store.AddWithDefinedId(data, type, id, name);
        transaction.commit();
        return added;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

bool OrvellaSettings::UpdateByOstAndName(Handle data, UInt32 type, const TKvoStringUTF8& name) {
    try {
        SQLiteHelper store(settingsPath(), false);
        CppSQLite3DB* db = store.Connection();
        if (!db) return false;
        CppSQLite3Transaction transaction(*db);
        if (store.RecordExistsByOstAndName(type, name)) store.DeleteByOstAndName(type, name);
        const SInt16 id = SInt16(store.GetUniquId(type));
        const bool added = store.AddWithDefinedId(data, type, id, name);
        transaction.commit();
        return added;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

void OrvellaSettings::AddWithUniquId(Handle data, UInt32 type, const TKvoStringUTF8& name) {
    SQLiteHelper store(settingsPath(), false);
    store.AddWithUniquId(data, type, name);
}

bool OrvellaSettings::DeleteByOstAndId(UInt32 type, SInt16 id) {
    SQLiteHelper store(settingsPath(), false);
    return store.DeleteByOstAndId(type, id);
}

bool OrvellaSettings::DeleteByOstAndName(UInt32 type, const TKvoStringUTF8& name) {
    SQLiteHelper store(settingsPath(), false);
    return store.DeleteByOstAndName(type, name);
}

void OrvellaSettings::DeleteAllByOst(UInt32 type) {
    SQLiteHelper store(settingsPath(), false);
    store.DeleteAllByOst(type);
}
