// Where the outlines of two path selections meet: proper crossings, a vertex
// lying on the other's edge, shared vertices and collinear stretches. Each
// meeting point becomes a pair of partner records, one on each outline, filed
// in the outline's crossing list in travel order and classified so that the
// set operations' walk knows whether it may switch outline there. Every
// outline of both path selections takes part (holes and islands included).
#pragma once

#include <cstdint>

#include "masks/frisket.h"

namespace Zantiq::Orvella::Masks {

// What a crossing record tells the walk of the set operations.
enum : int16_t {
    kCrossContinues = 0, // the result's boundary goes on along this outline: a start, may be switched to
    kCrossLeaves = 1,    // the result does not go on along this outline here
    kCrossShared = 2,    // a stretch run together in the same direction begins here
    kCrossTouches = 3,   // the outlines only touch here
};

// One meeting point on one outline.
struct outline_crossing : frisket_crossing {
    int32_t x = 0, y = 0;   // 16.16 picture pixels
    int32_t t = 0;          // 16.16 position along the owner's edge, 0 at its start
    int16_t edge = 0;       // the owner's edge, from point edge to point edge + 1
    frisket* owner = nullptr;
    int16_t kind = kCrossContinues;
    bool used = false;
    outline_crossing* partner = nullptr;

    static outline_crossing* of(Utility::queue* link) {
        return static_cast<outline_crossing*>(static_cast<frisket_crossing*>(link));
    }
};

// Set whenever a record is filed; the set operations clear it before a search.
bool& outline_crossings_found();

// Files the pairs of every meeting point of a and b, their holes and
// islands; false only when memory ran out (alert 11 shown). Outlines whose
// bounds do not overlap are skipped with everything inside them.
bool findints(frisket* a, frisket* b);
// a's own edges against c and, recursively, c's sub-paths.
bool findint2(frisket* a, frisket* c);
// The two outlines' own edges only, without the bounds test.
bool findip(frisket* a, frisket* b);

// The edge test for a's edge `a_index` against b's edge `b_index`.
bool add_int(frisket* a, int a_index, frisket* b, int b_index);

// The kind of the record on outline S whose edge runs from p0 to p1, met by
// the other outline's edge from q0 to q1 with r the other outline's vertex
// before q0; own_t and other_t are the fractions along the two edges and s0,
// s1 the cross products of the other edge with p0 and p1. Pixel units.
struct crossing_point {
    double x, y;
};
int16_t gzinta(double own_t, double other_t, double s0, double s1, crossing_point r, crossing_point p0,
               crossing_point p1, crossing_point q0, crossing_point q1);

// Files the record in its owner's crossing list before the first record
// further along (records at the same place keep their filing order).
void putpque(frisket* owner, outline_crossing* record);

// Unlinks and deletes the crossing records of the outline (not its sub-paths).
void free_outline_crossings(frisket* f);

} // namespace Zantiq::Orvella::Masks
