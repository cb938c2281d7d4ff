// The recorder's own tokens: times, artist, nested playback, reference
// rectangle, view rotation, instruction text, random seeds and version marks.
#pragma once

#include "platform/core/registered.h"
#include "script/vocabulary.h"

bool proc_start_time(short, session_channel*, token_header*, char**, bool);
bool proc_end_time(short, session_channel*, token_header*, char**, bool);
bool proc_artist_name(short, session_channel*, token_header*, char**, bool);
bool proc_playback(short, session_channel*, token_header*, char**, bool);
bool proc_playback_reference(short, session_channel*, token_header*, char**, bool);
bool proc_view_rot_angle(short, session_channel*, token_header*, char**, bool);
bool proc_instruction_string(short, session_channel*, token_header*, char**, bool);
bool proc_start_rnd(short, session_channel*, token_header*, char**, bool);
bool proc_is_orvella_3(short, session_channel*, token_header*, char**, bool);
bool proc_script_version_number(short, session_channel*, token_header*, char**, bool);

namespace Zantiq::Orvella::Script {
// The brush engine's seed for new brushes, set and read by "start_random".
// The default keeps the value here.
class IBrushSeed {
public:
    virtual ~IBrushSeed() = default;
    virtual void set_new_brush_seed(int seed) { mSeed = seed; }
    virtual int get_new_brush_seed() { return mSeed; }

private:
    int mSeed = 0;
};
using BrushSeedSlot = Registered<IBrushSeed>;
inline IBrushSeed& BrushSeed() { return BrushSeedSlot::get(); }

// Random sources above the scripts that start again from a session's seed
// wherever "start_random" starts the streams (as a recording starts, and as
// its line replays): the watercolour layer's table of draws. The default
// has none.
class IScriptRandomSources {
public:
    virtual ~IScriptRandomSources() = default;
    virtual void restart(int) {}
};
using ScriptRandomSources = Registered<IScriptRandomSources>;
} // namespace Zantiq::Orvella::Script

// Nested playbacks allowed on the stack.
constexpr int kMaxNestedPlaybacks = 12;
