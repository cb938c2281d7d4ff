// The token stream: the channel list, the recorders, the typed readers and the
// paged library sessions. Every value kind has one stream form (big-endian,
// except the words of extended reals), converted here in both directions.
#include "script/session.h"
#include "script/script_state.h"
#include "script/vocabulary.h"

#include "platform/classic/memory.h"
#include "platform/strings/kvo_string.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "script/extended_real.h"
#include "content/types/script_item.h"
#include "utility/tile_memory.h"

#include <algorithm>
#include <cstring>
#include <new>

using Zantiq::Orvella::Content::dsf_data_map_entry;
using Zantiq::Orvella::Content::dsf_script_header;
using Zantiq::Orvella::Content::ScriptItemLibrary;
using Zantiq::Orvella::Content::dsf_data_map_entry;
using Zantiq::Orvella::Content::dsf_script_header;
namespace store = Zantiq::Orvella::Content::ScriptStore;

// Carries script tokens, each an 8-byte header with an optional body, between host values and
// their stored stream. The recorders build a header and body, and token_put_inner turns them into
// stream order for one channel or, through token_put, for the channels of a shared ring. A channel
// keeps its bytes in a growing memory block, in bytes borrowed for reading, or in a page buffer
// over a script's chain of library pages. Readers take a header first and then read or skip its
// body. Each step has to keep `position`, `readable`, `room` and, for library sessions, `offset`
// in agreement.
script_session_list& script_sessions() { return script_state().sessions; }

namespace {

// True only until the ring is first formed. A formed ring without channels has its head pointing
// at itself and gives false here, so callers still compare with the head to find the end.
bool listEmptyOrUnset() { return script_sessions().session_channels.next == nullptr; }

void ensureList() {
    script_session_list& sessions = script_sessions();
    if (listEmptyOrUnset()) {
        sessions.session_channels.next = &sessions.session_channels;
        sessions.session_channels.prev = &sessions.session_channels;
    }
}

// Links the channel in just before the head, which is the tail of the ring, so token_put serves
// channels in the order they were started.
void appendChannel(session_channel* c) {
    script_session_list& sessions = script_sessions();
    ensureList();
    c->prev = sessions.session_channels.prev;
    c->next = &sessions.session_channels;
    sessions.session_channels.prev->next = c;
    sessions.session_channels.prev = c;
}

// A channel that was never linked, or is already out, has null links and passes through unharmed.
// Nulling both links afterwards makes a second call do nothing.
void unlinkChannel(session_channel* c) {
    if (c->next && c->prev) {
        c->prev->next = c->next;
        c->next->prev = c->prev;
    }
    c->next = c->prev = nullptr;
}

session_channel* newChannel() { return new (std::nothrow) session_channel(); }

// ---- byte order of the value kinds ----

void swap16(unsigned char* p) { std::swap(p[0], p[1]); }
void swap32(unsigned char* p) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}

// Host to stream order, or back: on this little-endian host both are the
// same byte swap. Only whole values are touched.
void flipInPlace(char* data, short n, short kind) {
    // Kind 1 swaps 16-bit values, kinds 2 to 4 swap 32-bit values, and kind 6 swaps a header field
    // by field: two 16-bit words, then the 32-bit length. Other kinds stay as they are. An
    // incomplete value at the end is left alone: with kind 1 and n = 5, the pairs at 0 and 2 are
    // swapped and byte 4 is not.
    auto* p = reinterpret_cast<unsigned char*>(data);
    switch (kind) {
    case 1:
        for (int i = 0; i + 1 < n; i += 2) swap16(p + i);
        break;
    case 2:
    case 3:
    case 4:
        for (int i = 0; i + 3 < n; i += 4) swap32(p + i);
        break;
    case 6:
        if (n >= 8) {
            swap16(p);
            swap16(p + 2);
            swap32(p + 4);
        }
        break;
    default:
        break;
    }
}

// Kinds 5 and 7 into their stream form in `scratch` (12 or 408 bytes).
short encodeScratch(const char* data, short kind, unsigned char* scratch) {
    if (kind == 5) {
        double v;
        std::memcpy(&v, data, 8);
        double_2_SANE(&v, reinterpret_cast<SANE_double*>(scratch));
        return 12;
    }
    // Kind 7 is an array of 34 doubles of which element 0 is not stored. Element i goes to 8 + 12
    // * (i - 1), so element 1 starts at 8 and element 33 at 392, ending at 404. The clearing
    // leaves zeros in the first 8 and the last 4 bytes of the 408.
    std::memset(scratch, 0, 408);
    for (int i = 1; i <= 33; ++i) {
        double v;
        std::memcpy(&v, data + 8 * i, 8);
        double_2_SANE(&v, reinterpret_cast<SANE_double*>(scratch + 8 + 12 * (i - 1)));
    }
    return 408;
}

void decodeScratch(const unsigned char* scratch, short kind, char* out) {
    if (kind == 5) {
        const double v = SANE_2_double(scratch);
        std::memcpy(out, &v, 8);
        return;
    }
    // Element 0 has no value in the stream, so it is set to zero and the caller's array is fully
    // defined. The caller needs room for 34 doubles, 272 bytes, although the stream form takes
    // 408.
    const double zero = 0.0;
    std::memcpy(out, &zero, 8);
    for (int i = 1; i <= 33; ++i) {
        const double v = SANE_2_double(scratch + 8 + 12 * (i - 1));
        std::memcpy(out + 8 * i, &v, 8);
    }
}

// Grows an owned memory block by one step; false when it cannot.
bool growBlock(session_channel* c) {
    script_session_list& sessions = script_sessions();
    const long newSize = long(c->capacity) + kSessionPageSize;
    if (newSize > 0x7FFF0000L) return false;
    // Resizing may move the block, so the position is kept as a distance from the start and turned
    // back into a pointer once the new size is in place.
    const long offset = long(c->position - session_buffer_start(c));
    // The ownership flag is down while the block is being resized and goes up again only on
    // success. After a failure it stays down and the channel is marked closed, so token_put_inner
    // ignores later writes.
    c->flags &= ~kChannelOwnsBuffers;
    auto tryGrow = [&]() {
        // A positive limit caps the block, while zero or less means no cap. Because the test sits
        // inside the attempt, a size above the limit fails on the second try too.
        if (sessions.block_limit > 0 && newSize > sessions.block_limit) return false;
        SetHandleSize(c->buffer, newSize);
        return MemError() == 0 && GetHandleSize(c->buffer) == newSize;
    };
    bool ok = tryGrow();
    if (!ok) {
        Zantiq::Orvella::Utility::TileMemoryPrep(static_cast<unsigned long long>(newSize));
        ok = tryGrow();
    }
    if (!ok) {
        c->flags |= kChannelClosed | kChannelOutOfMemory;
        return false;
    }
    c->flags |= kChannelOwnsBuffers;
    // The added part is cleared from the old capacity onwards, so `capacity` must still hold the
    // old value here and is updated afterwards.
    std::memset(*c->buffer + c->capacity, 0, kSessionPageSize);
    c->capacity = int32_t(newSize);
    c->position = session_buffer_start(c) + offset;
    c->room += kSessionPageSize;
    return true;
}

