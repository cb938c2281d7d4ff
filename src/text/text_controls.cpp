// The text tool's controls: each value of the property bar and the font menu,
// shown through the update categories and applied to the current text layer
// as one undo entry and one recorded parameter line per change.
#include "text/text_controls.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>

#include "commands/item_name_rows.h"
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "databinding/data_source_names.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "layerops/brush_text_merge_modes.h"
#include "layers/layer_view.h"
#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "picture/undo.h"
#include "picture/undo_records.h"
#include "platform/classic/memory.h"
#include "platform/core/registered.h"
#include "platform/font/kvo_font.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"
#include "shapekernel/font_cache.h"
#include "shapekernel/outline_font_list.h"
#include "text/object_placement.h"
#include "text/text_host.h"
#include "text/text_object.h"
#include "text/text_tokens.h"

namespace Zantiq::Orvella::Text {

namespace {

// Update categories of the controls.
enum : short {
    kCatAlign = 312,
    kCatAngle = 313,
    kCatBlur = 314,
    kCatBlurDirection = 315,
    kCatCompositeMethod = 316,
    kCatCurveCentering = 317,
    kCatCurveStyle = 318,
    kCatDirectionalBlur = 319,
    kCatFont = 320,
    kCatLeading = 321,
    kCatOpacity = 322,
    kCatPointSize = 323,
    kCatSettingsFor = 324,
    kCatShadowState = 325,
    kCatTracking = 326,
};

// The alert a font the text refuses raises.
constexpr short kFontRefusedAlert = 2;

// Ties a slider to its update category and to the member holding its value. The pointer to member
// lets one routine store, show and apply any of the seven values.
struct SliderRow {
    short category;
    int TextToolControls::*value;
};

// The rows stand in the order of TextToolControls::Slider, because the enum value is the index:
// Slider::kOpacity is 3 and row 3 holds kCatOpacity with opacity. A slider added or moved in the
// enum needs the same change here, and mDragged needs an entry for it.
const SliderRow kSliderRows[] = {
    {kCatPointSize, &TextToolControls::point_size}, {kCatTracking, &TextToolControls::tracking},
    {kCatLeading, &TextToolControls::leading},      {kCatOpacity, &TextToolControls::opacity},
    {kCatBlur, &TextToolControls::blur},            {kCatBlurDirection, &TextToolControls::blur_direction},
    {kCatCurveCentering, &TextToolControls::curve_centering},
};

// The curve modes the text takes: 0 the straight baseline, 1 to 3 along the curve.
constexpr int16_t kLastCurveStyle = 3;

// A text's value as the controls show it: 16.16, held to its range.
int ToFixed(float v) { return PlacementFixed(v); }

// The layer's parameters kept as one undo step.
void AddParametersUndo(Picture::text_cruiser* layer) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // When no undo step can be opened nothing is kept, and the caller's change to the text still
    // goes ahead without one.
    if (c == nullptr || !init_operations_undo(kTextParametersUndo, c)) return;
    add_undo_text_parameters(layer);
    Picture::done_with_undo();
}

// Draws a changed text where it lies now and where it lay before (`before`,
// its bounds then): the window draws each part at once, so the old part is
// drawn after the change, or the text would stay on screen there.
void RedrawChangedText(Picture::text_cruiser* layer, const Rect& before) {
    layer->text->RedrawFloater();
    TextHost::get().draw_picture(layer->text->ownerCanvas, before);
}

// The property bar follows the current layer.
class ProgramTextBar final : public Layers::ITextBar {
public:
    void Update() override {
        TextToolControls& controls = TextToolControls::instance();
        // Without a current text layer the controls keep the values they have, and show_all sends
        // those out as they stand.
        if (current_text_layer() != nullptr) controls.follow_layer();
        controls.show_all();
        controls.text_angle_update(false);
    }
};

// The text property bar's list of composite methods, which the controls
// select as the current text's method changes.
using TextMethodList = Zantiq::Orvella::DataBinding::ListDataSource<Umbral::MergeModes::LayerCombine>;
// Null when no such list is registered or when it holds another key type, so the caller has to
// test the result.
TextMethodList* TextMethods() {
    return dynamic_cast<TextMethodList*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("text-merge-modes", false));
}

} // namespace

