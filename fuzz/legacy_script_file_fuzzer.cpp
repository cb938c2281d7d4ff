// An old script library file of either kind (the paged file of earlier
// releases or this program's own earlier single-file store): any file opened
// as the script import opens it, and its used scripts read as script items.
// Every script's data block must be a header and whole page records whose
// chain runs 1, 2, ... to its last page, and no more pages than the file has.
#include "content/types/legacy_script_converter.h"
#include "platform/strings/string_conversions.h"

#include "fuzz_support.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zantiq::Orvella::Content;
    static const std::string path = orvella_fuzz::ScratchFolder() + "/scripts.scripts";
    orvella_fuzz::WriteFile(path, data, size);
    LegacyScriptConverter converter(utf8_to_w(path));
    if (!converter.IsOpen()) return 0;
    ScriptItemLibrary library;
    const int slots = std::min<int>(converter.GetSlotCount(), 64);
    unsigned long pagesHeld = 0;
    for (int index = 1; index <= slots; ++index) {
        if (!converter.IsUsed(index)) continue;
        Script* script = converter.GetScript(index, library);
        if (!script) continue;
        unsigned long length = 0;
        const unsigned char* block = script->GetData(length);
        if (!block || length < Script::kHeaderSize || (length - Script::kHeaderSize) % Script::kRecordSize != 0)
            std::abort();
        const unsigned long records = (length - Script::kHeaderSize) / Script::kRecordSize;
        StoredScriptHeader header;
        std::memcpy(&header, block, sizeof header);
        if (header.last_page != records || header.first_page != (records ? 1 : 0) || header.name[0] > 31)
            std::abort();
        for (unsigned long j = 0; j < records; ++j) {
            StoredScriptMapEntry entry;
            std::memcpy(&entry, block + Script::kHeaderSize + j * Script::kRecordSize, sizeof entry);
            if (entry.page != j + 1 || entry.next != (j + 1 < records ? j + 2 : 0)) std::abort();
        }
        pagesHeld += records;
    }
    // What a file's scripts hold stays within the file (own-format scripts
    // are their own bytes; paged ones at most one page per page of the file).
    if (pagesHeld > size / 65536 + 1 + (size_t)slots) std::abort();
    return 0;
}
