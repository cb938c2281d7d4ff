// The method category and submethod of the current brush.
#include "brushlib/brush_methods.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
#include "brushdef/brush_definition_neighbours.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_pictures.h"
#include "brushparams/brush_parameters.h"
#include "script/session.h"

#include "script/builtin_vocabulary.h"
#include <array>
#include <cstring>
#include <vector>

namespace Zantiq::Orvella::BrushLib {

namespace {

constexpr int16_t kFirstPluginType = 100;

// The method types of each category, by submethod, in the popups' order.
const std::array<std::vector<int16_t>, 8>& MethodTables() {
    static const std::array<std::vector<int16_t>, 8> tables = {{
        {3, 6, 21, 9, 10},                // buildup
        {1, 2, 4, 5, 7, 8, 46},           // cover
        {15, 19, 20, 16, 40},             // eraser
        {17, 32, 31, 33},                 // drip
        {13, 11, 14, 12, 18},             // cloning
        {22, 24, 23, 25, 26, 27, 28, 29, 30}, // wet
        {41, 43, 42},                     // digital wet
        {44, 45},                         // marker
    }};
    return tables;
}

void ShowPair() {
    IBrushControls& controls = Registered<IBrushControls>::get();
    controls.update_short(kUpdateBrushMethod, State().methods_category, false);
    controls.update_short(kUpdateBrushSubmethod, State().methods_subcategory, false);
}

constexpr int16_t kCloningMethodCategory = 4;
constexpr int16_t kImageHoseStrokeType = 3;
constexpr int8_t kDirectionGrainAnimator = 3;
// The script token of a plug-in method, carrying the plug-in's identifier.
constexpr short kPluginMethodToken = kPluginMethodScriptLine.token;

// Running recordings get the method: an engine method as the method
// parameter, a plug-in method as the current plug-in brush's name, or as
// the soft cover when no plug-in brush is current.
void RecordMethod(const BrushDef::BrushDefinition& b) {
    if (b.pen_type < kFirstPluginType) {
        rec_short_parameter_change(kParamMethod, b.pen_type);
        return;
    }
    BrushDef::IPluginBrushes& plugins = Registered<BrushDef::IPluginBrushes>::get();
    plugins.update_plugin_brushes();
    const unsigned char* name = plugins.current_plugin_brush_name();
    if (name && name[0] > 0) {
        unsigned char copy[256];
        std::memcpy(copy, name, std::size_t(name[0]) + 1);
        rec_pascal_string(kPluginMethodToken, copy);
    } else {
        rec_short_parameter_change(kParamMethod, 2);
    }
}

// The wet-media controls apply to the wet abrasive and wet buildup methods
// of the wet dab types, and to the wet methods of the plain bitmap dabs
// outside image-hose strokes.
bool WetControlsApply(const BrushDef::BrushDefinition& b) {
    const int32_t dab = b.dab_type;
    const int16_t method = b.pen_type;
    const bool wetDab = (dab >= 26 && dab <= 30) || (dab >= 44 && dab <= 46);
    if (wetDab && (method == 22 || method == 24)) return true;
    const bool plainDab = dab < 6 || dab == 48 || dab == 49 || dab == 50 || dab == 52;
    return plainDab && b.stroke_type != kImageHoseStrokeType && method >= 22 && method <= 24;
}

// The pair becomes the method type and is made live; recorded when asked
// (a popup's answer) or when the type changed, never for a preview stroke.
void ApplyPair(bool record) {
    const BrushDef::BrushDefinition& b = Brush::ChosenBrush::get().definition();
    const int16_t before = b.pen_type;
    int16_t type = b.pen_type;
    const bool paired = method_indexes_to_type(State().methods_category, State().methods_subcategory, type);
    Brush::ChosenBrush::get().choose(
        [paired, type](BrushDef::BrushDefinition& chosen) {
            if (paired) chosen.pen_type = type;
        },
        true);
    if ((record || b.pen_type != before) && !IsDoingStrokePreview()) RecordMethod(b);
    IBrushControls& controls = Registered<IBrushControls>::get();
    Host().enableWetControls(WetControlsApply(b));
    Host().enableCloneControls(State().methods_category == kCloningMethodCategory || b.clone_sample != 0);
    const bool grain = b.uses_grain();
    for (int16_t category : {kUpdateExpressionGrain, kUpdateExpressionGrainInvert, kUpdateBrushGrainRandom,
                             kUpdateBrushGrain})
        controls.enable_category(category, grain);
    controls.enable_category(kUpdateDirectionGrain, grain && b.grain_animator == kDirectionGrainAnimator);
    for (int16_t category : {kUpdateNozzleRank1Invert, kUpdateNozzleRank2Invert, kUpdateNozzleRank3Invert})
        controls.enable_category(category, b.stroke_type == kImageHoseStrokeType);
    BrushDef::IPluginBrushes& plugins = Registered<BrushDef::IPluginBrushes>::get();
    plugins.update_plugin_brushes();
    Brush::ChosenBrush::get().choose(
        [&plugins](BrushDef::BrushDefinition& chosen) { plugins.plugin_brush_variant_save(chosen); }, false);
    controls.brush_caution_icon();
}

} // namespace

void type_to_method_indexes(int16_t type, int16_t& category, int16_t& submethod) {
    if (type >= kFirstPluginType) {
        category = kPluginMethodCategory;
        submethod = int16_t(type - kFirstPluginType);
        return;
    }
    const auto& tables = MethodTables();
    for (std::size_t c = 0; c < tables.size(); ++c)
        for (std::size_t s = 0; s < tables[c].size(); ++s)
            if (tables[c][s] == type) {
                category = int16_t(c);
                submethod = int16_t(s);
                return;
            }
    category = kNoMethodCategory;
    submethod = kNoMethodSubmethod;
}

bool method_indexes_to_type(int16_t category, int16_t submethod, int16_t& type) {
    if (category == kPluginMethodCategory && submethod >= 0) {
        type = int16_t(kFirstPluginType + submethod);
        return true;
    }
    const auto& tables = MethodTables();
    if (category < 0 || std::size_t(category) >= tables.size() || submethod < 0 ||
        std::size_t(submethod) >= tables[category].size())
        return false;
    type = tables[category][submethod];
    return true;
}

int16_t get_methods_category() { return State().methods_category; }
int16_t get_methods_subcategory() { return State().methods_subcategory; }

void set_brush_method(int16_t category) {
    State().methods_category = category;
    Registered<IBrushControls>::get().update_short(kUpdateBrushMethod, category, false);
}

void set_brush_submethod(int16_t submethod) {
    State().methods_subcategory = submethod;
    Registered<IBrushControls>::get().update_short(kUpdateBrushSubmethod, submethod, false);
}

void methods_respond_proc() { ApplyPair(true); }

void total_method_update() {
    const bool uses = Brush::ChosenBrush::get().definition().uses_methods();
    IBrushControls& controls = Registered<IBrushControls>::get();
    ShowPair();
    controls.enable_category(kUpdateBrushMethod, uses);
    controls.enable_category(kUpdateBrushSubmethod, uses);
    // A refresh records only a method that it changed.
    ApplyPair(false);
}

void methods_respond_proc_2() {
    set_brush_submethod(0);
    set_brush_method(State().methods_category);
    methods_respond_proc();
}

void inval_method_popup() {
    BrushLibraryState& state = State();
    type_to_method_indexes(Brush::ChosenBrush::get().definition().pen_type, state.methods_category,
                           state.methods_subcategory);
    total_method_update();
}

} // namespace Zantiq::Orvella::BrushLib
