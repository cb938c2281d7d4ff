// Resource files: any file opened read-only and every resource of every type
// read, then the same file converted into a record store.
#include "prefs/record_store.h"
#include "prefs/sqlite_wrapper.h"
#include "resources/resource_files.h"
#include "resources/resource_manager.h"

#include "fuzz_support.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string source = orvella_fuzz::ScratchFolder() + "/fuzz.rsrc";
    static const std::string store = orvella_fuzz::ScratchFolder() + "/fuzz.db";
    orvella_fuzz::WriteFile(source, data, size);

    const short file = open_resource_file(TKvoStringUTF8(source), fsRdPerm, false, false);
    if (file != -1) {
        const short previous = CurResFile();
        UseResFile(file);
        const SInt16 types = Count1Types();
        for (SInt16 t = 1; t <= types; ++t) {
            ResType type = 0;
            Get1IndType(&type, t);
            const SInt16 count = Count1Resources(type);
            for (SInt16 i = 1; i <= count; ++i) {
                Handle resource = Get1IndResource(type, i);
                if (!resource) continue;
                ResID id = 0;
                ResType back = 0;
                Str255 name;
                GetResInfo(resource, &id, &back, name);
                (void)Get1Resource(type, id);
                (void)Get1NamedResource(type, name);
            }
        }
        UseResFile(previous);
        CloseResFile(file);
    }

    try {
        SQLiteHelper::ConvertRsrcToSqlite(TKvoStringUTF8(source), TKvoStringUTF8(store));
    } catch (const CppSQLite3Exception&) {
        // A store that cannot be written is reported this way.
    }
    std::remove(store.c_str());
    return 0;
}
