// The distortion engine: the perspective spacing, the mapping of points, the
// weight table, exact pure moves, transparent neighbourhoods, and the same
// pixels at any thread count; a preview or commit without its row buffers
// renders nothing and says so.
#include "transform_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "picture/media_neighbour.h"
#include "rip/tile_store_probe.h"
#include "platform/core/registered.h"
#include "support/held_tiles.h"
#include "transform/distortion_engine.h"
#include "transform/distortion_sampling.h"
#include "utility/simd_level.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace distortion_engine_test {

namespace T = Zantiq::Orvella::Transform;
using T::CHandles;
using T::CPreview;
using T::DistortResult;

TEST(DistortionEngine, PerspectiveSpacingOfAParameter) {
    EXPECT_NEAR(T::PerspectifyNormalizedCoordinate(100, 50, 0.5), 2.0 / 3.0, 1e-12);
    EXPECT_EQ(T::PerspectifyNormalizedCoordinate(80, 80, 0.3), 0.3);
    EXPECT_EQ(T::PerspectifyNormalizedCoordinate(100, 50, 1.2), 1.2) << "outside [0, 1] unchanged";
    EXPECT_EQ(T::PerspectifyNormalizedCoordinate(100, 50, -0.1), -0.1);
    EXPECT_EQ(T::PerspectifyNormalizedCoordinate(100, 50, 0), 0);
    EXPECT_EQ(T::PerspectifyNormalizedCoordinate(100, 50, 1), 1);
}

TEST(DistortionEngine, PointsOnTheStartFrameStayAndAShortTopCompressesTheFarRows) {
    CHandles h;
    h.Init(Rect{0, 0, 90, 200});
    for (auto [x, y] : {std::pair{0, 0}, {37, 81}, {200, 90}}) {
        const T::CDoublePoint p = T::DistortPoint(h, x, y);
        EXPECT_NEAR(p.x, x, 1e-9);
        EXPECT_NEAR(p.y, y, 1e-9);
    }
    // Top edge half as long as the bottom: the middle row lands a third of
    // the way down.
    h.corners[0] = {50, 0};
    h.corners[1] = {150, 0};
    const T::CDoublePoint mid = T::DistortPoint(h, 100, 45);
    EXPECT_NEAR(mid.y, 30, 1e-9);
    EXPECT_NEAR(mid.x, 100, 1e-9);

    CHandles empty;
    empty.Init(Rect{10, 10, 10, 40});
    const T::CDoublePoint same = T::DistortPoint(empty, 3, 4);
    EXPECT_EQ(same.x, 3);
    EXPECT_EQ(same.y, 4);
}

TEST(DistortionEngine, TheWeightTableHoldsTheBilinearWeightsOfEachSubCell) {
    T::CDistortSettings s;
    T::DistortInitAATable(s);
    const int32_t first[4] = {961, 31, 31, 1}, last[4] = {1, 31, 31, 961};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(s.aaTable[0][k], first[k]);
        EXPECT_EQ(s.aaTable[255][k], last[k]);
    }
    for (const auto& w : s.aaTable) EXPECT_EQ(w[0] + w[1] + w[2] + w[3], 1024);
}

