// Byte-order converters of the classic resource records. Each type's stored layout is
// a table of field runs; every field is checked against the record's size, so a short
// or malformed record is never read or written past its end.
#include "resources/flippers.h"

#include "resources/core_endian.h"
#include "resources/byte_swap_common.h"

#include <algorithm>
#include <cstdint>
#include <span>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the converters assume a little-endian processor");

const unsigned int gl_AppResType[kAppResTypeCount + 1] = {
    FourCC("nrct"), FourCC("SLDS"), FourCC("FSKT"), FourCC("FSVG"), FourCC("FSPG"),
    FourCC("PLOC"), FourCC("ZORE"), FourCC("NEWP"), FourCC("PGIN"), FourCC("ARPL"),
    FourCC("PBDF"), FourCC("RECS"), FourCC("RECC"), FourCC("ENCV"), FourCC("SCRE"),
    FourCC("FHUF"), FourCC("FENC"), FourCC("PST2"), FourCC("LITP"), FourCC("LITE"),
    FourCC("BLKS"), FourCC("BLKC"), FourCC("BIWP"), FourCC("FSEP"), FourCC("FSMX"),
    FourCC("SVSF"), FourCC("FLOT"), FourCC("FLO2"), FourCC("IPAR"), FourCC("ITEM"),
    FourCC("PCOL"), FourCC("EMAP"), FourCC("PPIC"), FourCC("P3BS"), FourCC("P3BB"),
    FourCC("P3PC"), FourCC("P3P8"), FourCC("X3IN"), FourCC("FSBI"), FourCC("FSPI"),
    FourCC("FSRI"), FourCC("SESP"), FourCC("FSRA"), FourCC("P3BP"), FourCC("NOTE"),
    FourCC("P3PA"), FourCC("SCDA"), FourCC("WEAV"), FourCC("FSWI"), FourCC("SESP"),
    FourCC("FSCM"), FourCC("P3IN"), FourCC("UNPR"), FourCC("RULR"), FourCC("GUID"),
    FourCC("SHPF"), FourCC("P5RE"), FourCC("PGFL"), FourCC("P5LB"), FourCC("PFKY"),
    FourCC("MASK"), FourCC("INET"), FourCC("PICH"), FourCC("PLYT"), FourCC("PGDF"),
    FourCC("P6RD"), FourCC("STRK"), FourCC("BCVG"), FourCC("TRSL"), FourCC("BTST"),
    FourCC("WCPS"), FourCC("PGPS"), FourCC("FSVE"), FourCC("SKPS"), FourCC("PSTS"),
    FourCC("PRTS"), FourCC("DDSS"), FourCC("ThSz"), FourCC("MRUB"), FourCC("SCKD"),
    FourCC("SCKT"), FourCC("SCKS"), FourCC("CBID"), FourCC("ABOU"), FourCC("SPLA"),
    FourCC("WELC"), FourCC("PDTA"), FourCC("ENVM"), FourCC("SBBD"), FourCC("SBBC"),
    FourCC("LONG"), FourCC("PNGf"), FourCC("BMP "), FourCC("SIZE"), FourCC("RETP"),
    FourCC("LIPR"), FourCC("GRST"), FourCC("GGPS"), FourCC("LGPS"), FourCC("UPPS"),
    FourCC("PLIB"), FourCC("SAPS"), FourCC("TJPG"), FourCC("NTEU"), FourCC("CSPR"),
    FourCC("CSCN"), FourCC("CSNM"), 0,
};

namespace {

// Field kinds of the stored layouts, by width in bytes.
enum Kind : uint8_t { U16 = 2, U32 = 4, F64 = 8, X96 = 12 };

// A run of `count` fields of one kind from `offset`, `stride` bytes apart (0: packed).
struct Run {
    uint32_t offset;
    Kind kind;
    uint16_t count = 1;
    uint16_t stride = 0;

