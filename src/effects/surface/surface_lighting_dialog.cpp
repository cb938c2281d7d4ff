// The Canvas Surface Lighting dialog.
#include "effects/surface/surface_lighting_dialog.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>

#include "effects/dialog_memory.h"
#include "effects/effects.h"
#include "picture/canvas.h"
#include "picture/picture_fill.h"
#include "resources/alerts.h"
#include "platform/core/main_thread.h"
#include "platform/services/user_experience_facets.h"
#include "document/edit_area.h"
#include "tools/dropper_tool.h"
#include "wet/impasto_commands.h"
#include "wet/liquid_ink_layer.h"

namespace Zantiq::Orvella::Effects {

// Edits the impasto lighting of the main canvas live through bound controls and a small light
// sphere, and ends by recording the result or putting a saved copy back. The constructor loads the
// controls from the lighting before anything listens; setupDialog then binds the handlers, each of
// which writes to the lighting and refreshes the canvas or its liquid-ink layers. The lighting
// answers through PreviewDelegate, which draws the sphere and moves the controls to the current
// light. The saved copy lives in the program's dialog memory, so it outlasts each dialog, and
// clearing its flag here lets the next opening take a new one.
void install_surface_lighting() {
    // A start-up begins without a saved copy.
    DialogMemoryOfProgram().surfaceLighting.get().initialized = false;
}
// Its start-up: each start-up begins without a saved lighting.
extern const EffectStartUpRow kSurfaceLightingStartUp{
    "surface-lighting", {}, nullptr, &install_surface_lighting};

} // namespace Zantiq::Orvella::Effects

