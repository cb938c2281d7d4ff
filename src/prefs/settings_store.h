// The settings store: the workspace's file of preference records (the shell's
// preferences, shape, palette, tool and shortcut settings...), kept by type
// code and id or name in the record store format. Each call opens the file
// of the workspace that is current then and closes it before returning.
#pragma once

#include "platform/classic/mac_types.h"
#include "platform/strings/kvo_string.h"
#include "prefs/record_store.h"

#include <string>

class OrvellaSettings {
public:
    // The workspace folder followed by the settings file name; empty when
    // the workspace folder or the name is unknown.
    static std::wstring getPathToSettingsFileInUtf8();

    // Readers open the file read-only: a missing file is not created and
    // gives the "cannot be opened" result.
    // A new handle, or null (also when the file cannot be opened).
    static Handle GetByOstAndId(UInt32 type, SInt16 id);
    static Handle GetByOstAndName(UInt32 type, const TKvoStringUTF8& name);
    // False when the file cannot be opened.
    static bool ExistsByOstAndId(UInt32 type, SInt16 id);
    // The id, -1 when there is none; 0 when the file cannot be opened.
    static int IdByOstAndName(UInt32 type, const TKvoStringUTF8& name);
    // The next free id; 0 when the file cannot be opened.
    static int GetUniquId(UInt32 type);
    // Empty when the file cannot be opened.
    static OstRecordHeaderSet GetAllOstDefs(UInt32 type);

    // Writers open the file read-write, creating it when missing.
    // Replaces the record of the id (data and name) in one write; true when
    // it exists afterwards, false on any database error, which leaves the
    // previous record in place.
    static bool UpdateByOstAndId(Handle data, UInt32 type, SInt16 id, const TKvoStringUTF8& name);
    // Replaces every record of the name by one new record under the next free
    // id, in one write; true when it exists afterwards, false on any database
    // error, which leaves the previous records in place.
    static bool UpdateByOstAndName(Handle data, UInt32 type, const TKvoStringUTF8& name);
    static void AddWithUniquId(Handle data, UInt32 type, const TKvoStringUTF8& name);
    // True when no record of the id (name) remains, also when the file cannot
    // be opened.
    static bool DeleteByOstAndId(UInt32 type, SInt16 id);
    static bool DeleteByOstAndName(UInt32 type, const TKvoStringUTF8& name);
    static void DeleteAllByOst(UInt32 type);
};
