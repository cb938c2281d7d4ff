// The Express Texture dialog over a document: the first opening's values,
// each change running the preview once with what it gives, the list's
// selection and nothing else of it, paper and pattern changes only for the
// library that gives the texture, remembered amounts the effect refuses put
// back, Reset in one run, nothing after Cancel; and the effect's record
// answering whether it wrote the line.
#include "effects_fixture.h"

#include <cmath>
#include <memory>
#include <string>

#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "effects/surface/express_texture_dialog.h"
#include "effects/focus/zoom_blur_effect.h"
#include "support/session_text.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace DB = Zantiq::Orvella::DataBinding;
using ExpressDialog = Fx::ExpressTextureDialog;

// The effect keeping the record of each pass.
struct ExpressPasses : Fx::ExpressTextureEffect {
    bool execute(Fx::IEffectArguments* a, Rect* r, bool p, bool m, bool d) override {
        ++passes;
        if (const auto* args = Fx::ExpressTextureArguments::of(a)) last = *args;
        return Fx::ExpressTextureEffect::execute(a, r, p, m, d);
    }
    int passes = 0;
    Fx::ExpressTextureArguments last;
};

class ExpressTextureDialogTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::ExpressTextureArguments>();
        auto counting = std::make_unique<ExpressPasses>();
        effect = counting.get();
        ASSERT_TRUE(manager->registerEffect(Fx::kExpressTextureName, std::move(counting)));
        doc = Shown(20, 16);
        original = Noise(16, 20, 5);
        Write(doc, original);
    }
    // The sources list with the shipped file's three items. Headless the
    // registry has not run its start-up pass, which reads the file in the
    // program, so it is read here.
    static DB::ListDataSource<Fx::ExpressTextureUsing>* Sources() {
        auto* list = dynamic_cast<DB::ListDataSource<Fx::ExpressTextureUsing>*>(
            DB::DataSourceRegistry::instance()->find(Fx::kExpressUsingList, false));
        if (list == nullptr) return nullptr;
        orvella_test::ScopedEnv resources("ORVELLA_RESOURCES", orvella_test::resources_dir());
        orvella_test::ScopedEnv language("LANG", "en_US.UTF-8");
        list->load();
        EXPECT_EQ(list->count(), 3u);
        return list;
    }
    static DB::TypedDataSource<float>* Amount(const char* name) {
        return dynamic_cast<DB::TypedDataSource<float>*>(
            DB::DataSourceRegistry::instance()->find(std::string(name), false));
    }

    ExpressPasses* effect = nullptr;
    Picture::canvas* doc = nullptr;
    Image original;
};

TEST_F(ExpressTextureDialogTest, EachChangeRunsOnceAndOnlyTheLibraryGivingTheTextureReruns) {
    ExpressDialog dialog;
    ASSERT_TRUE(dialog.initialize());
    EXPECT_EQ(effect->passes, 1) << "the first preview";
    EXPECT_EQ(effect->last.usingSource, Fx::kExpressFromPaper);
    EXPECT_EQ(effect->last.thresh1, double(1.1f));
    EXPECT_EQ(effect->last.thresh2, double(0.8f));
    EXPECT_EQ(effect->last.contrast, 3.0);
    EXPECT_NE(Read(doc), original);
    DB::ListDataSource<Fx::ExpressTextureUsing>* list = Sources();
    ASSERT_NE(list, nullptr);

    const struct {
        const char* name;
        double Fx::ExpressTextureArguments::*field;
    } amounts[] = {{ExpressDialog::kThresholdName, &Fx::ExpressTextureArguments::thresh1},
                   {ExpressDialog::kGrainName, &Fx::ExpressTextureArguments::thresh2},
                   {ExpressDialog::kContrastName, &Fx::ExpressTextureArguments::contrast}};
    for (const auto& k : amounts) {
        SCOPED_TRACE(k.name);
        const int before = effect->passes;
        Amount(k.name)->setValue(2.5f, nullptr);
        EXPECT_EQ(effect->passes, before + 1);
        EXPECT_EQ(effect->last.*k.field, 2.5);
    }

    // The selected key is the source; the paper reruns only a paper
    // texture, the pattern only the original's luminance.
    const struct {
        Fx::ExpressTextureUsing key;
        unsigned int library;
        int runs;
    } cases[] = {
        {Fx::ExpressTextureUsing::kPaper, Fx::kPaperLibraryCode, 1},
        {Fx::ExpressTextureUsing::kPaper, Fx::kPatternLibraryCode, 0},
        {Fx::ExpressTextureUsing::kOriginalLuminance, Fx::kPatternLibraryCode, 1},
        {Fx::ExpressTextureUsing::kOriginalLuminance, Fx::kPaperLibraryCode, 0},
        {Fx::ExpressTextureUsing::kImageLuminance, Fx::kPaperLibraryCode, 0},
        {Fx::ExpressTextureUsing::kImageLuminance, Fx::kPatternLibraryCode, 0},
        {Fx::ExpressTextureUsing::kPaper, Fx::kGradientLibraryCode, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.key));
        ASSERT_TRUE(list->setSelectedIndex(list->getIndexOfKey(k.key) == 0 ? 1 : 0));
        const int before = effect->passes;
        ASSERT_TRUE(list->setSelectedKey(k.key));
        EXPECT_EQ(effect->passes, before + 1);
        EXPECT_EQ(effect->last.usingSource, int16_t(k.key));
        dialog.onLibraryItemChanged(k.library);
        EXPECT_EQ(effect->passes - before - 1, k.runs);
    }

    // Announcements other than the selection, and calls without a sender
    // or with other arguments, run nothing.
    const int before = effect->passes;
    list->batchChange(true);
    list->addBack(Fx::ExpressTextureUsing::kPaper, L"Paper again");
    list->batchChange(true);
    list->batchChange(false); // still inside the outer batch
    EXPECT_EQ(effect->passes, before);
    const DB::PropertyChangedEventArgs listChange(DB::ListProperty::kList), selection(DB::ListProperty::kSelection);
    const DB::PropertyChangedEventArgs enabled(DB::ListProperty::kItemsEnabled);
    dialog.onUsingSelectedChanged(list, &listChange);
    dialog.onUsingSelectedChanged(list, &enabled);
    dialog.onUsingSelectedChanged(nullptr, &selection);
    dialog.onUsingSelectedChanged(list, nullptr);
    EXPECT_EQ(effect->passes, before);

    // Reset: paper, 1.1, 0.8 and 3 in one run.
    dialog.onResetEffect(nullptr, nullptr);
    EXPECT_EQ(effect->passes, before + 1);
    EXPECT_EQ(effect->last.usingSource, Fx::kExpressFromPaper);
    EXPECT_EQ(effect->last.thresh1, double(1.1f));
    EXPECT_EQ(effect->last.contrast, 3.0);
    EXPECT_EQ(list->getSelectedKey(), Fx::ExpressTextureUsing::kPaper);

    // After Cancel nothing previews any more.
    dialog.onCancel();
    dialog.cancelEffect();
    EXPECT_EQ(Read(doc), original);
    const int cancelled = effect->passes;
    Amount(ExpressDialog::kGrainName)->setValue(1.0f, nullptr);
    (void)list->setSelectedKey(Fx::ExpressTextureUsing::kImageLuminance);
    dialog.onLibraryItemChanged(Fx::kPaperLibraryCode);
    EXPECT_EQ(effect->passes, cancelled);
}

