// The Depth of Field and Zoom Blur dialogs over a document: each change runs
// the preview once with the value it gives, a paper or pattern change re-runs
// Depth of Field only while that library steers the lens, Reset puts
// everything back in one run, a click places Zoom Blur's centre (outside the
// picture too), and OK records only a run that was applied.
#include "effects_fixture.h"

#include <memory>
#include <string>

#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "document/doc_event.h"
#include "document/edit_area.h"
#include "effects/focus/depth_of_field_dialog.h"
#include "effects/focus/zoom_blur_dialog.h"
#include "support/session_text.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace DB = Zantiq::Orvella::DataBinding;

// The effects keeping the values of each pass.
struct DepthPasses : Fx::DepthOfFieldEffect {
    bool execute(Fx::IEffectArguments* a, Rect* r, bool p, bool m, bool d) override {
        ++passes;
        if (const auto* args = Fx::DepthOfFieldArguments::of(a)) {
            last.maximum = args->maximum;
            last.minimum = args->minimum;
            last.usingSource = args->usingSource;
        }
        return Fx::DepthOfFieldEffect::execute(a, r, p, m, d);
    }
    int passes = 0;
    Fx::DepthOfFieldArguments last;
};

struct ZoomPasses : Fx::ZoomBlurEffect {
    bool execute(Fx::IEffectArguments* a, Rect* r, bool p, bool m, bool d) override {
        ++passes;
        if (const auto* args = Fx::ZoomBlurArguments::of(a)) {
            amount = args->amount;
            centreX = args->centreX;
            centreY = args->centreY;
        }
        return Fx::ZoomBlurEffect::execute(a, r, p, m, d);
    }
    int passes = 0;
    double amount = -1;
    int32_t centreX = 0, centreY = 0;
};

class FocusDialogsTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // The script lines the dialogs record.
        AttachDeclaredLines<Fx::DepthOfFieldArguments>();
        AttachDeclaredLines<Fx::ZoomBlurArguments>();
        doc = Shown(24, 32);
        original = Noise(32, 24, 11);
        Write(doc, original);
    }
    // The steering list with the shipped list file's four sources. Headless
    // the registry has not run its start-up pass, which reads the file in the
    // program, so it is read here.
    static DB::ListDataSource<short>* Steering() {
        auto* list = dynamic_cast<DB::ListDataSource<short>*>(
            DB::DataSourceRegistry::instance()->find(Fx::DepthOfFieldArguments::kUsingListName, false));
        if (list == nullptr) return nullptr;
        orvella_test::ScopedEnv resources("ORVELLA_RESOURCES", orvella_test::resources_dir());
        orvella_test::ScopedEnv language("LANG", "en_US.UTF-8");
        EXPECT_EQ(list->count(), 0u);
        list->load();
        EXPECT_EQ(list->count(), 4u);
        return list;
    }
    template <class T> static DB::TypedDataSource<T>* Source(const char* name) {
        return dynamic_cast<DB::TypedDataSource<T>*>(
            DB::DataSourceRegistry::instance()->find(std::string(name), false));
    }

    Picture::canvas* doc = nullptr;
    Image original;
};

TEST_F(FocusDialogsTest, DepthOfFieldRunsOnceAChangeAndOnlyForTheLibraryThatSteersIt) {
    auto counting = std::make_unique<DepthPasses>();
    DepthPasses* effect = counting.get();
    ASSERT_TRUE(manager->registerEffect(Fx::kDepthOfFieldName, std::move(counting)));
    Fx::DepthOfFieldDialog dialog;
    Source<float>(Fx::DepthOfFieldArguments::kMaximumName)->setValue(20.0f, nullptr);
    Source<float>(Fx::DepthOfFieldArguments::kMinimumName)->setValue(1.0f, nullptr);
    ASSERT_TRUE(dialog.initialize());
    EXPECT_EQ(effect->passes, 1) << "the first preview";
    EXPECT_EQ(effect->last.usingSource, Fx::kDepthFromImage);
    DB::ListDataSource<short>* list = Steering();
    ASSERT_NE(list, nullptr);

    Source<float>(Fx::DepthOfFieldArguments::kMaximumName)->setValue(5.0f, nullptr);
    EXPECT_EQ(effect->passes, 2);
    EXPECT_EQ(effect->last.maximum, 5.0f) << "minsize drives the maximum";
    Source<float>(Fx::DepthOfFieldArguments::kMinimumName)->setValue(2.0f, nullptr);
    EXPECT_EQ(effect->last.minimum, 2.0f) << "maxsize drives the minimum";
    EXPECT_NE(Read(doc), original);

    // The index is the source; the paper re-runs only a paper-steered
    // preview, the pattern only a clone-steered one.
    const struct {
        unsigned long index;
        unsigned int library;
        int runs;
    } cases[] = {
        {1, Fx::kPaperLibraryCode, 1},   {1, Fx::kPatternLibraryCode, 0}, {3, Fx::kPatternLibraryCode, 1},
        {3, Fx::kPaperLibraryCode, 0},   {2, Fx::kPaperLibraryCode, 0},   {0, Fx::kGradientLibraryCode, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.index);
        ASSERT_TRUE(list->setSelectedIndex(k.index == 0 ? 1 : 0));
        ASSERT_TRUE(list->setSelectedIndex(k.index));
        EXPECT_EQ(effect->last.usingSource, int16_t(k.index));
        const int selected = effect->passes;
        dialog.onLibraryItemChanged(k.library);
        EXPECT_EQ(effect->passes - selected, k.runs);
    }

    // Reset: 20, 1 and the image's luminance, in one run.
    const int before = effect->passes;
    dialog.onResetEffect(nullptr, nullptr);
    EXPECT_EQ(effect->passes, before + 1);
    EXPECT_EQ(effect->last.maximum, 20.0f);
    EXPECT_EQ(effect->last.minimum, 1.0f);
    EXPECT_EQ(effect->last.usingSource, Fx::kDepthFromImage);
    EXPECT_EQ(list->getSelectedIndex(), 2u);

    dialog.onCancel();
    dialog.cancelEffect();
    EXPECT_EQ(Read(doc), original);
}

