// The flips: the row kernels keep each position's top byte; a flip of the
// canvas, of a channel, of layers, of shapes or of the whole document is one
// undo step that undoes and redoes exactly and records its script line; a
// cancel leaves the document as it was with nothing recorded (the document
// flips included); Rotate 180 is one step recorded as a canvas rotation.
#include "../layerops/layer_script_fixture.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "brush/media/digital_wet.h"
#include "brushdef/brush_definition.h"
#include "canvasedit/flip_kernels.h"
#include "canvasedit/flip_operations.h"
#include "canvasedit/flip_scripts.h"
#include "masks/channel_list.h"
#include "masks/channel_services.h"
#include "masks/layer_mask.h"
#include "picture/layer_bounds.h"
#include "picture/undo.h"
#include "resources/common_routines.h"
#include "resources/event_clock.h"
#include "shapes/shape_paths.h"
#include "support/alert_recorder.h"
#include "support/current_brush.h"
#include "../shapes/polygon_fixture.h"
#include "picture/masks_neighbour.h"
#include "picture/undo_masks.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace canvasedit_test {
namespace {

namespace Edit = Zantiq::Orvella::CanvasEdit;
using Edit::FlipAxis;
using layerops_test::LayerTokens;

// A user who cancels at the n-th progress step.
struct CancelAt : IEventClock {
    // The count is of progress polls, starting at 1: CancelAt(2) answers no to the first poll and
    // yes to the second. It has to start above zero, since a count that begins at 0 goes straight
    // to -1 and does not meet the test for zero.
    explicit CancelAt(int n) : left(n) {}
    // The answer is true for one poll only; later polls take left below zero and get false again.
    // A flip that has seen the cancel must therefore remember it and unwind by itself, as asking
    // again would tell it to carry on.
    bool user_cancelled() override { return --left == 0; }
    // Read by the test after the run: zero or less means the cancelling poll was reached, a
    // positive value that the work ended before it.
    int left;
};

// Fixture for the flip tests: it puts the real channel services and the flip script handlers in
// place for a test and gives back the registered services afterwards. Its helpers build documents
// and channels whose values are computed from the position, so that a test can work out what a
// mirrored position must hold instead of keeping a copy.
class FlipTest : public LayerTokens {
protected:
    void SetUp() override {
        LayerTokens::SetUp();
        // Both registrations are read before install_channels runs, so that TearDown can put back
        // what stood there before this fixture changed anything.
        mMasks = &Registered<Picture::IMasks>::get();
        mChannels = &Registered<Picture::IChannels>::get();
        Zantiq::Orvella::Masks::install_channels();
        Edit::attach_flip_script_handlers();
    }
    void TearDown() override {
        // A CancelAt lives on a test's stack. Dropping the clock here keeps a pointer to a dead
        // one from reaching the base class's teardown or the next test.
        EventClock::set(nullptr);
        aborted = false;
        // The mask data of the canvases goes first, while mCanvases still lists them and the
        // channel services are still installed; the base teardown follows.
        for (Picture::canvas* c : mCanvases) dispose_mask_params(c);
        LayerTokens::TearDown();
        // The old services return only after the base teardown, which thus still runs with the
        // ones the test itself used.
        Registered<Picture::IMasks>::set(mMasks);
        Registered<Picture::IChannels>::set(mChannels);
    }
    // Pixel (x, y) of a w-wide document: colour x + 100 y, top byte x.
    static unsigned int Start(int x, int y) { return unsigned(x) << 24 | unsigned(x + 100 * y); }
    // Each pixel tells where it came from: (3, 2) holds 0x030000CB, top byte 3 and colour 203.
    // Colours differ from one another only up to a width of 100, and from column 256 on the top
    // byte wraps to x modulo 256.
    Picture::canvas* Numbered(int height, int width) {
        Picture::canvas* c = Shown(height, width);
        std::vector<unsigned int> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) row[size_t(x)] = Start(x, y);
            EXPECT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, width, row.data()));
        }
        return c;
    }
    // The whole plane as one vector, pixel (x, y) at y * width + x. Whole words are copied, so
    // comparing two results checks the top bytes along with the colours.
    static std::vector<unsigned int> Pixels(Picture::picture* p) {
        std::vector<unsigned int> out(size_t(p->width) * size_t(p->height));
        for (int y = 0; y < p->height; ++y)
            EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, 0, p->width, out.data() + size_t(y) * size_t(p->width)));
        return out;
    }
    // A channel of the canvas, current, whose value at (x, y) is x + 10 y.
    user_mask* Channel(Picture::canvas* c) {
        user_mask* m = new_user_mask(c, c, TKvoStringUTF8());
        EXPECT_NE(m, nullptr);
        std::vector<unsigned int> row(size_t(c->width));
        for (int y = 0; y < c->height; ++y) {
            // A channel value travels in the top byte of the word, hence the shift by 24 here and
            // the shift back in ValueAt. The largest value in these tests is 89, at (9, 8) of a 10
            // x 9 canvas, so the mask with 0xFF cuts nothing off.
            for (int x = 0; x < c->width; ++x) row[size_t(x)] = unsigned((x + 10 * y) & 0xFF) << 24;
            EXPECT_TRUE(put_mask_span(m, short(y), 0, short(c->width), row.data(), 3));
        }
        return m;
    }
    static int ValueAt(user_mask* m, int x, int y) {
        unsigned int v = 0;
        EXPECT_TRUE(get_mask_span(m, short(y), short(x), 1, &v, 3));
        return int(v >> 24);
    }
    // Once an entry for the channel is selected, the plain flip commands act on the channel and
    // leave the pixels alone. A failed ASSERT returns from this helper only; the calling test goes
    // on.
    void MakeCurrent(Picture::canvas* c, user_mask* m) {
        TKvoStringUTF8 name;
        mask_entry* e = new_mask(c, c, mask_channel, name, m);
        ASSERT_NE(e, nullptr);
        select_mask(c, e, true);
    }
    // What a call records, as script text.
    template <class F>
    std::string Recorded(F&& f) {
        // The recording channel exists just around the call, so what the test did before it is not
        // in the text, nor are an undo or redo that come later.
        orvella_test::RecordingChannel channel;
        f();
        return channel.text();
    }
    Picture::IMasks* mMasks = nullptr;
    Picture::IChannels* mChannels = nullptr;
};