// Fills the room left, grows the block and carries on with the rest, so a piece may cross any
// number of growth steps. With 3 bytes of room and 10 to write, 3 are copied, the block grows and
// the loop places the other 7.
void memoryAppend(session_channel* c, const unsigned char* bytes, int n) {
    while (n > 0) {
        if (c->room >= n) {
            std::memcpy(c->position, bytes, size_t(n));
            c->position += n;
            c->room -= n;
            return;
        }
        if (c->room > 0) {
            std::memcpy(c->position, bytes, size_t(c->room));
            c->position += c->room;
            bytes += c->room;
            n -= c->room;
            c->room = 0;
        }
        if (!growBlock(c)) return; // the rest of the piece is dropped
    }
}

void writeConverted(session_channel* c, const unsigned char* bytes, short n) {
    if (c->kind == kSessionLibrary)
        script_session_put_bytes(c, reinterpret_cast<const char*>(bytes), n);
    else
        memoryAppend(c, bytes, n);
}

bool headerOf(session_channel* c, dsf_script_header& h) {
    return c->library && store::GetScriptHeader(c->script_number, h);
}

// Pads a text to an even length with one or two zero bytes.
std::string padText(const std::string& text) {
    std::string s = text;
    s.push_back('\0');
    if (s.size() % 2) s.push_back('\0');
    return s;
}

} // namespace

// Gives the bytes a value takes in the stream, which for kinds 5 and 7 differs from its size in
// memory: a double has 8 bytes in memory and 12 in the stream. For those two kinds `n` is ignored.
short stream_size_of(short kind, short n) {
    if (kind == 5) return 12;
    if (kind == 7) return 408;
    return n;
}

// Bits 0 to 7 stay in place and bits 8 to 12 move up by one, leaving bit 8 clear: 0x0123 becomes
// 0x0223, and decoding gives 0x0123 back. The result never reaches 0x4000 or 0x8000, the bits the
// step list uses for selected and open steps. Parameter bits above 0x1FFF are dropped.
uint16_t encode_parameter_number(short p) {
    return uint16_t((p & 0xFF) | ((p & 0x1F00) << 1));
}

short decode_parameter_number(uint16_t flags) {
    return short((flags & 0xFF) | ((flags >> 1) & 0x1F00));
}

// Forgets the channels in the ring without closing or freeing them, so kill_all_sessions empties
// the ring before calling this. It also lifts any suspension of broadcasting.
void reset_session_channels() {
    script_session_list& sessions = script_sessions();
    sessions.session_channels.next = &sessions.session_channels;
    sessions.session_channels.prev = &sessions.session_channels;
    sessions.broadcasting_suspended = false;
}

void set_session_block_limit(long bytes) { script_sessions().block_limit = bytes; }

// Measures from the start of the buffer to the position. For a memory channel that is the whole
// stream written so far; for a library channel it covers just the current page, and `offset` holds
// the total.
int32_t channel_bytes_written(const session_channel* c) {
    if (!c || !c->buffer || !*c->buffer) return 0;
    return int32_t(c->position - reinterpret_cast<unsigned char*>(*c->buffer));
}

// ---- writing ----

void token_put_inner(session_channel* c, const char* data, short length, short code) {
    if (!c || (c->flags & kChannelClosed) || length < 0) return;
    if (c->kind == kSessionLibrary ? !c->buffer : !(c->buffer && *c->buffer)) return;
    if (code == 5 || code == 7) {
        unsigned char scratch[408];
        const short n = encodeScratch(data, code, scratch);
        writeConverted(c, scratch, n);
        return;
    }
    char* bytes = const_cast<char*>(data);
    // The caller's bytes are swapped in place, written, and swapped back, so they must be writable
    // memory for the swapped kinds in spite of the const. Swapping back also matters to token_put,
    // which hands the same bytes to one channel after another and needs them in host order each
    // time.
    flipInPlace(bytes, length, code);
    writeConverted(c, reinterpret_cast<const unsigned char*>(bytes), length);
    flipInPlace(bytes, length, code);
}

void token_put(const char* data, short length, short code) {
    script_session_list& sessions = script_sessions();
    if (sessions.broadcasting_suspended || listEmptyOrUnset()) return;
    for (session_channel* c = sessions.session_channels.next; c != &sessions.session_channels;) {
        session_channel* next = c->next;
        // Both flags are required. token_start sets only the writable one, so a new channel takes
        // no broadcasts until its receiving flag is set as well.
        if ((c->flags & (kChannelWritable | kChannelReceives)) == (kChannelWritable | kChannelReceives))
            token_put_inner(c, data, length, code);
        c = next;
    }
}

session_channel* token_start(short kind, short) {
    Zantiq::Orvella::Utility::TileMemoryPrep(131072);
    session_channel* c = newChannel();
    if (!c) return nullptr;
    c->flags = kChannelWritable | kChannelFresh | kChannelOwnsBuffers;
    c->kind = kind;
    if (kind != kSessionLibrary) {
        c->buffer = NewHandleClear(kSessionPageSize);
        if (!c->buffer) {
            delete c;
            return nullptr;
        }
        c->capacity = c->room = kSessionPageSize;
        c->readable = 0;
        c->position = session_buffer_start(c);
    } else {
        ScriptItemLibrary* lib = ScriptItemLibrary::Current();
        // script_session_allocate releases its own first buffer when the second cannot be had, so
        // deleting the record is enough here.
        if (!lib || !script_session_allocate(c)) {
            delete c;
            return nullptr;
        }
        script_session_recordinit(lib, c);
        // Either no script could be made, or one was made but got no first page. In the second
        // case the empty script is discarded, so that a failed start leaves nothing in the
        // library.
        if (c->script_number < 0 || c->page_number == Zantiq::Orvella::Content::Script::kNoPage) {
            if (c->script_number >= 0) store::DiscardScript(c->script_number);
            session_term(c);
            delete c;
            return nullptr;
        }
        c->position = session_buffer_start(c);
    }
    // The channel joins the ring only after everything else has succeeded, so none of the failure
    // paths has to unlink it.
    appendChannel(c);
    return c;
}