// A halving's row drawn straight from two source rows: every pixel the
// words of its two columns weighted down and across, the eight-at-a-time
// steps and the lone pixels after them alike; a column past the row's end
// repeats its last, and a clear word read anywhere, by a lone pixel too,
// sends the row to the weighted columns (false). The source rows are
// followed in memory by clear words, which no pixel may read.
TEST(DistortionEngine, AHalvingsRowWeighsEachPixelsColumnsAndSendsClearWordsToTheWeightedForm) {
    namespace D = T::Distortion;
    namespace simd = Zantiq::Orvella::Utility::simd;
    constexpr int kWidth = 20, kSub = 5, kSubColumn = 3;
    constexpr uint32_t kClear = 0xFF00FF00u; // alpha 255: clear
    const struct {
        const char* label;
        int firstColumn; // of pixel 0; each next pixel two columns on
        std::vector<std::pair<int, int>> runs;
        int clearAt; // a source column made clear, or -1
        bool straight;
    } cases[] = {
        {"eight then two lone pixels", 0, {{0, 10}}, -1, true},
        {"the last pixel starting at the last column", 1, {{0, 10}}, -1, true},
        {"a lone pixel at the last column alone", 1, {{9, 10}}, -1, true},
        {"a clear word under the eight", 0, {{0, 10}}, 3, false},
        {"a clear word under a lone pixel", 0, {{0, 10}}, 17, false},
        {"a clear word under a lone pixel of a run of one", 0, {{9, 10}}, 19, false},
        {"a clear word no pixel reads", 0, {{0, 8}}, 17, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<uint32_t> upperRow(kWidth + 8, kClear), lowerRow(kWidth + 8, kClear);
        for (int x = 0; x < kWidth; ++x) {
            upperRow[size_t(x)] = 0x10203040u + uint32_t(x) * 0x00050301u;
            lowerRow[size_t(x)] = 0x20100804u + uint32_t(x) * 0x00020507u;
        }
        if (c.clearAt >= 0) upperRow[size_t(c.clearAt)] = kClear;
        const uint32_t* upper[1] = {upperRow.data()};
        const uint32_t* lower[1] = {lowerRow.data()};
        std::vector<int32_t> plan(10);
        for (int q = 0; q < 10; ++q)
            plan[size_t(q)] = (c.firstColumn + 2 * q) << 5 | kSubColumn;
        for (const bool wide : {false, true}) {
            if (wide && int(simd::detected_level()) < int(simd::Level::avx2)) continue;
            SCOPED_TRACE(wide ? "AVX2" : "SSE2");
            std::vector<uint32_t> out(10, 0);
            uint32_t tops = 0;
            bool straight = false;
#if ORVELLA_HAVE_AVX2_FORM
            __m128i across[16];
            for (int i = 0; i < 16; ++i)
                across[i] = _mm_set1_epi32(int(uint32_t(2 * i + 1) << 16 | uint32_t(31 - 2 * i)));
            if (wide)
                straight = D::halvedRowWide(kWidth, upper, lower, nullptr, 0, plan.data(), c.runs,
                                            kSub, across, out.data(), tops);
#endif
            if (!wide)
                straight = D::halvedRow(kWidth, upper, lower, nullptr, 0, plan.data(), c.runs, kSub,
                                        out.data(), tops);
            EXPECT_EQ(straight, c.straight);
            if (!straight) continue;
            for (const auto& [first, end] : c.runs)
                for (int q = first; q < end; ++q) {
                    const int x = c.firstColumn + 2 * q, next = std::min(x + 1, kWidth - 1);
                    uint32_t expected = 0;
                    for (int ch = 0; ch < 4; ++ch) {
                        const auto byte = [&](const std::vector<uint32_t>& row, int at) {
                            return int(row[size_t(at)] >> (8 * ch) & 0xFF);
                        };
                        const int down0 = (31 - 2 * kSub) * byte(upperRow, x) +
                                          (2 * kSub + 1) * byte(lowerRow, x);
                        const int down1 = (31 - 2 * kSub) * byte(upperRow, next) +
                                          (2 * kSub + 1) * byte(lowerRow, next);
                        const int v =
                            ((31 - 2 * kSubColumn) * down0 + (2 * kSubColumn + 1) * down1) >> 10;
                        expected |= uint32_t(std::min(v, 255)) << (8 * ch);
                    }
                    EXPECT_EQ(out[size_t(q)], expected) << "pixel " << q;
                }
        }
    }
}

TEST(DistortionEngine, OverBlendsTheTopWordOverTheOther) {
    // A transparent word over an opaque one shows the opaque one.
    uint32_t d = 0xFF123456u;
    T::AlphaBlend(&d, 0x00ABCDEFu);
    EXPECT_EQ(d >> 24, 0u);
    EXPECT_NEAR(double((d >> 16) & 0xFF), 0xAB, 1);
    EXPECT_NEAR(double(d & 0xFF), 0xEF, 1);
    // An opaque word hides what is under it.
    uint32_t opaque = 0x00102030u;
    T::AlphaBlend(&opaque, 0x00FFFFFFu);
    EXPECT_EQ(opaque >> 24, 0u);
    EXPECT_NEAR(double((opaque >> 8) & 0xFF), 0x20, 1);
    // Half over white paper: half way.
    uint32_t half = 0x80000000u;
    T::AlphaBlend(&half, 0x00FFFFFFu);
    EXPECT_EQ(half >> 24, 0u);
    EXPECT_NEAR(double(half & 0xFF), 127, 2);
}

// Laying a run over the words under it changes exactly the words WordOver
// changes, wherever in a long run of staying words (opaque ones, clear ones
// over clear) the one that blends lies: in a block of sixteen, at its edges,
// in the last few words, over given words and over clear ones.
TEST(DistortionEngine, LayingARunOverChangesEachWordAsWordOverDoes) {
    const int count = 53;
    const uint32_t blending[] = {0x80102030u, 0xFF000000u, 0x01FFFFFFu};
    for (bool withUnder : {false, true}) {
        for (uint32_t odd : blending) {
            for (int at : {0, 3, 15, 16, 31, 47, 48, 49, 52}) {
                SCOPED_TRACE(testing::Message() << (withUnder ? "over words" : "over clear") << ", word " << at << " "
                                                << std::hex << odd);
                std::vector<uint32_t> words(count), under(count);
                for (int i = 0; i < count; ++i) {
                    // Staying words: opaque, or clear over the same clear word.
                    words[size_t(i)] = i % 5 == 0 ? T::kClearUnder : 0x00000000u + uint32_t(i * 0x010203);
                    under[size_t(i)] = i % 5 == 0 ? T::kClearUnder : 0x00FFFFFFu - uint32_t(i);
                }
                words[size_t(at)] = odd;
                if (withUnder && odd == T::kClearUnder) under[size_t(at)] = 0x00336699u;
                std::vector<uint32_t> expected(count);
                for (int i = 0; i < count; ++i)
                    expected[size_t(i)] = T::WordOver(words[size_t(i)], withUnder ? under[size_t(i)] : T::kClearUnder);
                T::OverInPlace(words.data(), withUnder ? under.data() : nullptr, count);
                EXPECT_EQ(words, expected);
            }
        }
    }
}

class EngineTest : public transform_test::TransformTest {};

TEST_F(EngineTest, APureMoveCopiesEveryWordExactlyIncludingRowAndColumnZero) {
    Picture::layer* l = PatternedLayer(40, 60);
    CHandles h;
    const Rect r{0, 0, 40, 60};
    h.Init(r);
    CPreview p(h);
    ASSERT_TRUE(p.Init(r, nullptr, Picture::canvas::GetCanvasMainBuffer(), l, true, 2));
    for (auto& c : h.corners) {
        c.x += 5;
        c.y += 3;
    }
    Picture::layer* d = Destination(50, 70);
    ASSERT_EQ(T::ApplyDistort(p, h, Picture::canvas::GetCanvasMainBuffer(), d, 0, 0, 1, false), DistortResult::done);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(PixelAt(d, x + 5, y + 3), Pattern(x, y)) << x << "," << y;
    EXPECT_EQ(PixelAt(d, 4, 10), 0xFF000000u) << "outside the frame stays clear";
    EXPECT_EQ(PixelAt(d, 10, 2), 0xFF000000u);

    // Moved to the origin of the destination, row and column 0 are filled.
    Picture::layer* d0 = Destination(40, 60);
    ASSERT_EQ(T::ApplyDistort(p, h, Picture::canvas::GetCanvasMainBuffer(), d0, -5, -3, 1, false), DistortResult::done);
    EXPECT_EQ(PixelAt(d0, 0, 0), Pattern(0, 0));
    EXPECT_EQ(PixelAt(d0, 59, 0), Pattern(59, 0));
    EXPECT_EQ(PixelAt(d0, 0, 39), Pattern(0, 39));
}

// A move or a mirror by whole pixels of a layer larger than several tiles
// puts every word where it goes, into tiles it covers whole and tiles it
// covers in part, and leaves the rest clear, also where the pool's tiles held
// other pixels before.
TEST_F(EngineTest, AMoveOrMirrorAcrossManyTilesPutsEveryWordWhereItGoes) {
    const int W = 530, H = 490, dx = 37, dy = 21, DW = 600, DH = 560;
    Picture::layer* l = PatternedLayer(H, W);
    struct Case {
        const char* name;
        bool acrossFlipped, downFlipped;
    };
    const Case cases[] = {{"moved", false, false}, {"mirrored", true, false}, {"upside down", false, true},
                          {"turned half way round", true, true}};
    for (const Case& frame : cases) {
        SCOPED_TRACE(frame.name);
        // Tiles in the pool that held other pixels.
        Picture::layer* used = Destination(DH, DW);
        std::vector<uint32_t> other(size_t(DW), 0x00ABCDEFu);
        for (int y = 0; y < DH; ++y) ASSERT_TRUE(tile_store::put_row(used->pixel_db.get(), y, 0, DW, other.data()));
        tile_store::clear_to_fill(used->pixel_db.get());
        CHandles h;
        const Rect r{0, 0, int16_t(H), int16_t(W)};
        h.Init(r);
        CPreview p(h);
        ASSERT_TRUE(p.Init(r, nullptr, Picture::canvas::GetCanvasMainBuffer(), l, true, 1));
        const double left = dx, right = dx + W, top = dy, bottom = dy + H;
        const double xs[2] = {frame.acrossFlipped ? right : left, frame.acrossFlipped ? left : right};
        const double ys[2] = {frame.downFlipped ? bottom : top, frame.downFlipped ? top : bottom};
        h.corners[0] = {xs[0], ys[0]};
        h.corners[1] = {xs[1], ys[0]};
        h.corners[2] = {xs[1], ys[1]};
        h.corners[3] = {xs[0], ys[1]};
        Picture::layer* d = Destination(DH, DW);
        ASSERT_EQ(T::ApplyDistort(p, h, nullptr, d, 0, 0, 1, false), DistortResult::done);
        std::vector<uint32_t> expected(size_t(DW) * size_t(DH), 0xFF000000u);
        for (int v = 0; v < H; ++v)
            for (int u = 0; u < W; ++u) {
                const int x = dx + (frame.acrossFlipped ? W - 1 - u : u), y = dy + (frame.downFlipped ? H - 1 - v : v);
                expected[size_t(y) * size_t(DW) + size_t(x)] = Pattern(u, v);
            }
        const std::vector<uint32_t> words = Plane(d);
        size_t wrong = 0, first = 0;
        for (size_t i = 0; i < words.size(); ++i)
            if (words[i] != expected[i] && wrong++ == 0) first = i;
        EXPECT_EQ(wrong, 0u) << "the first at " << first % DW << ", " << first / DW;
    }
}

// A move or mirror that reaches past the destination's edges writes the part
// inside them, and where it goes over clear words (the part the commit names)
// writes each word as it would lie over clear: partly transparent words and
// clear ones with colour change there, opaque ones and the words elsewhere
// stay exactly as they are, in rows wholly opaque and rows that are not.
TEST_F(EngineTest, AMoveOrMirrorPastTheEdgesLaysItsWordsOverClearWhereTheCommitSays) {
    const int W = 300, H = 260, DW = 420, DH = 380;
    const auto word = [](int x, int y) {
        const uint32_t colour = Pattern(x, y);
        if (y % 3 == 0) return colour; // an opaque row
        switch ((x + y) % 5) {
        case 0: return colour | 0x80000000u; // half transparent
        case 1: return colour | 0xFF000000u; // clear, with colour
        case 2: return colour | 0x01000000u;
        default: return colour;
        }
    };
    Picture::canvas* c = Document(H, W);
    Picture::layer* l = Layer(c);
    std::vector<uint32_t> row(static_cast<size_t>(W));
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) row[size_t(x)] = word(x, y);
        ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, W, row.data()));
    }
    struct Case {
        const char* name;
        int dx, dy;
        bool acrossFlipped, downFlipped;
        T::ClearUnder over;
    };
    const Case cases[] = {
        {"moved past the top left, none over clear", -45, -250 + 7, false, false, {}},
        {"moved past the bottom right, all over clear", 200, 170, false, false, {0, 0, DH, DW}},
        {"mirrored past the left, part over clear", -100, 30, true, false, {50, 20, 200, 150}},
        {"upside down past the right and bottom", 250, 300, false, true, {0, 260, DH, DW}},
        {"turned half way round, part over clear", 61, 43, true, true, {100, 0, 300, 241}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CHandles h;
        const Rect r{0, 0, int16_t(H), int16_t(W)};
        h.Init(r);
        CPreview p(h);
        ASSERT_TRUE(p.Init(r, nullptr, c, l, true, 1));
        const double left = k.dx, right = k.dx + W, top = k.dy, bottom = k.dy + H;
        const double xs[2] = {k.acrossFlipped ? right : left, k.acrossFlipped ? left : right};
        const double ys[2] = {k.downFlipped ? bottom : top, k.downFlipped ? top : bottom};
        h.corners[0] = {xs[0], ys[0]};
        h.corners[1] = {xs[1], ys[0]};
        h.corners[2] = {xs[1], ys[1]};
        h.corners[3] = {xs[0], ys[1]};
        Picture::layer* d = Destination(DH, DW);
        ASSERT_EQ(T::ApplyDistort(p, h, nullptr, d, 0, 0, 1, false, T::DistortOrder::targetPixels, k.over),
                  DistortResult::done);
        std::vector<uint32_t> expected(size_t(DW) * size_t(DH), 0xFF000000u);
        for (int v = 0; v < H; ++v)
            for (int u = 0; u < W; ++u) {
                const int x = k.dx + (k.acrossFlipped ? W - 1 - u : u), y = k.dy + (k.downFlipped ? H - 1 - v : v);
                if (x < 0 || y < 0 || x >= DW || y >= DH) continue;
                const bool overClear = y >= k.over.top && y < k.over.bottom && x >= k.over.left && x < k.over.right;
                expected[size_t(y) * size_t(DW) + size_t(x)] = overClear ? T::WordOver(word(u, v), T::kClearUnder) : word(u, v);
            }
        const std::vector<uint32_t> words = Plane(d);
        size_t wrong = 0, first = 0;
        for (size_t i = 0; i < words.size(); ++i)
            if (words[i] != expected[i] && wrong++ == 0) first = i;
        EXPECT_EQ(wrong, 0u) << "the first at " << first % DW << ", " << first / DW << ": " << std::hex << words[first]
                             << " for " << expected[first];
    }
}

