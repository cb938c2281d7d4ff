// Rectangle fills: uniform, through the selection (inside and outside) and
// into the transparency or selection byte; opacity, the layer blend, preview,
// undo, and fills that cannot start leaving no undo entry.
#include "selection/rect_fills.h"

#include "selection_fixture.h"

#include "picture/picture_create.h"
#include "picture/undo.h"
#include "selection/rect_selection.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace rect_fills_test {

using namespace Zantiq::Orvella::Selection;
using namespace selection_test;

// Refuses at start, before a pixel is laid. get hands out zeros so that a caller going on
// regardless would read defined values.
class NoStart : public FillSource {
public:
    bool start(const Rect&) override { return false; }
    void get(int, int, int count, uint32_t* out) override { std::fill(out, out + count, 0u); }
};

class Rows : public FillPreview {
public:
    void preview_write_next_scan(const uint32_t* row, int count) override { shown.insert(shown.end(), row, row + count); }
    std::vector<uint32_t> shown;
};

class RectFills : public SelectionTest {
protected:
    // get_row takes the row before the column, the reverse of this helper's x, y. v starts at 0 so
    // that a failed read still returns a defined value.
    static uint32_t At(Picture::picture* p, int x, int y) {
        uint32_t v = 0;
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, x, 1, &v));
        return v;
    }
    // A 10 x 8 canvas of black with the selection byte `mask`.
    Picture::canvas* Black(uint32_t mask = 255) {
        Picture::canvas* c = Document(8, 10);
        // The mask sits in the top byte over black. There 255 means unselected and 0 fully
        // selected, so the default canvas has nothing selected.
        std::vector<unsigned int> row(10, mask << 24);
        for (int y = 0; y < 8; ++y) EXPECT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, 10, row.data()));
        return c;
    }
};

// Opacity becomes a 16-bit fraction with 65535 as full. A half is 32767.5 on that scale and must
// come out as 32768; a negative opacity must clamp to 0, not wrap round.
TEST_F(RectFills, OpacityAndLayerBlend) {
    EXPECT_EQ(fill_opacity_fraction(1.0), 65535);
    EXPECT_EQ(fill_opacity_fraction(0.5), 32768);
    EXPECT_EQ(fill_opacity_fraction(0.0), 0);
    EXPECT_EQ(fill_opacity_fraction(-3.0), 0);
    struct Case {
        uint32_t old, source;
        unsigned j;
        uint32_t result;
    };
    // The same weight of 128 acts differently by what lies beneath. Over opaque black the red
    // becomes 0x80 and the pixel stays opaque. A clear pixel has no colour to mix in, so the red
    // stays 0xFF and only the transparency falls, 255 - 128 = 127 = 0x7F.
    const Case cases[] = {
        {0xFF000000u, 0x00FF0000u, 255, 0x00FF0000u}, // full: the source, opaque
        {0x7F123456u, 0x00FF0000u, 0, 0x7F123456u},   // none: unchanged
        {0x00000000u, 0x00FF0000u, 128, 0x00800000u}, // opaque: halfway
        {0xFF000000u, 0x00FF0000u, 128, 0x7FFF0000u}, // clear: red, half transparent
    };
    for (const Case& c : cases) EXPECT_EQ(layer_blend(c.old, c.source, c.j), c.result) << std::hex << c.old << " " << c.j;
}

