// The Highpass dialog over a document: it previews its first values at once,
// each control runs one preview with the value it gives, its own preview
// switch off takes the preview back and leaves later changes off the
// document until OK applies them once, and with the switch on OK records
// without a second run.
#include "effects_fixture.h"

#include <memory>
#include <string>

#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "effects/esoterica/highpass_dialog.h"
#include "effects/focus/image_processing_effects.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace DB = Zantiq::Orvella::DataBinding;

// Highpass keeping the values of each pass.
struct HighpassPasses : Fx::HighpassEffect {
    // Counts the pass and copies its values before handing on to the real effect, so a pass the
    // effect then turns down is counted too. When the arguments are not highpass ones, amount and
    // aperture keep what the pass before left.
    bool execute(Fx::IEffectArguments* a, Rect* r, bool p, bool m, bool d) override {
        ++passes;
        if (const auto* args = Fx::HighpassArguments::of(a)) {
            amount = args->image.amount;
            aperture = args->image.aperture_type;
        }
        return Fx::HighpassEffect::execute(a, r, p, m, d);
    }
    int passes = 0;
    // Both start at -1, which no test expects, so a check cannot succeed before a pass has run.
    float amount = -1;
    int aperture = -1;
};

class HighpassDialogTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::SoftenArguments, Fx::SharpenArguments, Fx::HighpassArguments>();
        auto counting = std::make_unique<HighpassPasses>();
        // The plain pointer is taken before the move, which empties counting; from then on the
        // fixture reads the counts through it without owning the effect.
        effect = counting.get();
        ASSERT_TRUE(manager->registerEffect(Fx::kHighpassName, std::move(counting)));
        doc = Shown(24, 32);
        original = Noise(32, 24, 5);
        Write(doc, original);
    }
    // T must be the type the source was registered with: bool for the preview switch, std::wstring
    // for the aperture, float for the amount. With another type the cast gives null.
    template <class T> static DB::TypedDataSource<T>* Source(const char* name) {
        return dynamic_cast<DB::TypedDataSource<T>*>(
            DB::DataSourceRegistry::instance()->find(std::string(name), false));
    }

    HighpassPasses* effect = nullptr;
    Picture::canvas* doc = nullptr;
    Image original;
};

TEST_F(HighpassDialogTest, ItPreviewsItsFirstValuesAndEachControlOnce) {
    Fx::HighpassDialog dialog;
    ASSERT_TRUE(dialog.initialize());
    EXPECT_EQ(effect->passes, 1) << "the first preview";
    EXPECT_EQ(effect->amount, 3.0f);
    EXPECT_EQ(effect->aperture, 1);
    EXPECT_NE(Read(doc), original);
    EXPECT_TRUE(Source<bool>(Fx::kHighpassPreviewName)->getValue());

    // The number is read from the front of the text: a leading space is passed over and "2nd"
    // gives 2, but "x2" has no number at its start and gives 0.
    const struct {
        const wchar_t* text;
        int aperture;
    } apertures[] = {{L"2", 2}, {L"2nd", 2}, {L" 1", 1}, {L"x2", 0}};
    for (const auto& k : apertures) {
        // Taken anew each round. "2nd" after "2" leaves the aperture at 2 and still runs a pass,
        // so the count goes 1, 2, 3, 4 and stays at 4 for "x2".
        const int passes = effect->passes;
        Source<std::wstring>(Fx::kHighpassApertureName)->setValue(k.text, nullptr);
        EXPECT_EQ(dialog.arguments().aperture_type, k.aperture);
        // An aperture the effect refuses runs no pass.
        EXPECT_EQ(effect->passes, passes + (k.aperture != 0 ? 1 : 0));
    }
    // The loop leaves the aperture at 0, which runs no pass, so a valid one must be back before
    // the amount can show in the effect.
    Source<std::wstring>(Fx::kHighpassApertureName)->setValue(L"2", nullptr);
    Source<float>(Fx::kHighpassAmountName)->setValue(12.5f, nullptr);
    EXPECT_EQ(effect->amount, 12.5f);
    EXPECT_EQ(effect->aperture, 2);
    dialog.cancelEffect();
    EXPECT_EQ(Read(doc), original) << "Cancel takes the preview back";
}

TEST_F(HighpassDialogTest, ItsSwitchOffLeavesTheDocumentUntilOKAppliesOnce) {
    // Counted before the dialog opens, so the one step expected at the end covers the preview, its
    // removal and OK together.
    const int steps = Steps(doc);
    std::string recorded;
    {
        // The inner block ends the dialog before the last checks, so they see what stays in the
        // document once it is gone.
        Fx::HighpassDialog dialog;
        ASSERT_TRUE(dialog.initialize());
        Source<bool>(Fx::kHighpassPreviewName)->setValue(false, nullptr);
        EXPECT_EQ(Read(doc), original) << "switched off: the preview is taken back";
        const int passes = effect->passes;
        Source<float>(Fx::kHighpassAmountName)->setValue(7.0f, nullptr);
        EXPECT_EQ(effect->passes, passes) << "no run while the switch is off";
        EXPECT_EQ(dialog.arguments().amount, 7.0f);
        EXPECT_EQ(Read(doc), original);
        // Opened just before OK, so the text holds what OK records.
        orvella_test::RecordingChannel channel;
        dialog.onOK();
        recorded = channel.text();
        EXPECT_EQ(effect->passes, passes + 1) << "OK applies once";
        EXPECT_EQ(effect->amount, 7.0f);
        // The switch is kept from one opening to the next: on again for the others.
        Source<bool>(Fx::kHighpassPreviewName)->setValue(true, nullptr);
    }
    EXPECT_NE(Read(doc), original);
    EXPECT_EQ(Steps(doc), steps + 1);
    // The aperture was never touched, so the line carries its first value, 1, beside the changed
    // amount.
    EXPECT_NE(recorded.find("highpass aperture_type 1 amount    7.00000\n"), std::string::npos) << recorded;
}

TEST_F(HighpassDialogTest, WithTheSwitchOnOKRecordsWithoutASecondRun) {
    const int steps = Steps(doc);
    std::string recorded;
    Image previewed;
    {
        Fx::HighpassDialog dialog;
        ASSERT_TRUE(dialog.initialize());
        Source<float>(Fx::kHighpassAmountName)->setValue(5.0f, nullptr);
        // Read after the pass at 5 and before OK, to show later that OK leaves these very pixels.
        previewed = Read(doc);
        const int passes = effect->passes;
        orvella_test::RecordingChannel channel;
        dialog.onOK();
        recorded = channel.text();
        EXPECT_EQ(effect->passes, passes);
    }
    EXPECT_EQ(Read(doc), previewed);
    // Two previews ran, at 3 and at 5, yet the document gains a single step.
    EXPECT_EQ(Steps(doc), steps + 1);
    EXPECT_NE(recorded.find("highpass aperture_type 1 amount    5.00000\n"), std::string::npos) << recorded;
}

} // namespace
} // namespace effects_test
