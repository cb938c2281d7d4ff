// The Shape Attributes dialog: the values it starts from, its handlers that
// change the selected shapes live, and OK and Cancel.
#include "shapes/shape_attributes_dialog.h"

#include <algorithm>
#include <cstring>

#include "commands/update_dispatch.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/picture.h"
#include "picture/undo.h"
#include "platform/core/main_thread.h"
#include "shapes/shape_attributes.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_walk.h"
#include "layers/layer_tree.h"

namespace Zantiq::Orvella::Shapes {

namespace {

using DataBinding::IDataSource;
using DataBinding::TypedDataSource;
using namespace Zantiq::Orvella::Shapes;

// SourceChanged passes one of these two ids so both swatches can share onColorChanged. That
// handler compares the name with the fill id alone and treats every other name as the stroke.
constexpr const char* kFillColourId = "shape-attributes-fill-colour-id";
constexpr const char* kStrokeColourId = "shape-attributes-stroke-colour-id";

// Returns the static pointer by reference, so callers both read and assign it. open() fills it
// before the window is shown; Finish() and the destructor empty it.
ShapeAttributesDialog*& current_slot() {
    ORVELLA_ASSERT_MAIN_THREAD();
    static ShapeAttributesDialog* open = nullptr;
    return open;
}

// The values one shape holds, as current attribute values.
current_shape_attributes values_of(const Picture::shape& s) {
    current_shape_attributes v;
    v.has_fill = (s.flags & Picture::kCruiserHasFill) != 0;
    v.has_stroke = (s.flags & Picture::kCruiserHasStroke) != 0;
    v.even_odd_fill = (s.flags & kShapePathEvenOdd) != 0;
    // Cap and join share one field, the cap in the low four bits and the join above them: 0x21
    // gives cap 1 and join 2.
    v.cap = int16_t(s.cap_join & 0x0F);
    v.join = int16_t(s.cap_join >> 4);
    v.stroke = s.stroke_color;
    v.fill = s.fill_color;
    v.stroke_opacity = uint16_t(s.stroke_opacity);
    v.fill_opacity = uint16_t(s.fill_opacity);
    v.stroke_width = s.stroke_width;
    v.miter_limit = s.shape_value;
    // The shape keeps whole pixels while the current values are 16.16, so a flatness of 2 becomes
    // 131072.
    v.flatness = int32_t(s.shape_short) * 65536;
    (void)s.name.ToPPtr(v.name);
    return v;
}

// One shape of the scan: the first loads every value, each later one clears
// the agreement of the values it differs in.
void scan_shape(const Picture::shape& s) {
    ShapeAttributeState& state = shape_attributes();
    const current_shape_attributes v = values_of(s);
    // Show() must set scan_first before each walk, otherwise the first shape would be compared
    // with values left from an earlier scan.
    if (state.scan_first) {
        state.sn = v;
        state.single.set_all(true);
        state.scan_first = false;
        return;
    }
    // The reference values stay those of the first shape, and an agreement once cleared is not
    // regained: widths 3, 5, 3 leave stroke_width false although the last one matches again. Names
    // are loaded from the first shape but not compared.
    const current_shape_attributes& c = state.sn;
    attribute_agreement& a = state.single;
    a.fill = a.fill && v.fill == c.fill;
    a.has_fill = a.has_fill && v.has_fill == c.has_fill;
    a.stroke = a.stroke && v.stroke == c.stroke;
    a.has_stroke = a.has_stroke && v.has_stroke == c.has_stroke;
    a.cap = a.cap && v.cap == c.cap;
    a.join = a.join && v.join == c.join;
    a.even_odd_fill = a.even_odd_fill && v.even_odd_fill == c.even_odd_fill;
    a.stroke_opacity = a.stroke_opacity && v.stroke_opacity == c.stroke_opacity;
    a.fill_opacity = a.fill_opacity && v.fill_opacity == c.fill_opacity;
    a.stroke_width = a.stroke_width && v.stroke_width == c.stroke_width;
    a.miter_limit = a.miter_limit && v.miter_limit == c.miter_limit;
    a.flatness = a.flatness && v.flatness == c.flatness;
}

// A group adds no values of its own; its members come back through this function, so nested groups
// are scanned too. Null and other kinds neither load values nor clear an agreement.
void scan_proc(Picture::cruiser* item) {
    if (item == nullptr) return;
    if (item->kind == Picture::kCruiserShape) {
        scan_shape(*static_cast<Picture::shape*>(item));
    } else if (item->kind == Picture::kCruiserGroup) {
        Layers::for_all_floaters_in_group(static_cast<Picture::cruiser_group*>(item), [](Picture::cruiser* m) { scan_proc(m); });
    }
}

void load_defaults() {
    ShapeAttributeState& state = shape_attributes();
    const Picture::shape& d = default_shape();
    const unsigned char keep_name[256] = {};
    state.sn = values_of(d);
    // values_of also copied the default shape's name. Zeroing the buffer sets its length byte to
    // 0, so the current name is empty.
    std::memcpy(state.sn.name, keep_name, sizeof keep_name);
    state.single.set_all(true);
    // With a pen tool current, the two switches come from the pen settings instead of the default
    // shape. This has to follow the assignment from values_of, which would overwrite them.
    if (is_pen_tool(ShapeAttributesHost::get().current_tool())) {
        state.sn.has_fill = GetDefaultPenShapeFill();
        state.sn.has_stroke = GetDefaultPenShapeStroke();
    }
}

// Replaces each value the shapes disagree on with a stand-by the controls can start from.
// 0xFFFFFFFF cannot be a 24-bit RGB colour (white is 0x00FFFFFF) and -1 is no cap, join or fill
// rule, but a 0 width or a false switch looks the same as a real one. The shared state is only
// read, so it still holds the first shape's values.
ShapeAttributes agreed_values() {
    const ShapeAttributeState& state = shape_attributes();
    const current_shape_attributes& v = state.sn;
    const attribute_agreement& a = state.single;
    ShapeAttributes out;
    out.flatness = a.flatness ? v.flatness : 0;
    out.stroke_width = a.stroke_width ? v.stroke_width : 0;
    out.miter_limit = a.miter_limit ? v.miter_limit : 0;
    out.stroke_opacity = a.stroke_opacity ? v.stroke_opacity : 0;
    out.fill_opacity = a.fill_opacity ? v.fill_opacity : 0;
    out.has_stroke = a.has_stroke && v.has_stroke;
    out.has_fill = a.has_fill && v.has_fill;
    out.stroke_colour = a.stroke ? v.stroke : 0xFFFFFFFFu;
    out.fill_colour = a.fill ? v.fill : 0xFFFFFFFFu;
    out.cap = a.cap ? v.cap : int16_t(-1);
    out.join = a.join ? v.join : int16_t(-1);
    out.fill_type = a.even_odd_fill ? int16_t(v.even_odd_fill ? 1 : 0) : int16_t(-1);
    return out;
}

// Turns 16.16 into a control's number: 98304 becomes 1.5. An opacity goes through it as well, so
// 65535 shows as just under 1.
float as_float(int32_t fixed) { return float(double(fixed) / 65536.0); }

} // namespace

ShapeAttributesDialog* ShapeAttributesDialog::Current() { return current_slot(); }

bool ShapeAttributesDialog::Show(bool defaults) {
    // Checked before anything is loaded, because an open dialog keeps its edits in the same shared
    // state that the loading below overwrites.
    if (Current() != nullptr) return false;
    if (defaults) {
        load_defaults();
    } else {
        shape_attributes().scan_first = true;
        for_all_selected_shapes(scan_proc);
    }
    auto* dialog = new ShapeAttributesDialog("Shape Attributes", defaults, agreed_values());
    // After a failed open() the dialog still belongs to this function. After a successful one it
    // deletes itself in onOK or onCancel, possibly before open() has returned, so the pointer must
    // not be used past this point.
    if (!dialog->open()) {
        delete dialog;
        return false;
    }
    return true;
}

ShapeAttributesDialog::ShapeAttributesDialog(const std::string&, bool defaults, const ShapeAttributes& v)
    : mDefaults(defaults),
      mStroke("shape-stroke", v.has_stroke, false),
      mFill("shape-fill", v.has_fill, false),
      mStrokeOpacity("shape-stroke-opacity", as_float(int32_t(v.stroke_opacity)), false),
      mFillOpacity("shape-fill-opacity", as_float(int32_t(v.fill_opacity)), false),
      mFlatness("shape-flatness", as_float(v.flatness), false),
      mStrokeWidth("shape-stroke-width", as_float(v.stroke_width), false),
      mMiterLimit("shape-miter-limit", as_float(v.miter_limit), false),
      mEndcap("shape-endcap", v.cap, false),
      mMiter("shape-miter", v.join, false),
      mFillType("shape-fill-type", v.fill_type, false),
      mStrokeColour("shape-stroke-color", 0u, false),
      mFillColour("shape-fill-color", 0u, false),
      mPreset("Dialog-ShapeAttributes-Preset-Selected", L" ", false) {
    // The swatches show the starting colours; their echoes are no choice.
    mReady = false;
    mStrokeColour.setValue(v.stroke_colour, nullptr);
    mFillColour.setValue(v.fill_colour, nullptr);
    mReady = true;
    // The number of entries must match both the loop bound and the size of mListeners. A further
    // source also needs a branch in SourceChanged, or its changes are dropped. mPreset is not
    // listened to.
    IDataSource* sources[12] = {&mStroke,      &mFill,       &mStrokeOpacity, &mFillOpacity,
                                &mFlatness,    &mStrokeWidth, &mMiterLimit,  &mEndcap,
                                &mMiter,       &mFillType,   &mStrokeColour,  &mFillColour};
    for (int i = 0; i < 12; ++i) mListeners[i].bind(sources[i], this, &ShapeAttributesDialog::SourceChanged, false);
    mStrokeFocus = std::make_unique<DataBinding::EventHandler<ShapeAttributesDialog>>(
        "onGotFocus-shape-stroke", this, &ShapeAttributesDialog::onStrokeGotFocus);
    mFillFocus = std::make_unique<DataBinding::EventHandler<ShapeAttributesDialog>>(
        "onGotFocus-shape-fill", this, &ShapeAttributesDialog::onFillGotFocus);
}

ShapeAttributesDialog::~ShapeAttributesDialog() {
    mStrokeFocus.reset();
    mFillFocus.reset();
    // The registry's source is not owned by the dialog and can outlive it, so a binding left
    // registered would call into a deleted object. After Finish() the pointer is null and this is
    // skipped; it matters when open() failed.
    if (mCurrentColourSource != nullptr) mCurrentColourSource->unregisterForChangeNotifications(&mCurrentColour);
    mCurrentColourSource = nullptr;
    // Compared with this first, so that destroying a dialog that never became current does not
    // clear the slot of the one that is open.
    if (current_slot() == this) current_slot() = nullptr;
}

bool ShapeAttributesDialog::open() {
    IShapeAttributesHost& host = ShapeAttributesHost::get();
    // One window beside the documents at a time.
    if (Current() != nullptr || host.other_semi_modal_open()) return false;
    bool entry = false;
    // Opened before the window appears, because the handlers change the shapes live and Cancel
    // relies on this entry for the earlier attributes. The result is kept so that the failure path
    // takes back an entry only if one was opened here.
    if (!mDefaults) entry = open_shape_attribute_undo();
    // The colour panel's source is optional: when it is not registered, the dialog opens all the
    // same and just doesn't follow the current colour.
    if (IDataSource* source = DataBinding::DataSourceRegistry::instance()->find("current-color-rgb", false)) {
        mCurrentColourSource = source;
        mCurrentColour.bind(source, this, &ShapeAttributesDialog::CurrentColourSourceChanged, false);
    }
    // onCurrentColorChanged ignores colours until this is set, and a window that answers at once
    // needs both this and the slot in place so that Finish() can clear them.
    mOpen = true;
    current_slot() = this;
    // The window may answer at once (nobody attends it), deleting the dialog.
    if (host.show_dialog(kShapeAttributesLayout, [this](int result) {
            if (result == 1)
                onOK();
            else
                onCancel();
        }))
        return true;
    // Reached only when no window was shown, in which case the callback is never called and the
    // dialog still exists. The successful path above returns without touching a member, since the
    // object may be gone.
    current_slot() = nullptr;
    mOpen = false;
    // Nothing changed yet: the empty entry goes rather than stay in the Edit menu.
    if (entry && Picture::canvas::GetCanvasMainBuffer() != nullptr) Picture::undo(true, true);
    return false;
}

// Runs first in both onOK and onCancel, so the current colour can no longer reach the shapes while
// the edit is being recorded or undone. The destructor repeats these steps harmlessly, as the
// source pointer is null by then.
void ShapeAttributesDialog::Finish() {
    if (mCurrentColourSource != nullptr) mCurrentColourSource->unregisterForChangeNotifications(&mCurrentColour);
    mCurrentColourSource = nullptr;
    mOpen = false;
    if (current_slot() == this) current_slot() = nullptr;
}

void ShapeAttributesDialog::onOK() {
    Finish();
    if (mDefaults) {
        // In defaults mode the handlers have only written the shared values; this is where they
        // reach the defaults.
        set_shape_defaults();
        rec_set_default_shape_attributes();
    } else {
        // The selected shapes already carry the new attributes, so OK writes none. It marks the
        // canvas as changed, hands the flags of the touched attributes to the script recorder and
        // refreshes the lists and menus.
        if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) c->changes = true;
        rec_set_shape_attributes(mChanged);
        Registered<Picture::IMasks>::get().mask_list_reset();
        Registered<Picture::ILayersModel>::get().flo_reset(true);
        ShapeAttributesHost::get().menu_update();
    }
    delete this;
}

