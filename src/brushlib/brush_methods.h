// The brush method as the user chooses it: a method category (buildup,
// cover, eraser, drip, cloning, wet, digital wet, marker, plug-in) and a
// submethod within it, converted to and from the method type of the current
// brush, shown by the method popups and recorded into running scripts.
#pragma once

#include <cstdint>
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kPluginMethodScriptLine{"proc_plugin_method", 20, "plugin_method", -1, nullptr, -1, 287, 0x0001, 0, -1, false, nullptr};

namespace Zantiq::Orvella::BrushLib {

// Update categories of the two popups.
enum : int16_t { kUpdateBrushMethod = 54, kUpdateBrushSubmethod = 86 };
// Update categories of the controls the method enables: the grain controls
// (where paper grain applies) and the nozzle rank inverts (image-hose strokes).
enum : int16_t {
    kUpdateExpressionGrain = 169,
    kUpdateExpressionGrainInvert = 170,
    kUpdateBrushGrainRandom = 49,
    kUpdateBrushGrain = 48,
    kUpdateDirectionGrain = 33,
    kUpdateNozzleRank1Invert = 240,
    kUpdateNozzleRank2Invert = 242,
    kUpdateNozzleRank3Invert = 244,
};
// The category of plug-in methods, and the pair of a type no table holds.
// The category of the cloning methods.
inline constexpr int16_t kClonerMethodCategory = 4;
inline constexpr int16_t kPluginMethodCategory = 8;
inline constexpr int16_t kNoMethodCategory = 9;
inline constexpr int16_t kNoMethodSubmethod = 2;

// The pair of a method type: a plug-in type (100 and up) is category 8 with
// submethod type - 100; a type no table holds gives category 9, submethod 2.
void type_to_method_indexes(int16_t type, int16_t& category, int16_t& submethod);
// The method type of a pair; false (type unchanged) for a pair that names none.
bool method_indexes_to_type(int16_t category, int16_t submethod, int16_t& type);

int16_t get_methods_category();
int16_t get_methods_subcategory();
// Store a popup's value and show it.
void set_brush_method(int16_t category);
void set_brush_submethod(int16_t submethod);
// A new submethod: the pair becomes the current brush's method type (a pair
// that names none keeps the type), which is made live and, unless a preview
// stroke is being drawn, recorded; the wet, clone, grain and nozzle controls
// are enabled as the brush now allows.
void methods_respond_proc();
// A new category: it starts at its first submethod.
void methods_respond_proc_2();
// After a change that can make the methods apply or not (dab type, brush
// source, stroke type): both popups shown and enabled as the brush uses
// methods, then the pair applied.
void total_method_update();
// The pair taken from the current brush's method type and shown, then as
// total_method_update.
void inval_method_popup();

} // namespace Zantiq::Orvella::BrushLib
