// The composites other than the whole row: below a layer (checked against the
// plain rows of the layers under it, on a lit and an unlit document), down a
// column and over a rectangle (against the rows), one layer alone, the depth
// composite with its lighting weights, and the effect preview; and the
// brush's row below its layer, which reads the composite below it.
#include <gtest/gtest.h>

#include <cmath>

#include "brush/engine/brush_host.h"
#include "brush/engine/engine_context.h"
#include "composite_fixture.h"
#include "layers/surface_light.h"
#include "picture/document_windows_neighbour.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using namespace Zantiq::Orvella::Layers;
using namespace composite_fixture;

// A display whose current channel can be a layer mask, and whose one masked
// layer is hidden left of canvas column 8 and shown from it.
class MaskEditDisplay : public LitDisplay {
public:
    bool layer_mask_is_current(canvas*, cruiser*) override { return mask_edit; }
    bool layer_mask_in_use(cruiser* item) override { return item != nullptr && item == masked; }
    bool layer_mask_row(cruiser* item, int, int left, int count, uint8_t* out, picture*) override {
        if (item != masked) return false;
        for (int i = 0; i < count; ++i) out[i] = left + i < 8 ? 0 : 255;
        return true;
    }
    bool mask_edit = false;
    cruiser* masked = nullptr;
};

class WindowColour : public IDocumentWindows {
public:
    uint32_t window_background_color() override { return 0x00606060u; }
};

class CompositeVariantsTest : public RowCompositeTest {
protected:
    void SetUp() override {
        RowCompositeTest::SetUp();
        Registered<ICanvasDisplay>::set(&editing);
        Registered<IDocumentWindows>::set(&windows);
    }
    void TearDown() override {
        Registered<IDocumentWindows>::set(nullptr);
        RowCompositeTest::TearDown();
    }

    // Heights on a picture's depth plane: a dome for the canvas, or ridges
    // for a layer (standing on the flat level its plane is filled with).
    void Heights(picture* p, bool dome) {
        const uint32_t base = dome ? 0u : kDepthFlat;
        ASSERT_TRUE(picture_database::new_database(p->depth_db, p, p->width, p->height, base, RIP::tile_data_pixels,
                                                   true, 0, 0));
        std::vector<uint32_t> row(size_t(p->width));
        for (int y = 0; y < p->height; ++y) {
            for (int x = 0; x < p->width; ++x) {
                const double d = std::hypot(x - 14.0, y - 12.0);
                row[size_t(x)] = dome ? (d < 10 ? uint32_t(std::sqrt(100 - d * d) * 40) : 0)
                                      : base + uint32_t(((x + 2 * y) % 7) * 80);
            }
            ASSERT_TRUE(tile_store::put_row(p->depth_db.get(), y, 0, p->width, row.data()));
        }
    }

    // Seven layers of a 32 x 32 document, bottom up: two on the canvas, two
    // in a group, one hidden, two on top; two of them with heights.
    void SevenLayers(canvas* c) {
        stack.clear();
        stack.push_back(Painted(c, Rect{2, 1, 28, 30}, 0xFFFF, 8, 1));
        stack.push_back(Painted(c, Rect{-4, 12, 20, 40}, 0x9000, 11, 2));
        group = Group(c, true);
        stack.push_back(Painted(group, Rect{6, 0, 32, 18}, 0xC000, 12, 3));
        stack.push_back(Painted(group, Rect{10, 8, 26, 26}, 0x7000, 13, 4));
        stack.push_back(Painted(c, Rect{0, 0, 32, 32}, 0xFFFF, 8, 5));
        stack.back()->flags |= kCruiserHidden;
        stack.push_back(Painted(c, Rect{14, 4, 31, 22}, 0xFFFF, 0, 6));
        stack.push_back(Painted(c, Rect{3, 20, 12, 32}, 0xB000, 11, 7));
        for (size_t k : {size_t(1), size_t(3)}) {
            stack[k]->depth_method = short(k == 1 ? 2 : kDepthWithPaint);
            Heights(stack[k], false);
        }
    }