void token_end(session_channel* c) {
    if (!c) return;
    if (c->kind != kSessionLibrary) {
        if (c->buffer && *c->buffer) {
            // The block is trimmed to the bytes used and `capacity` follows, which lets
            // session_address rewind the finished stream for reading: with 20 bytes written, going
            // to offset 0 makes exactly 20 readable.
            const long used = long(c->position - session_buffer_start(c));
            SetHandleSize(c->buffer, used);
            c->capacity = int32_t(used);
            c->room = 0;
            c->position = session_buffer_start(c) + used;
        }
    } else {
        if (!c->buffer) return;
        // The last page may exist only in the buffer. It has to reach the store before SaveScript
        // writes the script out, and before the page buffers are disposed of below.
        script_session_flush_modified(c);
        if (c->library) {
            store::ClearScriptFlags(c->script_number, Zantiq::Orvella::Content::kScriptRecording);
            // The finished recording is written to its library now, so it
            // outlives a program that ends without saving.
            store::SaveScript(c->script_number);
        }
        DisposeHandle(c->page_buffer_a);
        DisposeHandle(c->page_buffer_b);
        c->page_buffer_a = c->page_buffer_b = nullptr;
        c->buffer = nullptr;
    }
    // From here on the channel gets no broadcasts. The record itself is not freed, so the caller
    // still holds it and has to dispose of it.
    unlinkChannel(c);
}

void delete_last_recording(session_channel* c) {
    if (c && c->kind == kSessionLibrary && c->library) store::DiscardScript(c->script_number);
}

// Returns the earlier state, to be handed to temp_resume_broadcasting, so that pairs can nest: an
// inner pair inside a suspended stretch puts back true and the outer suspension holds.
bool temp_suspend_broadcasting() {
    script_session_list& sessions = script_sessions();
    const bool was = sessions.broadcasting_suspended;
    sessions.broadcasting_suspended = true;
    return was;
}

void temp_resume_broadcasting(bool previous) { script_sessions().broadcasting_suspended = previous; }

// ---- recorders ----

void token_put_broadcast(session_channel*, const char* d, short n, short code) {
    // The channel argument is dropped. It exists so that this function has the same type as
    // token_put_inner, which lets each recorder take either one, and the recorders compare against
    // its address to tell a broadcast from a direct write.
    token_put(d, n, code);
}

void token_put_to(session_channel* channel, const void* data, short length, short code) {
    if (channel != nullptr)
        token_put_inner(channel, static_cast<const char*>(data), length, code);
    else
        token_put(static_cast<const char*>(data), length, code);
}

// `length` counts the whole token including these 8 bytes, and the flags are written as zero. The
// caller must follow up with exactly length - 8 bytes of body, or readers will take body bytes for
// the next header.
void token_put_header(session_channel* channel, short token, uint32_t length) {
    const token_header header{uint16_t(token), 0, length};
    token_put_to(channel, &header, 8, 6);
}

namespace {

using PutFn = token_put_proc;

void writeHeader(PutFn put, session_channel* c, short token, uint16_t flags, uint32_t length) {
    token_header h{uint16_t(token), flags, length};
    put(c, reinterpret_cast<const char*>(&h), 8, 6);
}

void recTokenFlags(PutFn put, session_channel* c, short token, uint16_t flags) {
    writeHeader(put, c, token, flags, 8);
}

void recLong(PutFn put, session_channel* c, short parameter, int value) {
    // The length of 12 is the 8-byte header plus a 4-byte value; recShort uses 10 for its 2-byte
    // value in the same way.
    writeHeader(put, c, kLongParameterToken, encode_parameter_number(parameter), 12);
    if (put == token_put_broadcast && script_sessions().broadcasting_suspended) return;
    put(c, reinterpret_cast<const char*>(&value), 4, 3);
}

void recShort(PutFn put, session_channel* c, short parameter, short value) {
    writeHeader(put, c, kShortParameterToken, encode_parameter_number(parameter), 10);
    if (put == token_put_broadcast && script_sessions().broadcasting_suspended) return;
    put(c, reinterpret_cast<const char*>(&value), 2, 1);
}

void recText(PutFn put, session_channel* c, short token, uint16_t flags, const std::string& text) {
    // Working on a padded copy leaves the caller's text alone and keeps the token's length even. A
    // text of 40,000 bytes pads to 40,002, gets a header length of 40,010 and is written in pieces
    // of 32,766 and 7,236.
    std::string padded = padText(text);
    if (padded.size() + 8 >= 16777216) return; // no token may be that long
    writeHeader(put, c, token, flags, uint32_t(8 + padded.size()));
    // A piece holds at most 32,767 bytes: longer texts go in several.
    for (size_t at = 0; at < padded.size(); at += 32766) {
        if (put == token_put_broadcast && script_sessions().broadcasting_suspended) return;
        const size_t n = std::min<size_t>(32766, padded.size() - at);
        put(c, padded.data() + at, short(n), 0);
    }
}

void recPascal(PutFn put, session_channel* c, short token, unsigned char* s) {
    const unsigned L = s ? s[0] : 0;
    // The stored form is the length byte, the characters and, for an even length, one zero to keep
    // the total even: length 3 takes 4 bytes, length 4 takes 6. The zero is put into the caller's
    // own string, so its buffer needs room for L + 2 bytes then. A null string is stored as two
    // zero bytes.
    unsigned stored = (L % 2) ? L + 1 : L + 2;
    if (s && !(L % 2)) s[L + 1] = 0;
    unsigned char empty[2] = {0, 0};
    writeHeader(put, c, token, 0, 8 + stored);
    if (put == token_put_broadcast && script_sessions().broadcasting_suspended) return;
    put(c, reinterpret_cast<const char*>(s ? s : empty), short(stored), 0);
}

} // namespace

void rec_token(short token) {
    if (!script_sessions().broadcasting_suspended) recTokenFlags(token_put_broadcast, nullptr, token, 0);
}
void rec_token_and_flags(short token, short flags) {
    if (!script_sessions().broadcasting_suspended)
        recTokenFlags(token_put_broadcast, nullptr, token, uint16_t(flags));
}
void rec_long_parameter_change(short parameter, int value) {
    if (!script_sessions().broadcasting_suspended) recLong(token_put_broadcast, nullptr, parameter, value);
}
void rec_short_parameter_change(short parameter, short value) {
    if (!script_sessions().broadcasting_suspended) recShort(token_put_broadcast, nullptr, parameter, value);
}
void rec_string(short parameter, const std::string& text) {
    if (!script_sessions().broadcasting_suspended)
        recText(token_put_broadcast, nullptr, kTextParameterToken, encode_parameter_number(parameter), text);
}
void rec_pascal_string(short token, unsigned char* string) {
    if (!script_sessions().broadcasting_suspended) recPascal(token_put_broadcast, nullptr, token, string);
}
void rec_c_string(short token, const std::string& text) {
    if (!script_sessions().broadcasting_suspended) recText(token_put_broadcast, nullptr, token, 0, text);
}

