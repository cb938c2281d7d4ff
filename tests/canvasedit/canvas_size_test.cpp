// The canvas size operation on a document: a crop or a growth is one undo
// step that undoes and redoes to the same pixels, size, layers and channels,
// records its script line and replays from it; a size that does not apply
// and a failure to make the new planes change nothing and leave no step.
#include "../layerops/layer_script_fixture.h"

#include <array>
#include <vector>

#include "canvasedit/canvas_scripts.h"
#include "canvasedit/canvas_size.h"
#include "masks/frisket_ops.h"
#include "masks/path_rendering_service.h"
#include "picture/layer_bounds.h"
#include "picture/undo.h"
#include "picture/undo_masks.h"
#include "rip/picture_database.h"
#include "support/alert_recorder.h"
#include "../masks/frisket_fixture.h"
#include "../rip/tile_store_probe.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Selection = Zantiq::Orvella::Selection;

namespace canvasedit_test {
namespace {

namespace Edit = Zantiq::Orvella::CanvasEdit;
using layerops_test::LayerTokens;

constexpr unsigned int kPaper = 0x00F0E0D0u, kRed = 0x00FF0000u, kBlue = 0x000000FFu, kClear = 0xFF0000FFu;

// One channel of the document, as the channels area would hold it: a
// database of four 8-bit values a word, reached through the undo's view of
// the channels.
struct OneChannel : Picture::IChannels {
    Picture::picture_database db;
    Utility::queue link{nullptr, nullptr};
    Picture::picture_database* mask_database(void* mask) override { return mask == &link ? &db : nullptr; }
    user_mask* user_mask_from_link(Utility::queue* q) override {
        return reinterpret_cast<user_mask*>(q);
    }
};

class CanvasSizeTest : public LayerTokens {
protected:
    void SetUp() override {
        LayerTokens::SetUp();
        Edit::attach_canvas_script_handlers();
        Registered<Picture::IChannels>::set(&channels);
    }
    void TearDown() override {
        Edit::fail_records_after(-1);
        if (channels.link.next != nullptr) remqueue(&channels.link);
        channels.db.dispose();
        Registered<Picture::IChannels>::set(nullptr);
        LayerTokens::TearDown();
    }
    // A document with paper colour kPaper, a red block at rows 8..15,
    // columns 4..11 and a blue pixel at (row 30, column 20).
    Picture::canvas* Painted(int height, int width) {
        Picture::canvas* c = Shown(height, width);
        c->paper_color = kPaper;
        FillRect(c, Rect{0, 0, int16_t(height), int16_t(width)}, kPaper);
        FillRect(c, Rect{8, 4, 16, 12}, kRed);
        if (height > 30 && width > 20) FillRect(c, Rect{30, 20, 31, 21}, kBlue);
        return c;
    }
    // A channel on the document whose value at (row, column) is row + column.
    void AddChannel(Picture::canvas* c) {
        Picture::picture_database::new_database(channels.db, c, short((c->width + 3) / 4), c->height, 0xFFFFFFFFu,
                                       RIP::tile_data_pixels, false, 0.0, 0.0);
        std::vector<unsigned int> row(size_t(c->width));
        for (int y = 0; y < c->height; ++y) {
            for (int x = 0; x < c->width; ++x) row[size_t(x)] = unsigned(y + x) << 24;
            ASSERT_EQ(channels.db.get()->pb_put_mask(short(y), 0, short(c->width), row.data(), 3, false),
                      RIP::PixelStatus::done);
        }
        insqueue(c->user_masks.prev, &channels.link);
    }
    int ChannelAt(int x, int y) {
        unsigned int value = 0;
        EXPECT_EQ(channels.db.get()->pb_get_mask(short(y), short(x), 1, &value, 3, false), RIP::PixelStatus::done);
        return int(value >> 24);
    }
    static std::vector<unsigned int> Pixels(Picture::picture* p) {
        std::vector<unsigned int> out(size_t(p->width) * size_t(p->height));
        for (int y = 0; y < p->height; ++y)
            EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, 0, p->width, out.data() + size_t(y) * size_t(p->width)));
        return out;
    }
    OneChannel channels;
};

