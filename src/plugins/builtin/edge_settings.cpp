// The edge effects' settings record.
#include "plugins/builtin/edge_settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plugins/builtin/edge_render.h"

namespace Zantiq::Orvella::Plugins::Builtin::Edges {
namespace {

// Multi-byte fields are stored high byte first whatever the host's order, so 0x1234 becomes the
// bytes 12 34. The shifts work on values, not on memory.
void put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
void put32(uint8_t* p, int32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (24 - 8 * i));
}
uint16_t get16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
// Each byte is widened to unsigned before its shift, because a byte of 0x80 or more moved up 24
// bits would not fit a signed int. The sign comes back in the final conversion.
int32_t get32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
}

// The 32-bit fields from offset 36 on, in record order, with their offsets.
struct Field32 {
    size_t offset;
    int32_t EdgeRecord::*field;
};
// Both pack and unpack walk this table, so a row added or moved here changes writing and reading
// together. The offsets are the stored layout and must not overlap those of the other two tables
// or the fields written by hand.
const Field32 kFields32[] = {
    {36, &EdgeRecord::margin},      {40, &EdgeRecord::outerMargin}, {44, &EdgeRecord::jaggedness},
    {56, &EdgeRecord::intensity},   {60, &EdgeRecord::direction},   {64, &EdgeRecord::windStrength},
    {68, &EdgeRecord::overhang},    {72, &EdgeRecord::height},      {76, &EdgeRecord::rimSlope},
    {80, &EdgeRecord::transition},  {84, &EdgeRecord::cliffSlope},  {88, &EdgeRecord::baseSlope},
    {92, &EdgeRecord::smoothing},   {104, &EdgeRecord::lightHeight}, {108, &EdgeRecord::scatter},
    {112, &EdgeRecord::shine},      {116, &EdgeRecord::reflection},
};
struct Field16 {
    size_t offset;
    uint16_t EdgeRecord::*field;
};
// These sit in the gaps the 32-bit table leaves at 48 to 53 and 96 to 101. The padding at 54 and
// 102 fills each gap up to the next multiple of four.
const Field16 kColours[] = {
    {48, &EdgeRecord::colorRed}, {50, &EdgeRecord::colorGreen}, {52, &EdgeRecord::colorBlue},
    {96, &EdgeRecord::lightRed}, {98, &EdgeRecord::lightGreen}, {100, &EdgeRecord::lightBlue},
};

// The bytes kept as they are: 16 to 21, 32 to 35 and the padding.
struct Byte {
    size_t offset;
    uint8_t EdgeRecord::*field;
};
const Byte kBytes[] = {
    {16, &EdgeRecord::effectDone},    {17, &EdgeRecord::reserved17},    {18, &EdgeRecord::preview},
    {19, &EdgeRecord::showEdger},     {20, &EdgeRecord::effectOff},     {21, &EdgeRecord::reserved21},
    {32, &EdgeRecord::interiorEdges}, {33, &EdgeRecord::tearColor},     {34, &EdgeRecord::usePaperTexture},
    {35, &EdgeRecord::padding35},
};

bool known(int64_t kind) { return kind >= kBurn && kind <= kBevel; }

} // namespace

// Bytes 0 to 7 stay zero: the floater pointer means nothing outside this process, so it is not
// written.
void pack(const EdgeRecord& r, uint8_t out[kRecordSize]) {
    std::memset(out, 0, kRecordSize);
    const int64_t kind = r.effectKind;
    std::memcpy(out + 8, &kind, 8); // machine order, as the kind has always been kept
    for (const Byte& b : kBytes) out[b.offset] = r.*b.field;
    put16(out + 22, uint16_t(r.reserved22));
    put16(out + 24, uint16_t(r.reserved24));
    put16(out + 26, uint16_t(r.rows));
    put16(out + 28, uint16_t(r.cols));
    put16(out + 30, uint16_t(r.size));
    for (const Field32& f : kFields32) put32(out + f.offset, r.*f.field);
    for (const Field16& f : kColours) put16(out + f.offset, r.*f.field);
    put16(out + 54, r.padding54);
    put16(out + 102, r.padding102);
}