    constexpr uint64_t step() const { return stride != 0 ? uint64_t(stride) : uint64_t(kind); }
    constexpr uint64_t end() const { return offset + step() * (count - 1) + kind; }
};

constexpr Run u16(uint32_t off, uint16_t n = 1, uint16_t stride = 0) { return {off, U16, n, stride}; }
constexpr Run u32(uint32_t off, uint16_t n = 1, uint16_t stride = 0) { return {off, U32, n, stride}; }
constexpr Run f64(uint32_t off, uint16_t n = 1) { return {off, F64, n, 0}; }
constexpr Run x96(uint32_t off, uint16_t n = 1) { return {off, X96, n, 0}; }
constexpr Run rect(uint32_t off) { return {off, U16, 4, 0}; }

using Layout = std::span<const Run>;

// The bytes a layout covers: a record shorter than this is not converted.
constexpr uint64_t layoutSize(Layout layout) {
    uint64_t size = 0;
    for (const Run& r : layout)
        size = std::max(size, r.end());
    return size;
}

// One record being converted: its bytes, its size and the direction.
class Record {
public:
    Record(char* data, unsigned long size, bool toNative)
        : mData(reinterpret_cast<unsigned char*>(data)), mSize(data ? size : 0),
          mToNative(toNative) {}

    uint64_t size() const { return mSize; }
    bool toNative() const { return mToNative; }
    bool holds(uint64_t offset, uint64_t width) const {
        return offset <= mSize && width <= mSize - offset;
    }

    // Reverses the bytes of one field; a field that does not lie inside is skipped.
    void flip(uint64_t offset, unsigned width) {
        if (!holds(offset, width))
            return;
        std::reverse(mData + offset, mData + offset + width);
    }

    void apply(const Run& run, uint64_t base = 0) {
        for (uint64_t i = 0; i < run.count; ++i)
            flip(base + run.offset + i * run.step(), run.kind);
    }

    void apply(Layout layout, uint64_t base = 0) {
        for (const Run& r : layout)
            apply(r, base);
    }

    // Converts `count` packed fields of one kind from `offset`, as far as they fit.
    void flipMany(uint64_t offset, Kind kind, uint64_t count) {
        if (offset > mSize)
            return;
        count = std::min<uint64_t>(count, (mSize - offset) / kind);
        if (kind == U16) {
            Wmb_ByteSwapWORDS(reinterpret_cast<unsigned short*>(mData + offset), count * 2);
            return;
        }
        if (kind == U32) {
            Wmb_ByteSwapINTS(reinterpret_cast<int*>(mData + offset), count * 4);
            return;
        }
        for (uint64_t i = 0; i < count; ++i)
            flip(offset + i * kind, kind);
    }

    // A 16-bit field read in the processor's order, whichever order the data is in now.
    uint16_t nativeU16(uint64_t offset) const {
        if (!holds(offset, 2))
            return 0;
        uint16_t v = uint16_t(mData[offset] | mData[offset + 1] << 8);
        return mToNative ? uint16_t(v >> 8 | v << 8) : v;
    }
    int16_t nativeS16(uint64_t offset) const { return int16_t(nativeU16(offset)); }

    // The 16-bit field read in both byte orders.
    uint16_t rawLittle(uint64_t offset) const {
        return holds(offset, 2) ? uint16_t(mData[offset] | mData[offset + 1] << 8) : 0;
    }
    uint16_t rawBig(uint64_t offset) const {
        return holds(offset, 2) ? uint16_t(mData[offset] << 8 | mData[offset + 1]) : 0;
    }