TEST(FlipRows, ColoursMirrorWhileEveryPositionKeepsItsTopByte) {
    // Colours 1 2 3 4 5 with top bytes a b c d e give 5 4 3 2 1, a b c d e.
    std::array<uint32_t, 5> row{0xA0000001u, 0xB0000002u, 0xC0000003u, 0xD0000004u, 0xE0000005u};
    Edit::reverse_colours_keep_top(row.data(), 5);
    EXPECT_EQ(row, (std::array<uint32_t, 5>{0xA0000005u, 0xB0000004u, 0xC0000003u, 0xD0000002u, 0xE0000001u}));
    std::array<uint32_t, 2> a{0x11000001u, 0x22000002u}, b{0x33000003u, 0x44000004u};
    // Only the low three bytes change rows: 0x11000001 facing 0x33000003 becomes 0x11000003, and
    // the other row gets 0x33000001. This is the pairwise step a vertical flip needs, as reversing
    // within one row is the horizontal one.
    Edit::swap_colours_keep_top(a.data(), b.data(), 2);
    EXPECT_EQ(a, (std::array<uint32_t, 2>{0x11000003u, 0x22000004u}));
    EXPECT_EQ(b, (std::array<uint32_t, 2>{0x33000001u, 0x44000002u}));
}

TEST_F(FlipTest, CanvasFlipsAreOneStepThatUndoesRedoesAndRecords) {
    struct Case {
        bool horizontal;
        const char* line;
    };
    for (const Case& k : {Case{true, "flip_horizontal\n"}, Case{false, "flip_vertical\n"}}) {
        SCOPED_TRACE(k.line);
        Picture::canvas* c = Numbered(5, 7);
        const auto before = Pixels(c);
        // Counted after the document is filled, so that steps left by the setup cannot be taken
        // for the flip's own.
        const int entries = countqueue(&c->undo_queue);
        const std::string line = Recorded([&] { EXPECT_TRUE(k.horizontal ? Edit::do_flip_horizontal() : Edit::do_flip_vertical()); });
        EXPECT_EQ(line, k.line);
        EXPECT_EQ(countqueue(&c->undo_queue), entries + 1);
        const auto after = Pixels(c);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const unsigned int got = after[size_t(y * 7 + x)];
                // The source column is 6 - x at width 7, the source row 4 - y at height 5. For the
                // horizontal flip (0, 1) takes its colour from (6, 1), which is 106, while its top
                // byte stays 0.
                const unsigned int from = k.horizontal ? Start(6 - x, y) : Start(x, 4 - y);
                EXPECT_EQ(got >> 24, unsigned(x)) << "the selection byte stays at " << x << "," << y;
                EXPECT_EQ(got & 0xFFFFFFu, from & 0xFFFFFFu) << x << "," << y;
            }
        if (k.horizontal) EXPECT_EQ(after[3] & 0xFFFFFFu, 3u) << "the odd width's middle keeps its colour";
        Picture::undo(false);
        // Compared as whole words, so undo must bring back the top bytes as exactly as the
        // colours.
        EXPECT_EQ(Pixels(c), before);
        Picture::redo();
        EXPECT_EQ(Pixels(c), after);
        // The line plays back to the same picture.
        Picture::canvas* again = Numbered(5, 7);
        // The second document is made after the first and is the one the line plays on. It starts
        // from the same pixels, so equal results show that playback does the same work as the
        // command.
        ASSERT_TRUE(Play(k.line));
        EXPECT_EQ(Pixels(again), after);
    }
}

TEST_F(FlipTest, ACanvasFlipMirrorsEveryChannelAndUndoBringsThemBack) {
    Picture::canvas* c = Numbered(6, 8);
    user_mask* m = Channel(c);
    // No channel has been made current, so this is a flip of the canvas itself, and the channel
    // has to follow without being the target.
    ASSERT_TRUE(Edit::do_flip_horizontal());
    // At width 8 column 0 takes from column 7: row 2 gives 7 + 20 = 27. Column 7 takes from column
    // 0, so row 5 gives 50. Unlike the top byte of a pixel, the channel's value does move.
    EXPECT_EQ(ValueAt(m, 0, 2), 7 + 20);
    EXPECT_EQ(ValueAt(m, 7, 5), 0 + 50);
    Picture::undo(false);
    EXPECT_EQ(ValueAt(m, 0, 2), 20);
    EXPECT_EQ(ValueAt(m, 7, 5), 57);
    Picture::redo();
    EXPECT_EQ(ValueAt(m, 0, 2), 27);
}