// The font menu: the names of the listed fonts, in list order, as the
// "text-font-source" list; the user's choice of a row sets the text font.
class TextFontMenu final : public Zantiq::Orvella::DataBinding::IDataListener {
public:
    TextFontMenu() : mList(Zantiq::Orvella::DataBinding::DataSourceNames::kTextFontDataSource, 0, false) {
        mList.registerForChangeNotifications(this, false);
    }
    ~TextFontMenu() override { mList.unregisterForChangeNotifications(this); }
    TextFontMenu(const TextFontMenu&) = delete;
    TextFontMenu& operator=(const TextFontMenu&) = delete;

    // Rebuilds the rows from scratch. The flag goes up before the batch starts and comes down
    // after it ends, so a notification sent at any point of the rebuild is not taken for a choice
    // of the user's.
    void Fill(const std::vector<ShapeKernel::CFont*>& fonts) {
        mShowing = true;
        mList.batchChange(true);
        mList.clear();
        int position = 0;
        for (ShapeKernel::CFont* f : fonts) {
            const TKvoFont* face = f != nullptr ? f->PlatformFont() : nullptr;
            // Keys count from 1 while rows count from 0, so the first font has key 1 in row 0. A
            // font without a platform face still gets a row, with an empty name; skipping it would
            // shift later rows away from their places in mFonts.
            mList.addBack(++position, face != nullptr ? std::wstring(face->Name()) : std::wstring());
        }
        mList.batchChange(false);
        mShowing = false;
    }
    // Shows the row without choosing it.
    void Show(long row) {
        mShowing = true;
        mList.setSelectedIndex(row >= 0 ? (unsigned long)row : Zantiq::Orvella::DataBinding::NoSelection);
        mShowing = false;
    }
    void onSourceChanged(const Zantiq::Orvella::DataBinding::IDataSource*) override {
        if (mShowing) return;
        const unsigned long row = mList.getSelectedIndex();
        // A selection cleared from outside (the registry's start-up selects
        // the list's default key, which no font row has) chooses no font:
        // the menu shows the current font again rather than none.
        if (row >= mList.count() || row > 0x7FFF) {
            // ShowFontChoice selects the row through Show, which raises mShowing, so the
            // notification this causes returns at the top instead of coming round again.
            if (mList.count() > 0) TextToolControls::instance().ShowFontChoice();
            return;
        }
        TextToolControls::instance().choose_font(int16_t(row));
    }

private:
    Zantiq::Orvella::DataBinding::ListDataSource<int> mList;
    // Raised while the menu itself changes the list or its selection; onSourceChanged ignores what
    // arrives meanwhile.
    bool mShowing = false;
};

// The kind is tested before the cast, since only a cruiser of kind kCruiserText may be treated as
// a text_cruiser. A non-null result also has its text, which is why callers use layer->text
// without a test of their own.
Picture::text_cruiser* current_text_layer() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Picture::cruiser* current = c ? c->selected_cruiser : nullptr;
    if (current == nullptr || current->kind != Picture::kCruiserText) return nullptr;
    auto* t = static_cast<Picture::text_cruiser*>(current);
    return t->text ? t : nullptr;
}

TextToolControls& TextToolControls::instance() {
    static TextToolControls controls;
    return controls;
}

