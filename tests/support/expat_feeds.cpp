// Stands between the program's libraries and expat's two parse calls (the
// linker's --wrap sends their calls here) and counts what they hand over.
#include "support/expat_feeds.h"

#include <expat.h>

extern "C" {
// The linker's --wrap resolves the __real_ names to expat's own functions and redirects callers to
// the __wrap_ ones. It matches plain symbol names, so all four need C linkage.
enum XML_Status __real_XML_Parse(XML_Parser parser, const char* text, int length, int isFinal);
enum XML_Status __real_XML_ParseBuffer(XML_Parser parser, int length, int isFinal);
enum XML_Status __wrap_XML_Parse(XML_Parser parser, const char* text, int length, int isFinal);
enum XML_Status __wrap_XML_ParseBuffer(XML_Parser parser, int length, int isFinal);
}

namespace {

// Null while no ExpatFeedCount lives; calls then pass through uncounted.
orvella_test::ExpatFeeds* gCountedFeeds = nullptr;

void countExpatFeed(int length) {
    // A negative length cast to size_t would become huge and spoil `total` and `largest`; the call
    // still reaches expat with its length unchanged.
    if (!gCountedFeeds || length < 0) return;
    const auto bytes = static_cast<std::size_t>(length);
    ++gCountedFeeds->calls;
    gCountedFeeds->total += bytes;
    // Feeds of 10 and then 4 bytes give calls 2, total 14, largest 10.
    if (bytes > gCountedFeeds->largest) gCountedFeeds->largest = bytes;
}

orvella_test::ExpatFeeds gFeedsSeen;

} // namespace

enum XML_Status __wrap_XML_Parse(XML_Parser parser, const char* text, int length, int isFinal) {
    countExpatFeed(length);
    return __real_XML_Parse(parser, text, length, isFinal);
}

enum XML_Status __wrap_XML_ParseBuffer(XML_Parser parser, int length, int isFinal) {
    countExpatFeed(length);
    return __real_XML_ParseBuffer(parser, length, isFinal);
}

namespace orvella_test {

ExpatFeedCount::ExpatFeedCount() {
    // Zeroed before counting starts, so nothing carries over from an earlier count.
    gFeedsSeen = {};
    gCountedFeeds = &gFeedsSeen;
}

ExpatFeedCount::~ExpatFeedCount() {
    gCountedFeeds = nullptr;
}

ExpatFeeds ExpatFeedCount::feeds() const {
    return gFeedsSeen;
}

} // namespace orvella_test
