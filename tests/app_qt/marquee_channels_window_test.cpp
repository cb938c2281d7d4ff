// The started program with its window: the marquee outlines exactly the edge
// of the selection mask for rectangle, oval and inverted selections and
// marches as the ticks go by, while the canvas still shows the document; a
// channel joins the channel list, is made current, is read by the brush and
// takes the strokes while it is current.
#include "window_fixture.h"

#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_host.h"
#include "document/overlay.h"
#include "masks/channel_list.h"
#include "masks/channel_sampling.h"
#include "masks/marquee_display.h"
#include "masks/marquee_edges.h"
#include "picture/document_windows_neighbour.h"
#include "picture/tile_store.h"
#include "script/stroke_target.h"
#include "selection/rect_selection.h"
#include "selection/selection_state.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Masks = Zantiq::Orvella::Masks;
namespace Selection = Zantiq::Orvella::Selection;

namespace {

using window_test::WindowTest;

class Program : public WindowTest {
protected:
    // Redraws the window as the selection commands do, and lets it paint.
    void Redraw() {
        Registered<Picture::IDocumentWindows>::get().invalidate(document->GetEditArea());
        screen_check::Settle();
    }
    // Whether each pixel of the document is inside the selection (read once).
    struct InsideMap {
        int width = 0, height = 0;
        std::vector<uint8_t> mask;
        bool operator()(int h, int v) const {
            return h >= 0 && v >= 0 && h < width && v < height && mask[size_t(v) * size_t(width) + size_t(h)] < 128;
        }
    };
    InsideMap ReadInside() {
        InsideMap map{document->width, document->height, {}};
        EXPECT_TRUE(Selection::get_mask_area(document, Rect{0, 0, document->height, document->width}, map.mask));
        return map;
    }
    // Empty when the marquee's edges run exactly along the mask's edge:
    // every piece separates an inside pixel from an outside one, and their
    // lengths add up to the number of such neighbour pairs.
    std::string EdgesMismatch() {
        Masks::marquee_state* m = Masks::marquee_of(document);
        if (m == nullptr) return "no marquee";
        Masks::ensure_marquee_traced(document);
        const InsideMap Inside = ReadInside();
        int64_t length = 0;
        for (const Masks::marquee_edge& e : m->edges.edges()) {
            const double mx = (e.x0 + e.x1) / 131072.0, my = (e.y0 + e.y1) / 131072.0;
            bool on_edge = false;
            if (e.y0 == e.y1) {
                const int c = int(std::floor(mx)), y = e.y0 >> 16;
                on_edge = Inside(c, y - 1) != Inside(c, y);
                length += std::abs(e.x1 - e.x0);
            } else {
                const int r = int(std::floor(my)), x = e.x0 >> 16;
                on_edge = Inside(x - 1, r) != Inside(x, r);
                length += std::abs(e.y1 - e.y0);
            }
            if (!on_edge) return "a piece at (" + std::to_string(mx) + ", " + std::to_string(my) + ") is off the edge";
        }
        int64_t pairs = 0;
        for (int v = -1; v <= document->height; ++v)
            for (int h = -1; h <= document->width; ++h) {
                pairs += Inside(h, v) != Inside(h + 1, v);
                pairs += Inside(h, v) != Inside(h, v + 1);
            }
        if (length != pairs * 65536)
            return "the pieces are " + std::to_string(length / 65536.0) + " pixels long, the edge " +
                   std::to_string(pairs);
        return {};
    }
    std::vector<unsigned int> Pixels() {
        std::vector<unsigned int> all(size_t(document->height) * size_t(document->width));
        for (int y = 0; y < document->height; ++y)
            EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, 0, document->width,
                                            &all[size_t(y) * size_t(document->width)]));
        return all;
    }
    // The channel's values that are not 0.
    size_t Marked(user_mask* channel) {
        std::vector<uint8_t> row(size_t(document->width));
        size_t marked = 0;
        for (int y = 0; y < document->height; ++y) {
            EXPECT_TRUE(get_mask_span_packed(channel, short(y), 0, short(document->width), row.data()));
            for (uint8_t v : row) marked += v != 0;
        }
        return marked;
    }
    // The window pixels where the marquee's bits are set.
    std::vector<std::pair<int, int>> MarqueePixels() {
        std::vector<std::pair<int, int>> pixels;
        auto* area = screen_check::AreaOf(document);
        if (!Masks::render_marquee_bits(*area)) return pixels;
        const Rect v = Masks::marquee_view_rect(*area);
        for (int y = v.top; y < v.bottom; ++y)
            for (int x = v.left; x < v.right; ++x)
                if (Masks::marquee_bit(document, x - v.left, y - v.top)) pixels.push_back({x, y});
        return pixels;
    }
};

