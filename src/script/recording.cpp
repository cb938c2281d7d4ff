// Recording sessions: opening block, naming, background recording and expiry.
#include "platform/core/registered.h"
#include "script/script_state.h"
#include "script/recording.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/active_brush.h"

#include "databinding/data_source.h"
#include "platform/core/date_time.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"
#include "script/meta_tokens.h"
#include "script/playback.h"
#include "script/script_commands.h"
#include "script/script_steps.h"
#include "content/types/script_item.h"
#include "script/session.h"
#include "script/simple_params.h"
#include "utility/random.h"

#include <cstring>
#include <ctime>
#include <memory>

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

using Zantiq::Orvella::Content::ScriptItemLibrary;
namespace store = Zantiq::Orvella::Content::ScriptStore;
using Zantiq::Orvella::DataBinding::DataSource;
using Zantiq::Orvella::DataBinding::IDataListener;
using Zantiq::Orvella::DataBinding::IDataSource;

namespace Zantiq::Orvella::Script {
// Looks the script up by number and does nothing when no item carries it; the item's own result is
// dropped, so a missing thumbnail never stops a recording from being kept.
void IRecordingHost::CaptureThumbnail(short script) {
    if (Zantiq::Orvella::Content::Script* item = store::GetItemByScriptNo(script)) (void)item->CaptureThumbnail();
}

IRecordingHost& RecordingHost() { return Registered<IRecordingHost>::get(); }
} // namespace Zantiq::Orvella::Script

using Zantiq::Orvella::Script::RecordingHost;

// The sessions live inside the one script state, so every function here reads and changes the same
// channels and flags.
script_recording_state& script_recording() { return script_state().recording; }

namespace {

// `length` counts the whole block, the 8 bytes of this header included. A caller with 2 bytes of
// data passes 10, and one with 8 bytes passes 16; the data must follow straight after.
void putChannelHeader(session_channel* c, short token, uint32_t length) {
    token_header h{uint16_t(token), 0, length};
    token_put_inner(c, reinterpret_cast<const char*>(&h), 8, 6);
}

// The local date and time with the day of the week 1 (Sunday) to 7.
DateTimeRec now() {
    // Zeroed first, so that a failing clock or time conversion gives a record of zeros rather than
    // stray values.
    DateTimeRec r{};
    const time_t t = time(nullptr);
    struct tm lt;
    if (t != time_t(-1) && localtime_r(&t, &lt)) {
        // The C library counts years from 1900, months from 0 and weekdays from Sunday as 0, hence
        // the offsets: tm_year 124 becomes 2024 and tm_mon 0 becomes month 1.
        r.year = SInt16(lt.tm_year + 1900);
        r.month = SInt16(lt.tm_mon + 1);
        r.day = SInt16(lt.tm_mday);
        r.hour = SInt16(lt.tm_hour);
        r.minute = SInt16(lt.tm_min);
        r.second = SInt16(lt.tm_sec);
        r.dayOfWeek = SInt16(lt.tm_wday + 1);
    }
    return r;
}

// The record is seven 16-bit fields, 14 bytes, which with the 8 header bytes makes the 22 passed
// as length.
void putTime(session_channel* c, short token) {
    DateTimeRec r = now();
    putChannelHeader(c, token, 22);
    token_put_inner(c, reinterpret_cast<const char*>(&r), 14, 1);
}

// Turns changes of the background-recording setting into the start or end of the background
// session. The setting holds a plain pointer to it, so it must be unregistered before it is
// destroyed.
class AlwaysRecordingListener : public IDataListener {
public:
    void onSourceChanged(const IDataSource*) override;
};

} // namespace

// Defined outside the unnamed namespace because the header declares it by name. The recording
// state holds it through a shared_ptr, which can be destroyed where this type is still incomplete.
struct always_recording_switch {
    std::unique_ptr<DataSource<bool>> setting;
    std::unique_ptr<AlwaysRecordingListener> listener;
};

