// The Custom Tile dialog over a document: its first values and rows, the
// whole-number properties rounded as they change (halves away from zero, the
// angle kept), one preview a change, the combo's rows raising their flags,
// the grout colour of the last OK and Reset back to black, and OK recording
// what the dialog rounded.
#include "effects_fixture.h"

#include <memory>
#include <string>
#include <vector>

#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "effects/dialog_memory.h"
#include "effects/esoterica/custom_tile_dialog.h"
#include "masks/channel_list.h"
#include "platform/strings/kvo_string.h"
#include "support/session_text.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace DB = Zantiq::Orvella::DataBinding;
using TileDialog = Fx::CustomTileDialog;

// The custom tile effect keeping the arguments of each pass.
struct CustomTilePasses : Fx::CustomTileEffect {
    // The count and the copies are taken before the base class runs, so a pass is seen even if the
    // real effect then returns false. A count that stays put therefore means execute was not
    // reached at all, which is how the tests below tell that no preview ran.
    bool execute(Fx::IEffectArguments* a, Rect* r, bool p, bool m, bool d) override {
        ++passes;
        if (const auto* args = Fx::CustomTileEffectArguments::of(a)) {
            tileType = args->usingSource;
            brickWidth = args->brickWidth;
            angle = args->angle;
            groutColour = args->groutColour;
        }
        return Fx::CustomTileEffect::execute(a, r, p, m, d);
    }
    int passes = 0;
    // No test chooses row -100 (they go from -1 to 12), so reading 0 later proves that a pass
    // wrote it.
    int tileType = -100;
    float brickWidth = 0, angle = 0;
    // The top byte is set here but is 0 in the colours the tests use, so black grout (0) cannot be
    // confused with a colour that was never written.
    uint32_t groutColour = 0xFFFFFFFFu;
};

class CustomTileDialogTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::CustomTileEffectArguments>();
        auto counting = std::make_unique<CustomTilePasses>();
        // The raw pointer has to be taken before the move: afterwards the manager holds the
        // effect, and the tests reach its counters through this pointer.
        effect = counting.get();
        ASSERT_TRUE(manager->registerEffect(Fx::kCustomTileName, std::move(counting)));
        // Puts the fixture's own memory in place of the program's and keeps what was there, so a
        // colour remembered by one test cannot reach another.
        kept = Fx::DialogMemoryOfProgram().customTile.lend(&memory);
        // Headless the registry has not run its start-up pass: the dialog
        // reads its list file itself.
        resources = std::make_unique<orvella_test::ScopedEnv>("ORVELLA_RESOURCES", orvella_test::resources_dir());
        language = std::make_unique<orvella_test::ScopedEnv>("LANG", "en_US.UTF-8");
        // Shown takes the height first and Noise the width first: both calls mean 36 pixels across
        // and 30 down.
        doc = Shown(30, 36);
        Write(doc, Noise(36, 30, 5));
    }
    // The lent memory is a member of this fixture, so the program must get its former one back
    // before the fixture is destroyed.
    void TearDown() override {
        language.reset();
        resources.reset();
        (void)Fx::DialogMemoryOfProgram().customTile.lend(kept);
        EffectsTest::TearDown();
    }
    // Gives null both when no source has that name and when the source holds another type, so T
    // must match the property exactly: float for sizes, bool for flags, unsigned int for the
    // colour.
    template <class T> static DB::TypedDataSource<T>* Source(const char* name) {
        return dynamic_cast<DB::TypedDataSource<T>*>(
            DB::DataSourceRegistry::instance()->find(std::string(name), false));
    }
    static DB::ListDataSource<short>* Using() {
        return dynamic_cast<DB::ListDataSource<short>*>(
            DB::DataSourceRegistry::instance()->find(std::string(TileDialog::kUsingName), false));
    }
    // Uses EXPECT, as ASSERT cannot return from a function with a result. A missing flag is
    // reported by name and then reads as false, so the test goes on without touching a null
    // pointer.
    static bool Flag(const char* name) {
        auto* flag = Source<bool>(name);
        EXPECT_NE(flag, nullptr) << name;
        return flag != nullptr && flag->getValue();
    }
    // A canvas channel after the composite image.
    static void AddChannel(Picture::canvas* c) {
        TKvoStringUTF8 name;
        // The composite is made only if there is no mask at index 0 yet, so a second call would
        // add just another channel.
        if (get_indexed_mask(0, false) == nullptr) EXPECT_NE(new_mask(c, c, mask_composite, name, nullptr), nullptr);
        user_mask* m = new_user_mask(c, c, name);
        ASSERT_NE(m, nullptr);
        EXPECT_NE(new_mask(c, c, mask_channel, name, m), nullptr);
    }

    // Not owned: valid only as long as the manager keeps the registered effect.
    CustomTilePasses* effect = nullptr;
    Fx::CustomTileMemory memory;
    Fx::CustomTileMemory* kept = nullptr;
    std::unique_ptr<orvella_test::ScopedEnv> resources, language;
    Picture::canvas* doc = nullptr;
};