TEST_F(RectFills, UniformFillOnTheCanvasWithOpacityAndUndo) {
    Picture::canvas* c = Black();
    const std::vector<unsigned int> before = Pixels(c);
    ColourSource red(0x00FF0000u);
    RectFill fill{c, c, &red};
    // Rect lists top, left, bottom, right, the last two exclusive. Clipped to the canvas, this one
    // covers rows 0 and 1 and columns 0 to 2, so (2, 1) is its last pixel and (3, 1) and (2, 2)
    // lie just beyond.
    ASSERT_TRUE(fillselection(fill, Rect{-5, -5, 2, 3}));
    EXPECT_EQ(At(c, 2, 1), 0xFFFF0000u); // the selection byte stays
    EXPECT_EQ(At(c, 3, 1), 0xFF000000u);
    EXPECT_EQ(At(c, 2, 2), 0xFF000000u);
    ASSERT_NE(newest_undo_entry(c), nullptr);
    Picture::undo(false);
    EXPECT_EQ(Pixels(c), before);
    fill.opacity = 0.5;
    ASSERT_TRUE(fillselection(fill, Rect{0, 0, 1, 1}));
    EXPECT_EQ(At(c, 0, 0), 0xFF000000u | Utility::mix_colors(0, 0x00FF0000u, 32768));
    // A rectangle off the picture: true, nothing painted.
    EXPECT_TRUE(fillselection(fill, Rect{50, 50, 60, 60}));
}

TEST_F(RectFills, ThroughTheSelectionInsideAndOutside) {
    for (bool outside : {false, true}) {
        Picture::canvas* c = Black();
        ASSERT_TRUE(make_rect_selection(c, Rect{2, 3, 5, 7}, kNew, false));
        ColourSource white(0x00FFFFFFu);
        RectFill fill{c, c, &white};
        ASSERT_TRUE(fillfrisket(fill, Rect{0, 0, 8, 10}, outside));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool selected = x >= 3 && x < 7 && y >= 2 && y < 5;
                // The comparison holds for selected pixels on the inside pass and for unselected
                // ones on the outside pass.
                EXPECT_EQ(At(c, x, y) & 0x00FFFFFFu, selected != outside ? 0x00FFFFFFu : 0u)
                    << outside << " " << x << "," << y;
                EXPECT_EQ(At(c, x, y) >> 24, selected ? 0u : 255u);
            }
    }
}

TEST_F(RectFills, MaskFillTakesTheLuminanceAndPreviewWritesNothing) {
    Picture::canvas* c = Black(0);
    ColourSource red(0x00FF0000u);
    RectFill fill{c, c, &red};
    ASSERT_TRUE(fillmask(fill, Rect{0, 0, 2, 2}, false));
    EXPECT_EQ(At(c, 1, 1), 77u << 24);
    EXPECT_EQ(At(c, 2, 2), 0u);
    // Preview: grey rows shown, the picture and undo untouched.
    Picture::canvas* d = Black(0);
    const std::vector<unsigned int> before = Pixels(d);
    Rows rows;
    RectFill preview{d, d, &red, 1.0, &rows};
    ASSERT_TRUE(fillmask(preview, Rect{0, 0, 2, 3}, false));
    // Two rows of three columns give six pixels. The luminance 77 is repeated in the three colour
    // bytes, 0x4D4D4D, where the real fill puts it into the top byte.
    EXPECT_EQ(rows.shown, std::vector<uint32_t>(6, 77u * 0x010101u));
    EXPECT_EQ(Pixels(d), before);
    EXPECT_EQ(newest_undo_entry(d), nullptr);
    EXPECT_TRUE(fillmask(fill, Rect{20, 20, 30, 30}, false)); // empty: true
}

TEST_F(RectFills, AFillThatCannotStartLeavesNoUndoEntry) {
    Picture::canvas* c = Black();
    ASSERT_TRUE(make_rect_selection(c, Rect{1, 1, 4, 4}, kNew, false));
    const std::vector<unsigned int> before = Pixels(c);
    // Making the selection leaves no undo entry, so a null at the end speaks for the fills alone.
    ASSERT_EQ(newest_undo_entry(c), nullptr);
    NoStart failing;
    RectFill fill{c, c, &failing};
    EXPECT_FALSE(fillselection(fill, Rect{0, 0, 8, 10}));
    EXPECT_FALSE(fillfrisket(fill, Rect{0, 0, 8, 10}, false));
    EXPECT_FALSE(fillfrisket(fill, Rect{0, 0, 8, 10}, true));
    EXPECT_FALSE(fillmask(fill, Rect{0, 0, 8, 10}, true));
    EXPECT_EQ(Pixels(c), before);
    EXPECT_EQ(newest_undo_entry(c), nullptr);
}

