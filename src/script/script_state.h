// The script library's state in one object: its sessions, recording and
// playback, the text reader and writer, the script list's builder, step
// list and step clipboard, the recorded stroke and its point queue, the stroke driver, the vocabulary, the
// replay path policy and the recorders it registers. The library's accessors (script_sessions(),
// script_reader(), ...) are doors into the state of the library's owner: the
// program's shell owns it and registers itself at start-up; without an owner
// (tests, tools) the library's own stand-in answers.
#pragma once

#include <functional>
#include <typeindex>
#include <vector>

#include "script/playback.h"
#include "script/recorded_stroke.h"
#include "script/recording.h"
#include "script/replay_paths.h"
#include "script/script_clipboard.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_steps.h"
#include "script/session.h"
#include "script/stroke_driver.h"
#include "script/stroke_tokens.h"
#include "script/vocabulary.h"
#include "platform/core/registered.h"
#include "utility/owned_parts.h"

struct script_library_state {
    script_library_state() = default;
    // Takes the services still registered out of their slots first.
    ~script_library_state();
    script_library_state(const script_library_state&) = delete;
    script_library_state& operator=(const script_library_state&) = delete;

    script_vocabulary_tables vocabulary;
    script_session_list sessions;
    script_recording_state recording;
    script_playback_state playback;
    recorded_stroke_state stroke;
    stroke_point_queue points;
    stroke_driver driver;
    script_text_reader reader;
    script_text_writer writer;
    script_list_builder list;
    script_step_list steps;
    script_step_clipboard clipboard;
    Zantiq::Orvella::Script::ReplayPathPolicy replay_paths;
    // The recorders and hosts the library registers with the areas below
    // it (undo, paper, nozzle and gradient lines, the stroke driver's
    // hosts, the looks' sessions): made at their attachment, kept as long
    // as the state.
    Zantiq::Orvella::Utility::OwnedParts services;
    // Each slot a service was registered in, and how it leaves it again.
    struct service_slot {
        std::type_index slot;
        const void* part;
        std::function<void()> leave;
    };
    std::vector<service_slot> registered;
};

// Registers `part`, one of the state's services, as the implementation of
// Interface and returns the one registered before. When the state ends, or
// an owner with another state takes over, the part leaves the slot again if
// it is still there.
template <class Interface>
Interface* register_service(script_library_state& state, std::type_identity_t<Interface>& part) {
    bool known = false;
    for (const script_library_state::service_slot& s : state.registered)
        known = known || (s.slot == std::type_index(typeid(Interface)) && s.part == &part);
    if (!known)
        state.registered.push_back({std::type_index(typeid(Interface)), &part, [p = &part] {
                                        if (Registered<Interface>::isRegistered() && &Registered<Interface>::get() == p)
                                            Registered<Interface>::set(nullptr);
                                    }});
    return Registered<Interface>::set(&part);
}

// Takes the state's services that are still registered out of their slots.
void leave_service_slots(script_library_state& state);

// The owner of the script library's state; the default answers the library's
// stand-in, made on first use and never destroyed, so that calls made while
// static objects are torn down at exit still find it.
class IScriptLibraryOwner {
public:
    virtual ~IScriptLibraryOwner() = default;
    virtual script_library_state& state();
};
using ScriptLibraryOwner = Registered<IScriptLibraryOwner>;

// Registers `owner` (null: back to the stand-in). When its state is another
// than the one answering until now, that one hands over first: the
// implementations areas attached to the vocabulary's handlers (and the
// handlers they added) carry over where the new state has none, and its
// services leave their slots, so that nothing registered from it stays in
// use behind the new state.
void own_script_library(IScriptLibraryOwner* owner);

// The script library state of the registered owner.
inline script_library_state& script_state() { return ScriptLibraryOwner::get().state(); }