struct Size {
    int width, height;
    bool operator==(const Size&) const = default;
};
Size SizeOf(const Picture::picture* p) { return {p->width, p->height}; }

TEST_F(CanvasSizeTest, ACropIsOneStepThatMovesEverythingOnTheCanvasAndUndoes) {
    Picture::canvas* c = Painted(64, 64);
    AddChannel(c);
    Picture::layer* l = Layer(c, kClear);
    l->h = 20;
    l->v = 24;
    // Wholly right of the cropped canvas once it is cut: the crop deletes it.
    Picture::layer* beyond = Layer(c, kClear);
    beyond->h = 60;
    beyond->v = 0;
    FillRect(beyond, Rect{0, 0, 4, 4}, kRed);
    recompute_mask_bounds(beyond, false);
    const auto inDocument = [&](Picture::cruiser* item) {
        bool found = false;
        for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
            found = found || Picture::cruiser::FromLink(q) == item;
        return found;
    };
    c->selection_rect = Rect{10, 10, 40, 40};
    const std::vector<unsigned int> before = Pixels(c);
    const int entries = countqueue(&c->undo_queue);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Edit::canvas_size_of(c, true, Edit::Margins{-8, -4, -16, -12}, true));
        recorded = channel.text();
    }
    EXPECT_EQ(recorded, "crop cut_top 8 cut_left 4 cut_bottom 16 cut_right 12\n");
    EXPECT_EQ(countqueue(&c->undo_queue), entries + 1);
    const auto checkCropped = [&] {
        EXPECT_EQ(SizeOf(c), (Size{48, 40}));
        EXPECT_EQ(PixelAt(c, 0, 0), kRed) << "old (4, 8) is the new corner";
        EXPECT_EQ(PixelAt(c, 7, 7), kRed);
        EXPECT_EQ(PixelAt(c, 8, 8), kPaper);
        EXPECT_EQ(PixelAt(c, 16, 22), kBlue);
        EXPECT_EQ(ChannelAt(0, 0), 12) << "the channel is cut with the pixels";
        EXPECT_EQ(ChannelAt(47, 39), 47 + 4 + 39 + 8);
        EXPECT_EQ(l->h, 16);
        EXPECT_EQ(l->v, 16);
        EXPECT_EQ(c->selection_rect.top, 2);
        EXPECT_EQ(c->selection_rect.right, 36);
        EXPECT_FALSE(inDocument(beyond)) << "the layer outside is deleted within the same step";
        EXPECT_TRUE(inDocument(l));
    };
    checkCropped();
    Picture::undo(false);
    EXPECT_EQ(SizeOf(c), (Size{64, 64}));
    EXPECT_EQ(Pixels(c), before);
    EXPECT_EQ(ChannelAt(63, 63), 126);
    EXPECT_EQ(l->h, 20);
    EXPECT_EQ(l->v, 24);
    EXPECT_EQ(c->selection_rect.top, 10);
    EXPECT_TRUE(inDocument(beyond));
    EXPECT_EQ(beyond->h, 60) << "back where it was";
    Picture::redo();
    checkCropped();
    Picture::undo(false);
    EXPECT_TRUE(inDocument(beyond));
    EXPECT_EQ(beyond->h, 60) << "a second undo puts it back in the same place";
    EXPECT_EQ(PixelAt(beyond, 60, 0), kRed);
    Picture::redo();
    checkCropped();

    Picture::canvas* second = Painted(64, 64);
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(again, recorded);
    EXPECT_EQ(SizeOf(second), (Size{48, 40}));
    EXPECT_EQ(PixelAt(second, 16, 22), kBlue);
}

