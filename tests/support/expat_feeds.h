// Counts what the program's readers hand to expat, so that a test can check
// that a reader passes its input whole (expat rescans an unfinished token with
// every piece, so piecewise feeding costs the square of the longest token).
// Only programs linked through orvella_count_expat_feeds() may use it.
#pragma once

#include <cstddef>

namespace orvella_test {

struct ExpatFeeds {
    std::size_t calls = 0;   // XML_Parse and XML_ParseBuffer calls
    std::size_t largest = 0; // most bytes handed over in one call
    std::size_t total = 0;   // bytes handed over in all
};

// Counts the calls made while it lives (not nested).
class ExpatFeedCount {
public:
    ExpatFeedCount();
    ~ExpatFeedCount();
    ExpatFeedCount(const ExpatFeedCount&) = delete;
    ExpatFeedCount& operator=(const ExpatFeedCount&) = delete;

    ExpatFeeds feeds() const;
};

} // namespace orvella_test
