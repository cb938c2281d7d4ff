// The item pool: zero-filled items, block growth and destruction.
#include "utility/multi_alloc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

TEST(MultiAlloc, FourthItemComesFromSecondBlock) {
    Utility::Multi_alloc* pool = Utility::create_multi_alloc(16, 3);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->head, pool->tail);
    EXPECT_EQ(pool->head->used, 0);
    char* items[4];
    for (auto& item : items) {
        item = static_cast<char*>(new_multi_item(pool));
        ASSERT_NE(item, nullptr);
        for (int b = 0; b < 16; ++b) EXPECT_EQ(item[b], 0);
        std::memset(item, 0xAB, 16); // the whole item is writable
    }
    Utility::Multi_block* first = pool->head;
    EXPECT_EQ(items[0], first->base);
    EXPECT_EQ(items[1], first->base + 16);
    EXPECT_EQ(items[2], first->base + 32);
    EXPECT_EQ(first->used, 3);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(pool->tail, first->next);
    EXPECT_EQ(items[3], first->next->base);
    EXPECT_EQ(first->next->used, 1);
    EXPECT_EQ(destroy_multi_alloc(pool), 0);
}

TEST(MultiAlloc, ManyBlocksAreAllFreed) {
    Utility::Multi_alloc* pool = Utility::create_multi_alloc(3, 1);
    ASSERT_NE(pool, nullptr);
    for (int i = 0; i < 50; ++i) ASSERT_NE(new_multi_item(pool), nullptr);
    EXPECT_EQ(destroy_multi_alloc(pool), 0); // leaks would show under ASan
}

TEST(MultiAlloc, NullAndBadSizes) {
    EXPECT_EQ(Utility::new_multi_item(nullptr), nullptr);
    EXPECT_EQ(Utility::destroy_multi_alloc(nullptr), 0);
    EXPECT_EQ(Utility::create_multi_alloc(0, 4), nullptr);
    EXPECT_EQ(Utility::create_multi_alloc(8, 0), nullptr);
    EXPECT_EQ(Utility::create_multi_alloc(-8, 4), nullptr);
}

} // namespace
