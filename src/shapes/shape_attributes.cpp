// The current attribute values of shapes, the per-layer procedures that
// write them, the shape preference record and the shapes property bar.
#include "shapes/shape_attributes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/item_name_rows.h"
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/picture.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_records.h"
#include "platform/classic/memory.h"
#include "platform/core/main_thread.h"
#include "prefs/prefs_dialog_host.h"
#include "prefs/settings_store.h"
#include "shapes/shape_attribute_scripts.h"
#include "shapes/shape_defaults.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_walk.h"
#include "tools/dropper_tool.h"
#include "tools/tool_selector.h"

namespace PrefsDialog = Zantiq::Orvella::Prefs::PrefsDialog;

namespace Zantiq::Orvella::Shapes {

namespace {

// The same number as the token of kSetShapeAttributesScriptLine. open_shape_attribute_undo gives
// it to the undo entry it opens, so keep the two in step.
constexpr short kShapeAttributesUndoCode = 214;
using Zantiq::Orvella::Commands::ItemNames::command_number;
// The numbers are looked up from the command names at compile time. install_shape_attributes binds
// each of them to its setter.
constexpr short kTogglePBShapeStroke = command_number("Toggle PB Shape Stroke"),
                kTogglePBShapeFill = command_number("Toggle PB Shape Fill"),
                kTogglePBDefaultStroke = command_number("Toggle PB Default Shape Stroke"),
                kTogglePBDefaultFill = command_number("Toggle PB Default Shape Fill");

// The kind test is what makes the static_cast valid. Null and every other kind of item come back
// as null, so callers test one pointer.
Picture::shape* as_shape(Picture::cruiser* item) {
    return item != nullptr && item->kind == Picture::kCruiserShape ? static_cast<Picture::shape*>(item) : nullptr;
}

// A group hands the procedure to each member; a shape gets the change.
template <class Change>
void each_shape(Picture::cruiser* item, Change&& change) {
    if (item == nullptr) return;
    if (item->kind == Picture::kCruiserGroup) {
        // The group itself never reaches the change, and members that are not shapes are passed
        // over, so a mixed group can be handed in whole.
        Layers::for_all_floaters_in_group(static_cast<Picture::cruiser_group*>(item), [&](Picture::cruiser* member) {
            if (Picture::shape* s = as_shape(member)) change(*s);
        });
    } else if (Picture::shape* s = as_shape(item)) {
        change(*s);
    }
}

// Touches only the bits in the mask and leaves the rest of the flags word alone: flags 0x5 with
// bit 0x4 switched off become 0x1.
void set_flag(Picture::shape& s, uint32_t bit, bool on) { s.flags = on ? (s.flags | bit) : (s.flags & ~bit); }

// A live reference to the shared values, not a snapshot. The set procedures read it as they run,
// so a new value must be stored in the state before they are applied.
const current_shape_attributes& sn() { return shape_attributes().sn; }

IShapeAttributesHost& host() { return ShapeAttributesHost::get(); }

bool have_main_canvas() { return Picture::canvas::GetCanvasMainBuffer() != nullptr; }

// The default switch of the current tool: the default shape's flag bit for
// the rectangle-type tools, the pen-shape pair of the record for the pen tools.
void set_tool_default_switch(bool fill, bool on) {
    const int tool = host().current_tool();
    if (is_rect_shape_tool(tool)) {
        // Rectangle-type tools keep their switch in the default shape itself. The preference
        // record gets it only when set_shape_defaults copies the flags over.
        set_flag(default_shape(), fill ? Picture::kCruiserHasFill : Picture::kCruiserHasStroke, on);
    } else if (is_pen_tool(tool)) {
        const uint32_t mask = fill ? kPenFillFlags : kPenStrokeFlags;
        // Pen tools keep their switch in the record, changed here in memory only; save_shape_prefs
        // is what stores it. The read, change and write back preserve the other flags of the word.
        const uint32_t flags = shape_prefs_u32(ShapePrefs::flags);
        set_shape_prefs_u32(ShapePrefs::flags, on ? (flags | mask) : (flags & ~mask));
    }
}

} // namespace

// ---------------------------------------------------------------- tools

bool is_pen_tool(int tool) { return tool == kPenTool || tool == kQuickCurveTool; }
bool is_rect_shape_tool(int tool) { return tool == kRectShapeTool || tool == kOvalShapeTool; }
bool is_shape_edit_tool(int tool) { return (tool >= 16 && tool <= 20) || tool == 34; }

int IShapeAttributesHost::current_tool() { return Zantiq::Orvella::Tools::g_Tool().number(); }

uint32_t IShapeAttributesHost::main_colour() {
    // The top byte is cleared so that equal colours compare equal: 0xFF123456 and 0x00123456 both
    // give 0x00123456. follow_current_colour depends on such comparisons.
    return Zantiq::Orvella::Tools::DropperColors::get().ActiveColorValue() & 0x00FFFFFFu;
}

void IShapeAttributesHost::set_current_colours(uint32_t, uint32_t main) {
    Zantiq::Orvella::Tools::DropperColors::get().SetRGB(main & 0x00FFFFFFu, 0);
}

// ---------------------------------------------------------------- state

ShapeAttributeState& shape_attributes() {
    // The state is shared and has no lock, so all access must stay on the main thread. It is built
    // at the first call and lives until the program ends.
    ORVELLA_ASSERT_MAIN_THREAD();
    static ShapeAttributeState state;
    return state;
}

unsigned char* shapes_preferences() { return PrefsDialog::ShapePrefsRecord(); }

// The width has to match the field. In this record the flags, colours, opacities, stroke width and
// miter limit are 32 bits, while cap, join and flatness use the 16-bit pair below.
uint32_t shape_prefs_u32(std::size_t offset) {
    return PrefsDialog::getField<uint32_t>(shapes_preferences(), offset);
}
void set_shape_prefs_u32(std::size_t offset, uint32_t value) {
    PrefsDialog::setField<uint32_t>(shapes_preferences(), offset, value);
}
uint16_t shape_prefs_u16(std::size_t offset) {
    return PrefsDialog::getField<uint16_t>(shapes_preferences(), offset);
}
void set_shape_prefs_u16(std::size_t offset, uint16_t value) {
    PrefsDialog::setField<uint16_t>(shapes_preferences(), offset, value);
}

// Returns the shape by reference, so a write through it changes the defaults at once, with no copy
// to put back.
Picture::shape& default_shape() { return shape_defaults(); }

// ---------------------------------------------------------------- conversions

int16_t flatness_pixels(int32_t fixed) { return int16_t((uint32_t(fixed) + 0x8000u) >> 16); }

int32_t fixed_from_float(double value) {
    // NaN would pass through the clamp unchanged, and converting it to an integer is undefined, so
    // anything that is not finite becomes 0.
    if (!std::isfinite(value)) return 0;
    // Makes a 16.16 fixed number, with the half added for rounding: 1.5 gives 98304.5, cut to
    // 98304 (0x18000).
    const double scaled = std::trunc(value * 65536.0 + 0.5);
    // The clamp must come before the cast, because converting a double outside the integer range
    // is undefined. 40000.0 scales to 2621440000 and ends as INT32_MAX.
    return int32_t(std::clamp(scaled, double(INT32_MIN), double(INT32_MAX)));
}

// A fixed 1.0 is 0x10000, which would wrap to 0 in 16 bits and turn full opacity into none. The
// clamp makes it 0xFFFF, and negative input becomes 0.
uint16_t opacity_from_fixed(int32_t fixed) { return uint16_t(std::clamp(fixed, 0, 0xFFFF)); }

// ---------------------------------------------------------------- per-layer procedures

void set_has_stroke_proc(Picture::cruiser* item) {
    each_shape(item, [](Picture::shape& s) { set_flag(s, Picture::kCruiserHasStroke, sn().has_stroke); });
}
void set_has_fill_proc(Picture::cruiser* item) {
    each_shape(item, [](Picture::shape& s) { set_flag(s, Picture::kCruiserHasFill, sn().has_fill); });
}
void set_even_odd_fill_proc(Picture::cruiser* item) {
    each_shape(item, [](Picture::shape& s) { set_flag(s, kShapePathEvenOdd, sn().even_odd_fill); });
}
void set_cap_proc(Picture::cruiser* item) {
    // Cap and join share one byte, with the cap in the low four bits. The join is kept: 0x21 with
    // cap 2 becomes 0x22.
    each_shape(item, [](Picture::shape& s) { s.cap_join = uint8_t((s.cap_join & 0xF0) | (sn().cap & 0x0F)); });
}
void set_join_proc(Picture::cruiser* item) {
    // The join goes in the high four bits and the cap below it is kept: 0x12 with join 2 becomes
    // 0x22.
    each_shape(item, [](Picture::shape& s) { s.cap_join = uint8_t((s.cap_join & 0x0F) | ((sn().join & 0x0F) << 4)); });
}
void set_stroke_proc(Picture::cruiser* item) {
    each_shape(item, [](Picture::shape& s) { s.stroke_color = sn().stroke; });
}
void set_fill_proc(Picture::cruiser* item) {
    each_shape(item, [](Picture::shape& s) { s.fill_color = sn().fill; });
}
void set_stroke_opacity_proc(Picture::cruiser* item) {
    // The field is signed but holds an unsigned opacity. 0xFFFF is stored as -1, so code reading
    // it must convert back to uint16_t before comparing or scaling.
    each_shape(item, [](Picture::shape& s) { s.stroke_opacity = int16_t(sn().stroke_opacity); });
}
void set_fill_opacity_proc(Picture::cruiser* item) {
    each_shape(item, [](Picture::shape& s) { s.fill_opacity = int16_t(sn().fill_opacity); });
}
void set_stroke_width_proc(Picture::cruiser* item) {
    each_shape(item, [](Picture::shape& s) { s.stroke_width = sn().stroke_width; });
}
void set_miter_limit_proc(Picture::cruiser* item) {
    // The miter limit of a shape lives in shape_value, as fixed_from_float or a script supplies it
    // to the current values, without conversion here.
    each_shape(item, [](Picture::shape& s) { s.shape_value = sn().miter_limit; });
}
void set_flatness_proc(Picture::cruiser* item) {
    // Shapes hold flatness in whole pixels, while the current value is 16.16 fixed. It is rounded
    // to the nearest pixel: 0x18000 (1.5) becomes 2 and 0x17FFF becomes 1.
    each_shape(item, [](Picture::shape& s) { s.shape_short = flatness_pixels(sn().flatness); });
}
void set_name_proc(Picture::cruiser* item) {
    each_shape(item, [](Picture::shape& s) { s.name.FromPPtr(sn().name); });
}
void shape_attr_undo_proc(Picture::cruiser* item) {
    // Adds one record per shape, so a group yields one for each shape reached in it. An undo entry
    // has to be open first, which open_shape_attribute_undo sees to.
    each_shape(item, [](Picture::shape& s) { add_shape_attr_swap(&s); });
}

void for_all_selected_shapes(layer_proc proc) {
    // The main canvas is passed on unchecked. The property bar setters and
    // open_shape_attribute_undo confirm that there is one before they come here.
    Layers::for_all_selected_floaters_on_canvas(Picture::canvas::GetCanvasMainBuffer(), [proc](Picture::cruiser* item) { proc(item); });
}

void apply_to_selected_shapes(std::initializer_list<layer_proc> procs) {
    // Each procedure runs over the whole selection before the next one starts. The order of the
    // list therefore matters: an invalidation placed first sees every shape before any of them is
    // changed.
    for (layer_proc proc : procs) for_all_selected_shapes(proc);
}

bool holds_shapes(Picture::cruiser* item) {
    if (item == nullptr) return false;
    if (item->kind == Picture::kCruiserShape) return true;
    if (item->kind != Picture::kCruiserGroup) return false;
    // One shape among the members is enough, whatever else the group holds. The walk still visits
    // the remaining members after a match, but the result can no longer turn false.
    bool any = false;
    Layers::for_all_floaters_in_group(static_cast<Picture::cruiser_group*>(item), [&](Picture::cruiser* m) {
        any = any || m->kind == Picture::kCruiserShape;
    });
    return any;
}

bool only_shapes(Picture::cruiser* item) {
    if (item == nullptr) return false;
    if (item->kind == Picture::kCruiserShape) return true;
    if (item->kind != Picture::kCruiserGroup) return false;
    // Two answers are needed because a group without shapes has nothing that breaks the rule. With
    // no members, all stays true and any stays false, so the result is false.
    bool all = true, any = false;
    Layers::for_all_floaters_in_group(static_cast<Picture::cruiser_group*>(item), [&](Picture::cruiser* m) {
        // A group among the members counts neither way. A shape beside a group gives true, while a
        // shape beside any other kind of item gives false.
        if (m->kind == Picture::kCruiserShape) any = true;
        else if (m->kind != Picture::kCruiserGroup) all = false;
    });
    return all && any;
}

bool open_shape_attribute_undo() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // False means that no entry was opened and no shape was recorded, either because there is no
    // main canvas or because the undo could not be started.
    if (c == nullptr || !init_other_undo(c, Picture::undo_op::shape_attributes, kShapeAttributesUndoCode, false))
        return false;
    if (Picture::undo_stack_entry* e = newest_undo_entry(c)) {
        e->canvas_ = c;
        e->layer_ = c->selected_cruiser;
    }
    // The records are taken while the shapes still have their old attributes, so this function
    // must be called before any of the set procedures are applied.
    for_all_selected_shapes(shape_attr_undo_proc);
    return true;
}