namespace Zantiq::Orvella::Effects {

namespace {

using DataBinding::IDataSource;
using DataBinding::TypedDataSource;

// Reads a control's value only if the source really holds type T. A null source or another type
// returns false and leaves `out` untouched, so handlers can give up before changing the lighting.
// T must match the bound value exactly: float for sliders, unsigned for the colour, bool for
// switches.
template <class T> bool ValueOf(const IDataSource* source, T& out) {
    const auto* typed = dynamic_cast<const TypedDataSource<T>*>(source);
    if (typed == nullptr) return false;
    out = typed->getValue();
    return true;
}

Effects::SurfaceLightingMemory& Memory() { return Effects::DialogMemoryOfProgram().surfaceLighting.get(); }

// Redraws the liquid-ink layers of one list, inside groups too; whether any
// was, and in `failed` whether any could not be (its buffers: memory).
bool RedrawLiquidInk(Utility::queue* list, bool& failed) {
    // The list is circular and its head is not an item. A null `next` means the list was never
    // linked, while an empty linked list points back to its head and simply skips the loop.
    if (list == nullptr || list->next == nullptr) return false;
    bool any = false;
    for (Utility::queue* q = list->next; q != list; q = q->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(q);
        if (liquid_ink_layer* l = as_liquid_ink_layer(item)) {
            // A layer that fails still counts as found, so the caller invalidates the canvas even
            // when every redraw failed.
            if (!l->m2d_draw_R(nullptr)) failed = true;
            any = true;
        } else if (item != nullptr && item->kind == Picture::kCruiserGroup) {
            // The recursive call stands left of `||` on purpose: the other way round, a layer
            // already found would short-circuit it and the group's children would stay undrawn.
            if (auto* group = dynamic_cast<Picture::cruiser_group*>(item)) any = RedrawLiquidInk(&group->children, failed) || any;
        }
    }
    return any;
}

// The canvas's lighting and depth plane, made (and lit by default) when it
// has no lighting yet; false when they could not be made.
bool AssureLighting(Picture::canvas* c) {
    // A null canvas counts as success because there is nothing to make; callers look up the
    // lighting again and handle null themselves.
    if (c == nullptr || Wet::impasto_lighting_of(c) != nullptr) return true;
    if (!Wet::create_impasto(c)) return false;
    // Only a lighting made just now gets the defaults. Running this on an existing one would
    // replace the user's lights.
    if (emap_impasto* made = Wet::impasto_lighting_of(c)) made->impasto_init();
    return true;
}

// Surface Lighting cannot open beside another window that takes the
// document's events; its window could not be shown otherwise.
constexpr short kAnotherWindowOpenAlert = 626;
constexpr short kNotShownAlert = 628;

// A null canvas counts as impasto off, so callers need no check of their own.
bool ShowsImpasto(const Picture::canvas* c) { return c != nullptr && c->impasto_enabled; }

} // namespace

// The preview host.

Platform::ImageBuffer& CanvasSurfaceLightingDialog::PreviewDelegate::getPreviewImageBufer() {
    // The lighting gets the sphere's own buffer, not a copy; what it draws there is handed on when
    // notifyPreviewDraw publishes it.
    return mDialog.mSphere.image();
}

Rect CanvasSurfaceLightingDialog::PreviewDelegate::getPreviewRect() const { return mDialog.mSphere.rect(); }

void CanvasSurfaceLightingDialog::PreviewDelegate::notifyPreviewDraw(emap_impasto&) { mDialog.mSphere.publish(); }

// Brings the colour, brightness and concentration controls to the light that is now current. Their
// handlers may run in turn, but they compare with the main lighting's current light first, so a
// value that came from there stops at that check instead of looping. The index is clamped to the
// slots before the array is read.
void CanvasSurfaceLightingDialog::PreviewDelegate::notifyCurrentIlluminantChanged(emap_impasto& lighting) {
    const Picture::illuminant& light = lighting.illuminants[std::clamp<int>(lighting.curr_illuminant, 0, Picture::kEmapSlots - 1)];
    mDialog.mColour.setValue(lighting.get_curr_illuminant_color(), nullptr);
    mDialog.mBrightness.setValue(light.brightness, nullptr);
    mDialog.mConcentration.setValue(float(light.concentration), nullptr);
}

void CanvasSurfaceLightingDialog::PreviewDelegate::notifyNumIlluminantsChanged(emap_impasto& lighting) {
    mDialog.mLight.setValue(float(lighting.num_illuminants), nullptr);
}

// While previewing, the lights are held to what the recorded line can express, so the user sees
// what onOK will record. Once onCancel clears the flag, the saved lights are used unaltered.
void CanvasSurfaceLightingDialog::PreviewDelegate::holdForMap(emap_impasto& lighting) {
    if (mDialog.mPreviewing) Wet::hold_to_lighting_line(lighting);
}

// The dialog.

CanvasSurfaceLightingDialog::CanvasSurfaceLightingDialog(Picture::canvas* c)
    : mPresetHandler("", this, &CanvasSurfaceLightingDialog::onPresetSelectedChanged),
      mResetHandler("surface-lighting-onReset", this, &CanvasSurfaceLightingDialog::onReset),
      mPreviewDownHandler("surface-lighting-preview-onMouseDown", this, &CanvasSurfaceLightingDialog::onPreviewMouseDown),
      mPreviewDragHandler("surface-lighting-preview-onDrag", this, &CanvasSurfaceLightingDialog::onPreviewDrag),
      mPreviewUpHandler("surface-lighting-preview-onMouseUp", this, &CanvasSurfaceLightingDialog::onPreviewMouseUp),
      mSimpleDirection("surface-lighting-simple-direction-control", false, false),
      mEnableImpasto("surface-lighting-enable-impasto", false, false),
      mEnabledLightSlider("surface-lighting-enabled-light-slider", true, false),
      mAmount("surface-lighting-amount", 1.0f, false),
      mPicture("surface-lighting-picture", 1.0f, false),
      mShine("surface-lighting-shine", 0.0f, false),
      mReflection("surface-lighting-reflection", 0.0f, false),
      mBrightness("surface-lighting-brightness", 1.0f, false),
      mConcentration("surface-lighting-concentration", 0.0f, false),
      mExposure("surface-lighting-exposure", kExposureAtOpening, false),
      mLight("surface-lighting-light", 1.0f, false),
      mColourId("selected-surface-lighting-id", std::wstring(), false),
      mColour("surface-lighting-selected-color", 0u, false),
      mSphere("surface-lighting-preview", "surface-lighting-preview-rect"),
      mDelegate(*this) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Opened through canvas_surface_lighting the lighting is there already
    // (a failure was told there); made here for a dialog made otherwise.
    (void)AssureLighting(c);
    // Fills the square with opaque white, so that it holds defined pixels before the lighting
    // first draws. The buffer may be missing, hence the null check.
    if (Platform::ImageBuffer& image = mSphere.image(); image.pixels != nullptr)
        std::fill_n(image.pixels, size_t(kPreviewSide) * kPreviewSide, 0xFFFFFFFFu);
    emap_impasto* e = Wet::impasto_lighting_of(c);
    // The lighting now points into this dialog, which the destructor must undo before the dialog's
    // memory goes.
    if (e != nullptr) e->set_preview_delegate(&mDelegate);
    // Kept so that onOK can tell whether the switch ended up different and needs recording.
    mImpastoShownAtOpening = ShowsImpasto(c);

