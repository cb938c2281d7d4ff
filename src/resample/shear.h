// The line shears of the three-shear rotation: one row or column of words
// moved by a fractional offset, neighbouring words blended by the fraction,
// uncovered places filled. Colour words blend all four bytes inside and only
// their transparency at the two edges, the colour of neighbours that differ
// in coverage weighted by it; depth words blend linearly inside.
#pragma once

#include <cstdint>

// `wet`: a stored 0 (no wet paint) blends as clear white.
void skew(const unsigned int* src, short src_count, short dst_count, double offset, unsigned int* dst,
          unsigned int fill, bool wet);
void skew_depth(const unsigned int* src, short src_count, short dst_count, double offset,
                unsigned int* dst, unsigned int fill);