// ---------------------------------------------------------------- getters

bool GetCurrentShapeStroke() { return sn().has_stroke; }
bool GetCurrentShapeFill() { return sn().has_fill; }
uint32_t GetCurrentShapeStrokeColor() { return sn().stroke; }
uint32_t GetCurrentShapeFillColor() { return sn().fill; }
// The mask is tested as a whole, so any one of its bits counts as on. set_tool_default_switch sets
// or clears them together.
bool GetDefaultPenShapeFill() { return (shape_prefs_u32(ShapePrefs::flags) & kPenFillFlags) != 0; }
bool GetDefaultPenShapeStroke() { return (shape_prefs_u32(ShapePrefs::flags) & kPenStrokeFlags) != 0; }
bool GetDefaultRectShapeFill() { return (default_shape().flags & Picture::kCruiserHasFill) != 0; }
bool GetDefaultRectShapeStroke() { return (default_shape().flags & Picture::kCruiserHasStroke) != 0; }
uint32_t GetDefaultShapeFillColor() { return default_shape().fill_color; }
uint32_t GetDefaultShapeStrokeColor() { return default_shape().stroke_color; }

// ---------------------------------------------------------------- the record

void read_shapes_settings(unsigned char* out) {
    // The caller's buffer must have room for kShapePrefsBytes. It receives the record as it is in
    // memory, including changes not yet saved.
    if (out != nullptr) std::memcpy(out, shapes_preferences(), kShapePrefsBytes);
}