    void Lit(canvas* c) {
        Heights(c, true);
        c->impasto_enabled = true;
        editing.lighting.amount = 60;
    }

    std::vector<uint32_t> BelowRows(canvas* c, cruiser* stop) {
        std::vector<uint32_t> out(size_t(c->height) * c->width);
        model->composite_start();
        for (int y = 0; y < c->height; ++y)
            EXPECT_TRUE(model->rows().pb_get_composited_below_floater(c, stop, y, 0, c->width,
                                                                      out.data() + size_t(y) * c->width));
        return out;
    }

    MaskEditDisplay editing;
    WindowColour windows;
    std::vector<layer*> stack;
    cruiser_group* group = nullptr;
};

// The reference: below layer k the rows are the plain rows of the document
// whose layers from k up are hidden; lit and unlit, for every layer of the
// stack (inside the group too), for a layer not in the document, and with
// rows of the forms read in turn (the cached heights of one never serve
// another).
TEST_F(CompositeVariantsTest, BelowALayerIsThePlainCompositeOfTheLayersUnderIt) {
    for (bool lit : {false, true}) {
        canvas* c = GradedDocument(32, 32);
        SevenLayers(c);
        if (lit) Lit(c);
        const auto whole = Rows(c);
        for (size_t k = 0; k < stack.size(); ++k) {
            const auto below = BelowRows(c, stack[k]);
            std::vector<uint32_t> flags;
            for (size_t j = k; j < stack.size(); ++j) {
                flags.push_back(stack[j]->flags);
                stack[j]->flags |= kCruiserHidden;
            }
            const auto reference = Rows(c);
            for (size_t j = k; j < stack.size(); ++j) stack[j]->flags = flags[j - k];
            EXPECT_EQ(below, reference) << "below layer " << k << (lit ? " lit" : "");
        }
        layer* stranger = make_picture_scrap(4, 4, 0xFF000000u, false);
        EXPECT_EQ(BelowRows(c, stranger), whole);
        dispose_cruiser(stranger);
        // Alternating rows of the whole and the below forms.
        const auto belowGroup = BelowRows(c, stack[2]);
        std::vector<uint32_t> span(32);
        model->composite_start();
        for (int y = 0; y < 32; ++y) {
            cruiser* stop = y % 2 ? stack[2] : nullptr;
            ASSERT_TRUE(model->rows().pb_get_composited_below_floater(c, stop, y, 0, 32, span.data()));
            EXPECT_TRUE(std::equal(span.begin(), span.end(), (stop ? belowGroup : whole).begin() + y * 32)) << y;
        }
        for (int y = 0; y < 32; ++y) {
            ASSERT_TRUE(y % 2 ? model->pb_get_composited(c, y, 0, 32, span.data())
                              : model->rows().pb_get_composited_below_floater(c, nullptr, y, 0, 32, span.data()));
            EXPECT_TRUE(std::equal(span.begin(), span.end(), whole.begin() + y * 32)) << y;
        }
    }
}

TEST_F(CompositeVariantsTest, BelowALayerTheCanvasShowsHiddenOrNotAndLayerMasksDoNot) {
    canvas* c = GradedDocument(16, 16);
    layer* l = Painted(c, Rect{0, 0, 16, 16}, 0xFFFF, 8, 1);
    std::vector<uint32_t> canvasRow(16), below(16);
    ASSERT_TRUE(tile_store::get_row(c->pixel_db.get(), 5, 0, 16, canvasRow.data()));
    c->flags |= kCruiserHidden;
    ASSERT_TRUE(model->rows().pb_get_composited_below_floater(c, l, 5, 0, 16, below.data()));
    EXPECT_EQ(below, canvasRow);
    // A layer inside a hidden group still ends the walk there.
    c->flags &= ~kCruiserHidden;
    cruiser_group* hidden = Group(c, false);
    hidden->flags |= kCruiserHidden;
    layer* inside = Painted(hidden, Rect{0, 0, 16, 16}, 0xFFFF, 8, 2);
    Painted(c, Rect{0, 0, 16, 16}, 0xFFFF, 8, 3);
    ASSERT_TRUE(model->rows().pb_get_composited_below_floater(c, inside, 5, 0, 16, below.data()));
    std::vector<uint32_t> reference(16);
    hidden->flags &= ~kCruiserHidden;
    ASSERT_TRUE(model->rows().pb_get_composited_below_floater(c, inside, 5, 0, 16, reference.data()));
    EXPECT_EQ(below, reference);
    EXPECT_NE(below, canvasRow) << "the layer under the group shows";
    (void)l;
}

