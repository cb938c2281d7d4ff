// The working grain: building it from a paper (tone mapping, repeated rows,
// inversion, statistics, resampling) and reading it back (wrapping, turning,
// expanded words), and a paper whose data block is short of its size.
#include "content/types/paper.h"
#include "content/types/paper_grain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace paper_grain_test {
namespace {

using namespace Zantiq::Orvella::Content;

// A paper holding the given grain, settings at their defaults.
struct GrainPaper {
    GrainPaper(int width, int height, std::vector<unsigned char> grain) : bytes(std::move(grain)) {
        // A fatal assertion returns from its function, which GoogleTest does not allow in a
        // constructor, so a refused grain is reported with EXPECT and the test carries on.
        EXPECT_TRUE(paper.AssignGrain(bytes.data(), width, height));
    }
    // Declared before the paper, so the bytes are initialised before AssignGrain reads them and
    // destroyed after the paper is.
    std::vector<unsigned char> bytes;
    Paper paper{L"test"};
};

// A width x height grain whose value is f(column, row).
template <class F> std::vector<unsigned char> Grain(int width, int height, F f) {
    std::vector<unsigned char> g(std::size_t(width) * std::size_t(height));
    // The layout is row by row with no padding: the value of (x, y) sits at y * width + x.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) g[std::size_t(y) * std::size_t(width) + std::size_t(x)] = f(x, y);
    return g;
}

std::vector<unsigned char> GrainRun(PaperState& state, short v, short h, short count, bool interpolate = false) {
    // The buffer starts as 0xEE, so a sample the read leaves unwritten shows up as 238 instead of
    // passing for a zero. The count must not be negative, since it is converted to an unsigned
    // size.
    std::vector<unsigned char> out(std::size_t(count), 0xEE);
    state.GetGrain(v, h, count, out.data(), interpolate);
    return out;
}

TEST(GrainBuild, ToneMappingFollowsBrightnessAndContrast) {
    struct Case {
        float brightness, contrast;
        unsigned char in, out;
    };
    // The expected values fit (in - 128) * contrast + 128 + (brightness - 0.5) * 256, clamped to
    // 0..255. For 100 at contrast 2 that is -28 * 2 + 128 = 72. For 200 at brightness 1 it is 200
    // + 128 = 328, clamped to 255, and for 10 at brightness 0.25 it is 10 - 64, clamped to 0.
    const Case cases[] = {
        {0.5f, 1.0f, 0, 0},     {0.5f, 1.0f, 77, 77},   {0.5f, 1.0f, 255, 255}, // unchanged
        {1.0f, 1.0f, 0, 128},   {1.0f, 1.0f, 200, 255},                         // +128, clamped
        {0.5f, 0.0f, 0, 128},   {0.5f, 0.0f, 255, 128},                         // flat
        {0.5f, 2.0f, 100, 72},  {0.5f, 2.0f, 250, 255}, {0.25f, 1.0f, 10, 0},
    };
    for (const Case& c : cases) {
        GrainPaper p(1, 1, {c.in});
        p.paper.mBrightness.set(c.brightness);
        p.paper.mContrast.set(c.contrast);
        StandAlonePaperState state;
        // Scale 1 and rotation 0 leave size and position alone, so the single stored value shows
        // the tone mapping by itself.
        state.State().CreateGrainBody(&p.paper, 1.0f, 0.0f);
        ASSERT_NE(state.State().Storage().body, nullptr);
        EXPECT_EQ(state.State().Storage().body[0], c.out)
            << "brightness " << c.brightness << " contrast " << c.contrast << " value " << int(c.in);
    }
}

TEST(GrainBuild, StoredRowsRepeatTheGrainToTheTiledLength) {
    // The lengths fit max(columns, 300) + 240: 100 and 300 both give 540, 301 gives 541 and 1000
    // gives 1240. The extra columns let a run that starts inside the grain continue past its edge
    // without wrapping at each sample.
    const std::pair<int, int> lengths[] = {{100, 540}, {300, 540}, {301, 541}, {1000, 1240}};
    for (auto [columns, tiled] : lengths) EXPECT_EQ(PaperState::TiledColumnsFor(columns), tiled) << columns;

    // The largest value is 99 + 50 * 2 = 199, so nothing overflows a byte and each row can be told
    // from the others.
    GrainPaper p(100, 3, Grain(100, 3, [](int x, int y) { return (unsigned char)(x + 50 * y); }));
    StandAlonePaperState state;
    state.State().CreateGrainBody(&p.paper, 1.0f, 0.0f);
    const GrainStorage& g = state.State().Storage();
    EXPECT_EQ(g.cols, 100);
    EXPECT_EQ(g.rows, 3);
    EXPECT_EQ(g.tiledCols, 540);
    // Rows are tiledCols apart, not cols, hence the stride of 540. Stored column 250 repeats grain
    // column 50, and 539, the last one, repeats column 39.
    for (int r = 0; r < 3; ++r)
        for (int k : {0, 99, 100, 250, 539}) EXPECT_EQ(g.body[r * 540 + k], (k % 100) + 50 * r) << r << "," << k;
    // The item reports the working size.
    EXPECT_EQ(p.paper.mColumnReport.value(), 100.0f);
    EXPECT_EQ(p.paper.mRowReport.value(), 3.0f);
}

TEST(GrainBuild, InvertingKeepsTheRangeAndStatisticsFollow) {
    GrainPaper p(3, 1, {10, 200, 60});
    p.paper.mInvert.set(true);
    StandAlonePaperState state;
    state.State().CreateGrainBody(&p.paper, 1.0f, 0.0f);
    const GrainStorage& g = state.State().Storage();
    // Inversion maps v to min + max - v, here 210 - v, so 10 becomes 200 and 60 becomes 150. Plain
    // 255 - v would give 245 and 195 and shift the range.
    EXPECT_EQ(g.body[0], 200);
    EXPECT_EQ(g.body[1], 10);
    EXPECT_EQ(g.body[2], 150);
    EXPECT_EQ(g.min, 10);
    EXPECT_EQ(g.max, 200);
    // The median is taken after inversion: sorted, the stored values are 10, 150, 200. Before
    // inversion it would have been 60.
    EXPECT_EQ(g.median, 150);

    struct Case {
        std::vector<unsigned char> values;
        unsigned char median;
    };
    // With an even count the upper of the two middle values is taken: of {0, 0, 255, 255} that is
    // index 4 / 2 = 2, which holds 255.
    const Case medians[] = {{{0, 0, 255, 255}, 255}, {{42}, 42}, {{1, 2, 3}, 2}};
    for (const Case& c : medians) {
        GrainPaper m(int(c.values.size()), 1, c.values);
        StandAlonePaperState s;
        s.State().CreateGrainBody(&m.paper, 1.0f, 0.0f);
        EXPECT_EQ(s.State().Storage().median, c.median);
    }
}

TEST(GrainBuild, ScalingResamplesTheGrainAndKeepsAFlatOneFlat) {
    struct Case {
        int width, height;
        float scale;
        int columns, rows;
    };
    // Sizes are rounded, not cut: 101 * 0.5 = 50.5 gives 51, while 100 * 1.0005 = 100.05 stays
    // 100.
    const Case cases[] = {{100, 50, 2.0f, 200, 100}, {101, 101, 0.5f, 51, 51}, {100, 50, 1.0005f, 100, 50}};
    for (const Case& c : cases) {
        GrainPaper p(c.width, c.height, std::vector<unsigned char>(std::size_t(c.width * c.height), 90));
        StandAlonePaperState state;
        state.State().CreateGrainBody(&p.paper, c.scale, 0.0f);
        const GrainStorage& g = state.State().Storage();
        EXPECT_EQ(g.cols, c.columns) << c.scale;
        EXPECT_EQ(g.rows, c.rows) << c.scale;
        // Resampling a flat grain must give the same flat value. Filter weights that did not add
        // up to one, or edges mixed with zeros, would move the minimum or maximum away from 90.
        EXPECT_EQ(g.min, 90);
        EXPECT_EQ(g.max, 90);
    }
    // A scale whose size a grain cannot hold builds the grain at its stored size.
    GrainPaper huge(200, 200, std::vector<unsigned char>(200 * 200, 5));
    StandAlonePaperState state;
    // 200 * 500 = 100000 columns, far beyond the 32767 a signed 16-bit coordinate can reach.
    state.State().CreateGrainBody(&huge.paper, 500.0f, 0.0f);
    EXPECT_EQ(state.State().Storage().cols, 200);
}

TEST(GrainBuild, ScalingTwiceSpreadsEachStripeOverTwiceTheColumns) {
    // Stripes eight columns wide: after doubling, sixteen.
    GrainPaper p(64, 4, Grain(64, 4, [](int x, int) { return (unsigned char)((x / 8) % 2 ? 220 : 30); }));
    StandAlonePaperState state;
    state.State().CreateGrainBody(&p.paper, 2.0f, 0.0f);
    // The doubled grain is 128 columns wide: 0..15 dark, 16..31 light, 32..47 dark. The samples
    // checked lie at least four columns inside their stripe, and the limits 60 and 190 leave room
    // for the filter around 30 and 220. Without the stretch, column 11 would fall in a light
    // stripe.
    const std::vector<unsigned char> row = GrainRun(state.State(), 0, 0, 128);
    EXPECT_LT(row[4], 60);
    EXPECT_LT(row[11], 60);
    EXPECT_GT(row[20], 190);
    EXPECT_GT(row[27], 190);
    EXPECT_LT(row[36], 60);
}

TEST(GrainRead, RunsWrapAroundTheGrain) {
    GrainPaper p(10, 4, Grain(10, 4, [](int x, int y) { return (unsigned char)(x + 10 * y); }));
    StandAlonePaperState state;
    state.State().CreateGrainBody(&p.paper, 1.0f, 0.0f);
    // The arguments are row, then column. Each value is column + 10 * row, so it names the place
    // it was read from.
    EXPECT_EQ(GrainRun(state.State(), 0, 8, 5), (std::vector<unsigned char>{8, 9, 0, 1, 2}));
    // Row -1 is row 3 and column -1 is column 9, giving 39; the next sample wraps to column 0 and
    // gives 30. A plain C++ remainder would stay negative here.
    EXPECT_EQ(GrainRun(state.State(), -1, -1, 2), (std::vector<unsigned char>{39, 30}));
    EXPECT_EQ(GrainRun(state.State(), -4, 0, 1), (std::vector<unsigned char>{0}));
    // The last sample is column 3 + 24 = 27, which wraps to 7 in row 1.
    EXPECT_EQ(GrainRun(state.State(), 1, 3, 25)[24], 17); // more than two turns
    // Nothing is written for an empty run.
    EXPECT_EQ(GrainRun(state.State(), 0, 0, 0).size(), 0u);

    unsigned int words[3] = {};
    state.State().GetGrainExpanded(1, 8, 3, words);
    // An expanded read puts the sample into all four bytes of a 32-bit word: 18 is 0x12, so the
    // word is 0x12121212. The third sample wraps from column 10 to column 0 and reads 10.
    EXPECT_EQ(words[0], 18u * 0x01010101u);
    EXPECT_EQ(words[2], 10u * 0x01010101u);
}

TEST(GrainRead, QuarterTurnWalksUpAColumn) {
    // With 16 columns, value % 16 is the column and value / 16 the row, and the 256 cells all
    // differ. That lets the checks below recover the path of the run from its values.
    GrainPaper p(16, 16, Grain(16, 16, [](int x, int y) { return (unsigned char)(x + 16 * y); }));
    StandAlonePaperState state;
    state.State().CreateGrainBody(&p.paper, 1.0f, float(M_PI / 2));
    EXPECT_TRUE(state.State().Rotated());
    const std::vector<unsigned char> run = GrainRun(state.State(), 8, 8, 4);
    // The column stays, the row falls by one per sample.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(run[i] % 16, run[0] % 16);
        EXPECT_EQ(int(run[i - 1]) - int(run[i]), 16) << i;
    }
    // A turn of under a thousandth of a radian is no turn.
    StandAlonePaperState straight;
    // 0.0005 lies under the limit of 0.001, so the state stays on its unrotated path.
    straight.State().CreateGrainBody(&p.paper, 1.0f, 0.0005f);
    EXPECT_FALSE(straight.State().Rotated());
}

