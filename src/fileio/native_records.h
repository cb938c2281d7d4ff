// The records a native document carries for content that other areas own:
// vector shapes, plug-in layers, text layers, liquid-ink layers, layer masks
// and channels. Each
// is decoded here into plain data and coded back from it; the owning areas
// take the data through native_content.h. Decoding treats its bytes as
// outside input: every count and length is checked against what is left
// before anything is allocated, and a refusal says what is wrong.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::FileIO {

// ---------------------------------------------------------------- shapes

// One shape and its sub-shapes as a shape record stores them.
//
// The stored form is the shape area's 108-byte shape record of version 2,
// whose first 16 bits are its own length; the reader frames a shape by the
// fields it holds: the sub-shape count (32-bit at 4), the nesting depth (at
// 10), the name (a length-prefixed string at 26) and the point count (at
// 86). All multi-byte values big-endian.
struct ShapeRecord {
    std::vector<uint8_t> form;     // the stored form, its length field included
    std::vector<uint32_t> points;  // point count x 10 + 10 words
    std::string note;              // 8-bit text, at most 255 bytes
    std::vector<ShapeRecord> members;

    int point_count() const;
    int member_count() const;
    int depth() const;
    void set_depth(int depth);
    std::string name() const;
};

// The one stored form read (108 bytes), and the longest a length field may
// name before the record is refused as damaged.
constexpr size_t kShapeFormLeast = 108;
constexpr size_t kShapeFormMost = 512;
// Nesting a record may have; deeper is refused as damaged.
constexpr int kShapeDepthMost = 64;

// A stored form from its fields, with `attributes` at offset 64 (at most 22
// bytes); false when it cannot be (name over 32 bytes, attributes too long,
// counts out of range).
bool make_shape_form(const std::string& name, int depth, int point_count, int member_count,
                     const std::vector<uint8_t>& attributes, std::vector<uint8_t>& form);
// Checks that a record's counts agree with its form, recursively.
bool check_shape_record(const ShapeRecord& record, std::string& error);

// Appends the record of a shape and its sub-shapes.
bool pack_shape(const ShapeRecord& record, std::vector<uint8_t>& out, std::string& error);
// Reads one shape record from `data` at `position` (moved past it).
bool unpack_shape(const uint8_t* data, size_t size, size_t& position, ShapeRecord& record, std::string& error);

// ---------------------------------------------------------------- plug-in layers

// A plug-in layer's save object ("PGFL"): 51 + n bytes. Byte 0 marks a
// plug-in layer (1), byte 1 says its base picture is the next pixel block,
// the 32 bytes at 2 hold its kind's identifier (a length byte and up to 31
// characters, then zeros), then the layer flags (32 bits at 34), the
// interest rectangle (top, left, bottom, right: 16 bits each at 38), the
// size n of the plug-in's pack data (32 bits signed at 46), the n bytes of
// pack data at 50 and a zero byte. The file holds the three number fields
// big-endian; `save` holds the object in this machine's order, as the
// plug-in host builds and reads it. The pack data travels byte for byte.
inline constexpr size_t kPluginSaveBytes = 51; // with no pack data
inline constexpr size_t kPluginKindAt = 2, kPluginKindBytes = 32, kPluginFlagsAt = 34, kPluginInterestAt = 38,
                        kPluginPackSizeAt = 46, kPluginPackAt = 50;

struct PluginRecord {
    std::vector<uint8_t> save;

    bool base_follows() const { return save.size() > 1 && save[1] != 0; }
    void set_base_follows(bool follows) {
        if (save.size() > 1) save[1] = follows ? 1 : 0;
    }
    // The identifier's characters (as many as its length byte says, within
    // the field), for messages.
    std::string kind() const;
    uint32_t flags() const;
    Rect interest() const;
    std::vector<uint8_t> pack() const;
};

// Fills a save object of kPluginSaveBytes + pack_size bytes (this machine's
// order). `kind` is a length-prefixed identifier, copied up to and
// including its first zero byte, at most 32 bytes; the rest stays zero.
void fill_plugin_save(uint8_t* block, bool plugin_layer, bool base_follows, const uint8_t* kind, uint32_t flags,
                      const Rect& interest, const uint8_t* pack, int32_t pack_size);