TEST_F(CompositeVariantsTest, BelowALayerSpansPastTheCanvasReadItsFill) {
    canvas* c = GradedDocument(8, 8);
    layer* top = Painted(c, Rect{0, 0, 8, 8}, 0xFFFF, 8, 1);
    std::vector<uint32_t> row(12), inside(8);
    ASSERT_TRUE(model->rows().pb_get_composited_below_floater(c, top, 3, -2, 12, row.data()));
    ASSERT_TRUE(model->rows().pb_get_composited_below_floater(c, top, 3, 0, 8, inside.data()));
    EXPECT_TRUE(std::equal(inside.begin(), inside.end(), row.begin() + 2));
    EXPECT_EQ(row[0], 0x00FFFFFFu);
    EXPECT_EQ(row[11], 0x00FFFFFFu);
    ASSERT_TRUE(model->rows().pb_get_composited_below_floater(c, top, -1, 0, 4, row.data()));
    EXPECT_EQ(row[0], 0x00FFFFFFu);
    EXPECT_FALSE(model->rows().pb_get_composited_below_floater(c, top, 0, 0, kMaxSpan + 1, row.data()));
}

// Columns equal the columns of the rows, lit or not, whole and below a layer,
// from the first row and from inside, at the first column and inside.
TEST_F(CompositeVariantsTest, ColumnsAreTheColumnsOfTheRows) {
    for (bool lit : {false, true}) {
        canvas* c = GradedDocument(32, 32);
        SevenLayers(c);
        if (lit) Lit(c);
        for (cruiser* stop : {static_cast<cruiser*>(nullptr), static_cast<cruiser*>(stack[3])}) {
            const auto rows = stop ? BelowRows(c, stop) : Rows(c);
            const struct {
                int first, column, length;
            } cases[] = {{0, 0, 32}, {0, 17, 32}, {5, 1, 10}, {20, 31, 12}};
            for (const auto& k : cases) {
                std::vector<uint32_t> column(size_t(k.length));
                if (stop)
                    ASSERT_TRUE(model->rows().pb_get_column_composited_below_floater(c, stop, k.first, k.column,
                                                                                     k.length, column.data()));
                else
                    ASSERT_TRUE(model->rows().pb_get_column_composited(c, k.first, k.column, k.length,
                                                                       column.data(), false));
                for (int i = 0; i < k.length; ++i)
                    EXPECT_EQ(column[size_t(i)], rows[size_t(k.first + i) * 32 + k.column])
                        << (lit ? "lit " : "") << (stop ? "below " : "") << "column " << k.column
                        << " row " << k.first + i;
            }
        }
        std::vector<uint32_t> column(8);
        EXPECT_FALSE(model->rows().pb_get_column_composited(c, 28, 3, 8, column.data(), false));
    }
}

// The rectangle composite is the rows' rectangle, lit, with a hidden canvas
// still read; a rectangle off the canvas or larger than the bitmap is refused.
TEST_F(CompositeVariantsTest, TheRectangleCompositeIsTheRowsRectangle) {
    canvas* c = GradedDocument(32, 32);
    SevenLayers(c);
    Lit(c);
    const auto rows = Rows(c);
    const Rect r{4, 6, 20, 30};
    std::vector<uint32_t> bitmap(16 * 24, 0);
    c->flags |= kCruiserHidden;
    ASSERT_TRUE(model->rows().pb_get_composited_bitmap(c, bitmap.data(), 16, 24, r));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(bitmap[size_t(y) * 24 + x], rows[size_t(y + 4) * 32 + x + 6]) << x << "," << y;
    EXPECT_FALSE(model->rows().pb_get_composited_bitmap(c, bitmap.data(), 16, 24, Rect{20, 6, 36, 30}));
    EXPECT_FALSE(model->rows().pb_get_composited_bitmap(c, bitmap.data(), 15, 24, r));
    EXPECT_FALSE(model->rows().pb_get_composited_bitmap(c, bitmap.data(), 16, 27, r));
}

