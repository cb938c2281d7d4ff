// Maze as an effect of the framework, under the name "Maze": a seeded random
// maze in two colours over the effect rectangle, with its solution in red on
// request. Its declaration (esoterica/maze_declaration.cpp) makes its line
// "maze" (token 260), its range check, its recorder, its registration, its
// menu item and its dialog's sliders and check boxes; its dialog is in
// esoterica/maze_dialog.h.
#pragma once

#include <cstdint>

#include "effects/effect_declaration.h"
#include "imaging/maze.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Effects {

inline constexpr const char* kMazeName = "Maze";
inline constexpr short kMazeToken = 260;
inline constexpr int16_t kDefaultMazeThickness = 8;

// What a maze is drawn with.
struct MazeSettings {
    int16_t patterned = 0;     // walls only where the pattern allows them (any value but 0)
    int16_t showSolution = 0;  // the solution painted red (any value but 0)
    int16_t patternNumber = 0; // 0 .. Imaging::kMazePatterns - 1
    int32_t seed = 1;
    int16_t thickness = kDefaultMazeThickness; // pixels per maze position, at least 1
    uint32_t mazeColour = 0x000000;            // walls, 0RGB (a top byte is carried, not drawn)
    uint32_t backgroundColour = 0xFFFFFF;      // corridors, 0RGB (likewise)
};

// The line is written over the settings.
struct MazeArguments : TypedEffectArguments<MazeArguments> {
    MazeSettings maze;
    static constexpr MazeSettings MazeArguments::*kDeclaredLine = &MazeArguments::maze;
};

template <> const EffectDeclaration<MazeArguments>& declaration<MazeArguments>();
extern template class EffectDeclaration<MazeArguments>;

// Whether the settings lie in the ranges the effect takes: a thickness of at
// least 1 and one of the patterns.
inline bool maze_settings_valid(const MazeSettings& s) { return declaration<MazeArguments>().inRange(s); }

class MazeEffect : public DeclaredEffectKind<MazeArguments> {
public:
    // Draws the maze at the rectangle's top-left corner. A plain area is
    // written whole, each pixel keeping its mask byte; otherwise the walls
    // and corridors go through the selection. False, after its alert, when
    // the rectangle holds fewer than two posts either way or the maze's
    // arrays could not be made.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;

    // The maze of the last run (the seeded generator's state lives in it).
    Imaging::Maze& maze() { return mMaze; }

private:
    Imaging::Maze mMaze;
};

// Writes the token of `settings` into every running recording.
inline void rec_maze(const MazeSettings& settings) { declaration<MazeArguments>().record(settings); }

// Draws a maze on the current document (its selected image layer or the
// canvas) in one run of the manager: one undo step, redrawn and recorded;
// false when nothing was changed.
bool run_maze(const MazeSettings& settings);

bool proc_maze(short request, session_channel* channel, token_header* header, char** text, bool alternate);

} // namespace Zantiq::Orvella::Effects
