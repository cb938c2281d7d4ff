// Shared helpers of the file-layer tests: a private temporary folder per test
// (the shared scratch folder) and small readers and writers of whole files, so
// that tests never touch a fixed shared path.
#pragma once

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/strings/kvo_string.h"
#include "support/test_support.h"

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
class TempFolder : public orvella_test::ScratchFolder {
public:
    TempFolder() : ScratchFolder("orvl_file_") {}
    bool ok() const { return !path().empty(); }
};

using orvella_test::ScopedEnv;

// Whether the file system under path keeps extended attributes (user.*).
inline bool SupportsAttributes(const std::string& path) {
    if (::setxattr(path.c_str(), "user.orvella.probe", "x", 1, 0) != 0) return false;
    ::removexattr(path.c_str(), "user.orvella.probe");
    return true;
}

} // namespace file_test
