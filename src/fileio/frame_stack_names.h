// Numbered file names of a movie's frames exported or imported one file a
// frame: the number is the last run of digits in the name, its width kept.
#pragma once

#include <string>

namespace Zantiq::Orvella::FileIO {

// The last run of digits of a name: its start, width and value; false when
// the name has no digit (or more than nine in the run).
bool numbered_name_run(const std::string& name, size_t& at, int& width, long& value);
// The name with its number one further, leading zeros kept ("walk09.tif"
// gives "walk10.tif"); false when it has no number or every digit is 9.
bool increment_numbered_name(std::string& name);
// How many names the series from `first` to `last` holds: both as long, the
// same characters where neither has a digit, digits at the same places, and
// last's number not below first's. 0 when they are not such a series.
long numbered_series_count(const std::string& first, const std::string& last);

} // namespace Zantiq::Orvella::FileIO
