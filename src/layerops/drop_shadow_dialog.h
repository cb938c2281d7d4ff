// The Drop Shadow dialog's program side: the seven persistent data sources
// its layout binds to, each mirrored into the shadow's settings at once, and
// the reset event that gives them their defaults again.
#pragma once

#include <array>

#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "databinding/shown_slider.h"
#include "layerops/drop_shadow.h"
#include "platform/binding/data_binding_events.h"

namespace Zantiq::Orvella::LayerOps {

class DropShadowDialog {
public:
    static constexpr const char* kResetEventName = "onResetDropShadowEffect";
    static constexpr float kDefaultOpacity = 0.6250019f;  // 40960 of 65535
    static constexpr const char* kXOffsetName = "DropShadow-Dialog-XOffset";
    static constexpr const char* kYOffsetName = "DropShadow-Dialog-YOffset";
    static constexpr const char* kOpacityName = "DropShadow-Dialog-Opacity";
    static constexpr const char* kRadiusName = "DropShadow-Dialog-Radius";
    static constexpr const char* kAngleName = "DropShadow-Dialog-Angle";
    static constexpr const char* kThinnessName = "DropShadow-Dialog-Thinness";
    // The angle's turn and the least thinness the settings take.
    static constexpr float kMostAngle = 6.2831855f;
    static constexpr float kLeastThinness = 0.01f;

    // Made with the settings it writes; every value goes to them at once.
    explicit DropShadowDialog(DropShadowSettings& settings);
    DropShadowDialog(const DropShadowDialog&) = delete;
    DropShadowDialog& operator=(const DropShadowDialog&) = delete;

    // The opacity of the slider (0 to 1) as the setting's 0 to 65535.
    static uint16_t opacity_setting(float value);

    void onXOffsetChanged(const DataBinding::IDataSource*);
    void onYOffsetChanged(const DataBinding::IDataSource*);
    void onOpacityChanged(const DataBinding::IDataSource*);
    void onRadiusChanged(const DataBinding::IDataSource*);
    void onAngleChanged(const DataBinding::IDataSource*);
    void onThinnessChanged(const DataBinding::IDataSource*);
    void onCollapseChanged(const DataBinding::IDataSource*);
    void onResetDropShadowEffect(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);

    template <class T> using Source = DataBinding::ResettableDataSource<T>;
    using Listener = DataBinding::ReflectBinding<DropShadowDialog>;

    Source<float> xOffset{kXOffsetName, 5.0f, true};
    Source<float> yOffset{kYOffsetName, 7.0f, true};
    Source<float> opacity{kOpacityName, kDefaultOpacity, true};
    Source<float> radius{kRadiusName, 10.0f, true};
    Source<float> angle{kAngleName, 2.0f, true};
    Source<float> thinness{kThinnessName, 0.45f, true};
    Source<bool> collapse{"DropShadow-Dialog-CollapseToOneLayer", false, true};

private:
    // After the sources, so that they let go of the sources first.
    DropShadowSettings& mSettings;
    Listener mXListener, mYListener, mOpacityListener, mRadiusListener, mAngleListener, mThinnessListener,
        mCollapseListener;
    DataBinding::EventHandler<DropShadowDialog> mReset;
};

// What the dialog's sliders show: the offsets a short way either side, the
// opacity, radius, angle and thinness over the ranges the settings take.
inline constexpr std::array<DataBinding::ShownSlider, 6> kDropShadowShownSliders{{
    {DropShadowDialog::kXOffsetName, DataBinding::slider_shows_ends(-200.0f, 200.0f, 1, 0)},
    {DropShadowDialog::kYOffsetName, DataBinding::slider_shows_ends(-200.0f, 200.0f, 1, 0)},
    {DropShadowDialog::kOpacityName, DataBinding::slider_shows_ends(0.0f, 1.0f, 100, 2)},
    {DropShadowDialog::kRadiusName, DataBinding::slider_shows_ends(0.0f, kMostShadowRadius, 2, 1)},
    {DropShadowDialog::kAngleName,
     DataBinding::slider_shows_ends(0.0f, DropShadowDialog::kMostAngle, 1000, 3)},
    {DropShadowDialog::kThinnessName,
     DataBinding::slider_shows_ends(DropShadowDialog::kLeastThinness, 1.0f, 100, 2)},
}};

// The program's dialog, made with the process's settings on first use.
DropShadowDialog& drop_shadow_dialog();

} // namespace Zantiq::Orvella::LayerOps