// A null channel writes nothing here, nor in rec_token_and_flags_direct and rec_c_string_direct.
// The direct forms for long, short, text and Pascal parameters broadcast instead when they get
// null.
void rec_token_direct(session_channel* c, short token) {
    if (c) recTokenFlags(token_put_inner, c, token, 0);
}
void rec_token_and_flags_direct(session_channel* c, short token, short flags) {
    if (c) recTokenFlags(token_put_inner, c, token, uint16_t(flags));
}
// With a channel given, the token is written even while broadcasting is suspended, since the
// suspension applies to broadcasts alone.
void rec_long_parameter_change_direct(session_channel* c, short parameter, int value) {
    if (!c) return rec_long_parameter_change(parameter, value);
    recLong(token_put_inner, c, parameter, value);
}
void rec_short_parameter_change_direct(session_channel* c, short parameter, short value) {
    if (!c) return rec_short_parameter_change(parameter, value);
    recShort(token_put_inner, c, parameter, value);
}
void rec_string_direct(session_channel* c, short parameter, const std::string& text) {
    if (!c) return rec_string(parameter, text);
    recText(token_put_inner, c, kTextParameterToken, encode_parameter_number(parameter), text);
}
void rec_pascal_string_direct(session_channel* c, short token, unsigned char* string) {
    if (!c) return rec_pascal_string(token, string);
    recPascal(token_put_inner, c, token, string);
}
void rec_c_string_direct(session_channel* c, short token, const std::string& text) {
    if (c) recText(token_put_inner, c, token, 0, text);
}

// ---- reading ----

session_channel* session_init(short kind, const unsigned char* bytes, unsigned long length) {
    session_channel* c = newChannel();
    if (!c) return nullptr;
    c->kind = kind;
    // The bytes are borrowed, not copied, so the caller must keep them alive until the session is
    // disposed of. A null pointer gives a session with nothing to read, and a length above the
    // 32-bit signed maximum is cut to it.
    c->block = bytes;
    c->position = const_cast<unsigned char*>(bytes);
    c->readable = bytes ? int32_t(std::min<unsigned long>(length, 0x7FFFFFFFul)) : 0;
    c->room = 0;
    c->flags = kChannelLastPage | kChannelOwnsBuffers;
    return c;
}

// Opens a script for reading. The channel is not put in the ring, so broadcasts do not reach it,
// and it is not writable as opened. A script that cannot be found still yields a channel, one with
// nothing to read, so a non-null result does not prove that the script exists.
session_channel* session_init(short kind, short script, short mode, unsigned char* name) {
    script_session_list& sessions = script_sessions();
    session_channel* c = newChannel();
    if (!c) return nullptr;
    c->kind = kind;
    if (kind != kSessionLibrary) return c;
    ScriptItemLibrary* lib = ScriptItemLibrary::Current();
    if (!lib || !script_session_allocate(c)) {
        delete c;
        return nullptr;
    }
    // Script -1 with mode -1 asks for the recording in progress: the new channel then follows the
    // writer from its current position instead of opening a stored script at its beginning.
    if (sessions.always_recording_channel && script == -1 && mode == -1) {
        script_session_clone_writer(c, sessions.always_recording_channel);
    } else {
        script_session_playinit(lib, c, script, name);
    }
    return c;
}

void session_term(session_channel* c) {
    script_session_list& sessions = script_sessions();
    if (!c) return;
    // A writer keeps a pointer to the reader that follows it, and mirror() copies into that
    // reader's page. The pointer is removed from ring channels and from the live recording, which
    // is checked separately because it need not be in the ring.
    if (!listEmptyOrUnset()) {
        session_channel* const head = &sessions.session_channels;
        for (session_channel* o = head->next; o != head; o = o->next)
            if (o->reader == c) o->reader = nullptr;
    }
    if (sessions.always_recording_channel && sessions.always_recording_channel->reader == c)
        sessions.always_recording_channel->reader = nullptr;
    if (c->kind != kSessionLibrary) {
        if (c->buffer) DisposeHandle(c->buffer);
    } else if (c->buffer) {
        // Changes still in the page buffer are stored before the buffers go. As `buffer` is nulled
        // afterwards, a second call finds nothing left to flush or dispose of.
        script_session_flush_modified(c);
        DisposeHandle(c->page_buffer_a);
        DisposeHandle(c->page_buffer_b);
        c->page_buffer_a = c->page_buffer_b = nullptr;
    }
    c->buffer = nullptr;
    c->position = nullptr;
    c->readable = c->room = 0;
}

// Frees the record without taking it out of the ring. A channel from token_start must therefore go
// through token_end first, or the ring would keep a pointer to freed memory.
void session_dispose(session_channel* c) {
    if (!c) return;
    session_term(c);
    delete c;
}

void kill_all_sessions() {
    script_session_list& sessions = script_sessions();
    if (!listEmptyOrUnset()) {
        while (sessions.session_channels.next != &sessions.session_channels) {
            session_channel* c = sessions.session_channels.next;
            unlinkChannel(c); // so that session_term's walk never meets a freed record
            session_term(c);
            // Cleared before the record is deleted, because session_term looks through this
            // pointer on the next turn of the loop. A recording channel outside the ring is merely
            // forgotten after the loop, not freed.
            if (c == sessions.always_recording_channel) sessions.always_recording_channel = nullptr;
            delete c;
        }
    }
    sessions.always_recording_channel = nullptr;
    reset_session_channels();
}

bool session_address(session_channel* c, int offset) {
    if (!c) return false;
    if (c->kind == kSessionLibrary) return script_session_address(c, offset);
    if (c->buffer && *c->buffer && offset >= 0 && offset <= c->capacity) {
        c->position = session_buffer_start(c) + offset;
        c->readable = c->capacity - offset;
        c->room = c->capacity - offset;
    } else if ((!c->buffer || !*c->buffer) && c->block) {
        // A session read from borrowed bytes: its end lies where the bytes
        // still to read end.
        const int32_t end = int32_t(c->position - c->block) + c->readable;
        // The end is worked out from what has been read plus what remains. In a 100-byte block
        // with 30 read and 70 readable the end is 100, so going to 40 leaves 60 readable. An
        // offset equal to the end is allowed and leaves nothing to read.
        if (offset < 0 || offset > end) return false;
        c->position = const_cast<unsigned char*>(c->block) + offset;
        c->readable = end - offset;
    }
    return true;
}

