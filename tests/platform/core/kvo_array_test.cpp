// Growable arrays: the growth policy, fixed storage, failing growth, class
// elements, and the references held by counted-pointer arrays.
#include "platform/core/kvo_array.h"

#include "platform/core/kvo_counted.h"
#include "platform/strings/kvo_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counted object that logs its destruction in order.
std::vector<int> gReleasedIds;

class Item : public TKvoCountedObject {
public:
    explicit Item(int id) : id(id) {}
    ~Item() override { gReleasedIds.push_back(id); }
    const int id;
};

class CountedPtrArrayTest : public ::testing::Test {
protected:
    void SetUp() override { gReleasedIds.clear(); }
    // A new item whose only reference the caller drops once the array holds it.
    static Item* Make(int id) { return new Item(id); }
};

TEST(KvoArray, DefaultControlWords) {
    EXPECT_EQ(TKvoCountedPtrArray<TKvoCountedObject>().GetControlWord(), 0xB0004000u);
    EXPECT_EQ(TKvoArray<unsigned int>().GetControlWord(), 0xB0008000u);
    EXPECT_EQ(TKvoArray<double>().GetControlWord(), 0xB0004000u);
    EXPECT_EQ(TKvoArray<char[48]>().GetControlWord(), 0xB0000AAAu);
}

TEST(KvoArray, ProportionalGrowthRoundsToTheStep) {
    TKvoArray<UInt64> a(0xB0004000u);
    struct Step {
        UInt32 add, capacity;
    };
    // From 0: 1 slot; from 1: 2; from 2..4 one at a time; from 6, +1 gives step 2, capacity 8.
    for (const Step& s : {Step{1, 1}, Step{1, 2}, Step{1, 3}, Step{1, 4}, Step{1, 5}, Step{1, 6}, Step{1, 8},
                          Step{1, 8}, Step{10, 18}}) {
        ASSERT_TRUE(a.AddElemCount(s.add));
        EXPECT_EQ(a.GetElemSpace(), s.capacity) << a.GetElemCount();
    }
    EXPECT_EQ(a.GetElemCount(), 18u);
}

TEST(KvoArray, FixedStepWithoutProportionalGrowth) {
    TKvoArray<int> a(0x20000000u | 10u);
    ASSERT_TRUE(a.AddElemCount(1));
    EXPECT_EQ(a.GetElemSpace(), 10u);
    ASSERT_TRUE(a.AddElemCount(10));
    EXPECT_EQ(a.GetElemSpace(), 20u);
    ASSERT_TRUE(a.AddElemCount(9));
    EXPECT_EQ(a.GetElemSpace(), 20u);
}

TEST(KvoArray, ZeroIncrementCannotGrow) {
    TKvoArray<int> a(0x20000000u);
    EXPECT_FALSE(a.AddElemCount(1));
    EXPECT_FALSE(a.AppendElem(5));
    EXPECT_EQ(a.GetElemCount(), 0u);
    EXPECT_EQ(a.GetElemSpace(), 0u);
    EXPECT_EQ(a.GetData(), nullptr);
    // Append-if-absent still grows by exactly one slot.
    EXPECT_TRUE(a.AppendIfAbsent(5));
    EXPECT_EQ(a.GetElemSpace(), 1u);
    TKvoCountedPtrArray<Item> p;
    p.SetControlWord(0x30000000u);
    EXPECT_FALSE(p.AddElemCount(1));
    EXPECT_FALSE(p.InsertElem(0, nullptr));
}

TEST(KvoArray, NewSlotsAreZeroedOnlyWithTheFlag) {
    TKvoArray<int> zeroed;
    ASSERT_TRUE(zeroed.SetElemSpace(4));
    ASSERT_TRUE(zeroed.SetElemCount(4));
    for (UInt32 i = 0; i < 4; ++i) EXPECT_EQ(zeroed[i], 0);
    zeroed[3] = 7;
    ASSERT_TRUE(zeroed.SetElemSpace(8));
    EXPECT_EQ(zeroed[3], 7);
    EXPECT_EQ(zeroed.GetData()[7], 0);
}