// A layer mask hides its layer in the rectangle composite (as in the rows)
// but not below a layer above it.
TEST_F(CompositeVariantsTest, ALayerMaskShowsInTheRectangleButNotBelowALayer) {
    canvas* c = GradedDocument(16, 16);
    layer* l = Painted(c, Rect{0, 0, 16, 16}, 0xFFFF, 8, 1);
    FillRect(l, Rect{0, 0, 16, 16}, 0x00204080u);
    layer* top = Painted(c, Rect{0, 0, 16, 16}, 0xFFFF, 8, 2);
    top->flags |= kCruiserHidden;
    editing.masked = l;
    const auto rows = Rows(c);
    std::vector<uint32_t> bitmap(16 * 16), canvasRow(16), below(16);
    ASSERT_TRUE(model->rows().pb_get_composited_bitmap(c, bitmap.data(), 16, 16, Rect{0, 0, 16, 16}));
    EXPECT_EQ(bitmap, rows);
    ASSERT_TRUE(tile_store::get_row(c->pixel_db.get(), 9, 0, 16, canvasRow.data()));
    ASSERT_TRUE(model->rows().pb_get_composited_below_floater(c, top, 9, 0, 16, below.data()));
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(bitmap[size_t(9 * 16 + x)], x < 8 ? canvasRow[size_t(x)] : 0x00204080u) << x;
        EXPECT_EQ(below[size_t(x)], 0x00204080u) << x;
    }
    editing.masked = nullptr;
}

// One layer alone: its own pixels (its planes' fill outside them) unlit;
// lit by its own heights only when its depth method is not 0; the canvas
// alone lit is the lit rows of a document without layers.
TEST_F(CompositeVariantsTest, OneLayerAloneIsItsPixelsLitByItsOwnHeights) {
    canvas* c = GradedDocument(32, 32);
    SevenLayers(c);
    layer* l = stack[1];
    std::vector<uint32_t> rendered(40), own(40);
    ASSERT_TRUE(model->rows().pb_get_layer_rendered(c, l, 5, -4, 40, rendered.data()));
    ASSERT_TRUE(tile_store::get_row_extended(l->pixel_db.get(), 5, -4, 40, own.data()));
    EXPECT_EQ(rendered, own);
    Lit(c);
    ASSERT_TRUE(model->rows().pb_get_layer_rendered(c, l, 5, -4, 40, rendered.data()));
    int changed = 0;
    for (size_t i = 0; i < own.size(); ++i) changed += (rendered[i] & 0xFFFFFF) != (own[i] & 0xFFFFFF);
    EXPECT_GT(changed, 5);
    l->depth_method = 0;
    ASSERT_TRUE(model->rows().pb_get_layer_rendered(c, l, 5, -4, 40, rendered.data()));
    EXPECT_EQ(rendered, own);
    // The canvas alone.
    canvas* bare = GradedDocument(32, 32);
    Heights(bare, true);
    bare->impasto_enabled = true;
    const auto rows = Rows(bare);
    std::vector<uint32_t> row(32);
    for (int y : {0, 7, 12, 31}) {
        ASSERT_TRUE(model->rows().pb_get_layer_rendered(bare, bare, y, 0, 32, row.data()));
        EXPECT_TRUE(std::equal(row.begin(), row.end(), rows.begin() + y * 32)) << y;
        ASSERT_TRUE(model->rows().pb_get_layer_rendered(bare, bare, y, 9, 11, row.data()));
        EXPECT_TRUE(std::equal(row.begin(), row.begin() + 11, rows.begin() + y * 32 + 9)) << y;
    }
}

