// The attributes of document shapes as the program changes them: the current
// attribute values that every change stores first, the per-layer procedures
// that then write one attribute into each selected shape (groups walked), the
// shape preference record with its store, the default attributes of new
// shapes and the shapes property bar kept in step through its categories.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Shapes {

// ---- update categories of the shapes property bar
inline constexpr short kShapeFillCategory = 306;       // fill switch, set from the bar and the dialog
inline constexpr short kPBShapeStrokeCategory = 372;   // stroke switch of the selected shapes
inline constexpr short kPBShapeFillCategory = 373;     // fill switch, as UpdateShapePB shows it
inline constexpr short kPBStrokeColourCategory = 374;  // stroke colour of the selected shapes
inline constexpr short kPBFillColourCategory = 375;    // fill colour of the selected shapes
inline constexpr short kPBDefaultStrokeCategory = 376;
inline constexpr short kPBDefaultFillCategory = 377;
inline constexpr short kPBDefaultStrokeColourCategory = 378;
inline constexpr short kPBDefaultFillColourCategory = 379;

// ---- tools the bar tells apart
inline constexpr short kPenTool = 11, kQuickCurveTool = 12, kRectShapeTool = 13, kOvalShapeTool = 14;
bool is_pen_tool(int tool);        // 11, 12
bool is_rect_shape_tool(int tool); // 13, 14
bool is_shape_edit_tool(int tool); // 16 to 20, 34

// ---- the shape preference record ("SHPF" 1, 62 bytes, little-endian as it lies in memory)
inline constexpr std::size_t kShapePrefsBytes = 62;
inline constexpr uint32_t kShapePrefsType = 0x53485046; // "SHPF"
inline constexpr int16_t kShapePrefsId = 1;
namespace ShapePrefs {
inline constexpr std::size_t flags = 0;            // bits 0/2 fill pen shapes, 1/3 stroke them, 4 markers
inline constexpr std::size_t default_flags = 4;    // flags of the default shape
inline constexpr std::size_t path_colour = 8;
inline constexpr std::size_t point_colour = 12;
inline constexpr std::size_t wing_colour = 16;
inline constexpr std::size_t fill_colour = 24;
inline constexpr std::size_t stroke_colour = 28;
inline constexpr std::size_t fill_opacity = 32;    // low 16 bits
inline constexpr std::size_t stroke_opacity = 36;
inline constexpr std::size_t miter_limit = 40;     // 16.16
inline constexpr std::size_t stroke_width = 44;    // 16.16
inline constexpr std::size_t flatness = 48;        // 16-bit, whole pixels
inline constexpr std::size_t cap = 50;             // 16-bit
inline constexpr std::size_t join = 52;            // 16-bit
} // namespace ShapePrefs
inline constexpr uint32_t kPenFillFlags = 0x5, kPenStrokeFlags = 0xA;

// ---- the current attribute values (`sn_*`)
struct current_shape_attributes {
    bool has_stroke = false;
    bool has_fill = true;
    bool even_odd_fill = false;
    int16_t cap = 0;
    int16_t join = 0;
    uint32_t stroke = 0;
    uint32_t fill = 0;
    uint16_t stroke_opacity = 0xFFFF;
    uint16_t fill_opacity = 0xFFFF;
    int32_t stroke_width = 3 << 16; // 16.16 pixels
    int32_t miter_limit = 7 << 16;  // 16.16
    int32_t flatness = 1 << 16;     // 16.16 pixels
    unsigned char name[256] = {};   // length-prefixed
};

// Whether every scanned shape agreed on an attribute (or the user set it).
struct attribute_agreement {
    bool fill = true, has_fill = true, stroke = true, has_stroke = true, cap = true, join = true,
         even_odd_fill = true, stroke_opacity = true, fill_opacity = true, stroke_width = true,
         miter_limit = true, flatness = true;
    void set_all(bool value) { *this = attribute_agreement{value, value, value, value, value, value,
                                                          value, value, value, value, value, value}; }
};

struct ShapeAttributeState {
    current_shape_attributes sn;
    attribute_agreement single;
    bool scan_first = true;
    // The current colour the default fill colour last followed; none yet.
    uint32_t followed_colour = 0xFFFFFFFFu;
};

// The process's attribute state (main thread only, asserted).
ShapeAttributeState& shape_attributes();

// The shape preference record in memory (the shell's, once it registered
// it with the preferences; a new record's values before).
unsigned char* shapes_preferences();
uint32_t shape_prefs_u32(std::size_t offset);
void set_shape_prefs_u32(std::size_t offset, uint32_t value);
uint16_t shape_prefs_u16(std::size_t offset);
void set_shape_prefs_u16(std::size_t offset, uint16_t value);

// The record of default attributes new shapes get.
Picture::shape& default_shape();

// ---- per-layer procedures: a group hands itself to every member, a shape
// takes the current value, null and other kinds are left alone.
void set_has_stroke_proc(Picture::cruiser* item);
void set_has_fill_proc(Picture::cruiser* item);
void set_even_odd_fill_proc(Picture::cruiser* item);
void set_cap_proc(Picture::cruiser* item);
void set_join_proc(Picture::cruiser* item);
void set_stroke_proc(Picture::cruiser* item);
void set_fill_proc(Picture::cruiser* item);
void set_stroke_opacity_proc(Picture::cruiser* item);
void set_fill_opacity_proc(Picture::cruiser* item);
void set_stroke_width_proc(Picture::cruiser* item);
void set_miter_limit_proc(Picture::cruiser* item);
void set_flatness_proc(Picture::cruiser* item);
void set_name_proc(Picture::cruiser* item);
// Records each shape's attributes in the current undo entry.
void shape_attr_undo_proc(Picture::cruiser* item);