// The common path of the changes that are not sliders: undo first, while the text still has its
// old parameters, then the change, the new bounds, the redraw and the recorded line. Without a
// current text layer nothing happens here, and the setter has only stored and shown its value.
template <class Apply> void TextToolControls::ChangeLayer(Apply&& apply) {
    Picture::text_cruiser* layer = current_text_layer();
    if (layer == nullptr) return;
    AddParametersUndo(layer);
    // A copy, not a reference: the bounds are worked out again below, and the redraw needs the
    // area the text covered before.
    const Rect before = layer->bounds;
    apply(*layer->text);
    layer->text->UpdateFloaterBounds();
    RedrawChangedText(layer, before);
    rec_text_parameter_change(layer);
}

int* TextToolControls::SliderValue(Slider slider) { return &(this->*kSliderRows[int(slider)].value); }

// Turns the stored 16.16 value into a float and hands it to the text: 24 << 16 gives 24.0, and
// 4096 gives 0.0625. Opacity, blur and blur direction go to the text or to its shadow by
// settings_for; the other sliders ignore it. Undo, redraw and recording are left to the caller.
void TextToolControls::ApplySlider(Slider slider, Picture::text_cruiser* layer) {
    CText& t = *layer->text;
    const float v = float(*SliderValue(slider)) / 65536.0f;
    const bool shadow = settings_for == 1, text = settings_for == 0;
    switch (slider) {
    case Slider::kPointSize: t.SetPointSize(v); break;
    case Slider::kTracking: t.SetTracking(v); break;
    case Slider::kLeading: t.SetLeading(v); break;
    case Slider::kOpacity:
        if (text) t.SetOpacity(v);
        if (shadow) t.SetShadowOpacity(v);
        break;
    case Slider::kBlur:
        if (text) t.SetBlurAmplitude(v);
        if (shadow) t.SetShadowBlurAmplitude(v);
        break;
    case Slider::kBlurDirection:
        if (text) t.SetMotionDirection(v);
        if (shadow) t.SetShadowMotionDirection(v);
        break;
    case Slider::kCurveCentering: t.SetTextOffset(v); break;
    }
}

// Stores and shows the value even when no text layer is current. Over a text layer each step is
// applied and drawn at once, but not recorded; the recorded line comes from slider_release.
void TextToolControls::slider_drag(Slider slider, int value) {
    *SliderValue(slider) = value;
    update_fixed_dispatcher(kSliderRows[int(slider)].category, value, true);
    Picture::text_cruiser* layer = current_text_layer();
    if (layer == nullptr) return;
    // One flag per slider, so a drag of many steps makes a single undo entry holding the
    // parameters from before the first step. It is set only once a layer was there to keep.
    if (!mDragged[int(slider)]) {
        AddParametersUndo(layer);
        mDragged[int(slider)] = true;
    }
    const Rect before = layer->bounds;
    ApplySlider(slider, layer);
    RedrawChangedText(layer, before);
}

// Ends a drag, and also serves as the whole change for a value set without one: the flag is then
// down, so the undo entry is made here. Either way there is one undo entry and one recorded line.
void TextToolControls::slider_release(Slider slider) {
    Picture::text_cruiser* layer = current_text_layer();
    const bool dragged = mDragged[int(slider)];
    // Cleared before the layer is tested. Otherwise a drag that ends with no text layer current
    // would leave the flag up, and the next change of this slider would make no undo entry.
    mDragged[int(slider)] = false;
    if (layer == nullptr) return;
    if (!dragged) AddParametersUndo(layer);
    const Rect before = layer->bounds;
    ApplySlider(slider, layer);
    RedrawChangedText(layer, before);
    rec_text_parameter_change(layer);
}

namespace {
// A value set in one go: stored, shown, then applied as a release with no drag before it. It
// reaches the member through the table because SliderValue is private to the class.
void SetSlider(TextToolControls& c, TextToolControls::Slider s, int value) {
    c.*kSliderRows[int(s)].value = value;
    update_fixed_dispatcher(kSliderRows[int(s)].category, value, false);
    c.slider_release(s);
}
} // namespace