// A row read without a grain is all zeros, never what the buffer held (the
// effects read it into rows they did not clear).
TEST(GrainRead, AnEmptyStorageReadsZeros) {
    // CreateGrainBody is not called, so the storage has no body. GrainRun fills its buffer with
    // 0xEE first, so the zeros must have been written by the read.
    StandAlonePaperState state;
    EXPECT_EQ(GrainRun(state.State(), 0, 0, 3), (std::vector<unsigned char>(3, 0)));
    EXPECT_EQ(state.State().Interpolate(0, 0, 0.5f, 0.5f), 0);
}

TEST(GrainBuild, APaperWhoseDataIsShortOfItsSizeLeavesTheGrainAsItWas) {
    GrainPaper good(4, 4, std::vector<unsigned char>(16, 77));
    StandAlonePaperState state;
    state.State().CreateGrainBody(&good.paper, 1.0f, 0.0f);
    // A header that claims more grain than its data block holds.
    Paper damaged(L"damaged");
    const unsigned char few[4] = {1, 2, 3, 4};
    damaged.SetData(few, 4);
    LibraryItem::Attributes header;
    // Taking the header from a good paper keeps its other keys valid, which leaves the size as the
    // one thing wrong: 300 * 300 asks for 90000 bytes and the block holds 4.
    good.paper.SaveAttributes(header);
    header["width"] = "300";
    header["height"] = "300";
    damaged.LoadAttributes(header);
    state.State().CreateGrainBody(&damaged, 1.0f, 0.0f);
    // The size is checked before the old grain is replaced, so the state still holds the 4 x 4
    // grain of 77.
    EXPECT_EQ(state.State().Storage().cols, 4);
    EXPECT_EQ(GrainRun(state.State(), 0, 0, 2), (std::vector<unsigned char>{77, 77}));
    EXPECT_FALSE(damaged.SaveDataToPNG(L"/nonexistent/never.png"));
}