// A record of the fields, its kind given as its characters (at most 31).
PluginRecord make_plugin_record(const std::string& kind, uint32_t flags, const Rect& interest,
                                const std::vector<uint8_t>& pack, bool base_follows);
// Checks a save object in this machine's order against its own size: at
// least 51 bytes, a pack size from 0 to the bytes after the head. False with
// the reason.
bool check_plugin_save(const uint8_t* data, size_t size, std::string& error);

// The record as the file stores it.
void pack_plugin(const PluginRecord& record, std::vector<uint8_t>& out);
// A record from the file's bytes, checked before anything is copied; bytes
// after the object are left.
bool unpack_plugin(const uint8_t* data, size_t size, PluginRecord& record, std::string& error);

// ---------------------------------------------------------------- text layers

// A text layer's records: its text record (the text area's own stored
// form, kept as it is), its text as UTF-8 and its nesting depth.
struct TextRecord {
    std::vector<uint8_t> text_record; // "TEXT"
    std::string text;                 // "utxt"
    int depth = 1;                    // "TXGL"
};

// ---------------------------------------------------------------- liquid ink

// A liquid-ink layer's parameter block ("LIPR") as the file holds it, every
// multi-byte field big-endian: eight 32-bit floats (offsets 0 to 28), 16-bit
// fields at 32, 34 and 36, bytes at 38 and 39, a 32-bit integer at 40,
// 16-bit fields at 44, 46 and 48, bytes at 50 and 51, a flag byte at 52 (0
// or 1) and a zero byte at 53.
constexpr size_t kLiquidInkRecordBytes = 54;
// An older version wrote 53 bytes, its fields least significant byte first.
constexpr size_t kOlderLiquidInkRecordBytes = 53;

struct LiquidInkRecord {
    std::array<uint8_t, kLiquidInkRecordBytes> bytes{};

    float real(int index) const; // float 0 ... 7
    void set_real(int index, float value);
    bool flag() const { return bytes[52] != 0; }
};

// The record as stored (54 bytes).
void pack_liquid_ink(const LiquidInkRecord& record, std::vector<uint8_t>& out);
// A record of the current form (54 bytes; bytes past them are left) or of
// the older one (53 bytes, its fields turned to the current order); its
// flag reads as 0 or 1. False, with the reason, when it is shorter.
bool unpack_liquid_ink(const uint8_t* data, size_t size, LiquidInkRecord& record, std::string& error);

// ---------------------------------------------------------------- masks

// A layer mask: its full rectangle, one value a pixel, its fill byte and
// its two flag bytes.
struct LayerMaskData {
    Rect full = {0, 0, 0, 0};
    uint8_t fill = 0;
    bool flag1 = false;
    bool flag2 = false;
    std::vector<uint8_t> values; // rows x columns, row by row

    int rows() const { return full.bottom - full.top; }
    int columns() const { return full.right - full.left; }
};

// The whole number a layer-mask block keeps in its header real, and back.
float mask_header_real(const LayerMaskData& mask);
// False when the real is not a number the writer makes (0 ... 1023).
bool mask_from_header_real(float real, LayerMaskData& mask);
// A mask value as the opaque grey pixel word its scan lines hold, and back
// (the grey is read from the word's second byte).
inline uint32_t mask_word(uint8_t v) { return 0xFF000000u + uint32_t(v) * 0x010101u; }
inline uint8_t mask_value(uint32_t word) { return uint8_t(word >> 8); }

// A channel (selection mask kept with the document or a layer): its values
// over the picture, its display settings and its name.
struct ChannelData {
    uint8_t polarity = 0;          // 0: stored inverted
    bool shown = false;
    uint16_t opacity = 32768;
    uint32_t color = 0xFFFF0000u;
    std::string name;              // UTF-8
    int rows = 0;
    int columns = 0;
    std::vector<uint8_t> values;   // rows x columns
};

constexpr size_t kChannelRecordBytes = 104;
// The channel record ("MASK"), its 8-bit name cut to 63 bytes.
void pack_channel_record(const ChannelData& channel, uint8_t* record);
// The settings and 8-bit name of a record; false when it is too short.
bool unpack_channel_record(const uint8_t* record, size_t size, ChannelData& channel);

} // namespace Zantiq::Orvella::FileIO