void TextToolControls::set_point_size(int value) { SetSlider(*this, Slider::kPointSize, value); }
void TextToolControls::set_tracking(int value) { SetSlider(*this, Slider::kTracking, value); }
void TextToolControls::set_leading(int value) { SetSlider(*this, Slider::kLeading, value); }
void TextToolControls::set_opacity(int value) { SetSlider(*this, Slider::kOpacity, value); }
void TextToolControls::set_blur(int value) { SetSlider(*this, Slider::kBlur, value); }
void TextToolControls::set_blur_direction(int value) { SetSlider(*this, Slider::kBlurDirection, value); }
void TextToolControls::set_curve_centering(int value) { SetSlider(*this, Slider::kCurveCentering, value); }

void TextToolControls::set_text_align(int16_t code) {
    justification = code;
    // The control counts its items the other way round from the codes: code 0 is shown as 2, code
    // 1 as 1 and code 2 as 0.
    update_short_dispatcher(kCatAlign, int16_t(2 - code), false);
    ChangeLayer([&](CText& t) { t.SetJustification(JustToolItems(code)); });
}

// Has to know whether the text had a shadow before the change, so the layer is asked before
// ChangeLayer runs; shadow_state already holds the new code by then.
void TextToolControls::set_text_shadow_state(int16_t code) {
    shadow_state = code;
    update_short_dispatcher(kCatShadowState, int16_t(2 - code), false);
    Picture::text_cruiser* layer = current_text_layer();
    if (layer != nullptr) {
        // Turning the shadow on shows its settings; turning it off, the text's.
        const bool had = layer->text->shadowMethod != 0;
        // Only a step between no shadow and some shadow moves the shared controls. Going from one
        // shadow code to another, say 1 to 2, leaves settings_for as it is.
        if (!had && code != 0) set_settings_for(1);
        if (had && code == 0) set_settings_for(0);
    }
    ChangeLayer([&](CText& t) { t.SetShadowMethod(ShadowToolItems(code)); });
}

void TextToolControls::set_text_curve_style(int16_t code) {
    // A code outside 0 to 3 is dropped before anything is stored, so the control, the member and
    // the layer keep their values.
    if (code < 0 || code > kLastCurveStyle) return;
    curve_style = code;
    enable_disable_objects_in_updt_cat(code != 0, kCatCurveCentering, false);
    update_short_dispatcher(kCatCurveStyle, code, false);
    ChangeLayer([&](CText& t) { t.SetCurveMode(CurveToolItems(code)); });
}

void TextToolControls::set_text_composite_method(int16_t code, int16_t position) {
    // The list shown again is no choice of the user's.
    if (mShowingMethod) return;
    // The code is what the text takes, while the position is only what the control is shown; the
    // two need not be equal.
    composite_method = code;
    update_short_dispatcher(kCatCompositeMethod, position, false);
    ChangeLayer([&](CText& t) {
        if (settings_for == 0) t.SetCompositeMethod(code);
        if (settings_for == 1) t.SetShadowCompositeMethod(code);
    });
}

// Blur direction has a meaning only for a directional blur, so its control is enabled and disabled
// along with this switch. The text keeps the choice as blur method 1 or 0, and refresh_from_layer
// reads any method other than 0 as on.
void TextToolControls::set_directional_blur(bool on) {
    directional_blur = on;
    enable_disable_objects_in_updt_cat(on, kCatBlurDirection, false);
    ChangeLayer([&](CText& t) {
        if (settings_for == 0) t.SetBlurMethod(on ? 1 : 0);
        if (settings_for == 1) t.SetShadowBlurMethod(on ? 1 : 0);
    });
    update_bool_dispatcher(kCatDirectionalBlur, on, false);
}