// The sample offset the engine would hand the grain reads.
class OffsetHost : public IGrainHost {
public:
    int32_t x = 0, y = 0;
    void sampleOffset(int32_t& ox, int32_t& oy) override {
        ox = x;
        oy = y;
    }
};

std::vector<unsigned char> SnapshotRun(const GrainSnapshot& snapshot, short v, short h, short count,
                                       bool interpolate, int32_t ox, int32_t oy) {
    std::vector<unsigned char> out(std::size_t(count), 0xEE);
    // The offset is passed in here, whereas a PaperState asks the registered host for it.
    snapshot.GetGrain(v, h, count, out.data(), interpolate, ox, oy);
    return out;
}

TEST(GrainSnapshot, ReadsWhatTheStateReadsAtTheSameOffset) {
    struct Case {
        float rotation;
        bool interpolate;
        int32_t ox, oy;
        short v, h, count;
    };
    // The offsets go beyond the grain's size in both directions, and the run of 300 samples
    // crosses the 37 columns more than eight times. Turned and unturned grains are both read with
    // and without interpolation.
    const Case cases[] = {
        {0.0f, true, 0, 0, 0, 0, 40},        {0.0f, false, 7, -3, 5, 90, 300},
        {0.0f, true, -1000, 2500, -7, -30, 64}, {0.6f, true, 0, 0, 3, 4, 50},
        {0.6f, false, 11, 5, -20, 17, 80},   {float(M_PI / 2), true, -9, 40, 100, -100, 33},
    };
    // The unequal sides, 37 and 23, make a mix-up of rows and columns visible.
    GrainPaper p(37, 23, Grain(37, 23, [](int x, int y) { return (unsigned char)(x * 7 + y * 13); }));
    OffsetHost host;
    // set returns the host that was registered before, which is put back after the loop.
    IGrainHost* before = Registered<IGrainHost>::set(&host);
    for (const Case& c : cases) {
        StandAlonePaperState state;
        state.State().CreateGrainBody(&p.paper, 1.0f, c.rotation);
        // The snapshot is taken while the host still holds the offset of the case before, so the
        // results can agree only if the snapshot does not keep that offset.
        const GrainSnapshot snapshot(state.State());
        host.x = c.ox;
        host.y = c.oy;
        EXPECT_EQ(SnapshotRun(snapshot, c.v, c.h, c.count, c.interpolate, c.ox, c.oy),
                  GrainRun(state.State(), c.v, c.h, c.count, c.interpolate))
            << "rotation " << c.rotation << " offset " << c.ox << "," << c.oy << " at " << c.v << "," << c.h;
    }
    // The loop uses EXPECT, which does not return on failure, so this line is reached and the
    // local host does not stay registered.
    Registered<IGrainHost>::set(before);
}

