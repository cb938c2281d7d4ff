// A stored pattern or nozzle header: any bytes as the item store's header
// text, read into a pattern and a nozzle. A damaged number may be refused
// (the reader throws its conversion error); a header that is read must
// write back and read again to the same numbers, and its fields, written as
// a header, must read back the same.
#include "content/types/nozzle_item.h"
#include "content/types/pattern_item.h"
#include "platform/prefvalues/qzv_pref.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace Zantiq::Orvella::Content;

template <class Item, class Same> void ReadAndRoundTrip(const LibraryItem::Attributes& read, Same same) {
    Item item(L"fuzz");
    LibraryItem::Attributes attributes = read;
    try {
        item.LoadAttributes(attributes);
    } catch (const QzvPref::Detail::BadConversion&) {
        return;
    }
    LibraryItem::Attributes written;
    item.SaveAttributes(written);
    Item back(L"back");
    try {
        back.LoadAttributes(written);
    } catch (const QzvPref::Detail::BadConversion&) {
        std::abort();
    }
    if (!same(item, back)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    LibraryItem::Attributes attributes;
    if (!LibraryItem::ReadHeader(text, attributes)) return 0;
    std::string written;
    LibraryItem::Attributes back;
    if (!LibraryItem::MakeHeader(attributes, written) || !LibraryItem::ReadHeader(written, back) || back != attributes)
        std::abort();
    ReadAndRoundTrip<Pattern>(attributes, [](const Pattern& a, const Pattern& b) {
        return a.wrapType == b.wrapType && a.offset == b.offset;
    });
    ReadAndRoundTrip<Nozzle>(attributes, [](const Nozzle& a, const Nozzle& b) {
        return std::memcmp(&a.Layout(), &b.Layout(), sizeof(NozzleLayout)) == 0 &&
               (a.Scale() == b.Scale() || (a.Scale() != a.Scale() && b.Scale() != b.Scale()));
    });
    return 0;
}