TEST_F(CustomTileDialogTest, ItOpensOnBricksAtItsFirstValuesWithOnePreview) {
    const Image before = Read(doc);
    TileDialog dialog;
    ASSERT_TRUE(dialog.initialize());
    EXPECT_EQ(effect->passes, 1) << "the first preview";
    EXPECT_EQ(effect->tileType, 0) << "the combo's first row is bricks";
    EXPECT_EQ(effect->brickWidth, 12.0f);
    EXPECT_EQ(effect->groutColour, 0u);
    EXPECT_NE(Read(doc), before);
    const Fx::CustomTileEffectArguments& a = dialog.arguments();
    EXPECT_EQ(a.brickHeight, 6.0f);
    EXPECT_EQ(a.scale, 10.0f);
    EXPECT_EQ(a.blurRadius, 2.0f);
    EXPECT_EQ(a.blurPasses, 2.0f);
    EXPECT_EQ(a.threshold, 128.0f);
    EXPECT_EQ(a.groutThickness, 1.0f);
    EXPECT_TRUE(a.useGrout);
    EXPECT_TRUE(Flag(TileDialog::kBricksShownName));
    EXPECT_FALSE(Flag(TileDialog::kFiguresShownName));
    EXPECT_FALSE(Flag(TileDialog::kLibrariesShownName));
    // The ten rows of the list file, no channels: the tenth disabled.
    ASSERT_NE(Using(), nullptr);
    EXPECT_EQ(Using()->count(), 10u);
    // Rows count from 0, so index 9 is the tenth; index 8 is checked as well to show that the row
    // before it stays enabled.
    EXPECT_FALSE(Using()->getIsEnabledAtIndex(9));
    EXPECT_TRUE(Using()->getIsEnabledAtIndex(8));
    dialog.cancelEffect();
    EXPECT_EQ(Read(doc), before) << "Cancel puts the picture back exactly";
}