// Checks no values, so a block from elsewhere has to pass block_fault first. The floater comes
// back null, and a caller that needs it must put it back, as apply_stored_defaults does.
void unpack(const uint8_t in[kRecordSize], EdgeRecord& r) {
    r.floater = nullptr;
    std::memcpy(&r.effectKind, in + 8, 8);
    for (const Byte& b : kBytes) r.*b.field = in[b.offset];
    r.reserved22 = int16_t(get16(in + 22));
    r.reserved24 = int16_t(get16(in + 24));
    r.rows = int16_t(get16(in + 26));
    r.cols = int16_t(get16(in + 28));
    r.size = int16_t(get16(in + 30));
    for (const Field32& f : kFields32) r.*f.field = get32(in + f.offset);
    for (const Field16& f : kColours) r.*f.field = get16(in + f.offset);
    r.padding54 = get16(in + 54);
    r.padding102 = get16(in + 102);
}

// The effect kind must be set beforehand, since it picks the case. Fields a kind does not list
// keep their earlier values; a burn, for instance, leaves the bevel's slopes and light alone. An
// unknown kind returns false, but the shared fields above the switch have been overwritten by
// then.
bool set_builtin_defaults(EdgeRecord& r) {
    r.preview = 1;
    r.showEdger = 0;
    r.effectOff = 0;
    r.reserved22 = -1;
    r.reserved24 = -1;
    r.interiorEdges = 1;
    r.tearColor = 1;
    r.usePaperTexture = 0;
    r.overhang = 0;
    switch (r.effectKind) {
    case kBurn:
        r.margin = 13107;
        r.outerMargin = 3276;
        r.jaggedness = 0x8000;
        r.colorRed = 0xC0C0, r.colorGreen = 0x9090, r.colorBlue = 0x4040;
        r.intensity = 0x8000;
        r.direction = 0;
        r.windStrength = 0;
        return true;
    case kTear:
        r.usePaperTexture = 1;
        r.margin = 13107;
        r.outerMargin = 0;
        r.jaggedness = 0x8000;
        r.colorRed = 0xD2D2, r.colorGreen = 0xCDCD, r.colorBlue = 0xC2C2;
        r.intensity = 0x8000;
        return true;
    case kBevel:
        r.margin = 0x4000;
        r.colorRed = 0xE0E0, r.colorGreen = 0x1010, r.colorBlue = 0x1010;
        r.intensity = 0x10000;
        r.direction = degrees(120);
        r.height = 0x8000;
        r.rimSlope = 0;
        r.transition = 0x8000;
        r.cliffSlope = degrees(45);
        r.baseSlope = degrees(45);
        r.smoothing = 0;
        r.lightRed = 0xFFFF, r.lightGreen = 0xFFFF, r.lightBlue = 0xF0F0;
        r.lightHeight = degrees(60);
        r.scatter = 0x8000;
        r.shine = 0x8000;
        r.reflection = 0;
        return true;
    default:
        return false;
    }
}

// Overlays stored settings on a record while keeping what belongs to the current layer. Working on
// the packed bytes lets two copies cover the settings: 18 to 25, and 32 to the end. Bytes 26 to
// 31, the rows, columns and reference length, lie between them and keep the record's own values.
void apply_stored_defaults(const uint8_t stored[kRecordSize], EdgeRecord& r) {
    uint8_t bytes[kRecordSize];
    pack(r, bytes);
    std::memcpy(bytes + 18, stored + 18, 8);
    std::memcpy(bytes + 32, stored + 32, kRecordSize - 32);
    const int64_t kind = r.effectKind;
    // Has to be saved before unpack, which clears the pointer.
    void* layer = r.floater;
    const uint8_t done = r.effectDone;
    unpack(bytes, r);
    r.effectKind = kind;
    r.floater = layer;
    r.effectDone = done;
}