TEST(GrainSnapshot, KeepsTheGrainItTookWhenThePaperIsRebuilt) {
    GrainPaper first(10, 4, Grain(10, 4, [](int x, int y) { return (unsigned char)(x + 10 * y); }));
    GrainPaper second(6, 6, std::vector<unsigned char>(36, 200));
    StandAlonePaperState state;
    state.State().CreateGrainBody(&first.paper, 1.0f, 0.0f);
    const GrainSnapshot snapshot(state.State());
    // Row 1 from column 8: 18 and 19, then the wrap to 10, 11 and 12.
    const std::vector<unsigned char> taken = SnapshotRun(snapshot, 1, 8, 5, true, 0, 0);
    EXPECT_EQ(taken, (std::vector<unsigned char>{18, 19, 10, 11, 12}));
    // A rebuild with another size, a turn and inversion leaves the snapshot
    // as it was, while the state reads the new grain.
    second.paper.mInvert.set(true);
    state.State().CreateGrainBody(&second.paper, 1.0f, 0.4f);
    EXPECT_EQ(SnapshotRun(snapshot, 1, 8, 5, true, 0, 0), taken);
    // The new grain is flat, so inversion (200 + 200 - 200) and the turn both leave 200. Reading
    // it proves that the rebuild took place.
    EXPECT_EQ(GrainRun(state.State(), 1, 8, 2), (std::vector<unsigned char>{200, 200}));
}

