// The fill of the main canvas's current target: the fill source of one fill
// put back, undo as one step or none, a layer filled only where it lies on
// the canvas, a committed layer keeping its transparency with the user's
// setting unchanged, the opacity the tokens set, the four script lines
// parsed, written and replayed (sources the fill cannot fill with refused),
// the document's self-fill, a preview, a failed fill and the checkerboard.
#include "../layerops/layer_script_fixture.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "canvasedit/fill.h"
#include "canvasedit/fill_scripts.h"
#include "layerops/layer_picking.h"
#include "layers/vector_layers.h"
#include "picture/clone_source_neighbour.h"
#include "picture/clone_sources.h"
#include "picture/undo.h"
#include "picture/tile_store.h"
#include "picture/undo_entry.h"
#include "resample/pixel_loads.h"
#include "script/script_parsers.h"
#include "selection/paint_bucket.h"
#include "selection/rect_fills.h"
#include "selection/rect_selection.h"
#include "support/alert_recorder.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Selection = Zantiq::Orvella::Selection;
namespace Layers = Zantiq::Orvella::Layers;

namespace fill_test {
namespace {

namespace Edit = Zantiq::Orvella::CanvasEdit;
using Zantiq::Orvella::LayerOps::Picking;

// The top byte of a pixel is its transparency: 0 is opaque and 0xFF is fully clear, so kClear is
// transparent black and the other three are opaque colours.
constexpr uint32_t kWhite = 0x00FFFFFFu, kColour = 0x00102030u, kWeave = 0x00ABCDEFu, kClear = 0xFF000000u;

// A gradient whose red grows with the column; the weave one colour.
struct Gradient : Selection::FillSource {
    // Red depends on the column alone, so a test can work out a pixel without knowing its row:
    // column 2 gives 20, or 0x00140000. The mask wraps from column 26 on, where 260 becomes 4.
    void get(int x, int, int count, uint32_t* out) override {
        for (int i = 0; i < count; ++i) out[i] = uint32_t((x + i) * 10 & 0xFF) << 16;
    }
};
struct Weave : Selection::FillSource {
    // Position is ignored, so a pixel filled from the weave at full opacity can be compared with
    // kWeave wherever it lies.
    void get(int, int, int count, uint32_t* out) override {
        for (int i = 0; i < count; ++i) out[i] = kWeave;
    }
};

// The program's current colour and its gradient and weave, as the tests set them.
struct Host : Selection::IPaintBucketHost {
    uint32_t fill_colour() override { return kColour; }
    // A null result means there is no source for that code. The plain colour does not come from
    // here but from fill_colour.
    std::unique_ptr<Selection::FillSource> make_fill_source(int16_t code, Picture::canvas*, Picture::picture*) override {
        if (code == Selection::kFillWithGradient && gradient) return std::make_unique<Gradient>();
        if (code == Selection::kFillWithWeave) return std::make_unique<Weave>();
        return nullptr;
    }
    // Set to false, this makes the gradient request return null, which is how a test brings about
    // a failed fill.
    bool gradient = true;
};

// Where a previewed fill's rows go.
struct Preview : Selection::FillPreview {
    // Rows are appended end to end, so the size of the vector is the number of pixels previewed
    // and the front is the first pixel of the first row.
    void preview_write_next_scan(const uint32_t* row, int count) override { rows.insert(rows.end(), row, row + count); }
    std::vector<uint32_t> rows;
};

// The confirmation asked before a layer is committed.
struct Confirm : Layers::ICommitConfirmation {
    bool confirm_commit(Picture::cruiser*) override {
        // Counted before the answer is given, so a refusal counts as a question too.
        ++asked;
        return answer;
    }
    int asked = 0;
    bool answer = true;
};

// The plug-in area's commit of a dynamic layer: an image layer of its pixels
// takes its place and becomes current.
struct PluginCommit : Layers::IVectorLayers {
    // Stands in for the real commit: copies the pixels to a new image layer, swaps that layer into
    // the same place in the list and selects it. The old layer is unlinked but not deleted here,
    // so the test can still compare its pointer with the new one.
    bool plugin_to_floater(Picture::cruiser_plugin* p) override {
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        Picture::layer* image = Picture::make_picture_scrap(p->height, p->width, kClear, false);
        if (image == nullptr) return false;
        // One row of the layer's width, reused for each row copied.
        std::vector<unsigned int> row(size_t(p->width));
        for (int y = 0; y < p->height; ++y) {
            if (!tile_store::get_row(p->pixel_db.get(), y, 0, p->width, row.data()) ||
                !tile_store::put_row(image->pixel_db.get(), y, 0, p->width, row.data()))
                return false;
        }
        image->kind = Picture::kCruiserImage;
        // Opacity, position and bounds are carried over so that the new layer covers the same
        // canvas pixels as the old one.
        image->opacity = p->opacity;
        image->h = p->h;
        image->v = p->v;
        image->bounds = p->bounds;
        // The neighbour has to be read before the unlinking, because the links of the old layer
        // are cleared below. Inserting after it keeps the stacking order.
        Utility::queue* before = p->link.prev;
        Utility::remqueue(&p->link);
        p->link.next = p->link.prev = nullptr;
        insqueue(before, &image->link);
        // The test looks for the filled layer through the document's selection, so the selection
        // must move off the layer that was just unlinked.
        c->set_selected_cruiser(image);
        return true;
    }
};

class FillTest : public layerops_test::LayerTokens {
protected:
    // The fill source, opacity and transparency setting live outside the fixture and outlast a
    // test, so each test starts by putting them at known values: source 0, opacity 1.0,
    // transparency not preserved.
    void SetUp() override {
        LayerTokens::SetUp();
        Edit::attach_fill_script_handlers();
        Selection::PaintBucketHost::set(&host);
        Layers::CommitConfirmation::set(&confirm);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        Selection::external_set_fill_with(0);
        Edit::fill_state().set_fill_opacity(1.0);
        Picking().set_preserve_transparency(false, false);
        // The height comes first: 20 rows by 30 columns, so the last pixel is x 29, y 19.
        // Rectangles are top, left, bottom, right, and the white covers the whole canvas.
        doc = Shown(20, 30);
        FillRect(doc, Rect{0, 0, 20, 30}, kWhite);
    }
    // The registered host, confirmation and presenter are members of this fixture, and a preview
    // is a local of its test, so the global pointers to them are cleared before those objects go
    // away. The base class is torn down last, in the reverse of SetUp.
    void TearDown() override {
        Selection::external_set_fill_with(0);
        Edit::fill_state().set_fill_opacity(1.0);
        Edit::fill_state().preview = nullptr;
        Picking().set_preserve_transparency(false, false);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        Layers::CommitConfirmation::set(nullptr);
        Selection::PaintBucketHost::set(nullptr);
        Registered<Picture::ICloneSourceServices>::set(nullptr);
        LayerTokens::TearDown();
    }
    // Drops the transparency byte. Checks that depend on transparency use PixelAt directly.
    static uint32_t Colour(Picture::picture* p, int x, int y) { return PixelAt(p, x, y) & 0x00FFFFFFu; }
    // The number of entries in the document's undo queue; tests compare it before and after a
    // fill.
    int Steps() { return countqueue(&doc->undo_queue); }
    Host host;
    Confirm confirm;
    orvella_test::RecordingAlertPresenter alerts;
    Picture::canvas* doc = nullptr;
};

// Each case pairs a current source with the kind passed to the fill. With -1 the current source is
// used, so {3, -1} gives the weave; with a kind of 3 the weave is used even though the current
// source is 0 or 1, and that source must be back afterwards.
TEST_F(FillTest, AKindIsTheSourceOfOneFillAndMinusOneKeepsTheCurrentOne) {
    struct Case {
        int16_t current, kind;
        uint32_t filled;
    };
    for (const Case& k : {Case{0, -1, kColour}, Case{3, -1, kWeave}, Case{1, 3, kWeave}, Case{0, 3, kWeave}}) {
        // Painted white again so that the result of the previous case cannot pass for this one.
        FillRect(doc, Rect{0, 0, 20, 30}, kWhite);
        Selection::external_set_fill_with(k.current);
        ASSERT_TRUE(Edit::do_fill(k.kind, false, true)) << k.current << " " << k.kind;
        EXPECT_EQ(Colour(doc, 0, 0), k.filled) << k.current << " " << k.kind;
        EXPECT_EQ(Colour(doc, 29, 19), k.filled);
        EXPECT_EQ(Selection::get_fill_with_value(), k.current) << "the fill source is as it was";
    }
    EXPECT_TRUE(alerts.shown.empty());
}

// The last argument of do_fill asks for undo. The same fill is run with it and without it, and
// only the first may add an entry.
TEST_F(FillTest, AFillWithUndoIsOneStepOfCode48AndWithoutUndoNone) {
    const int steps = Steps();
    ASSERT_TRUE(Edit::do_fill(-1, false, true));
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(newest_undo_entry(doc)->name_code, Edit::kFillUndoCode);
    EXPECT_TRUE(doc->changes);
    Picture::undo(false);
    EXPECT_EQ(Colour(doc, 5, 5), kWhite) << "undo takes the fill back";
    // Counted again after the undo, so the second check does not depend on what undoing does to
    // the queue.
    const int before = Steps();
    ASSERT_TRUE(Edit::do_fill(-1, false, false));
    EXPECT_EQ(Colour(doc, 5, 5), kColour);
    EXPECT_EQ(Steps(), before) << "no undo entry without undo";
}

TEST_F(FillTest, ASelectionLimitsTheFill) {
    // Top 2, left 3, bottom 6, right 9 selects columns 3 to 8 of rows 2 to 5. The checks take x
    // first: (3, 2) and (8, 5) are opposite corners inside, while (9, 5) and (3, 6) are the first
    // pixels past the right and bottom sides.
    ASSERT_TRUE(Selection::make_rect_selection(doc, Rect{2, 3, 6, 9}, Selection::kNew, false));
    ASSERT_TRUE(Edit::do_fill(-1, false, true));
    EXPECT_EQ(Colour(doc, 3, 2), kColour);
    EXPECT_EQ(Colour(doc, 8, 5), kColour);
    EXPECT_EQ(Colour(doc, 9, 5), kWhite);
    EXPECT_EQ(Colour(doc, 3, 6), kWhite);
    EXPECT_EQ(Colour(doc, 0, 0), kWhite);
}

TEST_F(FillTest, ALayerPastTheCanvasEdgeIsFilledOnlyUpToIt) {
    // 10 rows by 20 columns, clear to begin with, so an unfilled pixel can be told from a filled
    // one by its transparency byte.
    Picture::layer* l = Picture::make_picture_scrap(10, 20, kClear, false);
    ASSERT_NE(l, nullptr);
    l->kind = Picture::kCruiserImage;
    l->opacity = 0xFFFF;
    l->h = 20; // columns 20..39 of a 30-column canvas
    l->v = 5;
    // The bounds agree with the position and size: top 5, left 20, bottom 5 + 10, right 20 + 20.
    l->bounds = Rect{5, 20, 15, 40};
    append_cruiser(&doc->children, l);
    // The selected layer is the target of the fill; being in the list of children is not enough.
    doc->set_selected_cruiser(l);
    ASSERT_TRUE(Edit::do_fill(-1, false, true));
    // (PixelAt reads at canvas points.)
    EXPECT_EQ(PixelAt(l, 20, 5), kColour) << "opaque colour on the layer";
    // Column 29 is the last on the canvas and row 14 the last of the layer, so this is the far
    // corner of the part to be filled; column 30 is the first that must stay clear.
    EXPECT_EQ(PixelAt(l, 29, 14), kColour);
    EXPECT_EQ(PixelAt(l, 30, 5), kClear) << "the part past the canvas edge is left";
    EXPECT_EQ(PixelAt(l, 39, 14), kClear);
    EXPECT_EQ(Colour(doc, 25, 10), kWhite) << "the canvas is not the target";
}

// The dynamic layer cannot be filled as it is: the user is asked, the layer is committed to an
// image layer, and that one is filled. The refusal runs first and leaves its layer in the
// document; the second pass adds a fresh one and selects it.
TEST_F(FillTest, ACommittedLayerKeepsItsTransparencyAndTheSettingIsUnchanged) {
    PluginCommit plugins;
    Layers::VectorLayers::set(&plugins);
    for (const bool answer : {false, true}) {
        auto* dynamic = new Picture::cruiser_plugin;
        ASSERT_NE(make_picture_scrap(dynamic, 20, 30, kClear, false), nullptr);
        mCreated.push_back(dynamic);
        dynamic->kind = Picture::kCruiserPlugin;
        dynamic->opacity = 0xFFFF;
        dynamic->bounds = Rect{0, 0, 20, 30};
        append_cruiser(&doc->children, dynamic);
        // Columns 0 to 9 become opaque and 10 to 29 stay clear, giving the checks at x 2 and x 20
        // one pixel of each sort.
        FillRect(dynamic, Rect{0, 0, 20, 10}, 0x00445566u); // the left third painted
        doc->set_selected_cruiser(dynamic);
        confirm.answer = answer;
        // The counter runs on through both passes, so the check looks at its growth rather than
        // its value.
        const int asked = confirm.asked;
        EXPECT_EQ(Edit::do_fill(-1, false, true), answer);
        EXPECT_EQ(confirm.asked, asked + 1) << "the user is asked first";
        EXPECT_FALSE(Picking().preserve_transparency()) << "the user's setting is as it was";
        // Read again from the document, because a commit replaces the selected layer and the old
        // pointer is then no longer the target.
        auto* filled = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
        ASSERT_NE(filled, nullptr);
        if (!answer) {
            EXPECT_EQ(filled, dynamic) << "declined: nothing committed";
            EXPECT_EQ(PixelAt(dynamic, 2, 2), 0x00445566u) << "declined: nothing filled";
            continue;
        }
        EXPECT_NE(filled, dynamic);
        EXPECT_EQ(filled->kind, Picture::kCruiserImage);
        EXPECT_EQ(PixelAt(filled, 2, 2), kColour) << "the painted part is filled";
        EXPECT_EQ(PixelAt(filled, 20, 2) >> 24, 0xFFu) << "the transparent part stays transparent";
    }
    Layers::VectorLayers::set(nullptr);
}

// The opacity set by one line outlives its own fill; the later fill_3 line has none of its own and
// sets it back to 1.0, which the full colour at the end confirms.
TEST_F(FillTest, TheOpacityLineKeepsItsOpacityUntilAFill3LinePutsItBack) {
    ASSERT_TRUE(Play("opac_fill_3 with 1 opacity 0.5\n"));
    EXPECT_DOUBLE_EQ(Edit::fill_state().fill_opacity(), 0.5);
    EXPECT_EQ(Selection::get_fill_with_value(), 1) << "a played source stays the source";
    // Gradient red 10 * x over white at half opacity.
    const uint32_t half = PixelAt(doc, 2, 0) & 0x00FFFFFFu;
    // Column 2 of the gradient has red 20, so half over white is (255 + 20) / 2 = 137. The
    // gradient has no blue, which leaves 255 / 2 = 127. One step either way is allowed for
    // rounding.
    EXPECT_NEAR(int(half >> 16), (255 + 20) / 2, 1);
    EXPECT_NEAR(int(half & 0xFF), 255 / 2, 1);
    ASSERT_TRUE(Play("fill_3 with 0\n"));
    EXPECT_DOUBLE_EQ(Edit::fill_state().fill_opacity(), 1.0);
    EXPECT_EQ(Colour(doc, 2, 0), kColour);
}

// Text is parsed to a session, the token number and length are read from the bytes, and the
// session is turned back into text. The written form may differ from the line: a missing source
// becomes 0, an opacity of 7 is limited to 1, and fractions are padded to a fixed width with five
// decimals.
TEST_F(FillTest, EachLineReadsIntoItsTokenAndWritesBackTheSame) {
    struct Case {
        const char* line;
        const char* written;
        uint16_t token;
        uint32_t length;
    };
    const Case cases[] = {
        {"fill with 2\n", "fill with 2\n", 48, 10},
        {"fill\n", "fill with 0\n", 48, 10},
        {"fill_3 with 3\n", "fill_3 with 3\n", 115, 10},
        {"opac_fill_3 with 1 opacity 0.25\n", "opac_fill_3 with 1 opacity  0.25000\n", 145, 22},
        {"edit_fill apreture_type 3 amount 0.5 red1 1 green1 2 blue1 3\n",
         "edit_fill apreture_type 3 amount    0.50000 red1 1 green1 2 blue1 3\n", 352, 18},
        {"opac_fill_3 with 0 opacity 7\n", "opac_fill_3 with 0 opacity  1.00000\n", 145, 22},
    };
    for (const Case& k : cases) {
        bool ok = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(k.line, &ok);
        ASSERT_TRUE(ok) << k.line;
        ASSERT_GE(bytes.size(), 8u);
        token_header h{};
        // The header is copied out because the bytes have no promised alignment for the struct;
        // the size check above makes sure there are eight to copy.
        std::memcpy(&h, bytes.data(), 8);
        // Numbers in a session have the high byte first, so they are swapped for a little-endian
        // machine: the bytes 0, 48 load as 0x3000 and swap to 48. The length below is treated the
        // same way.
        EXPECT_EQ(uint16_t(h.token << 8 | h.token >> 8), k.token) << k.line;
        const uint32_t length = __builtin_bswap32(h.length);
        EXPECT_EQ(length, k.length) << k.line;
        EXPECT_EQ(orvella_test::session_to_text(bytes), k.written) << k.line;
    }
}

// The refusal is tested at three levels: the whole line through the parser, the handler called by
// itself to see its error code, and ready-made tokens given to playback.
TEST_F(FillTest, SourcesTheFillCannotFillWithAreRefused) {
    struct Line {
        const char* keyword;
        const char* rest;
        script_handler handler;
    };
    const Line lines[] = {{"fill", "with 4", Edit::proc_fill},
                          {"fill", "with 20", Edit::proc_fill},
                          {"fill_3", "with 9", Edit::proc_orvella3_fill},
                          {"opac_fill_3", "with 255 opacity 1", Edit::proc_p3_fill_with_opacity},
                          {"edit_fill", "apreture_type 4 amount 1 red1 0 green1 0 blue1 0", Edit::proc_edit_fill}};
    for (const Line& k : lines) {
        bool ok = true;
        (void)orvella_test::session_from_text(std::string(k.keyword) + " " + k.rest + "\n", &ok);
        EXPECT_FALSE(ok) << k.keyword << " " << k.rest;
        // The handler is given the text after the keyword, ended by a carriage return, and a
        // cursor into it that it may move; hence the local modifiable string.
        std::string text = std::string(k.rest) + "\r";
        char* cursor = text.data();
        // err_code is global and the parse above may have set it, so it is cleared to show that
        // this call sets it.
        err_code = 0;
        session_channel* channel = token_start(1, 2);
        EXPECT_FALSE(k.handler(kRequestParse, channel, nullptr, &cursor, false)) << k.rest;
        EXPECT_EQ(err_code, kErrOutOfRange) << k.rest;
        // The source has to be checked before any value is written, or a refused line would leave
        // part of a token in the channel.
        EXPECT_EQ(channel_bytes_written(channel), 0) << "no token is written";
        token_end(channel);
        session_dispose(channel);
    }
    // Tokens carrying them stop the playback with nothing filled.
    const auto token = [](uint16_t number, uint32_t length, std::vector<unsigned char> values) {
        // Builds the eight-byte header by hand: the number high byte first, then the length in the
        // last byte, which is enough for lengths below 256. The length counts the header as well,
        // so 10 means two bytes of values.
        std::vector<unsigned char> t{uint8_t(number >> 8), uint8_t(number), 0, 0, 0, 0, 0, uint8_t(length)};
        t.insert(t.end(), values.begin(), values.end());
        t.insert(t.end(), 8, 0);
        return t;
    };
    // The first two bytes of the values are the source: 7, 32767 and 4, each outside what the fill
    // accepts.
    const std::vector<unsigned char> bad[] = {
        token(48, 10, {0, 7}), token(115, 10, {0x7F, 0xFF}), token(352, 18, {0, 4, 0x3F, 0x80, 0, 0, 0, 0, 0, 0})};
    const int steps = Steps();
    for (const auto& t : bad) {
        (void)playback_session(t.data(), t.size(), "bad", false);
        EXPECT_EQ(Colour(doc, 0, 0), kWhite);
    }
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Selection::get_fill_with_value(), 0);
}

TEST_F(FillTest, AnOlderEightByteFillTokenFillsWithTheColourAndWritesSourceZero) {
    // Another source is made current first, so that the result shows a token without a source
    // means 0 and not whatever was in use.
    Selection::external_set_fill_with(3);
    // The length of 8 is the header alone, so no source bytes belong to this token; the eight
    // zeros after it are not part of it.
    const std::vector<unsigned char> t{0, 48, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(orvella_test::session_to_text(t), "fill with 0\n");
    ASSERT_TRUE(playback_session(t.data(), t.size(), "old", false));
    EXPECT_EQ(Colour(doc, 4, 4), kColour);
    EXPECT_EQ(Selection::get_fill_with_value(), 0);
}

TEST_F(FillTest, TheFillEffectLineFillsWithItsColourAndAmountAndPutsTheOpacityBack) {
    // Different from the line's amount of 1, so pure red shows that the amount was used, and 0.75
    // afterwards shows that it did not stay.
    Edit::fill_state().set_fill_opacity(0.75);
    std::string recorded;
    ASSERT_TRUE(Play("edit_fill apreture_type 0 amount 1 red1 255 green1 0 blue1 0\n", &recorded));
    EXPECT_EQ(Colour(doc, 3, 3), 0x00FF0000u) << "the line's colour at its amount";
    EXPECT_DOUBLE_EQ(Edit::fill_state().fill_opacity(), 0.75);
    EXPECT_EQ(Selection::get_fill_with_value(), 0);
    EXPECT_EQ(recorded, "edit_fill apreture_type 0 amount    1.00000 red1 255 green1 0 blue1 0\n");
}

TEST_F(FillTest, TheDocumentFillsItselfWithItsPaperThroughTheProgramsFill) {
    // Connects the document's clone source services to this fill; the call to fill_document below
    // goes through that registration.
    Edit::attach_fill();
    Selection::external_set_fill_with(3);
    doc->paper_color = 0x00C0B0A0u;
    // One red pixel marks the old content, so the check at (4, 4) sees a real change.
    FillRect(doc, Rect{4, 4, 5, 5}, 0x00FF0000u);
    // Compared as a pointer after the fill: the same checkpoint means that no newer entry was
    // added.
    void* checkpoint = Picture::get_undo_checkpoint();
    Registered<Picture::ICloneSourceServices>::get().fill_document(doc, doc->paper_color);
    EXPECT_EQ(Colour(doc, 4, 4), 0x00C0B0A0u) << "the paper colour, whatever the fill source";
    EXPECT_EQ(Colour(doc, 29, 19), 0x00C0B0A0u);
    EXPECT_EQ(Selection::get_fill_with_value(), 3);
    EXPECT_EQ(Picture::get_undo_checkpoint(), checkpoint) << "no undo entry of its own";
    // The embedded clone source keeps the pixels from before.
    FillRect(doc, Rect{4, 4, 5, 5}, 0x00FF0000u);
    // The fill above covered the red mark, so it was painted again. After this call the mark must
    // be in the clone picture, taken before the fill, and the paper colour in the document.
    EmbedCloneSourceFromSelf(*doc, false, true);
    ASSERT_EQ(doc->clone_images.size(), 1u);
    ASSERT_NE(doc->clone_picture, nullptr);
    EXPECT_EQ(Colour(doc->clone_picture, 4, 4), 0x00FF0000u);
    EXPECT_EQ(Colour(doc, 4, 4), 0x00C0B0A0u);
}

TEST_F(FillTest, APreviewWritesItsRowsAndLeavesThePicture) {
    Preview preview;
    Edit::fill_state().preview = &preview;
    const int steps = Steps();
    // Undo is asked for together with the preview, and still no step may be added, because the
    // picture does not change.
    ASSERT_TRUE(Edit::do_fill(3, true, true));
    EXPECT_EQ(preview.rows.size(), size_t(20 * 30));
    EXPECT_EQ(preview.rows.front() & 0x00FFFFFFu, kWeave);
    EXPECT_EQ(Colour(doc, 0, 0), kWhite);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(FillTest, AFailedFillShowsTheAlertAndChangesNothing) {
    // Source 1 now gets null from the host, so the fill fails for want of a source.
    host.gradient = false;
    Selection::external_set_fill_with(0);
    // Set to the opposite of its starting value, so a failure path that merely resets it would be
    // noticed.
    Picking().set_preserve_transparency(true, false);
    // Cleared after the painting in SetUp, so that the flag can only reflect the fill under test.
    doc->changes = false;
    const int steps = Steps();
    EXPECT_FALSE(Edit::do_fill(1, false, true));
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(Colour(doc, 0, 0), kWhite);
    EXPECT_FALSE(doc->changes);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Selection::get_fill_with_value(), 0);
    EXPECT_TRUE(Picking().preserve_transparency());
    EXPECT_FALSE(aborted);
}

TEST_F(FillTest, ACheckerboardOfSquareTwoOnFourByFour) {
    Picture::layer* l = Picture::make_picture_scrap(4, 4, kClear, false);
    ASSERT_NE(l, nullptr);
    mCreated.push_back(l);
    Edit::fill_with_checkerboard(l, kPlaneImage, 0x00111111u, 0x00222222u, 2);
    // The squares are two pixels wide but the grid is shifted by one, so the first row and column
    // hold half squares. A pixel is a when (x + 1) / 2 + (y + 1) / 2 is even, in whole numbers:
    // (1, 1) gives 1 + 1 = 2, an a; (1, 0) gives 1 + 0 = 1, a b.
    const char* rows[] = {"abba", "baab", "baab", "abba"};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelAt(l, x, y), rows[y][x] == 'a' ? 0x00111111u : 0x00222222u) << x << "," << y;
    Edit::fill_with_checkerboard(nullptr, kPlaneImage, 0, 0, 2); // left alone
}

TEST_F(FillTest, TheEffectFillsTakeTheirOpacityAndLeaveUndoToTheirCaller) {
    // Half opacity through a rectangular selection: each selected pixel moves
    // halfway toward the colour, the others stay, and no step is saved.
    ASSERT_TRUE(Selection::make_rect_selection(doc, Rect{2, 3, 6, 9}, Selection::kNew, false));
    // Within one of the midpoint of white and 0x102030 in each channel.
    const auto halfway = [](uint32_t v) {
        // The midpoints are (255 + 16) / 2 = 135 for red, (255 + 32) / 2 = 143 for green and (255
        // + 48) / 2 = 151 for blue.
        return std::abs(int(v >> 16 & 0xFF) - 135) <= 1 && std::abs(int(v >> 8 & 0xFF) - 143) <= 1 &&
               std::abs(int(v & 0xFF) - 151) <= 1;
    };
    struct Case {
        const char* name;
        bool (*fill)(Picture::picture*, const Rect&, double);
        bool outsideFilled; // a pixel of the rectangle outside the selection
    };
    // Both functions get the same rectangle and selection. The frisket one fills where the two
    // overlap; the other one ignores the selection.
    const Case cases[] = {
        {"through the selection", &Edit::effect_fill_frisket, false},
        {"over the rectangle", &Edit::effect_fill_selection, true},
    };
    for (const Case& k : cases) {
        FillRect(doc, Rect{0, 0, 20, 30}, kWhite);
        // Made afresh for each case, so both start from the same selection whatever the one before
        // did.
        ASSERT_TRUE(Selection::make_rect_selection(doc, Rect{2, 3, 6, 9}, Selection::kNew, false));
        Edit::prepare_effect_fill(0, 0x00102030u, Rect{0, 0, 10, 12});
        const int steps = Steps();
        ASSERT_TRUE(k.fill(doc, Rect{0, 0, 10, 12}, 0.5)) << k.name;
        // (5, 4) lies in the selection, (1, 1) only in the rectangle of 10 rows by 12 columns, and
        // (20, 15) in neither.
        EXPECT_TRUE(halfway(Colour(doc, 5, 4))) << k.name << ": halfway toward the colour " << std::hex
                                                << Colour(doc, 5, 4);
        if (k.outsideFilled)
            EXPECT_TRUE(halfway(Colour(doc, 1, 1))) << k.name;
        else
            EXPECT_EQ(Colour(doc, 1, 1), kWhite) << k.name;
        EXPECT_EQ(Colour(doc, 20, 15), kWhite) << k.name << ": outside the rectangle";
        EXPECT_EQ(Steps(), steps) << k.name << ": the effect framework keeps the undo";
    }
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(FillTest, TheEffectFillSetsTheSourceColourAndACentreDividedTowardZero) {
    // The centre in x is -3 / 2 = -1, where a shift would give -2; in y it is (-1 + 4) / 2 = 1.
    // The top byte of the colour is dropped before it is kept.
    Edit::prepare_effect_fill(3, 0xFF445566u, Rect{-1, -3, 4, 0});
    EXPECT_EQ(Selection::get_fill_with_value(), 3) << "the source stays the paint bucket's";
    EXPECT_EQ(Edit::fill_state().fill_pix, 0x00445566u);
    EXPECT_EQ(Edit::fill_state().gseedx, -1) << "(-3 + 0) / 2 rounds toward zero";
    EXPECT_EQ(Edit::fill_state().gseedy, 1);
    ASSERT_TRUE(Edit::effect_fill_selection(doc, Rect{0, 0, 20, 30}, 1.0));
    // The weave and not the colour just prepared: source 3 decides what is painted.
    EXPECT_EQ(Colour(doc, 0, 0), kWeave);
}

TEST_F(FillTest, TheEffectFillOfALayerStopsAtTheCanvasEdgeAndNeedsACloneSource) {
    Picture::layer* l = Picture::make_picture_scrap(10, 20, kClear, false);
    ASSERT_NE(l, nullptr);
    l->kind = Picture::kCruiserImage;
    l->opacity = 0xFFFF;
    l->h = 20;
    l->v = 5;
    l->bounds = Rect{5, 20, 15, 40};
    append_cruiser(&doc->children, l);
    doc->set_selected_cruiser(l);
    // This rectangle is in the layer's own coordinates, starting at 0, while PixelAt reads at
    // canvas points: column 29 on the canvas is column 9 of the layer.
    Edit::prepare_effect_fill(0, kColour, Rect{0, 0, 10, 20});
    ASSERT_TRUE(Edit::effect_fill_selection(l, Rect{0, 0, 10, 20}, 1.0));
    EXPECT_EQ(PixelAt(l, 29, 14), kColour);
    EXPECT_EQ(PixelAt(l, 30, 5), kClear) << "the part past the canvas edge is left";
    EXPECT_EQ(Colour(doc, 25, 10), kWhite);

    // The clone source is global, so it is saved here and put back at the end for the tests that
    // follow.
    Picture::picture* kept = Picture::clone_source;
    Picture::clone_source = nullptr;
    Edit::prepare_effect_fill(2, kColour, Rect{0, 0, 10, 20});
    // Clears the colour left by the first fill; otherwise the last pixel check could not tell a
    // refused fill from an old one.
    FillRect(l, Rect{0, 0, 10, 20}, kClear);
    EXPECT_FALSE(Edit::effect_fill_selection(l, Rect{0, 0, 10, 20}, 1.0));
    EXPECT_FALSE(Edit::effect_fill_frisket(l, Rect{0, 0, 10, 20}, 1.0));
    EXPECT_EQ(PixelAt(l, 25, 10), kClear) << "no clone source: nothing filled";
    EXPECT_TRUE(alerts.shown.empty()) << "the effect says so itself";
    Picture::clone_source = kept;
}

} // namespace
} // namespace fill_test
