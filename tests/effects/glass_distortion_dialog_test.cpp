// The Glass Distortion dialog over a document: the record fields its controls
// give and which of them the effect takes, one preview a change with that
// value, list changes other than the selection ignored, a paper or pattern
// change re-running the preview only while that library drives it, kept
// values the effect would refuse put back, Reset, and OK recording only a
// run that was applied.
#include "effects_fixture.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "effects/focus/glass_distortion_dialog.h"
#include "effects/focus/glass_distortion_effect.h"
#include "support/session_text.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace DB = Zantiq::Orvella::DataBinding;

// The effect keeping the record of each pass.
struct GlassPasses : Fx::GlassDistortionEffect {
    // The pass is counted and its record copied before the real effect runs, so a run the effect
    // refuses is seen as well. When the arguments are not a Glass Distortion record, last keeps
    // the values of the pass before.
    bool execute(Fx::IEffectArguments* a, Rect* r, bool p, bool m, bool d) override {
        ++passes;
        if (const auto* args = Fx::GlassDistortionArgs::of(a)) last = *args;
        return Fx::GlassDistortionEffect::execute(a, r, p, m, d);
    }
    int passes = 0;
    Fx::GlassDistortionArgs last;
};

class GlassDialogTest : public EffectsTest {
protected:
    // The base set-up comes first, then the script lines are attached so that OK has something to
    // record with. The two picture helpers take the sizes in opposite order: 24, 32 for Shown and
    // 32, 24 for Noise.
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::GlassDistortionArgs>();
        doc = Shown(24, 32);
        original = Noise(32, 24, 5);
        Write(doc, original);
    }
    // The result is null when the name is not found or when T is not the type the source holds.
    // The tests use it unchecked, so name and type must match, and they call it only after the
    // dialog has been constructed.
    template <class T> static DB::TypedDataSource<T>* Source(const char* name) {
        return dynamic_cast<DB::TypedDataSource<T>*>(
            DB::DataSourceRegistry::instance()->find(std::string(name), false));
    }
    // A list with its shipped file read (headless the registry's start-up
    // pass, which reads it in the program, has not run).
    template <class K> static DB::ListDataSource<K>* List(const char* name) {
        // K must be the key type the list was made with, or the cast gives null, which is why most
        // callers assert on the result. The two environment settings last only until this function
        // returns, long enough for load. Each call loads the file again.
        auto* list = dynamic_cast<DB::ListDataSource<K>*>(DB::DataSourceRegistry::instance()->find(name, false));
        if (list == nullptr) return nullptr;
        orvella_test::ScopedEnv resources("ORVELLA_RESOURCES", orvella_test::resources_dir());
        orvella_test::ScopedEnv language("LANG", "en_US.UTF-8");
        list->load();
        return list;
    }
    // Replaces the registered effect with the counting one. The pointer is taken before the move
    // because the manager owns the effect afterwards; it stays usable only as long as the manager
    // keeps that effect. Tests call this before constructing the dialog, so that its first preview
    // is counted too.
    GlassPasses* Counting() {
        auto counting = std::make_unique<GlassPasses>();
        GlassPasses* effect = counting.get();
        EXPECT_TRUE(manager->registerEffect(Fx::kGlassDistortionName, std::move(counting)));
        return effect;
    }
    // Takes the values as the controls hold them, not as the record stores them: an amount of 2
    // becomes 4 in the record. The tests call it before initialize, when a change does not yet run
    // a preview.
    static void SetSliders(float softness, float amount, float variance, float direction) {
        Source<float>(Fx::kGlassSoftnessName)->setValue(softness, nullptr);
        Source<float>(Fx::kGlassAmountName)->setValue(amount, nullptr);
        Source<float>(Fx::kGlassVarianceName)->setValue(variance, nullptr);
        Source<float>(Fx::kGlassDirectionName)->setValue(direction, nullptr);
    }

    Picture::canvas* doc = nullptr;
    Image original;
};

