// The Fill effect's range check before any work, its refusal of another
// effect's record (nothing run, nothing recorded) and its flags for the
// framework.
#include <gtest/gtest.h>

#include <limits>

#include "effects/fill_effect.h"
#include "effects/negative_effect.h"

namespace fill_effect_test {
namespace {

namespace Fx = Zantiq::Orvella::Effects;

TEST(FillEffect, AcceptsOnlyItsSourcesAmountsAndColours) {
    struct Case {
        int16_t source;
        float amount;
        uint32_t colour;
        bool accepted;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0, 1.0f, 0x00FFFFFFu, true},  {3, 0.0f, 0u, true},          {1, 0.5f, 0x00123456u, true},
        {4, 1.0f, 0u, false},          {-1, 1.0f, 0u, false},        {0, 1.0001f, 0u, false},
        {0, -0.01f, 0u, false},        {0, nan, 0u, false},          {2, 1.0f, 0x01000000u, false},
    };
    Fx::FillEffect effect;
    for (const Case& k : cases) {
        Fx::FillEffectArguments a;
        a.fillSource = k.source;
        a.amount = k.amount;
        a.colour = k.colour;
        EXPECT_EQ(effect.acceptsArguments(&a), k.accepted) << k.source << " " << k.amount << " " << k.colour;
        if (!k.accepted) {
            Rect r{0, 0, 4, 4};
            EXPECT_FALSE(effect.execute(&a, &r, true, false, false)) << "refused before any work";
            EXPECT_FALSE(effect.record(&a)) << "nothing recorded";
        }
    }
}

TEST(FillEffect, AnotherEffectsRecordIsRefusedAndTheFlagsSuitAWholeLayer) {
    Fx::FillEffect effect;
    Fx::NegativeArgs other;
    Rect r{0, 0, 4, 4};
    EXPECT_FALSE(effect.acceptsArguments(&other));
    EXPECT_FALSE(effect.record(&other));
    EXPECT_FALSE(effect.record(nullptr));
    EXPECT_FALSE(effect.execute(&other, &r, true, false, false));
    EXPECT_TRUE(effect.isOpenMPEnabled());
    EXPECT_TRUE(effect.canUseWholeLayer());
    EXPECT_TRUE(effect.respectCanvasBoundriesOnLayer());
    EXPECT_EQ(effect.maxGrowLayerWithSelection(), 0);
}

} // namespace
} // namespace fill_effect_test