TEST_F(FlipTest, ChannelFlipsMirrorOnlyTheChannelInsideTheRectangle) {
    Picture::canvas* c = Numbered(9, 10);
    user_mask* m = Channel(c);
    MakeCurrent(c, m);
    const auto pixels = Pixels(c);
    // Vertical over rows 2..6 (odd height): row 4 stays, 2 and 6 change places.
    aborted = false;
    // The rectangle flips are called directly here and not through a command, so the test opens
    // the undo step and closes it with done_with_undo. The undo further down takes back this step.
    ASSERT_TRUE(save_for_undo_inner(c, nullptr, true, 45));
    // Rect lists top, left, bottom, right, with bottom and right exclusive: rows 2 to 6 and
    // columns 1 to 4. Row y trades with row 2 + 7 - 1 - y, so 2 goes with 6 and 4 with itself.
    EXPECT_EQ(Edit::vt_flip_mask_rect(c, Rect{2, 1, 7, 5}), Edit::FlipResult::done);
    Picture::done_with_undo();
    EXPECT_EQ(ValueAt(m, 1, 2), 1 + 60);
    EXPECT_EQ(ValueAt(m, 1, 6), 1 + 20);
    EXPECT_EQ(ValueAt(m, 3, 4), 3 + 40) << "the middle row stays";
    // Column 5 is the first one past the exclusive right edge, where an off-by-one in the width
    // would show.
    EXPECT_EQ(ValueAt(m, 5, 2), 5 + 20) << "outside the rectangle";
    EXPECT_EQ(Pixels(c), pixels) << "the pixels are not the target";
    Picture::undo(false);
    EXPECT_EQ(ValueAt(m, 1, 2), 21);

    // A rectangle above and left of the canvas is clipped at 0; one that
    // comes out empty changes nothing.
    EXPECT_EQ(Edit::hz_flip_mask_rect(c, Rect{-5, -3, 1, 4}), Edit::FlipResult::done);
    // Clipping comes before mirroring: columns -3 to 3 become 0 to 3, and 0 trades with 3.
    // Mirrored about the unclipped rectangle, column 3 would look for its source at -3.
    EXPECT_EQ(ValueAt(m, 0, 0), 3);
    EXPECT_EQ(ValueAt(m, 3, 0), 0);
    // Clipped at 0 the left edge is 0 while the right is -1, so no column is left; the next
    // rectangle has its top equal to its bottom. Both answer nothing rather than done, which lets
    // a caller tell an empty flip from a real one.
    EXPECT_EQ(Edit::hz_flip_mask_rect(c, Rect{-5, -3, 1, -1}), Edit::FlipResult::nothing);
    EXPECT_EQ(Edit::vt_flip_mask_rect(c, Rect{4, 0, 4, 10}), Edit::FlipResult::nothing);

    // The command flips the channel over the selection bounds (all of it).
    const std::string line = Recorded([&] { EXPECT_TRUE(Edit::do_flip_horizontal()); });
    EXPECT_EQ(line, "flip_horizontal\n");
    // Row 5 is used because the direct flip above changed row 0 with no undo step opened for it.
    // In row 5, column 9 takes from column 0, which gives 50, and the undo returns it to 59.
    EXPECT_EQ(ValueAt(m, 9, 5), 0 + 50);
    EXPECT_EQ(Pixels(c), pixels);
    Picture::undo(false);
    EXPECT_EQ(ValueAt(m, 9, 5), 59);
}

TEST_F(FlipTest, ALayerIsReplacedInItsPlaceByItsMirrorWithMaskAndDepth) {
    Picture::canvas* c = Numbered(20, 40);
    // The layer starts filled with clear words: a top byte of 0xFF is clear and 0 is solid. That
    // is why recompute_mask_bounds later finds just the area painted by FillRect, columns 10 to
    // 29.
    Picture::layer* below = Layer(c, 0xFF000000u);
    Picture::layer* l = Layer(c, 0xFF000000u);
    Picture::layer* above = Layer(c, 0xFF000000u);
    FillRect(l, Rect{4, 10, 8, 30}, 0x00000001u);
    // One column of another colour makes the content lopsided; a plain block would look the same
    // after the mirror.
    FillRect(l, Rect{4, 10, 8, 11}, 0x00FF0000u); // red at the left edge
    recompute_mask_bounds(l, false);
    ASSERT_EQ(l->bounds.left, 10);
    ASSERT_EQ(l->bounds.right, 30);
    Picture::picture_database::new_database(l->depth_db, l, l->width, l->height, l->pixel_db);
    l->depth_db.enabled = true;
    FillRect(l, Rect{0, 0, 0, 0}, 0);
    {
        std::vector<unsigned int> row(20, 7u);
        row[0] = 99u;
        // The 20 values cover exactly the columns of the bounds, with 99 in column 10 and 7 in the
        // rest, so after the mirror 99 must stand in column 29.
        ASSERT_TRUE(tile_store::put_row(l->depth_db.get(), 5, 10, 20, row.data()));
    }
    ASSERT_TRUE(new_layer_mask(l, l->bounds, 255));
    l->flags = Picture::kCruiserLocked;
    // The command takes its target from the selection: the layer's own flag and the canvas's
    // current item are both set, as they would be for a layer chosen by the user.
    l->selected = true;
    c->set_selected_cruiser(l);
    const std::string line = Recorded([&] { EXPECT_TRUE(Edit::do_flip_horizontal()); });
    EXPECT_EQ(line, "flip_horizontal\n");
    // The duplicate stands between the same neighbours, selected, current,
    // with the same flags; the red edge is at the right now.
    ASSERT_EQ(below->link.next->next, &above->link);
    // A layer is not changed in place. The flip builds a mirrored duplicate and links it where the
    // layer stood, so the old pointer no longer names the item in the list and the new one has to
    // be fetched through the neighbours.
    auto* d = static_cast<Picture::layer*>(Picture::cruiser::FromLink(below->link.next));
    EXPECT_NE(d, l);
    EXPECT_TRUE(d->selected);
    EXPECT_EQ(c->selected_cruiser, d);
    EXPECT_EQ(d->flags, uint32_t(Picture::kCruiserLocked));
    // The pivot is the layer's bounds and not the canvas: column x takes from 10 + 30 - 1 - x, so
    // 29 shows what was in column 10.
    EXPECT_EQ(PixelAt(d, 29, 5), 0x00FF0000u);
    EXPECT_EQ(PixelAt(d, 10, 5), 0x00000001u);
    unsigned int depth = 0;
    ASSERT_TRUE(d->depth_db.valid());
    ASSERT_TRUE(tile_store::get_row(d->depth_db.get(), 5, 29, 1, &depth));
    EXPECT_EQ(depth, 99u) << "the impasto is mirrored with the pixels";
    EXPECT_NE(d->mask, nullptr) << "the layer mask goes with the duplicate";
    Picture::undo(false);
    // The same object is linked in again, not a copy of it, so the undo step has to keep the
    // replaced layer alive.
    EXPECT_EQ(below->link.next, &l->link) << "the layer itself comes back";
    EXPECT_EQ(PixelAt(l, 10, 5), 0x00FF0000u);
    Picture::redo();
    // The item is looked up through the list again after the redo, so the check holds whichever
    // layer object stands there.
    EXPECT_EQ(PixelAt(Picture::cruiser::FromLink(below->link.next) == l ? l : static_cast<Picture::layer*>(Picture::cruiser::FromLink(below->link.next)), 29, 5),
              0x00FF0000u);
}

