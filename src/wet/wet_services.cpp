// The area's registrations: the lattice engine as the undo code sees it, the
// current brush's lattice tests, the maker of watercolour layers, the stroke
// output on watercolour layers, the idle tick, and the readying of a
// watercolour layer for a watercolour brush's press; the commands of the
// area are attached from here.
#include "wet/wet_services.h"

#include <algorithm>
#include <new>

#include "brush/engine/chosen_brush.h"
#include "brush/media/digital_wet.h"
#include "brushdef/brush_definition.h"
#include "fileio/native_content.h"
#include "layers/layer_create.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/undo_entry.h"
#include "picture/undo_lattice.h"
#include "platform/classic/events.h"
#include "platform/classic/quickdraw.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/meta_tokens.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/stroke_driver.h"
#include "script/vocabulary.h"
#include "utility/start_up_rows.h"
#include "wet/digital_wet_commands.h"
#include "wet/impasto_commands.h"
#include "wet/lattice_engine.h"
#include "wet/lattice_settings.h"
#include "wet/water_color_commands.h"
#include "wet/water_color_layer.h"
#include "wet/wet_buffers.h"

namespace Zantiq::Orvella::Wet {

namespace {

// "Not enough memory": the store could not take the redrawn image.
constexpr short kWetImageNotWrittenAlert = 11;
// Name codes of the committed steps after which the idle tick may run on the
// layer: a brush stroke, an auto-painting stroke, a stroked selection and
// wetting the whole layer.
constexpr short kFlowingSteps[] = {1, 72, 151, 322};
constexpr uint32_t kDelayedDiffuseTicks = 30;

class LatticeEngine final : public Picture::ILatticeWatercolor {
public:
    bool IsNewOilLayer() override { return lattice().IsNewOilLayer(); }
    void Finalize(bool select, bool dispose) override { lattice().Finalize(select, dispose); }
    bool DatabasesAreCreated() override { return lattice().DatabasesAreCreated(); }
    bool IsReady(int width, int height, bool clear) override { return lattice().IsReady(width, height, clear); }
    Picture::picture_database* water_database(int index) override {
        if (!lattice().DatabasesAreCreated() || index < 0 || index > 2) return nullptr;
        return &lattice().m_Water->m_Planes[index];
    }
    Picture::picture_database* pigment_database(int index) override {
        if (!lattice().DatabasesAreCreated() || index < 0 || index > 3) return nullptr;
        LBM_Pigment* holder = index < 2 ? lattice().m_Pigment : lattice().m_PigmentDeposit;
        return &holder->m_Planes[index & 1];
    }
    Picture::picture_database* oil_database(int index) override {
        if (!lattice().DatabasesAreCreated() || index < 0 || index > 3) return nullptr;
        LBM_Oil* holder = index < 2 ? lattice().m_Oil : lattice().m_OilColor;
        return &holder->m_Planes[index & 1];
    }
    void UndoWCReset() override { lattice().UndoWCReset(); }
    void UndoOilReset() override { lattice().UndoOilReset(); }
    void UndoTempWCLayer() override { lattice().UndoTempWCLayer(); }
    void UndoWetState(Picture::layer* l) override {
        water_color_layer* w = as_water_color_layer(l);
        // Lattice paint lives in the engine's databases, not in the planes.
        if (w == nullptr || w->is_wet_oil || w->flow_type == kFlowLatticeWatercolor ||
            w->flow_type == kFlowLatticeOil)
            return;
        w->TakeWetStateFromWater();
    }
    Picture::picture* wet_oil_layer() override { return lattice().m_IsOil ? lattice().m_OilOwner : nullptr; }
    // The undo code's new layer in place of a removed wet-oil layer, made
    // for the brush the program has chosen.
    Picture::layer* create_water_color_layer(Picture::canvas* c, bool in_order, bool oil, Picture::picture* model) override {
        return water_color_layer::Create(Brush::ChosenBrush::get().definition(), c, in_order, oil, model);
    }

private:
    static LBM_Watercolor& lattice() { return *LBM_Watercolor::instance(); }
};

// The picture model's questions about the brush the program has chosen.
class LatticeBrush final : public Picture::ILatticeBrush {
public:
    bool is_LBM_watercolor() override { return is_lattice_watercolor_brush(chosen()); }
    int32_t dab_type() override { return chosen().dab_type; }
    int16_t method() override { return int16_t(chosen().pen_type); }

private:
    static const BrushDef::BrushDefinition& chosen() { return Brush::ChosenBrush::get().definition(); }
};

class WaterColorLayerMaker final : public Layers::IWaterColorLayers {
public:
    Picture::layer* make(Picture::canvas* c, const Rect& r) override { return water_color_layer::Create(c, &r); }
};

// Watercolour layers in native documents: read into a watercolour layer's
// own planes, whose wet state then follows the water read.
class NativeWet final : public FileIO::INativeWet {
public:
    Picture::layer* make_water_color(Picture::canvas& document, const Rect& r) override {
        return water_color_layer::Create(&document, &r);
    }
    void planes_read(Picture::layer& l) override {
        if (water_color_layer* w = as_water_color_layer(&l); w != nullptr && !w->is_wet_oil)
            w->TakeWetStateFromWater();
    }
    // Digital watercolour saved wet: the canvas or image layer takes a wet
    // state scanned from the plane read, so its paint shows, diffuses, dries
    // and is saved again as it was. (A watercolour or liquid-ink layer's wet
    // plane is one of its own planes.)
    void wet_plane_read(Picture::picture& p) override {
        if (p.kind == Picture::kCruiserWaterColor || p.kind == Picture::kCruiserLiquidInk) return;
        if (p.digital_wet != nullptr) {
            p.digital_wet->SetWetRect(&p);
            return;
        }
        auto* wet = new (std::nothrow) Brush::DigitalWet(&p, Brush::wet_paint::kUndoCode, false, kDigitalWetMethod);
        // A plane of dried paint leaves the picture as dry as it was saved.
        if (wet != nullptr && wet->AllDry()) {
            delete wet;
            wet = nullptr;
        }
        p.digital_wet = wet;
    }

private:
    // The digital watercolour method (not a marker): the wet state scans the
    // wet plane it is given.
    static constexpr int kDigitalWetMethod = 41;
};

Rect Unite(const Rect& a, const Rect& b) {
    if (a.right <= a.left || a.bottom <= a.top) return b;
    return UnitedRects(a, b);
}

// Asks the windows to show a layer-local rectangle of the layer.
void ShowChanged(water_color_layer* l, const Rect& r) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || r.right <= r.left || r.bottom <= r.top) return;
    Rect shown{int16_t(r.top + l->v), int16_t(r.left + l->h), int16_t(r.bottom + l->v + 1),
               int16_t(r.right + l->h + 1)};
    Registered<Picture::IDocumentWindows>::get().inval_back(c, nullptr, &shown);
}

