// The stored form of path selections: field layout, round trips, the
// selection mask and single records, and hostile or damaged buffers.
#include "masks/frisket_pack.h"

#include "frisket_fixture.h"
#include "masks/frisket_bezier.h"
#include "support/test_support.h"

#include <cstring>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

using masks_test::ExpectSameQueue;
using masks_test::ExpectSameRecord;
using masks_test::fx;
using masks_test::group;
using masks_test::PathsTest;
using masks_test::records;
using masks_test::square;
using masks_test::with_holes;

// Checks the packed byte form of frisket queues by packing records, reading or patching single
// words, and unpacking the result. A buffer is a magic word, a record count and a table of record
// offsets, then the records; offsets count from the start of the buffer. A record starts with its
// point count, point offset and a word of flags and sub-record count, then one offset per
// sub-record and, in the newer form, level, opacity, feather, control count and name. Tests fill
// mQueue, pack it and unpack into mBack, or build the bytes by hand.
uint32_t word_at(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void set_word(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}

// A mask of 0 takes all top-level records, and controls_only asks for points to be left out where
// the outline can be rebuilt. A failed pack is recorded without ending the test.
std::vector<uint8_t> Pack(Utility::queue* q, short mask = 0, bool controls_only = true) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(pack_frisket_queue(q, mask, controls_only, bytes, error)) << error;
    return bytes;
}

class FrisketPackTest : public PathsTest {
protected:
    void SetUp() override {
        PathsTest::SetUp();
        initqueue(&mQueue);
        initqueue(&mBack);
    }
    void TearDown() override {
        free_frisket_queue(&mQueue);
        free_frisket_queue(&mBack);
        PathsTest::TearDown();
    }
    // A queue with a named, feathered record with a hole, an open group of
    // two (one a nested group), and records with every stored flag.
    void Fill() {
        // The order of appending fixes the table: named has its slot at byte 8, members at 12 and
        // flagged at 16. With the hole, the two members and the square in the nested group there
        // are seven records.
        frisket* named = with_holes(square(0, 0, 20, FRI_RENDERED | FRI_WINDING),
                                    {square(5, 5, 3, FRI_INVERTED)});
        named->name = TKvoStringUTF8("abc");
        named->opacity = 0xFFFF;
        named->feather_radius = fx(2.5);
        named->grouplevel = 3;
        frisket* four = square(30, 0, 4, FRI_SELECTED);
        four->name = TKvoStringUTF8("four");
        frisket* members =
            group({four, group({square(40, 0, 2, FRI_FROM_MASK)}, false)}, true, FRI_RENDERED);
        members->name = TKvoStringUTF8("Group of two");
        frisket* flagged =
            square(50, 50, 6,
                   FRI_INVERTED | FRI_STORED_0200 | FRI_NO_AREA | FRI_WINDING | FRI_BEZIER_CLOSED |
                       FRI_RENDERED | FRI_FROM_MASK | FRI_SELECTED);
        for (frisket* f : {named, members, flagged})
            append_frisket(&mQueue, f);
    }
    Utility::queue mQueue;
    Utility::queue mBack;
};

TEST_F(FrisketPackTest, AnEmptyQueueIsTheHeaderAlone) {
    const std::vector<uint8_t> bytes = Pack(&mQueue);
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_EQ(word_at(bytes, 0), kFrisketMagic);
    EXPECT_EQ(word_at(bytes, 4), 0u);
    EXPECT_TRUE(unpack_frisket_queue(&mBack, bytes.data(), bytes.size(), false, nullptr));
    EXPECT_TRUE(emptyqueue(&mBack));
}

