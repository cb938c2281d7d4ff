// The Adjust Colour dialog over a document: its first preview, a slider and
// the source list each re-running it with the value they give, a paper
// change re-running it only while the paper weighs the change, Reset putting
// everything back in one run, and Cancel taking the preview back.
#include "effects_fixture.h"

#include <memory>

#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "effects/tonal/adjust_color_dialog.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace DB = Zantiq::Orvella::DataBinding;

// Adjust Colour keeping the record of each pass.
struct CountingAdjustColor : Fx::AdjustColorEffect {
    bool execute(Fx::IEffectArguments* a, Rect* r, bool p, bool m, bool d) override {
        ++passes;
        if (const auto* args = Fx::AdjustColorArguments::of(a)) last = *args;
        return Fx::AdjustColorEffect::execute(a, r, p, m, d);
    }
    int passes = 0;
    Fx::AdjustColorArguments last;
};

class AdjustColorDialogTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        doc = Shown(24, 32);
        original = Noise(32, 24, 5);
        Write(doc, original);
        auto counting = std::make_unique<CountingAdjustColor>();
        effect = counting.get();
        ASSERT_TRUE(manager->registerEffect(Fx::kAdjustColorName, std::move(counting)));
    }
    static DB::TypedDataSource<float>* Slider(const char* name) {
        return dynamic_cast<DB::TypedDataSource<float>*>(
            DB::DataSourceRegistry::instance()->find(std::string(name), false));
    }
    static DB::ListDataSource<short>* Using() {
        return dynamic_cast<DB::ListDataSource<short>*>(DB::DataSourceRegistry::instance()->find(
            std::string(Fx::AdjustColorDialog::kUsingName), false));
    }

    Picture::canvas* doc = nullptr;
    Image original;
    CountingAdjustColor* effect = nullptr;
};

TEST_F(AdjustColorDialogTest, ChangesPreviewWithTheirValuesAndResetAndCancelGoBack) {
    Fx::AdjustColorDialog dialog;
    for (const char* name :
         {Fx::AdjustColorDialog::kHueName, Fx::AdjustColorDialog::kSaturationName,
          Fx::AdjustColorDialog::kValueName})
        Slider(name)->setValue(0.0f, nullptr);
    ASSERT_TRUE(dialog.initialize());
    EXPECT_EQ(effect->passes, 1) << "the first preview";
    EXPECT_EQ(effect->last.usingSource, 1u);

    Slider(Fx::AdjustColorDialog::kHueName)->setValue(0.3f, nullptr);
    Slider(Fx::AdjustColorDialog::kValueName)->setValue(-0.4f, nullptr);
    EXPECT_EQ(effect->passes, 3);
    EXPECT_EQ(effect->last.hue, 0.3f);
    EXPECT_EQ(effect->last.value, -0.4f);
    const Image previewed = Read(doc);
    EXPECT_NE(previewed, original);

    // The list: the index plus one is the source; the paper re-runs only a
    // paper-weighted preview, the pattern only a clone-weighted one.
    ASSERT_NE(Using(), nullptr);
    struct Case {
        unsigned long index;
        unsigned int library;
        int runs;
    } cases[] = {
        {1, Fx::kPaperLibraryCode, 2}, {1, Fx::kPatternLibraryCode, 1},
        {2, Fx::kPaperLibraryCode, 1}, {3, Fx::kPatternLibraryCode, 2},
        {3, Fx::kPaperLibraryCode, 1}, {0, 0x4C424754, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        const int before = effect->passes;
        ASSERT_TRUE(Using()->setSelectedIndex(k.index == 0 ? 1 : 0));
        ASSERT_TRUE(Using()->setSelectedIndex(k.index));
        const int selected = effect->passes;
        EXPECT_EQ(effect->last.usingSource, k.index + 1);
        dialog.onLibraryItemChanged(k.library);
        EXPECT_EQ(effect->passes - selected, k.runs - 1);
        EXPECT_GT(selected, before);
    }

    // Reset: the list back to Uniform, the sliders to 0, one run.
    const int before = effect->passes;
    dialog.onResetEffect(nullptr, nullptr);
    EXPECT_EQ(effect->passes, before + 1);
    EXPECT_EQ(Using()->getSelectedIndex(), 0u);
    EXPECT_EQ(effect->last.usingSource, 1u);
    EXPECT_EQ(effect->last.hue, 0.0f);
    EXPECT_EQ(effect->last.value, 0.0f);

    // Cancel: the preview taken back, no more runs.
    Slider(Fx::AdjustColorDialog::kHueName)->setValue(0.2f, nullptr);
    const int cancelledAt = effect->passes;
    dialog.onCancel();
    dialog.cancelEffect();
    EXPECT_EQ(Read(doc), original);
    Slider(Fx::AdjustColorDialog::kHueName)->setValue(0.1f, nullptr);
    EXPECT_EQ(effect->passes, cancelledAt);
}

} // namespace
} // namespace effects_test
