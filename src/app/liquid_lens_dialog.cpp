// The liquid lens layer's dialog.
#include "app/liquid_lens_dialog.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "app/lens_settings_bytes.h"
#include "effects/semi_modal_dialog.h"
#include "platform/classic/memory.h"

namespace Zantiq::Orvella::App {
namespace {

// The block: the tool's low byte at 0, then amount, smoothness, size and
// spacing as big-endian 16.16 values at 4, 8, 12 and 16.
constexpr size_t kLiquidBlock = 24;
enum : size_t { kAtTool = 0, kAtAmount = 4, kAtSmooth = 8, kAtSize = 12, kAtSpacing = 16 };

struct SliderRange {
    size_t offset;
    double lowest, highest;
};

// v x 65536 rounded as the module keeps it, when v lies in [lowest,
// highest]; false for anything else, a value that is not a number too.
bool fixed_in_range(float v, const SliderRange& range, int32_t& out) {
    if (!(v >= range.lowest && v <= range.highest)) return false;
    out = int32_t(std::trunc(double(v) * 65536.0 + 0.5));
    return true;
}

float block_value(const std::vector<uint8_t>& block, size_t offset) {
    return float(int32_t(LensBytes::get32(&block[offset])) / 65536.0);
}

uint32_t settings_hash(const std::vector<uint8_t>& bytes, uint32_t salt) {
    uint32_t h = 2166136261u ^ salt;
    for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
    return h;
}

} // namespace

LiquidLensLayerDialog::LiquidLensLayerDialog()
    : tool(kLiquidLensToolName, short(1), false), size(kLiquidLensSizeName, 10.0f, false),
      spacing(kLiquidLensSpacingName, 0.05f, false), amount(kLiquidLensAmountName, 0.0f, false),
      smooth(kLiquidLensSmoothName, 0.0f, false), rainResponder(kLiquidLensRainName, this, &LiquidLensLayerDialog::onRain),
      clearResponder(kLiquidLensClearName, this, &LiquidLensLayerDialog::onClear) {
    executeEnabled = false;
}

LiquidLensLayerDialog::~LiquidLensLayerDialog() {
    tool.unregisterForChangeNotifications(&toolListener);
    size.unregisterForChangeNotifications(&sizeListener);
    spacing.unregisterForChangeNotifications(&spacingListener);
    amount.unregisterForChangeNotifications(&amountListener);
    smooth.unregisterForChangeNotifications(&smoothListener);
    rainResponder.clear();
    clearResponder.clear();
}

void LiquidLensLayerDialog::setTarget(void* target, char** copy, const XqzLensDialogTools& edits) {
    layer = target;
    settings = copy;
    tools = edits;
}

bool LiquidLensLayerDialog::initialize() {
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
    loading = true;
    tool.setValue(short(int8_t(working[kAtTool])), nullptr);
    size.setValue(block_value(working, kAtSize), nullptr);
    spacing.setValue(block_value(working, kAtSpacing), nullptr);
    amount.setValue(block_value(working, kAtAmount), nullptr);
    smooth.setValue(block_value(working, kAtSmooth), nullptr);
    loading = false;
}

void LiquidLensLayerDialog::publish() {
    if (settings != nullptr && *settings != nullptr && GetHandleSize(reinterpret_cast<Handle>(settings)) == kLiquidBlock)
        std::memcpy(*settings, working.data(), working.size());
}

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
        show_working();
        return;
    }
    if (chosen < 1 || chosen > 7) return;
    working[kAtTool] = uint8_t(chosen);
    publish();
}

void LiquidLensLayerDialog::onRain(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    if (tools.Rain == nullptr || layer == nullptr) return;
    // Drawn from the settings and the number of earlier presses: the same
    // presses on the same layer rain alike.
    const uint32_t seed = settings_hash(working, rains++ * 0x9E3779B9u);
    (void)tools.Rain(tools.context, layer, reinterpret_cast<const char*>(working.data()), seed, kLiquidLensRainDrops);
}

void LiquidLensLayerDialog::onClear(const DataBinding::IEventSender*, const DataBinding::IEventArguments*) {
    if (tools.Clear != nullptr && layer != nullptr) (void)tools.Clear(tools.context, layer);
}

void LiquidLensLayerDialog::onOK() {
    publish();
    executeEnabled = false;
}

void LiquidLensLayerDialog::onCancel() {
    if (settings != nullptr && *settings != nullptr && original.size() == kLiquidBlock &&
        GetHandleSize(reinterpret_cast<Handle>(settings)) == kLiquidBlock)
        std::memcpy(*settings, original.data(), original.size());
    executeEnabled = false;
}

int32_t show_liquid_lens_dialog(void* layer, char** settings, const XqzLensDialogTools& tools) {
    const std::vector<uint8_t> live(*settings, *settings + GetHandleSize(reinterpret_cast<Handle>(settings)));
    if (live.size() != kLiquidBlock) return kXqzBadParameter;
    // Without windows there is nobody to ask: the copy stays as it is.
    if (!Effects::SemiModalHost::isRegistered()) return kXqzNoError;
    return Effects::createAndShowModal<LiquidLensLayerDialog>(
        kLiquidLensLayout, live, [&](LiquidLensLayerDialog& dialog) { dialog.setTarget(layer, settings, tools); });
}

} // namespace Zantiq::Orvella::App
