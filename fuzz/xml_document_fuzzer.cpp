// XML documents: the tree reader over any bytes, then the written form of
// what it read must read back to the same text (the fixed layout is stable).
#include "platform/xml/xml_document.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Zantiq::Orvella::Platform::XML::Document;
    Document document;
    if (!document.loadFromMemory(orvella_fuzz::Text(data, size))) return 0;
    std::string written;
    document.saveToMemory(written);
    Document again;
    if (!again.loadFromMemory(written)) std::abort();
    std::string rewritten;
    again.saveToMemory(rewritten);
    if (rewritten != written) std::abort();
    return 0;
}
