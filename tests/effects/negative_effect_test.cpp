// Negative's script line: the keyword alone, read, written, listed and
// recorded as its bare token; and its pass over an area of a picture.
#include "effects_fixture.h"

#include "effects/tonal/negative_effect.h"
#include "resources/alerts.h"
#include "rip/tile.h"

namespace effects_test {
namespace {

class NegativeEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::NegativeArgs>();
        Fx::declaration<Fx::NegativeArgs>().attachMenu();
        previousAlerts = Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    }
    void TearDown() override {
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(previousAlerts);
        EffectsTest::TearDown();
    }
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Resources::IAlertPresenter* previousAlerts = nullptr;
};

TEST_F(NegativeEffectTest, ItsLineAndStoredTokensAreReadWrittenAndListedAsRecorded) {
    const std::vector<orvella_test::LineRecordCase> lines = {
        {"negative\n", {{true, "0018000000000008", "\n"}, {"negative\n#0", "\n"}, ""}},
        {"negative 3\n", RefusedLine(kUnexplainedRefusal)},
    };
    const std::vector<orvella_test::TokenRecordCase> tokens = {
        {"0018000000000008", {{"negative\n#0", "\n"}, 0}},
        // A token with anything after its header is not this line's.
        {"001800000000000A0003", {{"#3", "\n"}, 0}},
    };
    ExpectLineTable(lines, tokens, alerts.shown);
}

TEST_F(NegativeEffectTest, ItsRecordIsTheBareToken) {
    Fx::NegativeEffect effect;
    Fx::NegativeArgs args;
    orvella_test::RecordingChannel channel;
    ASSERT_TRUE(effect.record(&args));
    const std::vector<unsigned char> bytes = channel.bytes();
    EXPECT_EQ(orvella_test::session_hex(bytes), "0018000000000008");
    EXPECT_EQ(orvella_test::session_to_text(bytes), "negative\n");
}

// An area across tile borders on every side, over painted tiles and tiles
// still of the fill value: the colours inside inverted, alpha kept, every
// pixel outside as it was.
TEST_F(NegativeEffectTest, ItInvertsTheColoursOfItsAreaAlone) {
    namespace tile_store = Zantiq::Orvella::Picture::tile_store;
    constexpr int kWidth = 530, kHeight = 300, kPainted = 150;
    static_assert(Zantiq::Orvella::RIP::kTileSize < kPainted * 2 && kWidth > 2 * Zantiq::Orvella::RIP::kTileSize);
    auto* db = tile_store::create(short(kWidth), short(kHeight), 0x80000000u, Zantiq::Orvella::RIP::tile_data_type(0),
                                  0.0, 0.0);
    ASSERT_NE(db, nullptr);
    Image before = Noise(kWidth, kPainted, 7u);
    for (size_t i = 0; i < before.size(); ++i) before[i] |= uint32_t(i % 251) << 24;
    for (int y = 0; y < kPainted; ++y)
        ASSERT_TRUE(tile_store::put_row(db, y, 0, kWidth, before.data() + size_t(y) * kWidth));
    before.resize(size_t(kWidth) * kHeight, 0x80000000u);
    Fx::NegativeEffect effect;
    Fx::NegativeArgs args;
    args.database = db;
    Rect area{7, 100, 290, 500};
    ASSERT_TRUE(effect.execute(&args, &area, true, false, false));
    Image after(before.size());
    for (int y = 0; y < kHeight; ++y)
        ASSERT_TRUE(tile_store::get_row(db, y, 0, kWidth, after.data() + size_t(y) * kWidth));
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = y >= area.top && y < area.bottom && x >= area.left && x < area.right;
            const uint32_t was = before[size_t(y) * kWidth + x];
            wrong += after[size_t(y) * kWidth + x] != (inside ? was ^ 0x00FFFFFFu : was);
        }
    EXPECT_EQ(wrong, 0);
    tile_store::dispose(db);
}

} // namespace
} // namespace effects_test