TEST_F(CustomTileDialogTest, WholeNumberPropertiesRoundHalvesAwayFromZeroAndTheAngleStays) {
    TileDialog dialog;
    ASSERT_TRUE(dialog.initialize());
    const struct {
        const char* source;
        float typed;
        float shown; // the source's value afterwards
        // A pointer to member lets one loop compare the source and the matching field of the
        // dialog's arguments for every row of the table.
        float Fx::CustomTileEffectArguments::*field;
    } cases[] = {
        {TileDialog::kBrickWidthName, 12.5f, 13.0f, &Fx::CustomTileEffectArguments::brickWidth},
        {TileDialog::kBrickWidthName, 12.7f, 13.0f, &Fx::CustomTileEffectArguments::brickWidth},
        {TileDialog::kBrickHeightName, 7.49f, 7.0f, &Fx::CustomTileEffectArguments::brickHeight},
        {TileDialog::kBlurPassesName, 2.4f, 2.0f, &Fx::CustomTileEffectArguments::blurPasses},
        {TileDialog::kBlurRadiusName, 3.5f, 4.0f, &Fx::CustomTileEffectArguments::blurRadius},
        {TileDialog::kThresholdName, 99.5f, 100.0f, &Fx::CustomTileEffectArguments::threshold},
        {TileDialog::kGroutThicknessName, 1.6f, 2.0f, &Fx::CustomTileEffectArguments::groutThickness},
        {TileDialog::kAngleName, 12.5f, 12.5f, &Fx::CustomTileEffectArguments::angle},
        // Kept negative; the effect refuses it, so no preview runs.
        {TileDialog::kScaleName, -2.5f, -3.0f, &Fx::CustomTileEffectArguments::scale},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.source) + " " + std::to_string(k.typed));
        auto* source = Source<float>(k.source);
        ASSERT_NE(source, nullptr);
        // Read anew for each row, since earlier rows have already added their previews.
        const int passes = effect->passes;
        source->setValue(k.typed, nullptr);
        // The rounded value must be written back to the source and not just to the arguments.
        // Typing 12.5 gives 13, where rounding halves to even would give 12; -2.5 gives -3, where
        // adding a half and rounding down would give -2.
        EXPECT_EQ(source->getValue(), k.shown);
        EXPECT_EQ(dialog.arguments().*k.field, k.shown);
        // Writing the rounded value back must not cost a second preview. The second row types 12.7
        // while the width is already 13: it ends at 13 again and still counts as one change.
        EXPECT_EQ(effect->passes, passes + (k.shown > 0 ? 1 : 0)) << "one preview a change";
    }
    // The last row left the scale at -3, which the effect refuses. It has to be in range again or
    // the grout change below would run no preview either.
    Source<float>(TileDialog::kScaleName)->setValue(10.0f, nullptr);
    // Use grout runs the same steps.
    const int passes = effect->passes;
    Source<bool>(TileDialog::kUseGroutName)->setValue(false, nullptr);
    EXPECT_FALSE(dialog.arguments().useGrout);
    EXPECT_EQ(effect->passes, passes + 1);
    dialog.cancelEffect();
}

TEST_F(CustomTileDialogTest, TheCombosRowsRaiseTheirFlagsAndOnlyRowsInTheListPreview) {
    // The channel must exist before the dialog is initialized, as the list is expected to hold it
    // from the start.
    AddChannel(doc);
    // The destructor disposes of the masks even when an ASSERT leaves the test early. Being
    // declared before the dialog, it runs after the dialog is gone.
    const struct ChannelsGone {
        Picture::canvas* c;
        ~ChannelsGone() { dispose_mask_params(c); }
    } gone{doc};
    TileDialog dialog;
    ASSERT_TRUE(dialog.initialize());
    // Ten rows, "-" and the channel.
    ASSERT_NE(Using(), nullptr);
    ASSERT_EQ(Using()->count(), 12u);
    EXPECT_FALSE(Using()->getIsEnabledAtIndex(9)) << "the tenth row whenever there are more than nine";
    EXPECT_EQ(Using()->getValueAtIndex(10), L"-");
    const struct {
        short index;
        bool bricks, figures, libraries, previews;
    } cases[] = {
        {3, false, true, false, true},   {0, true, false, false, true},   {6, false, true, false, true},
        {7, false, false, true, true},   {8, false, false, true, true},   {10, false, false, true, true},
        {11, false, false, true, true},  {12, false, false, false, false}, {-1, false, false, false, false},
        {1, false, true, false, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.index);
        const int passes = effect->passes;
        // Called directly and not through the list, so that 12 and -1, which are no rows of it,
        // can be tried too. They are still stored in usingSource, but lower all three flags and
        // run no preview.
        dialog.onComboBoxChanged(k.index);
        EXPECT_EQ(dialog.arguments().usingSource, k.index);
        EXPECT_EQ(Flag(TileDialog::kBricksShownName), k.bricks);
        EXPECT_EQ(Flag(TileDialog::kFiguresShownName), k.figures);
        EXPECT_EQ(Flag(TileDialog::kLibrariesShownName), k.libraries);
        EXPECT_EQ(effect->passes, passes + (k.previews ? 1 : 0));
    }
    // Choosing the channel's row in the list runs the first channel.
    const int passes = effect->passes;
    // The loop ended on row 1, so 11 is a real change. This goes the whole way from the list
    // through the dialog to the effect.
    ASSERT_TRUE(Using()->setSelectedIndex(11));
    EXPECT_EQ(effect->tileType, 11);
    EXPECT_EQ(effect->passes, passes + 1);
    // A paper change re-runs only a paper layout, a pattern change a clone one.
    const struct {
        short index;
        unsigned int library;
        bool previews;
    } libraries[] = {{7, Fx::kPaperLibraryCode, true},    {7, Fx::kPatternLibraryCode, false},
                     {8, Fx::kPatternLibraryCode, true},  {8, Fx::kPaperLibraryCode, false},
                     {0, Fx::kPaperLibraryCode, false}};
    for (const auto& k : libraries) {
        SCOPED_TRACE(k.index);
        dialog.onComboBoxChanged(k.index);
        // Counted after the combo change, which may itself run a preview, so that just the library
        // change is measured.
        const int before = effect->passes;
        dialog.onLibraryItemChanged(k.library);
        EXPECT_EQ(effect->passes, before + (k.previews ? 1 : 0));
    }
    dialog.cancelEffect();
}

