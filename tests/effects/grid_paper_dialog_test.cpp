// Grid Paper through the effects framework and its dialog over a document:
// the effect paints what the grid drawer paints and records its line, the
// played line runs it; the dialog drawing previews and hides the document
// grid, on the grid it edits the document grid live without touching the
// pixels, switching between the two takes the preview back or shows it
// again, the units set the formatters, only a list's selection changes the
// kind, and Cancel puts the document grid and its showing back.
#include "effects_fixture.h"

#include <memory>
#include <string>

#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/typed_data_source.h"
#include "document/grid.h"
#include "document/grid_paper.h"
#include "effects/esoterica/grid_paper_dialog.h"
#include "effects/focus/focus_filter_commands.h"
#include "script/script_list.h"
#include "support/session_text.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace DB = Zantiq::Orvella::DataBinding;
namespace DataBinding = Zantiq::Orvella::DataBinding;

// A program with a document window: the grid can be shown.
struct WindowGridHost : IGridHost {
    bool hasCurrentEditArea() override { return true; }
    void invalidateAllDocuments() override { ++redraws; }
    // Counts the redraw requests. Tests compare it with a value read earlier, so the requests made
    // while a dialog opens do not matter.
    int redraws = 0;
};

// Grid Paper keeping the settings of each pass.
struct GridPaperPasses : Fx::GridPaperEffect {
    // The pass is counted before the real effect runs, so a pass that then fails counts too. The
    // call is still forwarded, so previews paint real pixels that the tests can compare.
    bool execute(Fx::IEffectArguments* a, Rect* r, bool p, bool m, bool d) override {
        ++passes;
        if (const auto* args = Fx::GridPaperEffectArguments::of(a)) last = args->grid;
        return Fx::GridPaperEffect::execute(a, r, p, m, d);
    }
    int passes = 0;
    // Holds default settings until the first pass, so read it only once passes has gone up. It
    // keeps its value when the arguments are not those of grid paper.
    GridPaperArguments last;
};

// The document grid, its extras, its shown flag and the grid host are global to the program. The
// fixture saves them, sets known values for each test and puts them back, so no test sees the
// edits of another.
class GridPaperTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // The saving must come before the assignments below, or TearDown would put the test's
        // values back instead of the earlier ones.
        savedGrid = Picture::global_grid_data();
        savedExtras = grid_extras();
        savedShown = Picture::grid_tracing;
        // Each test starts with the grid hidden. A test that expects the grid to be shown again
        // after Cancel has to turn it on itself before opening the dialog.
        Picture::grid_tracing = false;
        // The two spacings differ, so a mix-up of horizontal and vertical would show. Later checks
        // rely on the 6: it is the first preview's spacing_x and the value a change of unit must
        // leave alone.
        Picture::global_grid_data().h_spacing = 6.0f;
        Picture::global_grid_data().v_spacing = 5.0f;
        Picture::global_grid_data().grid_color = 0x000000FFu;
        grid_extras().thickness = 1.0f;
        previousHost = GridHost::set(&gridHost);
        attach_script_handler("proc_grid_paper", proc_grid_paper);
        Fx::attach_grid_paper_effect(Fx::effects_services());
        auto counting = std::make_unique<GridPaperPasses>();
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        // The manager owns the effect from then on; the fixture only reads its counters and must
        // not delete it.
        effect = counting.get();
        ASSERT_TRUE(manager->registerEffect(Fx::kGridPaperName, std::move(counting)));
        // Shown takes the height first and Noise the width first: both describe 20 rows of 24
        // pixels. Swapping one pair alone would make the picture and the pixels written to it
        // disagree.
        doc = Shown(20, 24);
        original = Noise(24, 20, 9);
        Write(doc, original);
    }
    void TearDown() override {
        // The host in use is a member of this fixture, so it has to be replaced before the fixture
        // is destroyed, or the global pointer would dangle.
        GridHost::set(previousHost);
        Picture::global_grid_data() = savedGrid;
        grid_extras() = savedExtras;
        Picture::grid_tracing = savedShown;
        EffectsTest::TearDown();
    }
    // T must be the exact value type the source was made with, such as short for a unit or
    // std::wstring for the radio choice. Another type, or an unknown name, gives null.
    template <class T> static DB::TypedDataSource<T>* Source(const char* name) {
        return dynamic_cast<DB::TypedDataSource<T>*>(
            DB::DataSourceRegistry::instance()->find(std::string(name), false));
    }
    static DB::ListDataSource<GridType>* Kinds() {
        auto* list = dynamic_cast<DB::ListDataSource<GridType>*>(
            DB::DataSourceRegistry::instance()->find(std::string(Fx::kGridPaperGridTypeName), false));
        // Loading only while the list is empty lets repeated calls share one filled list. The two
        // environment settings are needed just for the load and end with this block.
        if (list != nullptr && list->count() == 0) {
            // Headless the registry has not run its start-up pass, which reads the file.
            orvella_test::ScopedEnv resources("ORVELLA_RESOURCES", orvella_test::resources_dir());
            orvella_test::ScopedEnv language("LANG", "en_US.UTF-8");
            list->load();
        }
        return list;
    }
    // The pixels grid paper of `a` gives over the original.
    Image Painted(const GridPaperArguments& a) {
        // Calls the drawer directly, past the effect and its pass counter, to get an independent
        // expected picture. The original is written back before returning, so the caller starts
        // from unchanged pixels.
        Write(doc, original);
        Rect whole{0, 0, 20, 24};
        EXPECT_TRUE(do_grid_paper(doc, a, &whole, true));
        Image out = Read(doc);
        Write(doc, original);
        return out;
    }

    Picture::grid_record savedGrid;
    grid_extra_settings savedExtras;
    bool savedShown = false;
    WindowGridHost gridHost;
    IGridHost* previousHost = nullptr;
    GridPaperPasses* effect = nullptr;
    Picture::canvas* doc = nullptr;
    Image original;
};

