// The Fill effect's range check before any work, its refusal of another
// effect's record (nothing run, nothing recorded), its flags for the
// framework, and a run into the channel being edited: the values take the
// colour's luminance at the amount inside the effect's area, the picture
// stays, one undo step.
#include "effects_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <vector>

#include "effects/fill/fill_effect.h"
#include "effects/tonal/negative_effect.h"
#include "masks/channel_list.h"
#include "picture/undo_masks.h"
#include "selection/paint_bucket.h"
#include "selection/rect_selection.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Selection = Zantiq::Orvella::Selection;

namespace fill_effect_test {
namespace {

namespace Fx = Zantiq::Orvella::Effects;

// The sources run from 0 to 3 and the amounts from 0 to 1, ends included, and a colour must have
// an empty top byte. Each refused case breaks just one of these rules, so a failure points at the
// check concerned.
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
            // There is no document or fixture in this test, so execute has to return false from
            // the arguments alone, before it looks for anything to fill. execute and record are
            // each called directly and must refuse by themselves, without relying on an earlier
            // acceptsArguments.
            Rect r{0, 0, 4, 4};
            EXPECT_FALSE(effect.execute(&a, &r, true, false, false)) << "refused before any work";
            EXPECT_FALSE(effect.record(&a)) << "nothing recorded";
        }
    }
}

// The effect gets its arguments through a common base, so it has to find out whose record it holds
// before reading any field. Null is refused in the same way as a foreign record.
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

// The channels area's answers about the channel list, as its services give them.
struct FillTestChannels : Picture::IChannels {
    // A missing entry answers 0 and the two below answer null, so a canvas with no channel
    // selected can be asked as well.
    int mask_entry_kind(mask_entry* e) override { return e != nullptr ? e->type : 0; }
    void* mask_entry_mask(mask_entry* e) override { return e != nullptr ? e->mask : nullptr; }
    // The cast holds because the masks in this file's entries come from new_user_mask. An entry
    // with another kind of mask behind it would break it.
    Picture::picture_database* mask_database(void* mask) override {
        return mask != nullptr ? &static_cast<user_mask*>(mask)->database : nullptr;
    }
};

class FillEffectRun : public effects_test::EffectsTest {
protected:
    // Setting the service hands back the one registered before, which is kept so that TearDown can
    // restore it.
    void SetUp() override {
        EffectsTest::SetUp();
        (void)manager->registerEffect(Fx::kFillName, std::make_unique<Fx::FillEffect>());
        // The fills find the channel being edited through the channels' services.
        mChannels = Registered<Picture::IChannels>::set(&channels);
    }
    // The fill source is a global setting, so it is reset even when a failed assertion ended the
    // test early. The earlier service goes back last, after the base has torn down, but before
    // this fixture and its channels member are destroyed; otherwise the registry would keep a
    // dangling pointer.
    void TearDown() override {
        Selection::external_set_fill_with(0);
        EffectsTest::TearDown();
        Registered<Picture::IChannels>::set(mChannels);
    }
    FillTestChannels channels;
    Picture::IChannels* mChannels = nullptr;
};

TEST_F(FillEffectRun, AChannelBeingEditedTakesTheLuminanceInsideTheAreaAndThePictureStays) {
    struct Case {
        float amount;
        bool rectangle; // a selected rectangle limits the fill
    };
    // Each case builds its own canvas and channel, so no fill works on the result of another.
    for (const Case& k : {Case{1.0f, false}, Case{0.5f, false}, Case{1.0f, true}}) {
        SCOPED_TRACE(testing::Message() << "amount " << k.amount << (k.rectangle ? ", in a rectangle" : ""));
        Picture::canvas* c = Shown(8, 16);
        const effects_test::Image before = effects_test::Noise(16, 8, 5);
        effects_test::Write(c, before);
        TKvoStringUTF8 name;
        user_mask* m = new_user_mask(c, c, name);
        ASSERT_NE(m, nullptr);
        mask_entry* entry = new_mask(c, c, mask_channel, name, m);
        ASSERT_NE(entry, nullptr);
        std::vector<uint32_t> values(16);
        // The 16 columns step from 0 to 15 * 17 = 255, the whole range of a channel, and each row
        // is the same.
        for (int x = 0; x < 16; ++x) values[size_t(x)] = uint32_t(x * 17);
        for (short y = 0; y < 8; ++y) ASSERT_TRUE(put_mask_span(m, y, 0, 16, values.data(), 0));
        select_mask(c, entry, true);
        if (k.rectangle) ASSERT_TRUE(Selection::make_rect_selection(c, Rect{2, 4, 6, 12}, Selection::kNew, false));
        // Starts from a value other than the effect's source 0, so the check after the run can
        // tell that the run set it.
        Selection::external_set_fill_with(3);
        const int steps = Steps(c);
        Fx::FillEffectArguments args;
        args.fillSource = 0;
        args.amount = k.amount;
        // The three colour bytes are equal, so the luminance is 128 whatever the weights are.
        args.colour = 0x00808080u;
        ASSERT_TRUE(manager->scriptEffect(Fx::kFillName, &args, Fx::kFillToken));
        EXPECT_EQ(Steps(c), steps + 1);
        EXPECT_EQ(Selection::get_fill_with_value(), 0) << "the effect's source stays the paint bucket's";
        const effects_test::Image after = effects_test::Read(c);
        for (size_t i = 0; i < after.size(); ++i)
            ASSERT_EQ(after[i] & 0x00FFFFFFu, before[i] & 0x00FFFFFFu) << "the picture stays, pixel " << i;
        std::vector<uint32_t> out(16);
        for (short y = 0; y < 8; ++y) {
            ASSERT_TRUE(get_mask_span(m, y, 0, 16, out.data(), 0));
            for (int x = 0; x < 16; ++x) {
                const int old = x * 17, got = int(out[size_t(x)] & 0xFF);
                // Repeats the rectangle given as top 2, left 4, bottom 6, right 12, with the far
                // edges exclusive. At half amount a value lands midway to 128: column 15 goes from
                // 255 to 191, and a difference of 1 either way is allowed for rounding.
                const bool inside = !k.rectangle || (y >= 2 && y < 6 && x >= 4 && x < 12);
                if (!inside)
                    EXPECT_EQ(got, old) << x << "," << y << " outside the area";
                else if (k.amount == 1.0f)
                    EXPECT_EQ(got, 128) << x << "," << y;
                else
                    EXPECT_LE(std::abs(got - (old + 128) / 2), 1) << x << "," << y;
            }
        }
        // The canvas must stop naming the channel as the one being edited before its list is
        // disposed.
        select_mask(c, nullptr, true);
        dispose_mask_params(c);
    }
}

} // namespace
} // namespace fill_effect_test
