// A remembered palette layout's text from the settings, read from outside
// bytes. Any text reads as some layout name; that name written back reads
// as the same name, and a user layout's text keeps everything after the
// first bar; anything else is a fault.
#include "commands/layout_def.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Zantiq::Orvella::Commands::LayoutDef;
    using Zantiq::Orvella::Commands::layout_def_of;
    using Zantiq::Orvella::Commands::layout_def_text;
    // Every byte a character, as the settings' reader hands wide text over.
    const std::wstring text(data, data + size);
    const LayoutDef value = layout_def_of(text);
    if (layout_def_of(layout_def_text(value)) != value) std::abort();
    const size_t bar = text.find(L'|');
    if (bar == std::wstring::npos) {
        if (!value.stock || !value.fileName.empty()) std::abort();
    } else if (value.fileName != text.substr(bar + 1)) {
        std::abort();
    }
    return 0;
}