void write_shapes_settings(const unsigned char* in) {
    if (in == nullptr) return;
    // memmove allows the input to overlap the live record, which memcpy would not. The new record
    // is in force even if the save that follows fails, since its result is dropped.
    std::memmove(shapes_preferences(), in, kShapePrefsBytes);
    (void)save_shape_prefs();
    // The resets come after the copy so that whatever they rebuild finds the new preferences in
    // place.
    Registered<Picture::IMasks>::get().mask_list_reset();
    Registered<Picture::ILayersModel>::get().flo_reset(true);
    host().menu_update();
}

bool save_shape_prefs() {
    Handle h = NewHandle(Size(kShapePrefsBytes));
    if (h == nullptr) {
        // A stale record would come back at the next start: it goes.
        (void)OrvellaSettings::DeleteByOstAndId(kShapePrefsType, kShapePrefsId);
        return false;
    }
    // Copies the live record into the handle. The handle belongs to this function and is disposed
    // of below whether or not the store succeeds.
    std::memcpy(*h, shapes_preferences(), kShapePrefsBytes);
    const bool stored = OrvellaSettings::UpdateByOstAndId(h, kShapePrefsType, kShapePrefsId, TKvoStringUTF8(""));
    DisposeHandle(h);
    return stored;
}

// ---------------------------------------------------------------- property bar

