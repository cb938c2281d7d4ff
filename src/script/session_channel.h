// The record of one open token stream (a recording or a reading cursor over a
// recorded session) and the 8-byte header that starts every token. Shared by
// the recorder, the session reader and the paged script store.
#pragma once

#include "platform/classic/mac_types.h"

#include <cstdint>

namespace Zantiq::Orvella::Content {
template <class Traits> class TypedLibrary;
struct ScriptLibraryTraits;
using ScriptItemLibrary = TypedLibrary<ScriptLibraryTraits>;
} // namespace Zantiq::Orvella::Content

// One token's header; host order in memory, big-endian in the stream.
struct token_header {
    uint16_t token = 0;  // type 1 to 419; 0 ends a session
    uint16_t flags = 0;  // per-token argument word
    uint32_t length = 0; // whole token in bytes, these 8 included
};

// Channel flag bits.
enum : uint16_t {
    kChannelClosed = 0x0001,      // failed or ended: writers skip the channel
    kChannelWritable = 0x0002,
    kChannelFresh = 0x0004,       // cleared by the first write into a library script
    kChannelLastPage = 0x0008,
    kChannelOwnsBuffers = 0x0010,
    kChannelOutOfMemory = 0x0020,
    kChannelReceives = 0x0040,    // receives broadcast tokens
    kChannelPageModified = 0x0080,
    kChannelAutoNamed = 0x0400,
};

// Storage kinds.
enum : short { kSessionLibrary = 0, kSessionMemory = 1 };

// Stream limits shared by every reader and writer.
constexpr uint32_t kBadLengthMask = 0xFF000001u;
constexpr int32_t kSessionPageSize = 65536;

struct session_channel {
    session_channel* next = nullptr;
    session_channel* prev = nullptr;
    uint16_t flags = 0;
    uint16_t recorder_word = 0;
    short kind = 0;
    const unsigned char* block = nullptr; // borrowed bytes of a reading memory session
    Handle buffer = nullptr;              // owned block or current page buffer
    Handle page_buffer_a = nullptr;
    Handle page_buffer_b = nullptr;
    unsigned char* position = nullptr;
    int32_t capacity = 0;
    int32_t readable = 0;
    int32_t room = 0;
    int32_t offset = 0;
    Zantiq::Orvella::Content::ScriptItemLibrary* library = nullptr;
    uint16_t page_ordinal = 0;
    uint16_t page_number = 0;
    short script_number = 0;
    uint16_t map_entry = 0;
    uint16_t next_map_entry = 0;
    session_channel* reader = nullptr;
};

// Start of the bytes `position` points into (owned block, page buffer or
// borrowed block); null when the channel has none.
inline unsigned char* session_buffer_start(const session_channel* c) {
    if (c->buffer && *c->buffer) return reinterpret_cast<unsigned char*>(*c->buffer);
    return const_cast<unsigned char*>(c->block);
}