using layer_proc = void (*)(Picture::cruiser*);
// Applies the procedure to every selected layer of the main canvas.
void for_all_selected_shapes(layer_proc proc);
// Applies the procedures in order, each to every selected layer.
void apply_to_selected_shapes(std::initializer_list<layer_proc> procs);
// Whether the item is a shape, or a group holding a shape at any depth.
bool holds_shapes(Picture::cruiser* item);
// Whether the item is a shape, or a group made only of shapes (and groups of them).
bool only_shapes(Picture::cruiser* item);

// Opens undo entry 214 on the main canvas, keeps the canvas and its current
// layer in it and records the attributes of every selected shape. False
// when no entry could be opened.
bool open_shape_attribute_undo();

// A 16.16 flatness rounded to whole pixels.
int16_t flatness_pixels(int32_t fixed);
// A float from a control as 16.16: trunc(v * 65536 + 0.5), in range.
int32_t fixed_from_float(double value);
// An opacity from a control or a script (16.16, 1.0 opaque) as a shape's 16-bit value.
uint16_t opacity_from_fixed(int32_t fixed);

// ---- getters
bool GetCurrentShapeStroke();
bool GetCurrentShapeFill();
uint32_t GetCurrentShapeStrokeColor();
uint32_t GetCurrentShapeFillColor();
bool GetDefaultPenShapeFill();
bool GetDefaultPenShapeStroke();
bool GetDefaultRectShapeFill();
bool GetDefaultRectShapeStroke();
uint32_t GetDefaultShapeFillColor();
uint32_t GetDefaultShapeStrokeColor();

// ---- the preference record
// Copies the 62 bytes out (nothing for null).
void read_shapes_settings(unsigned char* out);
// Copies them in (nothing for null), stores the record and refreshes the
// channel list, the layer list and the menus.
void write_shapes_settings(const unsigned char* in);
// Stores the record; a record that cannot be copied is deleted from the
// store rather than left stale. False when the store refused.
bool save_shape_prefs();

// ---- property bar and colour panel
void set_pb_shape_stroke(bool on);
void set_pb_shape_fill(bool on);
void set_pb_shape_stroke_color(uint32_t rgb);
void set_pb_shape_fill_color(uint32_t rgb);
void ShapesPB_OnColorPalFgChange(uint32_t rgb);
void ShapesPB_OnColorPalBgChange(uint32_t rgb);
void UpdateShapePB(Picture::cruiser* item);
void ResetShapePB();
void UpdateDefaultShapePB();
void UpdateShapeDefaultStrokeColor();
void UpdateShapeDefaultFillColor();
void set_pb_shape_default_stroke_color(uint32_t rgb);
void set_pb_shape_default_fill_color(uint32_t rgb);
// New shapes fill with the current colour: the default fill colour (which
// new and converted shapes take, and the shapes bar's fill swatch shows)
// takes the colour current now when it is not the one it followed last, so
// a fill picked in the bar holds until the current colour changes. Called
// when the current colours change and before shapes are made.
void follow_current_colour();
void set_pb_shape_default_stroke(bool on);
void set_pb_shape_default_fill(bool on);
// Copies the current attribute values into the defaults and stores the record.
void set_shape_defaults();

// What the attributes ask of the program around them. Headless: the current
// tool is the tool selector's, the current colours are the dropper's (the
// secondary one not kept), no swatch or window is shown.
class IShapeAttributesHost {
public:
    virtual ~IShapeAttributesHost() = default;
    virtual int current_tool();
    virtual uint32_t main_colour();
    virtual uint32_t secondary_colour() { return 0xFFFFFF; }
    // Sets the secondary colour, then the main one, and leaves the main one active.
    virtual void set_current_colours(uint32_t /*secondary*/, uint32_t main);
    // The shapes bar's swatches.
    virtual void show_default_stroke_colour(uint32_t /*rgb*/) {}
    virtual void show_default_fill_colour(uint32_t /*rgb*/) {}
    // The layer panel's line-width and opacity controls.
    virtual void set_shape_linewidth(int32_t /*fixed*/) {}
    virtual void set_floater_opacity(int32_t /*fixed*/) {}
    // Shows the window of that layout and returns at once; `finished` hears 1
    // for OK, 0 for Cancel. False when no window can be shown (then
    // `finished` is never called).
    virtual bool show_dialog(const std::wstring& /*layout*/, std::function<void(int)> /*finished*/) {
        return false;
    }
    // Whether another window that stays open beside the documents is open.
    virtual bool other_semi_modal_open() { return false; }
    virtual void menu_update() {}
};
using ShapeAttributesHost = Registered<IShapeAttributesHost>;

// The bar's control functions and the attribute script lines, at start-up.
void install_shape_attributes();

} // namespace Zantiq::Orvella::Shapes