    unsigned char byteAt(uint64_t offset) const { return holds(offset, 1) ? mData[offset] : 0; }

private:
    unsigned char* mData;
    uint64_t mSize;
    bool mToNative;
};

// Converts a fixed layout, or nothing when the record is shorter than the layout.
void applyFixed(Record& rec, Layout layout) {
    if (rec.size() < layoutSize(layout))
        return;
    rec.apply(layout);
}

// ---- Fixed layouts ----

constexpr Run kOneU32[] = {u32(0)};
constexpr Run kOneU16[] = {u16(0)};
constexpr Run kSLDS[] = {u16(0, 2)};
constexpr Run kCSPR[] = {u32(2)};
constexpr Run kMASK[] = {u16(2), u32(4)};
constexpr Run kRULR[] = {u16(2), u32(4, 2)};
constexpr Run kBIWP[] = {u16(0, 5)};
constexpr Run kPPIC[] = {u16(0, 10)};
constexpr Run kRect[] = {rect(0)};
constexpr Run kPSTS[] = {u16(0, 5), u32(12)};
constexpr Run kSKPS[] = {u32(0, 5)};
constexpr Run kPGPS[] = {u32(0, 9)};
constexpr Run kWCPS[] = {u16(2, 3), u32(8, 4)};
constexpr Run kFSPG[] = {u16(0, 5), u32(10, 3)};
constexpr Run kUPPS[] = {f64(0, 6)};
constexpr Run kGGPS[] = {f64(2, 2), u32(20, 3, 6), f64(36, 2), u16(52, 2)};
constexpr Run kLGPS[] = {u16(2, 2), f64(8, 5), u32(50), u32(56), u16(60)};
constexpr Run kPGFL[] = {u32(34), rect(38), u32(46)};
constexpr Run kZORE[] = {u16(2),      u16(68), u32(644),    u16(648, 2), u32(656),
                         u32(664, 3), u32(678, 2), u16(690), u32(692),    u16(698),
                         u32(700),    u16(706)};

// grid_def (GRST, 66 bytes).
constexpr Run kGRST[] = {u32(0, 5), u32(20, 2), u16(28, 4), u16(38, 4), u16(50),
                         u32(52, 2), u16(60),   u16(64)};
// liquid_ink_parameters (LIPR, 50 bytes).
constexpr Run kLIPR[] = {u32(0, 8), u16(32, 3), u32(40), u16(44, 3)};
// shapes_prefs (SHPF, 60 bytes).
constexpr Run kSHPF[] = {u32(0, 12), u16(48, 4), u32(56)};
// RIFF_Layer_Properties (IPAR, 348 bytes); the name at 32 is left as it is.
constexpr Run kIPAR[] = {u32(0, 2),  u16(12),   u16(16, 2), u32(20, 2), u16(28, 2),
                         u32(288, 2), u32(296, 8), u32(328, 3), u16(346)};
// pen_control (FSVG and BCVG, 452 bytes).
constexpr Run kFSVG[] = {
    u16(0),      u32(2, 13),  u16(54, 2),  u32(58),     u16(62, 2),  u32(66, 10),
    u16(106, 2), u32(110),    u16(114, 3), u32(120, 4), u16(136),    u32(138, 3),
    u16(154, 3), u32(162, 2), u16(170, 2), u16(176, 2), u32(182),    u32(190),
    u16(194, 2), u32(202),    u32(210, 3), u16(224),    u32(226, 4), u32(274),
    u32(354),    u32(418),    u16(422, 2), u32(426),    u32(442, 2), u16(450)};
// sep_settings (FSEP, 4400 bytes): header, eight curve blocks, four tables, trailer.
constexpr Run kFSEP[] = {
    u16(0, 2), x96(4, 8), u16(100, 10),
    u16(478),  x96(480, 3),  x96(520, 11),
    u16(652),  x96(654, 3),  x96(694, 11),
    u16(826),  x96(828, 3),  x96(868, 11),
    u16(1000), x96(1002, 3), x96(1042, 11),
    u16(1174), x96(1176, 3), x96(1216, 21),
    u16(1468), x96(1470, 3), x96(1510, 21),
    u16(1762), x96(1764, 3), x96(1804, 21),
    u16(2056), x96(2058, 3), x96(2098, 21),
    u16(2350, 1024), u16(4398)};
// sep_matrix (FSMX): the fixed part before the cells at 1436.
constexpr Run kFSMX[] = {u16(0, 2), x96(68, 2), x96(92, 4), x96(204, 48), x96(780, 12),
                         u16(924, 4), x96(932)};
constexpr uint64_t kFSMXCells = 1436;

static_assert(layoutSize(kGRST) == 66 && layoutSize(kLIPR) == 50 && layoutSize(kSHPF) == 60);
static_assert(layoutSize(kIPAR) == 348 && layoutSize(kFSVG) == 452 && layoutSize(kFSEP) == 4400);
static_assert(layoutSize(kFSMX) == 944 && layoutSize(kZORE) == 708);

// ---- Records with their own routines ----

void ByteSwapGRST(Record& rec) { applyFixed(rec, kGRST); }
void ByteSwapLIPR(Record& rec) { applyFixed(rec, kLIPR); }
void ByteSwapSHPF(Record& rec) { applyFixed(rec, kSHPF); }
void ByteSwapIPAR(Record& rec) { applyFixed(rec, kIPAR); }
void ByteSwapFSEP(Record& rec) { applyFixed(rec, kFSEP); }
void ByteSwapFSVG(Record& rec) { applyFixed(rec, kFSVG); }

// Saved stroke: a count and 28- or 36-byte entries, recognised from the size with the
// count read in either byte order; converted only when the size agrees with the count.
void ByteSwapSTRK(Record& rec) {
    const uint64_t size = rec.size();
    if (size < 2)
        return;
    const uint64_t countA = rec.rawBig(0), countB = rec.rawLittle(0);
    rec.flip(0, 2);
    const uint64_t entry = (size == 2 + 36 * countA || size == 2 + 36 * countB) ? 36 : 28;
    const uint64_t entries = (size - 2) / entry;
    if (entries != countA && entries != countB)
        return;
    for (uint64_t i = 0; i < entries; ++i)
        rec.flipMany(2 + i * entry, U32, entry == 36 ? 8 : 7);
}

// sep_matrix: the fixed part, then n*n*n cells of four 16-bit values when they fit.
void ByteSwapFSMX(Record& rec) {
    if (rec.size() < layoutSize(kFSMX))
        return;
    const int64_t n = rec.nativeS16(2);
    rec.apply(kFSMX);
    if (n < 1)
        return;
    const uint64_t cells = uint64_t(n) * uint64_t(n) * uint64_t(n);
    if (rec.size() < kFSMXCells || (rec.size() - kFSMXCells) / 8 < cells)
        return;  // the cells do not all lie inside the record
    rec.flipMany(kFSMXCells, U16, cells * 4);
}

// Locator table: a 34-byte header and a count of 492-byte entries when they all fit.
constexpr Run kPLOCHeader[] = {u16(0), u16(2), rect(4), rect(12), u16(20), rect(22), u16(32)};
constexpr Run kPLOCEntry[] = {u16(0, 3), u16(8), rect(10), u32(18, 47, 10), u16(24, 47, 10),
                              u16(26, 47, 10), u16(488, 2)};
static_assert(layoutSize(kPLOCHeader) == 34 && layoutSize(kPLOCEntry) == 492);

void ByteSwapPLOC(Record& rec) {
    if (rec.size() < 34)
        return;
    const uint64_t count = rec.nativeU16(2);
    rec.apply(kPLOCHeader);
    if ((rec.size() - 34) / 492 < count)
        return;
    for (uint64_t i = 0; i < count; ++i)
        rec.apply(kPLOCEntry, 34 + i * 492);
}

// ---- Generic shapes ----

// A Rect and pixels: the trailing data is 32-bit or 16-bit values when it holds at
// least the Rect's area of them.
void swapPixelBlock(Record& rec, uint64_t headerSize, int64_t area) {
    // A negative area compares as a huge unsigned count: only the head is converted.
    if (area < 0)
        return;
    const uint64_t rest = rec.size() - headerSize;
    const uint64_t n = uint64_t(area);
    if (rest / 4 >= n)
        rec.flipMany(headerSize, U32, rest / 4);
    else if (rest / 2 >= n)
        rec.flipMany(headerSize, U16, rest / 2);
}

void pixelBlock(Record& rec) {
    if (rec.size() < 8)
        return;
    const int64_t h = int64_t(rec.nativeS16(4)) - rec.nativeS16(0);
    const int64_t w = int64_t(rec.nativeS16(6)) - rec.nativeS16(2);
    const int32_t area = int32_t(h * w);  // the classic signed 32-bit product
    rec.apply(rect(0));
    swapPixelBlock(rec, 8, area);
}

void sizedBlock(Record& rec) {
    if (rec.size() < 4)
        return;
    const int64_t area = int64_t(rec.nativeU16(0)) * rec.nativeU16(2);
    rec.apply(u16(0, 2));
    swapPixelBlock(rec, 4, area);
}

// Entries of a fixed size, as many as fit; `count` limits them when not negative.
void entries(Record& rec, uint64_t entrySize, Layout entry, int64_t count = -1) {
    uint64_t n = rec.size() / entrySize;
    if (count >= 0)
        n = std::min<uint64_t>(n, uint64_t(count));
    for (uint64_t i = 0; i < n; ++i)
        rec.apply(entry, i * entrySize);
}

// A counted table: u16 count and u16 at 0 and 2, then count entries from 4, converted
// only when they all lie inside the record.
void countedTable(Record& rec, uint64_t entrySize, Layout entry) {
    if (rec.size() < 4)
        return;
    const int64_t count = rec.nativeS16(0);
    rec.apply(u16(0, 2));
    if (count < 1 || (rec.size() - 4) / entrySize < uint64_t(count))
        return;
    for (int64_t i = 0; i < count; ++i)
        rec.apply(entry, 4 + uint64_t(i) * entrySize);
}

constexpr Run kARPLEntry[] = {u32(0, 4)};
constexpr Run kSCKTEntry[] = {u32(64)};
constexpr Run kGUIDEntry[] = {u32(2, 2)};
constexpr Run kFENCEntry[] = {u16(2, 3), u32(8, 2)};
constexpr Run kENCVEntry[] = {u32(16), u16(20, 2)};
constexpr Run kP5REEntry[] = {u32(10, 6)};

// A fixed head followed by packed values up to the end of the record.
void headAndTail(Record& rec, Layout head, uint64_t tailOffset, Kind tailKind) {
    if (rec.size() < std::max(layoutSize(head), tailOffset))
        return;
    rec.apply(head);
    rec.flipMany(tailOffset, tailKind, (rec.size() - tailOffset) / tailKind);
}

constexpr Run kPST2Head[] = {u16(0)};
constexpr Run kFLOTHead[] = {u16(0), u16(2), u16(6), u32(8), u16(12, 2)};
constexpr Run kSCDAHead[] = {u16(0, 8)};
constexpr Run kP3BPHead[] = {u32(2), u32(6), u16(10, 2)};

// Converts one record of a type.
void convert(unsigned int type, Record& rec) {
    switch (type) {
    case FourCC("FSKT"): case FourCC("ITEM"): case FourCC("BTST"): case FourCC("ThSz"):
    case FourCC("PDTA"): case FourCC("SIZE"): case FourCC("BMP "):
        rec.flipMany(0, U32, rec.size() / 4);
        break;
    case FourCC("nrct"): case FourCC("FHUF"): case FourCC("PLYT"): case FourCC("WRAP"):
        rec.flipMany(0, U16, rec.size() / 2);
        break;
    case FourCC("ARPL"): entries(rec, 16, kARPLEntry); break;
    case FourCC("PCOL"): case FourCC("P5LB"): case FourCC("LONG"): applyFixed(rec, kOneU32); break;
    case FourCC("PRTS"): case FourCC("SCKS"): applyFixed(rec, kOneU16); break;
    case FourCC("SLDS"): applyFixed(rec, kSLDS); break;
    case FourCC("CSPR"): applyFixed(rec, kCSPR); break;
    case FourCC("MASK"): applyFixed(rec, kMASK); break;
    case FourCC("RULR"): applyFixed(rec, kRULR); break;
    case FourCC("BIWP"): case FourCC("LITP"): applyFixed(rec, kBIWP); break;
    case FourCC("PPIC"): applyFixed(rec, kPPIC); break;
    case FourCC("P3BS"): case FourCC("P3P8"): applyFixed(rec, kRect); break;
    case FourCC("PSTS"): applyFixed(rec, kPSTS); break;
    case FourCC("SKPS"): applyFixed(rec, kSKPS); break;
    case FourCC("PGPS"): applyFixed(rec, kPGPS); break;
    case FourCC("WCPS"): applyFixed(rec, kWCPS); break;
    case FourCC("FSPG"): applyFixed(rec, kFSPG); break;
    case FourCC("UPPS"): applyFixed(rec, kUPPS); break;
    case FourCC("GGPS"): applyFixed(rec, kGGPS); break;
    case FourCC("LGPS"): applyFixed(rec, kLGPS); break;
    case FourCC("PGFL"): applyFixed(rec, kPGFL); break;
    case FourCC("ZORE"): applyFixed(rec, kZORE); break;
    case FourCC("SCKT"): entries(rec, 68, kSCKTEntry); break;
    case FourCC("GUID"): entries(rec, 12, kGUIDEntry); break;
    case FourCC("FENC"):
        // The entry count is size / 16 cut to a signed 16-bit number.
        entries(rec, 16, kFENCEntry, std::max<int64_t>(0, int16_t(uint16_t(rec.size() / 16))));
        break;
    case FourCC("PST2"): headAndTail(rec, kPST2Head, 2, U32); break;
    case FourCC("FLOT"): case FourCC("FLO2"): headAndTail(rec, kFLOTHead, 16, U16); break;
    case FourCC("SCDA"): headAndTail(rec, kSCDAHead, 16, U32); break;
    case FourCC("P3BP"):
        if (rec.size() < 14)
            break;
        if (rec.byteAt(0) == 0)
            headAndTail(rec, kP3BPHead, 14, U32);
        else
            rec.apply(kP3BPHead);
        break;
    case FourCC("ENCV"): countedTable(rec, 32, kENCVEntry); break;
    case FourCC("P5RE"): countedTable(rec, 42, kP5REEntry); break;
    case FourCC("PICH"): case FourCC("RETP"): case FourCC("SESP"): case FourCC("FSWI"):
    case FourCC("FSRI"): case FourCC("FSPI"): case FourCC("FSBI"): case FourCC("X3IN"):
    case FourCC("P3BB"): case FourCC("P3PC"):
        pixelBlock(rec);
        break;
    case FourCC("ENVM"): sizedBlock(rec); break;
    case FourCC("GRST"): ByteSwapGRST(rec); break;
    case FourCC("LIPR"): ByteSwapLIPR(rec); break;
    case FourCC("STRK"): ByteSwapSTRK(rec); break;
    case FourCC("SHPF"): ByteSwapSHPF(rec); break;
    case FourCC("IPAR"): ByteSwapIPAR(rec); break;
    case FourCC("FSMX"): ByteSwapFSMX(rec); break;
    case FourCC("FSEP"): ByteSwapFSEP(rec); break;
    case FourCC("PLOC"): ByteSwapPLOC(rec); break;
    case FourCC("FSVG"): case FourCC("BCVG"): ByteSwapFSVG(rec); break;
    default:
        // FSRA, WEAV, FSCM, DDSS and every type without a layout stay as they are.
        break;
    }
}

} // namespace