TEST_F(FlipTest, ALayerOfManyTilesMirrorsEveryWordOfItsBoundsAndKeepsTheRest) {
    // A 520 x 300 layer (three tiles across, two down) whose bounds start and
    // end inside tiles; outside them it holds clear words with colours of
    // their own, which the duplicate keeps where they are. The impasto and
    // the wet paint are mirrored with the pixels.
    constexpr int W = 520, H = 300;
    // Top, left, bottom, right. Columns 27 to 504 trade about a sum of 531 and rows 13 to 289
    // about a sum of 302, so 27 goes with 504 and 13 with 289.
    const Rect content{13, 27, 290, 505};
    const auto inside = [&](int x, int y) {
        return y >= content.top && y < content.bottom && x >= content.left && x < content.right;
    };
    const auto word = [&](int x, int y) {
        if (!inside(x, y)) return 0xFF000000u | unsigned(x * 7 + y);
        // Some words inside the bounds, those whose x + y is a multiple of 37, get a top byte of
        // 0x40. In a layer the whole word moves, top byte included, where a canvas flip leaves it
        // in place; a flip that used the canvas rule here would fail on these words.
        return ((x + y) % 37 == 0 ? 0x40000000u : 0u) | unsigned(x + 1000 * y);
    };
    // The extra planes hold their fill (as made) outside the bounds.
    const auto height = [&](int x, int y) { return inside(x, y) ? unsigned(3 * x + y + 1) : 0xFF000000u; };
    const auto wet = [&](int x, int y) { return inside(x, y) ? unsigned(x * y + 5) : 0xFF000000u; };
    struct Case {
        const char* name;
        // The pointer type picks the form of each flip that takes no arguments, out of the
        // overloads that share its name.
        bool (*run)();
        bool horizontal;
    };
    for (const Case& k : {Case{"horizontal", &Edit::do_flip_horizontal, true},
                          Case{"vertical", &Edit::do_flip_vertical, false}}) {
        SCOPED_TRACE(k.name);
        Picture::canvas* c = Numbered(H, W);
        Picture::layer* l = Layer(c, 0xFF000000u);
        Picture::picture_database::new_database(l->depth_db, l, l->width, l->height, l->pixel_db);
        Picture::picture_database::new_database(l->wet_db, l, l->width, l->height, l->pixel_db);
        l->depth_db.enabled = l->wet_db.enabled = true;
        ASSERT_TRUE(l->depth_db.valid() && l->wet_db.valid());
        std::vector<unsigned int> row(static_cast<size_t>(W));
        // Taking the value function as auto lets one lambda fill all three planes. It returns
        // nothing because ASSERT_TRUE needs a plain return, and a failure leaves only the lambda.
        const auto fill = [&](Picture::picture_database& db, auto value) {
            for (int y = 0; y < H; ++y) {
                for (int x = 0; x < W; ++x) row[size_t(x)] = value(x, y);
                ASSERT_TRUE(tile_store::put_row(db.get(), y, 0, W, row.data()));
            }
        };
        fill(l->pixel_db, word);
        fill(l->depth_db, height);
        fill(l->wet_db, wet);
        recompute_mask_bounds(l, false);
        // The expected sources below are worked out from content, so the layer's own bounds must
        // agree with it, or the two would mirror about different axes.
        ASSERT_TRUE(EqualRect(&l->bounds, &content));
        l->selected = true;
        c->set_selected_cruiser(l);
        ASSERT_TRUE(k.run());
        // The duplicate takes over as the current item, which is the quickest way to reach it.
        auto* d = static_cast<Picture::layer*>(c->selected_cruiser);
        ASSERT_NE(d, l);
        ASSERT_TRUE(d->depth_db.valid() && d->wet_db.valid());
        // Where each position of the duplicate takes its word from.
        const auto from = [&](int x, int y) {
            // Outside the bounds a position is its own source. Inside, (27, 13) takes from (504,
            // 13) in a horizontal flip and from (27, 289) in a vertical one.
            if (!inside(x, y)) return std::pair{x, y};
            if (k.horizontal) return std::pair{content.left + content.right - 1 - x, y};
            return std::pair{x, content.top + content.bottom - 1 - y};
        };
        struct Plane {
            const char* name;
            Picture::picture_database& db;
            // word, height and wet are lambdas of three different types, so std::function is what
            // lets them share one field.
            std::function<unsigned int(int, int)> value;
        };
        for (const Plane& plane : {Plane{"pixels", d->pixel_db, word}, Plane{"impasto", d->depth_db, height},
                                   Plane{"wet paint", d->wet_db, wet}}) {
            int wrong = 0;
            for (int y = 0; y < H; ++y) {
                ASSERT_TRUE(tile_store::get_row(plane.db.get(), y, 0, W, row.data()));
                for (int x = 0; x < W; ++x) {
                    const auto [sx, sy] = from(x, y);
                    // Each mismatch is counted but only the first three are printed; a wrong axis
                    // could otherwise report up to 156000 positions for one plane.
                    if (row[size_t(x)] != plane.value(sx, sy) && ++wrong <= 3)
                        ADD_FAILURE() << plane.name << " at (" << x << ", " << y << ") holds " << std::hex << row[size_t(x)]
                                      << ", not " << plane.value(sx, sy);
                }
            }
            EXPECT_EQ(wrong, 0) << plane.name;
        }
        Picture::undo(false);
        EXPECT_EQ(c->selected_cruiser, l) << "the layer itself comes back";
        // Samples the original layer in every 41st row. Column 511 is right of the bounds, so the
        // words expected here are clear ones with the colour 3577 + y.
        for (int y = 0; y < H; y += 41) EXPECT_EQ(PixelAt(l, 511, y), word(511, y));
    }
}