TEST_F(ExpressTextureDialogTest, RememberedAmountsTheEffectRefusesGoBackToTheirDefaults) {
    ExpressDialog dialog;
    Amount(ExpressDialog::kThresholdName)->setValue(4.0001f, nullptr);
    Amount(ExpressDialog::kGrainName)->setValue(std::nanf(""), nullptr);
    Amount(ExpressDialog::kContrastName)->setValue(4.0f, nullptr); // the end of the range is kept
    ASSERT_TRUE(dialog.initialize());
    EXPECT_EQ(effect->passes, 1);
    EXPECT_EQ(effect->last.thresh1, double(1.1f));
    EXPECT_EQ(effect->last.thresh2, double(0.8f));
    EXPECT_EQ(effect->last.contrast, 4.0);
    EXPECT_EQ(Amount(ExpressDialog::kThresholdName)->getValue(), 1.1f);

    // A list without a selection names no source: the run is refused, the
    // document shows the target unchanged and OK records nothing.
    DB::ListDataSource<Fx::ExpressTextureUsing>* list = Sources();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->setSelectedKey(Fx::ExpressTextureUsing::kImageLuminance));
    EXPECT_NE(Read(doc), original);
    list->setSelectedIndex(DB::NoSelection);
    EXPECT_EQ(dialog.arguments().usingSource, 0);
    EXPECT_EQ(Read(doc), original);
    const int steps = Steps(doc);
    orvella_test::RecordingChannel channel;
    dialog.onOK();
    EXPECT_EQ(channel.text().find("express_texture"), std::string::npos) << channel.text();
    EXPECT_EQ(Steps(doc), steps);
}

class ExpressTextureRecordTest : public EffectsTest {};

TEST_F(ExpressTextureRecordTest, AnswersWhetherItRecordedTheLine) {
    const double nan = std::nan("");
    const struct {
        const char* what;
        double t1, t2, con;
        bool recorded;
    } cases[] = {
        {"the defaults", 1.1, 0.8, 3.0, true},   {"all 0", 0, 0, 0, true},
        {"all 4", 4, 4, 4, true},                {"threshold past 4", 4.0001, 1, 1, false},
        {"grain below 0", 1, -0.5, 1, false},    {"contrast not a number", 1, 1, nan, false},
        {"threshold not a number", nan, 1, 1, false},
    };
    Fx::ExpressTextureEffect effect;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Fx::ExpressTextureArguments args;
        args.thresh1 = k.t1;
        args.thresh2 = k.t2;
        args.contrast = k.con;
        orvella_test::RecordingChannel channel;
        EXPECT_EQ(effect.record(&args), k.recorded);
        EXPECT_EQ(channel.text().find("express_texture") != std::string::npos, k.recorded) << channel.text();
    }
    // No record, or one of another effect.
    Fx::ZoomBlurArguments other;
    orvella_test::RecordingChannel channel;
    EXPECT_FALSE(effect.record(nullptr));
    EXPECT_FALSE(effect.record(&other));
    EXPECT_EQ(channel.text(), "");
}

} // namespace
} // namespace effects_test