namespace {

always_recording_switch& background_switch() {
    // Taken by reference, so that the switch made on first use is stored in the recording state
    // and later calls find the same one.
    std::shared_ptr<always_recording_switch>& made = script_recording().background;
    if (!made) made = std::make_shared<always_recording_switch>();
    return *made;
}

// Names the background script after its time stamp and marks it.
void nameBackgroundSession(session_channel* c) {
    const unsigned int stamp = store::GetScriptTimestamp(c->script_number);
    unsigned char date[256] = {}, time[256] = {};
    using Zantiq::Orvella::Platform::DateTime;
    DateTime::DateString(int(stamp), 0, date, nullptr);
    DateTime::TimeString(int(stamp), 0, time, nullptr);
    // Both strings carry their length in byte 0 and their text from byte 1, so the text is taken
    // by that length and not up to a terminator.
    std::string name = std::string(reinterpret_cast<char*>(date + 1), date[0]) + " " +
                       std::string(reinterpret_cast<char*>(time + 1), time[0]);
    // The name goes into a 32-byte buffer, one length byte and at most 31 bytes of text; without
    // the cut the copy below could run past its end.
    if (name.size() > 31) name.resize(31);
    unsigned char p[32] = {uint8_t(name.size())};
    std::memcpy(p + 1, name.data(), name.size());
    store::SetScriptName(c->script_number, p);
    store::SetScriptFlags(c->script_number, Zantiq::Orvella::Content::kScriptAutoRecorded);
    store::SaveScript(c->script_number);
    // end_recording_session tests this flag: a channel that has it is kept under its time stamp,
    // without a name dialog, a clash check or being selected.
    c->flags |= kChannelAutoNamed;
}

// Opens the background session as a full recording. It overwrites always_chan, so callers first
// check that none is running.
void startBackground() {
    script_recording_state& recording = script_recording();
    recording.always_chan = start_recording_session(true);
    // A channel without a library has nowhere to keep its script, so it is closed, its script
    // deleted and the channel disposed, in that order, since the first two still use the channel.
    // Clearing always_chan lets a later attempt start afresh.
    if (!recording.always_chan || !recording.always_chan->library) {
        if (recording.always_chan) {
            token_end(recording.always_chan);
            delete_last_recording(recording.always_chan);
            session_dispose(recording.always_chan);
            recording.always_chan = nullptr;
        }
        stop_alert(11);
        return;
    }
    script_sessions().always_recording_channel = recording.always_chan;
    nameBackgroundSession(recording.always_chan);
}

// Compares the setting with the running session and acts only when they differ, so a repeated
// notification neither opens a second session nor ends one twice. Without a current library
// nothing is started or ended.
void AlwaysRecordingListener::onSourceChanged(const IDataSource*) {
    script_recording_state& recording = script_recording();
    if (!ScriptItemLibrary::Current()) return;
    if (!background_switch().setting->getValue()) {
        if (recording.always_chan) {
            session_channel*& always = script_sessions().always_recording_channel;
            // The shared pointer is cleared only if it still refers to this session, and before
            // the channel is disposed, so that it is not left dangling.
            if (always == recording.always_chan) always = nullptr;
            end_recording_session(recording.always_chan, true);
            recording.always_chan = nullptr;
        }
    } else if (!recording.always_chan) {
        startBackground();
    }
}

} // namespace

// Makes the setting and its listener together on the first call and returns the same setting
// afterwards. The listener reads the setting through background_switch(), so the setting is stored
// before the listener is registered.
DataSource<bool>& always_recording_setting() {
    always_recording_switch& made = background_switch();
    if (!made.setting) {
        made.setting = std::make_unique<DataSource<bool>>("scripting-alway-recording", false, true);
        made.listener = std::make_unique<AlwaysRecordingListener>();
        made.setting->registerForChangeNotifications(made.listener.get(), false);
    }
    return *made.setting;
}

// Unregisters the listener while both objects exist, then destroys them. A running background
// session is not ended here. Calling it twice is harmless, and a later always_recording_setting()
// makes a new pair.
void release_always_recording_setting() {
    always_recording_switch& made = background_switch();
    if (made.setting && made.listener) made.setting->unregisterForChangeNotifications(made.listener.get());
    made.setting.reset();
    made.listener.reset();
}

void rec_script_version_number_direct(session_channel* c, short version) {
    if (!c) return;
    putChannelHeader(c, 263, 10);
    token_put_inner(c, reinterpret_cast<const char*>(&version), 2, 1);
}

void record_state_stuff() { RecordingHost().RecordInitialState(nullptr); }
void record_state_stuff_direct(session_channel* channel) { RecordingHost().RecordInitialState(channel); }

void rec_playback(const unsigned char*) {}