// A redraw of the layer's image that could not write its rows is told to
// the user once, until a redraw succeeds again.
void NoteRedraw(water_color_layer* l, bool drawn) {
    if (drawn) {
        l->unrendered_reported = false;
        return;
    }
    if (l->unrendered_reported) return;
    l->unrendered_reported = true;
    stop_alert(kWetImageNotWrittenAlert);
}

// One tick of a layer, run for `brush`, and the redraw of what it changed.
bool Tick(const BrushDef::BrushDefinition& brush, water_color_layer* l) {
    Rect changed{0, 0, 0, 0};
    if (!l->suspension_loop(brush, &changed, true)) return false;
    NoteRedraw(l, l->draw_R(brush, &changed, true));
    ShowChanged(l, changed);
    return true;
}

// A stroke paints with the brush the program has chosen (its start took
// that brush): what it leaves on a watercolour layer follows that brush.
class WetStrokes final : public IWetStrokeOutput {
public:
    void painted(Picture::picture* p, const Rect& r) override {
        if (p != nullptr && p->kind == Picture::kCruiserLiquidInk) {
            liquid_ink_painted(p, r);
            return;
        }
        water_color_layer* l = as_water_color_layer(p);
        if (l == nullptr || r.right <= r.left || r.bottom <= r.top) return;
        l->dry = 0;
        l->wet_rect = Unite(l->wet_rect, r);
        const BrushDef::BrushDefinition& brush = stroke_brush();
        l->delayed_diffusion = brush.delayed_diffuse ? 1 : 0;
        if (l->delayed_diffusion) l->last_stroke_ticks = TickCount();
        if (l->flow_type == kFlowNone) l->SetFlowType(brush);
    }
    short prepare_stroke() override { return prepare_stroke_layer(stroke_brush()); }
    void prepare_depth(Picture::canvas* c, Picture::picture* target) override { prepare_depth_stroke(c, target); }
    // The pending paint shows at once; without delayed diffusion one tick
    // runs, while the stroke's step is still open.
    void stroke_ended(Picture::picture* p) override {
        water_color_layer* l = as_water_color_layer(p);
        if (l == nullptr || l->dry) return;
        const BrushDef::BrushDefinition& brush = stroke_brush();
        NoteRedraw(l, l->draw_R(brush, &l->wet_rect, false));
        if (!l->delayed_diffusion) Tick(brush, l);
    }

private:
    static const BrushDef::BrushDefinition& stroke_brush() { return Brush::ChosenBrush::get().definition(); }
};

// A session's seed starts the watercolour table of draws again, so that a
// replay draws what its recording drew, whatever ran before either.
class WatercolourRandomRestart final : public Script::IScriptRandomSources {
public:
    void restart(int seed) override { RandomBuffer::instance().Reset(seed); }
};

} // namespace

namespace {

// The picture model's media state as the brush media registered it, with
// the impasto services and the drying question answered here.
class WetMediaState final : public Picture::ForwardingMediaState {
public:
    void clear_impasto(Picture::canvas* c, bool with_undo) override { (void)Wet::clear_impasto(c, with_undo); }
    void create_impasto_db(Picture::picture* p) override { (void)Wet::create_impasto_db(p); }
    bool create_impasto(Picture::canvas* c) override { return Wet::create_impasto(c); }
    void record_impasto_toggle(bool on) override { rec_impasto_toggle(on); }
    void clone_source_changed() override {
        next().clone_source_changed();
        impasto_new_clone();
    }
    void dry_digital_wet_dialog(Picture::picture* p, bool& answer, bool with_undo) override {
        (void)Wet::dry_digital_wet_dialog(p, answer, with_undo);
    }
};

} // namespace