TEST_F(FocusDialogsTest, DepthOfFieldOkRecordsNothingWhenTheEffectRefusesTheRun) {
    // The separator the list shows between the sources and the channels.
    Fx::DepthOfFieldDialog dialog;
    ASSERT_TRUE(dialog.initialize());
    DB::ListDataSource<short>* list = Steering();
    ASSERT_NE(list, nullptr);
    list->addBack(Fx::kDepthSeparator, L"-", true);
    ASSERT_TRUE(list->setSelectedIndex(4));
    EXPECT_EQ(dialog.arguments().usingSource, Fx::kDepthSeparator);
    EXPECT_EQ(Read(doc), original) << "the refused run shows the target unchanged";
    const int steps = Steps(doc);
    orvella_test::RecordingChannel channel;
    dialog.onOK();
    EXPECT_EQ(channel.text().find("variable_blur_concentration"), std::string::npos) << channel.text();
    EXPECT_EQ(Read(doc), original);
    EXPECT_EQ(Steps(doc), steps);
}

TEST_F(FocusDialogsTest, ZoomBlurTakesTheClickAsItsCentreAndResetUnsetsIt) {
    auto counting = std::make_unique<ZoomPasses>();
    ZoomPasses* effect = counting.get();
    ASSERT_TRUE(manager->registerEffect(Fx::kZoomBlurName, std::move(counting)));
    Zantiq::Orvella::Document::EditArea area(Zantiq::Orvella::Platform::Rect{0, 0, 100, 100}, *doc, nullptr);
    Fx::ZoomBlurDialog dialog;
    Source<float>(Fx::ZoomBlurDialog::kAmountName)->setValue(0.3f, nullptr);
    ASSERT_TRUE(dialog.initialize());
    EXPECT_EQ(effect->passes, 1);
    EXPECT_EQ(effect->amount, double(0.3f)) << "the remembered amount";
    EXPECT_EQ(effect->centreX, Fx::kZoomBlurNoCentre);
    const Image middle = Read(doc);

    // Inside the view and far outside the picture: each click is the centre.
    const struct {
        int h, v;
    } clicks[] = {{3, 2}, {-400, 900}};
    for (const auto& k : clicks) {
        SCOPED_TRACE(k.h);
        Zantiq::Orvella::Document::DocEvent click(&area);
        click.windowPoint = Zantiq::Orvella::Document::DocPoint{k.h, k.v};
        Point window{int16_t(k.v), int16_t(k.h)};
        int expected[2] = {0, 0};
        area.window_point_to_picture_fixed(&window, expected);
        const int before = effect->passes;
        dialog.onSemiModalMouseDown(click, &area);
        EXPECT_EQ(effect->passes, before + 1);
        EXPECT_EQ(effect->centreX, expected[0]);
        EXPECT_EQ(effect->centreY, expected[1]);
        EXPECT_NE(Read(doc), middle);
    }

    const int before = effect->passes;
    dialog.onResetEffect(nullptr, nullptr);
    EXPECT_EQ(effect->passes, before + 1) << "one run";
    EXPECT_EQ(effect->amount, double(Fx::ZoomBlurDialog::kDefaultAmount));
    EXPECT_EQ(effect->centreX, Fx::kZoomBlurNoCentre);
    EXPECT_EQ(effect->centreY, Fx::kZoomBlurNoCentre);

    dialog.onCancel();
    dialog.cancelEffect();
    EXPECT_EQ(Read(doc), original);
}

} // namespace
} // namespace effects_test
