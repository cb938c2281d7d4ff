// The transfer tables' row lookups, the Equalize mapping at its edges and its
// automatic black and white points.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

#include "imaging/transfer_tables.h"

namespace transfer_tables_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

TEST(TransferTables, RowsGoThroughTheirOwnTablesAndKeepTheOtherBytes) {
    Im::TransferTables t;
    EXPECT_TRUE(t.is_unity());
    for (int i = 0; i < 256; ++i) {
        t.red[size_t(i)] = uint8_t(255 - i);
        t.green[size_t(i)] = uint8_t(i / 2);
        t.blue[size_t(i)] = uint8_t(i ^ 0x0F);
        t.alpha[size_t(i)] = uint8_t(i + 1);
    }
    // In place: the mask byte is not written.
    uint32_t row[] = {0x80102030u, 0x00FF00FFu, 0xFFFFFFFFu};
    Im::transfer_pixels(t, row, row, 3);
    EXPECT_EQ(row[0], 0x80EF103Fu);
    EXPECT_EQ(row[1], 0x000000F0u);
    EXPECT_EQ(row[2], 0xFF007FF0u);
    // From another row: the destination keeps its own mask byte.
    const uint32_t from[] = {0x11000000u};
    uint32_t into[] = {0x22ABCDEFu};
    Im::transfer_pixels(t, from, into, 1);
    EXPECT_EQ(into[0], 0x22FF000Fu);
    // The mask byte alone through the alpha table.
    uint32_t masked[] = {0x10ABCDEFu};
    Im::transfer_mask(t, masked, masked, 1);
    EXPECT_EQ(masked[0], 0x11ABCDEFu);
    t.set_unity();
    EXPECT_TRUE(t.is_unity());
    Im::transfer_pixels(t, row, row, 0);
    EXPECT_EQ(row[0], 0x80EF103Fu) << "a count of 0 changes nothing";
}

TEST(EqualizeTable, TheCurveItsEndsAndItsDegenerateForms) {
    struct Case {
        const char* what;
        float black, white, gamma;
        std::array<std::pair<int, int>, 5> entries; // level -> output
    } cases[] = {
        {"defaults: m = 127, e about 0.9944", 0.0f, 1.0f, 0.5f, {{{0, 0}, {64, 65}, {127, 128}, {200, 200}, {255, 255}}}},
        // Black 51, white 204: the middle level 127 goes to 128.
        {"a stretch", 0.2f, 0.8f, 0.5f, {{{0, 0}, {51, 0}, {127, 128}, {204, 255}, {255, 255}}}},
        // White one level above black: a straight step, no curve.
        {"white just above black", 100.0f / 255, 101.0f / 255, 0.5f,
         {{{0, 0}, {100, 0}, {101, 255}, {102, 255}, {255, 255}}}},
        {"white at black: a threshold at it", 0.5f, 0.5f, 0.5f, {{{0, 0}, {126, 0}, {127, 0}, {128, 255}, {255, 255}}}},
        // Black above white: below white 0, from white up 255.
        {"black above white", 0.8f, 0.4f, 0.5f, {{{0, 0}, {101, 0}, {102, 255}, {204, 255}, {255, 255}}}},
        // Gamma 0 and 1 keep the middle level one inside black and white.
        {"gamma 0", 0.0f, 1.0f, 0.0f, {{{0, 0}, {1, 128}, {2, 139}, {254, 255}, {255, 255}}}},
        {"gamma 1", 0.0f, 1.0f, 1.0f, {{{0, 0}, {1, 0}, {253, 64}, {254, 128}, {255, 255}}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto t = Im::equalize_table(k.black, k.white, k.gamma);
        for (const auto& [level, out] : k.entries) EXPECT_EQ(int(t[size_t(level)]), out) << "level " << level;
        for (int i = 1; i < 256; ++i) EXPECT_GE(t[size_t(i)], t[size_t(i - 1)]) << "never falls, at " << i;
    }
}

TEST(EqualizeTable, AutomaticPointsFromTheHistogram) {
    std::array<uint64_t, 256> counts{};
    Im::EqualizePoints p = Im::equalize_automatic_points(counts);
    EXPECT_EQ(p.black, 0.0f) << "an empty area keeps the full range";
    EXPECT_EQ(p.white, 1.0f);
    // A tall bin at 40, a short one at 30 (0.05 of it) and a tall one at 200:
    // the running sum first reaches 0.1 at 40 going up and at 200 going down.
    counts[30] = 5;
    counts[40] = 100;
    counts[200] = 100;
    p = Im::equalize_automatic_points(counts);
    EXPECT_FLOAT_EQ(p.black, 40.0f / 255.0f);
    EXPECT_FLOAT_EQ(p.white, 200.0f / 255.0f);
    // The first bin alone reaching 0.1 gives black 0; the last, white 1.
    counts[0] = 100;
    counts[255] = 10;
    p = Im::equalize_automatic_points(counts);
    EXPECT_EQ(p.black, 0.0f);
    EXPECT_EQ(p.white, 1.0f);
    // One level only: black and white meet there.
    counts = {};
    counts[90] = 7;
    p = Im::equalize_automatic_points(counts);
    EXPECT_FLOAT_EQ(p.black, 90.0f / 255.0f);
    EXPECT_FLOAT_EQ(p.white, 90.0f / 255.0f);
}

} // namespace
} // namespace transfer_tables_test