void ShapeAttributesDialog::onCancel() {
    Finish();
    if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) {
        // Undoes all live changes at once through the entry from open(). Defaults mode opened no
        // entry, so an undo there would take back some earlier edit instead.
        if (!mDefaults) Picture::undo(true, true);
        c->Invalidate();
    }
    delete this;
}

// ---------------------------------------------------------------- handlers

void ShapeAttributesDialog::SourceChanged(const IDataSource* source) {
    // Sources are told apart by address, and the value is read from the member with its proper
    // type.
    if (source == &mStroke) onStrokeChanged(mStroke.getValue());
    else if (source == &mFill) onFillChanged(mFill.getValue());
    else if (source == &mStrokeOpacity) onStrokeOpacityChanged(mStrokeOpacity.getValue());
    else if (source == &mFillOpacity) onFillOpacityChanged(mFillOpacity.getValue());
    else if (source == &mFlatness) onFlatnessChanged(mFlatness.getValue());
    else if (source == &mStrokeWidth) onStrokeWidthChanged(mStrokeWidth.getValue());
    else if (source == &mMiterLimit) onMiterLimitChanged(mMiterLimit.getValue());
    else if (source == &mEndcap) onEndcapChanged(mEndcap.getValue());
    else if (source == &mMiter) onMiterChanged(mMiter.getValue());
    else if (source == &mFillType) onFillTypeChanged(mFillType.getValue());
    else if (source == &mStrokeColour) onColorChanged(mStrokeColour.getValue(), kStrokeColourId);
    else if (source == &mFillColour) onColorChanged(mFillColour.getValue(), kFillColourId);
}

