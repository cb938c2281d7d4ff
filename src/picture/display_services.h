// What the document display asks of the subsystems above the picture model:
// layer composite set-up, channel and layer-mask views, wet paint, layer
// drags, shape and text rendering, and the impasto lighting record. The
// headless default draws plain pixel layers with their own opacity and
// composite method and answers "none" for everything else.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/layers_neighbour.h"
#include "picture/picture_forward.h"
#include "rip/rip_forward.h"
#include "utility/utility_forward.h"

namespace Zantiq::Orvella::Text {
class CText;
} // namespace Zantiq::Orvella::Text

struct multiframe_file;

namespace Zantiq::Orvella::Picture {
class CanvasTransforms;

// A channel (selection mask or layer mask) as the display shows it: its
// database of mask bytes (each word holds four pixels, so one tile covers
// four pixel tiles side by side), overlay colour and 16-bit opacity.
struct display_channel {
    Zantiq::Orvella::RIP::IPictureDatabase* tiles = nullptr;
    uint32_t colour = 0x00FF0000;
    uint16_t opacity = 0x8000;
    bool visible = false;
};

// The three channel-view switches of a canvas.
struct channel_view_flags {
    bool on = false;      // channel view
    bool alone = false;   // a mask shown alone
    bool overlay = false; // channels shown over the picture
};

// The layer drag under way, as the display draws it: the dragged layers at
// an offset while the pointer moves. Registered by the layer operations; the
// default drags nothing.
class ILayerDragView {
public:
    virtual ~ILayerDragView() = default;
    virtual bool is_dragging(canvas*, cruiser*) { return false; }
    // The drag offset (h, v) in whole pixels.
    virtual Point drag_delta() { return Point{0, 0}; }
};
using LayerDragView = Registered<ILayerDragView>;

class ICanvasDisplay {
public:
    virtual ~ICanvasDisplay() = default;

    // Sets up the calling thread's composite procedure for a layer (the
    // stroke companion with `companion`). The default is the layers model's
    // set-up (ILayersModel::float_combine_setup).
    virtual void float_combine_setup(cruiser* item, bool companion, bool flag);

    // ---- channels and layer masks
    virtual channel_view_flags view_flags(canvas*) { return {}; }
    // The channel a picture shows alone or in a layer's place; null for none.
    virtual const display_channel* visible_user_mask(picture*) { return nullptr; }
    // The canvas's channels in list order, for the overlay view.
    virtual std::vector<display_channel> channels(canvas*) { return {}; }
    // Whether the canvas shows the current layer's layer mask.
    virtual bool is_layer_mask_visible(canvas*) { return false; }
    // A layer's layer mask: in use, shown, and the canvas's current channel.
    virtual bool layer_mask_in_use(cruiser*) { return false; }
    virtual bool layer_mask_visible(cruiser*) { return false; }
    virtual bool layer_mask_is_current(canvas*, cruiser*) { return false; }
    // Sets a layer's mask-selected byte; the value it had.
    virtual bool set_mask_selected(cruiser*, bool) { return false; }
    // The mask bytes of a layer for the pixel tile at canvas (top, left):
    // 240 rows of 960 bytes, the tile's own 240 first; null for none.
    virtual uint8_t* layer_mask_apply_tile(cruiser*, int /*top*/, int /*left*/, picture*) {
        return nullptr;
    }
    // The mask values of a layer for `count` canvas columns from (row, left),
    // read from `source`'s mask when it has one; false when the layer has no
    // mask to read (the caller then falls back to the apply tiles).
    virtual bool layer_mask_row(cruiser*, int /*row*/, int /*left*/, int /*count*/, uint8_t* /*out*/,
                                picture* /*source*/) {
        return false;
    }
    // The layer-mask cache a non-pixel layer with a mask in use is drawn
    // through, rebuilt when dirty; null to draw the layer itself.
    virtual picture* layer_mask_cache(cruiser*) { return nullptr; }