int get_session_offset(session_channel* c) {
    if (!c) return 0;
    if (c->kind == kSessionLibrary) return c->offset;
    const unsigned char* start = session_buffer_start(c);
    return start ? int(c->position - start) : 0;
}

short session_put_bytes(session_channel* c, char* data, short n, short kind) {
    // Just library sessions are written here; for other kinds the call returns 0 and does nothing.
    if (!c || c->kind != kSessionLibrary || n < 0) return 0;
    if (kind == 5 || kind == 7) {
        unsigned char scratch[408];
        const short size = encodeScratch(data, kind, scratch);
        script_session_put_bytes(c, reinterpret_cast<const char*>(scratch), size);
        return 0;
    }
    // The bytes stay in stream order after the call, unlike in token_put_inner, so a caller that
    // needs the value again must keep a copy.
    flipInPlace(data, n, kind);
    script_session_put_bytes(c, data, n);
    return 0;
}

short session_get_bytes(session_channel* c, char* out, short n, short kind) {
    script_session_list& sessions = script_sessions();
    // The result is 0 when the bytes were read, 1 when they could not be had, and -1 for a header
    // that is damaged or ends the session. A null `out` passes over the bytes without converting
    // or checking them.
    if (!c || n < 0) return 1;
    unsigned char scratch[408];
    const short size = stream_size_of(kind, n);
    const bool viaScratch = (kind == 5 || kind == 7);
    char* landing = viaScratch ? reinterpret_cast<char*>(scratch) : out;
    if (kind == 6 && n < 8) return 1;
    if (c->kind != kSessionLibrary) {
        // A read that asks for too much does not move the position. Whatever is left is still
        // copied to the landing place, in stream order, and session_get_pstring2 builds a
        // shortened text from it.
        if (!c->position || c->readable < size) {
            if (landing && c->position && c->readable > 0) std::memcpy(landing, c->position, size_t(c->readable));
            return 1;
        }
        if (landing) std::memcpy(landing, c->position, size_t(size));
        c->position += size;
        c->readable -= size;
        c->room = std::max(0, c->room - size);
    } else {
        if (!c->buffer) return 1;
        if (!script_session_get_bytes(c, landing, size)) return 1;
    }
    if (!out) return 0;
    if (viaScratch) {
        decodeScratch(scratch, kind, out);
        return 0;
    }
    flipInPlace(out, n, kind);
    if (kind == 6) {
        // The mark is set before the checks and lifted only when both pass. This lets callers tell
        // the two meanings of -1 apart: a damaged header leaves the mark set, while the end token
        // leaves it clear.
        sessions.header_damaged = true;
        token_header h;
        std::memcpy(&h, out, 8);
        if (!token_type_in_table(h.token)) {
            error("session_get_bytes: bad token type");
            return -1;
        }
        if (h.length & kBadLengthMask) {
            error("session_get_bytes: bad token length");
            return -1;
        }
        sessions.header_damaged = false;
        if (h.token == kSessionEndToken) return -1;
    }
    return 0;
}

bool session_header_damaged() { return script_sessions().header_damaged; }

TokenRun session_continue_run(session_channel* channel, short token, uint16_t flag_mask, uint16_t flags,
                              token_header& next) {
    // Remembers where the next header begins. When that token is not part of the run, the channel
    // goes back here so the header can be read again by whoever handles it.
    const int after = get_session_offset(channel);
    next = token_header{};
    if (session_get_header(channel, &next) != 0) {
        // A damaged header: nothing of the run is applied.
        if (session_header_damaged()) return TokenRun::kFailed;
        // The end of the session: the token read last is the run's last.
        return session_address(channel, after) ? TokenRun::kEnded : TokenRun::kFailed;
    }
    // Only flag bits inside the mask are compared. With a mask of 0x3FFF, flags 0x0223 and 0x4223
    // match, because the selected bit is ignored. On a match the channel stays behind the new
    // header, ready for its body.
    if (next.token == token && (next.flags & flag_mask) == (flags & flag_mask))
        return test_abort() ? TokenRun::kFailed : TokenRun::kContinues;
    return session_address(channel, after) ? TokenRun::kEnded : TokenRun::kFailed;
}

short session_get_header(session_channel* c, token_header* header) {
    script_session_list& sessions = script_sessions();
    sessions.header_damaged = false;
    token_header h;
    const short status = session_get_bytes(c, reinterpret_cast<char*>(&h), 8, 6);
    if (status != 0) return status;
    // A header shorter than itself, or one that claims more bytes than the
    // session holds, would make readers step backwards or run off the end.
    bool bad = h.length < 8;
    if (!bad) {
        const uint32_t rest = h.length - 8;
        if (c->kind != kSessionLibrary) {
            bad = rest > uint32_t(c->readable);
        } else if (c->reader == nullptr && c != sessions.always_recording_channel) {
            // A writer puts a token's header and its body in separate calls, so while a recording
            // runs a header can be there before its body. The size test is therefore skipped for
            // the live recording, for its follower and for a writer being followed. Otherwise,
            // with the offset at 108 after a header of length 20, the remaining 12 bytes need a
            // script size of at least 120.
            dsf_script_header sh;
            const session_channel* always = sessions.always_recording_channel;
            const bool following = always && always->reader == c;
            if (!following && headerOf(c, sh)) bad = int64_t(c->offset) + rest > int64_t(sh.size);
        }
    }
    // The caller's header is left untouched on this path, since it is filled only after every
    // check has passed.
    if (bad) {
        sessions.header_damaged = true;
        error("session_get_bytes: bad token length");
        return -1;
    }
    if (header) *header = h;
    return 0;
}

short session_get_pstring(session_channel* c, token_header* header, unsigned char* out) {
    if (!header || header->length < 8) return 1;
    // The whole body is read as it stands, in pieces that fit a short count. `out` must hold
    // length - 8 bytes, or be null to pass over them, and no terminator is added. After a failure
    // the earlier pieces remain in `out`.
    uint32_t left = header->length - 8;
    while (left > 0) {
        const short n = short(std::min<uint32_t>(left, 32766));
        if (session_get_bytes(c, reinterpret_cast<char*>(out), n, 0) != 0) return 1;
        if (out) out += n;
        left -= n;
    }
    return 0;
}

