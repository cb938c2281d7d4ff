// The Shape Attributes dialog: its data sources (stroke and fill switches,
// opacities, flatness, width, miter limit, cap, join, fill rule and the two
// colours), the values it starts from (the selected shapes, or the defaults),
// the live changes of the selected shapes under one undo entry, and OK
// (one script line) and Cancel (the entry undone).
//   "shape-stroke", "shape-fill"                         bool
//   "shape-stroke-opacity", "shape-fill-opacity",
//   "shape-flatness", "shape-stroke-width",
//   "shape-miter-limit"                                  float
//   "shape-endcap", "shape-miter", "shape-fill-type"     short
//   "shape-stroke-color", "shape-fill-color"             unsigned int (RGB)
//   "onGotFocus-shape-stroke", "onGotFocus-shape-fill"   events: the colour panel goes to that swatch
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "platform/binding/data_binding_events.h"
#include "shapes/shape_attribute_scripts.h"

namespace Zantiq::Orvella::Shapes {

inline constexpr const wchar_t* kShapeAttributesLayout = L"Shape Attributes";

// The values the dialog starts from; disagreeing shapes give the values noted.
struct ShapeAttributes {
    int32_t flatness = 0;        // 16.16 pixels; 0
    int32_t stroke_width = 0;    // 16.16 pixels; 0
    int32_t miter_limit = 0;     // 16.16; 0
    uint32_t stroke_opacity = 0; // 0 to 65535; 0
    uint32_t fill_opacity = 0;   // 0
    bool has_stroke = false;     // false
    bool has_fill = false;       // false
    uint32_t stroke_colour = 0xFFFFFFFF;
    uint32_t fill_colour = 0xFFFFFFFF;
    int16_t cap = -1;
    int16_t join = -1;
    int16_t fill_type = -1;      // 0 non-zero winding, 1 even-odd
};

class ShapeAttributesDialog {
public:
    // Loads the current attribute values from the defaults or from the
    // selected shapes, makes the dialog and opens it beside the documents.
    // True when it opened; a dialog that cannot open is deleted at once.
    static bool Show(bool defaults);
    // The open dialog, or null.
    static ShapeAttributesDialog* Current();

    ShapeAttributesDialog(const std::string& name, bool defaults, const ShapeAttributes& values);
    ~ShapeAttributesDialog();
    ShapeAttributesDialog(const ShapeAttributesDialog&) = delete;
    ShapeAttributesDialog& operator=(const ShapeAttributesDialog&) = delete;

    // Selection mode: one undo entry holding every selected shape's
    // attributes. Then the window; false when it cannot be shown or another
    // such window is open.
    bool open();
    // Close, then delete the dialog.
    void onOK();
    void onCancel();

    // The handlers of the bound sources, of the swatches and of the colour panel.
    void onStrokeChanged(bool value);
    void onFillChanged(bool value);
    void onStrokeOpacityChanged(float value);
    void onFillOpacityChanged(float value);
    void onFlatnessChanged(float value);
    void onStrokeWidthChanged(float value);
    void onMiterLimitChanged(float value);
    void onEndcapChanged(short value);
    void onMiterChanged(short value);
    void onFillTypeChanged(short value);
    void onColorChanged(uint32_t colour, const std::string& name);
    void onCurrentColorChanged(uint32_t colour);
    void onStrokeGotFocus(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    void onFillGotFocus(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);

    bool defaults_mode() const { return mDefaults; }
    const bool* changed() const { return mChanged; }

private:
    void SourceChanged(const DataBinding::IDataSource* source);
    void CurrentColourSourceChanged(const DataBinding::IDataSource* source);
    void Mark(int index) { mChanged[index] = true; }
    void Finish();

    bool mDefaults;
    DataBinding::ResettableDataSource<bool> mStroke, mFill;
    DataBinding::ResettableDataSource<float> mStrokeOpacity, mFillOpacity, mFlatness, mStrokeWidth, mMiterLimit;
    DataBinding::ResettableDataSource<short> mEndcap, mMiter, mFillType;
    DataBinding::DataSource<unsigned int> mStrokeColour, mFillColour;
    DataBinding::DataSource<std::wstring> mPreset;
    DataBinding::ReflectBinding<ShapeAttributesDialog> mListeners[12];
    DataBinding::ReflectBinding<ShapeAttributesDialog> mCurrentColour;
    DataBinding::IDataSource* mCurrentColourSource = nullptr;
    std::unique_ptr<DataBinding::EventHandler<ShapeAttributesDialog>> mStrokeFocus, mFillFocus;
    bool mChanged[Shapes::kShapeAttributeCount] = {};
    bool mOpen = false;
    bool mReady = true;
    bool mStrokeFocusOn = true;
};

// The Shape Attributes command: selection mode when the current layer is a
// shape or a group made only of shapes, defaults mode otherwise.
void show_shape_attributes();

} // namespace Zantiq::Orvella::Shapes