    // No listener yet: the values are set without anybody hearing.
    mEnableImpasto.setValue(mImpastoShownAtOpening, nullptr);
    // The stored integers become slider fractions: `amount` counts in hundredths, the other three
    // in 4096ths. A shine of 1638 shows as about 0.4, and the change handler multiplies by the
    // same 4096 to get 1638 back. Both sides must keep the same scale.
    if (e != nullptr) {
        const Picture::illuminant& light = e->illuminants[std::clamp<int>(e->curr_illuminant, 0, Picture::kEmapSlots - 1)];
        mSimpleDirection.setValue(e->simple_direction_mode, nullptr);
        mEnabledLightSlider.setValue(!e->simple_direction_mode, nullptr);
        mAmount.setValue(float(e->amount) / 100.0f, nullptr);
        mPicture.setValue(float(e->picture) / 4096.0f, nullptr);
        mShine.setValue(float(e->shine) / 4096.0f, nullptr);
        mReflection.setValue(float(e->reflection) / 4096.0f, nullptr);
        mBrightness.setValue(light.brightness, nullptr);
        mConcentration.setValue(float(light.concentration), nullptr);
        mLight.setValue(float(e->num_illuminants), nullptr);
        mColour.setValue(e->get_curr_illuminant_color(), nullptr);
    }
    // The exposure slider starts at 1.41 whatever the lighting holds.
    mExposure.setValue(kExposureAtOpening, nullptr);

    Effects::SurfaceLightingMemory& memory = Memory();
    // The copy is taken only while the flag is clear, so a later opening keeps the one already
    // held. Without a lighting nothing is copied and the flag stays clear, which resetDialog
    // checks before it restores.
    if (!memory.initialized && e != nullptr) {
        memory.saved = *e;
        memory.initialized = true;
    }
    // Set on every opening, because a copy kept from an earlier dialog had its delegate cleared by
    // that dialog's destructor.
    memory.saved.set_preview_delegate(&mDelegate);
}

CanvasSurfaceLightingDialog::~CanvasSurfaceLightingDialog() {
    // The delegate is cleared only if it is still this dialog's, so a lighting that has since been
    // given to another delegate keeps it.
    if (emap_impasto* e = getCanvasMainBufImpasto(); e != nullptr && e->preview_delegate == &mDelegate)
        e->set_preview_delegate(nullptr);
    // The saved copy outlives the dialog: it keeps no pointer into it.
    Effects::SurfaceLightingMemory& memory = Memory();
    if (memory.saved.preview_delegate == &mDelegate) memory.saved.set_preview_delegate(nullptr);
    unregisterEventHandlers();
}

emap_impasto* CanvasSurfaceLightingDialog::getCanvasMainBufImpasto() const {
    return Wet::impasto_lighting_of(Picture::canvas::GetCanvasMainBuffer());
}

