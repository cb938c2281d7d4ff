// The equalize layer's dialog.
#include "app/equalize_layer_dialog.h"
#include "app/shell_parts.h"

#include "app/brightness_contrast_dialog.h"
#include "app/lens_settings_bytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/semi_modal_dialog.h"
#include "effects/tonal/equalize_dialog.h"
#include "platform/core/main_thread.h"
#include "platform/classic/memory.h"
#include "plugins/host/lens_host_suite.h"
#include "plugins/host/picture_suite.h"
#include "plugins/host/plugin_layer_suite.h"

namespace Zantiq::Orvella::App {
namespace {

namespace Bytes = LensBytes;

// The block: black and white points (16-bit) at 0 and 2, the gamma position
// (16.16) at 4.
constexpr size_t kEqualizeBlockSize = 16;

// The point is stored in 16 bits but only 0 to 255 has a meaning here, so it is clamped before
// scaling: 51 gives 0.2, 300 gives 1.0 and a negative value gives 0.
float fraction_of_point(int16_t point) { return float(std::clamp<int>(point, 0, 255)) / 255.0f; }

} // namespace

// Reads the composite one row at a time into a reused buffer and counts each pixel by its
// luminance. When the size cannot be had, or the layer has no width, the counters and the total
// stay 0 and are still converted, so out is passed on in every case.
void equalize_layer_frequencies(void* layer, Effects::EqualizeDiagram::Frequencies& out) {
    XqzRect size{};
    Effects::EqualizeDiagram::Counters counters{};
    uint64_t total = 0;
    if (Plugins::Host::floater_suite_functions().GetSize(layer, &size) == kXqzNoError && size.right > size.left) {
        std::vector<uint32_t> row(size_t(size.right - size.left));
        const Effects::EqualizeDiagram::RGBLuminance luminance;
        for (int v = size.top; v < size.bottom; ++v) {
            // A row off the canvas has nothing beneath to count.
            if (Plugins::Host::picture_suite_functions().GetCompositeRow(layer, int16_t(v), size.left,
                                                                      int16_t(row.size()), row.data()) != kXqzNoError)
                continue;
            for (uint32_t pixel : row) ++counters[luminance(pixel)];
            // Only rows that were read add to the total, so it matches the number of pixels
            // counted even when rows are skipped.
            total += row.size();
        }
    }
    Effects::EqualizeDiagram::countersToFrequencies(counters, total, out);
}

// Members are built in the order the header declares them, so black and white must stay declared
// before the diagram, which is constructed over them.
EqualizeLayerDialog::EqualizeLayerDialog()
    : black(Effects::kEqualizeBlackName, 0.0f, false), white(Effects::kEqualizeWhiteName, 1.0f, false),
      gamma(Effects::kEqualizeGammaName, 0.5f, false),
      autoSetHandler(kEqualizeLayerAutoSetName, this, &EqualizeLayerDialog::onAutoSet),
      equalizeResetHandler(kEqualizeLayerResetName, this, &FloaterBasedDialog::onResetEvent),
      diagram(Effects::kEqualizeDiagramName, black, white) {
    // Nothing previews until the copy's values are in the controls.
    executeEnabled = false;
}

// The listeners and handlers were given this dialog as their target, so they are detached here
// while the sources they watch still exist.
EqualizeLayerDialog::~EqualizeLayerDialog() {
    black.unregisterForChangeNotifications(&blackListener);
    white.unregisterForChangeNotifications(&whiteListener);
    gamma.unregisterForChangeNotifications(&gammaListener);
    autoSetHandler.clear();
    equalizeResetHandler.clear();
}

bool EqualizeLayerDialog::initialize() {
    // The block's length is checked before any offset into it is used, since the gamma alone
    // reaches to byte 7. Returning here leaves executeEnabled false, so executeEffect does
    // nothing.
    if (!FloaterBasedDialog::initialize() || working.size() != kEqualizeBlockSize || layer == nullptr) return false;
    equalize_layer_frequencies(layer, table);
    diagram.setFrequencyTable(table.data());
    blackListener.bind(&black, this, &EqualizeLayerDialog::onValueChanged, false);
    whiteListener.bind(&white, this, &EqualizeLayerDialog::onValueChanged, false);
    gammaListener.bind(&gamma, this, &EqualizeLayerDialog::onValueChanged, false);
    // Each value that differs from its default previews once.
    executeEnabled = true;
    black.setValue(fraction_of_point(Bytes::get16(&working[0])), nullptr);
    white.setValue(fraction_of_point(Bytes::get16(&working[2])), nullptr);
    gamma.setValue(float(double(int32_t(Bytes::get32(&working[4]))) / 65536.0), nullptr);
    return true;
}

// Writes bytes 0 to 7 only; the rest of the 16-byte block keeps what working already held.
void EqualizeLayerDialog::takeValues() {
    Bytes::put16(&working[0], Bytes::fraction_to_byte(black.getValue()));
    Bytes::put16(&working[2], Bytes::fraction_to_byte(white.getValue()));
    const double g = std::clamp(double(gamma.getValue()), 0.0, 1.0);
    // Adding 0.5 before truncating rounds to the nearest step: a gamma of 0.5 becomes 32768.5 and
    // is stored as 32768. The top value, 1.0, is stored as 65536, which needs more than 16 bits.
    Bytes::put32(&working[4], uint32_t(int32_t(std::trunc(g * 65536.0 + 0.5))));
}

void EqualizeLayerDialog::executeEffect() {
    // The settings are a handle, a pointer to a pointer, so both levels are checked before the
    // block is copied through it.
    if (!executeEnabled || settings == nullptr || *settings == nullptr) return;
    takeValues();
    std::memcpy(*settings, working.data(), working.size());
    // The plug-in renders the layer from the copy while its dialog is open.
    render_lens_now(layer);
}

void EqualizeLayerDialog::onValueChanged(const DataBinding::IDataSource*) { executeEffect(); }

void EqualizeLayerDialog::onAutoSet(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    // The guard has to be a named local: it then lasts until the diagram has finished computing
    // its markers. The diagram was built without gamma.
    EffectExecuteGuard once(*this);
    diagram.autoComputeMarkers();
}

void EqualizeLayerDialog::onReset() {
    black.reset();
    white.reset();
    gamma.reset();
}

void EqualizeLayerDialog::onOK() {
    executeEnabled = true;
    // The controls are gathered into working before writeWorking runs. With the flag cleared
    // afterwards, a later value change stops at the first test in executeEffect and renders
    // nothing.
    takeValues();
    writeWorking();
    executeEnabled = false;
}

namespace {

class EqualizeLayerDialogs final : public Plugins::Host::IEqualizeLayerDialog {
public:
    int32_t show(void* layer, char** settings, bool) override {
        ORVELLA_ASSERT_MAIN_THREAD();
        // Without windows there is nobody to ask: the block stays as it is.
        if (!Effects::SemiModalHost::isRegistered()) return kXqzNoError;
        // Copies the handle's bytes, so the handle and the block it points to must both be valid
        // on entry. The lambda may capture by reference because the dialog is modal and runs
        // within this call.
        const std::vector<uint8_t> live(*settings, *settings + GetHandleSize(reinterpret_cast<Handle>(settings)));
        return Effects::createAndShowModal<EqualizeLayerDialog>(
            kEqualizeLayerLayout, live, [&](EqualizeLayerDialog& dialog) { dialog.setTarget(layer, settings); });
    }
};

} // namespace

void attach_equalize_layer_dialog() {
    Plugins::Host::EqualizeLayerDialog::set(&TheShellParts().held<EqualizeLayerDialogs>());
}

} // namespace Zantiq::Orvella::App
