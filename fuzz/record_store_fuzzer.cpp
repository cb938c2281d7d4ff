// The record store over a damaged database: any bytes as the store file,
// opened read-write, every table's records listed and read, and the next free
// id chosen and used. SQLite's errors are the store's exceptions; anything
// else is a fault.
#include "platform/classic/memory.h"
#include "prefs/record_store.h"
#include "prefs/sqlite_wrapper.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The type codes of the store's tables (the first four bytes of each name),
// and a few fixed ones.
std::vector<UInt32> typesOf(CppSQLite3DB& db) {
    std::vector<UInt32> types{0x5A4F5245u /* ZORE */, 0x5468537Au /* ThSz */};
    CppSQLite3Table tables = db.getTable("SELECT name FROM sqlite_master WHERE type='table';");
    for (int row = 0; row < tables.numRows() && row < 16; ++row) {
        tables.setRow(row);
        const std::string name = tables.getStringField(0, "");
        if (name.size() < 4) continue;
        types.push_back(UInt32((unsigned char)name[0]) << 24 |
                        UInt32((unsigned char)name[1]) << 16 | UInt32((unsigned char)name[2]) << 8 |
                        UInt32((unsigned char)name[3]));
    }
    return types;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = orvella_fuzz::ScratchFolder() + "/store.db";
    std::remove((path + "-journal").c_str());
    orvella_fuzz::WriteFile(path, data, size);
    try {
        SQLiteHelper store(TKvoStringUTF8(path), false);
        if (!store.IsOpen() || !store.Connection()) return 0;
        for (UInt32 type : typesOf(*store.Connection())) {
            try {
                for (const OstRecordHeader& header : store.GetAllOstDefs(type)) {
                    if (Handle h = store.GetByOstAndId(type, header.id)) DisposeHandle(h);
                    if (Handle h = store.GetByOstAndName(type, header.name)) DisposeHandle(h);
                    (void)store.IdByOstAndName(type, header.name);
                }
                (void)store.GetUniquId(type);
                store.AddWithUniquId(nullptr, type, TKvoStringUTF8(std::string("fuzz")));
            } catch (const CppSQLite3Exception&) {
            }
        }
    } catch (const CppSQLite3Exception&) {
    }
    return 0;
}
