// Brush variant files: the substitution pair declared in any file.
#include "resources/substitution.h"

#include "fuzz_support.h"

#include "platform/strings/kvo_string.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once per process, so each input is written to the same path.
    static const std::string path = orvella_fuzz::ScratchFolder() + "/variant.xml";
    orvella_fuzz::WriteFile(path, data, size);
    CStringSubstitution substitution;
    short list = -1;
    short index = -1;
    // Neither number is checked afterwards: an input fails only if reading it crashes or hangs.
    substitution.getSubstitutionIndex(TKvoStringUTF8(path), list, index);
    return 0;
}