// Chooses whether the shared controls (opacity, blur, blur direction, composite method,
// directional blur) act on the text or on its shadow. It changes nothing in the layer itself.
void TextToolControls::set_settings_for(int16_t target) {
    const bool changed = target != settings_for;
    // Stored before the refresh below, which reads settings_for to decide whose values to load.
    // The control is sent the reverse number: the text, 0, is shown as 1 and the shadow, 1, as 0.
    settings_for = target;
    update_short_dispatcher(kCatSettingsFor, int16_t(1 - target), false);
    if (changed && current_text_layer() != nullptr) refresh_from_layer();
}

// Sends out the stored values only; it neither reads the layer nor changes it. To show a layer's
// values, follow_layer has to run first, as ProgramTextBar::Update does.
void TextToolControls::show_all() {
    for (const SliderRow& row : kSliderRows) update_fixed_dispatcher(row.category, this->*row.value, false);
    update_short_dispatcher(kCatAlign, int16_t(2 - justification), false);
    update_short_dispatcher(kCatShadowState, int16_t(2 - shadow_state), false);
    update_short_dispatcher(kCatSettingsFor, int16_t(1 - settings_for), false);
    update_short_dispatcher(kCatCompositeMethod, composite_method, false);
    update_bool_dispatcher(kCatDirectionalBlur, directional_blur, false);
    enable_disable_objects_in_updt_cat(directional_blur, kCatBlurDirection, false);
    update_short_dispatcher(kCatCurveStyle, curve_style, false);
    enable_disable_objects_in_updt_cat(curve_style != 0, kCatCurveCentering, false);
    update_short_dispatcher(kCatFont, int16_t(font_index - 1), false);
    ShowFontChoice();
    ShowMethodChoice();
}

void TextToolControls::ShowMethodChoice() {
    TextMethodList* list = TextMethods();
    if (list == nullptr) return;
    mShowingMethod = true;
    // The list is selected by key, which is the method itself, not by row. The flag around the
    // call makes set_text_composite_method return at once if the selection comes back as a pick,
    // so showing a layer's method makes no undo entry.
    list->setSelectedKey(Umbral::MergeModes::LayerCombine(composite_method));
    mShowingMethod = false;
}

// Loads the shared values from the text or its shadow straight into the members and shows them. It
// avoids the setters on purpose of effect: they would write the values back to the layer with undo
// entries and recorded lines.
void TextToolControls::refresh_from_layer() {
    Picture::text_cruiser* layer = current_text_layer();
    if (layer == nullptr || (settings_for != 0 && settings_for != 1)) return;
    const CText& t = *layer->text;
    const bool shadow = settings_for == 1;
    opacity = ToFixed(shadow ? t.shadowOpacity : t.opacity);
    blur = ToFixed(shadow ? t.shadowBlurAmount : t.blurAmount);
    blur_direction = ToFixed(shadow ? t.shadowMotionDirection : t.motionDirection);
    composite_method = shadow ? t.shadowCompositeMethod : t.compositeMethod;
    directional_blur = (shadow ? t.shadowBlurMethod : t.blurMethod) != 0;
    update_fixed_dispatcher(kCatOpacity, opacity, false);
    update_fixed_dispatcher(kCatBlur, blur, false);
    update_fixed_dispatcher(kCatBlurDirection, blur_direction, false);
    enable_disable_objects_in_updt_cat(directional_blur, kCatBlurDirection, false);
    update_short_dispatcher(kCatCompositeMethod, composite_method, false);
    update_bool_dispatcher(kCatDirectionalBlur, directional_blur, false);
    ShowMethodChoice();
}

// Takes over the text's own values without showing them; only the shared ones are shown, by
// refresh_from_layer at the end. A caller that wants the whole bar up to date calls show_all
// afterwards.
void TextToolControls::follow_layer() {
    Picture::text_cruiser* layer = current_text_layer();
    if (layer == nullptr) return;
    const CText& t = *layer->text;
    point_size = ToFixed(t.pointSize);
    tracking = ToFixed(t.tracking);
    leading = ToFixed(t.leading);
    justification = t.justification;
    curve_style = int16_t(t.curveMode);
    curve_centering = ToFixed(t.GetTextOffset());
    shadow_state = t.shadowMethod;
    refresh_from_layer();
}

