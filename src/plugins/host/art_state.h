// What the art-object suites keep between a plug-in's calls: the walk
// through a compound path, the groups found last, the shapes touched and not
// yet brought up to date, and the one undo step of the call in progress.
// Kept by the plug-in host's services.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "picture/picture_forward.h"
#include "plugins/host/art_suites.h"
#include "utility/utility_forward.h"

namespace Zantiq::Orvella::Plugins::Host {

struct CompoundWalk {
    Picture::cruiser* current[kCompoundWalkLevels] = {};
    Utility::queue* end[kCompoundWalkLevels] = {}; // null while the level is only primed
    int16_t depth = 0;
};

struct TouchEntry {
    Picture::shape* s = nullptr;
    bool bounds_changed = false;
    bool needs_redraw = false;
};

// The one undo step of a plug-in call, opened on its first change.
struct CallUndo {
    Picture::canvas* c = nullptr;
    Picture::undo_stack_entry* entry = nullptr;
    std::set<const Picture::shape*> recorded;
    bool changed = false;
};

struct ArtState {
    CompoundWalk walk;
    std::vector<Picture::cruiser*> group_cache; // newest last, at most 3
    std::vector<TouchEntry> touched;   // at most 2 pending
    CallUndo undo;
};

} // namespace Zantiq::Orvella::Plugins::Host
