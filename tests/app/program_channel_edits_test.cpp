// The channel edits in the started program: Channels > Invert, Feather,
// Clear and New From and Select > Feather and Auto Select from the menu with
// their dialogs answered, and from script lines without a dialog; each one
// undo step, the faults of memory shortage and of layer positions mended.
#include "app/shell.h"
#include "canvasedit/channel_edit_host.h"
#include "canvasedit/channel_edits.h"
#include "canvasedit/generate_mask.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "masks/channel_list.h"
#include "masks/clone_span.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "platform/classic/quickdraw.h"
#include "rip/picture_database.h"
#include "selection/selection_state.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Masks = Zantiq::Orvella::Masks;

namespace program_channel_edits_test {

namespace DB = Zantiq::Orvella::DataBinding;
namespace Edit = Zantiq::Orvella::CanvasEdit;

// Runs channel and selection edits inside the started program and checks their results in the
// document itself. The fixture puts in two doubles, one that answers dialogs and one that names
// the clone source, and restores the previous ones at the end. Edits enter as menu keys, played
// script lines or direct calls, and dialogs run inside that call, so a test sets its answers
// first. Channel values are read from the current mask, the selection from the top byte of the
// document's pixels, where 0 is selected and 255 is not, and undo steps from the length of the
// undo queue.
constexpr unsigned int kWhite = 0x00FFFFFFu, kRed = 0x00FF0000u;

// The dialogs answered as a person would: a feather radius typed (one
// answer a run), or a source chosen; warnings kept.
class AnsweringHost : public Edit::IChannelEditHost {
public:
    // Answers by writing into the registered data sources, then returns 1 to accept or 0 to
    // cancel. The layout is recorded before anything else, so a cancelled dialog still counts as
    // shown. A layout other than the feather one is answered as the source dialog.
    int run_dialog(const std::wstring& layout) override {
        shown.push_back(layout);
        if (layout == Edit::kFeatherLayout) {
            if (radii.empty()) return 0;
            auto* number = dynamic_cast<DB::TypedDataSource<float>*>(
                DB::DataSourceRegistry::instance()->find(Edit::kFeatherNumberSource, false));
            if (number == nullptr) return 0;
            number->setValue(radii.front(), nullptr);
            // A used answer is dropped, so a dialog that comes back gets the next one: with 60 and
            // 4 queued, the first run types 60 and the second 4. Once the queue is empty the
            // dialog is cancelled, which ends a refusal loop.
            radii.erase(radii.begin());
            return 1;
        }
        auto* list = dynamic_cast<DB::ListDataSource<short>*>(
            DB::DataSourceRegistry::instance()->find(Edit::kAutoSelectUsingSource, false));
        auto* invert = dynamic_cast<DB::TypedDataSource<bool>*>(
            DB::DataSourceRegistry::instance()->find(Edit::kAutoSelectInvertSource, false));
        if (list == nullptr || invert == nullptr) return 0;
        // Holds the list of the latest source dialog alone. List keys start at 0 and source
        // numbers at 1, so key 3 is recorded as source 4.
        offered.clear();
        for (unsigned long i = 0; i < list->count(); ++i) offered.push_back(short(list->getKeyAtIndex(i) + 1));
        // Cancelling comes after the list is recorded, so a test can look at what was offered
        // without accepting anything.
        if (source == 0) return 0;
        (void)list->setSelectedKey(short(source - 1));
        invert->setValue(inverted, nullptr);
        return 1;
    }
    void show_warning(const std::wstring& text) override { warnings.push_back(text); }
    std::vector<float> radii;
    short source = 0;
    bool inverted = false;
    std::vector<short> offered;
    std::vector<std::wstring> shown, warnings;
};

// A clone source the test chooses, read without a transform.
class FixedCloneSource : public Masks::ICloneSpanSource {
public:
    Masks::clone_span_state state() override {
        Masks::clone_span_state s;
        s.source = source;
        return s;
    }
    // Borrowed, not owned. Null stands for having no clone source.
    Picture::picture* source = nullptr;
};

// The doubles are members, so their answers and records start fresh for each test, while the
// registered host, clone source and edit settings are shared by the program and have to be set up
// and put back here.
class ProgramChannelEdits : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        if (HasFatalFailure()) return;
        before = Edit::ChannelEditHost::set(&host);
        cloneBefore = Masks::CloneSpanSource::set(&clone);
        // Both settings are reached by reference and keep what the last edit stored, so they
        // return to their defaults before a test reads or changes them.
        Edit::generate_mask_settings() = Edit::GenerateMaskSettings{};
        Edit::channel_edit_settings() = Edit::ChannelEditSettings{};
    }
    void TearDown() override {
        Edit::ChannelEditHost::set(before);
        Masks::CloneSpanSource::set(cloneBefore);
        Edit::channel_edit_settings() = Edit::ChannelEditSettings{};
        ShellProgramTest::TearDown();
    }
    std::string Menu(const std::string& key) { return shell->handle({"command", key}); }
    int Steps() { return countqueue(&doc->undo_queue); }
    int Channels() { return countqueue(&doc->user_masks); }
    // Reads one byte of whichever mask is current at the time of the call. A failed read is
    // reported as a test failure and gives 0, so a 0 alone does not prove the read worked.
    uint8_t Value(int row, int column) {
        uint8_t v = 0;
        EXPECT_TRUE(get_mask_span_packed(doc->current_mask->mask, short(row), short(column), 1, &v));
        return v;
    }
    // Writing takes one 32-bit word per cell, unlike the packed bytes that Value reads. The write
    // goes straight to the mask, outside the program's commands.
    void SetValues(int row, int column, int count, uint8_t value) {
        std::vector<uint32_t> words(size_t(count), value);
        ASSERT_TRUE(put_mask_span(doc->current_mask->mask, short(row), short(column), short(count), words.data(), 0));
    }
    // Row and column are in the picture's own coordinates. For a layer, the caller first subtracts
    // the layer's position from the document position.
    uint32_t Pixel(Picture::picture* p, int row, int column) {
        unsigned int px = 0;
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), row, column, 1, &px));
        return px;
    }
    void Paint(Picture::picture* p, int row, int column, int count, uint32_t px) {
        std::vector<unsigned int> run(size_t(count), px);
        ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), row, column, count, run.data()));
    }
    // A new all-0 channel, current.
    void NewChannel() {
        ASSERT_EQ(Menu("MenuMasksPal|New"), "");
        ASSERT_NE(doc->current_mask, nullptr);
        ASSERT_EQ(doc->current_mask->type, mask_channel);
    }
    // A selection held in the mask: the block selected, the rest not.
    void MaskSelection(const Rect& block) {
        for (int y = 0; y < doc->height; ++y) {
            std::vector<unsigned int> row(size_t(doc->width));
            ASSERT_TRUE(tile_store::get_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
            for (int x = 0; x < doc->width; ++x) {
                const bool in = y >= block.top && y < block.bottom && x >= block.left && x < block.right;
                // Replaces the top byte and keeps the 24 colour bits. The block is half open: with
                // left 20 and right 40, columns 20 to 39 get 0 and column 40 gets 255.
                row[size_t(x)] = (row[size_t(x)] & 0x00FFFFFFu) | (in ? 0u : 0xFF000000u);
            }
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
        // The pixels alone do not make a selection: these fields tell the edits that it is held in
        // the mask and which rectangle it covers.
        doc->has_mask_selection = true;
        doc->frisket_shown = true;
        doc->selection_visible = false;
        doc->selection_bounds = block;
    }

    AnsweringHost host;
    FixedCloneSource clone;
    Edit::IChannelEditHost* before = nullptr;
    Masks::ICloneSpanSource* cloneBefore = nullptr;
};

TEST_F(ProgramChannelEdits, InvertFeatherAndClearFromTheChannelsMenuAreOneStepEach) {
    NewChannel();
    const int steps = Steps();
    ASSERT_EQ(Menu("MenuMasksPal|Invert"), "");
    EXPECT_EQ(Value(10, 10), 255);
    EXPECT_EQ(Value(doc->height - 1, doc->width - 1), 255);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(Menu("MenuEdit|Undo"), "");
    EXPECT_EQ(Value(10, 10), 0) << "undo takes the inversion back";
    ASSERT_EQ(Menu("MenuMasksPal|Invert"), "");

    // A hole of 0 in the 255s; a radius above 50 is refused with the
    // warning and the dialog comes back.
    for (int y = 20; y < 40; ++y) SetValues(y, 20, 20, 0);
    // The first answer is over the limit and the second within it, hence one warning and two
    // dialogs. The accepted radius is stored as 16.16 fixed point, so 4 becomes 262144.
    host.radii = {60.0f, 4.0f};
    const int beforeFeather = Steps();
    ASSERT_EQ(Menu("MenuMasksPal|Feather"), "");
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.shown.size(), 2u);
    EXPECT_EQ(Edit::channel_edit_settings().feather_amount, 4 << 16);
    // Column 20 is the first column of the hole, right beside the 255s, so blurring must leave it
    // strictly between the two values.
    const uint8_t edge = Value(30, 20);
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255) << "the hole's edge is blurred";
    EXPECT_EQ(Steps(), beforeFeather + 1);

    // Clearing fills the channel with 255, not with the 0 that a new channel starts from. Both the
    // middle of the hole and its blurred edge are checked.
    ASSERT_EQ(Menu("MenuMasksPal|Clear"), "");
    EXPECT_EQ(Value(30, 30), 255);
    EXPECT_EQ(Value(30, 20), 255);
    ASSERT_EQ(Menu("MenuEdit|Undo"), "");
    EXPECT_EQ(Value(30, 20), edge) << "undo brings the feathered values back";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramChannelEdits, FeatherChannelWithTheSelectionCurrentDoesNothing) {
    ASSERT_NE(doc->current_mask, nullptr);
    ASSERT_EQ(doc->current_mask->type, mask_composite);
    // An answer is waiting, so a false result cannot come from a cancelled dialog.
    host.radii = {5.0f};
    const int steps = Steps();
    EXPECT_FALSE(Edit::feather_mask(false, false));
    EXPECT_TRUE(host.shown.empty()) << "not even the dialog";
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ProgramChannelEdits, FeatherSelectionWithAChannelCurrentFeathersBothInOneStep) {
    NewChannel();
    ASSERT_EQ(Menu("MenuMasksPal|Invert"), "");
    for (int y = 20; y < 40; ++y) SetValues(y, 20, 20, 0);
    // The selection covers the same block as the hole in the channel, so one position, row 30 and
    // column 20, lies on the edge of both.
    MaskSelection(Rect{20, 20, 40, 40});
    host.radii = {3.0f};
    const int steps = Steps();
    ASSERT_EQ(Menu("MenuSelect|Feather"), "");
    const uint8_t channelEdge = Value(30, 20);
    const uint8_t selectionEdge = uint8_t(Pixel(doc, 30, 20) >> 24);
    EXPECT_GT(channelEdge, 0);
    EXPECT_LT(channelEdge, 255);
    EXPECT_GT(selectionEdge, 0);
    EXPECT_LT(selectionEdge, 255);
    EXPECT_EQ(Steps(), steps + 1) << "the selection and the channel are one step";
    ASSERT_EQ(Menu("MenuEdit|Undo"), "");
    EXPECT_EQ(Value(30, 20), 0);
    // Undo must bring back the hard edge on both sides: column 20 selected, column 19 not.
    EXPECT_EQ(Pixel(doc, 30, 20) >> 24, 0u);
    EXPECT_EQ(Pixel(doc, 30, 19) >> 24, 255u);
}

