// The Drop Shadow dialog's program side: the seven persistent data sources
// its layout binds to, each mirrored into the shadow's settings at once, and
// the reset event that gives them their defaults again.
#pragma once

#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "layerops/drop_shadow.h"
#include "platform/binding/data_binding_events.h"

namespace Zantiq::Orvella::LayerOps {

class DropShadowDialog {
public:
    static constexpr const char* kResetEventName = "onResetDropShadowEffect";
    static constexpr float kDefaultOpacity = 0.6250019f;  // 40960 of 65535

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

    Source<float> xOffset{"DropShadow-Dialog-XOffset", 5.0f, true};
    Source<float> yOffset{"DropShadow-Dialog-YOffset", 7.0f, true};
    Source<float> opacity{"DropShadow-Dialog-Opacity", kDefaultOpacity, true};
    Source<float> radius{"DropShadow-Dialog-Radius", 10.0f, true};
    Source<float> angle{"DropShadow-Dialog-Angle", 2.0f, true};
    Source<float> thinness{"DropShadow-Dialog-Thinness", 0.45f, true};
    Source<bool> collapse{"DropShadow-Dialog-CollapseToOneLayer", false, true};

private:
    // After the sources, so that they let go of the sources first.
    DropShadowSettings& mSettings;
    Listener mXListener, mYListener, mOpacityListener, mRadiusListener, mAngleListener, mThinnessListener,
        mCollapseListener;
    DataBinding::EventHandler<DropShadowDialog> mReset;
};

// The program's dialog, made with the process's settings on first use.
DropShadowDialog& drop_shadow_dialog();

} // namespace Zantiq::Orvella::LayerOps
