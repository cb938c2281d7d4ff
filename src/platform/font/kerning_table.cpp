// Reading and writing family-record kerning tables and the kerning source that
// looks pairs up in them. Every read of a record is bounds-checked.
#include "platform/font/kerning_table.h"

#include <cstdlib>
#include <cstring>

namespace {

UInt16 ReadU16(const UInt8* p) {
    return UInt16((p[0] << 8) | p[1]);
}

SInt32 ReadS32(const UInt8* p) {
    return SInt32((UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | UInt32(p[3]));
}

// High byte first, the order ReadU16 expects: 0x1234 goes out as 0x12, 0x34.
void WriteU16(std::vector<UInt8>& out, UInt16 v) {
    out.push_back(UInt8(v >> 8));
    out.push_back(UInt8(v));
}

// The name as a length-prefixed string of at most 255 bytes of UTF-8, cut at
// a character boundary.
void MakeLengthPrefixedName(const TKvoStringUTF8& name, unsigned char (&out)[256]) {
    const char* utf8 = name.GetUTF8();
    size_t length = utf8 ? std::strlen(utf8) : 0;
    if (length > 255) {
        length = 255;
        // utf8[length] is the first byte left out. While it is a continuation byte the cut would
        // split a character, so the cut moves back: with a two-byte character at 254 and 255,
        // length drops to 254 and the whole character is left out.
        while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
            --length;
    }
    out[0] = static_cast<unsigned char>(length);
    if (length) std::memcpy(out + 1, utf8, length);
}

} // namespace

UInt8 KvoKerningWantedStyle(UInt32 fontStyle) {
    const UInt32 style = fontStyle & 0x7F;
    // 0x67 keeps the bits that stay in place, and the shifts swap the other two: 0x09 becomes
    // 0x11. Bit 0x80 of the result is always clear.
    return UInt8((style & 0x67) | ((style & 0x08) << 1) | ((style & 0x10) >> 1));
}

int KvoKerningStyleScore(UInt8 entryStyle, UInt8 wanted) {
    int score = 0;
    // Eight means identical styles, zero means every bit differs; 0x01 against 0x11 differs in one
    // bit and scores 7.
    for (int bit = 0; bit < 8; ++bit)
        if (((entryStyle ^ wanted) >> bit & 1) == 0) ++score;
    return score;
}

float KvoKerningWidthValue(UInt16 storedWidth) {
    int w;
    // Both encodings can give the same width: 0x8010 is read as sign and magnitude, 0xFFF0 as
    // two's complement, and each yields -16, or -0.00390625.
    if ((storedWidth & 0xE000) == 0x8000)
        w = -int(storedWidth & 0x7FFF);
    else
        w = SInt16(storedWidth);
    return float(w) * 16.0f / 65536.0f;
}

bool KvoSelectKerningPairs(const UInt8* record, size_t size, UInt8 wanted, KvoKerningPair** pairs,
                           SInt32* count) {
    // Cleared before any check, so every failure leaves null and 0. LoadTable relies on this: it
    // ignores the result and tests only the count.
    if (pairs) *pairs = nullptr;
    if (count) *count = 0;
    if (!record || !pairs || !count) return false;
    if (size < kKvoFamilyRecordKernOffsetAt + 4) return false;
    const SInt32 offset = ReadS32(record + kKvoFamilyRecordKernOffsetAt);
    // The order matters: the sign is tested before the cast to size_t, and offset against size
    // before the subtraction, which could otherwise wrap.
    if (offset <= 0 || size_t(offset) > size || size - size_t(offset) < 2) return false;

    size_t at = size_t(offset);
    // The record stores the number of entries less one: 0 means one entry, and 0xFFFF, read as -1,
    // means none.
    const int entries = int(SInt16(ReadU16(record + at))) + 1;
    at += 2;
    if (entries <= 0) return false;

    // The best entry: its pair data and pair count.
    int bestScore = 0;
    size_t bestPairsAt = 0;
    int bestCount = 0;
    for (int e = 0; e < entries; ++e) {
        if (size - at < 4) break; // the table is cut short: later entries do not exist
        const UInt8 style = record[at];
        const int n = SInt16(ReadU16(record + at + 2));
        // A negative count is taken as no pairs; the entry is still scored and can win.
        const size_t pairCount = n > 0 ? size_t(n) : 0;
        at += 4;
        // An entry whose pairs run past the end is never scored and ends the walk, but a best
        // entry found before it still stands.
        if ((size - at) / 4 < pairCount) break;
        const int score = KvoKerningStyleScore(style, wanted);
        // Strictly greater, so the earliest of equal entries stays and a score of 0 never wins.
        if (score > bestScore) {
            bestScore = score;
            bestPairsAt = at;
            bestCount = int(pairCount);
        }
        at += pairCount * 4;
    }
    if (bestScore == 0) return false;

    // A winning entry without pairs is a success with *pairs still null; no lower-scoring entry is
    // tried instead.
    if (bestCount == 0) return true;
    auto* copy =
        static_cast<KvoKerningPair*>(std::malloc(size_t(bestCount) * sizeof(KvoKerningPair)));
    if (!copy) return false;
    for (int i = 0; i < bestCount; ++i) {
        const UInt8* p = record + bestPairsAt + size_t(i) * 4;
        copy[i].first = p[0];
        copy[i].second = p[1];
        // Only the byte order changes here. The bit pattern is kept for KvoKerningWidthValue,
        // which decides how the sign is encoded.
        copy[i].width = SInt16(ReadU16(p + 2));
    }
    *pairs = copy;
    *count = bestCount;
    return true;
}

std::vector<UInt8> KvoMakeFamilyRecord(const std::vector<KvoKerningTableEntry>& entries) {
    // The zeroed header doubles as the "no table" form, since KvoSelectKerningPairs rejects an
    // offset of 0.
    std::vector<UInt8> record(kKvoFamilyRecordHeaderSize, 0);
    if (entries.empty()) return record;
    const UInt32 offset = UInt32(kKvoFamilyRecordHeaderSize);
    record[kKvoFamilyRecordKernOffsetAt] = UInt8(offset >> 24);
    record[kKvoFamilyRecordKernOffsetAt + 1] = UInt8(offset >> 16);
    record[kKvoFamilyRecordKernOffsetAt + 2] = UInt8(offset >> 8);
    record[kKvoFamilyRecordKernOffsetAt + 3] = UInt8(offset);
    // At most 0x8000 entries, stored as 0x7FFF, the largest count the reader's signed 16-bit value
    // can hold. Entries beyond that are dropped.
    const size_t entryCount = entries.size() > 0x8000 ? 0x8000 : entries.size();
    WriteU16(record, UInt16(entryCount - 1));
    for (size_t e = 0; e < entryCount; ++e) {
        const KvoKerningTableEntry& entry = entries[e];
        const size_t n = entry.pairs.size() > 0x7FFF ? 0x7FFF : entry.pairs.size();
        // The high byte of the style word lands where the reader takes its style; the reader skips
        // the low byte.
        WriteU16(record, entry.styleWord);
        WriteU16(record, UInt16(n));
        for (size_t i = 0; i < n; ++i) {
            record.push_back(entry.pairs[i].first);
            record.push_back(entry.pairs[i].second);
            WriteU16(record, UInt16(entry.pairs[i].width));
        }
    }
    return record;
}

TKvoFamilyKerning::~TKvoFamilyKerning() {
    std::free(fPairs);
}

void TKvoFamilyKerning::LoadTable() {
    // Set before anything can fail, so a missing record is not asked for again on each lookup.
    fLoaded = true;
    if (!fFont) return;
    unsigned char name[256];
    MakeLengthPrefixedName(fFont->Name(), name);
    std::vector<UInt8> record;
    if (!GetFamilyRecord(name, record)) return;
    KvoSelectKerningPairs(record.data(), record.size(),
                          KvoKerningWantedStyle(fFont->GetFontStyle()), &fPairs, &fPairCount);
    if (fPairCount <= 0) return;
    // The first pair of the table for each two codes, as a search in order
    // finds it.
    fFirstPair.assign(128 * 128, -1);
    // Runs from the last pair down so that an earlier duplicate overwrites a later one: if pairs 3
    // and 7 have the same codes, 3 remains.
    for (SInt32 i = fPairCount; i-- > 0;) {
        // Bytes of 128 and above turn negative and are skipped, which keeps the index at or below
        // 127 * 128 + 127 = 16383.
        const int a = SInt8(fPairs[i].first), b = SInt8(fPairs[i].second);
        if (a >= 0 && b >= 0) fFirstPair[size_t(a) * 128 + size_t(b)] = i;
    }
}

float TKvoFamilyKerning::FindKerning(unsigned short first, unsigned short second) {
    // Answered before the load, so this request alone never fetches the record.
    if (first == 0 && second == 0) return fDefaultOffset;
    if (!fLoaded) LoadTable();
    // The stored bytes are signed: codes of 128 and above never match.
    if (first >= 128 || second >= 128 || fFirstPair.empty()) return fDefaultOffset;
    const SInt32 i = fFirstPair[size_t(first) * 128 + second];
    if (i < 0) return fDefaultOffset;
    return KvoKerningWidthValue(UInt16(fPairs[i].width)) + fDefaultOffset;
}