TEST_F(FrisketPackTest, FieldsAreLaidOutAsStored) {
    Fill();
    const std::vector<uint8_t> bytes = Pack(&mQueue);
    ASSERT_EQ(word_at(bytes, 4), 3u);
    const size_t first = word_at(bytes, 8);
    EXPECT_EQ(first, 8u + 12u);
    // The named record: five points, one hole, level, opacity, feather, name.
    EXPECT_EQ(word_at(bytes, first), 5u);
    // The low half counts sub-records and the high half carries flags, so both fit one word.
    const uint32_t flags = word_at(bytes, first + 8);
    EXPECT_EQ(flags & 0xFFFF, 1u);
    EXPECT_EQ(flags & 0xFFFF0000u, kPackedNamed | kPackedRendered | kPackedWinding);
    // The single hole offset occupies byte 12, which moves these fields to 16 and up; without
    // sub-records each lies four bytes lower.
    EXPECT_EQ(word_at(bytes, first + 16), 3u);
    EXPECT_EQ(word_at(bytes, first + 20), 0xFFFFu);
    EXPECT_EQ(word_at(bytes, first + 24), uint32_t(fx(2.5)));
    EXPECT_EQ(word_at(bytes, first + 28), 0u);
    // The name is a length byte and three letters gathered into one word from the most significant
    // byte down, so a little-endian machine holds it in reverse.
    const uint8_t abc[4] = {0x63, 0x62, 0x61, 0x03};
    EXPECT_EQ(std::memcmp(bytes.data() + first + 32, abc, 4), 0);
    EXPECT_EQ(word_at(bytes, first + 4), first + 36) << "points follow a one-word name";
    EXPECT_EQ(word_at(bytes, first + 12), first + 36 + 40) << "the hole follows the points";
    // The group: no points, the group and open bits, two members, and a
    // four-byte name taking two words.
    const size_t second = word_at(bytes, 12);
    EXPECT_EQ(word_at(bytes, second), 0u);
    EXPECT_EQ(word_at(bytes, second + 8) & 0xFFFF, 2u);
    EXPECT_NE(word_at(bytes, second + 8) & kPackedGroup, 0u);
    EXPECT_NE(word_at(bytes, second + 8) & kPackedOpen, 0u);
    const size_t member = word_at(bytes, second + 12);
    // With no sub-records the fixed fields end at 28. The length byte and four letters make 5
    // bytes, rounded up to 8.
    EXPECT_EQ(word_at(bytes, member + 4), member + 28 + 8) << "a four-byte name takes eight";

    // The document form: every word most significant byte first.
    std::vector<uint8_t> stored = bytes;
    // Swapping works in place on whole words, names included, so the length byte now comes first.
    // A length of 7 is not a multiple of 4 and is refused.
    ASSERT_TRUE(swap_packed_frisket_words(stored.data(), stored.size()));
    const uint8_t magic[4] = {0x46, 0x53, 0x4B, 0x54};
    EXPECT_EQ(std::memcmp(stored.data(), magic, 4), 0);
    const uint8_t plain_name[4] = {0x03, 0x61, 0x62, 0x63};
    EXPECT_EQ(std::memcmp(stored.data() + first + 32, plain_name, 4), 0);
    EXPECT_FALSE(swap_packed_frisket_words(stored.data(), 7));
}

TEST_F(FrisketPackTest, NamesTakeWholeWordsInTheLegacyEncoding) {
    struct Case {
        const char* what;
        std::string name;    // UTF-8
        std::string stored;  // what reads back
        uint32_t name_bytes; // bytes between C and the points
    };
    // A stored name takes a length byte plus one byte per character, rounded up to a multiple of
    // 4. The accented name has four characters, 1 + 4 = 5, hence 8; the character outside the
    // encoding is dropped, leaving 1 + 2 = 3, hence 4. A length byte reaches 255, so 300 letters
    // are cut to 255 and take 256. An empty name takes no bytes and no flag.
    const Case cases[] = {
        {"empty", "", "", 0},
        {"three letters", "abc", "abc", 4},
        {"four letters", "four", "four", 8},
        {"accented", "caf\xC3\xA9", "caf\xC3\xA9", 8},
        {"beyond the encoding",
         "a\xE4\xB8\xAD"
         "b",
         "ab", 4},
        {"longer than 255 bytes", std::string(300, 'x'), std::string(255, 'x'), 256},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        frisket* f = square(0, 0, 2);
        f->name.FromUTF8(k.name.c_str());
        append_frisket(&mQueue, f);
        const std::vector<uint8_t> bytes = Pack(&mQueue);
        const size_t at = word_at(bytes, 8);
        EXPECT_EQ(word_at(bytes, at + 4), at + 28 + k.name_bytes);
        EXPECT_EQ((word_at(bytes, at + 8) & kPackedNamed) != 0, k.name_bytes != 0);
        ASSERT_TRUE(unpack_frisket_queue(&mBack, bytes.data(), bytes.size(), false, nullptr));
        EXPECT_EQ(std::string(records(&mBack)[0]->name.GetUTF8()), k.stored);
        free_frisket_queue(&mQueue);
        free_frisket_queue(&mBack);
    }
}