short session_get_pstring2(session_channel* c, std::string& out) {
    unsigned char buf[512] = {};
    short status = session_get_bytes(c, reinterpret_cast<char*>(buf), 1, 0);
    if (status != 0) return status;
    const unsigned L = buf[0];
    // Mirrors the padding of recPascal: length 3 is followed by 3 bytes, length 4 by 5, so the
    // channel ends up behind the padding byte.
    const short rest = short((L % 2) ? L : L + 1);
    status = session_get_bytes(c, reinterpret_cast<char*>(buf + 1), rest, 0);
    out.assign(reinterpret_cast<const char*>(buf + 1), L);
    // Cuts the text at its first zero. As the buffer started out cleared, a read that stopped
    // short gives the characters that arrived and not a tail of zeros.
    out.resize(std::strlen(out.c_str()));
    return status;
}

short session_get_pstring2(session_channel* c, TKvoStringUTF8& out) {
    // Looked up before the read, which changes `readable`. If not even a length byte was
    // available, `out` keeps its former text; with a length byte, status 1 still assigns the part
    // that was read.
    const bool hasLength = c && (c->kind == kSessionLibrary ? c->buffer != nullptr : c->readable > 0);
    std::string s;
    const short status = session_get_pstring2(c, s);
    if (hasLength && (status == 0 || status == 1)) out.FromUTF8(s.c_str());
    return status;
}

short session_get_pstring2(session_channel* c, unsigned char* out) {
    std::string s;
    const short status = session_get_pstring2(c, s);
    if (out) {
        // `out` needs 256 bytes: the length byte and up to 255 characters. No terminating zero is
        // written.
        const size_t n = std::min<size_t>(s.size(), 255);
        out[0] = uint8_t(n);
        std::memcpy(out + 1, s.data(), n);
    }
    return status;
}

bool skip_token(session_channel* c, token_header* header) {
    // Every path returns true, so the result does not tell whether the body was there. A memory
    // session with too few bytes stays where it is; a library session moves on as far as its bytes
    // go.
    if (!c || !header || header->length < 8) return true;
    uint32_t left = header->length - 8;
    if (c->kind != kSessionLibrary) {
        if (uint32_t(c->readable) < left) return true;
        c->position += left;
        c->readable -= int32_t(left);
        c->room = std::max<int32_t>(0, c->room - int32_t(left));
        return true;
    }
    while (left > 0) {
        const short n = short(std::min<uint32_t>(left, 32766));
        if (!script_session_get_bytes(c, nullptr, n)) break;
        left -= n;
    }
    return true;
}

// ---- library sessions ----

bool script_session_allocate(session_channel* c) {
    Zantiq::Orvella::Utility::TileMemoryPrep(131072);
    c->page_buffer_a = NewHandleClear(kSessionPageSize);
    if (!c->page_buffer_a) return false;
    c->page_buffer_b = NewHandleClear(kSessionPageSize);
    if (!c->page_buffer_b) {
        DisposeHandle(c->page_buffer_a);
        c->page_buffer_a = nullptr;
        return false;
    }
    // `buffer` is a second name for page_buffer_a and not a block of its own, which is why closing
    // disposes of the two page buffers and then just nulls `buffer`.
    c->buffer = c->page_buffer_a;
    c->flags |= kChannelOwnsBuffers;
    return true;
}

void script_session_recordinit(ScriptItemLibrary* lib, session_channel* c) {
    c->library = lib;
    std::string error;
    c->script_number = store::MakeNewScript(*lib, &error);
    if (c->script_number < 0) {
        c->page_number = Zantiq::Orvella::Content::Script::kNoPage;
        if (!error.empty()) ::error(error.c_str());
        return;
    }
    store::SetScriptFlags(c->script_number, Zantiq::Orvella::Content::kScriptRecording);
    const uint16_t page = store::GetNewScriptPage(c->script_number);
    // A page newly made by the store uses one number as both map entry and page. For pages reached
    // through the chain the two are separate, the page being looked up in the map entry. kNoPage
    // in `page_number` is what token_start tests for.
    c->map_entry = c->page_number = page;
    c->next_map_entry = 0;
    c->page_ordinal = 0;
    c->readable = 0;
    c->room = kSessionPageSize;
    c->offset = 0;
    c->flags |= kChannelLastPage;
}

void script_session_playinit(ScriptItemLibrary* lib, session_channel* c, short script, unsigned char* name) {
    c->library = lib;
    c->script_number = script;
    dsf_script_header h;
    // Without a header the channel is left empty and marked as on its last page, so the first read
    // fails at once instead of looking for another page.
    if (!store::GetScriptHeader(script, h)) {
        c->position = session_buffer_start(c);
        c->readable = 0;
        c->room = 0;
        c->flags |= kChannelLastPage;
        return;
    }
    // Copies 32 raw bytes, so a non-null `name` must have room for all of them.
    if (name) std::memcpy(name, h.name, 32);
    c->map_entry = h.first_page;
    dsf_data_map_entry e;
    if (!store::GetDataMapEntry(script, h.first_page, e)) e = {};
    c->next_map_entry = e.next;
    store::LoadScriptPage(script, e.page, reinterpret_cast<unsigned char*>(*c->buffer));
    c->position = session_buffer_start(c);
    c->page_ordinal = 0;
    c->page_number = e.page;
    c->room = kSessionPageSize;
    c->offset = 0;
    if (e.next == 0) {
        c->flags |= kChannelLastPage;
        // On a single-page script the bytes behind the script's size are unused, so `readable`
        // stops at the size. When more pages follow, the first page counts as full.
        c->readable = std::min(h.size, kSessionPageSize);
    } else {
        c->flags &= ~kChannelLastPage;
        c->readable = kSessionPageSize;
    }
}

void script_session_clone_writer(session_channel* reader, session_channel* writer) {
    if (writer->reader != reader) {
        writer->reader = reader;
        reader->script_number = writer->script_number;
        reader->library = writer->library;
    }
    // The follower starts at the writer's position, not at the beginning, so it gets what is
    // recorded from now on. It has a copy of the writer's page but zero readable bytes, and
    // mirror() raises that count as new bytes arrive.
    reader->offset = writer->offset;
    reader->map_entry = writer->map_entry;
    reader->next_map_entry = writer->next_map_entry;
    reader->page_ordinal = writer->page_ordinal;
    reader->page_number = writer->page_number;
    // The place within the page is the offset less the full pages before it: with pages of P
    // bytes, offset 2P + 10 on page ordinal 2 gives 10.
    const int inPage = writer->offset - kSessionPageSize * writer->page_ordinal;
    if (writer->buffer && reader->buffer)
        std::memcpy(*reader->buffer, *writer->buffer, size_t(kSessionPageSize));
    reader->position = session_buffer_start(reader) + inPage;
    reader->room = kSessionPageSize - inPage;
    reader->readable = 0;
    reader->flags |= kChannelLastPage;
}

