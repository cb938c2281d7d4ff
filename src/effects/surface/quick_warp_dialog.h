// The Quick Warp dialog: the shape (sphere, bump, valley, swirl, ripple) and
// a power and an angle factor for each, kept in persistent sources; choosing
// a shape puts that shape's values back to where they start, and every change
// previews on the document.
#pragma once

#include <array>
#include <string>

#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/effects_dialog.h"
#include "effects/float_slider_family.h"
#include "effects/surface/quick_warp_effect.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kQuickWarpLayout = L"EffectsManager/FX QuickWarp Dialog";
inline constexpr const char* kQuickWarpTypeName = "QuickWarp-Type";

// One shape of the dialog: the name its radio writes into the type source,
// its persistent sources and the values choosing it starts from.
struct QuickWarpShapeRow {
    const wchar_t* name;
    const char* powerSource;
    const char* powerEnabledSource;
    const char* angleSource;
    const char* selectedSource;
    float startPower;
    float startAngle;
    bool powerEnabled;
};

// The five shapes in the order of their type numbers 0 to 4.
const std::array<QuickWarpShapeRow, kQuickWarpShapes>& quick_warp_shape_rows();

// Every shape's power and angle sliders show what the effect takes, in
// hundredths (its least, 0.0039, at the slider's 0).
inline constexpr SliderShown kQuickWarpShown =
    slider_shows_ends(float(kQuickWarpLeast), float(kQuickWarpMost), 100, 2);

class QuickWarpDialog : public ArgumentsDialog<QuickWarpArguments> {
public:
    QuickWarpDialog();
    // The sources leave the registry (storing their values) before the base ends the run.
    ~QuickWarpDialog() override;

    // Binds the sliders and the shape, takes the stored shape (which starts
    // from its own values), begins a "QuickWarp" run (undo code 221) and
    // previews.
    bool setupEffect() override;
    // Every source back to its first value, the sphere chosen, one preview.
    void onResetEffect(const DataBinding::IEventSender* sender,
                       const DataBinding::IEventArguments* arguments) override;

    // Any shape's power or angle slider: the record's one power or angle
    // factor, whichever shape it belongs to, then a preview.
    void onPowerSliderChanged(const DataBinding::IDataSource* source);
    void onAngleSliderChanged(const DataBinding::IDataSource* source);
    // The chosen shape's name: the shape taken (a name that is none of the
    // five changes nothing), then a preview.
    void onTypeChanged(const DataBinding::IDataSource* source);
    // Chooses the shape named exactly `type`: its values back to where they
    // start, its Selected flag alone set and the record holding it whole.
    void setType(std::wstring type);

private:
    struct ShapeSources {
        DataBinding::ReflectBinding<QuickWarpDialog> powerListener;
        DataBinding::ResettableDataSource<float> power;
        DataBinding::ResettableDataSource<bool> powerEnabled;
        DataBinding::ReflectBinding<QuickWarpDialog> angleListener;
        DataBinding::ResettableDataSource<float> angle;
        explicit ShapeSources(const QuickWarpShapeRow& row);
    };
    void disconnect();
    // The record's power and angle factor, held to what the effect and its
    // line take (a shape whose values start at 0 still runs).
    void storePower(double value);
    void storeAngle(double value);

    std::array<ShapeSources, kQuickWarpShapes> shapes;
    DataBinding::ReflectBinding<QuickWarpDialog> typeListener;
    DataBinding::ResettableDataSource<std::wstring> typeSource;
    std::array<DataBinding::ResettableDataSource<bool>, kQuickWarpShapes> selected;
};

} // namespace Zantiq::Orvella::Effects
