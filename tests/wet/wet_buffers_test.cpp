// The classic steps' shared storage: per-thread scan rows bounded to the
// largest row, diffusion rows that only grow, and the random table's cursor.
#include <gtest/gtest.h>

#include <vector>

#include "wet/wet_buffers.h"

TEST(WetBuffers, ScanRowsAreBoundedToTheLargestRow) {
    water_color_layer_buffers& b = water_color_layer_buffers::instance();
    ASSERT_TRUE(b.ready);
    EXPECT_TRUE(b.is_ready(32767));
    EXPECT_FALSE(b.is_ready(32768));
    // A request beyond the row fills the whole row and no further.
    uint32_t* row = b.init_sus_dye_scan(40000);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[0], 0xFFFFFFFFu);
    EXPECT_EQ(row[32766], 0xFFFFFFFFu);
    EXPECT_EQ(b.init_paper_dye_scan(10)[9], 0u);
    EXPECT_EQ(b.init_sus_water_scan(10)[9], 0.0f);
}

TEST(WetBuffers, DiffusionRowsOnlyGrow) {
    water_color_layer_buffers& b = water_color_layer_buffers::instance();
    // The buffers are shared by the process: earlier steps may have grown them.
    ASSERT_TRUE(b.use_diffusion_buffers(200));
    const auto grown = b.rwbuffersize;
    EXPECT_GE(grown, 200);
    uint32_t* first = b.rdbuf[0];
    EXPECT_TRUE(b.use_diffusion_buffers(100));
    EXPECT_EQ(b.rwbuffersize, grown);
    EXPECT_EQ(b.rdbuf[0], first);
    EXPECT_TRUE(b.use_diffusion_buffers(grown + 100));
    EXPECT_EQ(b.rwbuffersize, grown + 100);
}

TEST(WetBuffers, RandomTableWrapsAndReseedsRepeatably) {
    RandomBuffer& r = RandomBuffer::instance();
    r.Init(10000);
    ASSERT_EQ(r.count(), 10000);
    r.Reset(0);
    const int start = r.cursor();
    const float first = r.Next();
    EXPECT_GT(first, 0.0f);
    EXPECT_LE(first, 1.0f);
    for (int i = 1; i < 10000; ++i) r.Next();
    EXPECT_EQ(r.Next(), first) << "the 10001st value is the first again";
    // A second Init leaves the table and the cursor alone.
    const int cursor = r.cursor();
    r.Init(50);
    EXPECT_EQ(r.count(), 10000);
    EXPECT_EQ(r.cursor(), cursor);
    // The same seed gives the same table; the cursor lands on seed mod count.
    r.Reset(25);
    EXPECT_EQ(r.cursor(), 25);
    std::vector<float> a(5), b(5);
    for (float& v : a) v = r.Next();
    r.Reset(25);
    for (float& v : b) v = r.Next();
    EXPECT_EQ(a, b);
    (void)start;
}