TEST_F(RectFills, LayerFillBecomesOpaqueUnlessTransparencyIsPreserved) {
    Picture::canvas* c = Black();
    // The layer starts as clear black. On a layer the top byte is transparency, 255 for clear,
    // while on a canvas it is the selection.
    Picture::layer* l = Picture::make_picture_scrap(c->height, c->width, 0xFF000000u, false);
    ASSERT_NE(l, nullptr);
    l->bounds = Rect{0, 0, c->height, c->width};
    ColourSource green(0x0000FF00u);
    RectFill fill{c, l, &green};
    ASSERT_TRUE(fillselection(fill, Rect{1, 1, 3, 3}));
    EXPECT_EQ(At(l, 1, 1), 0x0000FF00u);
    EXPECT_EQ(At(l, 0, 0), 0xFF000000u);
    fill.preserve_transparency = true;
    ASSERT_TRUE(fillselection(fill, Rect{5, 5, 6, 6}));
    EXPECT_EQ(At(l, 5, 5), 0xFF00FF00u); // the transparency stays
    dispose_picture_scrap(l);
}

// A source whose colour changes along the row.
class Ramp : public FillSource {
public:
    void get(int x, int y, int count, uint32_t* out) override {
        // The colour depends on the absolute column, so a fill that passed the wrong x, or started
        // again at each run, would lay other values. At x = 10, y = 2 the value is 72.
        for (int i = 0; i < count; ++i) out[i] = uint32_t((x + i) * 7 + y) & 0x00FFFFFFu;
    }
};