// Returns the cached fonts while the host still gives the same font list, and otherwise lists them
// again, which also sets font_index and previous_font_index anew. Code that depends on font_index
// should therefore call this first.
const std::vector<ShapeKernel::CFont*>& TextToolControls::fonts() {
    ShapeKernel::CFontList* list = TextHost::get().font_list();
    if (mFontsBuilt && list == mFontsFrom) return mFonts;
    mFontsBuilt = false;
    mFonts.clear();
    mFontsFrom = list;
    if (list == nullptr) {
        // With no font list the menu is emptied too, so it offers no row that mFonts cannot
        // answer.
        if (mMenu != nullptr) mMenu->Fill(mFonts);
        return mFonts;
    }
    list->AddAllOutlineFonts();
    ShapeKernel::CFont* preferred = TextHost::get().default_font();
    font_index = 1;
    for (ShapeKernel::CFont* f = list->First(); f != nullptr; f = list->Next(f)) {
        mFonts.push_back(f);
        // The size just after the push is the font's 1-based position: a default font added third
        // gives 3. If the default font is not in the list, the index stays at 1.
        if (f == preferred) font_index = int16_t(mFonts.size());
    }
    // Kept equal so that a rebuilt list does not count as a font change; font_respond does nothing
    // until another index is set.
    previous_font_index = font_index;
    // An empty result does not count as built, so the next call tries again.
    mFontsBuilt = !mFonts.empty();
    if (mMenu != nullptr) {
        mMenu->Fill(mFonts);
        ShowFontChoice();
    }
    return mFonts;
}

// Turns the 1-based index into a 0-based row. With five fonts, index 0 or 1 shows row 0, index 5
// shows row 4, and index 6 shows no selection.
void TextToolControls::ShowFontChoice() {
    if (mMenu == nullptr) return;
    const int i = font_index <= 0 ? 1 : font_index;
    mMenu->Show(i <= int(mFonts.size()) ? i - 1 : -1);
}

ShapeKernel::CFont* TextToolControls::current_text_font() {
    // Fetched before font_index is read, because a rebuild of the list can change it.
    const std::vector<ShapeKernel::CFont*>& list = fonts();
    if (list.empty()) return nullptr;
    const int i = font_index <= 0 ? 1 : font_index;
    return i <= int(list.size()) ? list[size_t(i - 1)] : nullptr;
}

// Stores and shows the index but leaves the layer alone; font_respond is the step that applies it.
void TextToolControls::set_font_index(int16_t index) {
    font_index = index;
    update_short_dispatcher(kCatFont, int16_t(index - 1), false);
    ShowFontChoice();
}

void TextToolControls::choose_font(int16_t row) {
    set_font_index(int16_t(row + 1));
    font_respond();
}

void TextToolControls::font_respond() {
    if (font_index == previous_font_index) return;
    // Noted before the layer is looked at, so a choice made with no text layer is used up as well:
    // calling again with the same index applies nothing.
    previous_font_index = font_index;
    Picture::text_cruiser* layer = current_text_layer();
    const std::vector<ShapeKernel::CFont*>& list = fonts();
    // An index that addresses no listed font applies nothing.
    if (layer == nullptr || font_index < 1 || font_index > int(list.size())) return;
    apply_font(layer, list[size_t(font_index - 1)]);
}

