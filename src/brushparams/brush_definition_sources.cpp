// The current brush's settings published as named data sources.
#include "brushparams/brush_definition_sources.h"

#include "brushparams/brush_parameters.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "databinding/binding_services.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

// Both writers are lambdas without captures, because WriteBack keeps a plain function pointer; the
// value reaches the field through the inner lambda's capture. usesFeatureScaling gets no writer,
// as it is worked out from the brush and a preference.
BrushDefinitionSources::BrushDefinitionSources()
    : mMultiCore([](uint8_t value) {
          change_definition([value](BrushDef::BrushDefinition& b) { b.use_multicore = value; });
      }),
      mScaleFeature([](uint8_t value) {
          change_definition([value](BrushDef::BrushDefinition& b) { b.use_feature_scaling = value; });
      }) {
    mMultiCore.setDataSource(&multiCore);
    multiCore.registerForChangeNotifications(&mMultiCore, false);
    mScaleFeature.setDataSource(&scaleFeatureToSize);
    scaleFeatureToSize.registerForChangeNotifications(&mScaleFeature, false);
}

// A source that does not hold a bool fails the cast and is ignored. Otherwise true is written as 1
// and false as 0.
void BrushDefinitionSources::WriteBack::onSourceChanged(const Zantiq::Orvella::DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const Zantiq::Orvella::DataBinding::TypedDataSource<bool>*>(source);
    if (typed) mWrite(typed->getValue() ? 1 : 0);
}

// No flag marks the refresh here: a notification raised by one of the first two calls would write
// back the value just read from the same brush, as 0 or 1.
void BrushDefinitionSources::Update() {
    const BrushDef::BrushDefinition& b = Brush::ChosenBrush::get().definition();
    multiCore.setValue(b.use_multicore != 0, nullptr);
    scaleFeatureToSize.setValue(b.use_feature_scaling != 0, nullptr);
    // Both must hold, so a brush with a feature size still gives false while the tool's preference
    // is off.
    usesFeatureScaling.setValue(b.uses_feature_size() && brush_tool_snap_feature_to_size().getValue(), nullptr);
    // The colour sets' own source, where the colour sets are present.
    using Zantiq::Orvella::DataBinding::TypedDataSource;
    // Looked up by name at each refresh. The cast yields null both when no such source exists and
    // when it is not a bool source, and the step is then skipped.
    if (auto* variability = dynamic_cast<TypedDataSource<bool>*>(
            Zantiq::Orvella::DataBinding::BindingServices()->findDataSource("ignore-color-set-variability", false)))
        variability->setValue(b.ignore_color_set_variability != 0, nullptr);
}

BrushDefinitionSources& brush_definition_sources() {
    // Kept to the process's end, like the other sources bound to controls.
    static auto* sources = new BrushDefinitionSources();
    return *sources;
}