TEST_F(ProgramChannelEdits, InvertIsLimitedByPathSelectionsOnly) {
    // The left half of the bounds selected, the right half not.
    const Rect bounds{10, 10, 20, 20};
    struct Case {
        bool paths;
        uint8_t right_half;
    };
    for (const Case c : {Case{false, 255}, Case{true, 0}}) {
        // A fresh channel of 0s for each case, so the first case's inversion cannot show in the
        // second.
        NewChannel();
        MaskSelection(Rect{10, 10, 20, 15});
        // MaskSelection set the bounds to the selected half, so they are widened again. Column 12
        // is then selected, column 17 is inside the bounds but unselected, and column 25 is
        // outside.
        doc->selection_bounds = bounds;
        doc->has_path_selection = c.paths;
        doc->has_mask_selection = !c.paths;
        if (c.paths && !Edit::selection_limited_by_paths(doc)) GTEST_SKIP() << "no rendered paths to limit by";
        ASSERT_TRUE(Edit::invert_this_mask(doc->current_mask));
        EXPECT_EQ(Value(15, 12), 255) << "paths " << c.paths;
        // A mask selection limits the inversion by its bounds alone, so column 17 turns to 255. A
        // path selection limits it by its shape, so column 17 stays 0.
        EXPECT_EQ(Value(15, 17), c.right_half) << "paths " << c.paths;
        EXPECT_EQ(Value(15, 25), 0) << "outside the effect rectangle";
    }
}