TEST(GrainSnapshot, CopiesABodyTheStateDoesNotOwnAndReadsZerosWithoutOne) {
    // The buffer is laid out as stored rows are: three rows of 540, with the 5 columns repeated
    // along each.
    std::vector<unsigned char> outside(3 * 540, 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 540; ++c) outside[std::size_t(r * 540 + c)] = (unsigned char)(c % 5 + 10 * r);
    GrainStorage storage;
    storage.body = outside.data();
    storage.cols = 5;
    storage.rows = 3;
    storage.tiledCols = 540;
    const PaperState state(storage);
    const GrainSnapshot snapshot(state);
    std::fill(outside.begin(), outside.end(), 99); // the owner writes its bytes afterwards
    // Row 2 from column 3 reads 23 and 24, then wraps to 20 and 21. A snapshot that had kept the
    // pointer would read 99.
    EXPECT_EQ(SnapshotRun(snapshot, 2, 3, 4, true, 0, 0), (std::vector<unsigned char>{23, 24, 20, 21}));

    StandAlonePaperState empty;
    const GrainSnapshot none(empty.State());
    // A snapshot of an empty state can be made and read; it fills the run with zeros, as the state
    // itself does.
    EXPECT_FALSE(none.HasBody());
    EXPECT_EQ(SnapshotRun(none, 0, 0, 3, true, 0, 0), (std::vector<unsigned char>(3, 0)));
    EXPECT_EQ(SnapshotRun(none, 0, 0, 0, true, 0, 0).size(), 0u);
}

} // namespace
} // namespace paper_grain_test