// The canvas being edited, or the main buffer when there is no current edit area. It serves the
// ink layers and the impasto switch, while the lighting itself is looked up on the main buffer.
// The result can be null, so callers check it.
Picture::canvas* CanvasSurfaceLightingDialog::getCanvas() const {
    if (Document::EditArea* area = Document::EditArea::GetCurrent()) return area->GetCanvas();
    return Picture::canvas::GetCanvasMainBuffer();
}

void CanvasSurfaceLightingDialog::updateLiquidInkLayersSurfaceLighting() const {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = getCanvas();
    if (c == nullptr) return;
    // The layers' images change: the canvas shows them. A layer that could
    // not be redrawn keeps its last image; the user is told once a session.
    bool failed = false;
    if (RedrawLiquidInk(&c->children, failed)) Picture::inval_picture_rect(c, nullptr);
    if (failed && !mInkRedrawFailureTold) {
        mInkRedrawFailureTold = true;
        (void)stop_alert(kOutOfMemoryAlert);
    }
}

// Binds each control to its handler once; the flag makes a second call do nothing. It must run
// after the constructor has set the opening values, or those would be taken for edits.
void CanvasSurfaceLightingDialog::registerEventHandlers() {
    if (mRegistered) return;
    mRegistered = true;
    using D = CanvasSurfaceLightingDialog;
    struct Row {
        IDataSource* source;
        void (D::*handler)(const IDataSource*);
    };
    // The colour must stay the last row: unregisterEventHandlers finds its binding as the last
    // element of mBindings.
    const Row rows[] = {
        {&mSimpleDirection, &D::onSimpleDirectionChanged},
        {&mEnableImpasto, &D::onEnableImpastoChanged},
        {&mAmount, &D::onAmountSliderChanged},
        {&mPicture, &D::onPictureSliderChanged},
        {&mShine, &D::onShineSliderChanged},
        {&mReflection, &D::onReflectionSliderChanged},
        {&mBrightness, &D::onBrightnessSliderChanged},
        {&mConcentration, &D::onConcentrationSliderChanged},
        {&mExposure, &D::onExposureSliderChanged},
        {&mLight, &D::onLightSliderChanged},
        {&mColour, &D::onColorSelectorChanged},
    };
    // A row added without enlarging mBindings, or the reverse, stops the build here instead of
    // running past the array or leaving a binding empty.
    static_assert(std::size(rows) == std::extent_v<decltype(mBindings)>);
    for (size_t i = 0; i < std::size(rows); ++i) mBindings[i].bind(rows[i].source, this, rows[i].handler, false);
}

void CanvasSurfaceLightingDialog::unregisterEventHandlers() {
    // The colour selector's listener; the sliders' bindings stay until the
    // dialog goes, so that a reset still reaches their handlers.
    mColour.unregisterForChangeNotifications(&mBindings[std::size(mBindings) - 1]);
}

void CanvasSurfaceLightingDialog::setupDialog() {
    registerEventHandlers();
    // Set before light_modified, so that a hold requested while the map is being made already
    // applies.
    mPreviewing = true;
    if (emap_impasto* e = getCanvasMainBufImpasto()) (void)e->light_modified();
    updateLiquidInkLayersSurfaceLighting();
}

// Holds the lights to the recordable form first, then rebuilds the map, the illumination and the
// image from them, and records last, so the canvas and the recorded line agree. A null lighting
// skips all that, but the impasto switch is still handled.
void CanvasSurfaceLightingDialog::onOK() {
    if (emap_impasto* e = getCanvasMainBufImpasto()) {
        // The canvas is lit as the recorded line replays it.
        Wet::hold_to_lighting_line(*e);
        (void)e->compute_map();
        e->recompute_illum();
        e->image_update();
        e->rec();
    }
    const bool shown = ShowsImpasto(getCanvas());
    // The toggle is recorded only when it differs from the opening state; switching it on and off
    // again leaves no line.
    if (shown != mImpastoShownAtOpening) Wet::rec_impasto_toggle(shown);
    updateLiquidInkLayersSurfaceLighting();
    window = nullptr;
}