TEST(KvoArray, AppendIfAbsentKeepsValuesUnique) {
    TKvoArray<unsigned int> codes(0xB0008000u);
    for (unsigned int code : {FourCC("TEXT"), FourCC("PNGf"), FourCC("TEXT"), FourCC("JPEG"), FourCC("PNGf")})
        EXPECT_TRUE(codes.AppendIfAbsent(code));
    ASSERT_EQ(codes.GetElemCount(), 3u);
    EXPECT_EQ(codes[2], FourCC("JPEG"));
    // Growth when full is capacity + step, not rounded: 1, 2, 3.
    EXPECT_EQ(codes.GetElemSpace(), 3u);
}

TEST(KvoArray, FixedStorageRefusesToMove) {
    int slots[3] = {};
    {
        TKvoArray<int> a;
        a.AttachFixedStorage(slots, 3);
        EXPECT_TRUE(a.AddElemCount(3));
        a[2] = 9;
        EXPECT_FALSE(a.AddElemCount(1));
        EXPECT_FALSE(a.AppendIfAbsent(4));
        EXPECT_FALSE(a.SetElemSpace(0));
        EXPECT_FALSE(a.SetElemSpace(8));
        EXPECT_EQ(a.GetElemCount(), 3u);
        EXPECT_EQ(a.GetData(), slots);

        // An owning array over fixed storage only resets its count when destroyed.
        a.SetControlWord(a.GetControlWord() | kKvoArrayOwnsStorage);
    }
    EXPECT_EQ(slots[2], 9);
}

TEST(KvoArray, RemovingMovesTheRestDown) {
    TKvoArray<int> a;
    for (int v : {1, 2, 3, 4, 5}) ASSERT_TRUE(a.AppendElem(v));
    a.RemoveElem(1, 2);
    ASSERT_EQ(a.GetElemCount(), 3u);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[1], 4);
    EXPECT_EQ(a[2], 5);
    a.RemoveElem(7);
    EXPECT_EQ(a.GetElemCount(), 3u);
    TKvoArray<int> copy(a);
    a[0] = 100;
    EXPECT_EQ(copy[0], 1);
}

TEST(KvoArray, ShrinkingTheSpaceShortensTheCount) {
    TKvoArray<int> a;
    ASSERT_TRUE(a.SetElemCount(6));
    ASSERT_TRUE(a.SetElemSpace(2));
    EXPECT_EQ(a.GetElemCount(), 2u);
    EXPECT_EQ(a.GetElemSpace(), 2u);
}

TEST(KvoClassArray, ConstructsCopiesAndDestroysElements) {
    TKvoClassArray<TKvoStringUTF8> names(0xA00005D1u);
    ASSERT_TRUE(names.SetElemCount(3));
    EXPECT_EQ(names.GetElemSpace(), 3u); // exactly n, no step rounding
    EXPECT_EQ(names[2].Length(), 0u);
    names[0].FromUTF8("zero");
    names[2].FromUTF8("two");
    const char* cached = names[2].StrGet();
    EXPECT_STREQ(cached, "two");

    // Growing moves the strings; they stay intact.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(names.AppendElem(names[0]));
    EXPECT_EQ(names.GetElemCount(), 43u);
    EXPECT_STREQ(names[2].StrGet(), "two");
    EXPECT_STREQ(names[42].StrGet(), "zero");

    ASSERT_TRUE(names.SetElemCount(2));
    EXPECT_EQ(names.GetElemCount(), 2u);
    names.RemoveElem(0);
    EXPECT_EQ(names[0].Length(), 0u);

    TKvoClassArray<TKvoStringUTF8> copy(names);
    EXPECT_EQ(copy.GetElemCount(), 1u);
}