TEST_F(EngineTest, ACommitOverFullyTransparentNeighboursWritesAClearWordWithNoColour) {
    Picture::canvas* c = Document(30, 30);
    Picture::layer* l = Layer(c, 0xFF00FF00u); // transparent, green underneath
    CHandles h;
    const Rect r{0, 0, 30, 30};
    h.Init(r);
    CPreview p(h);
    ASSERT_TRUE(p.Init(r, nullptr, c, l, true, 1));
    p.moveOnly = false;
    h.corners[1].x = 40;
    h.corners[2].x = 40;
    Picture::layer* d = Destination(40, 50);
    std::vector<uint32_t> fill(50, 0x11223344u);
    for (int y = 0; y < 40; ++y) ASSERT_TRUE(tile_store::put_row(d->pixel_db.get(), y, 0, 50, fill.data()));
    ASSERT_EQ(T::ApplyDistort(p, h, c, d, 0, 0, 1, false), DistortResult::done);
    EXPECT_EQ(PixelAt(d, 10, 10), 0xFF000000u);
    EXPECT_EQ(PixelAt(d, 0, 0), 0xFF000000u);
    EXPECT_EQ(PixelAt(d, 45, 10), 0x11223344u) << "beyond the frame nothing is written";
}

// A frame that flips or turns the rectangle by quarter turns onto whole
// pixels commits the rectangle's pixels exactly where the turn puts them,
// antialiased or not, as the Flip and Rotate commands place them.
TEST_F(EngineTest, AFlipOrQuarterTurnCommitsEveryPixelExactlyWhereTheTurnPutsIt) {
    Picture::layer* l = PatternedLayer(40, 60);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    const int L = 5, T = 3, W = 30, H = 20, R = L + W, B = T + H;
    const Rect r{int16_t(T), int16_t(L), int16_t(B), int16_t(R)};
    // Where source pixel (u, v) of the rectangle lands; the turned frames
    // have their top-left corner at (X0, Y0).
    const int X0 = 41, Y0 = 7;
    struct Case {
        const char* name;
        double corners[4][2];
        int (*x)(int u, int v);
        int (*y)(int u, int v);
    };
    const Case cases[] = {
        {"flipped across", {{R, T}, {L, T}, {L, B}, {R, B}}, [](int u, int) { return R - 1 - u; },
         [](int, int v) { return T + v; }},
        {"flipped upside down", {{L, B}, {R, B}, {R, T}, {L, T}}, [](int u, int) { return L + u; },
         [](int, int v) { return B - 1 - v; }},
        {"half a turn", {{R, B}, {L, B}, {L, T}, {R, T}}, [](int u, int) { return R - 1 - u; },
         [](int, int v) { return B - 1 - v; }},
        {"half a turn and moved", {{R + 7, B + 2}, {L + 7, B + 2}, {L + 7, T + 2}, {R + 7, T + 2}},
         [](int u, int) { return R + 6 - u; }, [](int, int v) { return B + 1 - v; }},
        {"a quarter turn right", {{X0 + H, Y0}, {X0 + H, Y0 + W}, {X0, Y0 + W}, {X0, Y0}},
         [](int, int v) { return X0 + H - 1 - v; }, [](int u, int) { return Y0 + u; }},
        {"a quarter turn left", {{X0, Y0 + W}, {X0, Y0}, {X0 + H, Y0}, {X0 + H, Y0 + W}},
         [](int, int v) { return X0 + v; }, [](int u, int) { return Y0 + W - 1 - u; }},
        {"turned and flipped", {{X0, Y0}, {X0, Y0 + W}, {X0 + H, Y0 + W}, {X0 + H, Y0}},
         [](int, int v) { return X0 + v; }, [](int u, int) { return Y0 + u; }},
    };
    for (const Case& k : cases) {
        for (bool moveOnly : {false, true}) {
            SCOPED_TRACE(testing::Message() << k.name << (moveOnly ? ", moving only" : ""));
            CHandles h;
            h.Init(r);
            CPreview p(h);
            ASSERT_TRUE(p.Init(r, nullptr, c, l, true, 2));
            p.moveOnly = moveOnly;
            for (int i = 0; i < 4; ++i) h.corners[i] = {k.corners[i][0], k.corners[i][1]};
            Picture::layer* d = Destination(90, 100);
            ASSERT_EQ(T::ApplyDistort(p, h, c, d, 0, 0, 1, false), DistortResult::done);
            std::vector<uint32_t> expected(size_t(90) * 100, 0xFF000000u);
            for (int v = 0; v < H; ++v)
                for (int u = 0; u < W; ++u) expected[size_t(k.y(u, v)) * 100 + size_t(k.x(u, v))] = Pattern(L + u, T + v);
            const std::vector<uint32_t> got = Plane(d);
            size_t wrong = 0, first = 0;
            for (size_t i = 0; i < got.size(); ++i)
                if (got[i] != expected[i] && wrong++ == 0) first = i;
            EXPECT_EQ(wrong, 0u) << "the first at " << first % 100 << ", " << first / 100;
        }
    }
}

// Antialiased commits of a 4 x 2 pattern onto frames three times its size:
// enlarged, enlarged past the destination's right edge, and turned a
// quarter right. The expected words were computed once by a separate
// program written from the resampling rule, not from the engine: the grid
// lines cut the frame into one cell per source pixel; a cell covers the
// pixels of the box of its truncated corners that lie between (or on) its
// lines, less the box's largest column when its right line is the frame's
// and its largest row when its lower line is; the later cell of a row, and
// the lower of two bands, decides a pixel both reach. A pixel at sub-cell i
// across and j down (trunc(16 k1 / (k1 - k2)) from its distances k1 and k2
// to the cell's left and right lines, held to 0 .. 15; j likewise) takes the
// weights (31 - 2i)(31 - 2j), (2i + 1)(31 - 2j), (31 - 2i)(2j + 1),
// (2i + 1)(2j + 1) of the cell's pixel, its right, lower and lower-right
// neighbours (the last column and row standing in for the missing ones):
// the colour is the weighted mean of the neighbours that are not clear, the
// top byte that of all four, each truncated. By hand, for (3, 1) of the
// enlarged frame (cell (0, 0), i = 5, j = 0): weights 651, 341, 21, 11 over
// red, green, black and white give red 662 * 255 / 1024 = 164, green
// 352 * 255 / 1024 = 87 and blue 11 * 255 / 1024 = 2: 0x00A45702. The three
// columns on the enlarged frame's right edge see only the last column.
const uint32_t kEnlarged[8 * 16] = {
    0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
    0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
    0xFF000000u, 0xFF000000u, 0x00EF0700u, 0x00A45702u, 0x005AA705u, 0x0307F70Fu, 0x2A06A85Bu, 0x51055AA7u,
    0x7F0404FAu, 0xA60404F8u, 0xCC0507F2u, 0xF7204060u, 0xF7204060u, 0xF7204060u, 0xFF000000u, 0xFF000000u,
    0xFF000000u, 0xFF000000u, 0x00A40702u, 0x008B571Eu, 0x0073A739u, 0x0256F85Bu, 0x1C48B682u, 0x373B74A8u,
    0x562B2CD2u, 0x702A2FC1u, 0x8A2733A5u, 0xA7204060u, 0xA7204060u, 0xA7204060u, 0xFF000000u, 0xFF000000u,
    0xFF000000u, 0xFF000000u, 0x005A0705u, 0x00735739u, 0x008BA76Du, 0x01A4F9A7u, 0x0F8AC4A8u, 0x1C708EAAu,
    0x2D5253AAu, 0x3B464E98u, 0x48374881u, 0x57204060u, 0x57204060u, 0x57204060u, 0xFF000000u, 0xFF000000u,
    0xFF000000u, 0xFF000000u, 0x00070707u, 0x00575757u, 0x00A7A7A7u, 0x00FBFBFBu, 0x00D3D3D3u, 0x00ABABABu,
    0x007D7E7Fu, 0x005F6A75u, 0x0041566Bu, 0x00204060u, 0x00204060u, 0x00204060u, 0xFF000000u, 0xFF000000u,
    0xFF000000u, 0xFF000000u, 0x00070707u, 0x00575757u, 0x00A7A7A7u, 0x00FBFBFBu, 0x00D3D3D3u, 0x00ABABABu,
    0x007D7E7Fu, 0x005F6A75u, 0x0041566Bu, 0x00204060u, 0x00204060u, 0x00204060u, 0xFF000000u, 0xFF000000u,
    0xFF000000u, 0xFF000000u, 0x00070707u, 0x00575757u, 0x00A7A7A7u, 0x00FBFBFBu, 0x00D3D3D3u, 0x00ABABABu,
    0x007D7E7Fu, 0x005F6A75u, 0x0041566Bu, 0x00204060u, 0x00204060u, 0x00204060u, 0xFF000000u, 0xFF000000u,
    0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
    0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u
};
const uint32_t kPastTheEdge[8 * 13] = {
    0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
    0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
    0xFF000000u, 0xFF000000u, 0xFF000000u, 0x00EF0700u, 0x00A45702u, 0x005AA705u, 0x0307F70Fu, 0x2A06A85Bu,
    0x51055AA7u, 0x7F0404FAu, 0xA60404F8u, 0xCC0507F2u, 0xF7204060u,
    0xFF000000u, 0xFF000000u, 0xFF000000u, 0x00A40702u, 0x008B571Eu, 0x0073A739u, 0x0256F85Bu, 0x1C48B682u,
    0x373B74A8u, 0x562B2CD2u, 0x702A2FC1u, 0x8A2733A5u, 0xA7204060u,
    0xFF000000u, 0xFF000000u, 0xFF000000u, 0x005A0705u, 0x00735739u, 0x008BA76Du, 0x01A4F9A7u, 0x0F8AC4A8u,
    0x1C708EAAu, 0x2D5253AAu, 0x3B464E98u, 0x48374881u, 0x57204060u,
    0xFF000000u, 0xFF000000u, 0xFF000000u, 0x00070707u, 0x00575757u, 0x00A7A7A7u, 0x00FBFBFBu, 0x00D3D3D3u,
    0x00ABABABu, 0x007D7E7Fu, 0x005F6A75u, 0x0041566Bu, 0x00204060u,
    0xFF000000u, 0xFF000000u, 0xFF000000u, 0x00070707u, 0x00575757u, 0x00A7A7A7u, 0x00FBFBFBu, 0x00D3D3D3u,
    0x00ABABABu, 0x007D7E7Fu, 0x005F6A75u, 0x0041566Bu, 0x00204060u,
    0xFF000000u, 0xFF000000u, 0xFF000000u, 0x00070707u, 0x00575757u, 0x00A7A7A7u, 0x00FBFBFBu, 0x00D3D3D3u,
    0x00ABABABu, 0x007D7E7Fu, 0x005F6A75u, 0x0041566Bu, 0x00204060u,
    0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
    0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u
};
const uint32_t kTurned[15 * 9] = {
    0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
    0xFF000000u,
    0xFF000000u, 0x00070707u, 0x00070707u, 0x00070707u, 0x00070707u, 0x005A0705u, 0x00A40702u, 0x00EF0700u,
    0xFF000000u,
    0xFF000000u, 0x00575757u, 0x00575757u, 0x00575757u, 0x00575757u, 0x00735739u, 0x008B571Eu, 0x00A45702u,
    0xFF000000u,
    0xFF000000u, 0x00A7A7A7u, 0x00A7A7A7u, 0x00A7A7A7u, 0x00A7A7A7u, 0x008BA76Du, 0x0073A739u, 0x005AA705u,
    0xFF000000u,
    0xFF000000u, 0x00FBFBFBu, 0x00FBFBFBu, 0x00FBFBFBu, 0x00FBFBFBu, 0x01A4F9A7u, 0x0256F85Bu, 0x0307F70Fu,
    0xFF000000u,
    0xFF000000u, 0x00D3D3D3u, 0x00D3D3D3u, 0x00D3D3D3u, 0x00D3D3D3u, 0x0F8AC4A8u, 0x1C48B682u, 0x2A06A85Bu,
    0xFF000000u,
    0xFF000000u, 0x00ABABABu, 0x00ABABABu, 0x00ABABABu, 0x00ABABABu, 0x1C708EAAu, 0x373B74A8u, 0x51055AA7u,
    0xFF000000u,
    0xFF000000u, 0x007D7E7Fu, 0x007D7E7Fu, 0x007D7E7Fu, 0x007D7E7Fu, 0x2D5253AAu, 0x562B2CD2u, 0x7F0404FAu,
    0xFF000000u,
    0xFF000000u, 0x005F6A75u, 0x005F6A75u, 0x005F6A75u, 0x005F6A75u, 0x3B464E98u, 0x702A2FC1u, 0xA60404F8u,
    0xFF000000u,
    0xFF000000u, 0x0041566Bu, 0x0041566Bu, 0x0041566Bu, 0x0041566Bu, 0x48374881u, 0x8A2733A5u, 0xCC0507F2u,
    0xFF000000u,
    0xFF000000u, 0x00204060u, 0x00204060u, 0x00204060u, 0x07204060u, 0x57204060u, 0xA7204060u, 0xF31121AEu,
    0xFF000000u,
    0xFF000000u, 0x00204060u, 0x00204060u, 0x00204060u, 0x07204060u, 0x57204060u, 0xA7204060u, 0xFF000000u,
    0xFF000000u,
    0xFF000000u, 0x00204060u, 0x00204060u, 0x00204060u, 0x07204060u, 0x57204060u, 0xA7204060u, 0xFF000000u,
    0xFF000000u,
    0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0x07204060u, 0x57204060u, 0xA7204060u, 0xFF000000u,
    0xFF000000u,
    0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
    0xFF000000u
};