TEST_F(ProgramChannelEdits, ClearingTheSelectionLeavesNoneAndDrawingModeZero) {
    ASSERT_EQ(Menu("MenuSelect|All"), "");
    ASSERT_TRUE(Zantiq::Orvella::Selection::is_selection(doc));
    ASSERT_EQ(doc->current_mask->type, mask_composite);
    const int steps = Steps();
    // The same script line that clears a channel acts on the selection when the composite mask is
    // current.
    ASSERT_EQ(Play("clear_the_mask\n"), "");
    EXPECT_FALSE(Zantiq::Orvella::Selection::is_selection(doc));
    EXPECT_FALSE(doc->frisket_draw_mode);
    EXPECT_EQ(Steps(), steps + 1);
}

TEST_F(ProgramChannelEdits, NewFromWithTheSelectionCurrentMakesAChannelThatUndoRemoves) {
    Paint(doc, 12, 30, 1, kRed);
    Paint(doc, 12, 31, 1, kWhite);
    const int channels = Channels(), steps = Steps();
    host.source = Edit::kSourceLuminance;
    ASSERT_EQ(Menu("MenuMasksPal|New_From"), "");
    ASSERT_EQ(Channels(), channels + 1);
    ASSERT_EQ(doc->current_mask->type, mask_channel);
    EXPECT_TRUE(doc->current_mask->mask->visible);
    // Red weighs about 0.299 in the luminance, and 0.299 times 255 is about 76.
    EXPECT_EQ(Value(12, 30), 76) << "luminance of red";
    EXPECT_EQ(Value(12, 31), 255) << "luminance of white";
    EXPECT_EQ(Steps(), steps + 1);
    // Making the channel and filling it are one step, so a single undo removes the whole channel
    // and not just its values.
    ASSERT_EQ(Menu("MenuEdit|Undo"), "");
    EXPECT_EQ(Channels(), channels);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramChannelEdits, WithoutACloneSourceTheDialogOffersPaperLuminanceAndColour) {
    clone.source = nullptr;
    // Starts from a source that cannot be offered without a clone, to show that the setting falls
    // back to luminance even though the dialog is then cancelled.
    Edit::generate_mask_settings().using_source = Edit::kSourceCloneLuminance;
    host.source = 0; // cancelled
    EXPECT_FALSE(Edit::do_generate_selection(false));
    EXPECT_EQ(host.offered, (std::vector<short>{1, 4, 6}));
    EXPECT_EQ(Edit::generate_mask_settings().using_source, Edit::kSourceLuminance);
    // With a clone source without a mask, all but the clone's mask.
    clone.source = doc;
    EXPECT_FALSE(Edit::do_generate_selection(false));
    EXPECT_EQ(host.offered, (std::vector<short>{1, 2, 4, 5, 6}));
}