TEST(KvoClassArray, FixedStorageCannotGrow) {
    TKvoClassArray<std::string> a;
    ASSERT_TRUE(a.SetElemCount(2));
    a.SetControlWord(a.GetControlWord() | kKvoArrayFixedStorage);
    EXPECT_FALSE(a.SetElemCount(3));
    EXPECT_FALSE(a.SetElemSpace(0));
    EXPECT_TRUE(a.SetElemCount(1));
    a.SetControlWord(a.GetControlWord() & ~kKvoArrayFixedStorage);
}

TEST_F(CountedPtrArrayTest, HoldsOneReferencePerSlot) {
    Item* item = Make(1);
    {
        TKvoCountedPtrArray<Item> a;
        ASSERT_TRUE(a.InsertElem(0, item));
        EXPECT_EQ(item->RefCount(), 2);
        ASSERT_TRUE(a.SetElem(0, item)); // the same pointer: no new reference
        EXPECT_EQ(item->RefCount(), 2);
        EXPECT_FALSE(a.SetElem(5, item)); // beyond the count
        TKvoCountedPtrArray<Item> copy(a);
        EXPECT_EQ(item->RefCount(), 3);
    }
    EXPECT_EQ(item->RefCount(), 1);
    item->Release();
    EXPECT_EQ(gReleasedIds, std::vector<int>{1});
}

TEST_F(CountedPtrArrayTest, InsertBeyondTheCountLeavesNullSlots) {
    TKvoCountedPtrArray<Item> a;
    Item* item = Make(7);
    ASSERT_TRUE(a.InsertElem(3, item));
    item->Release();
    EXPECT_EQ(a.GetElemCount(), 4u);
    for (UInt32 i = 0; i < 3; ++i) EXPECT_EQ(a[i], nullptr);
    EXPECT_EQ(a[3]->id, 7);

    Item* first = Make(5);
    ASSERT_TRUE(a.InsertElem(0, first));
    first->Release();
    EXPECT_EQ(a[0]->id, 5);
    EXPECT_EQ(a[4]->id, 7);
    EXPECT_EQ(a.GetElem(99), nullptr);
}

TEST_F(CountedPtrArrayTest, ShrinkingReleasesFromTheLastDownwards) {
    TKvoCountedPtrArray<Item> a;
    for (int id = 0; id < 5; ++id) {
        Item* item = Make(id);
        ASSERT_TRUE(a.AppendElem(item));
        item->Release();
    }
    const UInt32 space = a.GetElemSpace();
    ASSERT_TRUE(a.SetElemCount(2));
    EXPECT_EQ(gReleasedIds, (std::vector<int>{4, 3, 2}));
    EXPECT_EQ(a.GetElemSpace(), space);
    for (UInt32 i = 2; i < space; ++i) EXPECT_EQ(a.GetData()[i], nullptr);
    ASSERT_TRUE(a.SetElemCount(4)); // the regrown slots are empty
    EXPECT_EQ(a[2], nullptr);
    EXPECT_EQ(a[3], nullptr);

    a.RemoveElem(0);
    EXPECT_EQ(gReleasedIds.back(), 0);
    EXPECT_EQ(a.GetElemCount(), 3u);
    a.ArrayFree();
    EXPECT_EQ(gReleasedIds, (std::vector<int>{4, 3, 2, 0, 1}));
    EXPECT_EQ(a.GetElemSpace(), 0u);
}

TEST_F(CountedPtrArrayTest, ArrayAllocChecksCountAgainstSpace) {
    TKvoCountedPtrArray<Item> a;
    EXPECT_FALSE(a.ArrayAlloc(4, 2, 8));
    EXPECT_EQ(a.GetControlWord(), 0u);
    EXPECT_TRUE(a.ArrayAlloc(2, 4, 8));
    EXPECT_EQ(a.GetControlWord(), 0x20000008u);
    EXPECT_EQ(a.GetElemCount(), 2u);
    EXPECT_EQ(a.GetElemSpace(), 4u);
    EXPECT_EQ(a[1], nullptr);
}

} // namespace