TEST_F(EngineTest, AnEnlargedOrTurnedCommitResamplesEachWordFromItsFourNeighbours) {
    const uint32_t source[2][4] = {{0x00FF0000u, 0x0000FF00u, 0x800000FFu, 0xFF123456u},
                                   {0x00000000u, 0x00FFFFFFu, 0x00808080u, 0x00204060u}};
    Picture::canvas* c = Document(2, 4);
    Picture::layer* l = Layer(c);
    for (int y = 0; y < 2; ++y) ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, 4, source[y]));
    struct Case {
        const char* name;
        double corners[4][2];
        int width, height; // the destination's size
        const uint32_t* expected;
    } cases[] = {
        {"enlarged", {{2, 1}, {14, 1}, {14, 7}, {2, 7}}, 16, 8, kEnlarged},
        {"past the destination's right edge", {{3, 1}, {15, 1}, {15, 7}, {3, 7}}, 13, 8, kPastTheEdge},
        {"turned", {{7, 1}, {7, 13}, {1, 13}, {1, 1}}, 9, 15, kTurned},
    };
    for (const Case& k : cases) {
        for (unsigned threads : {2u, 3u}) {
            SCOPED_TRACE(testing::Message() << k.name << ", " << threads << " threads");
            CHandles h;
            const Rect r{0, 0, 2, 4};
            h.Init(r);
            CPreview p(h);
            ASSERT_TRUE(p.Init(r, nullptr, c, l, true, threads));
            p.moveOnly = false;
            for (int i = 0; i < 4; ++i) h.corners[i] = {k.corners[i][0], k.corners[i][1]};
            Picture::layer* d = Destination(k.height, k.width);
            ASSERT_EQ(T::ApplyDistort(p, h, c, d, 0, 0, 1, false), DistortResult::done);
            const std::vector<uint32_t> got = Plane(d);
            for (int y = 0; y < k.height; ++y)
                for (int x = 0; x < k.width; ++x)
                    EXPECT_EQ(got[size_t(y * k.width + x)], k.expected[y * k.width + x]) << "at " << x << "," << y;
        }
    }
}

// The frames the thread-count check renders: turned and enlarged, shrunk
// (rows closer than a pixel, so neighbouring bands meet on shared pixels),
// a perspective trapezoid, a crossed frame, and mirrors.
struct Frame {
    const char* name;
    double corners[4][2];
};
const Frame kFrames[] = {
    {"turned", {{12, -4}, {70, 18}, {52, 64}, {-6, 42}}},
    {"shrunk", {{10.5, 10}, {40, 11}, {40, 30}, {10, 29.5}}},
    {"identity", {{0, 0}, {64, 0}, {64, 48}, {0, 48}}},
    {"trapezoid", {{20, 2}, {44, 2}, {70, 50}, {-5, 50}}},
    {"crossed", {{0, 0}, {64, 48}, {64, 0}, {0, 48}}},
    // Cells that run from right to left, or upwards.
    {"mirrored", {{64, 0}, {0, 0}, {0, 48}, {64, 48}}},
    {"upside down", {{0, 48}, {64, 48}, {64, 0}, {0, 0}}},
};

TEST_F(EngineTest, TheSamePixelsAtAnyThreadCount) {
    Picture::layer* l = PatternedLayer(48, 64);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    const Rect r{0, 0, 48, 64};
    for (const Frame& frame : kFrames) {
        for (bool moveOnly : {false, true}) {
            std::vector<uint32_t> first;
            for (unsigned threads : {1u, 2u, 3u, 4u, 7u}) {
                CHandles h;
                h.Init(r);
                CPreview p(h);
                ASSERT_TRUE(p.Init(r, nullptr, c, l, true, threads));
                p.moveOnly = moveOnly;
                for (int i = 0; i < 4; ++i) h.corners[i] = {frame.corners[i][0], frame.corners[i][1]};
                Picture::layer* d = Destination(90, 100);
                ASSERT_EQ(T::ApplyDistort(p, h, c, d, 10, 10, 1, false), DistortResult::done);
                const std::vector<uint32_t> pixels = Plane(d);
                if (first.empty()) first = pixels;
                else EXPECT_TRUE(pixels == first) << frame.name << " moveOnly " << moveOnly << " differs at "
                                                  << threads << " threads";
            }
        }
    }
}

TEST_F(EngineTest, TheScreenPreviewIsTheSameAtAnyThreadCountToo) {
    Picture::layer* l = PatternedLayer(48, 64);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    const Rect r{0, 0, 48, 64};
    for (const Frame& frame : kFrames) {
        std::vector<uint32_t> first;
        for (unsigned threads : {1u, 3u, 5u}) {
            CHandles h;
            h.Init(r);
            CPreview p(h);
            ASSERT_TRUE(p.Init(r, nullptr, c, l, true, threads));
            p.keepSource = true;
            p.step = 2;
            for (int i = 0; i < 4; ++i) h.corners[i] = {frame.corners[i][0], frame.corners[i][1]};
            p.Draw(true, true);
            const std::vector<uint32_t> pixels = Plane(p.previewLayer);
            if (first.empty()) first = pixels;
            else EXPECT_TRUE(pixels == first) << frame.name << " differs at " << threads << " threads";
        }
    }
}

// Planes of depth for the layers of the output-order check.
struct DepthPlanes : Picture::IMediaState {
    void create_impasto_db(Picture::picture* p) override {
        (void)Picture::picture_database::new_database(p->depth_db, p, p->width, p->height, Picture::kDepthFlat, RIP::tile_data_int32, true,
                                             0, 65535);
    }
};

// Words that change sharply from pixel to pixel, some clear, some partly
// and most not transparent.
uint32_t Speckle(int x, int y, uint32_t salt) {
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ salt;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    const uint32_t kind = (h >> 28) & 7u;
    const uint32_t mask = kind == 0 ? 255u : kind == 1 ? (h >> 20) & 0xFFu : 0u;
    return mask << 24 | (h & 0x00FFFFFFu);
}

