// The recorder's own handlers, registered first by initialize_scripts.
#include "script/meta_tokens.h"
#include "script/stroke_tokens.h"

// Asks each listed handler to register itself, in list order, and then registers the stroke
// handlers.
void register_builtin_script_handlers() {
    const script_handler handlers[] = {proc_start_time,         proc_end_time,    proc_artist_name,
                                       proc_playback,           proc_playback_reference, proc_view_rot_angle,
                                       proc_instruction_string, proc_start_rnd,   proc_is_orvella_3,
                                       proc_script_version_number};
    // The request comes with null pointers, so a handler must answer it before using channel,
    // header or text.
    for (script_handler h : handlers) h(kRequestRegister, nullptr, nullptr, nullptr, false);
    register_stroke_script_handlers();
}
