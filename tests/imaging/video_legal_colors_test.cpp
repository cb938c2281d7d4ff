// The video-legal limiter against the figures of both systems: the colours
// that pass untouched, the saturated ones brought onto the chroma or the
// composite limit, the mask byte kept, and the tables of unknown systems.
#include "imaging_fixture.h"

#include "imaging/video_legal_colors.h"

#include <cstdint>
#include <vector>

namespace imaging_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

uint32_t Legal(const Im::VideoLegalTables& tables, uint32_t pixel) {
    uint32_t out = 0xDEADBEEFu;
    tables.enforce(&pixel, &out, 1);
    return out;
}

TEST(VideoLegalColors, EachSystemLimitsTheSaturatedColoursAndKeepsTheRest) {
    const struct {
        short system;
        uint32_t in, out;
    } cases[] = {
        // Unchanged in both systems.
        {1, 0xFFFFFFFFu, 0xFFFFFFFFu}, {1, 0xFF000000u, 0xFF000000u}, {1, 0xFF808080u, 0xFF808080u},
        {1, 0xFF0000FFu, 0xFF0000FFu}, {2, 0xFFFFFFFFu, 0xFFFFFFFFu}, {2, 0xFF000000u, 0xFF000000u},
        {2, 0xFF808080u, 0xFF808080u}, {2, 0xFF0000FFu, 0xFF0000FFu},
        // NTSC: red, green and magenta meet the chroma limit, yellow and cyan
        // the composite one.
        {1, 0xFFFF0000u, 0xFFB50000u}, {1, 0xFF00FF00u, 0xFF00D200u}, {1, 0xFFFFFF00u, 0xFFD0D000u},
        {1, 0xFF00FFFFu, 0xFF00D0D0u}, {1, 0xFFFF00FFu, 0xFFD200D2u},
        // PAL.
        {2, 0xFFFF0000u, 0xFF840000u}, {2, 0xFF00FF00u, 0xFF00A000u}, {2, 0xFFFFFF00u, 0xFFBEBE00u},
        {2, 0xFF00FFFFu, 0xFF00BEBEu}, {2, 0xFFFF00FFu, 0xFFA000A0u},
        // The mask byte is kept, changed pixel or not.
        {1, 0x00FF0000u, 0x00B50000u}, {1, 0x12808080u, 0x12808080u}, {2, 0x7FFF0000u, 0x7F840000u},
    };
    Im::VideoLegalTables tables;
    for (const auto& c : cases) {
        tables.build(c.system);
        EXPECT_EQ(Legal(tables, c.in), c.out) << "system " << c.system << " pixel " << std::hex << c.in;
    }
}

TEST(VideoLegalColors, LimitsFollowEachSystemAndUnknownSystemsBuildNTSC) {
    Im::VideoLegalTables tables;
    tables.build(1);
    EXPECT_EQ(tables.fixedGamma(), 144179);
    EXPECT_EQ(tables.chromaLimit(), 4428);
    EXPECT_EQ(tables.compositeLimit(), 9963);
    tables.build(2);
    EXPECT_EQ(tables.chromaLimit(), 4096);
    EXPECT_EQ(tables.compositeLimit(), 9830);
    EXPECT_EQ(tables.fixedGamma(), 183501);
    Im::VideoLegalTables ntsc;
    ntsc.build(1);
    for (short other : {short(0), short(3), short(-1)}) {
        Im::VideoLegalTables t;
        t.build(other);
        for (int k = 0; k < 9; ++k)
            for (int level = 0; level < 256; level += 17) ASSERT_EQ(t.entry(k, level), ntsc.entry(k, level));
        EXPECT_EQ(t.compositeLimit(), ntsc.compositeLimit());
    }
}

TEST(VideoLegalColors, NothingIsWrittenWithoutTablesOrPixels) {
    Im::VideoLegalTables tables;
    std::vector<uint32_t> in{0xFFFF0000u, 0xFF00FF00u}, out(2, 0x01020304u);
    tables.enforce(in.data(), out.data(), 2);
    EXPECT_EQ(out, std::vector<uint32_t>(2, 0x01020304u));
    tables.build(1);
    tables.enforce(in.data(), out.data(), 0);
    tables.enforce(in.data(), out.data(), -3);
    EXPECT_EQ(out, std::vector<uint32_t>(2, 0x01020304u));
    // In place, a whole row.
    tables.enforce(in.data(), in.data(), 2);
    EXPECT_EQ(in, (std::vector<uint32_t>{0xFFB50000u, 0xFF00D200u}));
}

} // namespace
} // namespace imaging_test
