// Auto Clone: single dabs of the current brush stamped at random places over
// the document's effect area until the user stops the run, or, played from
// its "auto_clone N" line, N dabs again; with a cloning brush they carry the
// clone source's colours. Too large an area for the tile memory is painted
// cell by cell.
#pragma once

#include <cstdint>
#include <functional>

#include "brush/engine/active_brush.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kAutoCloneScriptLine{"proc_auto_clone", 44, "auto_clone", -1, nullptr, -1, 73, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::AutoPaint {

// The tile memory one 240 x 240 tile of four bytes takes.
constexpr long long kAutoCloneTileBytes = 240LL * 240LL * 4LL;

// True when a clone source exists and `brush` clones: clone colour is on,
// or its method is one of the four clone methods.
bool now_cloning(const Brush::brush_def_record& brush);

// A mouse press in the program (its waiting mouse events are swallowed),
// Escape, or the event clock's cancel.
bool AutoCloneStopRequested();
// False for `brush`'s plain dabs of the wet oil method, whose thick dabs
// cannot be stamped one by one.
bool AutoCloneBrushPasses(const Brush::brush_def_record& brush);
// The whole canvas, or its effect rectangle cut to it when something is
// selected.
Rect AutoCloneEffectArea(Picture::canvas* c);

// The number of 240-pixel tiles a rectangle touches once it is cut to a
// picture of `height` x `width` (0 when nothing of it is left).
long long AutoCloneTiles(const Rect& r, int height, int width);

// How an area is split into cells: `rows` x `cols` cells of the given size;
// the remainder of the division belongs to no cell.
struct AutoCloneGrid {
    int rows = 1, cols = 1;
    int cellWidth = 0, cellHeight = 0;
};

// Splits `area` until every cell fits: wide cells get another column (else a
// row), others another row (else a column), within the most columns and rows;
// when neither can grow the grid is kept as it is.
AutoCloneGrid SplitAutoCloneArea(const Rect& area, int mostCols, int mostRows,
                                 const std::function<bool(const Rect&)>& fits);
// Cell (row, col) of the grid over `area`.
Rect AutoCloneCell(const Rect& area, const AutoCloneGrid& grid, int row, int col);

// A dab centre in 16.16 between `low` and `high` from one FixRand value.
int32_t AutoCloneCoordinate(int fix, int low, int high);

// One run's dabs over an area (in the drawing picture's pixels). The parts
// that touch the program are handed in, so that a test can watch them.
class AutoCloneRun {
public:
    // Paints one dab at the 16.16 point with the five random inputs.
    std::function<void(int32_t x, int32_t y, const int (&random)[5])> paintDab;
    // Asked after every dab: true stops the run (a mouse press, Escape).
    std::function<bool()> stopRequested;
    // The tick clock (1/60 s).
    std::function<uint32_t()> ticks;
    // Shows the painted part of the area.
    std::function<void(const Rect&)> redraw;
    // Whether a cell's tiles fit (and makes the drawing target current).
    std::function<bool(const Rect&)> cellFits;

    // The whole area at once: until stopped (interactive) or `count` dabs
    // (played). The number of dabs painted.
    int PaintArea(const Rect& area, bool playback, int count);
    // Cell by cell: interactive, the first cell paints for a second and
    // every cell then gets as many, round and round until stopped; played,
    // every cell gets count / cells dabs (at least one) once.
    int PaintGrid(const Rect& area, const AutoCloneGrid& grid, bool playback, int count);

    // True while a whole-area run paints.
    bool painting() const { return mPainting; }

private:
    void Dab(const Rect& span);
    bool Stop() { return stopRequested && stopRequested(); }
    uint32_t Now() { return ticks ? ticks() : 0; }

    bool mPainting = false;
};

// The Esoterica menu's Auto Clone: the run over the effect area (the whole
// canvas under a path selection's draw mode), then its "auto_clone" line.
void do_auto_clone();
// Token 73, "auto_clone N".
bool proc_auto_clone(short request, session_channel* channel, token_header* header, char** text, bool);
// Records "auto_clone N".
void rec_auto_clone(int32_t count);

void AttachAutoClone();
void DetachAutoClone();

} // namespace Zantiq::Orvella::AutoPaint