namespace {

// Has to run before the page buffer is refilled or cleared, since the buffer holds the only copy
// of bytes written since the last store.
void storeIfModified(session_channel* c) {
    if ((c->flags & kChannelPageModified) && c->library && c->buffer) {
        store::SaveScriptPage(c->script_number, c->page_number, reinterpret_cast<unsigned char*>(*c->buffer));
        c->flags &= ~kChannelPageModified;
    }
}

// Loads the page of the given ordinal; false when the chain is shorter.
bool loadOrdinal(session_channel* c, int ordinal) {
    // The page is already in the buffer, so changes not yet stored are kept. A page number of 0
    // counts as nothing loaded.
    if (ordinal == c->page_ordinal && c->page_number != 0) return true;
    storeIfModified(c);
    dsf_script_header h;
    if (!headerOf(c, h)) return false;
    uint16_t entry = h.first_page;
    dsf_data_map_entry e;
    if (!store::GetDataMapEntry(c->script_number, entry, e)) return false;
    // The chain links forward only, so each move starts again from the first page. The channel's
    // fields change after the walk has succeeded; when it fails, the channel still describes the
    // page it holds.
    for (int i = 0; i < ordinal; ++i) {
        entry = e.next;
        if (!store::GetDataMapEntry(c->script_number, entry, e)) return false;
    }
    store::LoadScriptPage(c->script_number, e.page, reinterpret_cast<unsigned char*>(*c->buffer));
    c->page_ordinal = uint16_t(ordinal);
    c->map_entry = entry;
    c->next_map_entry = e.next;
    c->page_number = e.page;
    if (e.next == 0)
        c->flags |= kChannelLastPage;
    else
        c->flags &= ~kChannelLastPage;
    return true;
}

void mirror(session_channel* c, int inPage, const char* data, int n) {
    session_channel* r = c->reader;
    // Bytes are passed on only while the reader is on the writer's page. A reader still on an
    // earlier page picks them up in script_session_get_bytes when it turns to this one.
    if (r && r->buffer && r->page_number == c->page_number) {
        std::memcpy(*r->buffer + inPage, data, size_t(n));
        r->readable += n;
    }
}

} // namespace

bool script_session_address(session_channel* c, int offset) {
    if (offset < 0 || !c->buffer) return false;
    dsf_script_header h;
    if (!headerOf(c, h)) return false;
    if (offset > h.size) {
        if (!(c->flags & kChannelWritable)) {
            error_scripting(15);
            return false;
        }
        // Going past the end of a writable script fills the gap with zeros: from size 100 to
        // offset 700 it moves to 100 and writes pieces of 256, 256 and 88 bytes.
        if (!script_session_address(c, h.size)) return false;
        static const char zeros[256] = {};
        int left = offset - h.size;
        while (left > 0) {
            const int n = std::min(left, 256);
            const int before = c->offset;
            script_session_put_bytes(c, zeros, short(n));
            // The write returns no status, so an unchanged offset is the sign that it failed.
            // Without this test the gap would count as filled when it was not.
            if (c->offset == before) return false;
            left -= n;
        }
        return true;
    }
    int ordinal = offset / kSessionPageSize;
    int inPage = offset % kSessionPageSize;
    // An end that falls exactly on a page boundary belongs to the page before it, as no further
    // page exists yet. With a size of 2P, offset 2P becomes ordinal 1 with P bytes in the page and
    // no room, and the next write adds a page.
    if (offset == h.size && offset != 0 && inPage == 0) {
        --ordinal;
        inPage = kSessionPageSize;
    }
    if (!loadOrdinal(c, ordinal)) return false;
    c->room = kSessionPageSize - inPage;
    c->readable = (c->flags & kChannelLastPage) ? h.size - offset : kSessionPageSize - inPage;
    c->offset = offset;
    c->position = session_buffer_start(c) + inPage;
    return true;
}

void script_session_put_bytes(session_channel* c, const char* data, short n) {
    if (!(c->flags & kChannelWritable)) {
        error_scripting(16);
        return;
    }
    if (n <= 0 || !c->buffer) return;
    dsf_script_header h;
    if (!headerOf(c, h)) return;
    bool grown = false;
    auto copy = [&](const char* src, int count) {
        // Taken before the position moves, because mirror() has to place the same bytes at the
        // same spot in the reader's page.
        const int inPage = int(c->position - session_buffer_start(c));
        std::memcpy(c->position, src, size_t(count));
        mirror(c, inPage, src, count);
        c->position += count;
        c->offset += count;
        c->readable = std::max(0, c->readable - count);
        c->room -= count;
        if (c->offset > h.size) grown = true;
        c->flags &= ~kChannelFresh;
        c->flags |= kChannelPageModified;
    };
    // At most one page is turned per call, so a piece may not be longer than the room left plus
    // one page. The current page is filled and stored first, before its buffer is used for the
    // next one.
    if (c->room < n) {
        const int first = c->room;
        if (first > 0) copy(data, first);
        data += first;
        n = short(n - first);
        storeIfModified(c);
        dsf_data_map_entry e;
        if (!store::GetDataMapEntry(c->script_number, c->map_entry, e)) return;
        if (e.next != 0) {
            dsf_data_map_entry ne;
            if (!store::GetDataMapEntry(c->script_number, e.next, ne)) return;
            c->map_entry = e.next;
            c->next_map_entry = ne.next;
            c->page_number = ne.page;
            // When writing over the middle of a script, the following page is loaded first, so its
            // bytes beyond the new ones survive when the page is stored again.
            store::LoadScriptPage(c->script_number, ne.page, reinterpret_cast<unsigned char*>(*c->buffer));
        } else {
            // The header may have changed above; keep it current first.
            if (grown) {
                h.size = c->offset;
                store::PutScriptHeader(c->script_number, h);
            }
            const uint16_t page = store::GetNewScriptPage(c->script_number);
            if (page == Zantiq::Orvella::Content::Script::kNoPage) {
                c->flags |= kChannelClosed | kChannelOutOfMemory;
                return;
            }
            // This copy of the header is written back whole below. Reading it again keeps whatever
            // the store changed in the header while adding the page.
            store::GetScriptHeader(c->script_number, h);
            c->map_entry = c->page_number = page;
            c->next_map_entry = 0;
            std::memset(*c->buffer, 0, size_t(kSessionPageSize));
        }
        ++c->page_ordinal;
        c->position = session_buffer_start(c);
        c->room = kSessionPageSize;
        if (c->next_map_entry == 0) {
            c->flags |= kChannelLastPage;
            c->readable = grown ? 0 : std::max(0, h.size - c->offset);
        } else {
            c->flags &= ~kChannelLastPage;
            c->readable = kSessionPageSize;
        }
    }
    if (n > 0) copy(data, n);
    if (grown) {
        // The size follows the offset only when the write went past the old end, so overwriting
        // earlier bytes does not shorten the script.
        h.size = c->offset;
        store::PutScriptHeader(c->script_number, h);
        c->readable = 0;
    }
}

