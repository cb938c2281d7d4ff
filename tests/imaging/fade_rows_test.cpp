// The pixel rule of Fade: the weight of a fraction at its ends and middle,
// and the rows it moves back, with and without their mask bytes.
#include "imaging_fixture.h"

#include "imaging/fade_rows.h"

#include <cmath>
#include <limits>
#include <vector>

namespace imaging_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

TEST(FadeRows, WeightOfAFraction) {
    const struct {
        double fraction;
        uint16_t weight;
    } cases[] = {{0.0, 0},        {1.0, 65535},   {0.5, 32768}, {0.25, 16384},
                 {-0.5, 0},       {1.5, 65535},   {std::nan(""), 0},
                 {std::numeric_limits<double>::infinity(), 65535}};
    for (const auto& c : cases) EXPECT_EQ(Im::fade_weight(c.fraction), c.weight) << c.fraction;
}

TEST(FadeRows, PixelsMoveBackTowardsTheirSavedValues) {
    const struct {
        double fraction;
        uint32_t now, before;
        uint32_t keepMask, fadeMask;
    } cases[] = {
        // Nothing moves at 0; at 1 every byte reaches the saved one exactly.
        {0.0, 0x80FF0010u, 0x10003456u, 0x80FF0010u, 0x80FF0010u},
        {1.0, 0x80FF0010u, 0x10003456u, 0x80003456u, 0x10003456u},
        // Fading the mask weighs each colour by its coverage: a clear word's
        // colour takes no part, so the paint keeps its colour as it fades.
        {1.0, 0x00000000u, 0xFFFFFFFFu, 0x00FFFFFFu, 0xFF000000u},
        {1.0, 0xFFFFFFFFu, 0x00000000u, 0xFF000000u, 0x00000000u},
        // Half way: 0 and 255 meet at 127 either way, 10 and 11 at 10.
        {0.5, 0x00FF000Au, 0xFF00FF0Bu, 0x007F7F0Au, 0x7FFF000Au},
        {0.5, 0xFF00FF0Bu, 0x00FF000Au, 0xFF7F7F0Au, 0x7FFF000Au},
        // Two half-covered words meet half way in colour, as their coverage is equal.
        {0.5, 0x80FF0000u, 0x800000FFu, 0x807F007Fu, 0x80800080u},
    };
    std::vector<uint32_t> row, before;
    for (const auto& c : cases) {
        row.push_back(c.now);
        before.push_back(c.before);
    }
    for (const auto rule : {Im::FadeRule::kKeepMask, Im::FadeRule::kFadeMask}) {
        std::vector<uint32_t> faded = row;
        for (size_t i = 0; i < faded.size(); ++i)
            Im::fade_row(&faded[i], &before[i], 1, Im::fade_weight(cases[i].fraction), rule);
        for (size_t i = 0; i < faded.size(); ++i)
            EXPECT_EQ(faded[i], rule == Im::FadeRule::kKeepMask ? cases[i].keepMask : cases[i].fadeMask)
                << "case " << i << (rule == Im::FadeRule::kKeepMask ? " keeping" : " fading") << " the mask";
    }
    // A run fades every pixel it covers and none past it.
    std::vector<uint32_t> run(5, 0x00000000u), saved(5, 0x00FEFEFEu);
    Im::fade_row(run.data(), saved.data(), 4, Im::fade_weight(0.5), Im::FadeRule::kKeepMask);
    EXPECT_EQ(run, (std::vector<uint32_t>{0x7F7F7Fu, 0x7F7F7Fu, 0x7F7F7Fu, 0x7F7F7Fu, 0u}));
}

} // namespace
} // namespace imaging_test