// A layer holding wet paint is replaced by a duplicate whose wet paint record
// is made for the brush the flip is handed: a marker method's with a marker
// plane of its own, any other method's (or with no brush handed) without
// one; a played flip line runs with its playback's brush.
TEST_F(FlipTest, TheDuplicateOfAWetLayerMakesItsWetRecordForTheBrushItIsHanded) {
    BrushDef::BrushDefinition marker, watercolour;
    // The pen type is what separates the brushes in this test: 44 here and 45 in the playback case
    // lead to a marker plane, 41 does not.
    marker.pen_type = 44;
    watercolour.pen_type = 41;
    const struct Case {
        const char* name;
        // Some cases capture the brushes by reference, so a plain function pointer would not do;
        // the brushes are declared first and outlive the table.
        std::function<bool()> run;
        bool markerPlane;
    } cases[] = {
        {"no brush handed", [] { return Edit::do_flip_horizontal(); }, false},
        {"a watercolour brush", [&] { return Edit::do_flip_horizontal(&watercolour); }, false},
        {"a marker brush", [&] { return Edit::do_flip_vertical(&marker); }, true},
        {"a document flip with a marker brush", [&] { return Edit::do_flip_canvas_horizontal(false, &marker); }, true},
        {"a played line, the playback's brush a watercolour one", [&] { return Play("flip_horizontal\n"); }, false},
        {"a played line, the playback's brush a marker",
         [&] {
             // A played line has no brush argument and works with active_brush(). Its pen type is
             // changed for this one call, and the result is kept in a variable so that the old
             // type is back before the lambda returns.
             const int16_t saved = active_brush().bdef.pen_type;
             active_brush().bdef.pen_type = 45;
             const bool played = Play("flip_vertical\n");
             active_brush().bdef.pen_type = saved;
             return played;
         },
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Picture::canvas* c = Numbered(20, 30);
        Picture::layer* l = Layer(c, 0xFF000000u);
        FillRect(l, Rect{2, 3, 12, 20}, 0x00102030u);
        Picture::picture_database::new_database(l->wet_db, l, l->width, l->height, l->pixel_db);
        l->wet_db.enabled = true;
        // The layer's own record is always made with the watercolour type and has no marker plane.
        // A marker plane on the duplicate can therefore come only from the brush handed to the
        // flip, not from copying the layer.
        l->digital_wet = new Brush::DigitalWet(l, 65, false, watercolour.pen_type);
        ASSERT_FALSE(l->marker_db.valid());
        recompute_mask_bounds(l, false);
        l->selected = true;
        c->set_selected_cruiser(l);
        ASSERT_TRUE(k.run());
        Picture::layer* d = nullptr;
        // The children form a ring closed by the queue head, so the walk ends on reaching
        // &c->children again. Items that are not layers, and l itself, are passed over, which
        // leaves the duplicate.
        for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
            if (auto* each = dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(q)); each != nullptr && each != l)
                d = each;
        ASSERT_NE(d, nullptr) << "the layer was replaced by a duplicate";
        ASSERT_NE(d->digital_wet, nullptr);
        EXPECT_NE(d->digital_wet, l->digital_wet);
        EXPECT_EQ(d->marker_db.valid(), k.markerPlane);
        // The engine's media state frees wet records; this library's stand-in
        // for it leaves them, so the test frees its own.
        for (Picture::layer* each : {l, d}) {
            // After the flip l is out of the canvas's list, yet the undo step still holds it, so
            // its record needs freeing as well. Clearing the pointer keeps anything later from
            // using the freed record.
            delete each->digital_wet;
            each->digital_wet = nullptr;
        }
    }
}

