// The lens step in front of the program's redraws (document windows, the
// brush engine's and the strokes').
#include "plugins/host/lens_display.h"

#include <algorithm>
#include <memory>

#include "brush/engine/engine_host.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "plugins/host/host_services.h"
#include "plugins/host/plugin_layers.h"
#include "script/stroke_driver.h"

namespace Zantiq::Orvella::Plugins::Host {
namespace {

// Set while lenses render, so that their own redraws pass straight on.
bool rendering = false;

int16_t clamp16(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

// The area grown by what the lenses above `layer` rendered again; `area`
// itself when there is nothing to do.
Rect render_lenses(canvas* c, cruiser* layer, const Rect& area) {
    if (rendering || c == nullptr || lens_count() == 0) return area;
    rendering = true;
    Rect grown = inval_back(c, layer, &area, false);
    pf_update_lens(c, &grown, false);
    rendering = false;
    return grown;
}

// What a decorator hands on to: the one registered before it, else the
// interface's own default.
template <class Interface> class HandsOn : public Interface {
public:
    Interface* before = nullptr;
    Interface& next() {
        static Interface none;
        return before ? *before : none;
    }
};

// Hands a redraw on with the lens step passed over (it was done already).
class PassingOn {
public:
    PassingOn() : was(rendering) { rendering = true; }
    ~PassingOn() { rendering = was; }
    PassingOn(const PassingOn&) = delete;
    PassingOn& operator=(const PassingOn&) = delete;

private:
    bool was;
};

class LensWindows final : public HandsOn<IDocumentWindows> {
public:
    void inval_back(canvas* c, cruiser* layer, Rect* r) override {
        if (c == nullptr) c = canvas::GetCanvasMainBuffer();
        if (c == nullptr) return next().inval_back(c, layer, r);
        const Rect whole{0, 0, c->height, c->width};
        Rect grown = render_lenses(c, layer, r ? *r : whole);
        PassingOn passing;
        next().inval_back(c, layer, r ? &grown : nullptr);
    }
    // A canvas's own redraw of part of itself (picture coordinates): the
    // lenses over it render first. Only the active document's area is known.
    void invalidate(Document::EditArea* a, int left, int top, int width, int height) override {
        canvas* c = canvas::GetCanvasMainBuffer();
        if (c == nullptr || a == nullptr || width <= 0 || height <= 0 || c->GetEditArea() != a)
            return next().invalidate(a, left, top, width, height);
        const Rect area{clamp16(top), clamp16(left), clamp16(top + height), clamp16(left + width)};
        const Rect grown = render_lenses(c, nullptr, area);
        PassingOn passing;
        next().invalidate(a, grown.left, grown.top, grown.right - grown.left, grown.bottom - grown.top);
    }
    void set_cursor(int number) override { next().set_cursor(number); }
    Document::EditArea* GetEditArea(Document::DocWindow* w) override { return next().GetEditArea(w); }
    Rect getContentFrame(Document::DocWindow* w) override { return next().getContentFrame(w); }
    void UpdateWindowTitle(Document::EditArea* a) override { next().UpdateWindowTitle(a); }
    void invalidate(Document::EditArea* a) override { next().invalidate(a); }
    void snap_point_to_grid(int* p) override { next().snap_point_to_grid(p); }
    void LocalToGlobal(Document::DocWindow* w, Point* p) override { next().LocalToGlobal(w, p); }
    void zoom_window(int zoom, Document::EditArea* a) override { next().zoom_window(zoom, a); }
    void DrawOverlay(Document::EditArea* a) override { next().DrawOverlay(a); }
    void draw_picture(Document::EditArea* a) override { next().draw_picture(a); }
    int16_t preferred_units() override { return next().preferred_units(); }
    uint32_t window_background_color() override { return next().window_background_color(); }
    void canvas_size_picture_translate(Document::EditArea* a, picture* p, short dh, short dv, bool is_canvas,
                                       bool x, bool y) override {
        next().canvas_size_picture_translate(a, p, dh, dv, is_canvas, x, y);
    }
    void view_position(Document::EditArea* a, int32_t* hv) override { next().view_position(a, hv); }
    void set_view_position(Document::EditArea* a, int32_t h, int32_t v) override {
        next().set_view_position(a, h, v);
    }
    bool full_screen(Document::EditArea* a) override { return next().full_screen(a); }
    void resize_window(Document::EditArea* a) override { next().resize_window(a); }
    void set_view_transform(Document::EditArea* a) override { next().set_view_transform(a); }
    void update_scroll_bars(Document::EditArea* a) override { next().update_scroll_bars(a); }
};

// A dab's redraw: the lenses over the painted area render first.
class LensEngineDisplay final : public HandsOn<Brush::IEngineDisplayHost> {
public:
    void draw_picture(canvas* target, const Rect* area) override {
        if (target == nullptr || area == nullptr) return next().draw_picture(target, area);
        const Rect grown = render_lenses(target, nullptr, *area);
        PassingOn passing;
        next().draw_picture(target, &grown);
    }
    void set_wait_cursor() override { next().set_wait_cursor(); }
};

// A stroke's redraw of what it painted, the same.
class LensStrokeDisplay final : public HandsOn<IStrokeDisplay> {
public:
    void redraw(canvas* document, const Rect& area) override {
        const Rect grown = render_lenses(document, nullptr, area);
        PassingOn passing;
        next().redraw(document, grown);
    }
    uint32_t ticks() override { return next().ticks(); }
    bool cancelled() override { return next().cancelled(); }
};

// The decorator kept in `kept` (made the first time) in front of the one
// registered, unless it is in the chain already.
template <class Decorator, class Interface> void put_in_front(std::unique_ptr<Interface>& kept) {
    if (kept == nullptr) kept = std::make_unique<Decorator>();
    join_chain(static_cast<Decorator&>(*kept), &HandsOn<Interface>::before);
}

} // namespace

void watch_display() {
    HostServices& services = host_services();
    put_in_front<LensWindows>(services.lens_windows);
    put_in_front<LensStrokeDisplay>(services.lens_strokes);
    put_in_front<LensEngineDisplay>(services.lens_engine_display);
}

void redraw_behind(canvas* document, cruiser* layer, const Rect& area) {
    if (document == nullptr) return;
    Rect grown = render_lenses(document, layer, area);
    PassingOn passing;
    Registered<IDocumentWindows>::get().inval_back(document, layer, &grown);
}

} // namespace Zantiq::Orvella::Plugins::Host