// The spacings of 5 and 4 differ from the fixture's grid of 6 and 5, so a run that took the
// document grid instead of its arguments would paint something else.
GridPaperArguments Lines(int16_t kind) {
    GridPaperArguments a;
    a.spacing_x = 5.0f;
    a.spacing_y = 4.0f;
    a.thickness = 1.0f;
    a.line_color = 0x00102030u;
    a.background_color = 0x00F0E0D0u;
    a.kind = kind;
    return a;
}

TEST_F(GridPaperTest, TheEffectPaintsWhatTheDrawerPaintsAndThePlayedLineRunsIt) {
    const GridPaperArguments a = Lines(1);
    const Image expected = Painted(a);
    ASSERT_NE(expected, original);
    Fx::GridPaperEffectArguments args;
    args.grid = a;
    // Read after Painted has done its writing, so the difference checked below comes from the
    // effect's run alone.
    const int steps = Steps(doc);
    std::string recorded;
    {
        // The channel lives only for this block, so it holds the line of this one run. Its text
        // has to be copied out before the block ends.
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Fx::run_focus_filter(Fx::kGridPaperName, &args, kGridPaperToken));
        recorded = channel.text();
    }
    EXPECT_EQ(Read(doc), expected);
    EXPECT_EQ(Steps(doc), steps + 1);
    EXPECT_NE(recorded.find("grid_paper kind 1"), std::string::npos) << recorded;
    // The played line must start from the same pixels as the first run, or equal results would
    // prove nothing.
    Picture::undo(false);
    ASSERT_EQ(Read(doc), original);

    // The played line: one run of the effect, recorded again.
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(Read(doc), expected);
    EXPECT_EQ(again, recorded);

    // Settings the drawer refuses are refused before any work, and never
    // recorded.
    for (float spacing : {0.5f, 0.0f}) {
        // Only spacing_x changes; the other settings are those that have just run, so the refusal
        // can come from the spacing alone.
        args.grid.spacing_x = spacing;
        EXPECT_FALSE(manager->findEffect(Fx::kGridPaperName)->acceptsArguments(&args)) << spacing;
        orvella_test::RecordingChannel channel;
        EXPECT_FALSE(manager->findEffect(Fx::kGridPaperName)->record(&args)) << spacing;
        EXPECT_EQ(channel.text(), "") << spacing;
    }
}

