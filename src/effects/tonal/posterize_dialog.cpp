// The Posterize plug-in layer's dialog.
#include "effects/tonal/posterize_dialog.h"

#include "databinding/typed_data_source.h"
#include "effects/semi_modal_effects_dialog.h"
#include "effects/show_dialogs.h"
#include "picture/undo.h"

namespace Zantiq::Orvella::Effects {

namespace {

// Edits the level count of one plug-in layer and renders it through the registered
// PosterizeLayerPlugin, with no effect run of its own. The count lives in the slider source, in
// `current`, which is rendered, and in `saved`, which Cancel goes back to. setEffectParams brings
// the three into line before setupEffect binds the listener and renders; after that a slider
// notice updates `current` and renders again.
bool PosterizeCountRuns(int16_t levels) { return levels >= 2 && levels <= 128; }

} // namespace

int16_t posterize_levels_of(float value) { return declaration_detail::whole_held<int16_t>(value); }

PosterizePluginsDlg::PosterizePluginsDlg()
    : levelsSource(kPosterizeLevelsName, float(kDefaultPosterizeLevels), true) {}

PosterizePluginsDlg::~PosterizePluginsDlg() {
    // The listener calls into this dialog, so it comes off the source before the source is
    // finalized.
    levelsSource.unregisterForChangeNotifications(&levelsListener);
    levelsSource.finalize();
}

void PosterizePluginsDlg::setEffectParams(const PosterizePluginsArguments& arguments) {
    current = arguments;
    saved = current;
    // A 16-bit count is exact in a float, so a slider at 8.5 differs from a count of 8 and is set
    // to 8.
    const float levels = float(arguments.levels);
    // An unordered comparison counts as different.
    if (!(levels == levelsSource.getValue())) levelsSource.setValue(levels, nullptr);
}

bool PosterizePluginsDlg::setupEffect() {
    levelsListener.bind(&levelsSource, this, &PosterizePluginsDlg::onLevelsSliderChanged, false);
    executeEffect();
    return true;
}

void PosterizePluginsDlg::executeEffect() {
    // A count of 1 or 129 skips the render without an error and stays in `current`.
    if (PosterizeCountRuns(current.levels) && current.pluginLayer != nullptr)
        PosterizeLayerPlugin::get().options(current);
}

void PosterizePluginsDlg::onLevelsSliderChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
    if (typed == nullptr) return;
    // Another source's value goes into the dialog's own, whose notice brings
    // it back here once.
    if (typed != &levelsSource && !(typed->getValue() == levelsSource.getValue())) {
        levelsSource.setValue(typed->getValue(), nullptr);
        return;
    }
    // By now the sender is levelsSource itself or holds an equal value, so the dialog's own source
    // is read either way.
    current.levels = posterize_levels_of(levelsSource.getValue());
    executeEffect();
}

void PosterizePluginsDlg::onOK() {
    PosterizeLayerPlugin::get().ok(current.pluginLayer, levelsSource.getValue(), current.isNew);
}

void PosterizePluginsDlg::onCancel() {
    current = saved;
    // The controls go back to their defaults through the base's reset, which
    // renders once; the opening count is then the layer's again.
    EffectsDialog::onResetEffect(nullptr, nullptr);
    // The reset can bring the default into `current` through the listener: opened at 20, the count
    // may be 8 here and must be 20 again before the render.
    current = saved;
    executeEffect();
    // The plug-in is told before the revert, which can take a newly made layer away and leave this
    // pointer without one.
    PosterizeLayerPlugin::get().cancel(current.pluginLayer);
    if (current.checkpoint != nullptr) (void)Picture::revert_to_undo_checkpoint(current.checkpoint);
}

void show_posterize_plugin_dialog(const PosterizePluginsArguments& arguments) {
    ORVELLA_ASSERT_MAIN_THREAD();
    auto* host = new SemiModalEffectsDialog<PosterizePluginsDlg>(kPosterizeLayout, false);
    // The arguments go in before opening, because setupEffect's first render does nothing while
    // the layer pointer is null.
    host->hosted().setEffectParams(arguments);
    if (!host->open()) host->onCancel();
}

} // namespace Zantiq::Orvella::Effects