TEST_F(FlipTest, SelectedLayersEachMirrorAndAGroupMirrorsAsAWhole) {
    Picture::canvas* c = Numbered(10, 60);
    // Two selected layers, the second current: each is mirrored about its
    // own bounds and both stay selected.
    Picture::layer* a = Layer(c, 0xFF000000u);
    Picture::layer* b = Layer(c, 0xFF000000u);
    FillRect(a, Rect{0, 0, 2, 10}, 0x00000001u);
    FillRect(a, Rect{0, 0, 2, 1}, 0x00FF0000u);
    FillRect(b, Rect{0, 40, 2, 60}, 0x00000002u);
    FillRect(b, Rect{0, 40, 2, 41}, 0x000000FFu);
    for (Picture::layer* l : {a, b}) {
        recompute_mask_bounds(l, false);
        l->selected = true;
    }
    c->set_selected_cruiser(b);
    ASSERT_TRUE(Edit::do_flip_horizontal());
    auto* a2 = static_cast<Picture::layer*>(Picture::cruiser::FromLink(c->children.next));
    auto* b2 = static_cast<Picture::layer*>(Picture::cruiser::FromLink(c->children.next->next));
    // Each layer has a pivot of its own: the red column 0 of the first goes to 0 + 10 - 1 = 9, the
    // blue column 40 of the second to 40 + 60 - 1 - 40 = 59.
    EXPECT_EQ(PixelAt(a2, 9, 1), 0x00FF0000u);
    EXPECT_EQ(PixelAt(b2, 59, 1), 0x000000FFu);
    EXPECT_TRUE(a2->selected);
    EXPECT_TRUE(b2->selected);
    EXPECT_EQ(c->selected_cruiser, b2);
    Picture::undo(false);
    EXPECT_EQ(Picture::cruiser::FromLink(c->children.next), a);
    EXPECT_EQ(c->selected_cruiser, b);
    EXPECT_TRUE(a->selected) << "the selection of layers comes back";
    EXPECT_TRUE(b->selected);
    Picture::redo();
    // The very duplicates of the first flip return, so redo links them in again and does not
    // mirror a second time.
    EXPECT_EQ(Picture::cruiser::FromLink(c->children.next), a2);
    EXPECT_TRUE(a2->selected);
    EXPECT_EQ(c->selected_cruiser, b2);
    Picture::undo(false);

    // A closed group of both: the members trade places about the group's middle.
    for (Picture::layer* l : {a, b}) {
        // An item has a single link and can stand in one queue at a time, so both layers leave the
        // canvas's list before they join the group. Their own selection is cleared to leave the
        // group as the only target.
        Utility::remqueue(&l->link);
        l->selected = false;
    }
    Picture::cruiser_group* g = Group(c);
    append_cruiser(&g->children, a);
    append_cruiser(&g->children, b);
    // The members have to be marked by hand here, since they are appended to the group's queue
    // directly and not through a grouping command.
    a->in_group = b->in_group = true;
    g->selected = true;
    c->set_selected_cruiser(g);
    ASSERT_TRUE(Edit::do_flip_horizontal());
    auto* m1 = Picture::cruiser::FromLink(g->children.next);
    auto* m2 = Picture::cruiser::FromLink(g->children.next->next);
    // The group spans columns 0 to 59, so the members change sides: 0 to 10 becomes 50 to 60, and
    // 40 to 60 becomes 0 to 20. The blue column 40 lands at 59 - 40 = 19.
    EXPECT_EQ(m1->bounds.left, 50);
    EXPECT_EQ(m2->bounds.left, 0);
    EXPECT_EQ(m2->bounds.right, 20);
    EXPECT_EQ(PixelAt(static_cast<Picture::layer*>(m2), 19, 1), 0x000000FFu) << "mirrored in its new place";
    Picture::undo(false);
    EXPECT_EQ(Picture::cruiser::FromLink(g->children.next), a);
    EXPECT_EQ(a->bounds.left, 0);
}

TEST_F(FlipTest, TheDocumentFlipMovesALayerToItsMirroredPlace) {
    Picture::canvas* c = Numbered(10, 100);
    Picture::layer* l = Layer(c, 0xFF000000u);
    FillRect(l, Rect{2, 10, 6, 30}, 0x00000005u);
    FillRect(l, Rect{2, 10, 6, 11}, 0x00FF0000u);
    recompute_mask_bounds(l, false);
    ASSERT_EQ(l->bounds.left, 10);
    const auto before = Pixels(c);
    // The layer is neither selected nor current here; a document flip moves it all the same,
    // together with the canvas pixels.
    const std::string line = Recorded([&] { EXPECT_TRUE(Edit::do_flip_canvas_horizontal(false)); });
    EXPECT_EQ(line, "flip_canvas_horizontal\n");
    ASSERT_FALSE(emptyqueue(&c->children));
    auto* d = static_cast<Picture::layer*>(Picture::cruiser::FromLink(c->children.next));
    // The pivot is the canvas width of 100, not the layer's bounds: the left edge becomes 100 - 30
    // = 70 and the right one 100 - 10 = 90. The red column 10 goes to 99 - 10 = 89.
    EXPECT_EQ(d->bounds.left, 70);
    EXPECT_EQ(d->bounds.right, 90);
    EXPECT_EQ(PixelAt(d, 89, 3), 0x00FF0000u) << "the content is mirrored";
    EXPECT_EQ(PixelAt(d, 70, 3), 0x00000005u);
    EXPECT_EQ(PixelAt(c, 0, 0) & 0xFFFFFFu, 99u) << "the canvas is mirrored";
    Picture::undo(false);
    EXPECT_EQ(Picture::cruiser::FromLink(c->children.next), l);
    EXPECT_EQ(l->bounds.left, 10);
    EXPECT_EQ(Pixels(c), before);
    Picture::redo();
    EXPECT_EQ(Picture::cruiser::FromLink(c->children.next)->bounds.left, 70);
}

