// Distort in the started program: the "distort" line replaces the current
// layer by its distortion through four corners in one undo step that Undo
// takes back, its text round-trips, corners out of reach are refused, and a
// pass that can't have its row buffer or its new layer's tiles leaves the old
// layer in place.
#include "app/headless_documents.h"
#include "layerops/distort_layer.h"
#include "masks/frisket_ops.h"
#include "picture/canvas.h"
#include "platform/classic/memory.h"
#include "picture/media_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "program_fixture.h"
#include "rip/tile_store_probe.h"
#include "shapes/shape_walk.h"
#include "support/held_tiles.h"
#include "support/session_text.h"
#include "support/two_processors.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Shapes = Zantiq::Orvella::Shapes;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_distort_test {

namespace Ops = Zantiq::Orvella::LayerOps;

// The fixture's helpers work on the inherited doc, shell and alerts. Tests paint a selected layer,
// send it through the program as a script line, then compare words and undo steps; an empty string
// from Play or shell->handle means success.
class ProgramDistort : public app_test::DocumentProgramTest {
protected:
    // A new layer of a few coloured squares; null when it can't be made.
    Picture::layer* Painted() {
        if (shell->handle({"command", "MenuLayers|New_Layer"}) != "") return nullptr;
        // The command leaves its new layer selected, so the layer is picked up from there; the
        // cast gives null if something other than a layer is selected.
        auto* l = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
        if (l == nullptr) return nullptr;
        const int w = l->bounds.right - l->bounds.left;
        std::vector<unsigned int> row(static_cast<size_t>(w), 0u);
        for (int y = l->bounds.top; y < l->bounds.bottom; ++y) {
            // The top byte stays 0xFF, red steps every 7 columns, green every 5 rows, and blue
            // follows x * y so that neighbouring pixels usually differ. For x 50 and y 12: red is
            // 280 & 0xFF = 0x18, green 60 = 0x3C, blue 600 & 0xFF = 0x58, giving 0xFF183C58. Here
            // x counts from the layer's left edge but y is a document row.
            for (int x = 0; x < w; ++x)
                row[size_t(x)] = 0xFF000000u | uint32_t(((x / 7) * 40) & 0xFF) << 16 |
                                 uint32_t(((y / 5) * 30) & 0xFF) << 8 | uint32_t((x * y) & 0xFF);
            // Bounds are in document pixels while the tile store counts from the layer's own
            // origin (h, v), hence the subtraction. With h at 11, document column 14 is store
            // column 3.
            if (!tile_store::put_row(l->pixel_db.get(), y - l->v, l->bounds.left - l->h, w,
                                     row.data()))
                return nullptr;
        }
        return l;
    }
    // The same with an impasto depth plane (still flat) beside the colour.
    Picture::layer* PaintedWithDepth() {
        Picture::layer* l = Painted();
        if (l == nullptr) return nullptr;
        // The depth plane is asked for separately after the colour is painted; checking that it is
        // valid turns a failed creation into null, which the callers assert on.
        Registered<Picture::IMediaState>::get().create_impasto_db(l);
        return l->depth_db.valid() ? l : nullptr;
    }
    // Reads one word at a document position. A failed read marks the test as failed here but still
    // returns, so the caller's comparison goes on with whatever the word holds.
    static uint32_t At(Picture::layer* l, int x, int y) {
        unsigned int word = 0;
        EXPECT_TRUE(tile_store::get_row(l->pixel_db.get(), y - l->v, x - l->h, 1, &word));
        return word;
    }
    // The line for corners (document pixels) on the layer's own rectangle.
    static std::string Line(const Picture::cruiser* l, const double c[8], bool oversampled) {
        // The corners go round the rectangle: c[0], c[1] is top left, then top right, bottom right
        // and bottom left. The rectangle always comes from the bounds as they are now, so build
        // the line before the layer is replaced. Three decimals carry fractions such as 2.25 and
        // 30.25 exactly; a corner finer than a thousandth would be rounded.
        const Rect& b = l->bounds;
        char text[512];
        std::snprintf(text, sizeof text,
                      "distort top %d left %d bottom %d right %d%s\n"
                      "quad1 p0X %.3f p0Y %.3f p1X %.3f p1Y %.3f p2X %.3f p2Y %.3f p3X %.3f p3Y "
                      "%.3f\nquad2 p01X 0 p01Y 0 p12X 0 p12Y 0 p23X 0 p23Y 0 p30X 0 p30Y 0\n",
                      b.top, b.left, b.bottom, b.right, oversampled ? " oversampled" : "", c[0],
                      c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
        return text;
    }
    // Tests take this count before and after an action, so the entries left by making the layer
    // don't matter.
    int Steps() { return countqueue(&doc->undo_queue); }
};

// A document that opens has the tiles of its first whole-layer operations
// (a new layer's and an undo copy's) made ahead while it is shown, where the
// thread that makes them may have a second processor; on one, none are made
// and the new layer's tiles are made as it needs them.
TEST_F(ProgramDistort, AnOpenedDocumentHasTheTilesOfItsFirstLayerOperationsMadeAhead) {
    const orvella_test::TwoProcessors two;
    const Zantiq::Orvella::RIP::TileStoreProbe pool(Zantiq::Orvella::RIP::ITileManager::instance());
    // One layer is reckoned at 13 x 9 = 117 tiles, so the new layer and the undo copy take 234,
    // and four times that is 936. With a smaller pool the counts below could not be expected.
    ASSERT_GE(pool->GetMaxTiles(), 4 * 2 * 13 * 9u) << "a budget a quarter of which holds them";
    doc = Zantiq::Orvella::App::NewHeadlessDocument(3000, 2000);
    ASSERT_NE(doc, nullptr);
    // The tiles are made on another thread, so the count is read only after this wait of at most
    // 60 seconds; reading it earlier would race with that thread.
    ASSERT_TRUE(pool->WaitForTilesAhead(60.0));
    if (two.Have())
        EXPECT_GE(pool->TilesAhead(), 2 * 13 * 9u);
    else
        EXPECT_EQ(pool->TilesAhead(), 0u);
    // The new layer's tiles come from them.
    const uint64_t taken = pool->AheadTaken();
    // The counter was read just before this call, so a rise afterwards comes from making and
    // painting this layer.
    ASSERT_NE(Painted(), nullptr);
    if (two.Have())
        EXPECT_GT(pool->AheadTaken(), taken);
    else
        EXPECT_EQ(pool->AheadTaken(), taken);
}

TEST_F(ProgramDistort, TheLayersOwnRectangleKeepsEveryPixelInOneUndoStep) {
    Picture::layer* old = Painted();
    ASSERT_NE(old, nullptr);
    const Rect b = old->bounds;
    const double corners[8] = {double(b.left),  double(b.top),    double(b.right), double(b.top),
                               double(b.right), double(b.bottom), double(b.left),  double(b.bottom)};
    const int steps = Steps();
    // Cleared on purpose: the new layer is expected to have the flag set, and a plain copy of the
    // old layer's value would then show as a failure.
    old->mask_protect = false;
    ASSERT_EQ(Play(Line(old, corners, false)), "");
    auto* made = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, old) << "the layer is replaced";
    EXPECT_TRUE(made->mask_protect) << "a layer shown whole is outlined by its transparency";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(newest_undo_entry(doc)->name_code, Ops::kDistortUndo);
    EXPECT_EQ(made->bounds.left, b.left - 1) << "a pixel to spare on each side";
    EXPECT_EQ(made->bounds.bottom, b.bottom + 1);
    // The strides of 13 and 11 share no factor with the 5-row and 7-column steps of the pattern,
    // so the samples fall at varying places within its squares. The old layer can still be read
    // after being replaced because the undo step keeps it, as the Undo below confirms.
    for (int y = b.top; y < b.bottom; y += 13)
        for (int x = b.left; x < b.right; x += 11)
            ASSERT_EQ(At(made, x, y), At(old, x, y)) << x << "," << y;
    EXPECT_EQ(At(made, b.left - 1, b.top), old->pixel_db.get()->FillValue())
        << "outside the source: its default pixel";
    // The same pointer must come back, not an equal copy: the step holds the original layer object
    // itself.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(doc->selected_cruiser, old) << "Undo brings the old layer back";
}

