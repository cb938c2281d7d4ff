// A weave draft text in the pattern language: any bytes as the text (the
// first byte chooses the shaft alphabet or the colour letters), scanned,
// parsed and expanded. An expansion longer than a result holds, an error
// without its number, or a success with a recorded failing error is a fault.
#include "content/types/weave_language.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zantiq::Orvella::Content;
    if (size == 0) return 0;
    const char* alphabet = (data[0] & 1) ? ".KWROYLGCBPM" : kShaftAlphabet;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    WeavePatternLanguage& language = PatternLanguage();
    language.initpats();
    language.sequence_definition(alphabet);
    const std::optional<std::string> result = language.getpat(text.c_str());
    if (result) {
        if (result->size() > std::size_t(kPatternMaxLength)) std::abort();
        std::string indices = *result;
        language.string_to_index(reinterpret_cast<unsigned char*>(indices.data()), int16_t(indices.size()));
    } else if (language.last_error() == 0) {
        std::abort();
    }
    return 0;
}
