// The question asked when Shift is held at start-up: reset the workspaces
// to their factory state, keeping the brushes, libraries and custom palettes
// the user ticks, or reset them whole; all workspaces or the current one.
#pragma once

#include "content/content_folders.h"

#include <cstdint>
#include <string>

// What a reset keeps; the content folders start with all three kept.
struct ResetWorkspacesOptions {
    bool allBrushes = true;
    bool allLibraries = true;
    bool customPalettes = true;
};

// The question's controls: the two ways (0 keeps what is ticked, 1 resets
// everything), the three boxes of the first way, and which workspaces.
struct ResetWorkspacesChoice {
    int way = 0;
    bool brushes = true;
    bool libraries = true;
    bool palettes = true;
    int scope = Zantiq::Orvella::Content::kResetAll; // kResetAll or kResetCurrent

    // The boxes can be changed only with the first way.
    bool boxesEnabled() const { return way == 0; }
    // The first way with nothing ticked is no reset of its own: not offered.
    bool resetEnabled() const { return way != 0 || brushes || libraries || palettes; }
    // The boxes packed as bit 0 brushes, bit 8 libraries, bit 16 palettes;
    // 0 with the second way.
    uint32_t boxStates() const;
    // The options the answer gives, by the packed boxes.
    ResetWorkspacesOptions options() const;
};

// Asks the question through the user-experience framework (the dialog
// "ResetWorkspaceWindow"). Cancel, a closed window or no framework reset
// nothing and leave the options as they were.
Zantiq::Orvella::Content::ResetWorkspacesResult getResetWorkspacesResult(ResetWorkspacesOptions& options);