bool script_session_get_bytes(session_channel* c, char* out, short n) {
    script_session_list& sessions = script_sessions();
    if (!c->buffer || n < 0) return false;
    int left = n;
    const session_channel* always = sessions.always_recording_channel;
    const bool liveReader = always && always->reader == c;
    // A reader of the live recording waits until every wanted byte is there.
    if (liveReader && sessions.always_recording_channel->offset < c->offset + left) return false;
    while (true) {
        // The wanted bytes lie on this page. A null `out` moves the position in the same way
        // without copying.
        if (c->readable >= left) {
            if (out) std::memcpy(out, c->position, size_t(left));
            c->position += left;
            c->offset += left;
            c->readable -= left;
            c->room = std::max(0, c->room - left);
            return true;
        }
        if (c->readable > 0) {
            if (out) {
                std::memcpy(out, c->position, size_t(c->readable));
                out += c->readable;
            }
            c->position += c->readable;
            c->offset += c->readable;
            left -= c->readable;
            c->readable = 0;
        }
        if (liveReader) {
            // Served from the recording itself: its bytes on the reader's page.
            session_channel* w = sessions.always_recording_channel;
            // The follower's page is a copy of the writer's, so its mark is dropped without
            // storing and the writer remains the one that saves the page.
            c->flags &= ~kChannelPageModified;
            const int inPage = int(c->position - session_buffer_start(c));
            if (inPage < kSessionPageSize) return false; // mirrored bytes come through `readable`
            dsf_data_map_entry e;
            if (!store::GetDataMapEntry(c->script_number, c->map_entry, e) || e.next == 0) {
                c->next_map_entry = e.next;
                return false;
            }
            dsf_data_map_entry ne;
            if (!store::GetDataMapEntry(c->script_number, e.next, ne)) return false;
            c->map_entry = e.next;
            c->next_map_entry = ne.next;
            ++c->page_ordinal;
            // A placeholder while the buffer is replaced: mirror() compares page numbers, and the
            // reader should not count as being on either page until the new content is in.
            c->page_number = 0xFFFF;
            // If the writer is on that page, its newest bytes may not be stored yet, so the part
            // written so far comes from its buffer. A page the writer has left was stored on
            // leaving and is loaded from the store.
            if (w->page_number == ne.page && w->buffer) {
                const int written = w->offset - kSessionPageSize * w->page_ordinal;
                std::memcpy(*c->buffer, *w->buffer, size_t(written));
                c->readable = written;
                c->flags |= kChannelLastPage;
            } else {
                store::LoadScriptPage(c->script_number, ne.page, reinterpret_cast<unsigned char*>(*c->buffer));
                c->readable = kSessionPageSize;
                c->flags &= ~kChannelLastPage;
            }
            c->page_number = ne.page;
            c->position = session_buffer_start(c);
            c->room = kSessionPageSize;
            continue;
        }
        c->room = kSessionPageSize;
        // At the end of the chain the read fails, but the bytes before it have been consumed and
        // the offset stands behind them. A caller that wants to try again has to go back with
        // session_address.
        if ((c->flags & kChannelLastPage) || c->next_map_entry == 0) return false;
        dsf_data_map_entry e;
        if (!store::GetDataMapEntry(c->script_number, c->next_map_entry, e)) return false;
        storeIfModified(c);
        c->map_entry = c->next_map_entry;
        ++c->page_ordinal;
        c->next_map_entry = e.next;
        store::LoadScriptPage(c->script_number, e.page, reinterpret_cast<unsigned char*>(*c->buffer));
        c->position = session_buffer_start(c);
        c->page_number = e.page;
        if (e.next == 0) {
            dsf_script_header h;
            if (!headerOf(c, h)) return false;
            // On the last page only the bytes up to the script's size count: with a size of 2P +
            // 40 and the offset at 2P, 40 are readable.
            c->readable = std::max(0, h.size - c->offset);
            c->flags |= kChannelLastPage;
        } else {
            c->readable = kSessionPageSize;
        }
    }
}

// Cuts the script at the channel's current offset, so the caller positions the channel first.
// Nothing happens when the offset is already the end.
void script_session_truncate(session_channel* c) {
    dsf_script_header h;
    if (!headerOf(c, h) || !c->buffer) return;
    if (h.size == c->offset) return;
    h.size = c->offset;
    store::PutScriptHeader(c->script_number, h);
    int inPage = c->offset - kSessionPageSize * c->page_ordinal;
    // A cut on a page boundary goes back to the end of the page before, so the chain does not keep
    // an empty last page: offset 2P loads ordinal 1 with P bytes in it. Offset 0 is left out
    // because the first page stays.
    if (c->offset > 0 && c->offset % kSessionPageSize == 0) {
        loadOrdinal(c, c->offset / kSessionPageSize - 1);
        inPage = kSessionPageSize;
    }
    c->next_map_entry = 0;
    dsf_data_map_entry e;
    if (store::GetDataMapEntry(c->script_number, c->map_entry, e) && e.next != 0) {
        h.last_page = c->map_entry;
        store::PutScriptHeader(c->script_number, h);
        uint16_t following = e.next;
        // The chain is ended at the kept page before the pages behind it are freed, so the
        // script's map does not lead to freed entries.
        e.next = 0;
        store::PutDataMapEntry(c->script_number, c->map_entry, e);
        dsf_data_map_entry fe;
        while (following != 0 && store::GetDataMapEntry(c->script_number, following, fe)) {
            store::FreeScriptPage(c->script_number, fe.page);
            store::FreeDataMapEntry(c->script_number, following);
            // The link comes from the copy in `fe`, read before its map entry was freed, so the
            // walk does not depend on the freed entry.
            following = fe.next;
        }
    }
    c->readable = 0;
    c->room = kSessionPageSize - inPage;
    c->position = session_buffer_start(c) + inPage;
    c->flags |= kChannelLastPage;
}

int get_script_session_offset(session_channel* c) { return c->offset; }

void script_session_flush_modified(session_channel* c) { storeIfModified(c); }