// A layer wider than a tile through a selection with unselected, fully and
// partly selected runs, over clear, opaque and partly clear pixels: each pixel
// as the layer blend (or, keeping the transparency, the colour mixes) lays
// the source by the selection byte and the opacity, inside or outside.
TEST_F(RectFills, ThroughTheSelectionOnALayerEveryPixelByTheRule) {
    constexpr int kWidth = 600, kHeight = 5;
    Picture::canvas* c = Document(kHeight, kWidth);
    // Runs of 37 columns, moved on one step per row, cycle through unselected, fully selected and
    // two runs of varied bytes. On row 0, column 0 gives 255, column 37 gives 0 and column 74
    // gives 962 & 0xFF = 194.
    const auto selection = [](int x, int y) -> uint32_t {
        const int k = (x / 37 + y) % 4;
        return k == 0 ? 255u : k == 1 ? 0u : uint32_t((x * 13 + y * 5) & 0xFF);
    };
    // The unsigned product wraps and scatters the colours; shifting the sum right by 8 leaves 24
    // bits, clear of the top byte. That byte changes in runs of 11 columns, which drift against
    // the selection's runs of 37 and so bring different pairs together.
    const auto original = [](int x, int y) -> uint32_t {
        const uint32_t tops[] = {0xFFu, 0u, uint32_t((x * 3 + y) & 0xFF)};
        return tops[(x / 11 + y) % 3] << 24 | uint32_t(x * 2654435761u + y) >> 8;
    };
    std::vector<unsigned int> row(kWidth);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) row[size_t(x)] = 0x00808080u | selection(x, y) << 24;
        ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, kWidth, row.data()));
    }
    ColourSource violet(0x008020E0u);
    Ramp ramp;
    for (FillSource* source : {static_cast<FillSource*>(&violet), static_cast<FillSource*>(&ramp)})
        for (double opacity : {1.0, 0.4})
            for (bool outside : {false, true})
                for (bool keep : {false, true}) {
                    Picture::layer* l = Picture::make_picture_scrap(c->height, c->width, 0xFF000000u, false);
                    ASSERT_NE(l, nullptr);
                    l->bounds = Rect{0, 0, c->height, c->width};
                    for (int y = 0; y < kHeight; ++y) {
                        for (int x = 0; x < kWidth; ++x) row[size_t(x)] = original(x, y);
                        ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, kWidth, row.data()));
                    }
                    RectFill fill{c, l, source, opacity};
                    fill.preserve_transparency = keep;
                    ASSERT_TRUE(fillfrisket(fill, Rect{0, 0, kHeight, kWidth}, outside));
                    const uint16_t C = fill_opacity_fraction(opacity);
                    std::vector<uint32_t> laid(kWidth);
                    for (int y = 0; y < kHeight; ++y) {
                        // The source is asked again for the whole row, so its colours must depend
                        // on position alone, not on how the fill split its calls.
                        source->get(0, y, kWidth, laid.data());
                        for (int x = 0; x < kWidth; ++x) {
                            const uint32_t o = original(x, y), s = laid[size_t(x)] & 0x00FFFFFFu;
                            // a is how far the pixel is protected: 255 leaves it alone and 0 lets
                            // the paint through. Outside inverts it, so 194 becomes 61.
                            const unsigned a = outside ? 255u - selection(x, y) : selection(x, y);
                            uint32_t want = o;
                            if (a != 255 && !keep) {
                                // The weight is the unprotected share scaled by the opacity, with
                                // 32768 added to round. At opacity 0.4, C is 26214, and a = 0
                                // gives (26214 x 255 + 32768) >> 16 = 102, two fifths of 255.
                                want = layer_blend(o, s, C == 65535 ? 255u - a : (C * (255u - a) + 32768u) >> 16);
                            } else if (a != 255) {
                                // The last argument of mix_colors is the weight of its second
                                // colour; at opacity 0.4 the old colour weighs 65536 - 26214 =
                                // 39322. Full opacity takes the source as it is, because the
                                // formula would still give the old colour a weight of 1.
                                const uint32_t partly =
                                    C == 65535 ? s
                                               : Utility::mix_colors(s, o, uint16_t(65536u - C));
                                // The second mix goes by the selection byte. 257 stretches a byte
                                // to 16 bits, 255 x 257 = 65535, so the weight of partly falls
                                // from 65535 at a = 0 to 0 at a = 255. The old transparency is put
                                // back on top.
                                want = (o & 0xFF000000u) |
                                       (a == 0 ? partly
                                               : Utility::mix_colors(o, partly,
                                                                     uint16_t(65535u - 257u * a)));
                            }
                            // ASSERT stops at the first wrong pixel; with 48,000 comparisons over
                            // the 16 cases, one broken rule could otherwise flood the log.
                            ASSERT_EQ(At(l, x, y), want) << std::hex << x << "," << y << " opacity " << opacity
                                                         << " outside " << outside << " keep " << keep;
                        }
                    }
                    dispose_picture_scrap(l);
                }
}


