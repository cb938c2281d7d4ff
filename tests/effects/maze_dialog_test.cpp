// The Maze dialog over a document: its first values, each control's value
// taken toward zero into the arguments with one preview a change, the
// pattern counted from 1, and OK recording the token with what changed.
#include "effects_fixture.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "effects/esoterica/maze_dialog.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace DB = Zantiq::Orvella::DataBinding;

// The maze effect keeping the settings of each pass.
struct MazePasses : Fx::MazeEffect {
    // Counts the pass and copies the settings before the real effect runs, so both are recorded
    // even if it fails. Arguments of another kind leave `last` as it was.
    bool execute(Fx::IEffectArguments* a, Rect* r, bool p, bool m, bool d) override {
        ++passes;
        if (const auto* args = Fx::MazeArguments::of(a)) last = args->maze;
        return Fx::MazeEffect::execute(a, r, p, m, d);
    }
    int passes = 0;
    Fx::MazeSettings last;
};

class MazeDialogTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::MazeArguments>();
        auto counting = std::make_unique<MazePasses>();
        // Taken before the move, which leaves `counting` null. The manager owns the effect from
        // then on, and this pointer only observes it.
        effect = counting.get();
        ASSERT_TRUE(manager->registerEffect(Fx::kMazeName, std::move(counting)));
        // Shown takes the height first and Noise the width first, so both describe a picture 48
        // wide and 40 high.
        doc = Shown(40, 48);
        Write(doc, Noise(48, 40, 3));
    }
    // Gives null both when nothing is registered under the name and when the source holds another
    // type, so T must match the control exactly.
    template <class T> static DB::TypedDataSource<T>* Source(const char* name) {
        return dynamic_cast<DB::TypedDataSource<T>*>(
            DB::DataSourceRegistry::instance()->find(std::string(name), false));
    }

    MazePasses* effect = nullptr;
    Picture::canvas* doc = nullptr;
};

TEST_F(MazeDialogTest, ItOpensAtItsFirstValuesAndPreviewsThem) {
    Fx::MazeDialog dialog;
    ASSERT_TRUE(dialog.initialize());
    // initialize() runs this pass itself, so the counts in the other tests start from 1.
    EXPECT_EQ(effect->passes, 1) << "the first preview";
    const Fx::MazeSettings& s = effect->last;
    EXPECT_EQ(s.patterned, 0);
    EXPECT_EQ(s.showSolution, 0);
    EXPECT_EQ(s.patternNumber, 0) << "pattern number 1";
    EXPECT_EQ(s.seed, 1);
    EXPECT_EQ(s.thickness, 4);
    EXPECT_EQ(s.mazeColour, 0x00000000u);
    EXPECT_EQ(s.backgroundColour, 0xFFFFFFFFu);
    const Image shown = Read(doc);
    // The top byte is masked off, so only the three colour bytes have to be white.
    EXPECT_NE(std::find_if(shown.begin(), shown.end(), [](uint32_t p) { return (p & 0xFFFFFFu) == 0xFFFFFFu; }),
              shown.end())
        << "the white background is drawn";
    dialog.cancelEffect();
}

TEST_F(MazeDialogTest, EachControlGoesIntoTheArgumentsTowardZeroWithOnePreview) {
    Fx::MazeDialog dialog;
    ASSERT_TRUE(dialog.initialize());
    // A null `field16` means that the row checks the seed. Pattern 1.9 is cut to 1 and then
    // counted from zero, giving 0. Seed -7.99 gives -7 where rounding down would give -8, and 3e9
    // is held at the largest 32-bit value.
    const struct {
        const char* source;
        float value;
        int16_t Fx::MazeSettings::*field16;
        int32_t seed;
        int expected;
    } cases[] = {
        {Fx::kMazePatternNumberName, 1.9f, &Fx::MazeSettings::patternNumber, 0, 0},
        {Fx::kMazePatternNumberName, 2.0f, &Fx::MazeSettings::patternNumber, 0, 1},
        {Fx::kMazePatternNumberName, 3.0f, &Fx::MazeSettings::patternNumber, 0, 2},
        {Fx::kMazeThicknessName, 3.5f, &Fx::MazeSettings::thickness, 0, 3},
        {Fx::kMazeThicknessName, 1.0f, &Fx::MazeSettings::thickness, 0, 1},
        {Fx::kMazeSeedName, 7.99f, nullptr, 1, 7},
        {Fx::kMazeSeedName, -7.99f, nullptr, 1, -7},
        {Fx::kMazeSeedName, 3e9f, nullptr, 1, 2147483647},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.source) + " " + std::to_string(k.value));
        auto* source = Source<float>(k.source);
        ASSERT_NE(source, nullptr);
        // Read afresh for each row, so exactly one pass must follow each change. That includes the
        // first row, whose result of 0 is the value the dialog opened with.
        const int passes = effect->passes;
        source->setValue(k.value, nullptr);
        EXPECT_EQ(effect->passes, passes + 1);
        const Fx::MazeSettings& s = dialog.settings();
        EXPECT_EQ(k.field16 != nullptr ? int(s.*(k.field16)) : int(s.seed), k.expected);
        // All three fields are compared whichever control moved, so a preview run with stale
        // values for the others is caught too.
        EXPECT_EQ(effect->last.seed, s.seed) << "the preview runs the new value";
        EXPECT_EQ(effect->last.thickness, s.thickness);
        EXPECT_EQ(effect->last.patternNumber, s.patternNumber);
    }
    Source<bool>(Fx::kMazePatternedName)->setValue(true, nullptr);
    Source<bool>(Fx::kMazeDisplaySolutionName)->setValue(true, nullptr);
    EXPECT_EQ(effect->last.patterned, 1);
    EXPECT_EQ(effect->last.showSolution, 1);
    dialog.cancelEffect();
}

// OK after changing only the colours: the token of the first values with the
// new colours, applied once.
TEST_F(MazeDialogTest, OKAfterTheColoursRecordsThemWithEveryOtherValueAsItWas) {
    std::vector<unsigned char> bytes;
    // Taken before the dialog opens, so the final check covers the previews as well as OK.
    const int steps = Steps(doc);
    {
        Fx::MazeDialog dialog;
        ASSERT_TRUE(dialog.initialize());
        Source<unsigned int>(Fx::kMazeColorName)->setValue(0x00123456u, nullptr);
        Source<unsigned int>(Fx::kMazeBackgroundName)->setValue(0x00ABCDEFu, nullptr);
        // One pass from opening and one for each of the two colours.
        EXPECT_EQ(effect->passes, 3);
        // Created after the colours are set and just before OK, so the bytes examined are those
        // recorded from here on.
        orvella_test::RecordingChannel channel;
        dialog.onOK();
        // Copied out because the channel ends with this block, while the search comes after it.
        bytes = channel.bytes();
        EXPECT_EQ(effect->passes, 3) << "the preview is the result";
    }
    // patterned 0, pattern 0, solution 0, seed 1, thickness 4, the colours.
    const unsigned char token[] = {1, 4, 0, 0, 0, 0, 0, 28, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 4,
                                   0, 0x12, 0x34, 0x56, 0, 0xAB, 0xCD, 0xEF};
    // Searched for anywhere in the recording, so whatever surrounds the token does not matter. Its
    // numbers are stored high byte first: seed 1 is 0, 0, 0, 1 and thickness 4 is 0, 4.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(token), std::end(token)), bytes.end());
    // Three passes ran, yet the document gains a single undo step.
    EXPECT_EQ(Steps(doc), steps + 1);
}

} // namespace
} // namespace effects_test