// A commit or preview of a convex frame drawn by going over the target
// pixels writes the very words, depth and moved selection of drawing it
// cell by cell: turns, scales up and down, perspectives, off the target's
// edges, moving only, at any thread count.
TEST_F(EngineTest, DrawingOverTheTargetPixelsGivesTheWordsOfDrawingCellByCell) {
    DepthPlanes planes;
    Picture::IMediaState* before = Registered<Picture::IMediaState>::set(&planes);
    const int W = 61, H = 47;
    Picture::canvas* c = Document(H, W);
    Picture::layer* l = Layer(c);
    planes.create_impasto_db(l);
    ASSERT_TRUE(l->depth_db.valid());
    std::vector<uint32_t> row(size_t(W) * 3);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            row[size_t(x)] = Speckle(x, y, 1);
            row[size_t(W + x)] = 0x00800000u + (Speckle(x, y, 2) & 0xFFFFu);
            row[size_t(2 * W + x)] = Speckle(x, y, 3) | 0x00FFFFFFu; // the selection in the top bytes
        }
        ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, W, row.data()));
        ASSERT_TRUE(tile_store::put_row(l->depth_db.get(), y, 0, W, row.data() + W));
        ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, W, row.data() + 2 * W));
    }
    const double a = 30 * 3.14159265358979323846 / 180, k = std::cos(a) * 1.3, n = std::sin(a) * 1.3;
    const auto turned = [&](double x, double y) { return std::pair{40 + k * x - n * y, 8 + n * x + k * y}; };
    struct Case {
        const char* name;
        double corners[4][2];
    };
    const Case cases[] = {
        {"turned and enlarged",
         {{turned(0, 0).first, turned(0, 0).second},
          {turned(W, 0).first, turned(W, 0).second},
          {turned(W, H).first, turned(W, H).second},
          {turned(0, H).first, turned(0, H).second}}},
        {"turned onto whole pixels", {{12, -4}, {70, 18}, {52, 64}, {-6, 42}}},
        {"halved", {{3, 5}, {3 + W / 2.0, 5}, {3 + W / 2.0, 5 + H / 2.0}, {3, 5 + H / 2.0}}},
        {"shrunk unevenly", {{10.5, 10}, {40, 11}, {40, 30}, {10, 29.5}}},
        {"enlarged 1.7 times", {{-7, -3}, {-7 + 1.7 * W, -3}, {-7 + 1.7 * W, -3 + 1.7 * H}, {-7, -3 + 1.7 * H}}},
        {"moved by a fraction", {{0.25, 0.5}, {W + 0.25, 0.5}, {W + 0.25, H + 0.5}, {0.25, H + 0.5}}},
        {"trapezoid", {{20, 2}, {44, 2}, {70, 50}, {-5, 50}}},
        {"perspective", {{9, 0}, {52, 0}, {61, 47}, {0, 47}}},
        {"leaning quadrilateral", {{3.3, 7.1}, {66.2, -2.4}, {71.9, 55.5}, {-4.6, 41.8}}},
        {"mirrored and turned", {{70, 18}, {12, -4}, {-6, 42}, {52, 64}}},
        // Upright sides and a level top: only the slanted bottom keeps the
        // frame from being axis-aligned.
        {"a level top over a slanted bottom", {{6, 4}, {50, 4}, {50, 44}, {6, 30}}},
        {"a slanted top over a level bottom", {{6, 4}, {50, 18}, {50, 44}, {6, 44}}},
    };
    const Rect r{0, 0, int16_t(H), int16_t(W)};
    for (const Case& frame : cases) {
        for (bool moveOnly : {false, true}) {
            for (unsigned threads : {1u, 3u}) {
                // With one thread, the destination has no depth and no
                // selection is carried.
                const bool carried = threads > 1;
                SCOPED_TRACE(testing::Message() << frame.name << (moveOnly ? ", moving only, " : ", ") << threads
                                                << " threads");
                std::vector<uint32_t> words[2], depths[2], selections[2], previews[2];
                for (int pass = 0; pass < 2; ++pass) {
                    const T::DistortOrder order = pass == 0 ? T::DistortOrder::sourceCells : T::DistortOrder::targetPixels;
                    CHandles h;
                    h.Init(r);
                    CPreview p(h);
                    ASSERT_TRUE(p.Init(r, nullptr, c, l, true, threads));
                    p.moveOnly = moveOnly;
                    for (int i = 0; i < 4; ++i) h.corners[i] = {frame.corners[i][0], frame.corners[i][1]};
                    Picture::layer* d = Destination(100, 110);
                    if (carried) Registered<Picture::IMediaState>::get().create_impasto_db(d);
                    Picture::layer* selection = Destination(H, W);
                    ASSERT_EQ(T::ApplyDistort(p, h, selection, d, 9, 6, 1, carried, order), DistortResult::done);
                    words[pass] = Plane(d);
                    if (carried) depths[pass] = Plane(d->depth_db.get(), d->height, d->width);
                    selections[pass] = Plane(selection);
                    // The preview in its own layer, sampled every second pixel.
                    p.step = 2;
                    p.keepSource = true;
                    ASSERT_EQ(T::ApplyDistort(p, h, nullptr, nullptr, 0, 0, 2, false, order), DistortResult::done);
                    previews[pass] = Plane(p.previewLayer);
                }
                const auto same = [](const std::vector<uint32_t>& x, const std::vector<uint32_t>& y, const char* what) {
                    size_t wrong = 0, first = 0;
                    for (size_t i = 0; i < x.size(); ++i)
                        if (x[i] != y[i] && wrong++ == 0) first = i;
                    EXPECT_EQ(wrong, 0u) << what << ", the first at word " << first;
                };
                same(words[0], words[1], "pixels");
                same(depths[0], depths[1], "depth");
                same(selections[0], selections[1], "selection");
                same(previews[0], previews[1], "preview");
                size_t drawn = 0;
                for (uint32_t w : words[1]) drawn += w != 0xFF000000u;
                EXPECT_GT(drawn, 100u);
            }
        }
    }
    Registered<Picture::IMediaState>::set(before);
}

// The preview of a frame that moves the layer onto whole pixels (as the
// transform opens, and as the move drags leave it) shows the words of drawing
// it cell by cell, with its depth: in place, moved, hanging off each edge of
// the target, at every sampling the zoom gives, over sides that are and are
// not a multiple of the step, on one thread and on three.
TEST_F(EngineTest, APreviewOfAMoveOntoWholePixelsGivesTheWordsOfDrawingCellByCell) {
    DepthPlanes planes;
    Picture::IMediaState* before = Registered<Picture::IMediaState>::set(&planes);
    const int W = 61, H = 47;
    Picture::canvas* c = Document(H, W);
    Picture::layer* l = Layer(c);
    planes.create_impasto_db(l);
    ASSERT_TRUE(l->depth_db.valid());
    std::vector<uint32_t> row(size_t(W) * 2);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            row[size_t(x)] = Speckle(x, y, 5);
            row[size_t(W + x)] = 0x00800000u + (Speckle(x, y, 6) & 0xFFFFu);
        }
        ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, W, row.data()));
        ASSERT_TRUE(tile_store::put_row(l->depth_db.get(), y, 0, W, row.data() + W));
    }
    struct Case {
        const char* name;
        int dx, dy;
    };
    const Case cases[] = {
        {"in place", 0, 0},          {"moved right and down", 5, 3}, {"off the left and top edges", -7, -5},
        {"off the right edge", 30, 2}, {"off the bottom edge", 1, 20}, {"wholly off the target", 70, 0},
    };
    for (const Case& frame : cases)
        for (int step : {1, 2, 3, 4, 7})
            for (bool moveOnly : {true, false})
                for (unsigned threads : {1u, 3u}) {
                    SCOPED_TRACE(testing::Message() << frame.name << ", every " << step << " pixels"
                                                    << (moveOnly ? ", moving only, " : ", ") << threads << " threads");
                    std::vector<uint32_t> words[2], depths[2];
                    for (int pass = 0; pass < 2; ++pass) {
                        const T::DistortOrder order =
                            pass == 0 ? T::DistortOrder::sourceCells : T::DistortOrder::targetPixels;
                        const Rect r{0, 0, int16_t(H), int16_t(W)};
                        CHandles h;
                        h.Init(r);
                        CPreview p(h);
                        ASSERT_TRUE(p.Init(r, nullptr, c, l, true, threads));
                        p.moveOnly = moveOnly;
                        p.step = uint32_t(step);
                        p.keepSource = true;
                        const double corners[4][2] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
                        for (int i = 0; i < 4; ++i)
                            h.corners[i] = {corners[i][0] + frame.dx, corners[i][1] + frame.dy};
                        ASSERT_EQ(T::ApplyDistort(p, h, nullptr, nullptr, 0, 0, step, false, order), DistortResult::done);
                        words[pass] = Plane(p.previewLayer);
                        depths[pass] = Plane(p.previewLayer->depth_db.get(), p.previewLayer->height,
                                             p.previewLayer->width);
                    }
                    for (const auto& [x, y, what] : {std::tuple{&words[0], &words[1], "pixels"},
                                                     std::tuple{&depths[0], &depths[1], "depth"}}) {
                        size_t wrong = 0, first = 0;
                        for (size_t i = 0; i < x->size(); ++i)
                            if ((*x)[i] != (*y)[i] && wrong++ == 0) first = i;
                        EXPECT_EQ(wrong, 0u) << what << ", the first at word " << first;
                    }
                    size_t drawn = 0;
                    for (uint32_t w : words[1]) drawn += w != 0xFF000000u;
                    if (frame.dx < W) EXPECT_GT(drawn, 100u);
                    else EXPECT_EQ(drawn, 0u);
                }
    Registered<Picture::IMediaState>::set(before);
}