TEST_F(FrisketPackTest, RoundTripsKeepEverythingStoredAndMarkTheSelectionWhenAsked) {
    Fill();
    const std::vector<uint8_t> bytes = Pack(&mQueue);
    ASSERT_TRUE(unpack_frisket_queue(&mBack, bytes.data(), bytes.size(), false, nullptr));
    ExpectSameQueue(&mQueue, &mBack);
    for (frisket* f : records(&mBack))
        EXPECT_EQ(f->flags & FRI_SELECTED, 0) << "selection is not stored";
    free_frisket_queue(&mBack);

    // The fourth argument marks what is read as selected and rendered at each depth, and no longer
    // from a mask. The comparison leaves those flags out because they now differ from the source.
    ASSERT_TRUE(unpack_frisket_queue(&mBack, bytes.data(), bytes.size(), true, nullptr));
    ExpectSameQueue(
        &mQueue, &mBack,
        uint16_t(0xFFFF & ~(FRI_SELECTED | FRI_RENDERED | FRI_FROM_MASK | FRI_CONTROL_POINTS)));
    // Grows while it is walked: sub-records are added behind the records already seen, which
    // covers the tree without recursion. An index is used because push_back can move the storage.
    std::vector<frisket*> all = records(&mBack);
    for (size_t i = 0; i < all.size(); ++i) {
        for (frisket* s : records(&all[i]->subpaths))
            all.push_back(s);
        EXPECT_EQ(all[i]->flags & (FRI_SELECTED | FRI_RENDERED), FRI_SELECTED | FRI_RENDERED);
        EXPECT_EQ(all[i]->flags & FRI_FROM_MASK, 0);
    }
    EXPECT_GE(all.size(), 7u) << "every depth";
}

TEST_F(FrisketPackTest, TheMaskChoosesTopLevelRecordsWithAllTheirSubRecords) {
    Fill();
    frisket* chosen = records(&mQueue)[2];
    append_frisket(&chosen->subpaths, square(51, 51, 1));
    const std::vector<uint8_t> bytes = Pack(&mQueue, FRI_SELECTED);
    // The mask is tested against top-level flags alone: four is selected but its group is not, so
    // flagged is the one record stored, together with a square that carries no selection flag.
    ASSERT_EQ(word_at(bytes, 4), 1u);
    ASSERT_TRUE(unpack_frisket_queue(&mBack, bytes.data(), bytes.size(), false, nullptr));
    ASSERT_EQ(records(&mBack).size(), 1u);
    ExpectSameRecord(chosen, records(&mBack)[0]);
}

TEST_F(FrisketPackTest, ASingleRecordBufferHasItsTableOffsetAtTwelve) {
    frisket* f = with_holes(square(1, 2, 3, FRI_WINDING), {square(2, 3, 1)});
    // The caller owns the returned handle. Its bytes are copied out so that one word can be
    // patched and written back at the same size.
    Handle h = pack_a_frisket(f, true);
    ASSERT_NE(h, nullptr);
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(*h),
                               reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
    EXPECT_EQ(word_at(bytes, 4), 1u);
    EXPECT_EQ(word_at(bytes, 8), 12u);
    frisket* back = unpack_a_frisket(h);
    ExpectSameRecord(f, back);
    // Not a one-record buffer: refused.
    set_word(bytes, 4, 2);
    std::memcpy(*h, bytes.data(), bytes.size());
    std::string error;
    EXPECT_EQ(unpack_a_frisket(h, &error), nullptr);
    EXPECT_FALSE(error.empty());
    DisposeHandle(h);
    freefrisket(f);
    freefrisket(back);
}

TEST_F(FrisketPackTest, RecordsWithNothingToStoreTakeNoSlot) {
    frisket* empty = new frisket;
    frisket* hollow_hole = new frisket;
    append_frisket(&mQueue, square(0, 0, 2));
    append_frisket(&mQueue, empty);
    append_frisket(&mQueue, with_holes(square(4, 4, 4), {hollow_hole, square(5, 5, 1)}));
    const std::vector<uint8_t> bytes = Pack(&mQueue);
    ASSERT_EQ(word_at(bytes, 4), 2u) << "the empty record has no slot";
    EXPECT_NE(word_at(bytes, 8), word_at(bytes, 12));
    ASSERT_TRUE(unpack_frisket_queue(&mBack, bytes.data(), bytes.size(), false, nullptr));
    const auto back = records(&mBack);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(records(&back[1]->subpaths).size(), 1u) << "nor has the empty hole";
}