// Converts one control value per row, stores it in an otherwise default record and asks the effect
// whether it takes that record. The rows sit on and just beyond the ends of each range, with huge,
// infinite and NaN values added, so a conversion that wrapped or a limit that moved would show.
TEST(GlassDistortionFields, EachControlValueGivesItsFieldAndTheEffectTakesOnlyItsRange) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    enum Field { kSoftness, kAmount, kVariance, kDirection };
    const struct {
        Field field;
        float value;
        double expected; // the field as a number
        bool accepted;
    } cases[] = {
        {kSoftness, 3.0f, 196608, true},
        {kSoftness, 0.0f, 0, true},
        {kSoftness, 50.0f, 3276800, true},
        {kSoftness, -0.5f, -32768, false},
        {kSoftness, 1e30f, 2147483647, false},
        {kSoftness, nan, -2147483648.0, false},
        {kAmount, 0.0f, 1.0, true},
        {kAmount, -1.0f, 0.5, true},
        {kAmount, 4.0f, 16.0, true},
        {kAmount, 0.58f, double(float(std::pow(2.0, double(0.58f * 65536.0f) / 65536.0))), true},
        {kAmount, 4.01f, double(float(std::pow(2.0, double(4.01f * 65536.0f) / 65536.0))), false},
        {kAmount, -1.01f, double(float(std::pow(2.0, double(-1.01f * 65536.0f) / 65536.0))), false},
        {kVariance, 1.0f, 1, true},
        {kVariance, 20.0f, 20, true},
        {kVariance, 0.9f, 0, false},
        // Beyond 16 bits it saturates instead of wrapping into the range.
        {kVariance, 65537.0f, 32767, false},
        {kVariance, -1e9f, -32768, false},
        {kDirection, 0.0f, 0, true},
        {kDirection, 0.25f, 16385, true},
        {kDirection, 1.0f, 65538, true},
        {kDirection, 6.283f, 411776, true},
        {kDirection, 6.2832f, 411789, false},
        {kDirection, -inf, -2147483648.0, false},
    };
    Fx::GlassDistortionEffect effect;
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.field) << " " << k.value);
        // A fresh record for each row keeps the other fields at defaults the effect accepts, so a
        // refusal can only come from the field being tested.
        Fx::GlassDistortionArgs args;
        // A double holds every 32-bit integer and every float exactly, so one variable serves all
        // four fields and can be compared with EXPECT_EQ.
        double got = 0;
        switch (k.field) {
        // The chained assignment gives got the value as the record field holds it, after any
        // conversion to the field's type. Softness is scaled by 65536: 3 gives 196608, and 50, the
        // highest value taken here, gives 3276800.
        case kSoftness: got = args.softness = Fx::glass_softness_field(k.value); break;
        // The amount is an exponent of 2: -1 gives 0.5, 0 gives 1 and 4 gives 16. The effect takes
        // both ends, -1 and 4, and refuses 4.01 and -1.01.
        case kAmount: got = args.amount = Fx::glass_scale_field(k.value); break;
        // The fraction is dropped, so 0.9 becomes 0 and falls below the smallest accepted value,
        // 1. Wrapped to 16 bits, 65537 would have become 1 and been accepted.
        case kVariance: got = args.variance = Fx::glass_variance_field(k.value); break;
        // The factor is slightly more than 65536, so 1.0 gives 65538. The effect's upper limit
        // lies between the last two finite rows: 411776 is taken and 411789 is refused.
        case kDirection: got = args.direction = Fx::glass_direction_field(k.value); break;
        }
        EXPECT_EQ(got, k.expected);
        EXPECT_EQ(effect.acceptsArguments(&args), k.accepted);
    }
}