// A commit of a frame with sides along the pixel axes (a scale, a move, a
// mirror) writes the words of drawing it cell by cell: sharp edges and clear
// neighbours, cells that shrink and grow unevenly, fractional corners, a
// frame that hangs off every side of the target, at any thread count; over
// a source with clear words on every row, and over one whose lower rows have
// none (the rows drawn without a test of each pixel's neighbours).
// Layer `l` of `c` drawn into `d` through an axis-aligned frame (its left,
// top, right and bottom) from a fresh preview over `r` on `threads` threads:
// pass 0 cell by cell over the source, pass 1 over the target's pixels.
template <class Frame>
void DrawThroughFrame(const Rect& r, Picture::canvas* c, Picture::layer* l, unsigned threads, const Frame& frame, Picture::layer* d, int pass) {
    CHandles h;
    h.Init(r);
    CPreview p(h);
    ASSERT_TRUE(p.Init(r, nullptr, c, l, true, threads));
    p.moveOnly = false;
    const double corners[4][2] = {{frame.left, frame.top}, {frame.right, frame.top},
                                  {frame.right, frame.bottom}, {frame.left, frame.bottom}};
    for (int i = 0; i < 4; ++i) h.corners[i] = {corners[i][0], corners[i][1]};
    const T::DistortOrder order = pass == 0 ? T::DistortOrder::sourceCells : T::DistortOrder::targetPixels;
    ASSERT_EQ(T::ApplyDistort(p, h, nullptr, d, 3, 4, 1, false, order), DistortResult::done);
}

TEST_F(EngineTest, AnAxisAlignedCommitGivesTheWordsOfDrawingCellByCell) {
    const int W = 37, H = 23;
    Picture::canvas* c = Document(H, W);
    Picture::layer* l = Layer(c);
    const auto fill = [&](int clearRows) {
        std::vector<uint32_t> row(static_cast<size_t>(W));
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                uint32_t word = (x / 5 + y / 4) % 3 == 0 ? 0xFF000000u : Speckle(x, y, 7);
                // Below the clear rows, a clear word becomes nearly clear.
                if (y >= clearRows && word >= 0xFF000000u) word = 0xFE000000u | (word & 0x00FFFFFFu);
                row[size_t(x)] = word;
            }
            ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, W, row.data()));
        }
    };
    struct Case {
        const char* name;
        double left, top, right, bottom;
    };
    const Case cases[] = {
        {"shrunk unevenly", 4.25, 3.5, 4.25 + 0.45 * W, 3.5 + 0.7 * H},
        {"halved onto whole pixels", 6, 2, 6 + W / 2.0, 2 + H / 2.0},
        {"enlarged 2.3 times", 1.5, -0.75, 1.5 + 2.3 * W, -0.75 + 2.3 * H},
        {"moved by fractions", 10.375, 7.625, 10.375 + W, 7.625 + H},
        {"mirrored and enlarged", 60.5, 3, 60.5 - 1.4 * W, 3 + 1.2 * H},
        {"mirrored upside down", 5, 40.25, 5 + 0.8 * W, 40.25 - 1.1 * H},
        {"past every edge of the target", -20.5, -15.25, 120.75, 95.5},
    };
    const Rect r{0, 0, int16_t(H), int16_t(W)};
    for (int clearRows : {H, H / 2})
    for (const Case& frame : cases) {
        fill(clearRows);
        for (unsigned threads : {1u, 3u}) {
            SCOPED_TRACE(testing::Message() << frame.name << ", " << threads << " threads, clear words in the first "
                                            << clearRows << " rows");
            std::vector<uint32_t> words[2];
            for (int pass = 0; pass < 2; ++pass) {
                Picture::layer* d = Destination(71, 83);
                ASSERT_NO_FATAL_FAILURE(DrawThroughFrame(r, c, l, threads, frame, d, pass));
                words[pass] = Plane(d);
            }
            size_t wrong = 0, first = 0, drawn = 0;
            for (size_t i = 0; i < words[0].size(); ++i) {
                if (words[0][i] != words[1][i] && wrong++ == 0) first = i;
                drawn += words[0][i] != 0xFF000000u;
            }
            EXPECT_EQ(wrong, 0u) << "the first at word " << first;
            EXPECT_GT(drawn, 150u);
        }
    }
}

// The preview of a frame with sides along the pixel axes, at every sampling step, and the
// commit of such a frame that only moves (both unantialiased, each pixel's cell from its
// column's and its row's) give the words of drawing it cell by cell: scales up and down,
// mirrors, fractional corners, the source rectangle itself as a transform first shows it, and
// a frame past every edge, at any thread count.
TEST_F(EngineTest, AnAxisAlignedPreviewOrMoveGivesTheWordsOfDrawingCellByCell) {
    const int W = 37, H = 23;
    Picture::canvas* c = Document(H, W);
    Picture::layer* l = Layer(c);
    std::vector<uint32_t> row(static_cast<size_t>(W));
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) row[size_t(x)] = (x / 5 + y / 4) % 3 == 0 ? 0xFF000000u : Speckle(x, y, 5);
        ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, W, row.data()));
    }
    struct Case {
        const char* name;
        double left, top, right, bottom;
    };
    const Case cases[] = {
        {"the source rectangle", 0, 0, W, H},
        {"shrunk unevenly", 4.25, 3.5, 4.25 + 0.45 * W, 3.5 + 0.7 * H},
        {"halved onto whole pixels", 6, 2, 6 + W / 2.0, 2 + H / 2.0},
        {"enlarged 2.3 times", 1.5, -0.75, 1.5 + 2.3 * W, -0.75 + 2.3 * H},
        {"moved by fractions", 10.375, 7.625, 10.375 + W, 7.625 + H},
        {"moved onto whole pixels", 9, -4, 9 + W, -4 + H},
        {"mirrored and enlarged", 60.5, 3, 60.5 - 1.4 * W, 3 + 1.2 * H},
        {"mirrored upside down", 5, 40.25, 5 + 0.8 * W, 40.25 - 1.1 * H},
        {"past every edge of the target", -20.5, -15.25, 120.75, 95.5},
    };
    const Rect r{0, 0, int16_t(H), int16_t(W)};
    for (const Case& frame : cases)
        for (int step : {1, 2, 3})
            for (unsigned threads : {1u, 3u}) {
                SCOPED_TRACE(testing::Message() << frame.name << ", step " << step << ", " << threads << " threads");
                std::vector<uint32_t> previews[2], moved[2];
                for (int pass = 0; pass < 2; ++pass) {
                    const T::DistortOrder order = pass == 0 ? T::DistortOrder::sourceCells : T::DistortOrder::targetPixels;
                    CHandles h;
                    h.Init(r);
                    CPreview p(h);
                    ASSERT_TRUE(p.Init(r, nullptr, c, l, true, threads));
                    const double corners[4][2] = {{frame.left, frame.top}, {frame.right, frame.top},
                                                  {frame.right, frame.bottom}, {frame.left, frame.bottom}};
                    for (int i = 0; i < 4; ++i) h.corners[i] = {corners[i][0], corners[i][1]};
                    p.moveOnly = true;
                    Picture::layer* d = Destination(71, 83);
                    ASSERT_EQ(T::ApplyDistort(p, h, nullptr, d, 3, 4, 1, false, order), DistortResult::done);
                    moved[pass] = Plane(d);
                    p.moveOnly = false;
                    p.step = step;
                    p.keepSource = true;
                    ASSERT_EQ(T::ApplyDistort(p, h, nullptr, nullptr, 0, 0, step, false, order), DistortResult::done);
                    previews[pass] = Plane(p.previewLayer);
                }
                for (const auto* planes : {previews, moved}) {
                    size_t wrong = 0, first = 0, drawn = 0;
                    for (size_t i = 0; i < planes[0].size(); ++i) {
                        if (planes[0][i] != planes[1][i] && wrong++ == 0) first = i;
                        drawn += planes[0][i] != 0xFF000000u;
                    }
                    EXPECT_EQ(wrong, 0u) << (planes == previews ? "preview" : "moved") << ", the first at word " << first;
                    EXPECT_GT(drawn, 20u) << (planes == previews ? "preview" : "moved");
                }
            }
}

