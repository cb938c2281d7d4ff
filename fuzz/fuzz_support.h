// Shared by the fuzz targets: a private scratch folder for the whole run, in
// which HOME and every user folder of the program (XDG_*) point, so that a
// reader under test never touches the user's own files (fuzz_home.cpp makes it
// before any static object runs), and a helper that writes the input there as
// a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace orvella_fuzz {

// The scratch folder's path once made, else null; never destroyed.
inline const std::string*& MadeScratchFolder() {
    static const std::string* folder = nullptr;
    return folder;
}

inline const std::string& ScratchFolder() {
    static const std::string* const folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvella_fuzz_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const std::string home = pattern + "/" + name;
            std::filesystem::create_directories(home);
            // A runtime folder is the user's alone, as a session's is.
            std::filesystem::permissions(home, std::filesystem::perms::owner_all);
            ::setenv(name, home.c_str(), 1);
        }
        ::setenv("HOME", pattern.c_str(), 1);
        return MadeScratchFolder() = new std::string(pattern);
    }();
    return *folder;
}

// Removes the scratch folder as the process ends. Static objects made before
// the folder still store preferences into it as they are destroyed, so this
// runs as a destructor of the program, after every exit handler and static
// destructor (not when a crash or libFuzzer's _Exit ends the process).
[[gnu::destructor]] inline void RemoveScratchFolder() {
    if (const std::string* folder = MadeScratchFolder()) {
        std::error_code ignored;
        std::filesystem::remove_all(*folder, ignored);
    }
}

// Writes the bytes to the path (below the scratch folder), making its folders.
inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

} // namespace orvella_fuzz