// Depth words: heights as the depth row gives them, and the lighting weight:
// 255 on the bare surface, a layer without heights lowers it to its
// transparency, one with heights raises it to its opacity (not with method
// 0), and layers from the stop layer up change nothing.
TEST_F(CompositeVariantsTest, DepthCompositeCarriesTheLightingWeights) {
    canvas* c = Document(1, 6);
    std::vector<uint32_t> out(6);
    ASSERT_TRUE(model->rows().pb_get_depth_composited(c, nullptr, 0, 0, 6, out.data()));
    for (uint32_t w : out) EXPECT_EQ(w, 0xFF080000u);
    // A one-row layer over columns [left, right) of one pixel value, with
    // heights when `height` is not 0.
    auto single = [&](int left, int right, uint32_t pixel, short method, uint32_t height) {
        layer* l = make_picture_scrap(1, int16_t(right - left), pixel, false);
        l->kind = kCruiserImage;
        l->opacity = 0xFFFF;
        l->h = int16_t(left);
        l->bounds = Rect{0, int16_t(left), 1, int16_t(right)};
        l->depth_method = method;
        if (height != 0) {
            EXPECT_TRUE(
                picture_database::new_database(l->depth_db, l, l->width, 1, kDepthFlat, RIP::tile_data_pixels, true, 0, 0));
            std::vector<uint32_t> h(size_t(right - left), kDepthFlat + height);
            EXPECT_TRUE(tile_store::put_row(l->depth_db.get(), 0, 0, right - left, h.data()));
        }
        append_cruiser(&c->children, l);
        return l;
    };
    single(0, 3, 0x00112233u, 0, 0);                        // no heights, opaque
    ASSERT_TRUE(model->rows().pb_get_depth_composited(c, nullptr, 0, 0, 6, out.data()));
    EXPECT_EQ(out[0], 0x00080000u);
    EXPECT_EQ(out[3], 0xFF080000u);
    layer* second = single(1, 5, 0x40445566u, 2, 0x200);    // heights, method 2, 0x40 transparent
    single(4, 6, 0x80000000u, 0, 0x10);                     // heights, method 0: the min rule
    ASSERT_TRUE(model->rows().pb_get_depth_composited(c, nullptr, 0, 0, 6, out.data()));
    const uint32_t expected[6] = {0x00080000u, 0xBF080200u, 0xBF080200u, 0xFF080200u,
                                  0x80080210u, 0x80080010u};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[size_t(i)], expected[i]) << i;
    // Below the second layer only the first counts.
    ASSERT_TRUE(model->rows().pb_get_depth_composited(c, second, 0, 0, 6, out.data()));
    const uint32_t under[6] = {0x00080000u, 0x00080000u, 0x00080000u, 0xFF080000u, 0xFF080000u, 0xFF080000u};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[size_t(i)], under[i]) << i;
    EXPECT_FALSE(model->rows().pb_get_depth_composited(c, nullptr, 0, 2, 6, out.data()));
}