    // ---- wet paint
    // The rectangle of a picture's undried wet paint; false for none.
    virtual bool wet_rect(picture*, Rect&) { return false; }
    // Lays a wet-paint (or marker) row over a row of the picture's pixels.
    virtual void apply_wet_paint(picture*, bool /*layer*/, uint32_t* /*row*/,
                                 const uint32_t* /*wet*/, int /*count*/, int /*fringe*/) {}
    virtual int global_wet_fringe() { return 65536; }

    // ---- layer drags (the registered drag view's answers)
    virtual bool is_dragging(canvas* c, cruiser* item) { return LayerDragView::get().is_dragging(c, item); }
    // The drag offset (h, v) in whole pixels.
    virtual Point drag_delta() { return LayerDragView::get().drag_delta(); }

    // ---- shapes and text, drawn straight into a rows x columns buffer
    virtual void screen_render_shape(shape*, const Zantiq::Orvella::Utility::COffsetAffine2D&,
                                     uint32_t* /*buffer*/, int /*rows*/, int /*columns*/,
                                     const Rect&, bool /*pass*/) {}
    virtual void render_text(Zantiq::Orvella::Text::CText*,
                             const Zantiq::Orvella::Utility::COffsetAffine2D&, uint32_t* /*buffer*/,
                             int /*rows*/, int /*columns*/, const Rect&) {}

    // ---- other subsystems
    virtual bool is_movie_onion_skinning_enabled(multiframe_file*) { return false; }
    // Lays a movie's earlier frames over the window pixels of `area` that
    // show the canvas (`buffer` holds its rows); headless nothing.
    virtual void combine_onion_skin(canvas*, uint32_t* /*buffer*/, const Rect& /*area*/, const CanvasTransforms&) {}
    virtual bool autopainting_running() { return false; }
    // The lighting of a canvas's impasto display: the canvas's own; null for
    // the default lighting.
    virtual const CEmap* impasto_lighting(canvas* c);
};

// A display that stands in front of the one registered before it: every call
// goes to that display (or the headless default), so a display that answers a
// few calls itself overrides only those.
class ForwardingCanvasDisplay : public ICanvasDisplay {
public:
    // The display this one stands in front of; null: the headless default.
    ICanvasDisplay* behind = nullptr;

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
    bool wet_rect(picture* p, Rect& r) override { return next().wet_rect(p, r); }
    void apply_wet_paint(picture* p, bool layer, uint32_t* row, const uint32_t* wet, int count,
                         int fringe) override {
        next().apply_wet_paint(p, layer, row, wet, count, fringe);
    }
    int global_wet_fringe() override { return next().global_wet_fringe(); }
    bool is_dragging(canvas* c, cruiser* l) override { return next().is_dragging(c, l); }
    Point drag_delta() override { return next().drag_delta(); }
    void screen_render_shape(shape* s, const Zantiq::Orvella::Utility::COffsetAffine2D& m,
                             uint32_t* buffer, int rows, int columns, const Rect& r,
                             bool pass) override {
        next().screen_render_shape(s, m, buffer, rows, columns, r, pass);
    }
    void render_text(Zantiq::Orvella::Text::CText* t,
                     const Zantiq::Orvella::Utility::COffsetAffine2D& m, uint32_t* buffer, int rows,
                     int columns, const Rect& r) override {
        next().render_text(t, m, buffer, rows, columns, r);
    }
    bool is_movie_onion_skinning_enabled(multiframe_file* f) override {
        return next().is_movie_onion_skinning_enabled(f);
    }
    void combine_onion_skin(canvas* c, uint32_t* buffer, const Rect& area, const CanvasTransforms& view) override {
        next().combine_onion_skin(c, buffer, area, view);
    }
    bool autopainting_running() override { return next().autopainting_running(); }
    const CEmap* impasto_lighting(canvas* c) override { return next().impasto_lighting(c); }

protected:
    ICanvasDisplay& next() {
        static ICanvasDisplay headless;
        return behind ? *behind : headless;
    }

};

} // namespace Zantiq::Orvella::Picture