TEST_F(ProgramDistort, TheLineReadsAndWritesBackAndRefusesWhatIsOutOfReach) {
    const std::string line =
        "distort top -5 left 3 bottom 400 right 90 oversampled\n"
        "quad1 p0X 1.5 p0Y 2 p1X 80 p1Y 3 p2X 85.25 p2Y 70 p3X 0 p3Y 60\n"
        "quad2 p01X 0 p01Y 0 p12X 0 p12Y 0 p23X 0 p23Y 0 p30X 0 p30Y 0\n";
    bool ok = false;
    const std::vector<unsigned char> bytes = orvella_test::session_from_text(line, &ok);
    ASSERT_TRUE(ok);
    // Writing back pads each corner value to eight characters with three decimals, so 1.5 becomes
    // "   1.500", while the rectangle's sides stay plain integers. A top of -5 passes, so the
    // rectangle may start above the document.
    EXPECT_EQ(orvella_test::session_to_text(bytes),
              "distort top -5 left 3 bottom 400 right 90 oversampled\n"
              "quad1 p0X    1.500 p0Y    2.000 p1X   80.000 p1Y    3.000 p2X   85.250 p2Y   70.000 "
              "p3X    0.000 p3Y   60.000\n"
              "quad2 p01X    0.000 p01Y    0.000 p12X    0.000 p12Y    0.000 p23X    0.000 p23Y    "
              "0.000 p30X    0.000 p30Y    0.000\n");
    // Values out of reach are refused: a corner beyond the document's
    // 16-bit reach, a side that is no 16-bit number.
    const char* refused[] = {
        "distort top 0 left 0 bottom 9 right 9\nquad1 p0X 0 p0Y 0 p1X 9 p1Y 0 p2X 9 p2Y 9 p3X 0 "
        "p3Y 40000\nquad2 p01X 0 p01Y 0 p12X 0 p12Y 0 p23X 0 p23Y 0 p30X 0 p30Y 0\n",
        "distort top 0 left 0 bottom 9 right 9\nquad1 p0X -32768 p0Y 0 p1X 9 p1Y 0 p2X 9 p2Y 9 "
        "p3X 0 p3Y 9\nquad2 p01X 0 p01Y 0 p12X 0 p12Y 0 p23X 0 p23Y 0 p30X 0 p30Y 0\n",
        "distort top 0 left 0 bottom 40000 right 9\nquad1 p0X 0 p0Y 0 p1X 9 p1Y 0 p2X 9 p2Y 9 "
        "p3X 0 p3Y 9\nquad2 p01X 0 p01Y 0 p12X 0 p12Y 0 p23X 0 p23Y 0 p30X 0 p30Y 0\n",
    };
    // Each text has one bad value and is otherwise well formed, so the refusal can be laid to that
    // value. The second shows that -32768 is refused for a corner although a signed 16-bit number
    // could hold it.
    for (const char* text : refused) {
        (void)orvella_test::session_from_text(text, &ok);
        // The flag still holds the result of the text before, so it is checked inside the loop,
        // straight after each parse.
        EXPECT_FALSE(ok) << text;
    }
}

