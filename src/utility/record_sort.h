// In-place sort of fixed-size records with a caller's comparison, used for
// shape edges, brush lists and other record tables of the older layer.
#pragma once

namespace Zantiq::Orvella::Utility {

// Sorts n records of size bytes (1..256) at base into ascending order, where
// greater(a, b) is true when record a belongs after record b. Not stable and
// not reentrant: the records are swapped through one module-level buffer.
// A size outside 1..256, a null base or a null comparison sorts nothing.
void quicksort(char* base, unsigned long n, short size, bool (*greater)(void*, void*));
void lquicksort(char* base, unsigned long n, short size, bool (*greater)(void*, void*));

} // namespace Zantiq::Orvella::Utility
