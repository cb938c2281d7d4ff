// The liquid-ink layer: a new layer's planes and settings, the ink outline's
// coverage of a pixel from its four corner heights, the redraw at the layer's
// last row and column, brushes painting into the layer's own fields, refused
// buffers leaving the document as it was, committing to an image layer, and
// saving and reopening a document with its ink.
#include "picture/emap.h"
#include "wet_fixture.h"

#include <bit>
#include <cmath>
#include <sstream>

#include "brush/engine/engine_context.h"
#include "brush/media/liquid_ink.h"
#include "fileio/native_records.h"
#include "fileio/riff_document.h"
#include "layers/layers_model.h"
#include "rip/orvella_rip.h"
#include "support/current_brush.h"
#include "utility/tile_memory.h"
#include "wet/liquid_ink_layer.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace Layers = Zantiq::Orvella::Layers;

namespace Wet = Zantiq::Orvella::Wet;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

constexpr uint32_t kNoInk = 0xFF000000u;


class LiquidInkLayerTest : public WetTest {
protected:
    void SetUp() override {
        WetTest::SetUp();
        if (RIP::IRIP::FloatCombineSlotCount() == 0) RIP::IRIP::InitializeFloatCombine();
        ASSERT_TRUE(Layers::composite_init());
        Layers::installed_model()->composite_start();
    }
    void TearDown() override {
        WetTest::TearDown();
        Registered<Picture::ILayersModel>::set(nullptr);
    }

    // A liquid-ink layer over a new document, linked as its current layer.
    liquid_ink_layer* InkLayer(int height, int width) {
        Picture::canvas* c = Document(height, width);
        liquid_ink_layer* l = liquid_ink_layer::Create(c, nullptr);
        EXPECT_NE(l, nullptr);
        if (l == nullptr) return nullptr;
        append_cruiser(&c->children, l);
        c->selected_cruiser = l;
        return l;
    }

    static void Heights(liquid_ink_layer* l, int y, int x, std::vector<float> values) {
        std::vector<uint32_t> words(values.size());
        for (size_t i = 0; i < values.size(); ++i) words[i] = float_bits(values[i]);
        ASSERT_TRUE(tile_store::put_row(l->ink_height(), y, x, int(words.size()), words.data()));
    }
    static void Colours(liquid_ink_layer* l, int y, int x, int n, uint32_t colour) {
        std::vector<uint32_t> words(size_t(n), colour);
        ASSERT_TRUE(tile_store::put_row(l->ink_colour(), y, x, n, words.data()));
    }
    static uint32_t Pixel(liquid_ink_layer* l, int y, int x) {
        uint32_t p = 0;
        EXPECT_TRUE(tile_store::get_row(l->image(), y, x, 1, &p));
        return p;
    }
    static int Alpha(liquid_ink_layer* l, int y, int x) { return int(Pixel(l, y, x) >> 24); }

    static size_t Count(Utility::queue* list) {
        size_t n = 0;
        for (Utility::queue* q = list->next; q != list; q = q->next)
            ++n;
        return n;
    }
};