// The same over a layer of several tiles across and down, whose rows the
// commit weights where they lie in the tiles, in every instruction-set form
// the processor has: clear words in patches of the upper rows (a stretch with
// one is weighted again, its clear columns marked), and single ones, and none
// in the lower rows. The enlarged frame covers whole tiles of the target.
TEST_F(EngineTest, AnAxisAlignedCommitAcrossTilesGivesTheWordsOfDrawingCellByCellInEveryForm) {
    namespace simd = Zantiq::Orvella::Utility::simd;
    const int W = 523, H = 263;
    Picture::canvas* c = Document(H, W);
    Picture::layer* l = Layer(c);
    std::vector<uint32_t> row(static_cast<size_t>(W));
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            uint32_t word = Speckle(x, y, 11);
            if (word >= 0xFF000000u) word &= 0xFEFFFFFFu;
            if (y < H / 2 && ((x / 37 + y / 29) % 5 == 0 || (x * 7 + y * 13) % 97 == 0)) word = 0xFF000000u;
            row[size_t(x)] = word;
        }
        ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, W, row.data()));
    }
    struct Case {
        const char* name;
        double left, top, right, bottom;
    };
    const Case cases[] = {
        {"halved onto whole pixels", 6, 2, 6 + W / 2.0, 2 + H / 2.0},
        // Cut by the target's left edge: runs of eight pixels reach across
        // the source's tile edges.
        {"halved past the target's left edge", -13, 2, -13 + W / 2.0, 2 + H / 2.0},
        {"enlarged 1.7 times", 1.5, -10.75, 1.5 + 1.7 * W, -10.75 + 1.7 * H},
        // Cut by the target's left and right edges: the source columns read
        // begin and end inside tiles, short of the row's ends.
        {"enlarged 2.4 times past both side edges", -301.5, -10.75, -301.5 + 2.4 * W, -10.75 + 1.7 * H},
        {"mirrored and shrunk", 400.5, 3, 400.5 - 0.7 * W, 3 + 0.9 * H},
    };
    const Rect r{0, 0, int16_t(H), int16_t(W)};
    const simd::Level was = simd::active_level();
    for (const Case& frame : cases) {
        std::vector<uint32_t> words[2];
        for (int pass = 0; pass < 2; ++pass)
            for (const simd::Level form : {simd::Level::sse2, simd::Level::avx2}) {
                if (int(form) > int(simd::detected_level()) || (pass == 0 && form != simd::Level::sse2)) continue;
                for (unsigned threads : {1u, 3u}) {
                    if (pass == 0 && threads > 1) continue;
                    SCOPED_TRACE(testing::Message() << frame.name << ", " << simd::level_name(form) << ", " << threads
                                                    << " threads");
                    simd::set_active_level(form);
                    Picture::layer* d = Destination(460, 900);
                    ASSERT_NO_FATAL_FAILURE(DrawThroughFrame(r, c, l, threads, frame, d, pass));
                    words[pass] = Plane(d);
                    if (pass == 0) continue;
                    size_t wrong = 0, first = 0, drawn = 0;
                    for (size_t i = 0; i < words[0].size(); ++i) {
                        if (words[0][i] != words[1][i] && wrong++ == 0) first = i;
                        drawn += words[0][i] != 0xFF000000u;
                    }
                    EXPECT_EQ(wrong, 0u) << "the first at word " << first;
                    EXPECT_GT(drawn, size_t(W) * H / 8);
                }
            }
    }
    simd::set_active_level(was);
}

// Bands of speckle of `seed`, `rows` high: every `period`-th band wholly
// opaque, the others partly transparent (an alpha of (x * step + y) % range).
struct Bands {
    uint32_t seed;
    int rows, period, step, range;
};
void FillBanded(Picture::layer* l, int width, int height, const Bands& bands) {
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t colour = Speckle(x, y, bands.seed) & 0x00FFFFFFu;
            row[size_t(x)] = (y / bands.rows) % bands.period == 0
                                 ? colour
                                 : colour | uint32_t((x * bands.step + y) % bands.range) << 24;
        }
        ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, width, row.data()));
    }
}

// A halving and an enlargement across tiles, in every form, over clear words
// in part of the target: there each drawn word is laid over clear, opaque
// ones staying as they are, whether the source rows it comes from are wholly
// opaque (every third band of rows) or partly transparent; elsewhere the
// words are the commit's own.
TEST_F(EngineTest, AnAxisAlignedCommitOverClearLaysEachWordOverClearInEveryForm) {
    namespace simd = Zantiq::Orvella::Utility::simd;
    const int W = 523, H = 263, DW = 900, DH = 460;
    Picture::canvas* c = Document(H, W);
    Picture::layer* l = Layer(c);
    ASSERT_NO_FATAL_FAILURE(FillBanded(l, W, H, {5, 16, 3, 7, 200}));
    struct Case {
        const char* name;
        double left, top, right, bottom;
    };
    const Case frames[] = {
        {"halved onto whole pixels", 6, 2, 6 + W / 2.0, 2 + H / 2.0},
        {"enlarged 1.7 times", 1.5, -10.75, 1.5 + 1.7 * W, -10.75 + 1.7 * H},
        // Only the columns read tell whether a row's words are opaque.
        {"enlarged 2.4 times past both side edges", -301.5, -10.75, -301.5 + 2.4 * W, -10.75 + 1.7 * H},
    };
    const T::ClearUnder over{40, 100, 300, 700};
    const Rect r{0, 0, int16_t(H), int16_t(W)};
    const simd::Level was = simd::active_level();
    for (const Case& frame : frames)
        for (const simd::Level form : {simd::Level::sse2, simd::Level::avx2}) {
            if (int(form) > int(simd::detected_level())) continue;
            SCOPED_TRACE(testing::Message() << frame.name << ", " << simd::level_name(form));
            simd::set_active_level(form);
            std::vector<uint32_t> words[2];
            for (int laid = 0; laid < 2; ++laid) {
                CHandles h;
                h.Init(r);
                CPreview p(h);
                ASSERT_TRUE(p.Init(r, nullptr, c, l, true, 1));
                p.moveOnly = false;
                const double corners[4][2] = {{frame.left, frame.top}, {frame.right, frame.top},
                                              {frame.right, frame.bottom}, {frame.left, frame.bottom}};
                for (int i = 0; i < 4; ++i) h.corners[i] = {corners[i][0], corners[i][1]};
                Picture::layer* d = Destination(DH, DW);
                ASSERT_EQ(T::ApplyDistort(p, h, nullptr, d, 3, 4, 1, false, T::DistortOrder::targetPixels,
                                          laid ? over : T::ClearUnder{}),
                          DistortResult::done);
                words[laid] = Plane(d);
            }
            size_t wrong = 0, first = 0, changed = 0;
            for (int y = 0; y < DH; ++y)
                for (int x = 0; x < DW; ++x) {
                    const size_t i = size_t(y) * size_t(DW) + size_t(x);
                    const bool overClear = y >= over.top && y < over.bottom && x >= over.left && x < over.right;
                    const uint32_t want = overClear ? T::WordOver(words[0][i], T::kClearUnder) : words[0][i];
                    changed += want != words[0][i];
                    if (words[1][i] != want && wrong++ == 0) first = i;
                }
            EXPECT_EQ(wrong, 0u) << "the first at " << first % DW << ", " << first / DW;
            EXPECT_GT(changed, size_t(1000)) << "too few words change over clear to tell";
        }
    simd::set_active_level(was);
}

// An enlargement across tiles whose source rows are wholly opaque in bands
// (there the words go straight into the target's tiles as they are made),
// partly transparent between, in every form: the words of drawing cell by
// cell, whether the drawn rows start on a tile's column or inside one.
TEST_F(EngineTest, AnAxisAlignedEnlargementOfOpaqueRowsGivesTheWordsOfDrawingCellByCellInEveryForm) {
    namespace simd = Zantiq::Orvella::Utility::simd;
    const int W = 523, H = 263;
    Picture::canvas* c = Document(H, W);
    Picture::layer* l = Layer(c);
    ASSERT_NO_FATAL_FAILURE(FillBanded(l, W, H, {3, 24, 2, 5, 230}));
    struct Case {
        const char* name;
        double left, top, right, bottom;
    };
    const Case frames[] = {
        {"enlarged 1.7 times from a tile's column", 0, -10.75, 1.7 * W, -10.75 + 1.7 * H},
        {"enlarged 1.7 times", 1.5, -10.75, 1.5 + 1.7 * W, -10.75 + 1.7 * H},
        {"enlarged 2.4 times past both side edges", -301.5, -10.75, -301.5 + 2.4 * W, -10.75 + 1.7 * H},
    };
    const Rect r{0, 0, int16_t(H), int16_t(W)};
    const simd::Level was = simd::active_level();
    for (const Case& frame : frames) {
        std::vector<uint32_t> words[2];
        for (int pass = 0; pass < 2; ++pass)
            for (const simd::Level form : {simd::Level::sse2, simd::Level::avx2}) {
                if (int(form) > int(simd::detected_level()) || (pass == 0 && form != simd::Level::sse2)) continue;
                SCOPED_TRACE(testing::Message() << frame.name << ", " << simd::level_name(form));
                simd::set_active_level(form);
                Picture::layer* d = Destination(460, 900);
                ASSERT_NO_FATAL_FAILURE(DrawThroughFrame(r, c, l, 1, frame, d, pass));
                words[pass] = Plane(d);
                if (pass == 0) continue;
                size_t wrong = 0, first = 0;
                for (size_t i = 0; i < words[0].size(); ++i)
                    if (words[0][i] != words[1][i] && wrong++ == 0) first = i;
                EXPECT_EQ(wrong, 0u) << "the first at " << first % 900 << ", " << first / 900;
            }
    }
    simd::set_active_level(was);
}

// Layer l (width x height) filled with speckle of `seed`, no word wholly clear.
void FillSpeckled(Picture::layer* l, int width, int height, uint32_t seed) {
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) row[size_t(x)] = Speckle(x, y, seed) & 0xFEFFFFFFu;
        ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, width, row.data()));
    }
}

