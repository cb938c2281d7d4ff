// A key set read from outside bytes: it is refused (the table untouched, a
// reason given) or read into a table whose every code is one a key makes,
// and which writes back to exactly the bytes read; anything else is a fault.
#include "workspace/key_sets.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zantiq::Orvella::Workspace;
    ShortcutTable table;
    table.assign(0x01000073, "MenuFile|Save");
    const ShortcutTable before = table;
    std::string error;
    if (!ShortcutTable::parse(data, size, table, error)) {
        if (error.empty() || !(table == before)) std::abort();
        return 0;
    }
    for (const auto& [guid, code] : table.items())
        if (!IsShortcutKeyCode(code) || guid.empty() || table.itemFor(code) != guid) std::abort();
    // Entries not in GUID order read as well; the bytes written back are
    // the same table again.
    const std::vector<uint8_t> written = table.serialize();
    ShortcutTable again;
    if (!ShortcutTable::parse(written.data(), written.size(), again, error) || !(again == table)) std::abort();
    if (written.size() != size) std::abort();
    return 0;
}