// Returns the first fault found, or null when the record can be rendered. Colours and flag bytes
// are not checked.
const char* record_fault(const EdgeRecord& r) {
    // The limits are given in whole units and scaled to the fixed-point form of the fields; both
    // ends are allowed.
    auto within = [](int32_t v, double lo, double hi) { return v >= lo * kFixedOne && v <= hi * kFixedOne; };
    if (!known(r.effectKind)) return "the effect kind is not 1, 2 or 3";
    if (r.rows < 0 || r.cols < 0) return "the layer size is negative";
    if (r.size < 1) return "the reference length is below 1";
    if (!within(r.margin, 0, 1) || !within(r.outerMargin, 0, 1)) return "a margin is outside 0 to 1";
    if (!within(r.jaggedness, 0, 1)) return "the jaggedness is outside 0 to 1";
    if (!within(r.intensity, 0, 4)) return "the intensity is outside 0 to 4";
    if (!within(r.direction, -360, 360)) return "the direction is outside -360 to 360 degrees";
    if (!within(r.windStrength, -1, 1)) return "the wind strength is outside -1 to 1";
    if (!within(r.overhang, 0, 1)) return "the outside portion is outside 0 to 1";
    if (!within(r.height, 0, 4)) return "the cliff height is outside 0 to 4";
    if (!within(r.transition, 0, 1)) return "the cliff portion is outside 0 to 1";
    for (int32_t slope : {r.rimSlope, r.cliffSlope, r.baseSlope})
        if (!within(slope, -kSteepestSlope, kSteepestSlope)) return "a slope is not below 90 degrees";
    if (!within(r.smoothing, 0, 2)) return "the smoothing is outside 0 to 2";
    if (!within(r.lightHeight, -90, 90)) return "the light height is outside -90 to 90 degrees";
    if (!within(r.scatter, 0, 1) || !within(r.reflection, 0, 1)) return "the scatter or reflection is outside 0 to 1";
    if (!within(r.shine, 0, 4)) return "the shine is outside 0 to 4";
    // The derived sizes are worked out only after every range check above has passed, so
    // prepare_params is not run here on out-of-range settings. Fields that are each in range can
    // still combine into planes or a stamp that is too large.
    EdgeParams p;
    EdgeRecord copy = r;
    prepare_params(copy, p);
    if (p.pRows > 32000 || p.pCols > 32000) return "the layer would grow past 32000 pixels";
    if (p.edgerRadius < 0 || p.edgerSpan > 32001) return "the stamp is too large";
    return nullptr;
}

const char* block_fault(const uint8_t* block, size_t size) {
    // Must come before unpack, which reads a full record without knowing the length of the block.
    if (block == nullptr || size != kRecordSize) return "an edge settings block is 120 bytes";
    EdgeRecord r;
    unpack(block, r);
    return record_fault(r);
}

// Kinds count from 1 and the name tables from 0. An unknown kind gives an empty string rather than
// null, so the result can be used as text directly.
const char* kind_name(int64_t kind) { return known(kind) ? kKindNames[kind - 1] : ""; }
const char* kind_identifier(int64_t kind) { return known(kind) ? kKindIdentifiers[kind - 1] : ""; }

// The factor is just above 1/256, so truncation yields the high byte of each channel: 0xC0C0 is
// 49344, times the factor about 192.75, giving 0xC0. Even 0xFFFF stays below 256 and cannot spill
// into the next channel. The top byte of the pixel is left zero.
uint32_t convertRGBColorToPixel(const RGBColor& c) {
    return uint32_t(std::trunc(c.red * 0.0039063)) << 16 | uint32_t(std::trunc(c.green * 0.0039063)) << 8 |
           uint32_t(std::trunc(c.blue * 0.0039063));
}

// Multiplying by 257 repeats the byte in both halves, so 0xC0 becomes 0xC0C0 and 255 becomes the
// full 65535. Converting back gives the same byte.
RGBColor convertPixelToRGBColor(uint32_t pixel) {
    return RGBColor{uint16_t((pixel >> 16 & 0xFF) * 257), uint16_t((pixel >> 8 & 0xFF) * 257),
                    uint16_t((pixel & 0xFF) * 257)};
}

// Produces a unit vector from whole degrees. Direction 120 and height 60 give x = -0.5 * 0.5 =
// -0.25, y about 0.43 and z about 0.87.
void lightDirectionAndHeightToXYZ(int16_t direction, int16_t height, float& x, float& y, float& z) {
    const DegreeTables& t = degree_tables();
    // The remainder of a negative number is negative in C++, and the tables hold only 0 to 359. A
    // direction of -400 arrives as -40 and becomes 320.
    auto wrap = [](int a) {
        a %= 360;
        return a < 0 ? a + 360 : a;
    };
    const int d = wrap(direction + 360), h = wrap(height + 360);
    x = t.cosD[d] * t.cosD[h];
    y = t.sinD[d] * t.cosD[h];
    z = t.sinD[h];
}