// A crop deletes the path selections wholly outside the new canvas in its
// own step, moves the others with the image, and undo and redo give each
// side back exactly.
// The path selections registered as start-up registers them; the undo steps
// and documents are freed before they go.
class CropPathsTest : public CanvasSizeTest {
protected:
    void SetUp() override {
        CanvasSizeTest::SetUp();
        mSelectionsBefore = Registered<Picture::ISelections>::set(&Selection::Selections::instance());
        mMasksBefore = &Registered<Picture::IMasks>::get();
        ASSERT_TRUE(Zantiq::Orvella::Masks::paths_init());
        Zantiq::Orvella::Masks::install_path_rendering();
    }
    void TearDown() override {
        CanvasSizeTest::TearDown();
        Registered<Picture::IMasks>::set(mMasksBefore);
        Selection::SelectionTracer::set(nullptr);
        Selection::PathSelections::set(nullptr);
        Registered<Picture::ISelections>::set(mSelectionsBefore);
    }
    Picture::ISelections* mSelectionsBefore = nullptr;
    Picture::IMasks* mMasksBefore = nullptr;
};

TEST_F(CropPathsTest, ACropDeletesThePathSelectionsOutsideInTheSameStep) {
    Picture::canvas* c = Painted(64, 64);
    // Rendered into the selection (those move with the image): one inside
    // the cropped canvas, one that ends up right of it.
    append_frisket(&c->frisket_queue, masks_test::square(20, 20, 10, FRI_RENDERED));
    append_frisket(&c->frisket_queue, masks_test::square(58, 2, 4, FRI_RENDERED));
    Utility::queue before;
    initqueue(&before);
    ::copy_frisket_queue(&before, &c->frisket_queue);
    const int entries = countqueue(&c->undo_queue);
    ASSERT_TRUE(Edit::canvas_size_of(c, true, Edit::Margins{-8, -4, -16, -12}, true));
    EXPECT_EQ(countqueue(&c->undo_queue), entries + 1) << "one step";
    const auto checkCropped = [&] {
        const std::vector<frisket*> left = masks_test::records(&c->frisket_queue);
        ASSERT_EQ(left.size(), 1u) << "the path selection outside is deleted";
        EXPECT_EQ(left[0]->bounds[0], masks_test::fx(16));
        EXPECT_EQ(left[0]->bounds[1], masks_test::fx(12));
        EXPECT_EQ(left[0]->bounds[2], masks_test::fx(26));
        EXPECT_EQ(left[0]->bounds[3], masks_test::fx(22));
    };
    checkCropped();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Picture::undo(false);
        EXPECT_EQ(SizeOf(c), (Size{64, 64}));
        masks_test::ExpectSameQueue(&c->frisket_queue, &before);
        Picture::redo();
        checkCropped();
    }
    // Every path selection outside: none is left, and both come back.
    ASSERT_TRUE(Edit::canvas_size_of(c, true, Edit::Margins{0, -30, 0, 0}, true));
    EXPECT_TRUE(emptyqueue(&c->frisket_queue));
    Picture::undo(false);
    checkCropped();
    Picture::redo();
    EXPECT_TRUE(emptyqueue(&c->frisket_queue)) << "redo deletes it again";
    Picture::undo(false);
    Picture::undo(false);
    masks_test::ExpectSameQueue(&c->frisket_queue, &before);

    ::free_frisket_queue(&before);
    ::free_frisket_queue(&c->frisket_queue);
}

TEST_F(CanvasSizeTest, GrowingAddsPaperAndRecordsTheAmounts) {
    const struct {
        Edit::Margins m;
        const char* line;
    } cases[] = {
        {{10, 0, 0, 0}, "canvas_size add_top 10 add_left 0 add_bottom 0 add_right 0\n"},
        {{-5, 0, 10, 0}, "canvas_size add_top -5 add_left 0 add_bottom 10 add_right 0\n"},
        {{3, 7, 2, 1}, "canvas_size add_top 3 add_left 7 add_bottom 2 add_right 1\n"},
    };
    for (const auto& each : cases) {
        const Edit::Margins& m = each.m;
        Picture::canvas* c = Painted(20, 20);
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Edit::canvas_size_of(c, true, m, true)) << each.line;
        EXPECT_EQ(channel.text(), each.line);
        EXPECT_EQ(SizeOf(c), (Size{20 + m.left + m.right, 20 + m.top + m.bottom})) << each.line;
        // The red block's first pixel moved by the amounts; new pixels are
        // paper, unselected.
        EXPECT_EQ(PixelAt(c, 4 + m.left, 8 + m.top), kRed) << each.line;
        if (m.top > 0) EXPECT_EQ(PixelAt(c, 0, 0), kPaper | 0xFF000000u) << each.line;
        if (m.bottom > 0) EXPECT_EQ(PixelAt(c, c->width - 1, c->height - 1), kPaper | 0xFF000000u) << each.line;
        Picture::undo(false);
        EXPECT_EQ(SizeOf(c), (Size{20, 20})) << each.line;
        EXPECT_EQ(PixelAt(c, 4, 8), kRed) << each.line;
    }
}