void set_pb_shape_stroke(bool on) {
    // The value is kept even without a canvas, where only the work on shapes and the update are
    // left out.
    shape_attributes().sn.has_stroke = on;
    if (!have_main_canvas()) return;
    // Invalidates the shapes with their old stroke state, switches the stroke, then invalidates
    // their bounds in the new state. Changing the order would lose the area of the old look.
    apply_to_selected_shapes({shape_inval_proc, set_has_stroke_proc, shape_inval_bounds_proc});
    update_bool_dispatcher(kPBShapeStrokeCategory, on, false);
}

void set_pb_shape_fill(bool on) {
    shape_attributes().sn.has_fill = on;
    if (!have_main_canvas()) return;
    apply_to_selected_shapes({set_has_fill_proc, shape_inval_bounds_proc});
    update_bool_dispatcher(kShapeFillCategory, on, false);
}

void set_pb_shape_stroke_color(uint32_t rgb) {
    shape_attributes().sn.stroke = rgb;
    if (!have_main_canvas()) return;
    apply_to_selected_shapes({set_stroke_proc, shape_inval_bounds_proc});
    // The update carries no colour, so the new value has to be in the state before it is sent.
    update_void_dispatcher(kPBStrokeColourCategory, false);
}

void set_pb_shape_fill_color(uint32_t rgb) {
    shape_attributes().sn.fill = rgb;
    if (!have_main_canvas()) return;
    apply_to_selected_shapes({set_fill_proc, shape_inval_bounds_proc});
    update_void_dispatcher(kPBFillColourCategory, false);
}