// Works in two passes. The control values go first and reach the lighting through handlers still
// bound, so a shine of 0.4 becomes trunc(0.4 * 4096) = 1638. Then the saved copy, if there is one,
// overwrites the whole lighting, including what those handlers wrote. The order matters: restoring
// first would let the defaults replace the saved values.
void CanvasSurfaceLightingDialog::resetDialog() {
    if (window != nullptr) window->resetControls();
    // Each value that changes reaches its handler.
    mColour.setValue(0xFFFFFFFEu, nullptr);
    mEnableImpasto.setValue(false, nullptr);
    mSimpleDirection.setValue(false, nullptr);
    mAmount.setValue(1.0f, nullptr);
    mPicture.setValue(1.0f, nullptr);
    mShine.setValue(0.4f, nullptr);
    mReflection.setValue(0.0f, nullptr);
    Effects::SurfaceLightingMemory& memory = Memory();
    if (emap_impasto* e = getCanvasMainBufImpasto(); e != nullptr && memory.initialized) {
        *e = memory.saved;
        // The assignment also copied the saved delegate pointer, so it is pointed at this dialog
        // again before light_modified can use it.
        e->set_preview_delegate(&mDelegate);
        (void)e->light_modified();
    }
    updateLiquidInkLayersSurfaceLighting();
}

void CanvasSurfaceLightingDialog::onCancel() {
    // Done before the reset, so that the reset colour changes the control without being written
    // into the current light.
    unregisterEventHandlers();
    // The saved lights light the canvas as they are, as before the opening.
    mPreviewing = false;
    resetDialog();
    window = nullptr;
}

// Shared by the four surface sliders: scales the fraction, drops the remainder and stores it in
// the given field. With scale 4096, 0.28 gives 1146.88 and stores 1146, while 8.0 gives 32768 and
// is limited to 32767. NaN and infinities are refused first, since converting NaN to an integer is
// undefined.
void CanvasSurfaceLightingDialog::SurfaceValueChanged(const IDataSource* source, float scale,
                                                      int16_t Picture::CEmap::*field) {
    float v = 0.0f;
    emap_impasto* e = getCanvasMainBufImpasto();
    if (e == nullptr || !ValueOf(source, v) || !std::isfinite(v)) return;
    const auto s = int16_t(std::clamp(std::trunc(v * scale), -32768.0f, 32767.0f));
    // Compared after truncation, so slider moves too small to change the stored integer cause no
    // redraw.
    if (s == e->*field) return;
    e->*field = s;
    // With impasto hidden the value is kept but the image is not rebuilt. These fields do not go
    // through light_modified, and the ink layers are not redrawn for them.
    if (ShowsImpasto(getCanvas())) e->image_update();
}

// Hundredths, the inverse of the division in the constructor: 0.5 stores 50.
void CanvasSurfaceLightingDialog::onAmountSliderChanged(const IDataSource* source) {
    SurfaceValueChanged(source, 100.0f, &Picture::CEmap::amount);
}
void CanvasSurfaceLightingDialog::onPictureSliderChanged(const IDataSource* source) {
    SurfaceValueChanged(source, 4096.0f, &Picture::CEmap::picture);
}
void CanvasSurfaceLightingDialog::onShineSliderChanged(const IDataSource* source) {
    SurfaceValueChanged(source, 4096.0f, &Picture::CEmap::shine);
}
void CanvasSurfaceLightingDialog::onReflectionSliderChanged(const IDataSource* source) {
    SurfaceValueChanged(source, 4096.0f, &Picture::CEmap::reflection);
}

// Changes the current light only. The value is stored as the slider gives it, without scaling or
// limits, and an equal value returns early, which also ends the echo from
// notifyCurrentIlluminantChanged.
void CanvasSurfaceLightingDialog::onBrightnessSliderChanged(const IDataSource* source) {
    float v = 0.0f;
    emap_impasto* e = getCanvasMainBufImpasto();
    if (e == nullptr || !ValueOf(source, v) || !std::isfinite(v)) return;
    Picture::illuminant& light = e->illuminants[std::clamp<int>(e->curr_illuminant, 0, Picture::kEmapSlots - 1)];
    if (v == light.brightness) return;
    light.brightness = v;
    (void)e->light_modified();
    updateLiquidInkLayersSurfaceLighting();
}

