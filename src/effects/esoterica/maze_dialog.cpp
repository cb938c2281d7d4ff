// The Maze dialog.
#include "effects/esoterica/maze_dialog.h"

#include "databinding/typed_data_source.h"

namespace Zantiq::Orvella::Effects {

namespace {

// Null when the source is null or holds another type, which lets the two colour listeners ignore
// such a notification.
template <class T> const DataBinding::TypedDataSource<T>* MazeSourceOf(const DataBinding::IDataSource* source) {
    return dynamic_cast<const DataBinding::TypedDataSource<T>*>(source);
}

} // namespace

MazeDialog::MazeDialog()
    : controls(declaration<MazeArguments>().line, declaration<MazeArguments>().dialog),
      colorSource(kMazeColorName, 0u, true), backgroundSource(kMazeBackgroundName, kMazeDialogBackground, true) {}

MazeDialog::~MazeDialog() {
    // Each listener is unregistered before its source is finalized, so finalizing cannot call back
    // into a dialog that is being destroyed. The declared controls are likewise disconnected
    // before they are finalized.
    backgroundSource.unregisterForChangeNotifications(&backgroundListener);
    backgroundSource.finalize();
    colorSource.unregisterForChangeNotifications(&colorListener);
    colorSource.finalize();
    controls.disconnect();
    controls.finalize();
}

bool MazeDialog::setupEffect() {
    MazeSettings& s = params.maze;
    controls.bind(s, [this] { executeEffectSoon(); });
    colorListener.bind(&colorSource, this, &MazeDialog::onMazeColorChanged, false);
    backgroundListener.bind(&backgroundSource, this, &MazeDialog::onBackgroundColorChanged, false);
    // The listeners only report later changes, so the colours the sources already hold are copied
    // here, before createEffect and the first preview use params.
    s.mazeColour = colorSource.getValue();
    s.backgroundColour = backgroundSource.getValue();
    const bool created = createEffect(kMazeName, &params, false, kMazeToken);
    executeEffect();
    return created;
}

void MazeDialog::onMazeColorChanged(const DataBinding::IDataSource* source) {
    const auto* typed = MazeSourceOf<unsigned int>(source);
    if (typed == nullptr) return;
    // All 32 bits are kept in the settings; MazeEffect::execute masks off the top byte when it
    // draws.
    params.maze.mazeColour = typed->getValue();
    executeEffectSoon();
}

void MazeDialog::onBackgroundColorChanged(const DataBinding::IDataSource* source) {
    const auto* typed = MazeSourceOf<unsigned int>(source);
    if (typed == nullptr) return;
    params.maze.backgroundColour = typed->getValue();
    // Asks for a preview soon, where setupEffect runs its first one directly.
    executeEffectSoon();
}

} // namespace Zantiq::Orvella::Effects
