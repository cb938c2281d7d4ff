// Reading and writing recorded sessions: the list of open channels, the
// recorders that write tokens into them, the readers that take typed values
// back out, and library sessions paged through the script store.
#pragma once

#include "script/session_channel.h"

#include <string>

class TKvoStringUTF8;

// ---- value kinds and their stream form ----
// 0 bytes, 1 16-bit integers, 2/3/4 32-bit values, 5 one double as a 12-byte
// extended real, 6 a token header, 7 a 34-double quad record (408 bytes).
short stream_size_of(short kind, short n);

// ---- the channel list and broadcasting ----
// The open channels and how new ones are made.
struct script_session_list {
    session_channel session_channels; // sentinel head of the circular list
    bool broadcasting_suspended = false;
    // Storage kind that new script sessions use: 0 the script library, 1 memory.
    short session_storage_type = 0;
    // The always-on recording channel, or null.
    session_channel* always_recording_channel = nullptr;
    // How large a memory session may grow (0: no limit), to exercise a
    // recording that runs out of room.
    long block_limit = 0;
    // The last library session opened found its header damaged.
    bool header_damaged = false;
};

// The program's channel list.
script_session_list& script_sessions();

// Makes the channel list empty and clears the suspension (start-up).
void reset_session_channels();

void token_put(const char* data, short length, short code);
// A token writer that records into one channel, or into the broadcast when
// the channel is null; token_put_broadcast is the broadcast writer.
using token_put_proc = void (*)(session_channel*, const char*, short, short);
void token_put_broadcast(session_channel*, const char* data, short length, short code);
void token_put_inner(session_channel* channel, const char* data, short length, short code);
// Writes into the channel, or into every recording when the channel is null
// (the two ways a handler writes a token: parsing text, or recording).
void token_put_to(session_channel* channel, const void* data, short length, short code);
// A token's 8-byte header (flags 0, `length` counting the header) written the
// same way.
void token_put_header(session_channel* channel, short token, uint32_t length);
session_channel* token_start(short kind, short second);
void token_end(session_channel* channel);
void delete_last_recording(session_channel* channel);
bool temp_suspend_broadcasting();
void temp_resume_broadcasting(bool previous);

// Bytes a memory channel holds once written; the start of its block.
int32_t channel_bytes_written(const session_channel* channel);
// Limit of an owned memory block's size for tests of failed growth; 0 = none.
void set_session_block_limit(long bytes);

void rec_token(short token);
void rec_token_and_flags(short token, short flags);
void rec_long_parameter_change(short parameter, int value);
void rec_short_parameter_change(short parameter, short value);
void rec_string(short parameter, const std::string& text);
void rec_pascal_string(short token, unsigned char* string);
void rec_c_string(short token, const std::string& text);
void rec_token_direct(session_channel* channel, short token);
void rec_token_and_flags_direct(session_channel* channel, short token, short flags);
void rec_long_parameter_change_direct(session_channel* channel, short parameter, int value);
void rec_short_parameter_change_direct(session_channel* channel, short parameter, short value);
void rec_string_direct(session_channel* channel, short parameter, const std::string& text);
void rec_pascal_string_direct(session_channel* channel, short token, unsigned char* string);
void rec_c_string_direct(session_channel* channel, short token, const std::string& text);

// Parameter number <-> header argument word.
uint16_t encode_parameter_number(short parameter);
short decode_parameter_number(uint16_t flags);

// ---- reading ----
session_channel* session_init(short kind, const unsigned char* bytes, unsigned long length);
session_channel* session_init(short kind, short script, short mode, unsigned char* name);
void session_term(session_channel* channel);
// session_term and free the record.
void session_dispose(session_channel* channel);
void kill_all_sessions();
bool session_address(session_channel* channel, int offset);
int get_session_offset(session_channel* channel);
short session_put_bytes(session_channel* channel, char* data, short n, short kind);
// 0 done, 1 data ended, -1 end of session or a damaged header.
short session_get_bytes(session_channel* channel, char* out, short n, short kind);
short session_get_pstring(session_channel* channel, token_header* header, unsigned char* out);
short session_get_pstring2(session_channel* channel, TKvoStringUTF8& out);
short session_get_pstring2(session_channel* channel, std::string& out);
short session_get_pstring2(session_channel* channel, unsigned char* out);
bool skip_token(session_channel* channel, token_header* header);
// Reads one token header; -1 as session_get_bytes, and also for a header
// whose length is below 8 or runs past the end of a memory session.
short session_get_header(session_channel* channel, token_header* header);
// True when the last header read was refused as damaged (not the end marker).
bool session_header_damaged();

// Playing a run of like tokens of which only the last counts (the same
// token, with header flags that agree under `flag_mask`): after one of the
// run was read, the next header says whether the run goes on. kContinues
// with that header read into `next`; kEnded with the session put back before
// it (another token, or the session's end); kFailed for a damaged header, a
// session that cannot be put back, or playback stopped by the user.
enum class TokenRun : int8_t { kContinues, kEnded, kFailed };
TokenRun session_continue_run(session_channel* channel, short token, uint16_t flag_mask, uint16_t flags,
                              token_header& next);

// ---- library sessions ----
bool script_session_allocate(session_channel* channel);
void script_session_recordinit(Zantiq::Orvella::Content::ScriptItemLibrary* library, session_channel* channel);
void script_session_playinit(Zantiq::Orvella::Content::ScriptItemLibrary* library, session_channel* channel,
                             short script, unsigned char* name);
void script_session_clone_writer(session_channel* reader, session_channel* writer);
bool script_session_address(session_channel* channel, int offset);
void script_session_put_bytes(session_channel* channel, const char* data, short n);
bool script_session_get_bytes(session_channel* channel, char* out, short n);
void script_session_truncate(session_channel* channel);
int get_script_session_offset(session_channel* channel);
void script_session_flush_modified(session_channel* channel);
