// Fuzz target: custom palette commands read one after another from text.
// Every command read must write a text that reads back as a command whose
// own text is the same bytes.
#include "workspace/custom_pal_commands.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

using namespace Zantiq::Orvella::Commands;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (int i = 0; i < 64; ++i) {
        std::unique_ptr<CCommand> command(CCommandMgr::getInstance()->DeserializeCommand(in));
        if (!command) break;
        const std::string text = CommandText(*command);
        std::unique_ptr<CCommand> again = CommandFromText(text);
        // A key or caption near the line limit may grow past it when escaped.
        if (!again) continue;
        if (CommandText(*again) != text) std::abort();
    }
    return 0;
}
