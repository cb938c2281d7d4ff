// Union, difference and intersection of two path selections (each an outer
// outline with holes and islands), computed exactly on their polygons. The
// engine reverses operands as the operation asks, finds the meeting points
// (outline_crossings.h) and walks alternately along the two operands,
// switching outline wherever a crossing record allows it; closed walks become
// result outlines, nested into outer outlines and holes as they are output.
// Operands that do not meet at all go by a containment rule. On top of it,
// set_operation merges a path selection into, or subtracts it from, the
// rendered path selections of a queue. Main thread only, one at a time.
#pragma once

#include <cstdint>

#include "masks/frisket.h"
#include "masks/outline_crossings.h"

namespace Zantiq::Orvella::Masks {

// Operations of set_op, for operands whose outer outlines run
// counter-clockwise on the screen and whose holes run clockwise.
enum : int16_t {
    kSetUnion = 0,         // A and B reversed before the walk
    kSetDifference = 1,    // A - B; B reversed
    kSetReverseDiff = 2,   // B - A; A reversed
    kSetIntersection = 3,  // nothing reversed
};

// Modes of set_operation.
enum : int16_t { kSetMerge = 1, kSetSubtract = 2 };

// Runs the operation into `out` (emptied first); `crossed` tells whether the
// outlines met. False when memory ran out (alert shown, output incomplete,
// crossed false) or an operand has no polygon. A and B are left as they were:
// point order, lock bits and empty crossing lists.
bool set_op(int16_t op, frisket* a, frisket* b, Utility::queue* out, bool& crossed);

// Mode kSetMerge merges f into the rendered path selections of q by union;
// kSetSubtract takes f from each of them. The results (all rendered) go into
// `out`, which is emptied first; q and f are not changed. Records of q that
// are not rendered, are groups or have no polygon are left out. Any other
// mode leaves out empty. False when memory ran out.
bool set_operation(Utility::queue* q, const frisket* f, int16_t mode, Utility::queue* out);

// Brings a result outline to the standard orientation (clockwise, holes
// counter-clockwise), computes its bounds and nests it with the outlines
// already in `out`: inside one of them it becomes its hole, one inside it
// becomes its hole; otherwise it is appended.
void outfrisket(frisket* f, Utility::queue* out);

// The rule for operands that do not meet: A when B's first point does not
// lie inside it (inverted for a reversed B), then B likewise; copies go
// through outfrisket. False when a copy cannot be made.
bool outwhole(frisket* a, bool a_reversed, frisket* b, bool b_reversed, Utility::queue* out);

// The first record not yet used in the outline's own crossing list, else in
// its sub-paths' in queue order; null when there is none.
outline_crossing* nextstart(frisket* f);

// Grows a points handle to `bytes`, making room first; false after alert 11.
bool expand_handle(Handle h, long long bytes);

} // namespace Zantiq::Orvella::Masks
