// The script library's stand-in state and the hand-over between owners.
#include "script/script_state.h"

#include <algorithm>

#include "platform/core/lasting_standin.h"

namespace {

// The state that answers without a registered owner.
constinit LastingStandin<script_library_state> g_standin;

script_library_state& standin() {
    return g_standin.get([] { return new script_library_state; });
}

} // namespace

script_library_state& IScriptLibraryOwner::state() { return standin(); }

script_library_state::~script_library_state() { leave_service_slots(*this); }

void leave_service_slots(script_library_state& state) {
    std::vector<script_library_state::service_slot> leaving;
    leaving.swap(state.registered);
    // The latest registered leaves first.
    for (auto at = leaving.rbegin(); at != leaving.rend(); ++at) at->leave();
}

void own_script_library(IScriptLibraryOwner* owner) {
    // A stand-in not made yet has nothing to hand over.
    script_library_state* before =
        ScriptLibraryOwner::isRegistered() ? &script_state() : g_standin.existing();
    script_library_state& after = owner != nullptr ? owner->state() : standin();
    if (before != nullptr && before != &after) {
        script_vocabulary_tables& from = before->vocabulary;
        script_vocabulary_tables& to = after.vocabulary;
        if (to.attached.size() < from.attached.size()) to.attached.resize(from.attached.size(), nullptr);
        for (std::size_t i = 0; i < from.attached.size(); ++i)
            if (to.attached[i] == nullptr) to.attached[i] = from.attached[i];
        for (script_handler handler : from.extra_handlers)
            if (std::find(to.extra_handlers.begin(), to.extra_handlers.end(), handler) == to.extra_handlers.end())
                to.extra_handlers.push_back(handler);
        leave_service_slots(*before);
    }
    ScriptLibraryOwner::set(owner);
}
