// The packed form of document shapes, one self-contained big-endian blob of a
// run of shapes with their sub-shapes, and the 108-byte shape record inside it
// that native documents store too. The reader treats every blob as outside
// input: each read is checked against the bytes that remain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/classic/mac_types.h"
#include "picture/picture.h"
#include "utility/queues.h"

namespace Zantiq::Orvella::Shapes {

constexpr size_t kShapeRecordSize = 108;
constexpr int16_t kShapeRecordVersion = 2;
// Bytes of a shape entry besides its points, note and sub-shapes: the
// record, the closing control point and the note count.
constexpr size_t kShapeEntryFixed = kShapeRecordSize + Picture::shape::kControlPointBytes + 2;
// The longest name a record holds.
constexpr size_t kShapeNameMost = 32;
// A note count holds the length byte and at most 255 bytes of text.
constexpr int kNoteCountMost = 256;
// Sub-shapes nested deeper than this are refused as damaged.
constexpr int kShapeNestingMost = 64;

// Fills the 108-byte record of `s` into `buffer` and sets `length` to 108.
void externalize_shape(uint8_t* buffer, const Picture::shape& s, int16_t& length);
// Copies a record into `s`: false (the shape untouched) when its header size
// is not 108 or its version not 2. Sets `header_size` always and
// `sub_shape_count`, when given, to the stored count.
bool input_shape(Picture::shape& s, const uint8_t* buffer, int16_t& header_size, int32_t* sub_shape_count = nullptr);

// The byte size of the blob of `count` shapes from `first` along its list.
size_t s_pack_estimate(Picture::shape* first, int count);
// The blob of `count` shapes from `first` along its list; null when it cannot
// be allocated (the caller disposes of it).
Handle pack_shapes(Picture::shape* first, int16_t count);
// The blob as bytes, for callers that keep bytes rather than handles.
std::vector<uint8_t> pack_shapes_bytes(Picture::shape* first, int16_t count);

// Called on each top-level shape a blob gives, after it joins its queue.
using UnpackCallback = void (*)(void* context, Picture::cruiser* item);

// Reads a blob, appending each top-level shape to `destination` and calling
// `callback` on it. False with the reason on bad data: shapes read before
// the failure stay in `destination`, the one being read is disposed of.
bool unpack_shapes_bytes(const uint8_t* data, size_t size, Utility::queue* destination,
                         UnpackCallback callback, void* context, std::string& error);
// The same from a handle; a failure raises stop alert 549.
bool unpack_shapes(Handle blob, Utility::queue* destination, UnpackCallback callback = nullptr,
                   void* context = nullptr);

} // namespace Zantiq::Orvella::Shapes