// A source of another type is ignored. The mask keeps the RGB part, so 0xFF102030 arrives as
// 0x102030.
void ShapeAttributesDialog::CurrentColourSourceChanged(const IDataSource* source) {
    if (auto* word = dynamic_cast<const TypedDataSource<unsigned int>*>(source))
        onCurrentColorChanged(word->getValue() & 0x00FFFFFFu);
}

// The pattern of all the value handlers: store the value first, because the per-layer procedures
// take no argument and read the current values; count it as agreed, since the user chose it; stop
// there in defaults mode; otherwise update the shapes and mark the attribute for the script line.
void ShapeAttributesDialog::onStrokeChanged(bool value) {
    ShapeAttributeState& s = shape_attributes();
    s.sn.has_stroke = value;
    s.single.has_stroke = true;
    if (mDefaults) return;
    // Each procedure runs over all selected layers before the next starts, so shape_inval_proc
    // sees the shapes with their old stroke and shape_inval_bounds_proc sees them with the new
    // one.
    apply_to_selected_shapes({shape_inval_proc, set_has_stroke_proc, shape_inval_bounds_proc});
    Mark(kChangedHasStroke);
}

void ShapeAttributesDialog::onFillChanged(bool value) {
    ShapeAttributeState& s = shape_attributes();
    s.sn.has_fill = value;
    s.single.has_fill = true;
    if (mDefaults) return;
    apply_to_selected_shapes({set_has_fill_proc, shape_inval_bounds_proc});
    // Sent once the shapes hold the new switch, and not in defaults mode, where no shape changes.
    update_bool_dispatcher(kShapeFillCategory, value, false);
    Mark(kChangedHasFill);
}

