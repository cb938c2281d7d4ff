// Negative's script line: the keyword alone, read, written, listed and
// recorded as its bare token.
#include "effects_fixture.h"

#include "effects/tonal/negative_effect.h"
#include "resources/alerts.h"

namespace effects_test {
namespace {

class NegativeEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        Fx::attach_negative_effect();
        previousAlerts = Zantiq::Orvella::Framework::AlertPresenterSlot::set(&alerts);
    }
    void TearDown() override {
        Zantiq::Orvella::Framework::AlertPresenterSlot::set(previousAlerts);
        EffectsTest::TearDown();
    }
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Framework::IAlertPresenter* previousAlerts = nullptr;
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

} // namespace
} // namespace effects_test