TEST_F(CanvasSizeTest, ASizeThatDoesNotApplyChangesNothingAndLeavesNoStep) {
    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    enum class Why { tooSmall, noUndo, firstRecord, channelRecord, dialogCancelled };
    const struct {
        const char* what;
        Why why;
        const char* alert; // null: no alert
    } cases[] = {
        {"a width below one pixel", Why::tooSmall, nullptr},
        {"no undo step", Why::noUndo, "1_249"},
        {"the document's record not made", Why::firstRecord, "1_11"},
        {"the channel's record not made after the document's", Why::channelRecord, "1_11"},
        {"the dialog cancelled", Why::dialogCancelled, nullptr},
    };
    for (const auto& each : cases) {
        Picture::canvas* c = Painted(64, 64);
        AddChannel(c);
        RIP::IPictureDatabase* channelBefore = channels.db.get();
        const std::vector<unsigned int> before = Pixels(c);
        RIP::IPictureDatabase* pixelsBefore = c->pixel_db.get();
        const int entries = countqueue(&c->undo_queue);
        alerts.shown.clear();
        Edit::Margins m{-4, -4, -4, -4};
        bool given = true;
        switch (each.why) {
        case Why::tooSmall: m = {0, -40, 0, -24}; break;
        case Why::noUndo: c->undo_suspended = true; break;
        case Why::firstRecord: Edit::fail_records_after(0); break;
        case Why::channelRecord: Edit::fail_records_after(1); break;
        case Why::dialogCancelled: given = false; break;
        }
        orvella_test::RecordingChannel channel;
        EXPECT_FALSE(Edit::canvas_size_of(c, given, m, true)) << each.what;
        c->undo_suspended = false;
        Edit::fail_records_after(-1);
        EXPECT_EQ(channel.text(), "") << each.what;
        EXPECT_EQ(countqueue(&c->undo_queue), entries) << each.what;
        EXPECT_EQ(SizeOf(c), (Size{64, 64})) << each.what;
        EXPECT_EQ(c->pixel_db.get(), pixelsBefore) << each.what << ": the document keeps its own planes";
        EXPECT_EQ(channels.db.get(), channelBefore) << each.what << ": and its channel";
        EXPECT_EQ(Pixels(c), before) << each.what;
        EXPECT_EQ(ChannelAt(63, 63), 126) << each.what;
        if (each.alert) {
            ASSERT_FALSE(alerts.shown.empty()) << each.what;
            EXPECT_EQ(alerts.shown.back(), alerts.textOf(each.alert)) << each.what;
        } else {
            EXPECT_TRUE(alerts.shown.empty()) << each.what;
        }
        remqueue(&channels.link);
        channels.link = Utility::queue{nullptr, nullptr};
        channels.db.dispose();
    }
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
}