// Does its own undo work instead of using ChangeLayer, because the font may be refused: the undo
// step is opened only after ChangeFont has succeeded.
int TextToolControls::apply_font(Picture::text_cruiser* layer, ShapeKernel::CFont* font) {
    if (layer == nullptr || layer->text == nullptr) return -1;
    CText& t = *layer->text;
    // The font the text already has gives 0, with no undo entry and no recorded line.
    if (font == t.font) return 0;
    // The parameters as they were: the undo step's record, and what a
    // refused font puts back.
    Handle before = t.PackData_v11();
    if (before == nullptr) return -1;
    const int result = t.ChangeFont(font);
    if (result < 0) {
        std::string why;
        // Copied before the unpacking, which works on the same text object, so the characters can
        // be set again afterwards.
        const TKvoStringUTF8 kept = t.placedText;
        if (t.UnpackData_v11(before, false, &why)) t.ChangeText(kept);
        DisposeHandle(before);
        stop_alert(kFontRefusedAlert);
        return result;
    }
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    bool kept = false;
    if (c != nullptr && init_operations_undo(kTextParametersUndo, c)) {
        if (auto* r = append_new_undo_change<Picture::undo_change_text_parameters>(Picture::undo_change_type::text_parameters, layer)) {
            // The record takes over the packed parameters here, and `kept` notes it. If no record
            // was made, the handle still belongs to this function and is disposed of below.
            r->saved = before;
            kept = true;
        }
        Picture::done_with_undo();
    }
    if (!kept) DisposeHandle(before);
    t.RedrawFloater();
    rec_text_parameter_change(layer);
    return result;
}

void TextToolControls::text_color_change(uint32_t rgb) {
    Picture::text_cruiser* layer = current_text_layer();
    if (layer == nullptr || !layer->selected || settings_for != 0) return;
    const uint32_t now = uint32_t(layer->text->color);
    // Only the low 24 bits are compared, so a difference in the top byte alone is no change of
    // colour.
    if ((now & 0xFFFFFFu) == (rgb & 0xFFFFFFu)) return;
    // The top byte stays the text's own: 0xFF102030 given 0x00405060 becomes 0xFF405060.
    ChangeLayer([&](CText& t) { t.ColorChange(CPixel((now & 0xFF000000u) | (rgb & 0xFFFFFFu))); });
}

int text_angle_degrees(float radians) {
    const double degrees = double(radians) * (180.0 / 3.14159265358979323846);
    // Written as a negated comparison because a NaN fails every comparison and so ends here too,
    // before it could reach lround.
    if (!(degrees > 0.0)) return 0; // negative, or no number
    // From 358.5 on the answer is 359, so 359.7 does not round up to 360. Below that it rounds to
    // the nearest degree: 90.4 gives 90. Angles past a full turn are not wrapped and give 359 as
    // well.
    return degrees >= 358.5 ? 359 : int(std::lround(degrees));
}

// Display only: the layer's size is copied to the control and nothing is applied back.
void TextToolControls::update_text_point_size(const Picture::text_cruiser* layer) {
    if (layer == nullptr || layer->text == nullptr) return;
    point_size = ToFixed(layer->text->pointSize);
    update_fixed_dispatcher(kCatPointSize, point_size, true);
}

void TextToolControls::text_angle_update(bool flag) {
    const Picture::text_cruiser* layer = current_text_layer();
    if (layer == nullptr) return;
    // The format goes to swprintf with a single int, so any other conversion in it would read an
    // argument that is not there. A text such as "%d%%" has further percent signs and gives way to
    // the default too.
    std::wstring format;
    // The string table's text is used only when it takes one whole number.
    if (!GetIndexString(format, 400, 106) || format.find(L"%d") == std::wstring::npos ||
        format.find(L'%') != format.rfind(L'%'))
        format = L"%d\u00B0";
    wchar_t shown[512];
    std::swprintf(shown, 512, format.c_str(), text_angle_degrees(layer->text->angle));
    update_text_dispatcher(kCatAngle, TKvoStringUTF8(std::wstring(shown)), flag);
}

