// A family of a brush panel's 16.16 sliders read from one table (the water
// and the well sliders): each row names its value in the family's record, the
// brush float it mirrors, its script face, the category that shows it and the
// command that reaches it (its procedures are bound to that number). The setter, the settled and
// live steps, the stuffer, the script request and their attachment are
// written here once for every family.
#pragma once

#include <cstdint>
#include <utility>

#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "brushpanels/slider_script_face.h"
#include "brushparams/brush_parameters.h"
#include "brush/engine/chosen_brush.h"
#include "commands/control_procs.h"
#include "commands/palette_dispatch.h"
#include "platform/core/main_thread.h"

struct slider_object;
struct token_header;

namespace Zantiq::Orvella::BrushPanels::Scripts {

template <class Values>
struct FamilySlider {
    int32_t Values::*global;
    float BrushDef::BrushDefinition::*field; // null: the family's own encoding
    SliderScriptFace face;
    short category;
    short command; // its procedures are bound to it
};

// `Family` gives `Values`, `values()`, the table `kSliders` and its hooks:
//   set_encoded(k, v): a row without a float field takes the value;
//   before_set(k, old, v): a new value is about to be set;
//   after_respond(k): the settled step has shown the value;
//   shows_whole(k), whole_value(k): the category shows a whole number (the
//     field was set while the slider moved: the settled step only records).
template <class Family>
struct SliderFamily {
    static const BrushDef::BrushDefinition& brush() { return Brush::ChosenBrush::get().definition(); }
    static IBrushControls& controls() { return Registered<IBrushControls>::get(); }
    static const auto& row(int k) { return Family::kSliders[k]; }
    static int32_t& global(int k) { return Family::values().*row(k).global; }

    // Global to field: a float in single precision, or the family's encoding.
    static void set_field(int k, int32_t v) {
        if (row(k).field) change_definition_field(row(k).field, float(v) * (1.0f / 65536.0f));
        else Family::set_encoded(k, v);
    }
    static void set(int k, int32_t v) {
        ORVELLA_ASSERT_MAIN_THREAD();
        Family::before_set(k, global(k), v);
        global(k) = v;
        set_field(k, v);
        controls().update_fixed(row(k).category, v, false);
        controls().update_variant_preview();
    }
    // The settled step: the value is stored, recorded and shown.
    static void respond(int k) {
        ORVELLA_ASSERT_MAIN_THREAD();
        const int32_t v = global(k);
        if (Family::shows_whole(k)) {
            rec_long_parameter_change(row(k).face.parameter, v);
            controls().update_short(row(k).category, Family::whole_value(k), false);
            return;
        }
        set_field(k, v);
        rec_long_parameter_change(row(k).face.parameter, v);
        controls().update_fixed(row(k).category, v, false);
        Family::after_respond(k);
    }
    // The live step: the slider has stored its value already.
    static void change(int k) {
        ORVELLA_ASSERT_MAIN_THREAD();
        set_field(k, global(k));
        if (Family::shows_whole(k)) controls().update_short(row(k).category, Family::whole_value(k), true);
        else controls().update_fixed(row(k).category, global(k), true);
    }
    static bool script(int k, short call, session_channel* channel, char** text) {
        return slider_script_request(row(k).face, call, channel, text, [k](int32_t v) { set(k, v); });
    }

    // Each row's procedures as plain functions, as callers and tables take them.
    template <int K> static void set_of(int32_t v) { set(K, v); }
    template <int K> static void respond_of() { respond(K); }
    template <int K> static int32_t* stuffer_of(slider_object*) { return &global(K); }
    template <int K> static bool script_of(short call, session_channel* channel, token_header*, char** text, bool) {
        return script(K, call, channel, text);
    }

    // Attaches every row's palette action (the value set, then the settled
    // step) and binds to its command its live step (the family's own
    // function of each row, in table order) and its stuffer.
    template <int Count> static void attach_procedures(const Commands::ChangeProc (&changes)[Count]) {
        attach(changes, std::make_integer_sequence<int, Count>());
    }

private:
    template <int Count, int... K>
    static void attach(const Commands::ChangeProc (&changes)[Count], std::integer_sequence<int, K...>) {
        using namespace Zantiq::Orvella::Commands;
        PaletteActions& actions = PaletteActions::instance();
        ControlProcedures& named = ControlProcedures::instance();
        (
            [&] {
                actions.attach(row(K).command, [](const PaletteCall& call) {
                    set(K, call.fixed);
                    respond(K);
                });
                named.bind_slider(row(K).command, changes[K], &stuffer_of<K>);
            }(),
            ...);
    }
};

} // namespace Zantiq::Orvella::BrushPanels::Scripts

// The plain functions of one row (`stem` its name, k its row of `Sliders`, a
// SliderFamily): its setter, settled step, stuffer and script procedure, as
// the family's header declares them.
#define ORVELLA_FAMILY_SLIDER(Sliders, stem, k)                                                                       \
    void set_##stem(int32_t value) { Sliders::set(k, value); }                                                        \
    void stem##_respond_proc() { Sliders::respond(k); }                                                               \
    int32_t* stem##_stuffer(slider_object* slider) { return Sliders::stuffer_of<k>(slider); }                         \
    bool proc_##stem##_slider(short call, session_channel* channel, token_header*, char** text, bool) {               \
        return Sliders::script(k, call, channel, text);                                                               \
    }
