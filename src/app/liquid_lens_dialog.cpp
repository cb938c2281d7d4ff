// The liquid lens layer's dialog.
#include "app/liquid_lens_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "app/lens_settings_bytes.h"
#include "document/doc_event.h"
#include "document/edit_area.h"
#include "document/overlay.h"
#include "effects/semi_modal_dialog.h"
#include "platform/classic/memory.h"
#include "platform/classic/quickdraw.h"

namespace Zantiq::Orvella::App {
namespace {

// The block: the tool's low byte at 0, then amount, smoothness, size and
// spacing as big-endian 16.16 values at 4, 8, 12 and 16.
constexpr size_t kLiquidBlock = 24;
// The controls write the tool's byte and the four 4-byte values from 4 to 19; bytes 1 to 3 and 20
// to 23 keep what the block came with.
enum : size_t { kAtTool = 0, kAtAmount = 4, kAtSmooth = 8, kAtSize = 12, kAtSpacing = 16 };

struct SliderRange {
    size_t offset;
    double lowest, highest;
};

// v x 65536 rounded as the module keeps it, when v lies in [lowest,
// highest]; false for anything else, a value that is not a number too.
bool fixed_in_range(float v, const SliderRange& range, int32_t& out) {
    // Written as a negated test because comparisons with a NaN are false: asking for v < lowest or
    // v > highest would let one through to the integer conversion.
    if (!(v >= range.lowest && v <= range.highest)) return false;
    // The range check keeps the product inside 32 bits: the widest slider ends at 1000, which
    // gives 65536000. A spacing of 0.05 gives 3276.8, plus a half 3277.3, kept as 3277.
    out = int32_t(std::trunc(double(v) * 65536.0 + 0.5));
    return true;
}

// The most drops one rain lets fall before it stops by itself.
constexpr int32_t kMostRainDrops = 10000;
constexpr int32_t kFullPressure = 65536;

// The bound lets a pixel fit a Point's 16-bit fields and also survive the step to 16.16: 32767 x
// 65536 = 2147418112, just under the int32_t limit.
int32_t held_pixel(int32_t v) { return std::clamp<int32_t>(v, -32767, 32767); }

// All four sides at zero is the sign for no outline; a box without area elsewhere does not count
// as empty.
bool empty_rect(const Rect& r) { return r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0; }

} // namespace

LiquidLensLayerDialog::LiquidLensLayerDialog()
    : tool(kLiquidLensToolName, short(1), false), size(kLiquidLensSizeName, 10.0f, false),
      spacing(kLiquidLensSpacingName, 0.05f, false), amount(kLiquidLensAmountName, 0.0f, false),
      smooth(kLiquidLensSmoothName, 0.0f, false), rainResponder(kLiquidLensRainName, this, &LiquidLensLayerDialog::onRain),
      clearResponder(kLiquidLensClearName, this, &LiquidLensLayerDialog::onClear) {
    executeEnabled = false;
}

// The rain stops first, since its repeated callback holds this object. The listeners are declared
// after the sources and so destroyed before them; each is unregistered while both still exist.
LiquidLensLayerDialog::~LiquidLensLayerDialog() {
    stopRain();
    tool.unregisterForChangeNotifications(&toolListener);
    size.unregisterForChangeNotifications(&sizeListener);
    spacing.unregisterForChangeNotifications(&spacingListener);
    amount.unregisterForChangeNotifications(&amountListener);
    smooth.unregisterForChangeNotifications(&smoothListener);
    rainResponder.clear();
    clearResponder.clear();
}

// Has to come before initialize(), which refuses a null layer. The layer and the handle are kept
// as pointers, so both must outlive their use here.
void LiquidLensLayerDialog::setTarget(void* target, char** copy, const XqzLensDialogTools& edits) {
    layer = target;
    settings = copy;
    tools = edits;
}

bool LiquidLensLayerDialog::initialize() {
    // The exact size is what keeps the fixed offsets used on working within bounds everywhere
    // else.
    if (!FloaterBasedDialog::initialize() || working.size() != kLiquidBlock || layer == nullptr) return false;
    toolListener.bind(&tool, this, &LiquidLensLayerDialog::onToolChanged, false);
    sizeListener.bind(&size, this, &LiquidLensLayerDialog::onValueChanged, false);
    spacingListener.bind(&spacing, this, &LiquidLensLayerDialog::onValueChanged, false);
    amountListener.bind(&amount, this, &LiquidLensLayerDialog::onValueChanged, false);
    smoothListener.bind(&smooth, this, &LiquidLensLayerDialog::onValueChanged, false);
    show_working();
    return true;
}

void LiquidLensLayerDialog::show_working() {
    // While this is set the change handlers return at once, so shown values are not written back
    // to the block. It also keeps onToolChanged(), which calls this method, from being entered
    // again through the tool's own setValue().
    loading = true;
    // The byte is read as signed, as onDocumentMouseDown() reads it too: 0xFF would show as -1,
    // not 255.
    tool.setValue(short(int8_t(working[kAtTool])), nullptr);
    size.setValue(LensBytes::get_fixed(&working[kAtSize]), nullptr);
    spacing.setValue(LensBytes::get_fixed(&working[kAtSpacing]), nullptr);
    amount.setValue(LensBytes::get_fixed(&working[kAtAmount]), nullptr);
    smooth.setValue(LensBytes::get_fixed(&working[kAtSmooth]), nullptr);
    loading = false;
}

// Copies only into a handle that is still exactly 24 bytes, so the copy cannot run past its end;
// otherwise nothing is written and nothing is reported.
void LiquidLensLayerDialog::publish() {
    if (settings != nullptr && *settings != nullptr && GetHandleSize(reinterpret_cast<Handle>(settings)) == kLiquidBlock)
        std::memcpy(*settings, working.data(), working.size());
}

// Stores the slider that changed, or all four when source is null. A value outside its range
// leaves the block's earlier value standing, and the slider is not moved back.
void LiquidLensLayerDialog::onValueChanged(const DataBinding::IDataSource* source) {
    if (loading) return;
    // The ranges a stored block is checked against.
    const struct {
        const DataBinding::ResettableDataSource<float>* control;
        SliderRange range;
    } sliders[] = {
        {&size, {kAtSize, 0.0, 1000.0}},
        {&spacing, {kAtSpacing, 0.0, 4.0}},
        {&amount, {kAtAmount, -16.0, 16.0}},
        {&smooth, {kAtSmooth, 0.0, 4.0}},
    };
    for (const auto& slider : sliders) {
        if (source != nullptr && source != slider.control) continue;
        int32_t fixed = 0;
        // An amount of 0.5 becomes 32768 and is stored at offset 4 as the bytes 00 00 80 00.
        if (fixed_in_range(slider.control->getValue(), slider.range, fixed))
            LensBytes::put32(&working[slider.range.offset], uint32_t(fixed));
    }
    publish();
}

void LiquidLensLayerDialog::onToolChanged(const DataBinding::IDataSource*) {
    if (loading) return;
    const short chosen = tool.getValue();
    if (chosen == 0) {
        // Back to the settings the dialog opened with.
        working = original;
        publish();
        // The tool control still stands at 0 here; this moves it, with the sliders, to the
        // restored values.
        show_working();
        return;
    }
    if (chosen < 1 || chosen > 7) return;
    working[kAtTool] = uint8_t(chosen);
    publish();
}

void LiquidLensLayerDialog::onRain(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    if (tools.Rain == nullptr || layer == nullptr) return;
    // A press during a rain ends that rain before its seed and count are replaced.
    stopRain();
    // Drawn from the settings and the number of earlier presses: the same
    // presses on the same layer rain alike.
    rainSeed = LensBytes::settings_seed(working, rains++ * 0x9E3779B9u);
    rainFallen = 0;
    // Set before the host is asked to repeat, because rainDrop() refuses to drop anything while
    // this is false.
    raining = true;
    // On screen it rains until a mouse button goes down; without an event
    // loop to rain from, a shower of a fixed number of drops falls at once.
    if (Effects::SemiModalHost::get().repeatUntilPressed([this] { return rainDrop(); })) return;
    // The work is done in the condition: the count is tested first, then rainDrop() lets one ball
    // fall and counts it. A failed drop ends the shower early.
    while (rainFallen < kLiquidLensRainDrops && rainDrop()) {
    }
    // After a full shower the flag is still set, as rainDrop() clears it only on an error or at
    // the upper limit.
    raining = false;
}

bool LiquidLensLayerDialog::rainDrop() {
    if (!raining || layer == nullptr) return false;
    const int32_t result =
        tools.Rain(tools.context, layer, reinterpret_cast<const char*>(working.data()), LensBytes::drop_seed(rainSeed, rainFallen), 1);
    // A failed drop skips the increment and is not counted. The 10000th drop still falls, and then
    // ends the rain.
    if (result != kXqzNoError || ++rainFallen >= kMostRainDrops) raining = false;
    return raining;
}

void LiquidLensLayerDialog::stopRain() {
    if (!raining) return;
    // Cleared before the host is told, so a callback that still arrives drops nothing.
    raining = false;
    Effects::SemiModalHost::get().stopRepeating();
}

void LiquidLensLayerDialog::onClear(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    // Without this, more balls would fall on the layer just cleared.
    stopRain();
    if (tools.Clear != nullptr && layer != nullptr) (void)tools.Clear(tools.context, layer);
}

// A missing area on either side counts as a match; an event is refused only when both areas are
// known and differ.
bool LiquidLensLayerDialog::ownArea(const Document::DocEvent& event) const {
    Document::EditArea* area = event.GetArea();
    return documentArea == nullptr || area == nullptr || area == documentArea;
}

// The pressed point in document 16.16: between pixels through the window's
// scale when there is a window, else the event's pixel.
static void fixed_point(const Document::DocEvent& event, Document::EditArea* area, int32_t& x, int32_t& y) {
    if (area != nullptr) {
        Point window = event.windowPoint.toPoint();
        int out[2] = {0, 0};
        area->window_point_to_picture_fixed(&window, out);
        x = std::clamp<int32_t>(out[0], -32767 * 65536, 32767 * 65536);
        y = std::clamp<int32_t>(out[1], -32767 * 65536, 32767 * 65536);
        return;
    }
    x = held_pixel(event.picturePoint.h) * 65536;
    y = held_pixel(event.picturePoint.v) * 65536;
}

bool LiquidLensLayerDialog::onDocumentMouseDown(const Document::DocEvent& event) {
    if (!ownArea(event) || layer == nullptr) return false;
    stopRain();
    // Taken from the block, not from the control, which may show a number that onToolChanged() did
    // not accept.
    const short chosen = short(int8_t(working[kAtTool]));
    // The modifier keys of the press hold for the whole drag; later events do not change them.
    pressModifiers = uint16_t(event.modifiers & 0xFFFFu);
    if (chosen == 6) {
        drag = Drag::Ball;
        // Both points start at the press, so a click without a move leaves movedAway false and
        // makes no ball on release.
        pressH = awayH = held_pixel(event.picturePoint.h);
        pressV = awayV = held_pixel(event.picturePoint.v);
        movedAway = false;
        return true;
    }
    if (chosen < 1 || chosen > 7 || tools.Stroke == nullptr) return false;
    int32_t x = 0, y = 0;
    fixed_point(event, documentArea, x, y);
    // Stroke is told the phase of the drag: 0 here, 1 for a move and 2 for the release.
    drag = Drag::Stroke;
    (void)tools.Stroke(tools.context, layer, reinterpret_cast<const char*>(working.data()), 0, x, y, kFullPressure,
                       pressModifiers);
    return true;
}

bool LiquidLensLayerDialog::onDocumentMouseMove(const Document::DocEvent& event) {
    if (drag == Drag::Stroke) {
        int32_t x = 0, y = 0;
        fixed_point(event, documentArea, x, y);
        (void)tools.Stroke(tools.context, layer, reinterpret_cast<const char*>(working.data()), 1, x, y, kFullPressure,
                           pressModifiers);
    } else if (drag == Drag::Ball) {
        const int32_t h = held_pixel(event.picturePoint.h), v = held_pixel(event.picturePoint.v);
        // Back at the pressed point: the ball keeps the last size away from it.
        if ((h == awayH && v == awayV) || (h == pressH && v == pressV)) return true;
        awayH = h;
        awayV = v;
        movedAway = true;
        // The pressed point is the centre and the distance the radius: pressed at (100, 100) with
        // the pointer at (103, 104), the distance is 5 and the box runs from 95 to 105 both ways.
        const double dx = h - pressH, dy = v - pressV, distance = std::sqrt(dx * dx + dy * dy);
        Point corners[2] = {
            {int16_t(held_pixel(int32_t(std::floor(pressV - distance)))), int16_t(held_pixel(int32_t(std::floor(pressH - distance))))},
            {int16_t(held_pixel(int32_t(std::ceil(pressV + distance)))), int16_t(held_pixel(int32_t(std::ceil(pressH + distance))))}};
        Point window[2] = {corners[0], corners[1]};
        if (documentArea != nullptr)
            for (int i = 0; i < 2; ++i) documentArea->picture_point_to_window_point(&corners[i], &window[i]);
        moveOverlay(Rect{window[0].v, window[0].h, window[1].v, window[1].h});
    }
    return true;
}

bool LiquidLensLayerDialog::onDocumentMouseUp(const Document::DocEvent& event) {
    // The drag is over before the tools are called, so an event handled during the call finds none
    // under way.
    const Drag ended = std::exchange(drag, Drag::None);
    if (ended == Drag::Stroke) {
        int32_t x = 0, y = 0;
        fixed_point(event, documentArea, x, y);
        (void)tools.Stroke(tools.context, layer, reinterpret_cast<const char*>(working.data()), 2, x, y, kFullPressure,
                           pressModifiers);
    } else if (ended == Drag::Ball) {
        moveOverlay(Rect{});
        // The ball goes to the last point onDocumentMouseMove() kept; the release point itself is
        // not read.
        if (movedAway && tools.Ball != nullptr)
            (void)tools.Ball(tools.context, layer, reinterpret_cast<const char*>(working.data()), pressH, pressV, awayH,
                             awayV, pressModifiers);
    }
    return true;
}

void LiquidLensLayerDialog::moveOverlay(const Rect& to) {
    const Rect before = overlay;
    overlay = to;
    // The new box is kept even with no area to redraw, so overlayRect() still reports it.
    if (documentArea == nullptr) return;
    Rect both = empty_rect(before) ? to : before;
    // An all-zero box means no outline and is left out of the union, where it would count as a box
    // at the window's origin.
    if (!empty_rect(before) && !empty_rect(to)) UnionRect(&before, &to, &both);
    if (empty_rect(both)) return;
    // The outline's pen reaches past its box.
    documentArea->invalidateOverlayRect(Rect{short(both.top - 5), short(both.left - 5), short(both.bottom + 5),
                                             short(both.right + 5)});
}

void LiquidLensLayerDialog::onDocumentOverlay(Document::IOverlayContext& context, Document::EditArea* area) {
    if (empty_rect(overlay) || (documentArea != nullptr && area != documentArea)) return;
    // The oval inscribed in the outline's box, in short dashes of black and
    // white that show on any picture.
    const double cx = (overlay.left + overlay.right) / 2.0, cy = (overlay.top + overlay.bottom) / 2.0;
    const double rx = (overlay.right - overlay.left) / 2.0, ry = (overlay.bottom - overlay.top) / 2.0;
    // About one piece per pixel of the longer radius, made even: 45.5 gives 45, then 44. With an
    // odd count two black pieces would meet where the oval closes.
    const int pieces = std::clamp(int(std::max(rx, ry)), 16, 256) & ~1;
    int px = int(std::lround(cx + rx)), py = int(std::lround(cy));
    for (int i = 1; i <= pieces; ++i) {
        const double a = 2.0 * 3.14159265358979323846 * i / pieces;
        const int x = int(std::lround(cx + rx * std::cos(a))), y = int(std::lround(cy + ry * std::sin(a)));
        context.SetPen(i % 2 != 0 ? 0xFF000000u : 0xFFFFFFFFu, 1);
        context.DrawLine(px, py, x, y);
        px = x;
        py = y;
    }
    context.SetPen(0, 0);
}

void LiquidLensLayerDialog::tellFinish(bool ok) {
    if (told || tools.Finish == nullptr || layer == nullptr) return;
    // Set before the call, so that the plug-in hears one outcome even if Finish leads back here.
    told = true;
    tools.Finish(tools.context, layer, ok ? 1 : 0);
}

void LiquidLensLayerDialog::onOK() {
    stopRain();
    publish();
    executeEnabled = false;
    tellFinish(true);
}

// Writes the opening values straight to the handle and leaves working alone. Balls already laid on
// the layer are not undone here; Finish is passed 0.
void LiquidLensLayerDialog::onCancel() {
    stopRain();
    if (settings != nullptr && *settings != nullptr && original.size() == kLiquidBlock &&
        GetHandleSize(reinterpret_cast<Handle>(settings)) == kLiquidBlock)
        std::memcpy(*settings, original.data(), original.size());
    executeEnabled = false;
    tellFinish(false);
}

int32_t show_liquid_lens_dialog(void* layer, char** settings, const XqzLensDialogTools& tools) {
    // Both settings and *settings are read without a check, so the caller must pass a valid
    // handle.
    const std::vector<uint8_t> live(*settings, *settings + GetHandleSize(reinterpret_cast<Handle>(settings)));
    if (live.size() != kLiquidBlock) return kXqzBadParameter;
    // Without windows there is nobody to ask: the copy stays as it is.
    if (!Effects::SemiModalHost::isRegistered()) return kXqzNoError;
    return Effects::createAndShowSemiModal<LiquidLensLayerDialog>(
        kLiquidLensLayout, live, [&](LiquidLensLayerDialog& dialog) { dialog.setTarget(layer, settings, tools); });
}

} // namespace Zantiq::Orvella::App