// Follows one dialog from its first preview to Cancel, comparing the pass count and the record
// after each change. The count shows that a change runs the effect once, the record that the run
// used the new value.
TEST_F(GlassDialogTest, TheFirstPreviewHasTheDefaultsAndEachChangeRunsOnceWithItsValue) {
    GlassPasses* effect = Counting();
    Fx::GlassDistortionDialog dialog;
    SetSliders(3.0f, 0.0f, 1.0f, 0.0f);
    Source<bool>(Fx::kGlassInvertedName)->setValue(false, nullptr);
    ASSERT_TRUE(dialog.initialize());
    ASSERT_EQ(effect->passes, 1) << "the first preview";
    // This is a reference to the effect's latest record, so it must be read before the next change
    // overwrites it.
    const Fx::GlassDistortionArgs& a = effect->last;
    EXPECT_EQ(a.softness, 196608);
    EXPECT_EQ(a.amount, 1.0f);
    EXPECT_EQ(a.variance, 1);
    EXPECT_EQ(a.direction, 0);
    EXPECT_EQ(a.usingSource, Fx::kGlassFromPaper);
    EXPECT_EQ(a.map, 1);
    EXPECT_EQ(a.quality, Fx::kGlassGood);
    EXPECT_FALSE(a.inverted);

    Source<float>(Fx::kGlassAmountName)->setValue(2.0f, nullptr);
    EXPECT_EQ(effect->passes, 2);
    EXPECT_EQ(effect->last.amount, 4.0f);
    Source<float>(Fx::kGlassDirectionName)->setValue(0.25f, nullptr);
    // 0.25 of a radian through the direction's scale, as in the field table above.
    EXPECT_EQ(effect->last.direction, 16385);
    Source<float>(Fx::kGlassVarianceName)->setValue(4.0f, nullptr);
    EXPECT_EQ(effect->last.variance, 4);
    Source<float>(Fx::kGlassSoftnessName)->setValue(0.0f, nullptr);
    EXPECT_EQ(effect->last.softness, 0);
    Source<bool>(Fx::kGlassInvertedName)->setValue(true, nullptr);
    EXPECT_TRUE(effect->last.inverted);
    // The first preview plus five changes: amount, direction, variance, softness and the inverted
    // switch.
    EXPECT_EQ(effect->passes, 6);

    auto* usingList = List<Fx::GlassDistortionUsing>(Fx::kGlassUsingList);
    auto* mapList = List<Fx::GlassDistortionMap>(Fx::kGlassMapList);
    auto* qualityList = List<Fx::GlassDistortionQuality>(Fx::kGlassQualityList);
    ASSERT_NE(usingList, nullptr);
    ASSERT_NE(mapList, nullptr);
    ASSERT_NE(qualityList, nullptr);
    // Taken after the three lists were loaded with the dialog open, so the check for 6 fails if
    // any load ran the effect.
    int passes = effect->passes;
    // Loading the files announces the items, not a selection: no run.
    EXPECT_EQ(passes, 6);
    // Sent by hand without altering the list, so a dialog that previewed on every list
    // notification would add a pass here.
    usingList->notifyPropertyChanged(DB::ListProperty::kList);
    EXPECT_EQ(effect->passes, passes) << "a change other than the selection does not preview";
    ASSERT_TRUE(usingList->setSelectedKey(Fx::GlassDistortionUsing::kImageLuminance));
    EXPECT_EQ(effect->last.usingSource, Fx::kGlassFromImage);
    ASSERT_TRUE(mapList->setSelectedKey(Fx::GlassDistortionMap::kAngleDisplacement));
    EXPECT_EQ(effect->last.map, 3);
    ASSERT_TRUE(qualityList->setSelectedKey(Fx::GlassDistortionQuality::kFast));
    EXPECT_EQ(effect->last.quality, Fx::kGlassFast);
    EXPECT_EQ(effect->passes, passes + 3);
    EXPECT_NE(Read(doc), original) << "driven by the image's luminance, the preview shows";

    // Previews are written into the document itself, so cancelling has to bring the original
    // pixels back.
    dialog.onCancel();
    dialog.cancelEffect();
    EXPECT_EQ(Read(doc), original);
}

TEST_F(GlassDialogTest, ALibraryChangeRerunsThePreviewOnlyWhileItDrivesIt) {
    GlassPasses* effect = Counting();
    Fx::GlassDistortionDialog dialog;
    ASSERT_TRUE(dialog.initialize());
    auto* usingList = List<Fx::GlassDistortionUsing>(Fx::kGlassUsingList);
    ASSERT_NE(usingList, nullptr);
    using U = Fx::GlassDistortionUsing;
    const struct {
        U source;
        unsigned int library;
        int runs;
    } cases[] = {
        {U::kPaper, Fx::kPaperLibraryCode, 1},
        {U::kPaper, Fx::kPatternLibraryCode, 0},
        {U::kOriginalLuminance, Fx::kPatternLibraryCode, 1},
        {U::kOriginalLuminance, Fx::kPaperLibraryCode, 0},
        {U::kBrushStrokes, Fx::kPaperLibraryCode, 0},
        {U::kImageLuminance, Fx::kPatternLibraryCode, 0},
        {U::kPaper, Fx::kGradientLibraryCode, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.source));
        // Another source is selected first so that the next line is a real change even when two
        // rows in a row use the same one. For the second paper row the list goes from paper to
        // image luminance and back.
        ASSERT_TRUE(usingList->setSelectedKey(k.source == U::kPaper ? U::kImageLuminance : U::kPaper));
        ASSERT_TRUE(usingList->setSelectedKey(k.source));
        // Counted after both selections, whose own previews would otherwise be taken for the
        // library's.
        const int selected = effect->passes;
        dialog.onLibraryItemChanged(k.library);
        EXPECT_EQ(effect->passes - selected, k.runs);
    }
    dialog.onCancel();
    dialog.cancelEffect();
}

