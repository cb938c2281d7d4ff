// The mosaic's script lines: laying, erasing and recolouring tiles, starting
// the mosaic and its tile database, the grout colour, clearing and redrawing
// it, tiles into the selection and the respect-edge setting. Each is
// recorded, printed, read and listed here and played through IMosaicEffect.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/tile_outline.h"
#include "picture/picture_forward.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kInitMosaicScriptLine{"proc_init_mosaic", 40, "init_mosaic", -1, nullptr, -1, 160, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kLayTilesScriptLine{"proc_lay_tiles", 40, "lay_tiles", -1, nullptr, -1, 157, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kEraseTilesScriptLine{"proc_erase_tiles", 40, "erase_tiles", -1, nullptr, -1, 158, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kColorTilesScriptLine{"proc_color_tiles", 40, "color_tiles", -1, nullptr, -1, 159, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kAllocFdScriptLine{"proc_alloc_fd", 40, "alloc_fd", -1, nullptr, -1, 226, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kResetMosaicScriptLine{"proc_reset_mosaic", 40, "reset_mosaic", -1, nullptr, -1, 222, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kRerenderMosaicScriptLine{"proc_rerender_mosaic", 40, "rerender_mosaic", -1, nullptr, -1, 223, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kRenderTilesIntoMaskScriptLine{"proc_render_tiles_into_mask", 40, "render_tiles_into_mask", -1, nullptr, -1, 224, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kRespectEdgeScriptLine{"proc_respect_edge", 40, "respect_edge", -1, nullptr, -1, 225, 0x0002, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kGroutColorChangeScriptLine{"proc_grout_color_change", 40, "grout_color_change", -1, nullptr, -1, 161, 0x0002, 0, -1, false, nullptr};

namespace Zantiq::Orvella::Effects {

inline constexpr short kLayTilesToken = 157;
inline constexpr short kEraseTilesToken = 158;
inline constexpr short kColorTilesToken = 159;
inline constexpr short kInitMosaicToken = 160;
inline constexpr short kGroutColorToken = 161;
inline constexpr short kResetMosaicToken = 222;
inline constexpr short kRerenderMosaicToken = 223;
inline constexpr short kTilesIntoMaskToken = 224;
inline constexpr short kRespectEdgeToken = 225;
inline constexpr short kAllocTileDatabaseToken = 226;

// A laid tile as its line holds it: the colour (the top byte kept), the eight
// 16.16 attributes in the line's order (width, length, pressure, grout,
// random cut, random length tolerance, random width tolerance, random grout)
// and the tile and grout outlines, each closed with its bounds.
struct MosaicTileRecord {
    uint32_t colour = 0;
    int32_t attributes[8] = {};
    Imaging::TileOutline outline;
    Imaging::TileOutline grout;
};

// A tile's place as erasing and recolouring lines name it: its centre.
struct MosaicTileLocation {
    int32_t x = 0;
    int32_t y = 0;
};
struct MosaicTileColour {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t colour = 0;
};

// The middle of 16.16 bounds (left, top, right, bottom), each half of the
// sum truncated toward zero.
MosaicTileLocation mosaic_tile_centre(const int32_t* bounds);

// The canvas's grout colour becomes `colour` (made opaque) as one undo step
// that keeps the old one; every tile is drawn again against it and the
// change is recorded. False when the step could not be opened.
bool change_mosaic_grout_colour(Picture::canvas* c, uint32_t colour);

// The recorders, into every running recording. The grout colour of tokens
// 160 and 161 is the current canvas's (nothing is written without one).
void rec_lay_tiles(const std::vector<MosaicTileRecord>& tiles);
void rec_erase_tiles(const std::vector<MosaicTileLocation>& tiles);
void rec_color_tiles(const std::vector<MosaicTileColour>& tiles);
void rec_init_mosaic();
void rec_grout_color_change();
void rec_reset_mosaic();
void rec_rerender_mosaic();
void rec_render_tiles_into_mask();
void rec_respect_edge(bool on);
void rec_alloc_fd();

// The handlers attached to the script vocabulary.
void attach_mosaic_scripts();

} // namespace Zantiq::Orvella::Effects