// Touches only what differs from the kept values. The font index and point size are stored and
// shown without being applied to the layer.
void TextToolControls::put_back(const Kept& kept) {
    if (font_index != kept.font_index) set_font_index(kept.font_index);
    if (point_size != kept.point_size) {
        point_size = kept.point_size;
        update_fixed_dispatcher(kCatPointSize, point_size, false);
    }
    // A justification put back applies to the current text layer as well.
    if (justification != kept.justification) set_text_align(kept.justification);
}

void TextToolControls::controls_to_text() { set_settings_for(0); }

// Order matters at the start: the shadow goes off and the shared controls return to the text
// first, so the blur, composite method and opacity set below reach the text and not its shadow.
void TextToolControls::reset() {
    set_text_shadow_state(0);
    set_settings_for(0);
    set_text_align(0);
    set_blur(0);
    set_blur_direction(0);
    set_text_composite_method(0, 0);
    set_text_curve_style(0);
    set_curve_centering(0);
    set_font_index(1);
    // set_font_index alone would only show the first font; this applies it to the current text
    // layer.
    font_respond();
    // In 16.16, 1 << 16 is 1.0 for leading and opacity, and 24 << 16 is a point size of 24.
    set_leading(1 << 16);
    set_opacity(1 << 16);
    set_point_size(24 << 16);
    set_tracking(0);
}

void install_text_controls() {
    // Static, because the registry and the controls keep pointers to these objects after this
    // function returns.
    static ProgramTextBar bar;
    static TextFontMenu menu;
    Registered<Layers::ITextBar>::set(&bar);
    using namespace Zantiq::Orvella::Commands;
    PaletteActions& actions = PaletteActions::instance();
    TextToolControls& c = TextToolControls::instance();
    // Set before fonts() is called below, so that building the list also fills the menu.
    c.mMenu = &menu;
    using Zantiq::Orvella::Commands::ItemNames::command_number;
    // A command passes its argument in the field that suits its setter: `value` for codes and
    // rows, `fixed` for 16.16 amounts, `on` for a switch. The lambdas hold a reference to the one
    // static instance, which outlives this call.
    actions.attach(command_number("Set Text Align"), [&c](const PaletteCall& call) { c.set_text_align(call.value); });
    actions.attach(command_number("Set Text Blur"), [&c](const PaletteCall& call) { c.set_blur(call.fixed); });
    actions.attach(command_number("Set Text Blur Direction"), [&c](const PaletteCall& call) { c.set_blur_direction(call.fixed); });
    actions.attach(command_number("Set Text Curve Centering"), [&c](const PaletteCall& call) { c.set_curve_centering(call.fixed); });
    actions.attach(command_number("Set Text Curve Style"), [&c](const PaletteCall& call) { c.set_text_curve_style(call.value); });
    actions.attach(command_number("Set Text Font"), [&c](const PaletteCall& call) { c.choose_font(call.value); });
    actions.attach(command_number("Set Text Leading"), [&c](const PaletteCall& call) { c.set_leading(call.fixed); });
    actions.attach(command_number("Set Text Opacity"), [&c](const PaletteCall& call) { c.set_opacity(call.fixed); });
    actions.attach(command_number("Set Text Point Size"), [&c](const PaletteCall& call) { c.set_point_size(call.fixed); });
    actions.attach(command_number("Set Text Settings For"), [&c](const PaletteCall& call) { c.set_settings_for(call.value); });
    actions.attach(command_number("Set Text Shadow State"), [&c](const PaletteCall& call) { c.set_text_shadow_state(call.value); });
    actions.attach(command_number("Set Text Tracking"), [&c](const PaletteCall& call) { c.set_tracking(call.fixed); });
    actions.attach(command_number("Toggle Text Directional Blur"), [&c](const PaletteCall& call) { c.set_directional_blur(call.on); });
    actions.attach(command_number("Reset Text Tool"), [&c](const PaletteCall&) { c.reset(); });
    // Lists the fonts and sets font_index before show_all sends it to the font control.
    c.fonts();
    c.show_all();
}

} // namespace Zantiq::Orvella::Text