void CanvasSurfaceLightingDialog::onConcentrationSliderChanged(const IDataSource* source) {
    float v = 0.0f;
    emap_impasto* e = getCanvasMainBufImpasto();
    if (e == nullptr || !ValueOf(source, v) || !std::isfinite(v)) return;
    Picture::illuminant& light = e->illuminants[std::clamp<int>(e->curr_illuminant, 0, Picture::kEmapSlots - 1)];
    // Whole steps from 0 to 255: 12.9 becomes 12 and 300 becomes 255. The comparison below uses
    // this stored form, so a fraction of a step changes nothing.
    const auto s = int16_t(std::clamp(std::trunc(v), 0.0f, 255.0f));
    if (s == light.concentration) return;
    light.concentration = s;
    (void)e->light_modified();
    updateLiquidInkLayersSurfaceLighting();
}

// Exposure belongs to the whole lighting, not to one light. As the slider opens at a fixed value
// before anything listens, the lighting keeps its own exposure until the slider is moved.
void CanvasSurfaceLightingDialog::onExposureSliderChanged(const IDataSource* source) {
    float v = 0.0f;
    emap_impasto* e = getCanvasMainBufImpasto();
    if (e == nullptr || !ValueOf(source, v) || !std::isfinite(v)) return;
    if (v == e->exposure) return;
    e->exposure = v;
    (void)e->light_modified();
    updateLiquidInkLayersSurfaceLighting();
}

// The limits reach one step past the slots on either side. That keeps the conversion to int16_t
// defined for huge values, while a count outside the range still arrives as such for
// set_num_illuminants to judge, rather than being turned into a valid one.
void CanvasSurfaceLightingDialog::onLightSliderChanged(const IDataSource* source) {
    float v = 0.0f;
    emap_impasto* e = getCanvasMainBufImpasto();
    if (e == nullptr || !ValueOf(source, v) || !std::isfinite(v)) return;
    // A count the lighting refuses leaves it as it was.
    (void)e->set_num_illuminants(int16_t(std::clamp(std::trunc(v), -1.0f, float(Picture::kEmapSlots + 1))));
    updateLiquidInkLayersSurfaceLighting();
}

void CanvasSurfaceLightingDialog::onColorSelectorChanged(const IDataSource* source) {
    unsigned c = 0;
    emap_impasto* e = getCanvasMainBufImpasto();
    if (e == nullptr || !ValueOf(source, c)) return;
    if (c == e->get_curr_illuminant_color()) return;
    Picture::illuminant& light = e->illuminants[std::clamp<int>(e->curr_illuminant, 0, Picture::kEmapSlots - 1)];
    // Each byte becomes a fraction of 255: 0x00FF8000 gives red 1.0, green 128/255, about 0.502,
    // and blue 0.
    light.color[0] = float(double((c >> 16) & 255u) / 255.0);
    light.color[1] = float(double((c >> 8) & 255u) / 255.0);
    light.color[2] = float(double(c & 255u) / 255.0);
    (void)e->light_modified();
    updateLiquidInkLayersSurfaceLighting();
}

// The switch is stored on the canvas, not in the lighting, so restoring a saved lighting does not
// bring it back. With a lighting the image is rebuilt; without one the canvas is only invalidated.
void CanvasSurfaceLightingDialog::onEnableImpastoChanged(const IDataSource* source) {
    bool v = false;
    Picture::canvas* c = getCanvas();
    if (c == nullptr || !ValueOf(source, v) || v == c->impasto_enabled) return;
    c->impasto_enabled = v;
    if (emap_impasto* e = getCanvasMainBufImpasto())
        e->image_update();
    else
        Picture::inval_picture_rect(c, nullptr);
}

