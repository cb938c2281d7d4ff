// The settings of the current brush that the user interface binds to by name
// beside its controls: whether the brush renders on several cores, whether
// its feature size follows its size, and whether feature scaling is in use
// at all (the brush uses a feature size and the brush tool's preference
// allows it). The first two write a changed value back into the brush.
#pragma once

#include "databinding/data_source.h"

#include <cstdint>

class BrushDefinitionSources {
public:
    BrushDefinitionSources();
    BrushDefinitionSources(const BrushDefinitionSources&) = delete;
    BrushDefinitionSources& operator=(const BrushDefinitionSources&) = delete;

    Zantiq::Orvella::DataBinding::DataSource<bool> multiCore{"brush-use-multicore", false, false};
    Zantiq::Orvella::DataBinding::DataSource<bool> scaleFeatureToSize{"bdef-scale-feature-to-size", false, false};
    Zantiq::Orvella::DataBinding::DataSource<bool> usesFeatureScaling{"uses-feature-scaling", false, false};

    // Sets the three (and the colour-set variability source, when there is
    // one) from the current brush.
    void Update();

private:
    // Hands its source's value to `write`, which sets a field of the current
    // brush.
    class WriteBack : public Zantiq::Orvella::DataBinding::IDataListener {
    public:
        explicit WriteBack(void (*write)(uint8_t value)) : mWrite(write) {}
        void onSourceChanged(const Zantiq::Orvella::DataBinding::IDataSource* source) override;

    private:
        void (*mWrite)(uint8_t value);
    };
    WriteBack mMultiCore;
    WriteBack mScaleFeature;
};

// The program's one set, made on first use and kept to the process's end.
BrushDefinitionSources& brush_definition_sources();
