// Family-record kerning tables: the wanted style, the entry chosen by style
// score, the width scale with its sign-and-magnitude form, bounds on cut or
// broken records, and the kerning source that loads a table once.
#include "platform/font/kerning_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A kerning source whose family records come from the test.
class RecordKerning : public TKvoFamilyKerning {
public:
    // The record and the answer of GetFamilyRecord are set apart, so a test can play a face that
    // has no record.
    RecordKerning(TKvoFont* font, std::vector<UInt8> record, bool hasRecord)
        : TKvoFamilyKerning(font), fRecord(std::move(record)), fHasRecord(hasRecord) {}

    // Counts the calls of GetFamilyRecord, which is how the tests see that the table is loaded
    // late and once.
    int loads = 0;
    std::string askedName;

protected:
    bool GetFamilyRecord(const unsigned char* name, std::vector<UInt8>& record) override {
        ++loads;
        // The name arrives with its length in the first byte and no reliance on a closing zero, so
        // the text is taken from the second byte with that length.
        askedName.assign(reinterpret_cast<const char*>(name + 1), name[0]);
        record = fRecord;
        return fHasRecord;
    }

private:
    std::vector<UInt8> fRecord;
    bool fHasRecord;
};

struct FontHolder {
    TKvoFont* font = nullptr;
    // The defaults equal a new font's style and offset. The tests declare the holder before the
    // kerning source built on its font, so the font is released after that source is gone.
    explicit FontHolder(UInt32 style = 0x80000000, float offset = 0) {
        TKvoFont::Create(&font);
        font->SetName(TKvoStringUTF8("Test Face"));
        font->SetFontStyle(style);
        font->SetBaseKerningOffset(offset);
    }
    ~FontHolder() { font->Release(); }
};

TEST(KerningTable, WantedStyleKeepsSevenBitsAndSwapsOutlineAndShadow) {
    // Bits above the low seven are dropped, and 0x08 and 0x10 trade places. For 0x80000009 the low
    // bits are 0x01 and 0x08; the second becomes 0x10, which gives 0x11. With both bits set, as in
    // 0x18, the swap changes nothing.
    const struct {
        UInt32 fontStyle;
        UInt8 wanted;
    } cases[] = {
        {0x80000000, 0x00}, {0x01, 0x01}, {0x08, 0x10}, {0x10, 0x08},
        {0x18, 0x18},       {0x67, 0x67}, {0xFF, 0x7F}, {0x80000009, 0x11},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KvoKerningWantedStyle(c.fontStyle), c.wanted) << c.fontStyle;
}

TEST(KerningTable, StyleScoreCountsEqualBits) {
    // The score is 8 less the number of differing bits, so clear bits that agree count as much as
    // set ones.
    EXPECT_EQ(KvoKerningStyleScore(0x00, 0x01), 7);
    EXPECT_EQ(KvoKerningStyleScore(0x01, 0x01), 8);
    EXPECT_EQ(KvoKerningStyleScore(0xFF, 0x00), 0);
    EXPECT_EQ(KvoKerningStyleScore(0xF0, 0x0F), 0);
}

TEST(KerningTable, WidthsAreFractionsOf4096WithTheSignAndMagnitudeForm) {
    // 0x9000 starts with the bits 100, so the rest, 0x1000, is a magnitude: -4096 / 4096 is -1.
    // 0xA000 starts with 101 and is read as two's complement, -24576 / 4096. 0x8000 has magnitude
    // zero.
    EXPECT_EQ(KvoKerningWidthValue(0x9000), -1.0f); // top bits 100: sign and magnitude
    EXPECT_EQ(KvoKerningWidthValue(0xF000), -1.0f); // two's complement
    EXPECT_EQ(KvoKerningWidthValue(0x0800), 0.5f);
    EXPECT_EQ(KvoKerningWidthValue(0x8000), 0.0f);
    EXPECT_EQ(KvoKerningWidthValue(0xA000), -6.0f); // 0xA000 is -0x6000
    EXPECT_EQ(KvoKerningWidthValue(0x7FFF), 32767.0f / 4096.0f);
    EXPECT_EQ(KvoKerningWidthValue(UInt16(-262)), -262.0f / 4096.0f);
}