TEST_F(ProgramDistort, APerspectiveReplaysToTheSamePixelsAtAnyThreadCount) {
    // Replayed on fresh layers, plain and oversampled, at one thread and at
    // four: the same pixels again each time, different between the two kinds
    // of sampling.
    const int threads = omp_get_max_threads();
    // Indexed by kind of sampling: the one-thread round fills both entries and the four-thread
    // round is compared with them.
    std::vector<uint32_t> first[2];
    for (int round = 0; round < 2; ++round) {
        omp_set_num_threads(round == 0 ? 1 : 4);
        for (int over = 0; over < 2; ++over) {
            // Each pass paints a new layer instead of distorting the last result again, so the
            // source pixels are the same in the four passes and a difference can only come from
            // the distortion.
            Picture::layer* old = Painted();
            ASSERT_NE(old, nullptr);
            const Rect b = old->bounds;
            const double corners[8] = {b.left + 10.5, b.top + 4.0,  b.right - 30.0, b.top + 20.0,
                                       b.right - 5.0, b.bottom - 3.0, b.left + 2.25,  b.bottom - 40.0};
            ASSERT_EQ(Play(Line(old, corners, over != 0)), "");
            auto* made = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
            ASSERT_NE(made, old);
            std::vector<uint32_t> seen;
            // The samples cover the new layer's own bounds, so a change in its size would also
            // show, as a sequence of another length.
            for (int y = made->bounds.top; y < made->bounds.bottom; y += 9)
                for (int x = made->bounds.left; x < made->bounds.right; x += 7)
                    seen.push_back(At(made, x, y));
            if (round == 0) first[over] = seen;
            else EXPECT_EQ(seen, first[over]) << over;
        }
    }
    // The OpenMP thread count outlives the test, so it is put back for whatever runs next in the
    // process.
    omp_set_num_threads(threads);
    // Without this, a pass that ignored the oversampled word would still satisfy the comparisons
    // above.
    EXPECT_NE(first[0], first[1]);
}

