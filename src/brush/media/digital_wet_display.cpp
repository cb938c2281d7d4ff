// The document display's wet-paint step, answered by the digital watercolour
// state and compositing model; the rest of the display interface passes
// through to the display registered before.
#include "brush/media/digital_wet.h"

#include "picture/display_services.h"
#include "picture/picture.h"

namespace {

class WetPaintDisplay final : public ICanvasDisplay {
public:
    // The display this one stands in front of; null: the headless default.
    ICanvasDisplay* behind = nullptr;

    bool wet_rect(picture* p, Rect& r) override {
        if (p == nullptr || p->digital_wet == nullptr || p->digital_wet->AllDry()) return false;
        const Rect& w = *p->digital_wet->GetWetRect();
        if (w.right < w.left || w.bottom < w.top) return false;
        // The wet rectangle names its last row and column; the display's
        // rectangles end past them.
        r = Rect{w.top, w.left, int16_t(w.bottom + 1), int16_t(w.right + 1)};
        return true;
    }
    void apply_wet_paint(picture*, bool layer, uint32_t* row, const uint32_t* wet, int count,
                         int fringe) override {
        wet_paint::apply_wet_paint_row(layer, row, wet, count, fringe);
    }
    int global_wet_fringe() override { return ::global_wet_fringe; }

    // ---- everything else as the display behind answers it
    void float_combine_setup(cruiser* item, bool companion, bool flag) override {
        next().float_combine_setup(item, companion, flag);
    }
    channel_view_flags view_flags(canvas* c) override { return next().view_flags(c); }
    const display_channel* visible_user_mask(picture* p) override { return next().visible_user_mask(p); }
    std::vector<display_channel> channels(canvas* c) override { return next().channels(c); }
    bool is_layer_mask_visible(canvas* c) override { return next().is_layer_mask_visible(c); }
    bool layer_mask_in_use(cruiser* c) override { return next().layer_mask_in_use(c); }
    bool layer_mask_visible(cruiser* c) override { return next().layer_mask_visible(c); }
    bool layer_mask_is_current(canvas* c, cruiser* l) override { return next().layer_mask_is_current(c, l); }
    bool set_mask_selected(cruiser* c, bool on) override { return next().set_mask_selected(c, on); }
    uint8_t* layer_mask_apply_tile(cruiser* c, int top, int left, picture* p) override {
        return next().layer_mask_apply_tile(c, top, left, p);
    }
    bool layer_mask_row(cruiser* c, int row, int left, int count, uint8_t* out, picture* p) override {
        return next().layer_mask_row(c, row, left, count, out, p);
    }
    picture* layer_mask_cache(cruiser* c) override { return next().layer_mask_cache(c); }
    bool is_dragging(canvas* c, cruiser* l) override { return next().is_dragging(c, l); }
    Point drag_delta() override { return next().drag_delta(); }
    void screen_render_shape(shape* s, const COffsetAffine2D& m, uint32_t* buffer, int rows, int columns,
                             const Rect& r, bool pass) override {
        next().screen_render_shape(s, m, buffer, rows, columns, r, pass);
    }
    void render_text(CText* t, const COffsetAffine2D& m, uint32_t* buffer, int rows, int columns,
                     const Rect& r) override {
        next().render_text(t, m, buffer, rows, columns, r);
    }
    bool is_movie_onion_skinning_enabled(multiframe_file* f) override {
        return next().is_movie_onion_skinning_enabled(f);
    }
    bool autopainting_running() override { return next().autopainting_running(); }
    const emap_impasto* impasto_lighting(canvas* c) override { return next().impasto_lighting(c); }

private:
    ICanvasDisplay& next() {
        static ICanvasDisplay headless;
        return behind ? *behind : headless;
    }
};

WetPaintDisplay g_wet_paint_display;

} // namespace

void install_wet_paint_display() {
    ICanvasDisplay* current = &Neighbour<ICanvasDisplay>::get();
    // Installed once: a second start-up must not put it behind itself.
    if (current == &g_wet_paint_display) return;
    ICanvasDisplay* before = Neighbour<ICanvasDisplay>::set(&g_wet_paint_display);
    g_wet_paint_display.behind = before;
}
