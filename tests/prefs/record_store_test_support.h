// Shared pieces of the record store tests: a scratch folder that also serves
// as the user's data folder and the program's resources folder for the length
// of a test, text helpers, and direct access to a store's tables.
#pragma once

#include "platform/classic/memory.h"
#include "platform/strings/kvo_string.h"
#include "platform/linux/lnx_file_ops.h"
#include "prefs/presets_store.h"
#include "prefs/sqlite_wrapper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include "support/test_support.h"

namespace record_store_test {

// A record type the store tests file records under.
inline constexpr UInt32 kZORE = FourCC("ZORE");

inline TKvoStringUTF8 U(const std::string& utf8) {
    TKvoStringUTF8 s;
    s.FromUTF8(utf8.c_str());
    return s;
}

inline std::string S(const TKvoStringUTF8& s) {
    return s.GetUTF8() ? s.GetUTF8() : "";
}

// A new handle holding the bytes of text.
inline Handle MakeHandle(const std::string& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    if (h && !bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// Disposes of a handle when the scope ends, also on an exception.
class HandleHolder {
public:
    explicit HandleHolder(Handle h) : mHandle(h) {}
    ~HandleHolder() { DisposeHandle(mHandle); }
    HandleHolder(const HandleHolder&) = delete;
    HandleHolder& operator=(const HandleHolder&) = delete;
    Handle get() const { return mHandle; }

private:
    Handle mHandle;
};

// The bytes of a handle, which it disposes of; nullopt for a null handle.
inline std::optional<std::string> TakeBytes(Handle h) {
    if (!h) return std::nullopt;
    std::string bytes(*h, size_t(GetHandleSize(h)));
    DisposeHandle(h);
    return bytes;
}

inline bool FileExistsAt(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

using orvella_test::ScopedEnv;

// Every test gets a scratch folder; XDG_DATA_HOME (the workspace folder lives
// below it) and the resources folder point into it, and the presets store
// forgets its paths before and after.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        mScratch.emplace("orvella-records-");
        mFolder = mScratch->path();
        ::mkdir((mFolder + "/data").c_str(), 0700);
        ::mkdir((mFolder + "/resources").c_str(), 0700);
        mData.emplace("XDG_DATA_HOME", mFolder + "/data");
        mResources.emplace("ORVELLA_RESOURCES", mFolder + "/resources");
        OstBasedPresets::instance()->Reset();
    }
    void TearDown() override {
        OstBasedPresets::instance()->Reset();
        mData.reset();
        mResources.reset();
        mScratch.reset();
    }

    std::string path(const std::string& name) const { return mFolder + "/" + name; }
    // The workspace folder of the default content answers for a data folder.
    static std::string workspaceFolder(const std::string& dataHome) {
        return dataHome + "/Orvella/Content/Default/";
    }

    std::optional<orvella_test::ScratchFolder> mScratch;
    std::string mFolder;
    std::optional<ScopedEnv> mData;
    std::optional<ScopedEnv> mResources;
};

// Runs a query on a store file directly and gives its first field as text
// ("NULL" for NULL, "" when there is no row).
inline std::string QueryText(const std::string& file, const std::string& sql) {
    CppSQLite3DB db;
    db.open(file.c_str());
    CppSQLite3Table table = db.getTable(sql.c_str());
    if (table.numRows() == 0) return "";
    table.setRow(0);
    return table.fieldIsNull(0) ? "NULL" : table.getStringField(0);
}

} // namespace record_store_test