TEST_F(CanvasSizeTest, TheCurrentLayerTakesTheAmountsWhenItIsNotDeselected) {
    Picture::canvas* c = Painted(20, 20);
    Picture::layer* l = Layer(c, kClear);
    FillRect(l, Rect{2, 2, 6, 6}, kRed);
    model->set_floating_picture(c, l, true, true);
    const int entries = countqueue(&c->undo_queue);
    ASSERT_TRUE(Edit::canvas_size_of(c, true, Edit::Margins{-2, -2, 0, 0}, false));
    EXPECT_EQ(SizeOf(c), (Size{20, 20})) << "the document keeps its size";
    EXPECT_EQ(SizeOf(l), (Size{18, 18}));
    EXPECT_EQ(l->h, 2);
    EXPECT_EQ(PixelAt(l, 2, 2), kRed) << "the layer's pixels stay where they are on the canvas";
    EXPECT_EQ(c->selected_cruiser, l);
    Picture::undo(false);
    EXPECT_EQ(SizeOf(l), (Size{20, 20}));
    EXPECT_EQ(l->h, 0);

    // A layer cut below one pixel: refused, nothing changes, no step.
    for (const Edit::Margins& m : {Edit::Margins{-10, 0, -10, 0}, Edit::Margins{0, -20, 0, 0}}) {
        EXPECT_FALSE(Edit::canvas_size_of(c, true, m, false));
        EXPECT_FALSE(Zantiq::Orvella::LayerOps::resize_layer_by_margins(c, l, m, nullptr));
        EXPECT_EQ(SizeOf(l), (Size{20, 20}));
        EXPECT_EQ(countqueue(&c->undo_queue), entries);
    }
    // Deselected for the operation, the document is cropped and the layer is current again.
    ASSERT_TRUE(Edit::canvas_size_of(c, true, Edit::Margins{-1, -1, -1, -1}, true));
    EXPECT_EQ(SizeOf(c), (Size{18, 18}));
    EXPECT_EQ(c->selected_cruiser, l);
}

TEST_F(CanvasSizeTest, ScriptLinesParseWithinTheirRanges) {
    const struct {
        const char* line;
        bool parses;
        const char* written; // the token written back as text
    } cases[] = {
        {"crop cut_top 10 cut_left 0 cut_bottom 10 cut_right 0\n", true,
         "crop cut_top 10 cut_left 0 cut_bottom 10 cut_right 0\n"},
        {"crop cut_top -5 cut_left 0 cut_bottom 1 cut_right 0\n", true,
         "crop cut_top 0 cut_left 0 cut_bottom 1 cut_right 0\n"},
        {"canvas_size add_top -5 add_left 0 add_bottom 10 add_right 0\n", true,
         "canvas_size add_top -5 add_left 0 add_bottom 10 add_right 0\n"},
        {"crop cut_top 1 cut_left 2 cut_bottom 3\n", false, nullptr},
        {"crop cut_top x cut_left 2 cut_bottom 3 cut_right 4\n", false, nullptr},
        {"canvas_size add_top 1 add_left 2 add_right 3 add_bottom 4\n", false, nullptr},
        {"crop cut_top 1 cut_left 2 cut_bottom 3 cut_right 4 5\n", false, nullptr},
    };
    for (const auto& each : cases) {
        bool ok = false;
        const std::vector<unsigned char> script = orvella_test::session_from_text(each.line, &ok);
        EXPECT_EQ(ok, each.parses) << each.line;
        if (!each.parses) continue;
        EXPECT_EQ(orvella_test::session_to_text(script), each.written) << each.line;
    }
    // A crop of nothing keeps the size and records a crop with zeros.
    Picture::canvas* c = Painted(20, 20);
    std::string recorded;
    ASSERT_TRUE(Play("canvas_size add_top 0 add_left 0 add_bottom 0 add_right 0\n", &recorded));
    EXPECT_EQ(recorded, "crop cut_top 0 cut_left 0 cut_bottom 0 cut_right 0\n");
    EXPECT_EQ(SizeOf(c), (Size{20, 20}));
}

