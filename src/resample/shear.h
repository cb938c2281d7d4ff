// The line shears of the three-shear rotation: one row or column of words
// moved by a fractional offset, neighbouring words blended by the fraction,
// uncovered places filled. Colour words blend all four bytes inside and only
// their transparency at the two edges (a layer's neighbours that differ in
// coverage mixed by it too); depth words blend linearly inside.
#pragma once

#include <cstdint>

// `wet`: a stored 0 (no wet paint) blends as clear white. `covered`: a
// layer's colour words, neighbours that differ in coverage mixed by it too.
void skew(const unsigned int* src, short src_count, short dst_count, double offset, unsigned int* dst,
          unsigned int fill, bool wet, bool covered = false);
void skew_depth(const unsigned int* src, short src_count, short dst_count, double offset,
                unsigned int* dst, unsigned int fill);
