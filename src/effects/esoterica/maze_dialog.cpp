// The Maze dialog.
#include "effects/esoterica/maze_dialog.h"

#include <cmath>
#include <limits>

#include "databinding/typed_data_source.h"

namespace Zantiq::Orvella::Effects {

namespace {

// A control's value toward zero, held to the range of T (not a number is 0).
template <class T> T MazeWholeOf(float value) {
    if (!(value == value)) return 0;
    const double whole = std::trunc(double(value));
    if (whole <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (whole >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return T(whole);
}

// Pattern numbers count from 1; the arguments hold the pattern's index.
int16_t MazePatternIndexOf(float number) { return MazeWholeOf<int16_t>(number - 1.0f); }

template <class T> const DataBinding::TypedDataSource<T>* MazeSourceOf(const DataBinding::IDataSource* source) {
    return dynamic_cast<const DataBinding::TypedDataSource<T>*>(source);
}

} // namespace

MazeDialog::MazeDialog()
    : patternedSource(kMazePatternedName, false, true), patternNumberSource(kMazePatternNumberName, 1.0f, true),
      solutionSource(kMazeDisplaySolutionName, false, true), seedSource(kMazeSeedName, 1.0f, true),
      thicknessSource(kMazeThicknessName, kMazeDialogThickness, true), colorSource(kMazeColorName, 0u, true),
      backgroundSource(kMazeBackgroundName, kMazeDialogBackground, true) {}

MazeDialog::~MazeDialog() {
    backgroundSource.unregisterForChangeNotifications(&backgroundListener);
    backgroundSource.finalize();
    colorSource.unregisterForChangeNotifications(&colorListener);
    colorSource.finalize();
    thicknessSource.unregisterForChangeNotifications(&thicknessListener);
    thicknessSource.finalize();
    seedSource.unregisterForChangeNotifications(&seedListener);
    seedSource.finalize();
    solutionSource.unregisterForChangeNotifications(&solutionListener);
    solutionSource.finalize();
    patternNumberSource.unregisterForChangeNotifications(&patternNumberListener);
    patternNumberSource.finalize();
    patternedSource.unregisterForChangeNotifications(&patternedListener);
    patternedSource.finalize();
}

bool MazeDialog::setupEffect() {
    patternedListener.bind(&patternedSource, this, &MazeDialog::onPatternedChanged, false);
    patternNumberListener.bind(&patternNumberSource, this, &MazeDialog::onPatternNumberChanged, false);
    solutionListener.bind(&solutionSource, this, &MazeDialog::onDisplaySolutionChanged, false);
    seedListener.bind(&seedSource, this, &MazeDialog::onSeedChanged, false);
    thicknessListener.bind(&thicknessSource, this, &MazeDialog::onThicknessChanged, false);
    colorListener.bind(&colorSource, this, &MazeDialog::onMazeColorChanged, false);
    backgroundListener.bind(&backgroundSource, this, &MazeDialog::onBackgroundColorChanged, false);
    MazeSettings& s = params.maze;
    s.patterned = patternedSource.getValue() ? 1 : 0;
    s.showSolution = solutionSource.getValue() ? 1 : 0;
    s.patternNumber = MazePatternIndexOf(patternNumberSource.getValue());
    s.seed = MazeWholeOf<int32_t>(seedSource.getValue());
    s.thickness = MazeWholeOf<int16_t>(thicknessSource.getValue());
    s.mazeColour = colorSource.getValue();
    s.backgroundColour = backgroundSource.getValue();
    const bool created = createEffect(kMazeName, &params, false, kMazeToken);
    executeEffect();
    return created;
}

void MazeDialog::onPatternedChanged(const DataBinding::IDataSource* source) {
    const auto* typed = MazeSourceOf<bool>(source);
    if (typed == nullptr) return;
    params.maze.patterned = typed->getValue() ? 1 : 0;
    executeEffectSoon();
}

void MazeDialog::onPatternNumberChanged(const DataBinding::IDataSource* source) {
    const auto* typed = MazeSourceOf<float>(source);
    if (typed == nullptr) return;
    params.maze.patternNumber = MazePatternIndexOf(typed->getValue());
    executeEffectSoon();
}

void MazeDialog::onDisplaySolutionChanged(const DataBinding::IDataSource* source) {
    const auto* typed = MazeSourceOf<bool>(source);
    if (typed == nullptr) return;
    params.maze.showSolution = typed->getValue() ? 1 : 0;
    executeEffectSoon();
}

void MazeDialog::onSeedChanged(const DataBinding::IDataSource* source) {
    const auto* typed = MazeSourceOf<float>(source);
    if (typed == nullptr) return;
    params.maze.seed = MazeWholeOf<int32_t>(typed->getValue());
    executeEffectSoon();
}

void MazeDialog::onThicknessChanged(const DataBinding::IDataSource* source) {
    const auto* typed = MazeSourceOf<float>(source);
    if (typed == nullptr) return;
    params.maze.thickness = MazeWholeOf<int16_t>(typed->getValue());
    executeEffectSoon();
}

void MazeDialog::onMazeColorChanged(const DataBinding::IDataSource* source) {
    const auto* typed = MazeSourceOf<unsigned int>(source);
    if (typed == nullptr) return;
    params.maze.mazeColour = typed->getValue();
    executeEffectSoon();
}

void MazeDialog::onBackgroundColorChanged(const DataBinding::IDataSource* source) {
    const auto* typed = MazeSourceOf<unsigned int>(source);
    if (typed == nullptr) return;
    params.maze.backgroundColour = typed->getValue();
    executeEffectSoon();
}

} // namespace Zantiq::Orvella::Effects