void ShapesPB_OnColorPalFgChange(uint32_t rgb) {
    const int tool = host().current_tool();
    // The range is tested first, so a tool in it changes the defaults of new shapes even if the
    // edit test would also accept it. Edit tools recolour the selected shapes, and other tools
    // ignore the change.
    if (tool >= kPenTool && tool <= kOvalShapeTool) set_pb_shape_default_stroke_color(rgb);
    else if (is_shape_edit_tool(tool)) set_pb_shape_stroke_color(rgb);
}

void ShapesPB_OnColorPalBgChange(uint32_t rgb) {
    const int tool = host().current_tool();
    // The same choice as for the foreground colour, but the background colour drives the fill
    // instead of the stroke.
    if (tool >= kPenTool && tool <= kOvalShapeTool) set_pb_shape_default_fill_color(rgb);
    else if (is_shape_edit_tool(tool)) set_pb_shape_fill_color(rgb);
}

void UpdateShapePB(Picture::cruiser* item) {
    bool shapes_there = false;
    if (item != nullptr) {
        // A given item is judged alone. Null means the whole selection, where one item holding a
        // shape is enough, and with no canvas the answer stays false.
        shapes_there = holds_shapes(item);
    } else if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) {
        Layers::for_all_selected_floaters_on_canvas(c, [&](Picture::cruiser* l) { shapes_there = shapes_there || holds_shapes(l); });
    }
    // Done before the early return, so the four controls are also disabled when no shapes are
    // found. In that case no values are sent to them.
    for (short category : {kPBShapeStrokeCategory, kPBShapeFillCategory, kPBFillColourCategory, kPBStrokeColourCategory})
        enable_disable_objects_in_updt_cat(shapes_there, category, false);
    if (!shapes_there) return;
    // The values come from the current attributes and not from the item, so those must already
    // describe the selection when this is called.
    update_bool_dispatcher(kPBShapeStrokeCategory, sn().has_stroke, false);
    update_bool_dispatcher(kPBShapeFillCategory, sn().has_fill, false);
    update_void_dispatcher(kPBFillColourCategory, false);
    update_void_dispatcher(kPBStrokeColourCategory, false);
}