TEST_F(LiquidInkLayerTest, NewLayerHasItsPlanesAndDrawsNoInk) {
    Picture::canvas* c = Document(300, 500);
    liquid_ink_layer* l = liquid_ink_layer::Create(c, nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->kind, Picture::kCruiserLiquidInk);
    EXPECT_EQ(l->width, 720) << "whole tiles";
    EXPECT_EQ(l->height, 480);
    EXPECT_EQ(l->threshold, 0.0f);
    EXPECT_EQ(l->amount, 0.0f);
    EXPECT_FLOAT_EQ(l->lighting.ambient, 0.3f);
    EXPECT_FLOAT_EQ(l->lighting.diffuse, 0.7f);
    EXPECT_EQ(l->lighting.specular, 0.0f);
    EXPECT_EQ(l->lighting.ambient_4096, 1229);
    EXPECT_EQ(l->lighting.diffuse_4096, 2867);
    EXPECT_EQ(l->lighting.specular_4096, 0);
    EXPECT_EQ(l->lighting.lit, 0);
    ASSERT_TRUE(l->image() && l->ink_height() && l->ink_colour());
    EXPECT_EQ(l->ink_height()->DataType(), RIP::tile_data_float);
    uint32_t h = 0;
    ASSERT_TRUE(tile_store::get_row(l->ink_height(), 7, 9, 1, &h));
    EXPECT_EQ(std::bit_cast<float>(h), -0.5f);
    EXPECT_GE(liquid_ink_layer::getRowSize(), l->width + 1);
    EXPECT_EQ(liquid_ink_layer::getSoftenBufSize(), 30000);
    // Ink of colour 0x123456 nowhere: every pixel is transparent black.
    ASSERT_TRUE(l->m2d_draw_R(nullptr));
    const std::vector<uint32_t> image = Plane(l->image(), l->height, l->width);
    EXPECT_EQ(std::count(image.begin(), image.end(), kNoInk), long(image.size()));
    // Neither Create draws without a canvas and a rectangle.
    EXPECT_EQ(liquid_ink_layer::Create(nullptr, static_cast<const Rect*>(nullptr)), nullptr);
    dispose_cruiser(l);
}

// The covered fraction of a pixel for every combination of corners above
// the threshold (0), with corner heights chosen so that taking the wrong
// edge or corner gives another answer.
TEST_F(LiquidInkLayerTest, CoverageFollowsTheCornersAboveTheThreshold) {
    struct Case {
        int code;
        float a, b, c, d, covered;
    };
    const Case cases[] = {
        {0, -1, -1, -1, -1, 0.0f},
        {1, 1, -1, -3, -5, 0.0625f},     // A: its edges to B and C
        {2, -1, 1, -5, -3, 0.0625f},     // B: to A and D
        {4, -1, -5, 1, -3, 0.0625f},     // C: to A and D
        {8, -5, -1, -3, 1, 0.0625f},     // D: to B and C
        {3, 1, 3, -1, -1, 0.625f},       // A, B: down the left and right edges
        {5, 1, -1, 3, -1, 0.625f},       // A, C: across the top and bottom edges
        {10, -1, 1, -1, 3, 0.625f},      // B, D
        {12, -1, -1, 1, 3, 0.625f},      // C, D
        {6, -1, 1, 1, -3, 0.125f},       // B and C: two corners
        {9, 1, -1, -3, 1, 0.125f},       // A and D
        {7, 1, 1, 1, -3, 0.71875f},      // all but D
        {11, 1, 1, -3, 1, 0.71875f},     // all but C
        {13, 1, -3, 1, 1, 0.71875f},     // all but B
        {14, -3, 1, 1, 1, 0.71875f},     // all but A
        {15, 1, 2, 3, 4, 1.0f},
        {0, 0, 0, 0, 0, 0.0f},           // at the threshold is not above it
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        EXPECT_FLOAT_EQ(liquid_ink_coverage(k.a, k.b, k.c, k.d, 0.0f), k.covered);
    }
    // The threshold moves the level: the same corners 2 higher, threshold 2.
    EXPECT_FLOAT_EQ(liquid_ink_coverage(3, 1, -1, -3, 2.0f), 0.0625f);
}