std::vector<KvoKerningTableEntry> TwoEntries() {
    // The style sits in the high byte, so 0x0100 is style 0x01. The entries differ in pair count
    // and in the A-V width, so either value tells which entry was chosen.
    KvoKerningTableEntry plain{0x0000, {{'A', 'V', -100}, {'T', 'o', -200}}};
    KvoKerningTableEntry bold{0x0100, {{'A', 'V', -300}}};
    return {plain, bold};
}

TEST(KerningTable, PicksTheBestScoringEntryAndTheEarliestAmongEquals) {
    const std::vector<UInt8> record = KvoMakeFamilyRecord(TwoEntries());
    const struct {
        UInt8 wanted;
        SInt32 count;
        SInt16 firstWidth;
    } cases[] = {
        {0x00, 2, -100}, // 8 against 7
        {0x01, 1, -300}, // 7 against 8
        {0x06, 2, -100}, // 6 against 5
    };
    for (const auto& c : cases) {
        KvoKerningPair* pairs = nullptr;
        // A count of -1 cannot come from a good selection, so it shows that the call wrote the
        // value.
        SInt32 count = -1;
        ASSERT_TRUE(KvoSelectKerningPairs(record.data(), record.size(), c.wanted, &pairs, &count));
        ASSERT_EQ(count, c.count);
        EXPECT_EQ(pairs[0].width, c.firstWidth);
        // The selected pairs are a copy handed to the caller, to be given back with std::free.
        std::free(pairs);
    }

    // Equal scores: the earlier entry wins.
    KvoKerningTableEntry a{0x0100, {{'A', 'A', 1}}};
    // Styles 0x01 and 0x02 each differ from the wanted 0x00 in one bit, so both score 7.
    KvoKerningTableEntry b{0x0200, {{'B', 'B', 2}}};
    const std::vector<UInt8> tie = KvoMakeFamilyRecord({a, b});
    KvoKerningPair* pairs = nullptr;
    SInt32 count = 0;
    ASSERT_TRUE(KvoSelectKerningPairs(tie.data(), tie.size(), 0x00, &pairs, &count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(pairs[0].first, 'A');
    std::free(pairs);
}

TEST(KerningTable, AnEntryScoringZeroIsNeverChosen) {
    // Style 0xFF against wanted 0x00 agrees in no bit. It is refused even though it is the only
    // entry.
    KvoKerningTableEntry opposite{0xFF00, {{'A', 'V', -100}}};
    const std::vector<UInt8> record = KvoMakeFamilyRecord({opposite});
    // Both outputs start with values that are not empty, to show that a failed selection resets
    // them to null and 0.
    KvoKerningPair* pairs = reinterpret_cast<KvoKerningPair*>(0x1);
    SInt32 count = 5;
    EXPECT_FALSE(KvoSelectKerningPairs(record.data(), record.size(), 0x00, &pairs, &count));
    EXPECT_EQ(pairs, nullptr);
    EXPECT_EQ(count, 0);
}

TEST(KerningTable, BrokenOrCutRecordsGiveNoPairsAndAreNeverReadPastTheirEnd) {
    const std::vector<UInt8> good = KvoMakeFamilyRecord(TwoEntries());
    // Frees whatever came back, so each case needs only the answer and the count. std::free
    // accepts the null that a failure leaves.
    auto select = [](const std::vector<UInt8>& record, SInt32& count) {
        KvoKerningPair* pairs = nullptr;
        count = -1;
        const bool ok = KvoSelectKerningPairs(record.data(), record.size(), 0x00, &pairs, &count);
        std::free(pairs);
        return ok;
    };
    SInt32 count = 0;

    // No table at all, and a record too short for the offset.
    EXPECT_FALSE(select(KvoMakeFamilyRecord({}), count));
    // The table offset fills bytes 20 to 23, so 22 bytes end in the middle of it.
    EXPECT_FALSE(select(std::vector<UInt8>(good.begin(), good.begin() + 22), count));

    // Offsets that are not positive or lie beyond the record.
    for (UInt32 offset : {0u, 0x80000000u, 0xFFFFFFFFu, UInt32(good.size()),
                          UInt32(good.size() - 1), 0x7FFFFFFFu}) {
        // The offset is stored with its highest byte first and read as signed, so 0x80000000 is
        // negative. An offset of size - 1 lies inside the record but leaves one byte, too few for
        // the two-byte entry count.
        std::vector<UInt8> record = good;
        record[20] = UInt8(offset >> 24);
        record[21] = UInt8(offset >> 16);
        record[22] = UInt8(offset >> 8);
        record[23] = UInt8(offset);
        EXPECT_FALSE(select(record, count)) << offset;
    }

    // A negative entry count.
    std::vector<UInt8> negative = good;
    // In this record the table begins at byte 52 with its entry count; 0xFFFE is -2.
    negative[52] = 0xFF;
    negative[53] = 0xFE;
    EXPECT_FALSE(select(negative, count));

    // Cut inside the second entry: only the first exists.
    std::vector<UInt8> cut(good.begin(), good.end() - 2);
    EXPECT_TRUE(select(cut, count));
    EXPECT_EQ(count, 2);

    // A pair count larger than the data left: that entry does not exist.
    std::vector<UInt8> tooMany = good;
    // Past the entry count and the style, byte 56 is the high byte of the first pair count,
    // turning 2 into 0x7F02. The next entry is found only by stepping over this one, so nothing
    // remains to choose.
    tooMany[52 + 2 + 2] = 0x7F; // first entry claims 0x7F02 pairs
    EXPECT_FALSE(select(tooMany, count));

    // A negative pair count holds no pairs.
    KvoKerningTableEntry plain{0x0000, {}};
    std::vector<UInt8> empty = KvoMakeFamilyRecord({plain});
    // The pair count becomes 0x8000, which is negative. The entry is still chosen, so the answer
    // is true with a count of 0.
    empty[52 + 2 + 2] = 0x80;
    EXPECT_TRUE(select(empty, count));
    EXPECT_EQ(count, 0);
}

TEST(FamilyKerning, LooksPairsUpInTheChosenEntryPlusTheDefaultOffset) {
    FontHolder holder(0x80000000, 0.25f);
    KvoKerningTableEntry plain{0x0000,
                               {{'A', 'V', SInt16(0x9000)},
                                {'T', 'o', SInt16(0xF000)},
                                {'L', 'T', 0x0800},
                                {0xC0, 'V', 0x0800}, // stored bytes above 127 never match
                                {'A', 0x80, 0x0800}}};
    RecordKerning kerning(holder.font, KvoMakeFamilyRecord({plain}), true);
    EXPECT_EQ(kerning.GetDefaultOffset(), 0.25f);
    EXPECT_EQ(kerning.FindKerning(0, 0), 0.25f);
    EXPECT_EQ(kerning.loads, 0); // two zero characters ask for nothing
    // The width 0x9000 is -1, and the offset 0.25 is added. 0xF000 gives the same for T-o in the
    // other negative form.
    EXPECT_EQ(kerning.FindKerning('A', 'V'), -0.75f);
    EXPECT_EQ(kerning.FindKerning('T', 'o'), -0.75f);
    EXPECT_EQ(kerning.FindKerning('L', 'T'), 0.75f);
    // The order of the two characters matters; V-A is not stored and gets the bare offset.
    EXPECT_EQ(kerning.FindKerning('V', 'A'), 0.25f);
    EXPECT_EQ(kerning.FindKerning(0xC0, 'V'), 0.25f);
    EXPECT_EQ(kerning.FindKerning('A', 0x80), 0.25f);
    // The whole 16-bit code is compared, so 0xFFC0 is not cut down to 0xC0.
    EXPECT_EQ(kerning.FindKerning(0xFFC0, 'V'), 0.25f);
    EXPECT_EQ(kerning.loads, 1);
    EXPECT_EQ(kerning.askedName, "Test Face");
    // The count covers the stored pairs, including the two that cannot match.
    EXPECT_EQ(kerning.GetPairCount(), 5);
}

TEST(FamilyKerning, TheFirstPairOfTwoCodesWinsAndEveryPairIsFound) {
    FontHolder holder(0x80000000, 0.0f);
    KvoKerningTableEntry plain{0x0000, {{'A', 'V', 0x0800}, {'A', 'V', 0x1000}, {0x7F, 0x7F, 0x1000},
                                        {0x01, 0x7F, SInt16(0x8800)}}};
    RecordKerning kerning(holder.font, KvoMakeFamilyRecord({plain}), true);
    // A-V is stored twice, as 0.5 and then as 1.0, and the first one answers.
    EXPECT_EQ(kerning.FindKerning('A', 'V'), 0.5f);
    EXPECT_EQ(kerning.FindKerning(0x7F, 0x7F), 1.0f);
    // 0x8800 is sign and magnitude: -0x0800 / 4096 is -0.5.
    EXPECT_EQ(kerning.FindKerning(0x01, 0x7F), -0.5f);
    EXPECT_EQ(kerning.FindKerning(0x7F, 0x01), 0.0f);
    EXPECT_EQ(kerning.FindKerning(0x17F, 0x7F), 0.0f) << "only the low byte's code would match";
    EXPECT_EQ(kerning.loads, 1);
}

TEST(FamilyKerning, UsesTheFontStyleToChooseTheEntry) {
    // Style 0x80000001 asks for 0x01, where the bold entry scores 8 against 7 for the plain one.
    FontHolder bold(0x80000001);
    RecordKerning kerning(bold.font, KvoMakeFamilyRecord(TwoEntries()), true);
    EXPECT_EQ(kerning.FindKerning('A', 'V'), -300.0f / 4096.0f);
    // T-o exists only in the plain entry. A pair that the chosen entry lacks is not looked up in
    // another.
    EXPECT_EQ(kerning.FindKerning('T', 'o'), 0.0f);
}

TEST(FamilyKerning, WithoutARecordEveryPairGetsTheDefaultAndTheLoadIsNotRetried) {
    FontHolder holder(0x80000000, -0.5f);
    RecordKerning kerning(holder.font, {}, false);
    EXPECT_EQ(kerning.FindKerning('A', 'V'), -0.5f);
    EXPECT_EQ(kerning.FindKerning('T', 'o'), -0.5f);
    EXPECT_EQ(kerning.loads, 1);
    // Loaded means that the attempt was made, not that pairs were found; that is what stops a
    // second attempt.
    EXPECT_TRUE(kerning.IsLoaded());
}

TEST(FamilyKerning, LongNamesAreCutTo255BytesAtACharacterBoundary) {
    FontHolder holder;
    // The last character takes two bytes in UTF-8, so the name has 256 bytes. The length byte
    // holds at most 255, and a cut there would split that character, so all of it is dropped and
    // 254 bytes remain.
    holder.font->SetName(TKvoStringUTF8(std::wstring(254, L'n') + L"\u00E9"));
    RecordKerning kerning(holder.font, {}, false);
    // The lookup is made only to trigger the load that asks for the name.
    kerning.FindKerning('A', 'V');
    EXPECT_EQ(kerning.askedName, std::string(254, 'n'));
}

} // namespace
