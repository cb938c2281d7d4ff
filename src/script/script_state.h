// The script library's state in one object: its sessions, recording and
// playback, the text reader and writer, the script list's builder, step
// list and step clipboard, the recorded stroke and its point queue, the vocabulary, the
// replay path policy and the recorders it registers. The library's accessors (script_sessions(),
// script_reader(), ...) are doors into the program's one instance.
#pragma once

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
#include "script/stroke_tokens.h"
#include "script/vocabulary.h"
#include "utility/owned_parts.h"

struct script_library_state {
    script_vocabulary_tables vocabulary;
    script_session_list sessions;
    script_recording_state recording;
    script_playback_state playback;
    recorded_stroke_state stroke;
    stroke_point_queue points;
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
};

// The program's script library state, made on first use.
script_library_state& script_state();
