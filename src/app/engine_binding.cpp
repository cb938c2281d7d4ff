#include "app/engine_binding.h"
#include "app/shell_parts.h"

#include "app/application_defaults.h"
#include "app/chosen_brush_door.h"
#include "app/current_colours.h"
#include "app/missing_services.h"
#include "app/paper_binding.h"
#include "app/pref_records.h"
#include "app/sampling_host.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/store_procs.h"
#include "brushpanels/tilt_mapper.h"
#include "content/types/gradient_ramp.h"
#include "document/edit_area.h"
#include "document/enhanced_ghost.h"
#include "masks/clone_span.h"
#include "picture/canvas.h"
#include "script/stroke_driver.h"
#include "tools/segmented_strokes.h"
#include "utility/queues.h"
#include "wet/lattice_grain.h"

namespace Picture = Zantiq::Orvella::Picture;

Picture::base_undo_stack_entry* canvas_get_latest_undo(Picture::canvas* c) {
    return c ? c->get_latest_undo() : nullptr;
}

Picture::base_undo_stack_entry* canvas_get_latest_redo(Picture::canvas* c) {
    if (c == nullptr || c->current_redo_list == nullptr || emptyqueue(c->current_redo_list)) return nullptr;
    return Picture::base_undo_stack_entry::FromLink(c->current_redo_list->next);
}

namespace Zantiq::Orvella::App::JitterUI {
bool UseJitter() {
    return Registered<App::IBrushUIState>::get().UseJitter();
}
} // namespace Zantiq::Orvella::App::JitterUI

namespace Zantiq::Orvella::App {
namespace {

// The application defaults' largest brush radius; null while they have
// none, so the brush code keeps its own bound rather than a bound of 0.
float* maxBrushRadius() {
    float& radius = ApplicationDefaults::ValueForMaxBrushRadius();
    return radius > 0.0f ? &radius : nullptr;
}

// What the media brushes (bristles, sprays, wet media) ask of the program
// above the engine: the rectangles they paint go to the stroke driver's
// redraw as the plain dabs' do, so the window shows them as they are painted.
class EngineToolHost : public Brush::IBrushToolHost {
public:
    void output_point_update(const Rect& area, short mode, bool now) override {
        ::output_point_update(&area, int16_t(mode), now);
    }
    // The application defaults' largest radius bounds the media dabs as it
    // bounds the plain ones; the host's own bound while they have none.
    float max_brush_radius() override {
        const float* radius = maxBrushRadius();
        return radius ? *radius : IBrushToolHost::max_brush_radius();
    }
    // The dab previews map the mouse's tilt as the strokes map the pen's.
    double mapped_tilt(double tilt) override {
        return ::Zantiq::Orvella::Brush::EngineToolHost::get().mapped_tilt(tilt);
    }
    // The current gradient's ramp table.
    void test_update_ramp() override { Content::test_update_ramp(); }
    const uint32_t* sample_ramp() override { return Content::sample_ramp(); }
};

// The application's settings and undo history as the engine asks for them.
class EngineAppAnswers : public Brush::IEngineAppHost {
public:
    float* max_brush_radius() override { return maxBrushRadius(); }
    bool use_jitter() override { return JitterUI::UseJitter(); }
    Picture::base_undo_stack_entry* latest_undo(Picture::canvas* c) override { return canvas_get_latest_undo(c); }
    Picture::base_undo_stack_entry* latest_redo(Picture::canvas* c) override { return canvas_get_latest_redo(c); }
};

// The tablet and the brush tool as the engine asks for them: the hard-media
// squeeze follows the pen's tilt through the tilt mapper, and the brush
// tool's straight-line strokes keep the bristles rigid.
class EngineToolAnswers : public Brush::IEngineToolHost {
public:
    double mapped_tilt(double tilt) override { return mTilt.GetMappedTilt(tilt); }
    bool draws_segmented_strokes() override { return Tools::get_draw_style_brush_value(); }

private:
    CTiltMapper mTilt;
};

// The program's active brush: the variant the panels, the tools and the
// scripts change and the engine's strokes paint with, and the engine's state
// built over it. Kept with the shell's parts, so a second start in one
// process finds the same brush and engine.
class ProgramBrush : public Brush::IActiveBrushOwner {
public:
    Brush::ActiveBrush& brush() override { return mBrush; }
    Brush::brush_engine& engine() override { return mEngine; }

private:
    Brush::ActiveBrush mBrush;
    Brush::brush_engine mEngine{mBrush};
};

// Fills, effects and plug-ins read the clone source through the clone
// mapping of the engine the program's brush paints with, and the wet
// lattice reads that engine's paper grain.
class ProgramCloneSpans : public Masks::EngineCloneSpans {
public:
    ProgramCloneSpans() : EngineCloneSpans(App::TheShellParts().held<ProgramBrush>().engine()) {}
};
class ProgramLatticeGrain : public EngineLatticeGrain {
public:
    ProgramLatticeGrain()
        : EngineLatticeGrain(App::TheShellParts().held<ProgramBrush>().engine()) {}
};

} // namespace

void InitBrushEngine(int16_t main_rsrcid) {
    Brush::ActiveBrushOwner::set(&App::TheShellParts().held<ProgramBrush>());
    install_chosen_brush();
    Brush::BrushToolHost::set(&App::TheShellParts().held<EngineToolHost>());
    Brush::EngineAppHost::set(&App::TheShellParts().held<EngineAppAnswers>());
    ::Zantiq::Orvella::Brush::EngineToolHost::set(&App::TheShellParts().held<EngineToolAnswers>());
    // Unless a test registered its own.
    if (!Masks::CloneSpanSource::isRegistered())
        Masks::CloneSpanSource::set(&App::TheShellParts().held<ProgramCloneSpans>());
    if (!LatticeGrain::isRegistered())
        LatticeGrain::set(&App::TheShellParts().held<ProgramLatticeGrain>());
    Brush::EngineContext context;
    // The stroke driver owns the drawing picture and canvas, the stroke's
    // direction, radius and last colour, and the stroke's undo; it registers
    // its stroke host.
    fill_stroke_host(context);
    context.main_rsrcid = main_rsrcid;
    // The two preference bytes the engine reads live in the preference record.
    context.preserve_transparency = &prefs[kPrefsPreserveTransparency];
    context.pick_up_underlying = &prefs[kPrefsPickUpUnderlying];
    // Grain-sensitive dabs sample the installed paper.
    BindPaperGrain(context);
    install_brush_sampling(context);
    // The particle brushes report their particles to the brush ghost.
    Document::install_particle_ghost();
    // The engine's redraws of a canvas and its busy cursor reach the windows.
    Document::install_engine_display();
    // The engine paints with the current colours' own words.
    CurrentColours::get().bindEngineColours(context);
    BEInit(Brush::ActiveBrushOwner::get(), context);
    CurrentColours::get().preinitColorPicker();
}

} // namespace Zantiq::Orvella::App