TEST_F(FlipTest, SelectedShapesMirrorAboutTheirUnion) {
    Picture::canvas* c = Shown(50, 300);
    // The polygon helper asks for a function to adjust control points; this one leaves them as
    // they are.
    auto none = [](Shapes::control_point&, int) {};
    Picture::shape* a = shape_tests::StraightPolygon({{0, 0}, {50, 0}, {50, 10}}, true, none);
    Picture::shape* b = shape_tests::StraightPolygon({{100, 0}, {200, 0}, {200, 10}}, true, none);
    for (Picture::shape* s : {a, b}) {
        s->kind = Picture::kCruiserShape;
        s->selected = true;
        append_cruiser(&c->children, s);
        // The bounds are worked out before the flip because the union that serves as its axis is
        // taken over them.
        Shapes::shape_bounds(s);
    }
    c->set_selected_cruiser(a);
    ASSERT_TRUE(Edit::do_flip_horizontal());
    // The union runs from 0 to 200, so 0 to 50 becomes 150 to 200 and 100 to 200 becomes 0 to 100.
    // The same shape objects are read afterwards: shapes are mirrored in place, where a layer is
    // replaced.
    EXPECT_EQ(a->bounds.left, 150);
    EXPECT_EQ(a->bounds.right, 200);
    EXPECT_EQ(b->bounds.left, 0);
    EXPECT_EQ(b->bounds.right, 100);
}

// Shapes selected beside a layer mirror together about the selection's
// union, the first of them too, whichever of them is current and in whatever
// order they stand; a current layer mirrors about its own bounds, and a
// current shape takes the selected layer with it about the union.
TEST_F(FlipTest, SelectedShapesBesideALayerMirrorAboutTheirUnionWhicheverIsCurrent) {
    for (const int current : {0, 1, 2}) {
        for (const bool layerFirst : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "current " << current << (layerFirst ? ", the layer below" : ""));
            Picture::canvas* c = Shown(50, 300);
            Picture::layer* l = nullptr;
            // The layer is added either before or after the shapes, so that a union depending on
            // which item comes first in the list would show.
            if (layerFirst) l = Layer(c, 0xFF000000u);
            auto none = [](Shapes::control_point&, int) {};
            Picture::shape* a = shape_tests::StraightPolygon({{0, 0}, {50, 0}, {50, 10}}, true, none);
            Picture::shape* b = shape_tests::StraightPolygon({{100, 0}, {200, 0}, {200, 10}}, true, none);
            for (Picture::shape* s : {a, b}) {
                s->kind = Picture::kCruiserShape;
                s->selected = true;
                append_cruiser(&c->children, s);
                Shapes::shape_bounds(s);
            }
            if (!layerFirst) l = Layer(c, 0xFF000000u);
            FillRect(l, Rect{0, 220, 2, 240}, 0x00000001u);
            FillRect(l, Rect{0, 220, 2, 221}, 0x00FF0000u);
            recompute_mask_bounds(l, false);
            l->selected = true;
            // The cast gives the two branches a common type, as a layer pointer and a shape
            // pointer do not convert to each other.
            c->set_selected_cruiser(current == 0 ? static_cast<Picture::cruiser*>(l) : current == 1 ? a : b);
            ASSERT_TRUE(Edit::do_flip_horizontal());
            // The union of the selection: 0 to 240.
            EXPECT_EQ(a->bounds.left, 190);
            EXPECT_EQ(a->bounds.right, 240);
            EXPECT_EQ(b->bounds.left, 40);
            EXPECT_EQ(b->bounds.right, 140);
            Picture::layer* mirrored = nullptr;
            // The layer may have been replaced, so it is found by being the one item in the list
            // that is not a shape.
            for (Utility::queue* q = c->children.next; q != &c->children; q = q->next) {
                Picture::cruiser* item = Picture::cruiser::FromLink(q);
                if (item->kind != Picture::kCruiserShape) mirrored = static_cast<Picture::layer*>(item);
            }
            ASSERT_NE(mirrored, nullptr);
            // A current layer mirrors about its own bounds; a current shape takes
            // the layer with it about the union.
            const bool own = current == 0;
            // About the union of 0 to 240 the layer's 220 to 240 becomes 0 to 20, and its red
            // column 220 goes to 19. About its own bounds it stays at 220 to 240 and the red
            // column goes to 239.
            EXPECT_EQ(mirrored->bounds.left, own ? 220 : 0);
            EXPECT_EQ(PixelAt(mirrored, own ? 239 : 19, 1), 0x00FF0000u);
            EXPECT_EQ(PixelAt(mirrored, own ? 220 : 0, 1), 0x00000001u);
            Picture::undo(false);
            EXPECT_EQ(a->bounds.left, 0);
            EXPECT_EQ(b->bounds.left, 100);
        }
    }
}

TEST_F(FlipTest, RotateCanvas180IsOneStepRecordedAsTheRotation) {
    Picture::canvas* c = Numbered(4, 6);
    const auto before = Pixels(c);
    const int entries = countqueue(&c->undo_queue);
    std::vector<unsigned char> bytes;
    {
        // The raw bytes are wanted here, not the text, to look for token numbers. The scope ends
        // before the undo and redo so that neither can add to them.
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Edit::rotate_canvas_180());
        bytes = channel.bytes();
    }
    EXPECT_EQ(countqueue(&c->undo_queue), entries + 1);
    Picture::undo_stack_entry* e = newest_undo_entry(c);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name_code, Edit::kRotateCanvasToken);
    const auto after = Pixels(c);
    // A half turn is both mirrors together: the top left corner takes the colour of the bottom
    // right one, (5, 3), which is 305.
    EXPECT_EQ(after[0] & 0xFFFFFFu, Start(5, 3) & 0xFFFFFFu);
    // One token: 339 with 180 degrees; neither 337 nor 338.
    const auto has = [&](unsigned token) {
        for (size_t i = 0; i + 1 < bytes.size(); ++i)
            if ((unsigned(bytes[i]) << 8 | bytes[i + 1]) == token) return true;
        return false;
    };
    EXPECT_TRUE(has(339));
    EXPECT_FALSE(has(337));
    EXPECT_FALSE(has(338));
    Picture::undo(false);
    EXPECT_EQ(Pixels(c), before);
    Picture::redo();
    EXPECT_EQ(Pixels(c), after);
}