TEST_F(CustomTileDialogTest, TheGroutColourOfTheLastOKComesBackAndResetTurnsItBlack) {
    std::string recorded;
    {
        TileDialog dialog;
        ASSERT_TRUE(dialog.initialize());
        Source<unsigned int>(TileDialog::kGroutColourName)->setValue(0x00FF0000u, nullptr);
        EXPECT_EQ(effect->groutColour, 0x00FF0000u) << "the colour previews";
        Source<float>(TileDialog::kBrickWidthName)->setValue(12.7f, nullptr);
        Source<float>(TileDialog::kAngleName)->setValue(12.7f, nullptr);
        // Opened after the edits, so the text holds what OK records and nothing from the previews.
        orvella_test::RecordingChannel channel;
        dialog.onOK();
        recorded = channel.text();
    }
    // The two values typed as 12.7 part here: the dialog rounds the width to 13, but keeps the
    // angle, whose fraction is dropped when it is recorded as 12.0.
    EXPECT_NE(recorded.find("custom_tile using 0 red1 255 green1 0 blue1 0 use_grout 1 blur_radius 2 blur_passes 2 "
                            "thickness 1 brick_width 13 brick_height 6 angle 12.0 scale 10.0 threshold 128\n"),
              std::string::npos)
        << recorded;
    EXPECT_EQ(memory.lastUsedColour, 0x00FF0000u);
    // Takes back the tiling that OK applied, before the second dialog opens on the same document.
    Picture::undo(false);

    TileDialog dialog;
    ASSERT_TRUE(dialog.initialize());
    EXPECT_EQ(Source<unsigned int>(TileDialog::kGroutColourName)->getValue(), 0x00FF0000u);
    EXPECT_EQ(effect->groutColour, 0x00FF0000u) << "red grout previews at the opening";
    const int passes = effect->passes;
    dialog.onResetEffect(nullptr, nullptr);
    EXPECT_EQ(Source<unsigned int>(TileDialog::kGroutColourName)->getValue(), 0u);
    // Reset clears the remembered colour at once, without waiting for OK, so the cancel below does
    // not bring red back.
    EXPECT_EQ(memory.lastUsedColour, 0u);
    EXPECT_EQ(effect->groutColour, 0u);
    EXPECT_EQ(dialog.arguments().brickWidth, 12.0f);
    EXPECT_EQ(dialog.arguments().angle, 0.0f);
    EXPECT_EQ(effect->passes, passes + 1) << "one preview for the reset";
    dialog.cancelEffect();
}

} // namespace
} // namespace effects_test