// Softness -2, a NaN amount and variance 400 are all outside what the effect takes, while
// direction 2 is inside. initialize must put back the first three and leave the fourth, and do so
// before the single first preview.
TEST_F(GlassDialogTest, KeptValuesTheEffectWouldRefuseGoBackAndTheSwitchShownIsPreviewed) {
    GlassPasses* effect = Counting();
    Fx::GlassDistortionDialog dialog;
    // As a damaged or hand-edited preference store could leave them.
    SetSliders(-2.0f, std::numeric_limits<float>::quiet_NaN(), 400.0f, 2.0f);
    Source<bool>(Fx::kGlassInvertedName)->setValue(true, nullptr);
    ASSERT_TRUE(dialog.initialize());
    ASSERT_EQ(effect->passes, 1);
    // The sources are checked as well as the record, because the controls must show the same
    // values that were previewed.
    EXPECT_EQ(Source<float>(Fx::kGlassSoftnessName)->getValue(), 3.0f);
    EXPECT_EQ(Source<float>(Fx::kGlassAmountName)->getValue(), 0.0f);
    EXPECT_EQ(Source<float>(Fx::kGlassVarianceName)->getValue(), 1.0f);
    EXPECT_EQ(Source<float>(Fx::kGlassDirectionName)->getValue(), 2.0f) << "within a turn: kept";
    EXPECT_EQ(effect->last.softness, 196608);
    EXPECT_EQ(effect->last.amount, 1.0f);
    EXPECT_EQ(effect->last.variance, 1);
    EXPECT_EQ(effect->last.direction, Fx::glass_direction_field(2.0f));
    EXPECT_TRUE(effect->last.inverted) << "the switch shown on is the one previewed";

    // Reset: the sliders and the switch, one run; the lists keep their choice.
    auto* mapList = List<Fx::GlassDistortionMap>(Fx::kGlassMapList);
    ASSERT_NE(mapList, nullptr);
    ASSERT_TRUE(mapList->setSelectedKey(Fx::GlassDistortionMap::kVectorDisplacement));
    Source<float>(Fx::kGlassAmountName)->setValue(3.0f, nullptr);
    // Taken after the map and amount changes, so only the passes of the reset are counted.
    const int before = effect->passes;
    dialog.onResetEffect(nullptr, nullptr);
    EXPECT_EQ(effect->passes, before + 1) << "one run";
    EXPECT_EQ(effect->last.amount, 1.0f);
    EXPECT_EQ(effect->last.direction, 0);
    EXPECT_FALSE(effect->last.inverted);
    // 2 is the vector displacement chosen above: Reset did not touch the list.
    EXPECT_EQ(effect->last.map, 2);
    dialog.onCancel();
    dialog.cancelEffect();
}

// An amount of 4.5 is used in two ways. Set while the dialog is open it reaches the effect, which
// refuses it, and OK then records nothing. Set before initialize it is put back to 0, and the
// dialog goes on to a run that OK does record.
TEST_F(GlassDialogTest, OkRecordsTheAppliedRunAndNothingForARefusedOne) {
    // Looks the list up and loads it anew for each dialog, so no list pointer is carried from the
    // first dialog to the second.
    const auto usingList = [] { return List<Fx::GlassDistortionUsing>(Fx::kGlassUsingList); };
    {
        Fx::GlassDistortionDialog dialog;
        SetSliders(0.0f, 2.0f, 1.0f, 0.0f);
        ASSERT_TRUE(dialog.initialize());
        ASSERT_TRUE(usingList()->setSelectedKey(Fx::GlassDistortionUsing::kImageLuminance));
        // Typed past the slider's end: the effect refuses 2^4.5.
        Source<float>(Fx::kGlassAmountName)->setValue(4.5f, nullptr);
        // 2 to the power 4.5 is about 22.6, above the limit of 16. The refused run also leaves
        // nothing of the earlier previews in the picture.
        EXPECT_EQ(Read(doc), original);
        const int steps = Steps(doc);
        // The channel is opened just before OK, so its text holds only what OK records.
        orvella_test::RecordingChannel channel;
        dialog.onOK();
        EXPECT_EQ(channel.text().find("glass_distortion"), std::string::npos) << channel.text();
        EXPECT_EQ(Read(doc), original);
        EXPECT_EQ(Steps(doc), steps);
    }
    Fx::GlassDistortionDialog dialog;
    Source<float>(Fx::kGlassAmountName)->setValue(4.5f, nullptr);
    ASSERT_TRUE(dialog.initialize());
    EXPECT_EQ(Source<float>(Fx::kGlassAmountName)->getValue(), 0.0f) << "and put back before any run";
    ASSERT_TRUE(usingList()->setSelectedKey(Fx::GlassDistortionUsing::kImageLuminance));
    Source<float>(Fx::kGlassAmountName)->setValue(2.0f, nullptr);
    // Kept to show that OK leaves exactly the pixels the last preview gave.
    const Image previewed = Read(doc);
    EXPECT_NE(previewed, original);
    orvella_test::RecordingChannel channel;
    dialog.onOK();
    // Scale 4 is the amount 2 as a power of 2, using 3 is the image luminance, map 1 refraction
    // and quality 2 good. Soften is 3.00, not the 0 set for the first dialog.
    EXPECT_EQ(channel.text(), "glass_distortion scale    4.00000 using 3 normalize    0.00000 nsamples 1 inv 0 "
                              "direc  0.0000 quality 2 soften     3.00 map 1 behind 0\n");
    EXPECT_EQ(Read(doc), previewed);
}

} // namespace
} // namespace effects_test