void UpdateShapeDefaultStrokeColor() {
    host().show_default_stroke_colour(default_shape().stroke_color);
    update_void_dispatcher(kPBDefaultStrokeColourCategory, false);
}

void UpdateShapeDefaultFillColor() {
    host().show_default_fill_colour(default_shape().fill_color);
    update_void_dispatcher(kPBDefaultFillColourCategory, false);
}

void set_pb_shape_default_stroke_color(uint32_t rgb) {
    // An unchanged colour causes no display or update. All 32 bits are compared, so a difference
    // in the top byte alone counts as a change.
    if (rgb == default_shape().stroke_color) return;
    // Stored first because UpdateShapeDefaultStrokeColor reads the colour back from the default
    // shape.
    default_shape().stroke_color = rgb;
    UpdateShapeDefaultStrokeColor();
}

void set_pb_shape_default_fill_color(uint32_t rgb) {
    if (rgb == default_shape().fill_color) return;
    default_shape().fill_color = rgb;
    UpdateShapeDefaultFillColor();
}

void follow_current_colour() {
    const uint32_t now = host().main_colour() & 0x00FFFFFFu;
    uint32_t& followed = shape_attributes().followed_colour;
    // Only a change of the main colour moves the default fill. If the main colour stays 0xFF0000
    // and the fill is set to 0x00FF00 by hand, later calls return here and the green survives.
    if (now == followed) return;
    followed = now;
    set_pb_shape_default_fill_color(now);
}

void set_pb_shape_default_stroke(bool on) {
    // The false selects the stroke; the matching fill setter passes true. Which store is changed
    // depends on the tool current at the time of the call.
    set_tool_default_switch(false, on);
    update_bool_dispatcher(kPBDefaultStrokeCategory, on, false);
}

void set_pb_shape_default_fill(bool on) {
    set_tool_default_switch(true, on);
    update_bool_dispatcher(kPBDefaultFillCategory, on, false);
}

void ResetShapePB() {
    // The default colours are reset whatever the tool is. The switches below change only for
    // rectangle-type tools (fill without stroke) and pen tools (stroke without fill).
    set_pb_shape_default_stroke_color(host().main_colour());
    set_pb_shape_default_fill_color(host().secondary_colour());
    const int tool = host().current_tool();
    if (is_rect_shape_tool(tool)) {
        set_pb_shape_default_fill(true);
        set_pb_shape_default_stroke(false);
    } else if (is_pen_tool(tool)) {
        set_pb_shape_default_fill(false);
        set_pb_shape_default_stroke(true);
    }
}

void UpdateDefaultShapePB() {
    const int tool = host().current_tool();
    if (is_rect_shape_tool(tool)) {
        update_bool_dispatcher(kPBDefaultStrokeCategory, GetDefaultRectShapeStroke(), false);
        update_bool_dispatcher(kPBDefaultFillCategory, GetDefaultRectShapeFill(), false);
    } else if (is_pen_tool(tool)) {
        update_bool_dispatcher(kPBDefaultStrokeCategory, GetDefaultPenShapeStroke(), false);
        update_bool_dispatcher(kPBDefaultFillCategory, GetDefaultPenShapeFill(), false);
    }
    // Sent for every tool, because the default colours are shared while the fill and stroke
    // switches are kept separately for the two tool families.
    update_void_dispatcher(kPBDefaultFillColourCategory, false);
    update_void_dispatcher(kPBDefaultStrokeColourCategory, false);
}