TEST_F(LiquidInkLayerTest, InkIsDrawnWhereTheHeightRisesAboveTheThreshold) {
    liquid_ink_layer* l = InkLayer(240, 240);
    ASSERT_NE(l, nullptr);
    // A block of ink: inside it all four corners are above the threshold.
    for (int y = 20; y < 30; ++y) {
        Heights(l, y, 20, std::vector<float>(10, 1.0f));
        Colours(l, y, 20, 10, 0xAB123456u);
    }
    // One height just above the threshold: the four pixels it is a corner of
    // are barely covered.
    Heights(l, 100, 100, {1e-4f});
    // A height equal to the threshold is no ink.
    Heights(l, 150, 150, {0.0f});
    Colours(l, 150, 149, 2, 0x00FF00FFu);
    for (float amount : {0.0f, 2.0f}) {
        SCOPED_TRACE(amount);
        l->amount = amount; // a flat top keeps its colour under any light
        ASSERT_TRUE(l->m2d_draw_R(nullptr));
        EXPECT_EQ(Pixel(l, 25, 25), 0x00123456u) << "opaque, the colour as it is";
        EXPECT_EQ(Pixel(l, 20, 20), 0x00123456u);
        EXPECT_EQ(Alpha(l, 29, 29), 211) << "the block's corner pixel: one corner, (1 / 1.707)^2 / 2 covered";
        for (auto [y, x] : {std::pair{100, 100}, {99, 99}, {99, 100}, {100, 99}}) {
            EXPECT_GE(Alpha(l, y, x), 254) << y << "," << x;
            EXPECT_LE(Alpha(l, y, x), 255);
        }
        EXPECT_EQ(Pixel(l, 101, 101), kNoInk);
        EXPECT_EQ(Pixel(l, 150, 150), 0xFFFF00FFu) << "no ink: transparent, colour kept";
        EXPECT_EQ(Pixel(l, 150, 149), 0xFFFF00FFu) << "its corner to the right at the threshold";
    }
    // Heights read from a file may be anything: not-a-number and infinite
    // corners draw as no ink or as a coverage, never as garbage.
    Heights(l, 180, 180, {std::nanf(""), INFINITY, -INFINITY});
    ASSERT_TRUE(l->m2d_draw_R(nullptr));
    for (int x = 178; x < 184; ++x)
        for (int y = 178; y < 182; ++y) EXPECT_LE(Alpha(l, y, x), 255);
    EXPECT_EQ(Pixel(l, 179, 178), kNoInk) << "a corner that is not a number is no ink";
    // Only the area asked for is drawn.
    Heights(l, 200, 200, std::vector<float>(3, 1.0f));
    Heights(l, 201, 200, std::vector<float>(3, 1.0f));
    const Rect area{200, 200, 201, 201};
    ASSERT_TRUE(l->m2d_draw_R(&area));
    EXPECT_EQ(Alpha(l, 200, 200), 0);
    EXPECT_EQ(Pixel(l, 200, 201), kNoInk);
}

// Raised ink is lit by the canvas's impasto lighting, made on first need: a
// slope is shaded, the same slope drawn flat (amount 0) is not, and a change
// of the document's lighting shows on the next redraw.
TEST_F(LiquidInkLayerTest, RaisedInkIsLitByTheDocumentsLighting) {
    liquid_ink_layer* l = InkLayer(64, 64);
    ASSERT_NE(l, nullptr);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    for (int y = 10; y < 40; ++y) {
        std::vector<float> ramp(30);
        for (int i = 0; i < 30; ++i) ramp[size_t(i)] = 1.0f + 0.2f * float(i);
        Heights(l, y, 10, ramp);
        Colours(l, y, 10, 30, 0x00808080u);
    }
    l->amount = 0.0f;
    ASSERT_TRUE(l->m2d_draw_R(nullptr));
    EXPECT_EQ(Pixel(l, 20, 20), 0x00808080u) << "drawn flat";
    ASSERT_NE(c->impasto, nullptr) << "drawing made the canvas's lighting";
    l->amount = 4.0f;
    ASSERT_TRUE(l->m2d_draw_R(nullptr));
    const uint32_t lit = Pixel(l, 20, 20);
    EXPECT_EQ(lit >> 24, 0u) << "opaque";
    EXPECT_NE(lit, 0x00808080u) << "the slope is shaded";
    c->impasto->illuminants[0].brightness = 0.2f;
    ASSERT_TRUE(c->impasto->compute_map());
    ASSERT_TRUE(l->m2d_draw_R(nullptr));
    EXPECT_NE(Pixel(l, 20, 20), lit) << "a dimmer light shades it otherwise";
}

