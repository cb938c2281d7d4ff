// The method category and submethod of the current brush.
#include "brush/library/brush_methods.h"

#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
#include "brush/library/brush_library_state.h"
#include "brush/params/brush_parameters.h"
#include "script/session.h"

#include <array>
#include <vector>

namespace Zantiq::Orvella::BrushLibrary {

namespace {

// Plug-in types are this base plus the submethod, so type 103 is plug-in submethod 3. Types listed
// in the tables must stay below it, or type_to_method_indexes would take them for plug-ins.
constexpr int16_t kFirstPluginType = 100;

// The method types of each category, by submethod, in the popups' order.
const std::array<std::vector<int16_t>, 8>& MethodTables() {
    // Row is category and position is submethod, so moving an entry changes what a pair held in
    // the library state stands for.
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

} // namespace

// Finds the pair by searching the rows in order: type 21 is the third entry of row 0 and gives (0,
// 2). Both outputs are set on every path.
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

// The inverse of type_to_method_indexes: (1, 5) gives type 8. On false, type keeps the caller's
// value.
bool method_indexes_to_type(int16_t category, int16_t submethod, int16_t& type) {
    if (category == kPluginMethodCategory && submethod >= 0) {
        type = int16_t(kFirstPluginType + submethod);
        return true;
    }
    const auto& tables = MethodTables();
    // Negative values are rejected before the casts, which would turn them into huge indexes, and
    // category is checked before it selects a row.
    if (category < 0 || std::size_t(category) >= tables.size() || submethod < 0 ||
        std::size_t(submethod) >= tables[category].size())
        return false;
    type = tables[category][submethod];
    return true;
}

int16_t get_methods_category() { return State().methods_category; }
int16_t get_methods_subcategory() { return State().methods_subcategory; }

void set_brush_method(int16_t category) {
    // Changes the state and the control but not the pen type; methods_respond_proc applies the
    // pair to the brush.
    State().methods_category = category;
    Registered<IBrushControls>::get().update_short(kUpdateBrushMethod, category, false);
}

void set_brush_submethod(int16_t submethod) {
    State().methods_subcategory = submethod;
    Registered<IBrushControls>::get().update_short(kUpdateBrushSubmethod, submethod, false);
}

void methods_respond_proc() {
    int16_t type = glbOrvella.bdef.pen_type;
    // A pair that names no method leaves the pen type as it was, and nothing is recorded.
    if (!method_indexes_to_type(State().methods_category, State().methods_subcategory, type)) return;
    glbOrvella.bdef.pen_type = type;
    set_pen_type();
    // A plug-in method without a plug-in brush is recorded as the soft cover.
    rec_short_parameter_change(kParamMethod, type < kFirstPluginType ? type : int16_t(2));
}

void methods_respond_proc_2() {
    // Rows differ in length, so a submethod kept from the old category might not exist in the new
    // one: index 8 is valid in the wet row but past the end of the marker row. Index 0 exists in
    // each row.
    set_brush_submethod(0);
    set_brush_method(State().methods_category);
    methods_respond_proc();
}

void inval_method_popup() {
    BrushLibraryState& state = State();
    // Runs the other way from methods_respond_proc: the pen type decides the pair, and the brush
    // is not changed.
    type_to_method_indexes(glbOrvella.bdef.pen_type, state.methods_category, state.methods_subcategory);
    ShowPair();
}

} // namespace Zantiq::Orvella::BrushLibrary