TEST_F(ProgramChannelEdits, SourceValues) {
    struct Case {
        short source;
        uint32_t pixel, clone, colour;
        uint8_t expected;
    };
    // The clone difference is the mean over the three colours: white against red differs by 0, 255
    // and 255, and 510 / 3 is 170. Colour distance grows by 10 per level here, so 9 apart gives 90
    // and 26 apart would give 260, which is held at 255. The clone mask is the clone pixel's top
    // byte, and paper passes the grain through.
    const Case cases[] = {
        {Edit::kSourceLuminance, kRed, 0, 0, 76},
        {Edit::kSourceLuminance, kWhite, 0, 0, 255},
        {Edit::kSourceCloneLuminance, 0, kRed, 0, 76},
        {Edit::kSourceCloneDifference, kWhite, kRed, 0, 170},
        {Edit::kSourceCloneMask, 0, 0x7F000000u, 0, 127},
        {Edit::kSourceColourDistance, 0x00101010u, 0, 0x00101010u, 0},
        {Edit::kSourceColourDistance, 0x00101019u, 0, 0x00101010u, 90},
        {Edit::kSourceColourDistance, 0x0010101Au, 0, 0x00101010u, 100},
        {Edit::kSourceColourDistance, 0x0010102Au, 0, 0x00101010u, 255}, // 26 apart saturates
        {Edit::kSourcePaper, 0, 0, 0, 42},
    };
    for (const Case& c : cases) {
        const uint8_t grain = 42;
        uint8_t out = 0;
        Edit::source_values(c.source, &c.pixel, &c.clone, &grain, c.colour, 1, &out);
        EXPECT_EQ(out, c.expected) << "source " << c.source;
    }
}