TEST_F(GridPaperTest, DrawingPreviewsAndHidesTheGridAndCancelPutsEverythingBack) {
    Picture::grid_tracing = true;
    // Taken before the dialog opens, because its edits go straight into the document grid that
    // this reads.
    const GridPaperArguments before = Fx::document_grid_settings();
    {
        // The inner block destroys the dialog before the checks below, so they see what remains
        // after it has closed.
        Fx::GridPaperDialog dialog(true);
        ASSERT_TRUE(dialog.initialize());
        EXPECT_TRUE(dialog.drawing());
        EXPECT_FALSE(is_grid_enabled()) << "the grid hides while grid paper is drawn";
        EXPECT_EQ(effect->passes, 1) << "the first preview";
        EXPECT_EQ(effect->last.spacing_x, 6.0f) << "the working copy starts from the document grid";
        EXPECT_NE(Read(doc), original);
        Source<float>(Fx::kGridPaperHorizontalName)->setValue(9.0f, nullptr);
        Source<unsigned int>(Fx::kGridPaperColorName)->setValue(0x00FF0000u, nullptr);
        EXPECT_EQ(effect->last.spacing_x, 9.0f);
        EXPECT_EQ(Picture::global_grid_read().h_spacing, 9.0f) << "the document grid follows live";
        EXPECT_EQ(Picture::global_grid_read().grid_color, 0x00FF0000u);
        Source<float>(Fx::kGridPaperThicknessName)->setValue(3.0f, nullptr);
        EXPECT_EQ(effect->last.thickness, 3.0f);
        EXPECT_EQ(grid_extras().thickness, 1.0f) << "the thickness stays the dialog's";
        // The tests play Cancel as these two calls in this order, wrapping up first and then
        // cancelling the effect.
        dialog.wrapUpOnCancel();
        dialog.cancelEffect();
    }
    EXPECT_EQ(Read(doc), original) << "Cancel takes the preview back";
    const GridPaperArguments after = Fx::document_grid_settings();
    EXPECT_EQ(after.spacing_x, before.spacing_x);
    EXPECT_EQ(after.line_color, before.line_color);
    EXPECT_EQ(after.kind, before.kind);
    EXPECT_TRUE(is_grid_enabled()) << "shown again as at the opening";
}

TEST_F(GridPaperTest, OnTheGridItEditsTheDocumentGridLiveAndLeavesThePixels) {
    {
        Fx::GridPaperDialog dialog(false);
        ASSERT_TRUE(dialog.initialize());
        EXPECT_FALSE(dialog.drawing());
        // SetUp hid the grid, so it is the opening of the dialog that shows it here.
        EXPECT_TRUE(is_grid_enabled()) << "the document grid shows while it is edited";
        EXPECT_EQ(effect->passes, 0) << "no preview";
        const int redraws = gridHost.redraws;
        Source<float>(Fx::kGridPaperVerticalName)->setValue(11.0f, nullptr);
        EXPECT_EQ(Picture::global_grid_read().v_spacing, 11.0f);
        EXPECT_GT(gridHost.redraws, redraws) << "the grid is redrawn";
        // A fresh count after the spacing edit: the next two edits must add nothing to it, while
        // the spacing edit had to raise the earlier one.
        const int seen = gridHost.redraws;
        Source<float>(Fx::kGridPaperThicknessName)->setValue(4.0f, nullptr);
        Source<unsigned int>(Fx::kGridPaperBackgroundName)->setValue(0x00123456u, nullptr);
        EXPECT_EQ(gridHost.redraws, seen) << "thickness and background change neither grid nor display";
        EXPECT_EQ(grid_extras().thickness, 1.0f);
        EXPECT_EQ(effect->passes, 0);
        dialog.onOK();
    }
    EXPECT_EQ(Read(doc), original) << "OK on the grid changes no pixels";
    EXPECT_EQ(Picture::global_grid_read().v_spacing, 11.0f) << "and keeps the grid's new spacing";
    EXPECT_TRUE(is_grid_enabled());
}

TEST_F(GridPaperTest, SwitchingTheApplyTypeTakesThePreviewBackAndShowsItAgain) {
    Fx::GridPaperDialog dialog(true);
    ASSERT_TRUE(dialog.initialize());
    const Image previewed = Read(doc);
    ASSERT_NE(previewed, original);
    auto* radio = Source<std::wstring>(Fx::kGridPaperRadioName);
    ASSERT_NE(radio, nullptr);
    radio->setValue(Fx::kShowVirtualGrid, nullptr);
    EXPECT_FALSE(dialog.drawing());
    EXPECT_EQ(Read(doc), original) << "the preview goes at once";
    EXPECT_TRUE(is_grid_enabled());
    // Counted after the switch to the grid, so the one extra pass expected below belongs to the
    // switch back.
    const int passes = effect->passes;
    radio->setValue(Fx::kDrawGridToSelectedLayer, nullptr);
    EXPECT_TRUE(dialog.drawing());
    EXPECT_FALSE(is_grid_enabled());
    EXPECT_EQ(effect->passes, passes + 1);
    // The same pixels as the first preview: the new pass starts from the original picture and does
    // not paint over an earlier preview.
    EXPECT_EQ(Read(doc), previewed);
    dialog.wrapUpOnCancel();
    dialog.cancelEffect();
}

