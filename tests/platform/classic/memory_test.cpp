// Classic pointers and handles: sizes, resizing, copies and status codes.
#include "platform/classic/memory.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ClassicMemory, PointerKnowsItsSizeAndCanShrinkOnly) {
    Ptr p = NewPtrClear(100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetPtrSize(p), 100);
    EXPECT_EQ(p[99], 0);
    SetPtrSize(p, 40);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetPtrSize(p), 40);
    SetPtrSize(p, 4000);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(GetPtrSize(p), 40);
    DisposePtr(p);
}

TEST(ClassicMemory, HandleGrowsKeepingContents) {
    Handle h = NewHandle(4);
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, "abcd", 4);
    SetHandleSize(h, 1 << 20);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 1 << 20);
    EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);

    Handle copy = h;
    ASSERT_EQ(HandToHand(&copy), noErr);
    EXPECT_NE(copy, h);
    EXPECT_EQ(GetHandleSize(copy), 1 << 20);
    EXPECT_EQ(std::memcmp(*copy, "abcd", 4), 0);
    DisposeHandle(copy);
    DisposeHandle(h);
}

TEST(ClassicMemory, BadArgumentsGiveStatusNotCrash) {
    EXPECT_EQ(NewPtr(-1), nullptr);
    EXPECT_EQ(MemError(), paramErr);
    EXPECT_EQ(GetHandleSize(nullptr), 0);
    EXPECT_EQ(MemError(), nilHandleErr);
    DisposePtr(nullptr);
    DisposeHandle(nullptr);
    EXPECT_EQ(MemError(), noErr);
}