// Counts the pixels an overlay draws as pixel blocks.
class PixelsDrawn : public Zantiq::Orvella::Document::IOverlayContext {
public:
    void SetPen(uint32_t, int) override {}
    void SetBrush(uint32_t) override {}
    void DrawLine(int, int, int, int) override {}
    void FillRect(const Rect&) override {}
    void DrawPoly(const int*, int, bool) override {}
    void DrawText(const std::wstring&, int, int) override {}
    void DrawPixels(const uint32_t* argb, int width, int height, int, int) override {
        for (int i = 0; i < width * height; ++i) count += (argb[i] >> 24) != 0;
    }
    size_t count = 0;
};

class StepClock : public Masks::IMarqueeClock {
public:
    uint32_t ticks() override { return now; }
    uint32_t now = 1000;
};

TEST_F(Program, TheMarqueeFollowsTheMasksEdgeAndMarches) {
    StepClock clock;
    Masks::IMarqueeClock* const kept_clock = Masks::MarqueeClock::set(&clock);
    auto* area = screen_check::AreaOf(document);
    ASSERT_NE(area, nullptr);

    // A rectangle: its edges outline the mask and are drawn in black and
    // white stripes, and the rest of the canvas still shows the document.
    // (The selection's own step redraws where the marquee runs, as after a
    // script line: no redraw of the window is asked for here.)
    ASSERT_TRUE(Selection::make_rect_selection(document, Rect{10, 20, 50, 90}, 0, true));
    ASSERT_TRUE(screen_check::SettleThrottledRedraws(view)); // the overlay's delayed redraw
    EXPECT_EQ(EdgesMismatch(), "");
    std::vector<std::pair<int, int>> pixels = MarqueePixels();
    ASSERT_FALSE(pixels.empty());
    const QImage& shown = static_cast<Zantiq::Orvella::Document::QtUi::EditAreaView*>(view)->windowImage();
    size_t black = 0;
    for (const auto& [x, y] : pixels) {
        const uint32_t colour = shown.pixel(x, y) & 0xFFFFFFu;
        ASSERT_TRUE(colour == 0 || colour == 0xFFFFFFu) << x << ", " << y;
        black += colour == 0;
    }
    // Stripes four pixels wide: about half the marquee is black.
    EXPECT_GT(black, pixels.size() / 4);
    EXPECT_LT(black, pixels.size() * 3 / 4);
    EXPECT_EQ(screen_check::CanvasMismatch(document), "");

    // The stripes move one step when more than four ticks have gone by
    // (the idle handler then redraws the marquee, throttled to a frame on the
    // window system's clock), and not before.
    std::vector<uint32_t> before;
    for (const auto& [x, y] : pixels) before.push_back(shown.pixel(x, y) & 0xFFFFFFu);
    const int phase = Masks::marquee_phase(document);
    clock.now += 3;
    Masks::marquee_checkAnim(area);
    Redraw();
    EXPECT_EQ(Masks::marquee_phase(document), phase);
    clock.now += 5;
    Masks::marquee_checkAnim(area);
    ASSERT_TRUE(screen_check::SettleThrottledRedraws(view));
    EXPECT_EQ(Masks::marquee_phase(document), (phase + 1) % 8);
    size_t moved = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t colour = shown.pixel(pixels[i].first, pixels[i].second) & 0xFFFFFFu;
        EXPECT_TRUE(colour == 0 || colour == 0xFFFFFFu);
        moved += colour != before[i];
    }
    EXPECT_GT(moved, pixels.size() / 8);

    // An oval, added to the rectangle, then the selection inverted: the
    // edges follow each mask.
    ASSERT_TRUE(Selection::make_oval_selection(document, Rect{40, 60, 120, 200}, 1, true, true));
    Redraw();
    EXPECT_EQ(EdgesMismatch(), "");
    EXPECT_EQ(screen_check::CanvasMismatch(document), "");
    Menu("MenuSelect|Invert");
    screen_check::Settle();
    EXPECT_EQ(EdgesMismatch(), "");
    EXPECT_EQ(screen_check::CanvasMismatch(document), "");
    // Undo brings the oval's edges back; none leaves no marquee.
    Menu("MenuEdit|Undo");
    screen_check::Settle();
    EXPECT_EQ(EdgesMismatch(), "");
    Menu("MenuSelect|None");
    screen_check::Settle();
    EXPECT_EQ(screen_check::CanvasMismatch(document), "");
    PixelsDrawn drawn;
    Zantiq::Orvella::Document::drawOverlay(*area, drawn);
    EXPECT_EQ(drawn.count, 0u);
    Masks::MarqueeClock::set(kept_clock);
}