TEST_F(GridPaperTest, AUnitStoresItsNumberAndSetsItsFormatterOnlyWhenItHasOne) {
    // The resolution gives the expected scales below: 300 for index 1, 300 / 2.54 = 118.11 for
    // index 2 and 2 * 300 = 600 for index 5.
    doc->resolution = 300.0f;
    Fx::GridPaperDialog dialog(false);
    ASSERT_TRUE(dialog.initialize());
    auto* format = Source<DataBinding::IDataFormatter*>(Fx::kGridPaperHorizontalFormatName);
    auto* unit = Source<short>(Fx::kGridPaperHorizontalUnitName);
    ASSERT_TRUE(format && unit);
    DataBinding::IDataFormatter* pixels = format->getValue();
    EXPECT_NE(dynamic_cast<DataBinding::UnsignedIntegerDataFormatter*>(pixels), nullptr) << "pixels at first";
    const struct {
        short index;
        int16_t stored;
        // A positive scale expects a float formatter with that factor, and a negative one expects
        // the first pixel formatter back.
        float scale; // 0: the formatter stays
    } cases[] = {{1, 2, 300.0f}, {2, 3, 300.0f / 2.54f}, {6, 7, 0}, {-1, 0, 0}, {5, 6, 600.0f}, {0, 1, -1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.index);
        DataBinding::IDataFormatter* was = format->getValue();
        unit->setValue(k.index, nullptr);
        EXPECT_EQ(dialog.settings().units_x, k.stored);
        if (k.scale == 0) {
            EXPECT_EQ(format->getValue(), was);
        } else if (k.scale < 0) {
            // Compares pointers: the very formatter seen at the opening must come back, not just
            // one of the same type.
            EXPECT_EQ(format->getValue(), pixels);
        } else {
            auto* f = dynamic_cast<DataBinding::FloatDataFormatter*>(format->getValue());
            ASSERT_NE(f, nullptr);
            EXPECT_FLOAT_EQ(f->getDataScaleFactor(), k.scale);
        }
    }
    EXPECT_EQ(Picture::global_grid_read().h_spacing, 6.0f) << "a unit changes no spacing";
    dialog.wrapUpOnCancel();
    dialog.cancelEffect();
}

TEST_F(GridPaperTest, OnlyTheListsSelectionChangesTheKind) {
    Fx::GridPaperDialog dialog(true);
    DB::ListDataSource<GridType>* kinds = Kinds();
    ASSERT_NE(kinds, nullptr);
    // Index 3, selected below, is the last of these four entries, so a shorter list would make
    // that selection fail.
    ASSERT_EQ(kinds->count(), 4u);
    ASSERT_TRUE(dialog.initialize());
    ASSERT_TRUE(kinds->setSelectedIndex(1));
    EXPECT_EQ(dialog.settings().kind, gk_vert_lines);
    EXPECT_EQ(Picture::global_grid_read().grid_type, gk_vert_lines);
    const int passes = effect->passes;
    for (const char* other : {"list", "items-enabled", "value"}) {
        // The handler is called directly with names other than the selection's. The kind stays at
        // index 1 meanwhile, so an extra pass could come only from the handler reacting to the
        // name.
        DB::PropertyChangedEventArgs ignored(other);
        dialog.onGridTypeChanged(nullptr, &ignored);
    }
    EXPECT_EQ(effect->passes, passes) << "other property names change nothing";
    ASSERT_TRUE(kinds->setSelectedIndex(3));
    EXPECT_EQ(dialog.settings().kind, gk_dots);
    EXPECT_EQ(Picture::global_grid_read().grid_type, gk_dots);
    // Still measured from the count before the ignored names, so this selection accounts for
    // exactly one pass.
    EXPECT_EQ(effect->passes, passes + 1);
    EXPECT_EQ(effect->last.kind, gk_dots);
    dialog.wrapUpOnCancel();
    dialog.cancelEffect();
}

} // namespace
} // namespace effects_test