// Negating y and then the angle cancel out, while the remainder folds the result: an angle of 270
// gives 180 - 90 = 90, and one of 90 gives -90. For angles from 0 up the result lies in -179 to
// 180.
int16_t getLightDirectionDegreeOf(float x, float y) {
    const int a = AngleOfXY(x, -y);
    return int16_t(180 - ((a + 180) % 360));
}

int16_t getLightHeightDegreeOf(float x, float y, float z) { return AngleOfXY(hypotenuse_float(x, y), z); }

bool draw_profile(const EdgeRecord& record, int width, int height, uint32_t* pixels) {
    // The minimum of 22 leaves a scale of at least 1, so the division for the step is defined. On
    // failure the pixels are left untouched.
    if (width < 22 || height < 22 || pixels == nullptr || record_fault(record) != nullptr) return false;
    EdgeParams p;
    prepare_params(record, p);
    const int startPx = 10, endPx = width - 11, startPy = 10, endPy = height - 11;
    const float scale = float(width - 21);
    // The plateau index is held to the samples drawn: a preview wider than
    // 170 pixels repeats the last sample.
    const int maxN = std::min(width - 21, kMostProfileSamples - 1);
    const int plateauN = std::min(width - 21, maxN);
    float R[kMostProfileSamples], Z[kMostProfileSamples], scratch[kMostProfileSamples];
    float step = 1 / scale, r = 0;
    // Samples run from distance 0 at the left to 1 at the right, one per column. Heights use the
    // same scale as distances, so slopes keep their true angle; at width 121 the scale is 100 and
    // the step 0.01.
    for (int k = 0; k <= maxN; ++k) {
        R[k] = r;
        Z[k] = scale * bevel_heightOfR(p, r);
        r += step;
    }
    // Done before the extremes are taken, so the curve is centred as it will be drawn. The radius
    // is in samples: a smoothing of 0x10000 at scale 100 gives 50.
    smooth_array(int(std::trunc(float(record.smoothing) * 0x1p-17f * scale)), Z, 1, maxN + 1, scratch);
    float minZ = Z[0], maxZ = Z[0];
    for (int k = 1; k < plateauN; ++k) {
        minZ = std::min(minZ, Z[k]);
        maxZ = std::max(maxZ, Z[k]);
    }
    // Puts the middle of the height range at the middle of the drawing area. With height 121 and
    // heights 0 to 40, the base is 161 / 2, cut to 80, and the curve spans rows 80 to 40 around
    // the centre at 60.
    int base = int(std::trunc((1 + minZ + maxZ + float(startPy + endPy)) * 0.5f));
    base = std::max(std::min(base, endPy), startPy);
    const uint32_t outside = convertRGBColorToPixel({record.colorRed, record.colorGreen, record.colorBlue});
    // The side margins extend the end heights in grey. Between them, columns nearer than the
    // overhang take the record's colour and the rest are black.
    for (int x = 0; x < width; ++x) {
        uint32_t fill = 0x909090;
        float h;
        if (x < startPx) {
            h = Z[0];
        } else if (x > endPx) {
            h = Z[plateauN];
        } else {
            const int k = std::min(x - startPx, plateauN);
            h = Z[k];
            fill = R[k] < p.overhangFloat ? outside : 0;
        }
        const float top = float(base) - std::trunc(h + 0.5f);
        // Clamped while still a float, because converting a value beyond int's range is undefined.
        // At -1 the whole column is filled; at the full height it is all white.
        const int t = int(std::clamp(top, -1.0f, float(height)));
        for (int y = 0; y < height; ++y) pixels[size_t(y) * size_t(width) + size_t(x)] = y < t ? 0xFFFFFFu : fill;
    }
    for (int i = 0; i < width * height; ++i) pixels[i] |= 0xFF000000u;
    return true;
}

} // namespace Zantiq::Orvella::Plugins::Builtin::Edges