TEST_F(ProgramChannelEdits, AutoSelectOnALayerKeepsTransparentPixelsUnselected) {
    ASSERT_EQ(Menu("MenuLayers|New_Layer"), "");
    auto* l = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
    ASSERT_NE(l, nullptr);
    // The layer stores pixels from its own corner, so its position is taken off to reach document
    // row 10, column 10.
    const int row = 10 - l->v, column = 10 - l->h; // document (10, 10)
    Paint(l, row, column, 1, kRed);                 // opaque red
    Paint(l, row, column + 1, 1, 0xFF000000u);      // transparent black: luminance 0
    host.source = Edit::kSourceLuminance;
    ASSERT_EQ(Menu("MenuSelect|Auto_Select"), "");
    EXPECT_EQ(Pixel(doc, 10, 10) >> 24, 76u);
    // Its luminance of 0 would otherwise be written as fully selected, so transparency has to
    // override the source value.
    EXPECT_EQ(Pixel(doc, 10, 11) >> 24, 255u) << "a transparent pixel is never selected";
}

TEST_F(ProgramChannelEdits, ScriptLinesReplayWithoutADialog) {
    Paint(doc, 5, 5, 1, kRed);
    ASSERT_EQ(Play("generate_selection 4 inverted\n"), "");
    EXPECT_EQ(Pixel(doc, 5, 5) >> 24, 255u - 76u) << "inverted luminance";
    NewChannel();
    ASSERT_EQ(Play("invert_the_mask\n"), "");
    EXPECT_EQ(Value(3, 3), 255);
    for (int y = 20; y < 40; ++y) SetValues(y, 20, 20, 0);
    ASSERT_EQ(Play("feather_mask feather 2.5\n"), "");
    // 2.5 in 16.16 fixed point is 163840, so the fraction survives the script line.
    EXPECT_EQ(Edit::channel_edit_settings().feather_amount, int32_t(2.5 * 65536));
    EXPECT_GT(Value(30, 20), 0);
    ASSERT_EQ(Play("clear_the_mask\n"), "");
    EXPECT_EQ(Value(30, 30), 255);
    const int channels = Channels();
    ASSERT_EQ(Play("generate_mask 6\n"), "");
    EXPECT_EQ(Channels(), channels) << "a channel is current: its values are replaced";
    EXPECT_TRUE(host.shown.empty()) << "no dialog while replaying";
    // Out of range: the source is held to 1..6, the radius to 0..127.
    ASSERT_EQ(Play("feather_mask feather 900\n"), "");
    // The script path holds 900 to 127 without a warning, whereas the dialog refuses anything
    // above 50.
    EXPECT_EQ(Edit::channel_edit_settings().feather_amount, 127 << 16);
}