// The effect preview: the previewed layer's preview words in its place, the
// background outside the canvas, the layer's own transparency kept unless
// its layer mask is being edited, and its whole planes with `whole_layer`.
TEST_F(CompositeVariantsTest, ThePreviewShowsThePreviewedLayerFromTheBuffer) {
    canvas* c = GradedDocument(32, 32);
    SevenLayers(c);
    layer* l = stack[1];
    const Rect r{-4, -6, 20, 26};  // 24 rows of 32, past the top and left edges
    const int rows = 24, width = 32;
    // A preview of the layer's own pixels gives the plain composite.
    std::vector<uint32_t> preview(size_t(rows) * width), bitmap(preview.size());
    auto fill_preview = [&](uint32_t colour_xor, uint32_t mask) {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x) {
                uint32_t w = 0xFF000000u;
                const int cy = y + r.top, cx = x + r.left;
                if (cy >= l->v && cy < l->v + l->height && cx >= l->h && cx < l->h + l->width)
                    w = PixelAt(l, cx, cy);
                preview[size_t(y) * width + x] = ((w ^ colour_xor) & 0x00FFFFFFu) | (mask == 1 ? 0 : w & 0xFF000000u);
            }
    };
    fill_preview(0, 0);
    const auto rowsOf = Rows(c);
    ASSERT_TRUE(model->rows().pb_get_composited_bitmap_preview(c, bitmap.data(), rows, width, r, preview.data(),
                                                              false, l));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            const int cy = y + r.top, cx = x + r.left;
            const uint32_t want = cy < 0 || cx < 0 ? 0x00606060u : rowsOf[size_t(cy) * 32 + cx];
            ASSERT_EQ(bitmap[size_t(y) * width + x], want) << cx << "," << cy;
        }
    std::vector<uint32_t> whole(bitmap.size());
    ASSERT_TRUE(model->rows().pb_get_composited_bitmap_preview(c, whole.data(), rows, width, r, preview.data(),
                                                              true, l));
    EXPECT_EQ(whole, bitmap);
    // Lit, the preview shows the lit rows, with the canvas's heights even
    // while the canvas is hidden.
    Lit(c);
    const auto litRows = Rows(c);
    c->flags |= kCruiserHidden;
    ASSERT_TRUE(model->rows().pb_get_composited_bitmap_preview(c, whole.data(), rows, width, r, preview.data(),
                                                              false, l));
    c->flags &= ~kCruiserHidden;
    for (int y = -r.top; y < rows; ++y)
        for (int x = -r.left; x < width; ++x)
            ASSERT_EQ(whole[size_t(y) * width + x], litRows[size_t(y + r.top) * 32 + x + r.left]) << x << "," << y;
    c->impasto_enabled = false;
    // A preview that changes colours and drops the transparency: the layer
    // keeps its transparency; while its mask is edited it shows as it is.
    fill_preview(0x00FFFFFFu, 1);
    std::vector<uint32_t> changed(bitmap.size());
    ASSERT_TRUE(model->rows().pb_get_composited_bitmap_preview(c, changed.data(), rows, width, r, preview.data(),
                                                              false, l));
    int differs = 0;
    for (size_t i = 0; i < changed.size(); ++i) differs += changed[i] != bitmap[i];
    EXPECT_GT(differs, 50);
    editing.mask_edit = true;
    ASSERT_TRUE(model->rows().pb_get_composited_bitmap_preview(c, changed.data(), rows, width, r, preview.data(),
                                                              false, l));
    // Where only the layer and the hidden layer cover the canvas, the preview shows as it is.
    const int cx = 25, cy = 1;  // inside l's bounds, above the others but the hidden one
    EXPECT_EQ(changed[size_t(cy - r.top) * width + (cx - r.left)], preview[size_t(cy - r.top) * width + (cx - r.left)]);
    editing.mask_edit = false;
    // Wholly outside: the background only.
    ASSERT_TRUE(model->rows().pb_get_composited_bitmap_preview(c, changed.data(), rows, width,
                                                              Rect{40, 0, 64, 32}, preview.data(), false, l));
    for (uint32_t w : changed) ASSERT_EQ(w, 0x00606060u);
    EXPECT_FALSE(model->rows().pb_get_composited_bitmap_preview(c, changed.data(), rows - 1, width, r,
                                                               preview.data(), false, l));
}

// The brush's row below its layer is the layers model's composite below it.
TEST_F(CompositeVariantsTest, TheBrushReadsTheCompositeBelowItsLayer) {
    canvas* c = GradedDocument(32, 32);
    SevenLayers(c);
    Lit(c);
    const auto below = BelowRows(c, stack[4]);
    canvas* before = main_drawing_buffer;
    main_drawing_buffer = c;
    std::vector<uint32_t> row(32);
    for (int y : {0, 9, 31}) {
        ASSERT_TRUE(Brush::BrushHost::get().composite_row_below(stack[4], y, 0, 32, row.data()));
        EXPECT_TRUE(std::equal(row.begin(), row.end(), below.begin() + y * 32)) << y;
    }
    main_drawing_buffer = before;
}

} // namespace