void ShapeAttributesDialog::onStrokeOpacityChanged(float value) {
    ShapeAttributeState& s = shape_attributes();
    // Converted in two steps: 0.5 becomes 32768 in 16.16, while 1.0 becomes 65536, one more than
    // 16 bits can hold, so opacity_from_fixed has to bring it into the shape's range.
    s.sn.stroke_opacity = opacity_from_fixed(fixed_from_float(value));
    s.single.stroke_opacity = true;
    if (mDefaults) return;
    apply_to_selected_shapes({set_stroke_opacity_proc, shape_inval_proc});
    Mark(kChangedStrokeOpacity);
}

void ShapeAttributesDialog::onFillOpacityChanged(float value) {
    ShapeAttributeState& s = shape_attributes();
    s.sn.fill_opacity = opacity_from_fixed(fixed_from_float(value));
    s.single.fill_opacity = true;
    if (mDefaults) return;
    apply_to_selected_shapes({set_fill_opacity_proc, shape_inval_proc});
    ShapeAttributesHost::get().set_floater_opacity(s.sn.fill_opacity);
    Mark(kChangedFillOpacity);
}

void ShapeAttributesDialog::onFlatnessChanged(float value) {
    ShapeAttributeState& s = shape_attributes();
    // The current value keeps its fraction, 1.25 being 81920, although a shape stores whole
    // pixels.
    s.sn.flatness = fixed_from_float(value);
    s.single.flatness = true;
    if (mDefaults) return;
    for_all_selected_shapes(set_flatness_proc);
    Mark(kChangedFlatness);
}