TEST_F(ProgramChannelEdits, RunningOutOfRowBuffersLeavesNoStepOpenAndNothingChanged) {
    NewChannel();
    const int steps = Steps();
    // Makes one row buffer request fail and is then used up, so it is set again before each run
    // that has to fail.
    Edit::channel_edit_settings().failing_row_buffers = 1;
    EXPECT_FALSE(Edit::invert_the_mask());
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Value(10, 10), 0);
    ASSERT_FALSE(alerts.texts.empty());

    // New From with the selection current: no channel is left behind.
    select_mask(doc, get_nth_mask(doc, 0), false);
    const int channels = Channels();
    Edit::channel_edit_settings().failing_row_buffers = 1;
    host.source = Edit::kSourceLuminance;
    EXPECT_FALSE(Edit::do_generate_mask(false));
    EXPECT_EQ(Channels(), channels);
    EXPECT_EQ(Steps(), steps);
    // Auto Select: the selection is as it was, no step.
    Edit::channel_edit_settings().failing_row_buffers = 1;
    EXPECT_FALSE(Edit::do_generate_selection(false));
    EXPECT_EQ(Steps(), steps);
    // The next run works again, and its step is the newest.
    EXPECT_TRUE(Edit::do_generate_selection(false));
    EXPECT_EQ(Steps(), steps + 1);
}

TEST_F(ProgramChannelEdits, CloneSourceOfALayerIsReadAtDocumentPositions) {
    ASSERT_EQ(Menu("MenuLayers|New_Layer"), "");
    auto* l = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
    ASSERT_NE(l, nullptr);
    // The clone source is a white picture with one red pixel at document
    // (row 30, column 40); the layer is white and opaque there, placed
    // away from the canvas corner.
    for (int y = 0; y < doc->height; ++y) Paint(doc, y, 0, doc->width, kWhite);
    Paint(doc, 30, 40, 1, kRed);
    clone.source = doc;
    l->h = 10;
    l->v = 5;
    // The bounds are shifted by the distance to the new corner, which keeps their size and makes
    // them agree with h and v.
    OffsetRect(&l->bounds, int16_t(10 - l->bounds.left), int16_t(5 - l->bounds.top));
    // Covers document rows 5 to 64 and columns 10 to 89 where the layer is large enough, so both
    // positions checked below lie on opaque white.
    for (int y = 0; y < 60 && y < l->height; ++y) Paint(l, y, 0, std::min<int>(l->width, 80), kWhite);
    host.source = Edit::kSourceCloneDifference;
    ASSERT_EQ(Menu("MenuSelect|Auto_Select"), "");
    EXPECT_EQ(Pixel(doc, 30, 40) >> 24, 170u) << "the difference lies over the red pixel";
    // The layer pixel over the red one is its row 25, column 30. Reading the clone by layer
    // coordinates would pair red with layer row 30, column 40, which lies at document row 35,
    // column 50.
    EXPECT_EQ(Pixel(doc, 35, 50) >> 24, 0u) << "not where the layer's own coordinates would put it";
}

} // namespace program_channel_edits_test
