// The stored form of path selections: one byte buffer ('FSKT' header, a table
// of record offsets, the records with their sub-records) that documents,
// scripts, the selection library and portfolios carry. The writer packs a
// queue or one record; the reader checks every offset, count and length
// against the buffer before it reads or allocates anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "masks/frisket.h"

inline constexpr uint32_t kFrisketMagic = 0x46534B54;
// The most top-level records one buffer holds: its header length (8 bytes
// and 4 per record) must fit in 16 bits.
inline constexpr int kMostPackedFriskets = 8189;

// Bits of a stored record's flag word (its low 16 bits count sub-records).
enum : uint32_t {
    kPackedInverted = 0x80000000u,
    kPackedNamed = 0x40000000u,
    kPackedOpen = 0x20000000u,
    kPackedGroup = 0x10000000u,
    kPackedBezierClosed = 0x08000000u,
    kPackedControlPoints = 0x04000000u,
    kPackedRendered = 0x02000000u,
    kPackedFromMask = 0x01000000u,
    kPackedWinding = 0x00800000u,
    kPackedNoArea = 0x00400000u,
    kPacked0200 = 0x00200000u,
};

// Packs the records of a queue that share a flag bit with `mask` (0: all)
// into `out`. Records with nothing to store (no group, no points, no control
// points) are left out. False with the reason when there are more than
// kMostPackedFriskets records to write or a record has more sub-records than
// the format counts.
bool pack_frisket_queue(Zantiq::Orvella::Utility::queue* q, short mask, bool controls_only,
                        std::vector<uint8_t>& out, std::string& error);
// The same as a new handle (null on failure, after alert 11 for memory).
Handle pack_frisket_queue(Zantiq::Orvella::Utility::queue* q, short mask, bool controls_only);
// A buffer holding one record (table offset 12); null on failure.
Handle pack_a_frisket(frisket* f, bool controls_only);
// The bytes one record takes with its sub-records (0: nothing to store).
size_t calculate_packed_frisket_size(const frisket* f, bool controls_only);

// Appends the records of a buffer to the queue (each at every depth marked
// rendered and selected with `as_selection`; records of the older layout
// named `default_name`, a length-prefixed string, when given). A buffer that
// is not path selections, or is truncated or inconsistent, is refused with
// the reason and the queue is left as it was.
bool unpack_frisket_queue(Zantiq::Orvella::Utility::queue* q, const uint8_t* buffer, size_t length,
                          bool as_selection, const unsigned char* default_name,
                          std::string* error = nullptr);
bool unpack_frisket_queue(Zantiq::Orvella::Utility::queue* q, char** handle, bool as_selection,
                          const unsigned char* default_name, std::string* error = nullptr);
// The one record of a single-record buffer; null when the buffer is not one.
frisket* unpack_a_frisket(char** handle, std::string* error = nullptr);

// Reverses the bytes of every 32-bit word: the form documents store the
// buffer in (most significant byte first). False when the length is not a
// whole number of words.
bool swap_packed_frisket_words(uint8_t* data, size_t length);