void ShapeAttributesDialog::onStrokeWidthChanged(float value) {
    ShapeAttributeState& s = shape_attributes();
    // A width of 2.5 is stored as 163840. The same stored number goes to the layer panel below, so
    // both work from one rounding.
    s.sn.stroke_width = fixed_from_float(value);
    s.single.stroke_width = true;
    if (mDefaults) return;
    apply_to_selected_shapes({shape_inval_proc, set_stroke_width_proc, shape_inval_bounds_proc});
    ShapeAttributesHost::get().set_shape_linewidth(s.sn.stroke_width);
    Mark(kChangedStrokeWidth);
}

void ShapeAttributesDialog::onMiterLimitChanged(float value) {
    ShapeAttributeState& s = shape_attributes();
    s.sn.miter_limit = fixed_from_float(value);
    s.single.miter_limit = true;
    if (mDefaults) return;
    apply_to_selected_shapes({shape_inval_proc, set_miter_limit_proc, shape_inval_bounds_proc});
    Mark(kChangedMiterLimit);
}

void ShapeAttributesDialog::onEndcapChanged(short value) {
    ShapeAttributeState& s = shape_attributes();
    // A shape has four bits for the cap, as values_of reads it, so only 0 to 15 can come back
    // unchanged.
    s.sn.cap = value;
    s.single.cap = true;
    if (mDefaults) return;
    apply_to_selected_shapes({shape_inval_proc, set_cap_proc, shape_inval_bounds_proc});
    Mark(kChangedCap);
}

