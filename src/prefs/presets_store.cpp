// The presets store: the user presets file of the current workspace, read and
// written, in front of the read-only default presets file of the program's
// resources, which lookups fall back to.
#include "prefs/presets_store.h"

#include "prefs/record_store.h"
#include "prefs/record_store_locations.h"
#include "resources/localized_resources.h"

using Zantiq::Orvella::Prefs::kPresetsContentType;
using Zantiq::Orvella::Prefs::WorkspaceContent;

namespace {

// The presets file name, asked once per run.
const TKvoStringUTF8& presetsFileName() {
    static const TKvoStringUTF8 name = WorkspaceContent()->GetDefaultFileName(kPresetsContentType, 0);
    return name;
}

} // namespace

OstBasedPresets& OstBasedPresets::store() {
    static OstBasedPresets presets;
    return presets;
}

OstBasedPresets* OstBasedPresets::instance() {
    OstBasedPresets& presets = store();
    presetsFileName();
    if (presets.mUserPath.IsEmpty() || presets.mDefaultPath.IsEmpty()) presets.ComputePaths();
    return &presets;
}

void OstBasedPresets::ForgetPaths() {
    store().Reset();
}

void OstBasedPresets::ComputePaths() {
    const TKvoStringUTF8& name = presetsFileName();
    // Whether the default file exists does not matter: a missing one only
    // means that lookups find nothing there.
    mDefaultPath.Empty();
    if (!name.IsEmpty()) getNonLocalizedResource(name, mDefaultPath);
    const TKvoStringUTF8 folder = WorkspaceContent()->GetUserFolderPath();
    // Without a workspace folder the name alone would be a relative path.
    mUserPath = folder.IsEmpty() || name.IsEmpty() ? TKvoStringUTF8() : folder + name;
}

void OstBasedPresets::Reset() {
    mUserPath.Empty();
    mDefaultPath.Empty();
}

bool OstBasedPresets::DoesPresetExist(UInt32 type, const TKvoStringUTF8& name) {
    {
        SQLiteHelper user(mUserPath, false);
        if (user.RecordExistsByOstAndName(type, name)) return true;
    }
    SQLiteHelper defaults(mDefaultPath, true);
    return defaults.RecordExistsByOstAndName(type, name);
}

bool OstBasedPresets::DoesUserPresetExist(UInt32 type, const TKvoStringUTF8& name) {
    SQLiteHelper user(mUserPath, false);
    return user.RecordExistsByOstAndName(type, name);
}

Handle OstBasedPresets::GetByOstAndName(UInt32 type, const TKvoStringUTF8& name) {
    {
        SQLiteHelper user(mUserPath, false);
        if (Handle found = user.GetByOstAndName(type, name)) return found;
    }
    SQLiteHelper defaults(mDefaultPath, true);
    return defaults.GetByOstAndName(type, name);
}

std::set<TKvoStringUTF8> OstBasedPresets::GetAllOstNames(UInt32 type) {
    std::set<TKvoStringUTF8> names;
    {
        SQLiteHelper user(mUserPath, false);
        for (const OstRecordHeader& header : user.GetAllOstDefs(type))
            names.insert(header.name);
    }
    SQLiteHelper defaults(mDefaultPath, true);
    for (const OstRecordHeader& header : defaults.GetAllOstDefs(type))
        names.insert(header.name);
    return names;
}

bool OstBasedPresets::AddUniquIdPreset(Handle data, UInt32 type, const TKvoStringUTF8& name) {
    SQLiteHelper user(mUserPath, false);
    return user.AddWithUniquId(data, type, name);
}

void OstBasedPresets::DeletePreset(UInt32 type, const TKvoStringUTF8& name) {
    SQLiteHelper user(mUserPath, false);
    user.DeleteByOstAndName(type, name);
}