TEST_F(FlipTest, ACancelLeavesTheDocumentAsItWasAndRecordsNothing) {
    struct Case {
        const char* name;
        bool (*run)();
        // The poll at which the user cancels, tied to the 12 x 16 canvas below; another size
        // changes the number of steps and may move the cancel into a different pass. For the
        // rotation, 24 + 6 = 30 steps are over by then, so poll 33 falls in the second half after
        // its canvas pass.
        int cancel_at;
    };
    const Case cases[] = {
        {"vertical canvas flip", &Edit::do_flip_vertical, 2},
        {"horizontal canvas flip", &Edit::do_flip_horizontal, 3},
        {"document flip, in the canvas pass", [] { return Edit::do_flip_canvas_vertical(false); }, 2},
        // The canvas pass has 6 steps for 12 rows: the cancel comes in the layer's pass.
        {"document flip, in a layer's pass", [] { return Edit::do_flip_canvas_horizontal(false); }, 14},
        // The first half takes 24 steps, the second half's canvas pass 6.
        {"rotation, in its second half", &Edit::rotate_canvas_180, 33},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Picture::canvas* c = Numbered(12, 16);
        Picture::layer* l = Layer(c, 0xFF000000u);
        FillRect(l, Rect{0, 0, 12, 16}, 0x00000001u);
        recompute_mask_bounds(l, false);
        // Taken per case, from a document of its own, so that one case cannot hide what another
        // left behind.
        const auto before = Pixels(c);
        const int entries = countqueue(&c->undo_queue);
        CancelAt user(k.cancel_at);
        // The clock is set only around the run, so the polls counted are the flip's own.
        EventClock::set(&user);
        std::string line = Recorded([&] { EXPECT_FALSE(k.run()); });
        EventClock::set(nullptr);
        // Guards the test itself: if the flip finished in fewer polls than cancel_at, left would
        // still be positive and the checks below would say nothing about a cancel.
        EXPECT_LE(user.left, 0) << "the cancel was seen";
        EXPECT_EQ(line, "");
        EXPECT_FALSE(aborted);
        // For the rotation this also means that its finished first half is taken back, not just
        // the half that was interrupted.
        EXPECT_EQ(Pixels(c), before);
        EXPECT_EQ(countqueue(&c->undo_queue), entries);
        EXPECT_EQ(Picture::cruiser::FromLink(c->children.next), l) << "the layer is back unmirrored";
        EXPECT_EQ(l->bounds.left, 0);
    }
}

TEST_F(FlipTest, ScriptLinesAreTheKeywordAlone) {
    struct Case {
        const char* line;
        bool parses;
    };
    const Case cases[] = {
        {"flip_horizontal\n", true},
        {"flip_vertical\n", true},
        {"flip_canvas_horizontal\n", true},
        {"flip_canvas_vertical\n", true},
        {"flip_horizontal 3\n", false},
        {"flip_canvas_vertical now\n", false},
    };
    for (const Case& k : cases) {
        bool ok = false;
        const std::vector<unsigned char> script = orvella_test::session_from_text(k.line, &ok);
        EXPECT_EQ(ok, k.parses) << k.line;
        // A line that parses must print back as the same text, so reading and writing agree on the
        // form with no arguments.
        if (ok) EXPECT_EQ(orvella_test::session_to_text(script), k.line);
    }
}

TEST_F(FlipTest, DecliningTheCommitLeavesEverythingAsItWas) {
    orvella_test::RecordingAlertPresenter presenter;
    // The presenter gives this answer to whatever alert is shown; for the question asked here it
    // means no, and both flips return false.
    presenter.answer = 2;
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(&presenter);
    const bool quiet = NoAlerts();
    // Alerts must be on for the question to reach the presenter. The earlier setting is kept in
    // quiet and put back at the end.
    SetNoAlerts(false);
    Picture::canvas* c = Numbered(8, 8);
    // The selected plugin item is what makes a flip ask before it commits; with a plain layer or
    // canvas, as in the tests above, no presenter is set up.
    auto* plugin = new Picture::cruiser_plugin;
    plugin->kind = Picture::kCruiserPlugin;
    append_cruiser(&c->children, plugin);
    plugin->selected = true;
    c->set_selected_cruiser(plugin);
    const auto before = Pixels(c);
    const int entries = countqueue(&c->undo_queue);
    std::string line = Recorded([&] {
        EXPECT_FALSE(Edit::do_flip_horizontal());
        EXPECT_FALSE(Edit::do_flip_canvas_horizontal(false));
    });
    // The presenter is a local of this test, so the slot is cleared before it goes out of scope.
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
    SetNoAlerts(quiet);
    EXPECT_EQ(presenter.shown.size(), 2u) << "each flip asked";
    EXPECT_EQ(line, "");
    EXPECT_EQ(Pixels(c), before);
    EXPECT_EQ(countqueue(&c->undo_queue), entries);
}

} // namespace
} // namespace canvasedit_test
