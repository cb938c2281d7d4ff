// What rendering and tracing register with the areas below: the path side of
// the picture model's masks neighbour (rendering a queue, clearing the mask,
// re-rendering after a change) and the selections area's tracer, which turns
// the canvas's pixel selection into path selections (Convert Selection to
// Path, token transform_selection).
#pragma once

#include "masks/mask_trace.h"
#include "picture/masks_neighbour.h"
#include "picture/picture_forward.h"
#include "selection/selection_to_path.h"

namespace Zantiq::Orvella::Masks {

// The masks neighbour with the path-selection operations of this area; the
// rest goes to the implementation registered before it (the channels).
class PathRenderingMasks : public Picture::IMasks {
public:
    explicit PathRenderingMasks(Picture::IMasks* rest) : mRest(rest) {}
    Picture::IMasks& rest();
    void set_rest(Picture::IMasks* rest) { mRest = rest; }

    void render_frisket_queue(Picture::picture* p, Utility::queue* q, Rect* out) override;
    void clear_friskets(Picture::picture* p, Rect* r, bool with_progress) override;
    void change_friskets(Picture::picture* p) override;
    void scale_frisket_queue(Utility::queue* q, int32_t factor) override;
    void map_frisket_queue(Utility::queue* q,
                           const std::function<void(int32_t&, int32_t&)>& map) override;
    bool add_outline_frisket(Utility::queue* q, const int32_t (&points)[10]) override;

    void dispose_mask_params(Picture::picture* p) override { rest().dispose_mask_params(p); }
    void init_edges(Picture::canvas* c) override { rest().init_edges(c); }
    void cleanup_edges(Picture::canvas* c) override { rest().cleanup_edges(c); }
    mask_entry* new_mask(Picture::canvas* c, Picture::picture* p, int kind, const TKvoStringUTF8& name) override {
        return rest().new_mask(c, p, kind, name);
    }
    void select_mask(Picture::canvas* c, mask_entry* e, bool refresh) override { rest().select_mask(c, e, refresh); }
    bool layer_mask_current(const Picture::canvas* c, const Picture::cruiser* l) override {
        return rest().layer_mask_current(c, l);
    }
    void make_layer_mask_current(Picture::canvas* c, Picture::cruiser* l, bool mask) override {
        rest().make_layer_mask_current(c, l, mask);
    }
    bool layer_mask_disabled(const Picture::cruiser* l) override { return rest().layer_mask_disabled(l); }
    void mask_list_reset() override { rest().mask_list_reset(); }
    void layer_mask_cover_oversize(Picture::cruiser* l, const Rect& r, bool b) override {
        rest().layer_mask_cover_oversize(l, r, b);
    }
    void dispose_layer_mask(layer_mask* m) override { rest().dispose_layer_mask(m); }
    bool copy_layer_mask(Picture::cruiser* from, Picture::cruiser* to) override { return rest().copy_layer_mask(from, to); }
    void translate_frisket_queue(Utility::queue* q, int* offset) override;
    void external_set_pencil(int mode) override;
    void invalidate_marquee(Picture::canvas* c, Rect* r) override { rest().invalidate_marquee(c, r); }
    void trace_marquee(Picture::canvas* c, Picture::picture* p) override { rest().trace_marquee(c, p); }
    void fri_reset(bool refresh) override;
    void assure_frisket_display() override;
    void redo_fri_list() override { rest().redo_fri_list(); }

private:
    Picture::IMasks* mRest;
};

// Convert Selection to Path: the canvas's pixel selection traced into one
// group of path selections, selected and rendered, in one undo step; the
// path adjuster tool becomes current with the hot spots shown.
class MaskSelectionTracer : public Selection::ISelectionTracer {
public:
    bool trace_selection(Picture::canvas* c) override;
    MaskTracer& tracer() { return mTracer; }

private:
    MaskTracer mTracer;
};

// Registers both; the masks neighbour wraps the one registered before it.
void install_path_rendering();
MaskSelectionTracer& selection_tracer();

} // namespace Zantiq::Orvella::Masks