// Opens a channel and writes the opening block. With `full` false it stops after version, artist,
// time and any rectangle selection; otherwise the document, seeds, initial state, layer, colours
// and symmetry follow. Returns null if no channel could be opened. The caller holds the channel
// until it passes it to end_recording_session, which disposes of it.
session_channel* start_recording_session(bool full) {
    session_channel* c = token_start(script_sessions().session_storage_type, 1);
    if (!c) return nullptr;
    c->flags |= kChannelReceives;
    Registered<Zantiq::Orvella::Script::IRecordedColors>::get().RecordingStarted();
    rec_script_version_number_direct(c, short(GetScriptVersionNumber()));
    std::string artist = RecordingHost().ArtistName();
    // The length must fit in one byte, so at most 255 bytes are kept. An empty name is still
    // written, as a string of length 0.
    if (artist.size() > 255) artist.resize(255);
    unsigned char name[258] = {uint8_t(artist.size())};
    std::memcpy(name + 1, artist.data(), artist.size());
    rec_pascal_string_direct(c, 13, name);
    putTime(c, 11);
    Rect sel{};
    if (RecordingHost().RectangleSelection(sel)) {
        putChannelHeader(c, 54, 16);
        const short v[4] = {sel.top, sel.left, sel.bottom, sel.right};
        token_put_inner(c, reinterpret_cast<const char*>(v), 8, 1);
    }
    if (!full) return c;
    // Before the seeds: making the document draws on no random stream the
    // strokes use.
    RecordingHost().RecordStartDocument(c);
    // Must run before Utility::seed is read: the same value restarts the script's random sources
    // and is written into the seed block, and replay matches only if the two agree.
    Utility::start_rnd();
    // The strokes to come draw their random values from the recorded seed
    // on, as the replay will. A session starts from a command, with no
    // stroke: the chosen brush's engine is reseeded.
    Zantiq::Orvella::Script::ScriptRandomSources::get().restart(Utility::seed);
    Brush::ChosenBrush::get().restart_random_streams();
    // Braced initialisers are evaluated left to right, so Utility::seed is read before the new
    // brush seed is drawn. Two 4-byte ints plus the 8 header bytes give the length 16.
    const int seeds[2] = {Utility::seed, Zantiq::Orvella::Script::BrushSeed().get_new_brush_seed()};
    putChannelHeader(c, 105, 16);
    token_put_inner(c, reinterpret_cast<const char*>(seeds), 8, 3);
    record_state_stuff_direct(c);
    RecordingHost().RecordCurrentLayer(c);
    Registered<Zantiq::Orvella::Script::IRecordedColors>::get().RecordCurrentColors(c);
    RecordingHost().RecordColorsAndSymmetry(c);
    return c;
}

// Fills `name` with the default from the string list and, when `ask` is false, returns true with
// it at once. Otherwise it repeats the dialog until the text is acceptable; any result but 1
// returns false, on which end_recording_session deletes the script.
bool ask_script_name(std::wstring& name, bool ask) {
    GetIndexString(name, 1, 6);
    // Bound under the name the dialog uses, so it has to exist before the dialog runs and stay
    // alive while its text is read.
    DataSource<std::wstring> source("Dialog-Script-New-Name", name, false);
    if (!ask) return true;
    while (true) {
        if (RecordingHost().RunNameDialog() != 1) return false;
        const std::wstring text = source.getValue();
        if (text.empty()) continue;
        // The limit counts UTF-8 bytes, not characters: 31 plain letters pass, while 16 two-byte
        // letters make 32 bytes and bring up the warning.
        if (TKvoStringUTF8(text).GetUTF8() && std::strlen(TKvoStringUTF8(text).GetUTF8()) <= 31) {
            name = text;
            return true;
        }
        RecordingHost().ShowMessage(
            Zantiq::Orvella::Platform::String::Table::instance()->getString(L"Script-Name", L"characterWarning"));
    }
}