void set_shape_defaults() {
    const current_shape_attributes& v = sn();
    Picture::shape& d = default_shape();
    // For rectangle-type tools this changes d.flags, so both switches and the even-odd bit must be
    // set before the flags are copied to the record below. For pen tools the switches go to a
    // separate field of the record.
    set_tool_default_switch(true, v.has_fill);
    update_bool_dispatcher(kPBDefaultFillCategory, v.has_fill, false);
    set_tool_default_switch(false, v.has_stroke);
    update_bool_dispatcher(kPBDefaultStrokeCategory, v.has_stroke, false);
    set_flag(d, kShapePathEvenOdd, v.even_odd_fill);
    set_shape_prefs_u32(ShapePrefs::default_flags, d.flags);
    set_shape_prefs_u32(ShapePrefs::fill_colour, v.fill);
    d.fill_color = v.fill;
    set_shape_prefs_u32(ShapePrefs::stroke_colour, v.stroke);
    d.stroke_color = v.stroke;
    // The secondary colour takes the fill, the main one the stroke and stays active.
    host().set_current_colours(v.fill, v.stroke);
    // The record keeps the opacities in 32 bits and the default shape in 16, so each is written
    // twice in its own width.
    set_shape_prefs_u32(ShapePrefs::fill_opacity, v.fill_opacity);
    set_shape_prefs_u32(ShapePrefs::stroke_opacity, v.stroke_opacity);
    d.fill_opacity = int16_t(v.fill_opacity);
    d.stroke_opacity = int16_t(v.stroke_opacity);
    set_shape_prefs_u16(ShapePrefs::cap, uint16_t(v.cap));
    set_shape_prefs_u16(ShapePrefs::join, uint16_t(v.join));
    // Packed as the shape procedures do it, join high and cap low: join 1 with cap 2 gives 0x12.
    // The record keeps them as two separate fields.
    d.cap_join = uint8_t(((v.join & 0x0F) << 4) | (v.cap & 0x0F));
    set_shape_prefs_u32(ShapePrefs::miter_limit, uint32_t(v.miter_limit));
    set_shape_prefs_u32(ShapePrefs::stroke_width, uint32_t(v.stroke_width));
    d.shape_value = v.miter_limit;
    d.stroke_width = v.stroke_width;
    // Rounded once and used for both, so the record holds whole pixels like the shape and not the
    // fixed value.
    const int16_t flatness = flatness_pixels(v.flatness);
    set_shape_prefs_u16(ShapePrefs::flatness, uint16_t(flatness));
    d.shape_short = flatness;
    (void)save_shape_prefs();
}

// ---------------------------------------------------------------- start-up

void install_shape_attributes() {
    using namespace Zantiq::Orvella::Commands;
    PaletteActions& actions = PaletteActions::instance();
    actions.attach(kTogglePBShapeStroke, [](const PaletteCall& call) { set_pb_shape_stroke(call.on); });
    actions.attach(kTogglePBShapeFill, [](const PaletteCall& call) { set_pb_shape_fill(call.on); });
    // The two default toggles look up the current tool when they are invoked, not when they are
    // attached here.
    actions.attach(kTogglePBDefaultStroke, [](const PaletteCall& call) { set_pb_shape_default_stroke(call.on); });
    actions.attach(kTogglePBDefaultFill, [](const PaletteCall& call) { set_pb_shape_default_fill(call.on); });
    attach_shape_attribute_scripts(true);
}

} // namespace Zantiq::Orvella::Shapes
