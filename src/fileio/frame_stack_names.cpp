// The numbered names of a movie's frame files.
#include "fileio/frame_stack_names.h"

namespace Zantiq::Orvella::FileIO {

namespace {
bool isNameDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

bool numbered_name_run(const std::string& name, size_t& at, int& width, long& value) {
    size_t end = name.size();
    while (end > 0 && !isNameDigit(name[end - 1])) --end;
    if (end == 0) return false;
    size_t start = end;
    while (start > 0 && isNameDigit(name[start - 1])) --start;
    // Nine digits give at most 999999999, which fits a 32-bit long, so the std::stol calls here
    // and in numbered_series_count cannot go out of range.
    if (end - start > 9) return false;
    at = start;
    width = int(end - start);
    value = std::stol(name.substr(start, end - start));
    return true;
}

bool increment_numbered_name(std::string& name) {
    size_t at = 0;
    int width = 0;
    long value = 0;
    if (!numbered_name_run(name, at, width, value)) return false;
    // Adds one from the last digit leftwards: a 9 becomes 0 and carries on, the first other digit
    // goes up and ends the loop. In "walk09" the 9 turns to 0, then the 0 to 1.
    for (size_t i = at + size_t(width); i-- > at;) {
        if (name[i] != '9') {
            ++name[i];
            return true;
        }
        name[i] = '0';
    }
    // Every digit was 9: the number needs another digit.
    for (size_t i = at; i < at + size_t(width); ++i) name[i] = '9';
    return false;
}

long numbered_series_count(const std::string& first, const std::string& last) {
    if (first.size() != last.size()) return 0;
    for (size_t i = 0; i < first.size(); ++i) {
        const bool a = isNameDigit(first[i]), b = isNameDigit(last[i]);
        if (a != b || (!a && first[i] != last[i])) return 0;
    }
    size_t at = 0;
    int width = 0;
    long from = 0;
    if (!numbered_name_run(first, at, width, from)) return 0;
    // The loop above matched the digit places, so the run found in first lies at the same place in
    // last. Numbers 08 to 12 give 12 - 8 + 1 = 5.
    const long to = std::stol(last.substr(at, size_t(width)));
    return to < from ? 0 : to - from + 1;
}

} // namespace Zantiq::Orvella::FileIO