void InstallFlippers() {
    for (int i = 0; gl_AppResType[i] != 0; ++i)
        CoreEndianInstallFlipper(kCoreEndianResourceManagerDomain, gl_AppResType[i],
                                 MyCoreEndianFlipProc, nullptr);
}

OSStatus MyCoreEndianFlipProc(OSType, OSType dataType, SInt16, void* dataPtr,
                              unsigned long dataSize, Boolean currentlyNative, void*) {
    Record rec(static_cast<char*>(dataPtr), dataSize, currentlyNative == 0);
    convert(dataType, rec);
    return noErr;
}

int ByteSwapper(unsigned int toNative, unsigned int type, unsigned long size, char* data) {
    Record rec(data, size, toNative != 0);
    convert(type, rec);
    return 1;
}

int ByteSwapper(unsigned int toNative, unsigned short typeIndex, unsigned long size, char* data) {
    // A position past the table names no type: nothing is converted.
    if (typeIndex >= kAppResTypeCount)
        return 1;
    return ByteSwapper(toNative, gl_AppResType[typeIndex], size, data);
}

int myAppByteSwap(unsigned int toNative, unsigned short typeIndex, unsigned long size, char* data) {
    return ByteSwapper(toNative, typeIndex, size, data);
}

int FindAppResType(unsigned int type) {
    for (int i = 0; gl_AppResType[i] != 0; ++i)
        if (gl_AppResType[i] == type)
            return i;
    return -1;
}