void install_wet_media_state() {
    static WetMediaState media;
    Picture::ForwardingMediaState::install(media);
}

bool wet_init() {
    static WatercolourRandomRestart random;
    Script::ScriptRandomSources::set(&random);
    static LatticeEngine engine;
    static LatticeBrush brush;
    static WaterColorLayerMaker maker;
    static WetStrokes strokes;
    static NativeWet native;
    Registered<Picture::ILatticeWatercolor>::set(&engine);
    Registered<Picture::ILatticeBrush>::set(&brush);
    Layers::WaterColorLayers::set(&maker);
    WetStrokeOutput::set(&strokes);
    Registered<FileIO::INativeWet>::set(&native);
    RandomBuffer::instance().Init(10000);
    Zantiq::Orvella::Wet::LBM_WatercolorUI::PauseDiffusion();
    Zantiq::Orvella::Wet::LBM_WatercolorUI::instance()->Initialize();
    attach_water_color_commands();
    attach_digital_wet_commands();
    impasto_init();
    register_liquid_ink();
    return true;
}

bool watercolour_idle_step(const BrushDef::BrushDefinition& brush) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    water_color_layer* l = c ? as_water_color_layer(c->selected_cruiser) : nullptr;
    if (l == nullptr || l->dry) return false;
    // While a stroke is being painted the layer waits: a tick between two of
    // its points could not be replayed there, as the stroke's points reach
    // the script only in runs of twenty and at its end.
    if (stroke_in_progress()) return false;
    if (l->delayed_diffusion && TickCount() - l->last_stroke_ticks < kDelayedDiffuseTicks) return false;
    Picture::undo_stack_entry* last = c->get_latest_commited_undo();
    if (last == nullptr || last->target != l ||
        std::find(std::begin(kFlowingSteps), std::end(kFlowingSteps), last->name_code) ==
            std::end(kFlowingSteps))
        return false;
    // The tick runs when the clock says, so its line is what replays it: the
    // script's replay runs the ticks the window ran, between the same lines.
    rec_diffuse_water_color_layer();
    return Tick(brush, l);
}

int watercolour_idle_wait() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    const water_color_layer* l = c ? as_water_color_layer(c->selected_cruiser) : nullptr;
    return l != nullptr && !l->dry ? int(kDelayedDiffuseTicks) : 0;
}

bool tick_and_show(const BrushDef::BrushDefinition& brush, water_color_layer* l) { return l != nullptr && Tick(brush, l); }

bool prepare_watercolour_layer(const BrushDef::BrushDefinition& brush) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    water_color_layer* l = as_water_color_layer(c->selected_cruiser);
    if (is_lattice_oil_brush(brush)) {
        // Wet oil paints on a temporary layer over the current picture: the
        // one still wet is painted on, else a new one lifts the picture.
        LBM_Watercolor* engine = LBM_Watercolor::instance();
        if (l != nullptr && l->is_wet_oil && engine->m_IsOil && engine->m_Layer == l) {
            l->CheckForWetMediaSwitch(brush, true);
        } else {
            if (l != nullptr && !l->is_wet_oil) l->CheckForWetMediaSwitch(brush, true);
            l = water_color_layer::Create(brush, c, true, true, nullptr);
        }
        if (l == nullptr) return false;
        l->SetFlowType(brush);
        return true;
    }
    if (l != nullptr) {
        l->CheckForWetMediaSwitch(brush, true);
        // Finishing wet oil removes its temporary layer, and the oil's owner
        // is current again: the brush needs a new watercolour layer then.
        l = as_water_color_layer(c->selected_cruiser);
    }
    if (l == nullptr) l = do_new_water_color_layer(brush, true);
    if (l == nullptr) return false;
    l->SetFlowType(brush);
    return true;
}

void finish_wet_paint() { LBM_Watercolor::instance()->Finalize(true, false); }

void release_wet_databases() {
    LBM_Watercolor* e = LBM_Watercolor::instance();
    e->DisposeDatabases();
    e->m_Layer = nullptr;
    e->m_IsDry = true;
    e->m_IsOil = false;
    e->m_OilOwner = nullptr;
}

// The lattice engine, the watercolour layers and the wet strokes start once
// compositing is up; the wet media's state (impasto, the question before
// drying) once the brush engine runs.
extern const Utility::StartUpRow kWetStartUp{
    .name = "wet", .phase = Utility::StartUpPhase::modules, .after = {"core-modules"}, .run = [] {
        (void)wet_init();
        return true;
    }};
extern const Utility::StartUpRow kWetMediaStartUp{.name = "wet-media",
                                                  .phase = Utility::StartUpPhase::modules,
                                                  .after = {"brush-engine"},
                                                  .run = [] {
                                                      install_wet_media_state();
                                                      return true;
                                                  }};

} // namespace Zantiq::Orvella::Wet
