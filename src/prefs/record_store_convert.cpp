// Conversion of a classic resource file into a record store: every resource of
// the source becomes one record of its type, id, name and bytes in a new store
// at the destination. The source file is only read.
#include "prefs/record_store.h"

#include "platform/classic/memory.h"
#include "prefs/sqlite_wrapper.h"
#include "resources/resource_files.h"
#include "resources/resource_helper.h"
#include "resources/resource_manager.h"
#include "utility/fileutils.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <string>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Whether the two paths name one existing file (the same file reached by
// another spelling or a link counts).
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Closes the source resource file on every way out, unless it was open
// already before the conversion (then its owner closes it).
class SourceFileScope {
public:
    SourceFileScope(short refNum, bool close) : mRefNum(refNum), mClose(close) {}
    ~SourceFileScope() {
        if (mClose) CloseResFile(mRefNum);
    }
    SourceFileScope(const SourceFileScope&) = delete;
    SourceFileScope& operator=(const SourceFileScope&) = delete;

private:
    short mRefNum;
    bool mClose;
};

// Puts back the resource file that was current before the source was opened
// (opening a file makes it current, so the helper below sees the source).
class CurrentFileScope {
public:
    CurrentFileScope() : mPrevious(CurResFile()) {}
    ~CurrentFileScope() { UseResFile(mPrevious); }
    CurrentFileScope(const CurrentFileScope&) = delete;
    CurrentFileScope& operator=(const CurrentFileScope&) = delete;

private:
    short mPrevious;
};

} // namespace

bool SQLiteHelper::ConvertRsrcToSqlite(const TKvoStringUTF8& source, const TKvoStringUTF8& destination) {
    const std::string sourcePath = source.GetUTF8() ? source.GetUTF8() : "";
    const std::string destinationPath = destination.GetUTF8() ? destination.GetUTF8() : "";
    if (sourcePath.empty() || destinationPath.empty()) return false;
    // Replacing the destination must never remove the source itself.
    if (sameFile(sourcePath, destinationPath)) return false;

    const bool wasOpen = FindOpenResourceFile(sourcePath.c_str()) != -1;
    CurrentFileScope previous;
    const short refNum = open_resource_file(source, fsRdPerm, true, false);
    if (refNum == -1) return false;

    // Destroyed in reverse order: the source is closed first, then the
    // loading state and the previously current file come back.
    ResourceHelper current(refNum, true);
    SourceFileScope sourceScope(refNum, !wasOpen);

    if (Utility::FileExists(destination)) Utility::DeleteFile(destination, false);
    if (Utility::FileExists(destination)) return false;

    CppSQLite3DB db;
    db.open(destinationPath.c_str());

    const SInt16 typeCount = Count1Types();
    {
        // All records arrive at once; a failure leaves no half-filled store.
        CppSQLite3Transaction transaction(db);
        for (SInt16 typeIndex = 1; typeIndex <= typeCount && typeIndex > 0; ++typeIndex) {
            ResType type = 0;
            Get1IndType(&type, typeIndex);
            if (type == 0) continue;
            const std::string table = OstToStr(type).GetUTF8();
            const std::string quoted = SQLiteQuoteIdentifier(table);
            if (!db.tableExists(table.c_str())) db.execDML(CreateTableSQL(quoted).c_str());

            CppSQLite3Statement insert =
                db.compileStatement(("INSERT INTO " + quoted + " VALUES( ?, ?, ? )").c_str());
            const SInt16 resourceCount = Count1Resources(type);
            for (SInt16 index = 1; index <= resourceCount && index > 0; ++index) {
                Handle resource = Get1IndResource(type, index);
                Str255 name;
                std::memset(name, 0, sizeof name);
                ResID id = 0;
                ResType gotType = 0;
                GetResInfo(resource, &id, &gotType, name);
                if (gotType != type) continue; // the resource did not load

                insert.bind(1, int(id));
                const std::string utf8 = TKvoStringUTF8(name).GetUTF8();
                static const unsigned char empty = 0;
                insert.bind(2, utf8.empty() ? &empty : reinterpret_cast<const unsigned char*>(utf8.data()),
                            int(utf8.size()));
                if (resource && *resource) {
                    const Size size = GetHandleSize(resource);
                    if (size < 0 || size > Size(INT_MAX))
                        throw CppSQLite3Exception(SQLITE_TOOBIG, "Resource too large");
                    insert.bind(3, reinterpret_cast<const unsigned char*>(*resource), int(size));
                } else {
                    insert.bindNull(3);
                }
                insert.execDML();
            }
        }
        transaction.commit();
    }
    db.execDML("vacuum;");
    db.close();
    return typeCount > 0;
}
