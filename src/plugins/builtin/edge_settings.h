// The settings of a burn, tear or bevel layer: one 120-byte record shared
// by the three edge effects, its packed form (the numeric fields big-endian,
// the effect kind in the machine's order, the host reference written as
// zero and never read), the built-in defaults of each kind, the range check
// every stored or scripted block passes before a render, the light and
// colour conversions of the edge dialogs, and the bevel profile preview.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Zantiq::Orvella::Plugins::Builtin::Edges {

enum EdgeKind : int64_t { kBurn = 1, kTear = 2, kBevel = 3 };

inline constexpr size_t kRecordSize = 120;
inline constexpr int32_t kFixedOne = 0x10000; // 1.0 in 16.16
inline constexpr int32_t degrees(int d) { return d * kFixedOne; }
// The steepest slope a record may hold, in whole degrees: a right angle has
// no tangent.
inline constexpr int kSteepestSlope = 89;

// The record in memory. Fixed-point fields are 16.16; "degree" fields hold
// whole degrees times 65536; colours are 16-bit channels.
struct EdgeRecord {
    void* floater = nullptr; // the layer while a handler works on it; never stored
    int64_t effectKind = 0;
    uint8_t effectDone = 0, reserved17 = 0, preview = 1, showEdger = 0, effectOff = 0, reserved21 = 0;
    int16_t reserved22 = -1, reserved24 = -1;
    int16_t rows = 0, cols = 0, size = 1;
    uint8_t interiorEdges = 1, tearColor = 1, usePaperTexture = 0, padding35 = 0;
    int32_t margin = 0, outerMargin = 0, jaggedness = 0;
    uint16_t colorRed = 0, colorGreen = 0, colorBlue = 0, padding54 = 0;
    int32_t intensity = 0, direction = 0, windStrength = 0, overhang = 0, height = 0, rimSlope = 0,
            transition = 0, cliffSlope = 0, baseSlope = 0, smoothing = 0;
    uint16_t lightRed = 0, lightGreen = 0, lightBlue = 0, padding102 = 0;
    int32_t lightHeight = 0, scatter = 0, shine = 0, reflection = 0;
};

// The packed form; the bytes 0 to 7 (the host reference) are written zero.
void pack(const EdgeRecord& record, uint8_t out[kRecordSize]);
// Reads a packed record; `floater` comes back null whatever the bytes hold.
void unpack(const uint8_t in[kRecordSize], EdgeRecord& record);

// Writes the built-in defaults of the record's kind over its settings (the
// layer reference, the kind, `effectDone` and the sizes stay); false for a
// kind other than 1 to 3, which gets only the part common to all kinds.
bool set_builtin_defaults(EdgeRecord& record);
// Copies stored defaults (the bytes 18 to 25 and 32 to 119 of a packed
// record, as they are) over a record.
void apply_stored_defaults(const uint8_t stored[kRecordSize], EdgeRecord& record);

// Why a record cannot be rendered; null when it can. Checked for every block
// read from a document, a script or the socket, and before every render.
const char* record_fault(const EdgeRecord& record);
// The same for a packed block of `size` bytes.
const char* block_fault(const uint8_t* block, size_t size);

// The layer names, identifiers and menu rows of the kinds (index kind - 1).
inline constexpr const char* kKindNames[] = {"Burn", "Tear", "Bevel"};
inline constexpr const char* kKindIdentifiers[] = {"XQZ KXW Burn Floater", "XQZ KXW Tear Floater",
                                                   "XQZ KXW Bevel Floater"};
inline constexpr const char* kKindMenuRows[] = {"Plugins|Burn", "Plugins|Tear", "Plugins|Bevel_World"};
// The same by kind; "" for a kind other than 1 to 3.
const char* kind_name(int64_t kind);
const char* kind_identifier(int64_t kind);

// The dialogs' conversions.
struct RGBColor {
    uint16_t red = 0, green = 0, blue = 0;
};
uint32_t convertRGBColorToPixel(const RGBColor& c);
RGBColor convertPixelToRGBColor(uint32_t pixel);
void lightDirectionAndHeightToXYZ(int16_t direction, int16_t height, float& x, float& y, float& z);
int16_t getLightDirectionDegreeOf(float x, float y);
int16_t getLightHeightDegreeOf(float x, float y, float z);

// The bevel profile preview: a picture of `width` x `height` pixels (row
// after row, 0x00RRGGBB with 0xFF in the top byte) of the profile the record
// gives, outside colour left of the rim. At most `kMostProfileSamples`
// samples are drawn; a wider picture repeats the plateau. False (nothing
// drawn) for a picture under 22 x 22 pixels or a record that cannot render.
inline constexpr int kMostProfileSamples = 150;
bool draw_profile(const EdgeRecord& record, int width, int height, uint32_t* pixels);

} // namespace Zantiq::Orvella::Plugins::Builtin::Edges
