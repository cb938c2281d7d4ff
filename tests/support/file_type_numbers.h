// File type numbers no row of the table of file types has, made from the
// table, so a test of a look-up that finds nothing asks with a number that
// stays free when a type is added.
#pragma once

#include "utility/file_type_table.h"

namespace orvella_test {

// The least number above the lowest row's that no row has: a gap between
// rows while the numbers leave one, else one past the last.
constexpr short FreeFileTypeNumberAmongTheRows() {
    short lowest = Zantiq::Orvella::Utility::kFileTypeRows[0].number;
    for (const Zantiq::Orvella::Utility::FileTypeRow& row : Zantiq::Orvella::Utility::kFileTypeRows)
        if (row.number < lowest) lowest = row.number;
    short n = short(lowest + 1);
    while (Zantiq::Orvella::Utility::FileTypeIndexOfNumber(n) >= 0) ++n;
    return n;
}

// One past the highest row's number.
constexpr short FileTypeNumberPastTheRows() {
    short highest = 0;
    for (const Zantiq::Orvella::Utility::FileTypeRow& row : Zantiq::Orvella::Utility::kFileTypeRows)
        if (row.number > highest) highest = row.number;
    return short(highest + 1);
}

// The numbers no type has, for the look-ups to be asked with.
inline constexpr short kFileTypeNumbersOfNoType[] = {FreeFileTypeNumberAmongTheRows(), FileTypeNumberPastTheRows(), 0};

} // namespace orvella_test
