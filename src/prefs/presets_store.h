// The presets store: named presets (recorded strokes, marbling recipes,
// underpainting styles, grid settings) in the workspace's presets file, backed
// by a read-only default presets file of the same name among the program's
// resources. Each call opens the files and closes them before returning.
#pragma once

#include "platform/classic/mac_types.h"
#include "platform/strings/kvo_string.h"

#include <set>

class OstBasedPresets {
public:
    // The store, its two paths first computed again when either is empty.
    static OstBasedPresets* instance();

    // Forgets both paths, so that the next instance() takes the workspace
    // that is current then.
    void Reset();
    // The same without computing them first: a start-up or a workspace
    // switch that has not chosen its workspace yet makes no folder for one.
    static void ForgetPaths();

    // Whether the user file or the default file holds a preset of the name.
    bool DoesPresetExist(UInt32 type, const TKvoStringUTF8& name);
    // Whether the user file holds one (only those can be deleted).
    bool DoesUserPresetExist(UInt32 type, const TKvoStringUTF8& name);
    // A new handle with the preset from the user file, else from the default
    // file; null when neither has it.
    Handle GetByOstAndName(UInt32 type, const TKvoStringUTF8& name);
    // The names of both files' presets of the type, each once, sorted.
    std::set<TKvoStringUTF8> GetAllOstNames(UInt32 type);
    // Adds a preset to the user file under its next free id; false when the
    // file could not be opened or written.
    bool AddUniquIdPreset(Handle data, UInt32 type, const TKvoStringUTF8& name);
    // Deletes every preset of the name from the user file (never from the
    // default file).
    void DeletePreset(UInt32 type, const TKvoStringUTF8& name);

    const TKvoStringUTF8& UserPresetsPath() const { return mUserPath; }
    const TKvoStringUTF8& DefaultPresetsPath() const { return mDefaultPath; }

private:
    OstBasedPresets() = default;
    static OstBasedPresets& store();
    void ComputePaths();

    TKvoStringUTF8 mUserPath;
    TKvoStringUTF8 mDefaultPath;
};