// One colour laid fully through the selection of a canvas two tiles high and
// three across whose tiles are partly of one selection byte throughout (the
// canvas's fill: partly selected, or unselected) and partly written (runs of
// unselected, fully and partly selected pixels, and a tile wholly selected),
// onto layers on the canvas's tiles and off them and reaching past the
// canvas: every pixel on the canvas by the layer blend of its selection byte,
// every other as it was.
TEST_F(RectFills, ThroughTheSelectionOnLayersAtTileAndOtherOffsets) {
    constexpr int kCanvasWidth = 3 * RIP::kTileSize, kCanvasHeight = 2 * RIP::kTileSize;
    constexpr int kLayerWidth = 400, kLayerHeight = 300;
    const auto written = [](int x, int y) -> uint32_t {
        if (y >= RIP::kTileSize && x < RIP::kTileSize) return 0u;
        const int k = (x / 29 + y / 3) % 4;
        return k == 0 ? 255u : k == 1 ? 0u : uint32_t((x * 13 + y * 5) & 0xFF);
    };
    const auto isWritten = [](int x, int y) { return y < RIP::kTileSize ? x >= RIP::kTileSize && x < 2 * RIP::kTileSize : x < RIP::kTileSize; };
    const auto original = [](int x, int y) -> uint32_t {
        const uint32_t tops[] = {0xFFu, 0u, uint32_t((x * 3 + y) & 0xFF)};
        return tops[(x / 7 + y) % 3] << 24 | uint32_t(x * 2654435761u + y) >> 8;
    };
    const uint32_t colour = 0x008020E0u;
    ColourSource violet(colour);
    // The layer rows below reuse this buffer, so three tiles must be at least kLayerWidth wide.
    std::vector<unsigned int> row(kCanvasWidth);
    for (uint32_t fillByte : {0x60u, 0xFFu}) {
        Picture::canvas* c = Picture::make_picture(short(kCanvasHeight), short(kCanvasWidth), TKvoStringUTF8(), fillByte << 24 | 0x808080u,
                                 false, false);
        ASSERT_NE(c, nullptr);
        const auto selection = [&](int x, int y) { return isWritten(x, y) ? written(x, y) : fillByte; };
        for (int y = 0; y < kCanvasHeight; ++y)
            for (int x = 0; x < kCanvasWidth; x += RIP::kTileSize)
                if (isWritten(x, y)) {
                    // Only two of the six tiles go through put_row. The others stay as
                    // make_picture filled them, which is the uniform case wanted here.
                    for (int i = 0; i < RIP::kTileSize; ++i) row[size_t(i)] = 0x00808080u | written(x + i, y) << 24;
                    ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, x, RIP::kTileSize, row.data()));
                }
        // h is the column and v the row of the layer's top left corner on the canvas. The first
        // four are whole tiles, two of them with a negative part so that the layer starts off the
        // canvas; 17, 9 is off the tile grid.
        const struct {
            int h, v;
        } places[] = {{0, 0}, {RIP::kTileSize, RIP::kTileSize}, {-RIP::kTileSize, 0}, {2 * RIP::kTileSize, -RIP::kTileSize}, {17, 9}};
        for (const auto& place : places)
            for (bool outside : {false, true}) {
                Picture::layer* l = Picture::make_picture_scrap(kLayerHeight, kLayerWidth, 0xFF000000u, false);
                ASSERT_NE(l, nullptr);
                l->h = short(place.h);
                l->v = short(place.v);
                l->bounds = Rect{short(place.v), short(place.h), short(place.v + kLayerHeight), short(place.h + kLayerWidth)};
                for (int y = 0; y < kLayerHeight; ++y) {
                    for (int x = 0; x < kLayerWidth; ++x) row[size_t(x)] = original(x, y);
                    ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, kLayerWidth, row.data()));
                }
                RectFill fill{c, l, &violet};
                // The rectangle is in the layer's own pixels: it starts at 0, 0 wherever the layer
                // lies.
                ASSERT_TRUE(fillfrisket(fill, Rect{0, 0, kLayerHeight, kLayerWidth}, outside));
                std::vector<uint32_t> got(kLayerWidth);
                for (int y = 0; y < kLayerHeight; ++y) {
                    ASSERT_TRUE(tile_store::get_row(l->pixel_db.get(), y, 0, kLayerWidth, got.data()));
                    for (int x = 0; x < kLayerWidth; ++x) {
                        const int cx = x + place.h, cy = y + place.v;
                        const uint32_t o = original(x, y);
                        uint32_t want = o;
                        // Off the canvas there is no selection byte, and the pixel stays unpainted
                        // on the outside pass too: outside means unselected on the canvas, not
                        // beyond its edges.
                        if (cx >= 0 && cx < kCanvasWidth && cy >= 0 && cy < kCanvasHeight) {
                            const unsigned a = outside ? 255u - selection(cx, cy) : selection(cx, cy);
                            // Where the canvas keeps its fill byte 0x60, which is 96, the weight
                            // is 159 inside and 96 outside.
                            if (a != 255) want = layer_blend(o, colour, 255u - a);
                        }
                        ASSERT_EQ(got[size_t(x)], want) << std::hex << "fill " << fillByte << std::dec << " layer at "
                                                        << place.h << "," << place.v << " outside " << outside
                                                        << " pixel " << x << "," << y;
                    }
                }
                dispose_picture_scrap(l);
            }
        Picture::dispose_picture(c);
    }
}

} // namespace rect_fills_test
