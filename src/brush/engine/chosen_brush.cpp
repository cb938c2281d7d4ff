// The chosen brush's headless hand: the registered owner's brush, edited in
// place, its methods bound by set_pen_type.
#include "brush/engine/chosen_brush.h"

#include "brush/engine/active_brush.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_previews.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/brush_suite.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/method_table.h"
#include "brush/engine/speckles.h"
#include "brush/engine/store_procs.h"

namespace Zantiq::Orvella::Brush {

namespace {
// The registered owner: its brush and the engine built over it.
IActiveBrushOwner& owner_of_chosen() { return ActiveBrushOwner::get(); }
// Both the owner and its engine are looked up on each call and never kept, so an owner registered
// later answers from the next call on.
brush_engine& chosen_engine() { return owner_of_chosen().engine(); }
} // namespace

const ActiveBrush& IChosenBrush::brush() { return owner_of_chosen().brush(); }

// Reads through the virtual brush(), so a registered hand that overrides it decides the definition
// too.
const BrushDef::BrushDefinition& IChosenBrush::definition() { return brush().bdef; }

void IChosenBrush::change(const std::function<void(ActiveBrush&)>& change, bool bind) {
    IActiveBrushOwner& owner = owner_of_chosen();
    if (change) change(owner.brush());
    // Binding comes after the edit because set_pen_type has to see the new variant. With `bind`
    // false the engine keeps the methods bound before, even if the edit changed the dab type.
    if (bind) set_pen_type(owner);
}

void IChosenBrush::choose(const std::function<void(BrushDef::BrushDefinition&)>& change, bool bind) {
    // `this->` is needed because the parameter hides the method of the same name. The lambda
    // passed on is never empty, so the emptiness test in the method does not cover this `change`:
    // it must be callable.
    this->change([&change](ActiveBrush& b) { change(b.bdef); }, bind);
}

stroke_context& IChosenBrush::start_stroke() { return owner_of_chosen().start_stroke(); }

clone_control_state* IChosenBrush::clone_points() { return chosen_engine().clone_control; }

// The qualifier reaches the namespace's function, which this method's own name would otherwise
// hide.
void IChosenBrush::refigure_clone_mapping() { Brush::refigure_clone_mapping(chosen_engine()); }

void IChosenBrush::point_clone_counts() {
    brush_engine& engine = chosen_engine();
    // The context gets the addresses of the counts, so later changes show without another call.
    // The clone points must exist by now, and the cells need pointing again if that record is ever
    // replaced.
    engine.context.clone_cnt = &engine.clone_control->clone_cnt;
    engine.context.clone_max = &engine.clone_control->clone_max;
}

void IChosenBrush::publish_clone_awaiting() {
    // Unlike the counts, this is copied as a yes or no, so each change of the awaited destination
    // has to be published again.
    brush_engine& engine = chosen_engine();
    *engine.context.clone_awaiting = engine.clone_control->clone_awaiting != 0;
}

Rect IChosenBrush::dab_bounds(const BrushDef::BrushDefinition& brush) {
    Rect dab{0, 0, 0, 0};
    dab_max_rect(chosen_engine().pens, brush, &dab, 0, 0);
    return dab;
}

const speckle_set& IChosenBrush::speckles() {
    brush_engine& engine = chosen_engine();
    // The install's result is dropped, so after a failed install the returned set can still be
    // empty.
    if (engine.speckles.count <= 0 || engine.speckles.points == nullptr) (void)install_speckle_fpu(engine);
    return engine.speckles;
}

int IChosenBrush::build(Handle* captured) {
    IActiveBrushOwner& owner = owner_of_chosen();
    return build_brush(owner.engine(), owner.brush(), captured, nullptr);
}

void IChosenBrush::set_pen_picture_size(int16_t width, int16_t height) {
    EngineContext& context = chosen_engine().context;
    *context.pen_picture_width = width;
    *context.pen_picture_height = height;
}

bool IChosenBrush::built_for_variant() {
    IActiveBrushOwner& owner = owner_of_chosen();
    // Just these four fields are compared, and exactly; a change to any other setting still counts
    // as built.
    const brush_def_record &b = owner.brush().bdef, &built = owner.brush().built_bdef;
    return owner.engine().pens.pen_vector != nullptr && b.radius == built.radius &&
           b.dab_type == built.dab_type && b.profile == built.profile &&
           b.min_radius_fraction == built.min_radius_fraction;
}

built_pen_set IChosenBrush::take_built_pens() {
    IActiveBrushOwner& owner = owner_of_chosen();
    built_pen_set& pens = owner.engine().pens;
    // The copy must be taken before the fields are cleared: it carries the dab pointer out to the
    // caller, who then has to keep it for give_back_built_pens.
    const built_pen_set taken = pens;
    // The buffer sizes stay until the next brush is built.
    pens.pen_vector = nullptr;
    pens.nvector = 0;
    pens.n_rad_steps = 0;
    pens.n_ang_steps = 0;
    pens.n_squeeze_steps = 0;
    // A built radius of 0 matches no variant with a real radius. With a variant of radius 12,
    // built_for_variant compares 12 with 0 and says no, even once the pens are given back, until
    // the built radius is set again.
    owner.brush().built_bdef.radius = 0;
    return taken;
}

bool IChosenBrush::give_back_built_pens(const built_pen_set& given) {
    built_pen_set& pens = chosen_engine().pens;
    if (pens.pen_vector != nullptr) dispose_brush(pens);
    pens = given;
    return pens.pen_vector != nullptr;
}

const built_pen_set& IChosenBrush::built_pens() { return chosen_engine().pens; }

// Nothing is disposed of here, so the caller must already hold a copy of the set. The buffer
// sizes, which take_built_pens leaves, are emptied as well.
void IChosenBrush::clear_built_pens() { chosen_engine().pens = built_pen_set{}; }

bool IChosenBrush::allocate_buffers() { return allocate_brush_buffers(chosen_engine()); }

bool IChosenBrush::buffers_allocated() {
    IActiveBrushOwner& owner = owner_of_chosen();
    return test_brush_buffers_allocated(owner.engine(), owner.brush());
}

color_modify_proc IChosenBrush::color_variability() {
    const EngineContext& context = chosen_engine().context;
    // The context holds the address of a cell that holds the procedure; either may be null, and
    // both cases give null.
    return context.standard_colormodifyproc ? *context.standard_colormodifyproc : nullptr;
}

BrushTrackingState IChosenBrush::tracking_state() {
    IActiveBrushOwner& owner = owner_of_chosen();
    return brush_only_state(owner.engine(), owner.brush());
}

void IChosenBrush::colour_changed() {
    IActiveBrushOwner& owner = owner_of_chosen();
    brush_color_change(owner.engine(), owner.brush());
}

void IChosenBrush::rechoose_store_levels() {
    IActiveBrushOwner& owner = owner_of_chosen();
    set_standard_store_level_procs(owner.engine(), owner.brush());
}

int IChosenBrush::set_up_media_brushes() {
    IActiveBrushOwner& owner = owner_of_chosen();
    return owner.engine().brushes.SetUpAllBrushes(owner.brush());
}

void IChosenBrush::set_up_first_media_brush() {
    IActiveBrushOwner& owner = owner_of_chosen();
    owner.engine().brushes.SetUpFirstBrush(owner.brush());
}

void IChosenBrush::rendered_brush_update(int dab_type) {
    IActiveBrushOwner& owner = owner_of_chosen();
    brush_engine& engine = owner.engine();
    // Without a current colour cell the tools are updated with colour 0.
    engine.brushes.rendered_brush_update(owner.brush(), dab_type,
                                         engine.context.current_rgb ? *engine.context.current_rgb : 0u);
}

float IChosenBrush::feature_size_for_radius(float from, float to) {
    IActiveBrushOwner& owner = owner_of_chosen();
    return owner.engine().brushes.GetAdjustedFeatureBySize(owner.brush().bdef, from, to);
}

void IChosenBrush::update_transform() {
    IActiveBrushOwner& owner = owner_of_chosen();
    Brush::update_transform(owner.engine(), owner.brush().bdef);
}

void IChosenBrush::restart_random_streams() { owner_of_chosen().restart_random_streams(); }

void IChosenBrush::call_with_suite_bound(const std::function<void()>& call) {
    // The binding needs a name to last through `call`; an unnamed temporary would end before it
    // ran. It ends on return or when `call` throws.
    const SuiteBinding bound(chosen_engine());
    call();
}

void IChosenBrush::drop_plugin_procs() { chosen_engine().stroke.plugin = {}; }

bool IChosenBrush::has_clone_source() { return *chosen_engine().context.clone_source != nullptr; }

// The answer comes from the store procedure bound at present, not from the variant, so an edit
// made without binding does not show here.
bool IChosenBrush::stores_wet() { return chosen_engine().stroke.binding.store == wet_store; }

int IChosenBrush::display_dab(const BrushDef::BrushDefinition& brush, Handle* captured, int32_t radius, int32_t angle,
                              uint32_t* out, int16_t rows, int16_t cols, int16_t rowbytes, bool preview) {
    return display_brush_dab(chosen_engine(), brush, captured, radius, angle, out, rows, cols, rowbytes,
                             preview);
}

void IChosenBrush::footprint(const BrushDef::BrushDefinition& brush, uint32_t* out, int16_t rows, int16_t cols,
                             int16_t rowbytes, int32_t scale, float max_radius) {
    brush_fpu(chosen_engine(), brush, out, rows, cols, rowbytes, scale, max_radius);
}

// The flag stays as set here, so a caller that turns it on for a sample stroke has to turn it off
// afterwards.
void IChosenBrush::set_previewing(bool previewing) { chosen_engine().stroke.preview = previewing; }

} // namespace Zantiq::Orvella::Brush