// An axis-aligned commit sets a target tile without reading it only where it
// draws every word of it: a tile its frame leaves a column or a row of (or
// half of one) keeps the rest clear, also where the pool's tiles held other
// pixels before.
TEST_F(EngineTest, AnAxisAlignedCommitOverReusedTilesLeavesTheWordsItDoesNotDrawClear) {
    const int W = 478, H = 500;
    Picture::canvas* c = Document(H, W);
    Picture::layer* l = Layer(c);
    ASSERT_NO_FATAL_FAILURE(FillSpeckled(l, W, H, 3));
    struct Case {
        const char* name;
        double left, top, right, bottom;
    };
    const Case cases[] = {
        // The filter draws a few columns past the frame's edge: these leave
        // the tile's last column, or its last row, undrawn.
        {"a column short of the first tile", -5, -5, 235, 250},
        {"the last column half drawn", -5, -5, 236.5, 250},
        {"a row short of the first tile", -5, -5, 250, 235},
        {"two columns short", -5, -5, 234, 250},
    };
    const Rect r{0, 0, int16_t(H), int16_t(W)};
    const int DW = 480, DH = 480;
    for (const Case& frame : cases) {
        SCOPED_TRACE(frame.name);
        Picture::layer* expected = Destination(DH, DW);
        ASSERT_NO_FATAL_FAILURE(DrawThroughFrame(r, c, l, 1, frame, expected, 0));
        // Tiles in the pool that held other pixels.
        Picture::layer* used = Destination(DH, DW);
        std::vector<uint32_t> other(size_t(DW), 0x00ABCDEFu);
        for (int y = 0; y < DH; ++y) ASSERT_TRUE(tile_store::put_row(used->pixel_db.get(), y, 0, DW, other.data()));
        tile_store::clear_to_fill(used->pixel_db.get());
        Picture::layer* d = Destination(DH, DW);
        ASSERT_NO_FATAL_FAILURE(DrawThroughFrame(r, c, l, 1, frame, d, 1));
        const std::vector<uint32_t> want = Plane(expected), words = Plane(d);
        size_t wrong = 0, first = 0;
        for (size_t i = 0; i < words.size(); ++i)
            if (words[i] != want[i] && wrong++ == 0) first = i;
        EXPECT_EQ(wrong, 0u) << "the first at " << first % DW << ", " << first / DW;
    }
}

// A tile pool too small for every thread to hold its rows' tiles pinned:
// the commit copies its rows instead and gives the same words, rather than
// waiting for tiles that it holds itself.
TEST_F(EngineTest, AnAxisAlignedCommitInASmallTilePoolGivesTheSameWords) {
    const int W = 523, H = 263;
    Picture::canvas* c = Document(H, W);
    Picture::layer* l = Layer(c);
    ASSERT_NO_FATAL_FAILURE(FillSpeckled(l, W, H, 5));
    struct Frame {
        double left, top, right, bottom;
    };
    const Frame frames[] = {{6, 2, 6 + W / 2.0, 2 + H / 2.0}, {1.5, -10.75, 1.5 + 1.7 * W, -10.75 + 1.7 * H}};
    const Rect r{0, 0, int16_t(H), int16_t(W)};
    RIP::TileStoreProbe pool(RIP::ITileManager::instance());
    const unsigned budget = pool.GetMaxTiles();
    for (const Frame& frame : frames) {
        std::vector<uint32_t> words[2];
        for (int small = 0; small < 2; ++small) {
            // Room for the layers themselves, not for three threads' pins.
            pool.SetMaxTiles(small ? 40u : budget);
            Picture::layer* d = Destination(460, 900);
            DrawThroughFrame(r, c, l, 3, frame, d, 1);
            pool.SetMaxTiles(budget);
            ASSERT_FALSE(HasFatalFailure());
            words[small] = Plane(d);
        }
        EXPECT_TRUE(words[0] == words[1]) << frame.left << ", " << frame.top;
    }
}

// A pool whose every other tile is held: the commit's threads cannot pin
// their rows' tiles without waiting for each other, so they copy the rows
// and still give the same words, rather than waiting for ever.
TEST_F(EngineTest, AnAxisAlignedCommitWithAlmostEveryTileHeldGivesTheSameWords) {
    const int W = 523, H = 263;
    Picture::canvas* c = Document(H, W);
    Picture::layer* l = Layer(c);
    ASSERT_NO_FATAL_FAILURE(FillSpeckled(l, W, H, 9));
    const struct {
        double left, top, right, bottom;
    } frame{6, 2, 6 + W / 2.0, 2 + H / 2.0};
    const Rect r{0, 0, int16_t(H), int16_t(W)};
    Picture::layer* expected = Destination(460, 900);
    DrawThroughFrame(r, c, l, 3, frame, expected, 1);
    ASSERT_FALSE(HasFatalFailure());

    RIP::TileStoreProbe pool(RIP::ITileManager::instance());
    const unsigned budget = pool.GetMaxTiles();
    // Every tile the pool has now held, and room for a few more only.
    // (enough of them that the pool looks large enough for every thread to
    // hold its rows' tiles).
    Picture::layer* filler = Destination(240 * 10, 240 * 20);
    std::vector<RIP::TilePin> held;
    for (int ty = 0; ty < 10; ++ty)
        for (int tx = 0; tx < 20; ++tx) held.push_back(filler->pixel_db->RunTile(tx, ty, true));
    pool.SetMaxTiles(unsigned(pool.get_n_tiles()) + 4);
    Picture::layer* d = Destination(460, 900);
    DrawThroughFrame(r, c, l, 3, frame, d, 1);
    pool.SetMaxTiles(budget);
    held.clear();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Plane(d) == Plane(expected));
}

TEST_F(EngineTest, ACommitWithAThreadLackingItsRowBuffersRendersNothingAndSaysSo) {
    Picture::layer* l = PatternedLayer(48, 64);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    const Rect r{0, 0, 48, 64};
    // The scratch rows of Init and the four colour rows of the first two of
    // three threads: the third thread has none.
    for (int lent : {1 + 4 * 2, 1 + 4 * 2 + 3}) {
        transform_test::ScarceRows scarce(lent);
        CHandles h;
        h.Init(r);
        CPreview p(h);
        ASSERT_TRUE(p.Init(r, nullptr, c, l, true, 3, scarce)) << "the copies are whole";
        h.corners[1].x += 20;
        h.corners[2].x += 20;
        Picture::layer* d = Destination(60, 100);
        const std::vector<uint32_t> before = Plane(d);
        EXPECT_EQ(T::ApplyDistort(p, h, c, d, 0, 0, 1, false), DistortResult::noRowBuffers);
        EXPECT_TRUE(Plane(d) == before) << "no band drawn when one thread cannot draw its own";
    }
}

TEST_F(EngineTest, ACommitWhoseDestinationCannotTakeItsTilesSaysSoInEveryPass) {
    // Memory runs out once the preview holds its source: the destination,
    // three tiles across and two down, gets none of its tiles, and every
    // pass says so rather than that it is done.
    const int W = 300, H = 250;
    Picture::canvas* c = Document(H, W);
    Picture::layer* l = Layer(c);
    ASSERT_NO_FATAL_FAILURE(FillSpeckled(l, W, H, 4));
    const double a = 0.4, k = std::cos(a), n = std::sin(a);
    const auto turned = [&](double x, double y) { return CHandles::CNode{120 + k * x - n * y, 10 + n * x + k * y}; };
    const struct {
        const char* name;
        CHandles::CNode corners[4];
        T::DistortOrder order;
        bool moveOnly;
    } cases[] = {
        {"moved onto whole pixels", {{7, 3}, {W + 7, 3}, {W + 7, H + 3}, {7, H + 3}}, T::DistortOrder::targetPixels, true},
        {"enlarged along the axes", {{0, 0}, {1.4 * W, 0}, {1.4 * W, 1.3 * H}, {0, 1.3 * H}}, T::DistortOrder::targetPixels,
         false},
        {"turned", {turned(0, 0), turned(W, 0), turned(W, H), turned(0, H)}, T::DistortOrder::targetPixels, false},
        {"turned, cell by cell", {turned(0, 0), turned(W, 0), turned(W, H), turned(0, H)}, T::DistortOrder::sourceCells,
         false},
    };
    const Rect r{0, 0, int16_t(H), int16_t(W)};
    for (const auto& frame : cases)
        for (const unsigned threads : {1u, 3u}) {
            SCOPED_TRACE(testing::Message() << frame.name << ", " << threads << " threads");
            CHandles h;
            h.Init(r);
            CPreview p(h);
            ASSERT_TRUE(p.Init(r, nullptr, c, l, true, threads));
            p.moveOnly = frame.moveOnly;
            for (int i = 0; i < 4; ++i) h.corners[i] = frame.corners[i];
            Picture::layer* d = Destination(480, 720);
            orvella_test::HeldTiles held;
            held.HoldAll();
            EXPECT_EQ(T::ApplyDistort(p, h, c, d, 0, 0, 1, false, frame.order), DistortResult::refused);
            held.ReleaseAll();
            EXPECT_EQ(T::ApplyDistort(p, h, c, d, 0, 0, 1, false, frame.order), DistortResult::done);
        }
}

TEST_F(EngineTest, APreviewWithoutScratchRowsHasNoPixelsAndDrawsNothing) {
    Picture::layer* l = PatternedLayer(20, 20);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    transform_test::ScarceRows none(0);
    CHandles h;
    const Rect r{0, 0, 20, 20};
    h.Init(r);
    CPreview p(h);
    EXPECT_FALSE(p.Init(r, nullptr, c, l, true, 2, none));
    EXPECT_FALSE(p.HasPixels());
    Picture::layer* d = Destination(20, 20);
    EXPECT_EQ(T::ApplyDistort(p, h, c, d, 0, 0, 1, false), DistortResult::nothing);
    EXPECT_EQ(PixelAt(l, 5, 5), Pattern(5, 5)) << "the source is untouched";
}

} // namespace distortion_engine_test