// Every path with a non-null channel disposes of it, whether the script is kept or not, so callers
// must drop their pointer whatever the result.
bool end_recording_session(session_channel* c, bool ask) {
    if (!c) return false;
    const bool background = (c->flags & kChannelAutoNamed) != 0;
    if (script_sessions().always_recording_channel == c) script_sessions().always_recording_channel = nullptr;
    putTime(c, 12);
    // Read after the closing time is written, so that running out of memory on that last block
    // counts too.
    const bool outOfMemory = (c->flags & kChannelOutOfMemory) != 0;
    token_end(c);
    ScriptItemLibrary* lib = c->library;
    if (outOfMemory) {
        // The script is cut short: it is not kept as if it were whole.
        delete_last_recording(c);
        session_dispose(c);
        error_scripting(28);
        return false;
    }
    std::wstring name;
    while (true) {
        if (!background && !ask_script_name(name, ask)) {
            delete_last_recording(c);
            session_dispose(c);
            return false;
        }
        // Checked on each pass after the dialog, because the script's item must still exist before
        // it can be named and saved.
        if (!lib || !store::GetItemByScriptNo(c->script_number)) {
            session_dispose(c);
            return false;
        }
        if (background) break;
        std::string utf8 = TKvoStringUTF8(name).GetUTF8();
        if (utf8.size() > 31) utf8.resize(31);
        unsigned char p[32] = {uint8_t(utf8.size())};
        std::memcpy(p + 1, utf8.data(), utf8.size());
        const short found = store::LookupNamedScript(*lib, utf8);
        // A negative result means the name is free, and finding this very script is no clash. Only
        // another script with the same name needs a decision.
        if (found >= 0 && found != c->script_number) {
            // The current script of the step list is not replaced; the user has to choose another
            // name.
            if (found == script_steps().current_script) {
                stop_alert(583);
                if (!ask) break; // nobody to ask again: keep the default name beside it
                continue;
            }
            if (stop_alert(111, 83, TKvoStringUTF8(), 2) != 1) {
                // With `ask` false the same default name would come back on every pass, so looping
                // again would never end. Leaving here skips SetScriptName, and both scripts stay.
                if (!ask) break;
                continue;
            }
            // Answer 1 deletes the older script of that name, before the new one takes it over.
            delete_session(p);
        }
        store::SetScriptName(c->script_number, p);
        break;
    }
    RecordingHost().CaptureThumbnail(c->script_number);
    // The script the user just recorded is the one Playback and Export take.
    if (!background) store::SelectScript(c->script_number);
    store::SaveScript(c->script_number);
    session_dispose(c);
    return true;
}

// Reading the setting also creates it with its listener, so later changes are followed from here
// on. An open background session is left alone.
void start_always_recording() {
    if (!always_recording_setting().getValue() || script_recording().always_chan) return;
    startBackground();
}

void delete_expired_sessions() {
    if (!ScriptItemLibrary::Current()) return;
    // Days to seconds: the default of 7 days gives 604800.
    const long keep = long(RecordingHost().KeepDays()) * 86400L;
    // Moves the current time onto the scale of the stored time stamps, so the two can be compared
    // directly.
    const uint64_t nowSeconds = uint64_t(std::time(nullptr)) + 2082844800ull;
    // Empty scripts, and background recordings past their days, all at once.
    store::DeleteScriptsWhere([&](const Zantiq::Orvella::Content::StoredScriptHeader* header) {
        // Returning true deletes the script. A missing header or a size of 0 or less goes whatever
        // its flags; otherwise only scripts marked as auto-recorded can expire. With 7 days kept,
        // one exactly 604800 seconds old stays and one a second older goes.
        if (!header || header->size <= 0) return true;
        return (header->flags & Zantiq::Orvella::Content::kScriptAutoRecorded) != 0 &&
               uint64_t(header->timestamp) + uint64_t(keep) < nowSeconds;
    });
}

// Ends a running user recording, or else a playback, then the background session, and last the
// simple parameters. Ending the user's recording may open the name dialog, so the dialog and the
// library must still be usable at this point.
void terminate_scripts() {
    script_recording_state& recording = script_recording();
    if (recording.full_recording) {
        end_recording_session(recording.rec_chan, true);
        recording.rec_chan = nullptr;
        recording.full_recording = false;
    } else if (script_playback().play_paused || isFullPlayback()) {
        playback_stop(true);
        Zantiq::Orvella::Script::PlaybackHost().SessionFinished();
    }
    if (recording.always_chan) {
        // Passing true opens no dialog here, because the channel was marked as auto-named when it
        // started.
        end_recording_session(recording.always_chan, true);
        recording.always_chan = nullptr;
    }
    TerminateSimpleParams();
}