// A channel made on the started program's document joins its channel list;
// made current, the brush reads it and strokes paint into it instead of the
// picture; with the composite current again strokes paint the picture.
TEST_F(Program, AChannelIsMadeCurrentReadAndPainted) {
    user_mask* channel = new_user_mask(document, document, TKvoStringUTF8("Stencil"));
    ASSERT_NE(channel, nullptr);
    mask_list_reset();
    ASSERT_EQ(num_masks(document), 2);
    mask_entry* entry = get_nth_mask(document, 1);
    ASSERT_EQ(entry->mask, channel);
    EXPECT_EQ(std::string(entry->name.GetUTF8()), "Stencil");
    const uint32_t value = 200u << 24;
    ASSERT_TRUE(put_mask_span(channel, 5, 7, 1, &value, 3));

    select_mask(document, entry, false);
    EXPECT_EQ(document->current_mask, entry);
    ASSERT_TRUE(set_drawing_buffer(Brush::ActiveBrushOwner::get().start_stroke()));
    const Brush::drawing_mask painted = Brush::BrushHost::get().main_drawing_mask();
    EXPECT_TRUE(painted.present);
    EXPECT_EQ(painted.kind, mask_channel);
    EXPECT_EQ(painted.database, channel->database.get());
    EXPECT_EQ(Brush::BrushDynamicsHost::get().load_pixel_mask(document, painted, 7, 5) >> 24, 200u);
    EXPECT_EQ(load_pixel_mask(document, channel, mask_channel, 7, 5) >> 24, 200u);
    EXPECT_EQ(pb_get_tmap_mask(document, channel, 7 * 65536 + 32768, 5 * 65536 + 32768) >> 24, 200u);

    // A stroke while the channel is current changes the channel only.
    const std::vector<unsigned int> picture = Pixels();
    const size_t marked = Marked(channel);
    Stroke({-60, 0}, {60, 0});
    screen_check::Settle();
    EXPECT_GT(Marked(channel), marked);
    EXPECT_EQ(Pixels(), picture);

    // The composite again: the stroke lands on the picture.
    select_mask(document, get_nth_mask(document, 0), false);
    const size_t kept = Marked(channel);
    Stroke({-60, 20}, {60, 20});
    screen_check::Settle();
    EXPECT_EQ(Marked(channel), kept);
    EXPECT_NE(Pixels(), picture);
    EXPECT_EQ(screen_check::CanvasMismatch(document), "");
}

} // namespace