// Despite its name this handles the join style, from the "shape-miter" source; the miter limit has
// its own handler.
void ShapeAttributesDialog::onMiterChanged(short value) {
    ShapeAttributeState& s = shape_attributes();
    s.sn.join = value;
    s.single.join = true;
    if (mDefaults) return;
    apply_to_selected_shapes({shape_inval_proc, set_join_proc, shape_inval_bounds_proc});
    Mark(kChangedJoin);
}

void ShapeAttributesDialog::onFillTypeChanged(short value) {
    ShapeAttributeState& s = shape_attributes();
    // 0 selects non-zero winding and any other number even-odd.
    s.sn.even_odd_fill = value != 0;
    s.single.even_odd_fill = true;
    if (mDefaults) return;
    apply_to_selected_shapes({set_even_odd_fill_proc, shape_inval_proc});
    Mark(kChangedFillType);
}

void ShapeAttributesDialog::onColorChanged(uint32_t colour, const std::string& name) {
    // Setting a swatch from code also notifies its listener. While mReady is false that echo is
    // dropped, otherwise a colour shown by onCurrentColorChanged would be applied and marked a
    // second time.
    if (!mReady) return;
    ShapeAttributeState& s = shape_attributes();
    // Limits the value to 24 bits, so the 0xFFFFFFFF of disagreeing shapes would be stored as
    // white, 0x00FFFFFF. Unlike a colour from the panel, one picked here leaves the stroke and
    // fill switches alone.
    colour &= 0x00FFFFFFu;
    if (name == kFillColourId) {
        s.sn.fill = colour;
        s.single.fill = true;
        if (mDefaults) return;
        apply_to_selected_shapes({set_fill_proc, shape_inval_proc});
        Mark(kChangedFillColour);
    } else {
        s.sn.stroke = colour;
        s.single.stroke = true;
        if (mDefaults) return;
        apply_to_selected_shapes({set_stroke_proc, shape_inval_proc});
        Mark(kChangedStrokeColour);
    }
}

void ShapeAttributesDialog::onCurrentColorChanged(uint32_t colour) {
    if (!mOpen) return;
    ShapeAttributeState& s = shape_attributes();
    // The swatch shows the colour without taking it as a choice of its own.
    mReady = false;
    // The swatch that had the focus last takes the colour; until a focus event arrives that is the
    // stroke.
    if (mStrokeFocusOn)
        mStrokeColour.setValue(colour, nullptr);
    else
        mFillColour.setValue(colour, nullptr);
    mReady = true;
    if (mDefaults) return;
    if (mStrokeFocusOn) {
        s.sn.stroke = colour;
        for_all_selected_shapes(set_stroke_proc);
        // The stroke switch is written together with the colour, so both are marked. Its current
        // value isn't changed here: every selected shape takes the one already stored.
        apply_to_selected_shapes({shape_inval_proc, set_has_stroke_proc, shape_inval_bounds_proc});
        Mark(kChangedStrokeColour);
        Mark(kChangedHasStroke);
    } else {
        s.sn.fill = colour;
        apply_to_selected_shapes({set_fill_proc, set_has_fill_proc, shape_inval_bounds_proc});
        // The fill switch was written to the shapes as well, so the fill category is told its
        // value, as in onFillChanged.
        update_bool_dispatcher(kShapeFillCategory, s.sn.has_fill, false);
        Mark(kChangedFillColour);
        Mark(kChangedHasFill);
    }
}

// Only directs later colours from the panel to the stroke; nothing is applied until such a colour
// arrives.
void ShapeAttributesDialog::onStrokeGotFocus(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    mStrokeFocusOn = true;
}

void ShapeAttributesDialog::onFillGotFocus(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    mStrokeFocusOn = false;
}

void show_shape_attributes() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // The current layer alone decides the mode, while the scan in Show() then covers every
    // selected layer. Without a canvas the dialog edits the defaults.
    const bool selection = c != nullptr && only_shapes(c->selected_cruiser);
    (void)ShapeAttributesDialog::Show(!selection);
}

} // namespace Zantiq::Orvella::Shapes
