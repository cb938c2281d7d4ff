// Shared helpers of the file-layer tests: a private temporary folder per test
// (made with mkdtemp, removed afterwards) and small readers and writers of
// whole files, so that tests never touch a fixed shared path.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/strings/kvo_string.h"

namespace file_test {

inline TKvoStringUTF8 U(const std::string& utf8) {
    TKvoStringUTF8 s;
    s.FromUTF8(utf8.c_str());
    return s;
}

inline std::string S(const TKvoStringUTF8& s) { return s.IsEmpty() ? std::string() : std::string(s.StrGet()); }

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool PathExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// A fresh folder under $TMPDIR (or /tmp), removed with its contents when the
// test ends. path() has no trailing "/".
class TempFolder {
public:
    TempFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/orvl_file_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        if (::mkdtemp(buffer.data()) != nullptr)
            fPath = buffer.data();
    }
    ~TempFolder() {
        if (!fPath.empty()) {
            std::error_code ec;
            // Restore write access on folders a test locked, then remove all.
            for (auto it = std::filesystem::recursive_directory_iterator(fPath, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
                if (it->is_directory(ec) && !it->is_symlink(ec))
                    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                                 std::filesystem::perm_options::add, ec);
            }
            std::filesystem::remove_all(fPath, ec);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool ok() const { return !fPath.empty(); }
    const std::string& path() const { return fPath; }
    std::string operator/(const std::string& name) const { return fPath + "/" + name; }

private:
    std::string fPath;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : fName(name) {
        const char* old = std::getenv(name);
        fHad = old != nullptr;
        if (fHad)
            fOld = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (fHad)
            ::setenv(fName.c_str(), fOld.c_str(), 1);
        else
            ::unsetenv(fName.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string fName;
    std::string fOld;
    bool fHad = false;
};

} // namespace file_test