// Tokens from a session file or the socket are played with their values
// held to the ranges the lines parse to: a crop never grows the canvas.
TEST_F(CanvasSizeTest, PlayedTokensHoldTheirValuesToTheLineRanges) {
    // A token as a session carries it: big-endian header and four values.
    const auto token = [](uint16_t code, std::array<int16_t, 4> v) {
        std::vector<unsigned char> bytes = {uint8_t(code >> 8), uint8_t(code), 0, 0, 0, 0, 0, 16};
        for (int16_t each : v) {
            bytes.push_back(uint8_t(uint16_t(each) >> 8));
            bytes.push_back(uint8_t(each));
        }
        return bytes;
    };
    const struct {
        const char* what;
        uint16_t code;
        std::array<int16_t, 4> values;
        Size after;
    } cases[] = {
        {"negative cuts count as none", 265, {-5, -32768, 2, -1}, {20, 18}},
        {"a plain crop", 265, {1, 2, 3, 4}, {14, 16}},
        {"a growth", 135, {1, 0, 0, 3}, {23, 21}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        Picture::canvas* c = Painted(20, 20);
        const std::vector<unsigned char> bytes = token(each.code, each.values);
        session_channel* channel = session_init(1, bytes.data(), bytes.size());
        token_header header{};
        ASSERT_EQ(session_get_header(channel, &header), 0);
        ASSERT_EQ(header.token, each.code);
        (void)(each.code == 265 ? Edit::proc_crop : Edit::proc_canvas_size)(kRequestReplay, channel, &header,
                                                                              nullptr, false);
        session_dispose(channel);
        EXPECT_EQ(SizeOf(c), each.after);
    }
}

// Trim is the layer form with the layer's empty borders as negative amounts:
// the layer and its channel are cut to the content in one undo step (a group
// trims every image layer in it), the pixels stay where they are, and undo
// gives back the whole layer.
TEST_F(CanvasSizeTest, TrimCutsLayersAndTheirChannelsToTheContentInOneStep) {
    Picture::canvas* c = Painted(20, 20);
    Picture::layer* l = Layer(c, kClear);
    FillRect(l, Rect{3, 5, 7, 9}, kRed);
    // A channel of the layer whose value at (row, column) is row + column.
    Picture::picture_database::new_database(channels.db, l, short((l->width + 3) / 4), l->height, 0xFFFFFFFFu,
                                   RIP::tile_data_pixels, false, 0.0, 0.0);
    std::vector<unsigned int> row(size_t(l->width));
    for (int y = 0; y < l->height; ++y) {
        for (int x = 0; x < l->width; ++x) row[size_t(x)] = unsigned(y + x) << 24;
        ASSERT_EQ(channels.db.get()->pb_put_mask(short(y), 0, short(l->width), row.data(), 3, false),
                  RIP::PixelStatus::done);
    }
    insqueue(l->user_masks.prev, &channels.link);
    model->set_floating_picture(c, l, true, true);
    const int entries = countqueue(&c->undo_queue);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Zantiq::Orvella::LayerOps::trim_btn_proc());
        recorded = channel.text();
    }
    EXPECT_EQ(recorded, "trim\n");
    EXPECT_EQ(countqueue(&c->undo_queue), entries + 1);
    const auto checkTrimmed = [&] {
        EXPECT_EQ(SizeOf(l), (Size{4, 4}));
        EXPECT_EQ(l->h, 5);
        EXPECT_EQ(l->v, 3);
        EXPECT_EQ(PixelAt(l, 5, 3), kRed);
        EXPECT_EQ(PixelAt(l, 8, 6), kRed);
        EXPECT_EQ(ChannelAt(0, 0), 3 + 5) << "the channel is cut with the layer";
        EXPECT_EQ(ChannelAt(3, 3), 6 + 8);
    };
    checkTrimmed();
    Picture::undo(false);
    EXPECT_EQ(SizeOf(l), (Size{20, 20}));
    EXPECT_EQ(l->h, 0);
    EXPECT_EQ(ChannelAt(19, 19), 38);
    Picture::redo();
    checkTrimmed();
    remqueue(&channels.link);
    channels.link = Utility::queue{nullptr, nullptr};

    // A single pixel trims to 1 x 1; a trimmed layer is left alone.
    Picture::layer* dot = Layer(c, kClear);
    FillRect(dot, Rect{11, 13, 12, 14}, kBlue);
    model->set_floating_picture(c, dot, true, true);
    ASSERT_TRUE(Zantiq::Orvella::LayerOps::trim_btn_proc());
    EXPECT_EQ(SizeOf(dot), (Size{1, 1}));
    EXPECT_EQ(PixelAt(dot, 13, 11), kBlue);
    const int afterDot = countqueue(&c->undo_queue);
    EXPECT_FALSE(Zantiq::Orvella::LayerOps::trim_btn_proc());
    EXPECT_EQ(countqueue(&c->undo_queue), afterDot) << "nothing to trim leaves no step";

    // A group: each image layer in it is trimmed, a shape is left alone,
    // the group's bounds follow its members, all in one step.
    Picture::cruiser_group* group = Group(c);
    Picture::layer* first = Layer(group, kClear);
    FillRect(first, Rect{0, 0, 2, 2}, kRed);
    Picture::layer* second = Layer(group, kClear);
    FillRect(second, Rect{15, 10, 20, 12}, kBlue);
    (void)Shape(group);
    model->set_floating_picture(c, group, true, true);
    const int beforeGroup = countqueue(&c->undo_queue);
    ASSERT_TRUE(Zantiq::Orvella::LayerOps::trim_btn_proc());
    EXPECT_EQ(countqueue(&c->undo_queue), beforeGroup + 1);
    EXPECT_EQ(SizeOf(first), (Size{2, 2}));
    EXPECT_EQ(SizeOf(second), (Size{2, 5}));
    EXPECT_EQ(PixelAt(second, 11, 19), kBlue);
    Picture::undo(false);
    EXPECT_EQ(SizeOf(first), (Size{20, 20}));
    EXPECT_EQ(SizeOf(second), (Size{20, 20}));
}

