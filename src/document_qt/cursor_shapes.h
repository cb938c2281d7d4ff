// The cursors the tools ask for by number, as the edit area shows them: a
// standard shape of the window system where one fits, else a small picture
// drawn here (bucket, dropper, wand, magnifier, turn arrow, with a plus,
// minus or ring mark where the tool adds, takes away or closes).
#pragma once

#include <QCursor>

#include <cstdint>
#include <span>

namespace Zantiq::Orvella::Document::QtUi {

// The drawn picture of a cursor; None leaves the standard shape.
enum class CursorGlyph : uint8_t {
    None, Cross, Bucket, Dropper, Wand, Magnifier, Turn,
    // The painting cursors the preferences choose from.
    PaintCross, Pointer, HollowPointer, Circle, CircleCross, DotCross, Dot
};
// The small mark drawn at the picture's lower right.
enum class CursorMark : uint8_t { None, Plus, Minus, Ring };

struct CursorShape {
    int number;
    Qt::CursorShape shape; // used when nothing is drawn
    CursorGlyph glyph;
    CursorMark mark;
};

// Every cursor number the program shows, sorted by number.
std::span<const CursorShape> CursorShapes();
// The entry of a number; the arrow for a number the table does not hold.
CursorShape CursorShapeFor(int number);
// The cursor of a number, its picture drawn once and kept.
QCursor CursorFor(int number);
// The cursor drawn in a colour (0x00RRGGBB) and turned by an angle (radians).
QCursor TintedCursorFor(int number, uint32_t colour, float angle);

// Shows the cursors the tools ask for on the current edit area's view.
void InstallCursorDisplay();

} // namespace Zantiq::Orvella::Document::QtUi
