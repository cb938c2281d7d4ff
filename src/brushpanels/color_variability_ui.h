// The colour variability panel: the variant's kind of colour variability as
// the list "Color-Variability-Type" and its three amounts as labelled
// sliders, each a value (16.16), a label and a tool tip bound by name. A
// change in the panel goes through the brush parameters' setters; a change
// made elsewhere is shown here and loops back to no effect.
#pragma once

#include "brushparams/color_variability.h"
#include "databinding/data_source.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"

#include <array>
#include <cstdint>
#include <string>

namespace Zantiq::Orvella::BrushPanels {

class ColorVariabilityUI : public IColorVariabilityPanel {
public:
    class Slider {
    public:
        using Handler = void (ColorVariabilityUI::*)(const DataBinding::IDataSource*);
        struct Names {
            const char* toolTip;
            const char* label;
            const char* value;
        };
        Slider(ColorVariabilityUI* owner, const Names& names, Handler handler);
        // Binds the value and runs the handler once with it.
        void Initialize();
        // Each replaces its text or value and notifies only on a change.
        void setToolTip(const std::wstring& text);
        void setLabel(const std::wstring& text);
        void setValue(int value);
        DataBinding::DataSource<std::wstring>& toolTip() { return mToolTip; }
        DataBinding::DataSource<std::wstring>& label() { return mLabel; }
        DataBinding::DataSource<int>& value() { return mValue; }

    private:
        ColorVariabilityUI* mOwner;
        Handler mHandler;
        DataBinding::DataSource<std::wstring> mToolTip;
        DataBinding::DataSource<std::wstring> mLabel;
        DataBinding::DataSource<int> mValue;
        DataBinding::ReflectBinding<ColorVariabilityUI> mBinding;
    };

    static ColorVariabilityUI& instance();
    ~ColorVariabilityUI() override;
    ColorVariabilityUI(const ColorVariabilityUI&) = delete;
    ColorVariabilityUI& operator=(const ColorVariabilityUI&) = delete;

    // Once at start-up: the sliders take the brush's amounts and are bound,
    // the type list is followed, the labels are set.
    void Initialize();
    void Finalize() {}

    // The brush parameters' side: a type or amount set elsewhere, the labels.
    void setType(int16_t type) override;
    void setSliderValue(int slider, int32_t value) override;
    void setSliderLabel(int slider, const std::wstring& label) override;
    void setSliderToolTip(int slider, const std::wstring& tip) override;

    void onHueRedChanged(const DataBinding::IDataSource* source);
    void onSaturationGreenChanged(const DataBinding::IDataSource* source);
    void onValueBlueChanged(const DataBinding::IDataSource* source);
    void onVariabilityTypeChanged(const DataBinding::IEventSender* sender,
                                  const DataBinding::IEventArguments* arguments);

    DataBinding::ListDataSource<short>& types() { return mTypes; }
    Slider& slider(int k) { return mSliders[size_t(k)]; }

private:
    ColorVariabilityUI();
    void amountChanged(int k, const DataBinding::IDataSource* source);

    DataBinding::ListDataSource<short> mTypes;
    DataBinding::EventHandler<ColorVariabilityUI> mTypeHandler;
    std::array<Slider, 3> mSliders;
    bool mBound = false;
};

} // namespace Zantiq::Orvella::BrushPanels