// Sizes the document or a layer cannot take are refused before anything is
// made: past a document's largest side, past the 16-bit place of a layer,
// or more than the raster store's memory budget (with alert 11).
TEST_F(CanvasSizeTest, SizesPastTheLimitsOrTheMemoryBudgetChangeNothing) {
    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    Picture::canvas* c = Painted(64, 64);
    const std::vector<unsigned int> before = Pixels(c);
    const int entries = countqueue(&c->undo_queue);
    const auto unchanged = [&](const char* what) {
        EXPECT_EQ(SizeOf(c), (Size{64, 64})) << what;
        EXPECT_EQ(Pixels(c), before) << what;
        EXPECT_EQ(countqueue(&c->undo_queue), entries) << what;
    };
    orvella_test::RecordingChannel channel;
    EXPECT_FALSE(Edit::canvas_size_of(c, true, Edit::Margins{0, 0, 0, 16400}, true));
    unchanged("wider than a document may be");
    EXPECT_TRUE(alerts.shown.empty());

    Picture::layer* l = Layer(c, kClear);
    l->h = 32000;
    model->set_floating_picture(c, l, true, true);
    EXPECT_FALSE(Edit::canvas_size_of(c, true, Edit::Margins{0, -1000, 0, 0}, false));
    EXPECT_EQ(l->h, 32000);
    EXPECT_EQ(SizeOf(l), (Size{64, 64}));
    unchanged("a layer placed past the 16-bit range");
    model->set_floating_picture(c, nullptr, true, true);

    RIP::TileStoreProbe tiles = RIP::ITileManager::instance();
    const int percent = tiles->GetMemoryPercent();
    tiles->SetPhysicalMemoryUsage(1);
    tiles->SetupMaximumTiles();
    ASSERT_LT(tiles->GetTotalMemForApp(), 200ull << 20);
    EXPECT_FALSE(Edit::canvas_size_of(c, true, Edit::Margins{0, 0, 8000, 8000}, true));
    tiles->SetPhysicalMemoryUsage(percent);
    tiles->SetupMaximumTiles();
    unchanged("more than the memory budget");
    ASSERT_FALSE(alerts.shown.empty());
    EXPECT_EQ(alerts.shown.back(), alerts.textOf("1_11"));
    EXPECT_EQ(channel.text(), "") << "a refused size records nothing";
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
}

} // namespace
} // namespace canvasedit_test
