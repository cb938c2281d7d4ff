// The brush calibration panel's model: the current variant's own tracking
// values (its use-brush-tracking flag and four floats) as named data sources
// in the forms the panel shows, edits written straight back into the
// variant, and the button that opens the Brush Tracking dialog for it.
#pragma once

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "platform/binding/data_binding_events.h"

#include <array>

class BrushCalibrationUI {
public:
    BrushCalibrationUI();
    BrushCalibrationUI(const BrushCalibrationUI&) = delete;
    BrushCalibrationUI& operator=(const BrushCalibrationUI&) = delete;

    // The six sources from the current variant; nothing is written back.
    void Update();

    Zantiq::Orvella::DataBinding::DataSource<float> vs{"brush-calibration-vs", 0.04f, false};
    Zantiq::Orvella::DataBinding::DataSource<float> vp{"brush-calibration-vp", 1.39f, false};
    Zantiq::Orvella::DataBinding::DataSource<float> ps{"brush-calibration-ps", 1.0f, false};
    Zantiq::Orvella::DataBinding::DataSource<float> pp{"brush-calibration-pp", 0.8020016f, false};
    Zantiq::Orvella::DataBinding::DataSource<bool> use{"use-brush-calibration", false, false};
    Zantiq::Orvella::DataBinding::DataSource<bool> slidersEnabled{"brush-calibration-sliders-enabled", false, false};

private:
    // An edit of the panel: all five fields of the variant from the sources,
    // and the pressure table rebuilt from the values now in force.
    void OnDataChanged(const Zantiq::Orvella::DataBinding::IDataSource*);
    void OnBrushCalibrationButtonClicked(const Zantiq::Orvella::DataBinding::IEventSender*,
                                         const Zantiq::Orvella::DataBinding::IEventArguments*);

    bool m_updating = false;
    std::array<Zantiq::Orvella::DataBinding::ReflectBinding<BrushCalibrationUI>, 5> m_bindings;
    Zantiq::Orvella::DataBinding::EventHandler<BrushCalibrationUI> m_clicked;
};

// The panel's model, made at first use and kept for the program's life.
BrushCalibrationUI& brush_calibration_ui();