TEST_F(ProgramDistort, CornersOutOfReachOrDegenerateChangeNothing) {
    Picture::layer* old = Painted();
    ASSERT_NE(old, nullptr);
    const Rect b = old->bounds;
    // Corners beyond 16 bits (40000, -33000) must make the line itself fail. For the degenerate
    // quads the answer is left unchecked, and the test holds only that the document is unchanged.
    const struct {
        double corners[8];
        bool refused;
    } cases[] = {
        {{0, 0, 40000, 0, 40000, 10, 0, 10}, true},
        {{0, 0, 10, 0, 10, -33000, 0, 10}, true},
        // Three corners on one line: no transform.
        {{0, 0, 10, 0, 20, 0, 0, 10}, false},
        {{5, 5, 5, 5, 5, 5, 5, 5}, false},
    };
    for (const auto& c : cases) {
        const int steps = Steps();
        const std::string answer = Play(Line(old, c.corners, false));
        if (c.refused) EXPECT_NE(answer, "") << c.corners[2];
        EXPECT_EQ(doc->selected_cruiser, old) << c.corners[2];
        EXPECT_EQ(Steps(), steps) << c.corners[2];
        EXPECT_EQ(old->bounds.right, b.right);
        EXPECT_EQ(old->bounds.bottom, b.bottom);
    }
}

