// Kerning from a font family record's kerning table: the record layout, the
// choice of the table entry whose style fits the font best, and the pair
// lookup with its 1/4096-of-the-point-size widths. Platforms supply the
// record; the rest is shared.
#pragma once

#include "platform/classic/mac_types.h"
#include "platform/font/kvo_font.h"

#include <cstddef>
#include <vector>

// One kerning pair as a family record stores it (4 bytes, width big-endian).
struct KvoKerningPair {
    UInt8 first;
    UInt8 second;
    SInt16 width; // fraction of the point size in units of 1/4096
};
static_assert(sizeof(KvoKerningPair) == 4);

// Byte position of the kerning table's offset (signed 32-bit, big-endian)
// within a family record, and the size of the record's fixed header.
inline constexpr size_t kKvoFamilyRecordKernOffsetAt = 20;
inline constexpr size_t kKvoFamilyRecordHeaderSize = 52;

// The style a font wants from the table: its style & 0x7F with the bits 0x08
// and 0x10 exchanged.
UInt8 KvoKerningWantedStyle(UInt32 fontStyle);

// The number of equal bits among the low 8 bits of an entry's style byte and
// the wanted style.
int KvoKerningStyleScore(UInt8 entryStyle, UInt8 wanted);

// A stored width as a fraction of the point size: widths whose top three
// bits are 100 are read as sign and magnitude, all others as two's
// complement; then w x 16 / 65536 in single precision.
float KvoKerningWidthValue(UInt16 storedWidth);

// Picks the table entry of a family record with the highest style score (the
// earliest among equals, never one scoring 0) and copies its pairs into
// storage from malloc, owned by the caller. False, with *pairs null and
// *count 0, when the record has no usable table or entry, the record is cut
// short, or memory runs out.
bool KvoSelectKerningPairs(const UInt8* record, size_t size, UInt8 wanted, KvoKerningPair** pairs,
                           SInt32* count);

// One entry of a kerning table to write.
struct KvoKerningTableEntry {
    UInt16 styleWord = 0; // the style in the high byte
    std::vector<KvoKerningPair> pairs;
};

// A family record with a fixed header and the given kerning table (no table
// at all when entries is empty), laid out as KvoSelectKerningPairs reads it.
std::vector<UInt8> KvoMakeFamilyRecord(const std::vector<KvoKerningTableEntry>& entries);

// Kerning read from the family record of the font's name: the table is loaded
// on the first request (not retried), the entry chosen by the font's style.
// Platforms derive and say where records come from.
class TKvoFamilyKerning : public TKvoKerning {
public:
    explicit TKvoFamilyKerning(TKvoFont* font) : TKvoKerning(font) {}
    ~TKvoFamilyKerning() override;

    // The pair's width (fraction of the point size) plus the default offset;
    // the default offset alone for no pair or when both characters are 0.
    float FindKerning(unsigned short first, unsigned short second) override;

    SInt32 GetPairCount() const { return fPairCount; }

protected:
    // The family record for a length-prefixed name of up to 255 bytes
    // (UTF-8); false when there is none.
    virtual bool GetFamilyRecord(const unsigned char* name, std::vector<UInt8>& record) = 0;

private:
    void LoadTable();

    KvoKerningPair* fPairs = nullptr; // from malloc
    SInt32 fPairCount = 0;
    // The index of the first pair of codes a, b (both below 128) at a * 128 + b;
    // -1 for none. Empty without pairs.
    std::vector<SInt32> fFirstPair;
};
