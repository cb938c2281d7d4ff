// The Fade dialog's amount and the effect's own check: a slider value held to
// 0 to 1 in whole hundredths, and an amount just outside 0 to 1 (or not a
// number) refused by the effect.
#include "effects_fixture.h"

#include <cmath>
#include <limits>

#include "effects/tonal/fade_dialog.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

TEST(FadeAmount, ASliderValueIsHeldToWholeHundredths) {
    const struct {
        float value, amount;
    } cases[] = {{0.0f, 0.0f},  {1.0f, 1.0f},       {0.254f, 0.25f}, {0.256f, 0.26f},
                 {-0.1f, 0.0f}, {1.0000001f, 1.0f}, {7.0f, 1.0f},    {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) EXPECT_EQ(Fx::fade_amount_of(c.value), c.amount) << c.value;
}

class FadeEffectTest : public EffectsTest {};

TEST_F(FadeEffectTest, OnlyAnAmountFromZeroToOneWithSavedPixelsRuns) {
    Picture::canvas* c = Shown(8, 8);
    Fx::FadeEffect effect;
    Fx::FadeArguments args;
    args.amount = 0.5f;
    EXPECT_FALSE(effect.acceptsArguments(&args)) << "no saved pixels";
    args.before = c->pixel_db;
    const struct {
        float amount;
        bool runs;
    } cases[] = {{0.0f, true},
                 {1.0f, true},
                 {0.37f, true},
                 {std::nextafter(1.0f, 2.0f), false},
                 {-0.0001f, false},
                 {std::numeric_limits<float>::quiet_NaN(), false}};
    for (const auto& k : cases) {
        args.amount = k.amount;
        EXPECT_EQ(effect.acceptsArguments(&args), k.runs) << k.amount;
    }
}

} // namespace
} // namespace effects_test
