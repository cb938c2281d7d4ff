// The metal layer's dialog.
#include "app/metaball_dialog.h"
#include "app/shell_parts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/lens_settings_bytes.h"
#include "document/doc_event.h"
#include "document/edit_area.h"
#include "document/overlay.h"
#include "effects/semi_modal_dialog.h"
#include "platform/classic/memory.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/main_thread.h"
#include "plugins/host/metaball_host_suite.h"

namespace Zantiq::Orvella::App {
namespace {

// The copy: a block of no metaballs. Its header holds the handles flag at
// 0, the tool at 1, surface tension at 2, the metal type at 8 and the
// relief, smoothness, size, amount, spacing and refraction as big-endian
// 16.16 values from 12 on.
constexpr size_t kMetalCopySize = 40;
// Byte offsets into the 40-byte copy. Bytes without a name here are not interpreted, but they
// travel along, because onValueChanged writes the whole block back.
enum : size_t {
    kMetalAtHandles = 0, kMetalAtTool = 1, kMetalAtTension = 2, kMetalAtMetal = 8, kMetalAtRelief = 12, kMetalAtSmoothness = 16, kMetalAtSize = 20,
    kMetalAtAmount = 24, kMetalAtSpacing = 28, kMetalAtRefraction = 32
};
// The maps the host offers and, after them, the clone source.
constexpr short kMetalMostType = 5;
// The tool radio's values, 1 to 5, as the tools they name.
constexpr int16_t kMetalRadioTools[6] = {0, kXqzMetalToolBrush, kXqzMetalToolEraser, kXqzMetalToolCircle,
                                         kXqzMetalToolSelect, kXqzMetalToolMove};

// The radio value showing the block's tool byte: circle 3, select 4, brush 1.
short metal_radio_of(int8_t stored) { return stored == 1 ? 3 : stored == 2 ? 4 : 1; }
// Upper bound for one press of Rain when the host repeats the drops; the loop without a host stops
// at kMetalRainDrops instead.
constexpr int32_t kMetalMostRainDrops = 10000;
// 1.0 in 16.16. Every track call passes it, as no pressure is taken from the event.
constexpr int32_t kMetalFullPressure = 65536;

// Tests for the all-zero rectangle that stands for no outline, not for zero area: a circle just
// begun at (100, 100) has no extent yet still counts as an outline.
bool metal_empty_rect(const Rect& r) { return r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0; }

} // namespace

// The values given here only last until initialize loads the block into the controls. The four
// responders tie the button names to their handlers.
MetalLayerDialog::MetalLayerDialog()
    : tool(kMetalToolName, short(1), false), size(kMetalSizeName, 10.0f, false),
      smoothness(kMetalSmoothnessName, 0.6f, false), volume(kMetalVolumeName, 1.0f, false),
      spacing(kMetalSpacingName, 0.808f, false), relief(kMetalReliefName, 1.0f, false),
      refraction(kMetalRefractionName, 0.0f, false), metal(kMetalTypeName, short(0), false),
      handles(kMetalHandlesName, false, false), tension(kMetalTensionName, true, false),
      rainResponder(kMetalRainName, this, &MetalLayerDialog::onRain),
      clearResponder(kMetalClearName, this, &MetalLayerDialog::onClear),
      deleteResponder(kMetalDeleteName, this, &MetalLayerDialog::onDelete),
      resetResponder(kMetalResetName, this, &MetalLayerDialog::onResetButton) {
    // Edits reach the layer through tools.Command and tools.Track and executeEffect is empty, so
    // there is nothing to execute.
    executeEnabled = false;
}

// The rain has to stop first, because the repeated callback holds this dialog's pointer. After
// onOK or onCancel the rain is already over and stopRain returns at once.
MetalLayerDialog::~MetalLayerDialog() {
    stopRain();
    // Same order as in initialize, so that each source is paired with the listener bound to it
    // there.
    DataBinding::IDataSource* sources[10] = {&tool, &size, &smoothness, &volume, &spacing,
                                             &relief, &refraction, &metal, &handles, &tension};
    for (int i = 0; i < 10; ++i) sources[i]->unregisterForChangeNotifications(&listeners[i]);
    rainResponder.clear();
    clearResponder.clear();
    deleteResponder.clear();
    resetResponder.clear();
}

// Has to run before initialize, which refuses a null layer. The layer and the handle are kept as
// plain pointers and never freed here; the tools are copied.
void MetalLayerDialog::setTarget(void* target, char** copy, const XqzMetalDialogTools& edits) {
    layer = target;
    settings = copy;
    tools = edits;
}

// The size check keeps the fixed offsets inside the block for all later reads and writes of
// working.
bool MetalLayerDialog::initialize() {
    if (!FloaterBasedDialog::initialize() || working.size() != kMetalCopySize || layer == nullptr) return false;
    DataBinding::IDataSource* sources[10] = {&tool, &size, &smoothness, &volume, &spacing,
                                             &relief, &refraction, &metal, &handles, &tension};
    for (int i = 0; i < 10; ++i) listeners[i].bind(sources[i], this, &MetalLayerDialog::onValueChanged, false);
    loading = true;
    // The tool is set here and in onResetButton but not in show_working, so the answer to an
    // ordinary edit leaves the user's chosen tool alone.
    tool.setValue(metal_radio_of(int8_t(working[kMetalAtTool])), nullptr);
    loading = false;
    show_working();
    return true;
}

// Loads the controls from working. While loading is set, onValueChanged returns early; otherwise
// each setValue would count as a user's edit and send a command, whose after_edit would come back
// here.
void MetalLayerDialog::show_working() {
    loading = true;
    size.setValue(LensBytes::get_fixed(&working[kMetalAtSize]), nullptr);
    smoothness.setValue(LensBytes::get_fixed(&working[kMetalAtSmoothness]), nullptr);
    volume.setValue(LensBytes::get_fixed(&working[kMetalAtAmount]), nullptr);
    spacing.setValue(LensBytes::get_fixed(&working[kMetalAtSpacing]), nullptr);
    relief.setValue(LensBytes::get_fixed(&working[kMetalAtRelief]), nullptr);
    refraction.setValue(LensBytes::get_fixed(&working[kMetalAtRefraction]), nullptr);
    // The block counts metals from 1 and the list from 0: a stored 3 shows as index 2.
    metal.setValue(short(LensBytes::get16(&working[kMetalAtMetal]) - 1), nullptr);
    handles.setValue(working[kMetalAtHandles] != 0, nullptr);
    tension.setValue(working[kMetalAtTension] != 0, nullptr);
    loading = false;
}

// Reads the handle back into working and then into the controls. If the block is gone or has
// another size, both keep what they had.
void MetalLayerDialog::after_edit() {
    if (settings == nullptr || *settings == nullptr || GetHandleSize(reinterpret_cast<Handle>(settings)) != kMetalCopySize)
        return;
    working.assign(*settings, *settings + kMetalCopySize);
    show_working();
}

// Takes a user's change: the value goes into working, working into the handle, and then a command
// tells the plug-in what kind of change it was.
void MetalLayerDialog::onValueChanged(const DataBinding::IDataSource* source) {
    if (loading || settings == nullptr || *settings == nullptr ||
        GetHandleSize(reinterpret_cast<Handle>(settings)) != kMetalCopySize)
        return;
    if (source == &tool) return; // read at each press
    // The ranges a stored block is checked against; a value outside them
    // (or not a number) is not taken.
    const struct {
        const DataBinding::ResettableDataSource<float>* control;
        size_t at;
        double lowest, highest;
        // The command sent once the value is stored. With 0, as for spacing, the copy is updated
        // and no command goes out.
        int16_t then;
    } sliders[] = {
        {&size, kMetalAtSize, 0.0, 2000.0, kXqzMetalSizes},
        {&smoothness, kMetalAtSmoothness, 0.0, 4.0, kXqzMetalSizes},
        {&volume, kMetalAtAmount, -16.0, 16.0, kXqzMetalSizes},
        {&spacing, kMetalAtSpacing, 0.0, 16.0, 0},
        {&relief, kMetalAtRelief, -100.0, 100.0, kXqzMetalRedrawAll},
        {&refraction, kMetalAtRefraction, 0.0, 1.0, kXqzMetalRedrawAll},
    };
    int16_t then = 0;
    for (const auto& slider : sliders) {
        if (source != slider.control) continue;
        const double v = slider.control->getValue();
        if (!(v >= slider.lowest && v <= slider.highest)) return;
        // Rounds to the nearest 16.16 step for positive values: 0.6 gives 39321.6, plus 0.5 is
        // 39322.1, stored as 39322. The largest size, 2000, becomes 131072000 and fits 32 bits.
        LensBytes::put32(&working[slider.at], uint32_t(int32_t(std::trunc(v * 65536.0 + 0.5))));
        then = slider.then;
    }
    if (source == &metal) {
        // The list's index; none or one outside it is metal 1.
        short chosen = short(metal.getValue() + 1);
        // Indexes 0 to 4 are stored as 1 to 5; an index of -1 gives 0 and an index of 5 gives 6,
        // and both fall back to 1.
        if (chosen < 1 || chosen > kMetalMostType) chosen = 1;
        LensBytes::put16(&working[kMetalAtMetal], chosen);
        then = kXqzMetalMapChanged;
    } else if (source == &handles || source == &tension) {
        working[source == &handles ? kMetalAtHandles : kMetalAtTension] = (source == &handles ? handles : tension).getValue();
        then = kXqzMetalRedrawAll;
    }
    // Must come before the command: the command carries no values, and its after_edit reloads
    // working from the handle, which would drop an edit not yet written.
    std::memcpy(*settings, working.data(), kMetalCopySize);
    if (then != 0) command(then);
}

// The result is not looked at: after_edit runs either way, so the controls show whatever the copy
// now holds.
void MetalLayerDialog::command(int16_t what, uint32_t seed) {
    if (tools.Command == nullptr || layer == nullptr) return;
    (void)tools.Command(tools.context, layer, what, seed, rainModifiers);
    after_edit();
}

// Lets the host repeat rainDrop if it accepts, and otherwise rains a fixed number of drops before
// returning. The press count goes into the seed, so a second press on unchanged settings is seeded
// differently from the first.
void MetalLayerDialog::onRain(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    stopRain();
    // Drawn from the settings and the presses before: the same presses rain
    // alike, with no clock.
    rainSeed = LensBytes::settings_seed(working, rains++ * 0x9E3779B9u);
    rainFallen = 0;
    // Set before the first drop, since rainDrop gives up at once when it is clear.
    raining = true;
    if (Effects::SemiModalHost::get().repeatUntilPressed([this] { return rainDrop(); })) return;
    while (rainFallen < kMetalRainDrops && rainDrop()) {
    }
    raining = false;
}

// Lets one drop fall and returns whether another should follow. The controls are refreshed once,
// when the rain ends here, not after each drop.
bool MetalLayerDialog::rainDrop() {
    if (!raining || layer == nullptr || tools.Command == nullptr) return false;
    const int32_t result = tools.Command(tools.context, layer, kXqzMetalRainDrop, LensBytes::drop_seed(rainSeed, rainFallen), 0);
    // A drop that fails ends the rain without being counted; otherwise the 10000th drop is the
    // last.
    if (result != kXqzNoError || ++rainFallen >= kMetalMostRainDrops) raining = false;
    if (!raining) after_edit();
    return raining;
}

// Does nothing when no rain is falling, so every handler can call it first. The flag is cleared
// before the host is told, so a late callback would add no drop.
void MetalLayerDialog::stopRain() {
    if (!raining) return;
    raining = false;
    Effects::SemiModalHost::get().stopRepeating();
    after_edit();
}

void MetalLayerDialog::onClear(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    stopRain();
    command(kXqzMetalClear);
}

void MetalLayerDialog::onDelete(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    stopRain();
    command(kXqzMetalDelete);
}

void MetalLayerDialog::onResetButton(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    stopRain();
    command(kXqzMetalReset);
    loading = true;
    // show_working leaves the tool out, so Reset shows it here. The fallback 3 is a tool byte, not
    // a radio value: metal_radio_of turns it into 1, the brush.
    tool.setValue(metal_radio_of(working.size() == kMetalCopySize ? int8_t(working[kMetalAtTool]) : 3), nullptr);
    loading = false;
}

// Radio 3 gives the circle tool, while 0 or 6 gives 0, which makes onDocumentMouseDown decline the
// press.
int16_t MetalLayerDialog::currentTool() const {
    const short radio = tool.getValue();
    return radio >= 1 && radio <= 5 ? kMetalRadioTools[radio] : 0;
}

// Passes one step of a drag to the plug-in, then fetches the outline it wants drawn. Phase 0 is
// the press, 1 a move and 2 the release.
void MetalLayerDialog::track(int16_t phase, const Document::DocEvent& event) {
    // The clamp keeps the 16.16 product in range: 32767 * 65536 is 2147418112, while 32768 * 65536
    // would overflow 32 signed bits.
    int32_t x = std::clamp<int32_t>(event.picturePoint.h, -32767, 32767) * 65536;
    int32_t y = std::clamp<int32_t>(event.picturePoint.v, -32767, 32767) * 65536;
    if (documentArea != nullptr) {
        // Between pixels, through the window's scale.
        Point window = event.windowPoint.toPoint();
        int out[2] = {0, 0};
        documentArea->window_point_to_picture_fixed(&window, out);
        x = std::clamp<int32_t>(out[0], -32767 * 65536, 32767 * 65536);
        y = std::clamp<int32_t>(out[1], -32767 * 65536, 32767 * 65536);
    }
    (void)tools.Track(tools.context, layer, currentTool(), phase, x, y, kMetalFullPressure, pressModifiers);
    // The drag's outline moves: the old and the new one are redrawn.
    XqzRect r{};
    int16_t now = 0;
    // A failed call counts as no outline, so the old one is erased below.
    if (tools.Outline(tools.context, layer, &r, &now) != kXqzNoError) now = 0;
    Rect to{};
    if (now != 0) {
        Point corners[2] = {{r.top, r.left}, {r.bottom, r.right}};
        Point window[2] = {corners[0], corners[1]};
        if (documentArea != nullptr)
            for (int i = 0; i < 2; ++i) documentArea->picture_point_to_window_point(&corners[i], &window[i]);
        to = Rect{window[0].v, window[0].h, window[1].v, window[1].h};
    }
    // The old rectangle is kept for the redraw, while overlay and shape already hold the new
    // outline for onDocumentOverlay to draw.
    const Rect before = overlay;
    overlay = to;
    shape = now;
    if (documentArea != nullptr && !(metal_empty_rect(before) && metal_empty_rect(to))) {
        Rect both = metal_empty_rect(before) ? to : before;
        if (!metal_empty_rect(before) && !metal_empty_rect(to)) UnionRect(&before, &to, &both);
        // The margin of 5 takes in the line itself, which runs along the rectangle's edge and not
        // inside it.
        documentArea->invalidateOverlayRect(Rect{short(both.top - 5), short(both.left - 5), short(both.bottom + 5),
                                                 short(both.right + 5)});
    }
    // The controls follow the edit at the release only, not at every move.
    if (phase == 2) after_edit();
}

// Returns false to decline the press: when it falls in another document area, when there is no
// layer or Track call, or when the radio names no tool. A declined press leaves the rain falling.
bool MetalLayerDialog::onDocumentMouseDown(const Document::DocEvent& event) {
    Document::EditArea* area = event.GetArea();
    if ((documentArea != nullptr && area != nullptr && area != documentArea) || layer == nullptr ||
        tools.Track == nullptr || currentTool() == 0)
        return false;
    stopRain();
    // Held for the whole drag, so keys pressed or let go midway do not change it.
    pressModifiers = uint16_t(event.modifiers & 0xFFFFu);
    dragging = true;
    track(0, event);
    return true;
}

bool MetalLayerDialog::onDocumentMouseMove(const Document::DocEvent& event) {
    if (dragging) track(1, event);
    return true;
}

bool MetalLayerDialog::onDocumentMouseUp(const Document::DocEvent& event) {
    if (!dragging) return true;
    dragging = false;
    track(2, event);
    return true;
}

// Draws the outline last stored by track as a closed line of short pieces, in window coordinates.
void MetalLayerDialog::onDocumentOverlay(Document::IOverlayContext& context, Document::EditArea* area) {
    if (metal_empty_rect(overlay) || shape == 0 || (documentArea != nullptr && area != documentArea)) return;
    // Short dashes of black and white, which show on any metal.
    const double cx = (overlay.left + overlay.right) / 2.0, cy = (overlay.top + overlay.bottom) / 2.0;
    const double rx = (overlay.right - overlay.left) / 2.0, ry = (overlay.bottom - overlay.top) / 2.0;
    // About one piece per pixel of the larger half-extent, made even so the colours still
    // alternate where the line closes: 45 becomes 44, whose last piece is white and meets the
    // black first one.
    const int pieces = std::clamp(int(std::max(rx, ry)), 16, 256) & ~1;
    double px = 0, py = 0;
    for (int i = 0; i <= pieces; ++i) {
        double x = 0, y = 0;
        const double t = double(i) / pieces;
        if (shape == 1) {
            x = cx + rx * std::cos(2.0 * 3.14159265358979323846 * t);
            y = cy + ry * std::sin(2.0 * 3.14159265358979323846 * t);
        } else {
            // Round the rectangle's edge, a quarter of the pieces to a side.
            const double s = t * 4.0;
            // At t = 1, s is 4; held to side 3 with f = 1, the line ends on the fifth corner,
            // which repeats the first. At t = 0.375, s is 1.5: halfway down the right edge.
            const int side = std::min(int(s), 3);
            const double f = s - side;
            const double xs[5] = {double(overlay.left), double(overlay.right), double(overlay.right),
                                  double(overlay.left), double(overlay.left)};
            const double ys[5] = {double(overlay.top), double(overlay.top), double(overlay.bottom),
                                  double(overlay.bottom), double(overlay.top)};
            x = xs[side] + (xs[side + 1] - xs[side]) * f;
            y = ys[side] + (ys[side + 1] - ys[side]) * f;
        }
        // The first pass only finds the starting point.
        if (i > 0) {
            context.SetPen(i % 2 != 0 ? 0xFF000000u : 0xFFFFFFFFu, 1);
            context.DrawLine(int(std::lround(px)), int(std::lround(py)), int(std::lround(x)), int(std::lround(y)));
        }
        px = x;
        py = y;
    }
    context.SetPen(0, 0);
}

// Reports the end of the edit once at most: told keeps a second OK or Cancel from finishing the
// layer again.
void MetalLayerDialog::tellFinish(bool ok) {
    if (told || tools.Finish == nullptr || layer == nullptr) return;
    told = true;
    tools.Finish(tools.context, layer, ok ? 1 : 0);
}

// The rain stops before Finish is called, so that no drop reaches a layer whose edit has ended.
void MetalLayerDialog::onOK() {
    stopRain();
    executeEnabled = false;
    tellFinish(true);
}

void MetalLayerDialog::onCancel() {
    stopRain();
    executeEnabled = false;
    tellFinish(false);
}

// Main thread only. The settings handle must be valid, as it is read before any check; a block of
// another size is refused.
int32_t show_metal_layer_dialog(void* layer, char** settings, const XqzMetalDialogTools& tools) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const std::vector<uint8_t> live(*settings, *settings + GetHandleSize(reinterpret_cast<Handle>(settings)));
    if (live.size() != kMetalCopySize) return kXqzBadParameter;
    // Without windows there is nobody to ask: the layer stays as it is.
    if (!Effects::SemiModalHost::isRegistered()) return kXqzNoError;
    return Effects::createAndShowSemiModal<MetalLayerDialog>(
        kMetalLayerLayout, live, [&](MetalLayerDialog& dialog) { dialog.setTarget(layer, settings, tools); });
}

namespace {

class MetalDialogs final : public Plugins::Host::IMetalLayerDialog {
public:
    // The unnamed flag is not used.
    int32_t show(void* layer, char** settings, bool, const XqzMetalDialogTools& tools) override {
        return show_metal_layer_dialog(layer, settings, tools);
    }
};

} // namespace

// The host is given a pointer to an object the shell parts hold, so that object must last as long
// as the host may show the dialog.
void attach_metal_layer_dialog() {
    Plugins::Host::MetalLayerDialog::set(&TheShellParts().held<MetalDialogs>());
}

} // namespace Zantiq::Orvella::App