TEST_F(LiquidInkLayerTest, TheLastRowAndColumnTakeTheirOwnValuesAsNeighbours) {
    liquid_ink_layer* l = InkLayer(240, 240);
    ASSERT_NE(l, nullptr);
    // The last row: the row below is a copy of it, reshaped a second time.
    Heights(l, 239, 5, {4.0f});
    // The last column: the value to its right is its own.
    Heights(l, 50, 239, {4.0f});
    ASSERT_TRUE(l->m2d_draw_R(nullptr));
    EXPECT_EQ(Alpha(l, 239, 5), 81) << "(2 / 2.707 + 1.414 / 2.255) / 2 covered";
    EXPECT_EQ(Alpha(l, 50, 239), 67) << "both top corners at 2";
    EXPECT_EQ(Alpha(l, 239, 4), 81) << "left of it: B and D above, the same fraction";
}

// A liquid-ink brush's metaball raises the layer's own height field, and the
// redraw shows it in the ink colour; undo's copies of the fields are the
// ones the layer's open step holds.
TEST_F(LiquidInkLayerTest, BrushesPaintIntoTheLayersFields) {
    liquid_ink_layer* l = InkLayer(240, 240);
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(init_floating_undo(mCanvas, l, false, 1, nullptr, true));
    Brush::liquid_ink_fields* fields = Brush::LiquidInkLayers::get().ink_layer(l);
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->height_db, l->ink_height());
    EXPECT_EQ(fields->color_db, l->ink_colour());
    const Brush::liquid_ink_undo_planes saved = Brush::LiquidInkLayers::get().latest_undo(mCanvas);
    EXPECT_NE(saved.height, nullptr);
    EXPECT_NE(saved.color, nullptr);
    EXPECT_EQ(Brush::LiquidInkLayers::get().ink_layer(mCanvas), nullptr) << "the canvas is no ink layer";

    const Brush::brush_def_record kept = active_brush().bdef;
    active_brush().bdef.liquid_ink_type = Brush::kLiquidInkPlusColor;
    active_brush().bdef.smoothness = 0.5f;
    active_brush().bdef.volume = 1.0f;
    Rect changed = Brush::kLiquidInkNoRect;
    fields->PretouchTiles(active_brush().bdef, 60, 60, 12);
    fields->RenderLiquidInk(engine(), active_brush(), 60, 60, 10, 0x00336699u, 1.0f, changed);
    active_brush().bdef = kept;
    ASSERT_LT(changed.left, changed.right);
    Wet::liquid_ink_painted(l, changed);
    EXPECT_EQ(Pixel(l, 60, 60), 0x00336699u);
    EXPECT_EQ(Pixel(l, 60, 100), kNoInk);
}

TEST_F(LiquidInkLayerTest, RefusedBuffersLeaveTheDocumentAsItWas) {
    class Refusing final : public Zantiq::Orvella::Utility::IMemoryPreparer {
    public:
        bool memory_prep(unsigned long long) override { return false; }
    } refusing;
    // Wider than any layer of these tests before, so that the rows must grow.
    Picture::canvas* c = Document(8, 4000);
    ASSERT_NE(c, nullptr);
    const size_t layers_before = Count(&c->children), steps_before = Count(&c->undo_queue);
    auto* store = Zantiq::Orvella::Utility::TileMemoryPreparer::set(&refusing);
    mAlerts.shown.clear();
    EXPECT_EQ(Wet::do_new_liquid_ink_layer(true), nullptr);
    EXPECT_EQ(liquid_ink_layer::Create(c, nullptr), nullptr);
    Zantiq::Orvella::Utility::TileMemoryPreparer::set(store);
    EXPECT_EQ(Count(&c->children), layers_before) << "nothing linked";
    EXPECT_EQ(Count(&c->undo_queue), steps_before) << "no insertion recorded";
    EXPECT_EQ(c->selected_cruiser, nullptr);
    EXPECT_FALSE(mAlerts.shown.empty()) << "not enough memory";
    EXPECT_EQ(liquid_ink_layer::getRowSize(), 0) << "the buffers are released";
    EXPECT_EQ(liquid_ink_layer::getRowVal1(), nullptr);
    // With memory again the command makes its layer, current and undoable.
    liquid_ink_layer* l = Wet::do_new_liquid_ink_layer(true);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(c->selected_cruiser, l);
    EXPECT_EQ(Count(&c->children), layers_before + 1);
    EXPECT_EQ(Count(&c->undo_queue), steps_before + 1);
    EXPECT_GE(liquid_ink_layer::getRowSize(), l->width + 1);
}

