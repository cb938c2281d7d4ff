// The Maze dialog of Effects > Esoterica > Maze: pattern, seed, cell
// thickness, the two colours and the solution switch, each kept in its own
// persistent source and back to its first value on Reset, previewed live on
// the document and recorded as the "maze" line on OK.
#pragma once

#include <cstdint>

#include "databinding/reflect_binding.h"
#include "databinding/resettable_data_source.h"
#include "effects/declared_controls.h"
#include "effects/effects_dialog.h"
#include "effects/esoterica/maze_effect.h"

namespace Zantiq::Orvella::Effects {

inline constexpr const wchar_t* kMazeLayout = L"EffectsManager/FX Maze Dialog";
inline constexpr const char* kMazePatternedName = "Maze-Dialog-Patterned";
inline constexpr const char* kMazePatternNumberName = "Maze-Dialog-PatternNumber";
inline constexpr const char* kMazeDisplaySolutionName = "Maze-Dialog-DisplaySolution";
inline constexpr const char* kMazeSeedName = "Maze-Dialog-Seed";
inline constexpr const char* kMazeThicknessName = "Maze-Dialog-Thickness";
inline constexpr const char* kMazeColorName = "Maze-Dialog-Color";
inline constexpr const char* kMazeBackgroundName = "Maze-Dialog-Background";
inline constexpr float kMazeDialogThickness = 4.0f;
// The background the dialog starts with: white, its top byte carried along.
inline constexpr uint32_t kMazeDialogBackground = 0xFFFFFFFFu;

class MazeDialog : public ArgumentsDialog<MazeArguments> {
public:
    MazeDialog();
    // The sources leave the registry (storing their values) before the base ends the run.
    ~MazeDialog() override;

    // Binds the controls, copies their values, begins a "Maze" run (undo
    // code 260) and previews them.
    bool setupEffect() override;

    void onMazeColorChanged(const DataBinding::IDataSource* source);
    void onBackgroundColorChanged(const DataBinding::IDataSource* source);

    const MazeSettings& settings() const { return params.maze; }

private:
    // The switches and sliders, made from the declaration: a change goes
    // into its field (the pattern's number as its index, the sliders as
    // whole numbers), then one preview.
    DeclaredControls<MazeSettings> controls;
    DataBinding::ReflectBinding<MazeDialog> colorListener;
    DataBinding::ResettableDataSource<unsigned int> colorSource;
    DataBinding::ReflectBinding<MazeDialog> backgroundListener;
    DataBinding::ResettableDataSource<unsigned int> backgroundSource;
};

} // namespace Zantiq::Orvella::Effects
