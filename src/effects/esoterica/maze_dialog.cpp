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

// Kept values are not checked: the effect refuses settings out of its ranges.
constexpr FloatSliderFamily<MazeSettings, 2, int16_t>::Rows kMazeShortSliders{{
    {kMazePatternNumberName, &MazeSettings::patternNumber, 1.0f, kAnyKeptValue, &MazePatternIndexOf},
    {kMazeThicknessName, &MazeSettings::thickness, kMazeDialogThickness, kAnyKeptValue, &MazeWholeOf<int16_t>},
}};
constexpr FloatSliderFamily<MazeSettings, 1, int32_t>::Rows kMazeSeedSlider{{
    {kMazeSeedName, &MazeSettings::seed, 1.0f, kAnyKeptValue, &MazeWholeOf<int32_t>},
}};

} // namespace

MazeDialog::MazeDialog()
    : patternedSource(kMazePatternedName, false, true), shortSliders(kMazeShortSliders),
      solutionSource(kMazeDisplaySolutionName, false, true), seedSlider(kMazeSeedSlider),
      colorSource(kMazeColorName, 0u, true), backgroundSource(kMazeBackgroundName, kMazeDialogBackground, true) {}

MazeDialog::~MazeDialog() {
    backgroundSource.unregisterForChangeNotifications(&backgroundListener);
    backgroundSource.finalize();
    colorSource.unregisterForChangeNotifications(&colorListener);
    colorSource.finalize();
    seedSlider.disconnect();
    seedSlider.finalize();
    solutionSource.unregisterForChangeNotifications(&solutionListener);
    solutionSource.finalize();
    shortSliders.disconnect();
    shortSliders.finalize();
    patternedSource.unregisterForChangeNotifications(&patternedListener);
    patternedSource.finalize();
}

bool MazeDialog::setupEffect() {
    MazeSettings& s = params.maze;
    patternedListener.bind(&patternedSource, this, &MazeDialog::onPatternedChanged, false);
    shortSliders.bind(s, [this] { executeEffectSoon(); });
    solutionListener.bind(&solutionSource, this, &MazeDialog::onDisplaySolutionChanged, false);
    seedSlider.bind(s, [this] { executeEffectSoon(); });
    colorListener.bind(&colorSource, this, &MazeDialog::onMazeColorChanged, false);
    backgroundListener.bind(&backgroundSource, this, &MazeDialog::onBackgroundColorChanged, false);
    s.patterned = patternedSource.getValue() ? 1 : 0;
    s.showSolution = solutionSource.getValue() ? 1 : 0;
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

void MazeDialog::onDisplaySolutionChanged(const DataBinding::IDataSource* source) {
    const auto* typed = MazeSourceOf<bool>(source);
    if (typed == nullptr) return;
    params.maze.showSolution = typed->getValue() ? 1 : 0;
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