TEST_F(LiquidInkLayerTest, CommitReplacesTheLayerByAnImageLayerOfItsPixels) {
    Picture::canvas* c = Document(240, 240);
    liquid_ink_layer* l = Wet::do_new_liquid_ink_layer(true);
    ASSERT_NE(l, nullptr);
    for (int y = 10; y < 20; ++y) {
        Heights(l, y, 10, std::vector<float>(10, 1.0f));
        Colours(l, y, 10, 10, 0x00AA0000u);
    }
    ASSERT_TRUE(l->m2d_draw_R(nullptr));
    const std::vector<uint32_t> pixels = Plane(l->image(), 240, 240);
    ASSERT_TRUE(init_operations_undo(41, c));
    ASSERT_TRUE(l->Commit());
    Picture::done_with_undo();
    Picture::cruiser* now = c->selected_cruiser;
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, static_cast<Picture::cruiser*>(l));
    EXPECT_EQ(now->kind, Picture::kCruiserImage);
    auto* plain = dynamic_cast<Picture::layer*>(now);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(as_liquid_ink_layer(now), nullptr);
    EXPECT_FALSE(plain->depth_db.valid() && plain->depth_db.enabled) << "no ink planes";
    EXPECT_EQ(Count(&c->children), 1u);
    uint32_t p = 0;
    ASSERT_TRUE(tile_store::get_row(plain->pixel_db.get(), 15 - plain->v, 15 - plain->h, 1, &p));
    EXPECT_EQ(p, pixels[15 * 240 + 15]);
    EXPECT_EQ(p, 0x00AA0000u);
}

TEST_F(LiquidInkLayerTest, DocumentsSaveAndReopenTheInkExactly) {
    Picture::canvas* c = Document(100, 260);
    liquid_ink_layer* l = Wet::do_new_liquid_ink_layer(true);
    ASSERT_NE(l, nullptr);
    l->threshold = 0.25f;
    l->amount = 0.5f;
    l->lighting.lit = 1;
    for (int y = 30; y < 60; ++y) {
        std::vector<float> row(40);
        for (int i = 0; i < 40; ++i) row[size_t(i)] = 0.01f * float(i * y % 97);
        Heights(l, y, 200, row);
        Colours(l, y, 200, 40, 0x00102030u + uint32_t(y));
    }
    ASSERT_TRUE(l->m2d_draw_R(nullptr));
    auto save = [](Picture::canvas* doc) {
        std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
        std::string error;
        EXPECT_TRUE(FileIO::write_RIFF(out, doc, FileIO::RiffWriteOptions{}, error)) << error;
        return out.str();
    };
    const std::string bytes = save(c);
    std::stringstream in(bytes, std::ios::in | std::ios::binary);
    FileIO::RiffReadResult back = FileIO::open_RIFF(in, long(bytes.size()), TKvoStringUTF8(), {});
    ASSERT_NE(back.document, nullptr) << back.error;
    auto* ink = as_liquid_ink_layer(Picture::cruiser::FromLink(back.document->children.next));
    ASSERT_NE(ink, nullptr);
    EXPECT_EQ(ink->threshold, 0.25f);
    EXPECT_EQ(ink->amount, 0.5f);
    EXPECT_EQ(ink->lighting.diffuse_4096, 2867);
    EXPECT_EQ(ink->lighting.lit, 1);
    EXPECT_EQ(ink->bounds.left, l->bounds.left);
    EXPECT_EQ(ink->bounds.bottom, l->bounds.bottom);
    EXPECT_EQ(ink->ink_height()->DataType(), RIP::tile_data_float);
    for (int y = 0; y < 100; ++y) {
        uint32_t a[260], b[260];
        for (auto [from, to] : {std::pair{l->image(), ink->image()}, {l->ink_height(), ink->ink_height()},
                                {l->ink_colour(), ink->ink_colour()}}) {
            ASSERT_TRUE(tile_store::get_row(from, y, 0, 260, a));
            ASSERT_TRUE(tile_store::get_row(to, y, 0, 260, b));
            ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << "row " << y;
        }
    }
    // Drawing lit ink gave the canvas its lighting; the document carries it.
    ASSERT_NE(c->impasto, nullptr);
    ASSERT_NE(back.document->impasto, nullptr) << "the lighting reopened";
    EXPECT_TRUE(save(back.document) == bytes) << "saved again, the same bytes";
    // Drawn again after reopening: the same image.
    ASSERT_TRUE(ink->m2d_draw_R(nullptr));
    EXPECT_EQ(Plane(ink->image(), 100, 260), Plane(l->image(), 100, 260));
    DisposeMembers(&back.document->children);
    dispose_picture(back.document);
    Picture::canvas::SetCanvasMainBuffer(c);
}