TEST_F(FrisketPackTest, SlotsWithoutBytesFromOlderWritersAreNotReadTwice) {
    // An older writer gave empty records a slot sharing the next record's
    // offset (or the end of the buffer); such buffers must not grow
    // duplicate path selections.
    append_frisket(&mQueue, square(0, 0, 2));
    append_frisket(&mQueue, with_holes(square(4, 4, 4), {square(5, 5, 1)}));
    const std::vector<uint8_t> good = Pack(&mQueue);
    const uint32_t a = word_at(good, 8), b = word_at(good, 12);
    const size_t records_start = 16;
    struct Case {
        const char* what;
        std::vector<uint32_t> table;
    };
    // A 0 in these tables stands for the end of the rebuilt buffer, filled in below. A slot
    // without bytes shows by having the same offset as the next slot, or the end.
    const Case cases[] = {
        {"empty slot before a record", {a, a, b}},
        {"empty slot at the end", {a, b, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // One extra slot pushes the records back by 4 bytes, and the offsets inside them have to
        // follow.
        const uint32_t shift = uint32_t(4 * (k.table.size() - 2));
        std::vector<uint8_t> old(8 + 4 * k.table.size());
        set_word(old, 0, kFrisketMagic);
        set_word(old, 4, uint32_t(k.table.size()));
        old.insert(old.end(), good.begin() + long(records_start), good.end());
        // Every stored offset moves with the longer table.
        for (size_t i = 0; i < k.table.size(); ++i)
            set_word(old, 8 + 4 * i, k.table[i] == 0 ? uint32_t(old.size()) : k.table[i] + shift);
        // The point offset is at 4 and the sub-record offsets start at 12, as many as the low half
        // of the word at 8 says.
        for (uint32_t at : {a + shift, b + shift}) {
            set_word(old, at + 4, word_at(old, at + 4) + shift);
            for (uint32_t s = 0; s < (word_at(old, at + 8) & 0xFFFF); ++s)
                set_word(old, at + 12 + 4 * s, word_at(old, at + 12 + 4 * s) + shift);
        }
        // Read after the loop, when the offset of the hole has been moved already; the hole's own
        // point offset is the last one to adjust.
        const uint32_t hole = word_at(old, b + shift + 12);
        set_word(old, hole + 4, word_at(old, hole + 4) + shift);
        Utility::queue back;
        initqueue(&back);
        std::string error;
        ASSERT_TRUE(unpack_frisket_queue(&back, old.data(), old.size(), false, nullptr, &error))
            << error;
        ExpectSameQueue(&mQueue, &back);
        free_frisket_queue(&back);
    }
}

TEST_F(FrisketPackTest, MoreRecordsThanTheHeaderCountsAreRefusedWithAMessage) {
    for (int i = 0; i < kMostPackedFriskets; ++i)
        append_frisket(&mQueue, square(i % 100, i / 100, 1));
    std::vector<uint8_t> bytes;
    std::string error;
    // Exactly the limit still packs and reads back; one record more fails, and the failure also
    // clears the bytes left by this successful call.
    ASSERT_TRUE(pack_frisket_queue(&mQueue, 0, true, bytes, error)) << error;
    ASSERT_TRUE(unpack_frisket_queue(&mBack, bytes.data(), bytes.size(), false, nullptr));
    EXPECT_EQ(records(&mBack).size(), size_t(kMostPackedFriskets));
    append_frisket(&mQueue, square(0, 0, 1));
    EXPECT_FALSE(pack_frisket_queue(&mQueue, 0, true, bytes, error));
    EXPECT_NE(error.find("8189"), std::string::npos) << error;
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(pack_frisket_queue(&mQueue, 0, true), nullptr);
}

TEST_F(FrisketPackTest, DamagedBuffersAreRefusedAndTheQueueKeepsWhatItHeld) {
    Fill();
    const std::vector<uint8_t> good = Pack(&mQueue);
    const size_t first = word_at(good, 8);
    const size_t group_at = word_at(good, 12);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // Each case changes one word of a good buffer. The first record has one hole, which puts its
    // control count at 28 and its name at 32; the top byte of the name word is the length, so 0xFF
    // claims 255 letters. In the last case the first and third slots share a record with another
    // between them, so it cannot pass for an older writer's empty slot.
    const Case cases[] = {
        {"count beyond the table", 4, 0x7FFF},
        {"record offset beyond the end", 8, 0x7FFFFFF0},
        {"record offset near the end", 8, uint32_t(good.size() - 4)},
        {"point count beyond the data", first, 0x7FFF},
        {"huge point count", first, 0xFFFFFFFF},
        {"point offset beyond the end", first + 4, 0xFFFFFFF0},
        {"sub-record count beyond the data", first + 8,
         (word_at(good, first + 8) & 0xFFFF0000u) | 0xFFFF},
        {"sub-record offset beyond the end", first + 12, 0x7FFFFFFF},
        {"sub-record is the record itself", first + 12, uint32_t(first)},
        {"control count beyond the data", first + 28, 0x7FFF},
        {"huge control count", first + 28, 0xFFFFFFFF},
        {"name longer than the data", first + 32,
         0xFF000000u | (word_at(good, first + 32) & 0xFFFFFF)},
        {"group member is the group", group_at + 12, uint32_t(group_at)},
        {"two top-level slots share a record", 16, uint32_t(first)},
    };
    // The queue starts with a record of its own. Comparing pointers below shows that a refused
    // buffer neither replaces it nor leaves partial results behind it.
    frisket* kept = square(99, 99, 1);
    append_frisket(&mBack, kept);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<uint8_t> bad = good;
        set_word(bad, k.at, k.value);
        std::string error;
        EXPECT_FALSE(unpack_frisket_queue(&mBack, bad.data(), bad.size(), false, nullptr, &error));
        EXPECT_NE(error.find("damaged"), std::string::npos) << error;
        ASSERT_EQ(records(&mBack), std::vector<frisket*>{kept}) << "what the queue held stays";
    }
    // Every shorter prefix is refused as well, but for the one that ends
    // where the last record begins: that is an older writer's empty last
    // slot, and the records before it are read.
    const size_t last = word_at(good, 16);
    for (size_t n = 0; n < good.size(); ++n) {
        std::string error;
        EXPECT_EQ(unpack_frisket_queue(&mBack, good.data(), n, false, nullptr, &error), n == last)
            << n;
    }
    // The accepted prefix added two records behind kept, as unpacking appends.
    ASSERT_EQ(records(&mBack).size(), 3u);
    frisket* extra = records(&mBack)[2];
    // Unlinked before it is freed, or the queue would still point at freed memory.
    Utility::remqueue(extra);
    freefrisket(extra);
    extra = records(&mBack)[1];
    Utility::remqueue(extra);
    freefrisket(extra);
    const uint8_t other[8] = {'F', 'S', 'K', 'X', 0, 0, 0, 0};
    std::string error;
    EXPECT_FALSE(unpack_frisket_queue(&mBack, other, sizeof other, false, nullptr, &error));
    EXPECT_EQ(error, "the data are not path selections");
    EXPECT_EQ(records(&mBack).size(), 1u);
}

TEST_F(FrisketPackTest, SharedSubRecordsCannotMultiplyTheWork) {
    // A chain of groups each naming the next twice (around a shared leaf)
    // would unpack 2^depth records from a few kilobytes; the reader refuses it.
    const int depth = 30;
    // Fixed fields and three sub-record offsets give 40 bytes per level, so the buffer comes to 12
    // + 30 * 40 + 28 = 1240 bytes.
    const size_t level_size = 28 + 12;
    const size_t leaf = 12 + depth * level_size;
    std::vector<uint8_t> bytes(leaf + 28);
    set_word(bytes, 0, kFrisketMagic);
    set_word(bytes, 4, 1);
    set_word(bytes, 8, 12);
    for (int i = 0; i < depth; ++i) {
        const size_t at = 12 + size_t(i) * level_size;
        const bool last = i == depth - 1;
        const uint32_t next = uint32_t(at + level_size);
        set_word(bytes, at + 4, uint32_t(at + level_size));
        set_word(bytes, at + 8, kPackedGroup | (last ? 0u : 3u));
        // The leaf keeps the two references to the next level apart, so no neighbouring offsets
        // are equal as they are for a slot without bytes. Each level doubles the visits, so the
        // last group would be reached 2^29 = 536,870,912 times.
        set_word(bytes, at + 12, last ? 0 : next);
        set_word(bytes, at + 16, last ? 0 : uint32_t(leaf));
        set_word(bytes, at + 20, last ? 0 : next);
    }
    set_word(bytes, leaf + 4, uint32_t(leaf + 28));
    set_word(bytes, leaf + 8, kPackedGroup);
    std::string error;
    EXPECT_FALSE(unpack_frisket_queue(&mBack, bytes.data(), bytes.size(), false, nullptr, &error));
    EXPECT_NE(error.find("damaged"), std::string::npos);
}

TEST_F(FrisketPackTest, OlderRecordsTakeTheDefaultName) {
    // A record whose points follow its sub-record table directly.
    std::vector<uint8_t> bytes(12 + 12 + 5 * 8);
    set_word(bytes, 0, kFrisketMagic);
    set_word(bytes, 4, 1);
    set_word(bytes, 8, 12);
    set_word(bytes, 12, 5);
    set_word(bytes, 16, 24);
    set_word(bytes, 20, kPackedWinding);
    const int32_t corners[5][2] = {{0, 0}, {fx(4), 0}, {fx(4), fx(4)}, {0, fx(4)}, {0, 0}};
    std::memcpy(bytes.data() + 24, corners, sizeof corners);
    const unsigned char name[] = "\x03old";
    ASSERT_TRUE(unpack_frisket_queue(&mBack, bytes.data(), bytes.size(), false, name));
    const auto back = records(&mBack);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(std::string(back[0]->name.GetUTF8()), "old");
    EXPECT_EQ(back[0]->point_count, 4);
    EXPECT_EQ(back[0]->flags, FRI_WINDING);
    // Bounds are not in the buffer and have to be worked out from the points on reading.
    EXPECT_EQ(back[0]->bounds[2], fx(4));
}

// A Bezier code for the tests: rebuilds a fixed triangle from the anchors.
class AnchorPolygons : public IFrisketBezier {
public:
    // Answering true lets the packer leave points out, since the reader can get them back.
    bool can_rebuild() override { return true; }
    // Uses each anchor as a corner. control_count must not be 0, because the wrap below divides by
    // it.
    bool bezier_to_frisket(frisket* f) override {
        if (f->points != nullptr) DisposeHandle(f->points);
        f->point_count = f->control_count;
        f->points = NewHandle(Size(f->control_count + 1) * 8);
        // The last index wraps to the first anchor: with 3 controls, i = 3 reads control 0, which
        // closes the outline.
        for (int i = 0; i <= f->control_count; ++i) {
            const frisket_control_point& c = f->control_array()[i % f->control_count];
            f->point_array()[i] = frisket_point{c.x, c.y};
        }
        // Clearing FRI_CONTROL_POINTS says the polygon is up to date again; while it is set,
        // pt_in_frisket does not test the outline.
        f->flags &= uint16_t(~(FRI_CONTROL_POINTS | FRI_FROM_MASK));
        return true;
    }
};

TEST_F(FrisketPackTest, ControlPointsAloneAreStoredOnlyWhenTheOutlineCanBeRebuilt) {
    // Four corners against three anchors, so the count read back tells a stored polygon from a
    // rebuilt one.
    frisket* curve = square(0, 0, 8);
    curve->control_count = 3;
    curve->controls = NewHandle(3 * 28);
    const frisket_control_point anchors[3] = {
        {0, 0, 0, 0, 0, 0, 0}, {0, fx(8), 0, 0, 0, 0, 0}, {0, fx(8), fx(8), 0, 0, 0, 0}};
    std::memcpy(*curve->controls, anchors, sizeof anchors);
    append_frisket(&mQueue, curve);
    // Headless: the polygon is kept beside its control points.
    std::vector<uint8_t> kept = Pack(&mQueue);
    EXPECT_EQ(word_at(kept, word_at(kept, 8)), 5u);
    ASSERT_TRUE(unpack_frisket_queue(&mBack, kept.data(), kept.size(), false, nullptr));
    ExpectSameQueue(&mQueue, &mBack);
    free_frisket_queue(&mBack);

    // Declared before the slot, so the slot is destroyed first and does not outlast the object it
    // points to.
    AnchorPolygons bezier;
    orvella_test::ScopedSlot<FrisketBezier> slot(&bezier);
    const std::vector<uint8_t> controls_only = Pack(&mQueue);
    const size_t at = word_at(controls_only, 8);
    EXPECT_EQ(word_at(controls_only, at), 0u) << "no points";
    EXPECT_EQ(word_at(controls_only, at + 24), 3u);
    ASSERT_TRUE(
        unpack_frisket_queue(&mBack, controls_only.data(), controls_only.size(), false, nullptr));
    const frisket* back = records(&mBack)[0];
    EXPECT_EQ(back->point_count, 3) << "rebuilt from the control points";
    EXPECT_EQ(back->point_array()[2].y, fx(8));
    EXPECT_EQ(std::memcmp(*back->controls, anchors, sizeof anchors), 0);
    // With controls_only false the points are stored even though they could be rebuilt.
    const std::vector<uint8_t> polygons = Pack(&mQueue, 0, false);
    EXPECT_EQ(word_at(polygons, word_at(polygons, 8)), 5u);
}

} // namespace