// The control's value is not read: each notification flips the mode held by the lighting. The
// constructor therefore has to set the switch from that mode before the handler is bound, or the
// two would run opposite to each other.
void CanvasSurfaceLightingDialog::onSimpleDirectionChanged(const IDataSource*) {
    emap_impasto* e = getCanvasMainBufImpasto();
    if (e == nullptr) return;
    (void)e->set_simple_direction_mode(!e->simple_direction_mode, true);
    (void)e->light_modified();
    updateLiquidInkLayersSurfaceLighting();
    // Read after the change, so the light slider follows the mode the lighting really has, and is
    // enabled only outside simple direction.
    mEnabledLightSlider.setValue(!e->simple_direction_mode, nullptr);
}

// The lighting itself decides what a click at this point does. Arguments that yield no point are
// ignored.
void CanvasSurfaceLightingDialog::onPreviewMouseDown(const DataBinding::IEventSender*,
                                                     const DataBinding::IEventArguments* arguments) {
    emap_impasto* e = getCanvasMainBufImpasto();
    Point p{0, 0};
    if (e == nullptr || !Effects::LightSphere::pointOf(arguments, p)) return;
    e->preview_clicked(p);
    // A light added or moved to a snap position lights the ink too.
    updateLiquidInkLayersSurfaceLighting();
}

// Moves the current light to each dragged point and redraws the ink layers every time, so the cost
// of a drag grows with the number of those layers.
void CanvasSurfaceLightingDialog::onPreviewDrag(const DataBinding::IEventSender*,
                                                const DataBinding::IEventArguments* arguments) {
    emap_impasto* e = getCanvasMainBufImpasto();
    Point p{0, 0};
    if (e == nullptr || !Effects::LightSphere::pointOf(arguments, p)) return;
    e->move_curr_illuminant_to(p);
    updateLiquidInkLayersSurfaceLighting();
}

// Drops the top byte and sets the colour control rather than the light, so the change takes the
// same path through onColorSelectorChanged as a colour picked in the dialog.
void CanvasSurfaceLightingDialog::onClolorWeelColorChanged() {
    mColour.setValue(Tools::DropperColors::get().ActiveColorValue() & 0x00FFFFFFu, nullptr);
}

// Removes a light by asking for one fewer. If the lighting refuses that count, nothing has changed
// and the ink layers are not redrawn.
void CanvasSurfaceLightingDialog::onKeyDown(int keyCode) {
    if (keyCode != kRemoveLightKey) return;
    emap_impasto* e = getCanvasMainBufImpasto();
    if (e == nullptr || !e->set_num_illuminants(int16_t(e->num_illuminants - 1))) return;
    updateLiquidInkLayersSurfaceLighting();
}

// Returns true only if the dialog was shown. The lighting is made first, so running out of memory
// is reported before any window exists. A lighting made here stays on the canvas even when the
// dialog then fails to open.
bool canvas_surface_lighting(Picture::canvas* c) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (c == nullptr) return false;
    if (!AssureLighting(c)) {
        (void)stop_alert(kOutOfMemoryAlert);
        return false;
    }
    // Asked before the new dialog is made and opened, since either could change which one is
    // current; the answer picks the alert shown on failure.
    const bool anotherOpen = Effects::SemiModalDialog::current() != nullptr;
    auto* dialog = new CanvasSurfaceLightingSemiModalDialog<CanvasSurfaceLightingDialog>(c);
    if (dialog->open()) return true;
    // Never shown: the dialog goes without touching the lighting, which keeps
    // what the user had (a refused opening is no Cancel of edits), and the
    // user is told why.
    dialog->hosted().window = nullptr;
    // The qualified name calls the base version directly and skips any override, so the hosted
    // dialog's onCancel, with its reset, is not reached from here.
    dialog->SemiModalDialog::onCancel();
    (void)stop_alert(anotherOpen ? kAnotherWindowOpenAlert : kNotShownAlert);
    return false;
}

} // namespace Zantiq::Orvella::Effects