// A copy (Duplicate Layer, copying and pasting) is a liquid-ink layer with
// the same ink and the same settings.
TEST_F(LiquidInkLayerTest, CopiesKeepTheInkAndTheSettings) {
    liquid_ink_layer* l = InkLayer(240, 240);
    ASSERT_NE(l, nullptr);
    l->threshold = 0.125f;
    l->amount = 3.0f;
    l->lighting.specular_4096 = 77;
    Heights(l, 4, 4, {2.0f, 2.0f});
    Colours(l, 4, 4, 2, 0x00445566u);
    Picture::cruiser* copy = Registered<Picture::ILayersModel>::get().duplicate_cruiser(l, nullptr);
    liquid_ink_layer* ink = as_liquid_ink_layer(copy);
    ASSERT_NE(ink, nullptr);
    EXPECT_EQ(ink->threshold, 0.125f);
    EXPECT_EQ(ink->amount, 3.0f);
    EXPECT_EQ(ink->lighting.specular_4096, 77);
    uint32_t h[2] = {}, colour = 0;
    ASSERT_TRUE(tile_store::get_row(ink->ink_height(), 4 - (ink->v - l->v), 4 - (ink->h - l->h), 2, h));
    ASSERT_TRUE(tile_store::get_row(ink->ink_colour(), 4 - (ink->v - l->v), 5 - (ink->h - l->h), 1, &colour));
    EXPECT_EQ(std::bit_cast<float>(h[1]), 2.0f);
    EXPECT_EQ(colour & 0x00FFFFFFu, 0x00445566u);
    dispose_cruiser(copy);
}

TEST_F(LiquidInkLayerTest, EveryLiquidInkLayerIsRedrawnInsideGroupsToo) {
    Picture::canvas* c = Document(240, 240);
    liquid_ink_layer* top = liquid_ink_layer::Create(c, nullptr);
    liquid_ink_layer* inner = liquid_ink_layer::Create(c, nullptr);
    ASSERT_TRUE(top && inner);
    auto* group = new Picture::cruiser_group();
    group->kind = Picture::kCruiserGroup;
    append_cruiser(&c->children, top);
    append_cruiser(&c->children, group);
    append_cruiser(&group->children, inner);
    for (liquid_ink_layer* l : {top, inner}) {
        Heights(l, 5, 5, {1.0f, 1.0f});
        Heights(l, 6, 5, {1.0f, 1.0f});
    }
    liquid_ink_layer::recompute_all_liquid_ink_layers();
    EXPECT_EQ(Alpha(top, 5, 5), 0);
    EXPECT_EQ(Alpha(inner, 5, 5), 0);
    DisposeMembers(&group->children);
}

} // namespace