// The line moves a shape's points through the transform of its rectangle:
// a translation and a perspective, each one undo step recorded again.
TEST_F(ProgramDistort, AShapesPointsMoveThroughTheCornersInOneUndoStep) {
    // The moves are listed in the corner order of Line. In the perspective case the top corners
    // each come in by 10, so the top edge shortens by 20 while the bottom edge stays, which an
    // affine transform could not do.
    struct Case {
        const char* name;
        double dx[4], dy[4];  // each corner's move from the shape's bounds
    } const cases[] = {
        {"moved", {12, 12, 12, 12}, {-5, -5, -5, -5}},
        {"perspective", {10, -10, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(Play("shape.txt", "make_shape type 101 top 30 left 20 bottom 70 right 90 flags -1\n"), "");
        auto* box = dynamic_cast<Picture::shape*>(doc->selected_cruiser);
        ASSERT_NE(box, nullptr);
        const Rect b = box->bounds;
        const double W = b.right - b.left, H = b.bottom - b.top;
        // The points are copied out because the line changes this same shape in place; the copy
        // serves both as input for the expected positions and as the reference for Undo.
        std::vector<Shapes::control_point> before(size_t(box->point_count));
        std::memcpy(before.data(), *box->points, before.size() * sizeof before[0]);
        const double corners[8] = {b.left + k.dx[0],  b.top + k.dy[0],    b.right + k.dx[1], b.top + k.dy[1],
                                   b.right + k.dx[2], b.bottom + k.dy[2], b.left + k.dx[3],  b.bottom + k.dy[3]};
        const int steps = Steps();
        // Created just before the line is played, so the recorded text checked below comes from
        // the replay and not from making the shape.
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(Play("distort.txt", Line(box, corners, false)), "");
        EXPECT_EQ(doc->selected_cruiser, box) << "the shape itself changes";
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_NE(channel.text().find("distort top"), std::string::npos) << channel.text();
        // Where the forward transform of the rectangle takes each anchor.
        Ops::DistortQuad q;
        std::copy(corners, corners + 8, q.corner);
        // Fills a to h from the corners and the rectangle's size. A failure must stop the test, as
        // the loop below would otherwise compare against meaningless coefficients.
        ASSERT_TRUE(Ops::compute_distort_coefficients(q, W, H));
        const auto* now = reinterpret_cast<const Shapes::control_point*>(*box->points);
        for (size_t i = 0; i < before.size(); ++i) {
            // Points are 16.16 fixed point, so 98304 stands for 1.5. u and v run from 0 to 1
            // across the shape's bounds; at the top left both are 0, w is 1 and the result is
            // simply (c, f). The tolerance of 1/32768 is two fixed-point units, enough for
            // rounding.
            const double u = (before[i].point.x / 65536.0 - b.left) / W, v = (before[i].point.y / 65536.0 - b.top) / H;
            const double w = q.g * u + q.h * v + 1.0;
            EXPECT_NEAR(now[i].point.x / 65536.0, (q.a * u + q.b * v + q.c) / w, 1.0 / 32768) << i;
            EXPECT_NEAR(now[i].point.y / 65536.0, (q.d * u + q.e * v + q.f) / w, 1.0 / 32768) << i;
        }
        // True for the translation only (12 and 12); in the perspective case the moves are 10 and
        // -10, and the check is skipped.
        if (k.dx[1] == k.dx[0]) EXPECT_EQ(box->bounds.left, b.left + 12) << "the bounds follow";
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        EXPECT_EQ(std::memcmp(*box->points, before.data(), before.size() * sizeof before[0]), 0)
            << "Undo puts every point back";
    }
    // A closed group of shapes moves as a whole: every member's points.
    std::vector<Picture::shape*> members;
    for (const char* line : {"make_shape type 101 top 10 left 10 bottom 30 right 40 flags -1\n",
                             "make_shape type 102 top 50 left 60 bottom 90 right 100 flags -1\n"}) {
        ASSERT_EQ(Play("shape.txt", line), "");
        members.push_back(dynamic_cast<Picture::shape*>(doc->selected_cruiser));
        ASSERT_NE(members.back(), nullptr);
    }
    // Both shapes are flagged before the Group command, which then makes the group the selected
    // item. The member pointers stay in use afterwards to read the moved points.
    for (Picture::shape* m : members) m->selected = true;
    ASSERT_EQ(shell->handle({"command", "MenuLayers|Group"}), "");
    Picture::cruiser* group = doc->selected_cruiser;
    ASSERT_NE(dynamic_cast<Picture::cruiser_group*>(group), nullptr);
    std::vector<int32_t> xs;
    for (Picture::shape* m : members) xs.push_back(reinterpret_cast<const Shapes::control_point*>(*m->points)[0].point.x);
    const Rect g = group->bounds;
    const double moved[8] = {g.left + 7.0,  double(g.top),    g.right + 7.0, double(g.top),
                             g.right + 7.0, double(g.bottom), g.left + 7.0,  double(g.bottom)};
    // The group's own bounds serve as the source rectangle, so each member moves by the same 7
    // pixels, exactly 7 * 65536 in fixed point, wherever it lies inside the group.
    ASSERT_EQ(Play("distort.txt", Line(group, moved, false)), "");
    for (size_t i = 0; i < members.size(); ++i)
        EXPECT_EQ(reinterpret_cast<const Shapes::control_point*>(*members[i]->points)[0].point.x, xs[i] + 7 * 65536)
            << "member " << i;
    EXPECT_EQ(group->bounds.left, g.left + 7) << "the group's bounds follow";
}

// A layer with impasto depth keeps it through the distortion: on its own
// rectangle every depth comes back where it was, plain or oversampled.
TEST_F(ProgramDistort, TheImpastoDepthIsDistortedWithTheColour) {
    ASSERT_NE(Zantiq::Orvella::App::NewHeadlessDocument(160, 120), nullptr);
    // Opening a document replaces the fixture's one, so doc is fetched again; Painted and Steps
    // work through it.
    doc = Picture::canvas::GetCanvasMainBuffer();
    for (const bool oversampled : {false, true}) {
        SCOPED_TRACE(oversampled ? "oversampled" : "one sample");
        Picture::layer* old = PaintedWithDepth();
        ASSERT_NE(old, nullptr);
        const Rect b = old->bounds;
        const int w = b.right - b.left;
        // Depth in flat blocks of 8 x 8, so that the nine oversampled
        // samples inside a block agree.
        const auto depthAt = [](int x, int y) { return int32_t(1000 + 300 * ((x / 8) % 5) - 200 * ((y / 8) % 3)); };
        std::vector<unsigned int> row(static_cast<size_t>(w));
        for (int y = b.top; y < b.bottom; ++y) {
            for (int x = 0; x < w; ++x) row[size_t(x)] = uint32_t(depthAt(b.left + x, y));
            ASSERT_TRUE(tile_store::put_row(old->depth_db.get(), y - old->v, b.left - old->h, w, row.data()));
        }
        const double corners[8] = {double(b.left),  double(b.top),    double(b.right), double(b.top),
                                   double(b.right), double(b.bottom), double(b.left),  double(b.bottom)};
        ASSERT_EQ(Play(Line(old, corners, oversampled)), "");
        auto* made = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
        ASSERT_NE(made, nullptr);
        ASSERT_NE(made, old);
        ASSERT_TRUE(made->depth_db.valid()) << "the new layer has a depth plane";
        int checked = 0;
        for (int y = b.top + 2; y < b.bottom - 2; y += 3)
            for (int x = b.left + 2; x < b.right - 2; x += 3) {
                // Beside a block's edge some of the nine samples can fall in the next block and
                // blend two depths, so columns and rows 0 and 7 of each block are left out: x 16
                // is skipped, x 17 is checked.
                if (oversampled && ((x % 8) == 0 || (x % 8) == 7 || (y % 8) == 0 || (y % 8) == 7)) continue;
                unsigned int depth = 0;
                ASSERT_TRUE(tile_store::get_row(made->depth_db.get(), y - made->v, x - made->h, 1, &depth));
                ASSERT_EQ(int32_t(depth), depthAt(x, y)) << x << "," << y;
                ++checked;
            }
        // Guards against a loop that compared next to nothing, because the skips or unexpectedly
        // small bounds left few pixels.
        EXPECT_GT(checked, 100);
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        EXPECT_EQ(doc->selected_cruiser, old);
    }
}

// A perspective of a layer with impasto depth across several tile cells,
// one sample and oversampled: the colour and depth words of the new layer,
// hashed over its rectangle, are those the pass has always given.
TEST_F(ProgramDistort, APerspectiveGivesTheSameColourAndDepthWords) {
    ASSERT_NE(Zantiq::Orvella::App::NewHeadlessDocument(520, 300), nullptr);
    doc = Picture::canvas::GetCanvasMainBuffer();
    // Colour and depth, one sample and oversampled.
    const uint64_t expected[2][2] = {{2521366819934287093ull, 14254734642005898053ull},
                                     {7749360796732798298ull, 8670233156703731887ull}};
    for (const bool oversampled : {false, true}) {
        SCOPED_TRACE(oversampled ? "oversampled" : "one sample");
        Picture::layer* old = PaintedWithDepth();
        ASSERT_NE(old, nullptr);
        const Rect b = old->bounds;
        const int w = b.right - b.left;
        std::vector<unsigned int> row(static_cast<size_t>(w));
        for (int y = b.top; y < b.bottom; ++y) {
            // Depths run from -900 to 2100, so negative ones are covered as well: (0, 0) gives
            // -900 and (10, 20) gives 370 + 1820 - 900 = 1290. They are stored as the bit pattern
            // of a signed 32-bit number.
            for (int x = 0; x < w; ++x)
                row[size_t(x)] = uint32_t(int32_t((x * 37 + y * 91) % 3001 - 900));
            ASSERT_TRUE(tile_store::put_row(old->depth_db.get(), y - old->v, b.left - old->h, w,
                                            row.data()));
        }
        // Two corners lie outside the layer to the right and left and one above it, while the
        // first is pulled 60.5 pixels inwards, so the new layer both reaches past the source and
        // leaves part of its own rectangle uncovered.
        const double corners[8] = {b.left + 60.5, b.top + 12.0, b.right - 20.0, b.top - 30.25,
                                   b.right + 40.0, b.bottom + 5.0, b.left - 10.75, b.bottom - 70.0};
        ASSERT_EQ(Play(Line(old, corners, oversampled)), "");
        auto* made = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
        ASSERT_NE(made, nullptr);
        ASSERT_NE(made, old);
        ASSERT_TRUE(made->depth_db.valid());
        const Rect m = made->bounds;
        std::vector<unsigned int> seen(static_cast<size_t>(m.right - m.left));
        // Each word is folded in by xor and a multiplication modulo 2^64, so the result depends on
        // the order of the words. The start value, the multiplier, the row-by-row walk and the new
        // layer's bounds are all part of the expected numbers; changing one of them changes the
        // hashes.
        uint64_t hash[2] = {1469598103934665603ull, 1469598103934665603ull};
        for (int y = m.top; y < m.bottom; ++y) {
            ASSERT_TRUE(tile_store::get_row(made->pixel_db.get(), y - made->v, m.left - made->h,
                                            m.right - m.left, seen.data()));
            for (unsigned int word : seen) hash[0] = (hash[0] ^ word) * 1099511628211ull;
            ASSERT_TRUE(tile_store::get_row(made->depth_db.get(), y - made->v, m.left - made->h,
                                            m.right - m.left, seen.data()));
            for (unsigned int word : seen) hash[1] = (hash[1] ^ word) * 1099511628211ull;
        }
        EXPECT_EQ(hash[0], expected[oversampled][0]) << "colour";
        EXPECT_EQ(hash[1], expected[oversampled][1]) << "depth";
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        EXPECT_EQ(doc->selected_cruiser, old);
    }
}

// The layer's path selections go through the transform with its pixels:
// a moved layer's path is moved by as much, in the new layer's place.
TEST_F(ProgramDistort, ThePathSelectionsOfTheLayerAreDistortedWithIt) {
    ASSERT_NE(Zantiq::Orvella::App::NewHeadlessDocument(120, 90), nullptr);
    doc = Picture::canvas::GetCanvasMainBuffer();
    Picture::layer* old = Painted();
    ASSERT_NE(old, nullptr);
    const Rect b = old->bounds;
    // A square path from (10, 20) to (30, 40) in document pixels, held in
    // the layer's database coordinates.
    const int32_t left = (b.left + 10 - old->h) * 65536, top = (b.top + 20 - old->v) * 65536, side = 20 * 65536;
    auto* square = new frisket;
    // The count is 4 although five points are stored: the fifth repeats the first to close the
    // outline and is not counted, which is why the handle has room for one more.
    square->point_count = 4;
    square->points = NewHandle(5 * sizeof(frisket_point));
    const frisket_point corners[5] = {{left, top}, {left + side, top}, {left + side, top + side}, {left, top + side}, {left, top}};
    std::copy(corners, corners + 5, square->point_array());
    frisket_bounds(square);
    append_frisket(&old->frisket_queue, square);
    // The path is put into the queue by hand and not through a command, so the flag that goes with
    // it is set by hand too.
    old->has_path_selection = true;
    const double moved[8] = {b.left + 12.0,  b.top - 5.0,    b.right + 12.0, b.top - 5.0,
                             b.right + 12.0, b.bottom - 5.0, b.left + 12.0,  b.bottom - 5.0};
    ASSERT_EQ(Play(Line(old, moved, false)), "");
    auto* made = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, old);
    // The cast below takes the queue's first link for the path itself, so the queue must be known
    // to hold an entry first; in an empty queue the link would not lead to a path.
    ASSERT_TRUE(made->frisket_queue.next != nullptr && !emptyqueue(&made->frisket_queue));
    auto* path = reinterpret_cast<frisket*>(made->frisket_queue.next);
    ASSERT_EQ(path->point_count, 4);
    // The layers have different origins, so both sides are brought to document pixels by adding h
    // or v times 65536. The first corner goes from (b.left + 10, b.top + 20) to (b.left + 22,
    // b.top + 15).
    for (int i = 0; i < 4; ++i) {
        const frisket_point p = path->point_array()[i];
        EXPECT_EQ(p.x + made->h * 65536, corners[i].x + old->h * 65536 + 12 * 65536) << i;
        EXPECT_EQ(p.y + made->v * 65536, corners[i].y + old->v * 65536 - 5 * 65536) << i;
    }
    EXPECT_TRUE(made->has_path_selection);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(doc->selected_cruiser, old);
    EXPECT_EQ(reinterpret_cast<frisket*>(old->frisket_queue.next)->point_array()[0].x, left) << "the old path untouched";
}

// Passed in place of the pass's row allocator, it fails whatever size is asked for.
uint32_t* NoRowBuffer(size_t) {
    return nullptr;
}

// The pass's row, once memory has run out: the new layer gets no tiles.
orvella_test::HeldTiles* gHeld = nullptr;
// The allocator doubles as a hook into the middle of the pass: it takes the free tiles, then
// returns a real row, so the failure comes from the new layer's tiles and not from the row. As a
// plain function pointer it can't carry state, so gHeld must point to a live HeldTiles before the
// pass runs.
uint32_t* RowWithNoTileLeft(size_t words) {
    gHeld->HoldAll();
    return Ops::allocate_distort_row(words);
}

TEST_F(ProgramDistort, WithoutARowBufferOrTilesForTheNewLayerTheOldLayerStaysAndMemoryIsShort) {
    const struct {
        const char* name;
        Ops::DistortRowAllocator allocate;
    } cases[] = {{"no row buffer", &NoRowBuffer}, {"no tile for the new layer", &RowWithNoTileLeft}};
    std::vector<std::string> shown;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Picture::layer* old = Painted();
        ASSERT_NE(old, nullptr);
        const Rect b = old->bounds;
        // A full copy, row after row, so that the comparison after the failed pass covers every
        // pixel and not a sample.
        std::vector<uint32_t> before(size_t(b.right - b.left) * size_t(b.bottom - b.top));
        for (int y = b.top; y < b.bottom; ++y)
            ASSERT_TRUE(tile_store::get_row(old->pixel_db.get(), y - old->v, b.left - old->h, b.right - b.left,
                                            before.data() + size_t(y - b.top) * size_t(b.right - b.left)));
        Ops::DistortQuad q;
        const double corners[8] = {double(b.left) + 3, double(b.top), double(b.right), double(b.top) + 8,
                                   double(b.right),    double(b.bottom), double(b.left), double(b.bottom)};
        std::copy(corners, corners + 8, q.corner);
        const int steps = Steps();
        orvella_test::HeldTiles held;
        gHeld = &held;
        // Emptied for each case so that exactly one alert can be expected from the failing call.
        alerts.texts.clear();
        // Called directly and not through a script line, because the allocator can only be handed
        // over here.
        EXPECT_FALSE(Ops::distort_current_layer(doc, q, false, k.allocate));
        // The tiles go back before anything else is done: the second distortion below needs them
        // for its new layer.
        held.ReleaseAll();
        ASSERT_EQ(alerts.texts.size(), 1u);
        shown.push_back(alerts.texts[0]);
        EXPECT_EQ(doc->selected_cruiser, old) << "not replaced by a blank or partial layer";
        EXPECT_EQ(Steps(), steps);
        std::vector<uint32_t> after(before.size());
        for (int y = b.top; y < b.bottom; ++y)
            ASSERT_TRUE(tile_store::get_row(old->pixel_db.get(), y - old->v, b.left - old->h, b.right - b.left,
                                            after.data() + size_t(y - b.top) * size_t(b.right - b.left)));
        EXPECT_TRUE(after == before);
        // The same corners succeed with the usual allocator, which shows that the shortage caused
        // the failure and that the failed pass left the layer and document fit for use.
        EXPECT_TRUE(Ops::distort_current_layer(doc, q, false));
        EXPECT_NE(doc->selected_cruiser, old);
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], shown[0]) << "the memory alert either way";
}

} // namespace program_distort_test
