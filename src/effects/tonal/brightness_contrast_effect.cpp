// Brightness and Contrast through the effects framework: the curve put in the
// transfer tables, the row pass over the target and the door of the played
// line.
#include "effects/tonal/brightness_contrast_effect.h"

#include <cstdint>

#include "effects/effects.h"
#include "effects/effects_services.h"
#include "effects/tonal/transfer_correction.h"
#include "imaging/brightness_contrast_curve.h"
#include "imaging/transfer_tables.h"
#include "picture/document_windows_neighbour.h"
#include "resources/alerts.h"
#include "utility/tile_memory.h"

namespace Zantiq::Orvella::Effects {

namespace {

constexpr short kBrightnessContrastProgressTitle = 10;
constexpr short kBrightnessContrastMemoryAlert = 11;
constexpr int kBrightnessContrastArrow = -1;

// The process-wide tables go back to the identity when a run that filled
// them ends, whatever the way out.
struct BrightnessContrastTablesUnity {
    BrightnessContrastTablesUnity() = default;
    BrightnessContrastTablesUnity(const BrightnessContrastTablesUnity&) = delete;
    BrightnessContrastTablesUnity& operator=(const BrightnessContrastTablesUnity&) = delete;
    ~BrightnessContrastTablesUnity() { Imaging::transfer_tables().set_unity(); }
};

class BrightnessContrastLineDoor : public IBrightnessContrastScript {
public:
    ScriptedEffectRun play(const BrightnessContrastValues& line) override {
        BrightnessContrastArgs args;
        static_cast<BrightnessContrastValues&>(args) = line;
        return EffectsManager::getInstance()->scriptEffect(kBrightnessContrastName, &args, kBrightnessContrastToken)
                   ? ScriptedEffectRun::applied
                   : ScriptedEffectRun::refused;
    }
};

} // namespace

bool BrightnessContrastEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = BrightnessContrastArgs::of(args);
    if (rect == nullptr || !acceptsArguments(a)) return false;
    Picture::IDocumentWindows& windows = Registered<Picture::IDocumentWindows>::get();
    windows.set_cursor(kBrightnessContrastArrow);
    bool identity = false;
    const Imaging::TransferTables::Table curve = Imaging::brightness_contrast_table(a->brightness, a->contrast,
                                                                                    &identity);
    // The identity touches no pixel.
    if (identity) return true;
    const int width = rect->right - rect->left, height = rect->bottom - rect->top;
    if (width <= 0 || height <= 0) return true;
    // A row, and the unchanged row when the selection is obeyed.
    const unsigned long long rowBytes = (unsigned long long)width * sizeof(uint32_t) * (maskBySelection ? 2 : 1);
    if (!Utility::TileMemoryPrep(rowBytes)) {
        stop_alert(kBrightnessContrastMemoryAlert);
        return false;
    }
    Imaging::TransferTables& tables = Imaging::transfer_tables();
    const BrightnessContrastTablesUnity unity;
    tables.set_all(curve);
    const bool done = pass_tonal_rows(
        *a, *rect, maskBySelection, [&tables](uint32_t* row, int n) { Imaging::transfer_pixels(tables, row, row, n); },
        TonalPassProgress{kBrightnessContrastProgressTitle, true});
    windows.set_cursor(kBrightnessContrastArrow);
    return done;
}

void install_brightness_contrast_door(EffectsServices& services) {
    (void)BrightnessContrastScript::set(&services.parts.held<BrightnessContrastLineDoor>());
}
// Its start-up.
extern const EffectStartUpRow kBrightnessContrastStartUp{
    "brightness-contrast", {"declared-effects"}, &install_brightness_contrast_door};

} // namespace Zantiq::Orvella::Effects
