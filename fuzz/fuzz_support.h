// Shared by the fuzz targets: a private scratch folder for the whole run, in
// which every user folder of the program (XDG_*) points, so that a reader
// under test never touches the user's own files, and a helper that writes the
// input there as a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace orvella_fuzz {

inline const std::string& ScratchFolder() {
    // Never destroyed: the folder is removed at exit, after static objects go.
    static const std::string* const folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvella_fuzz_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const std::string home = pattern + "/" + name;
            std::filesystem::create_directories(home);
            ::setenv(name, home.c_str(), 1);
        }
        auto* made = new std::string(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return made;
    }();
    return *folder;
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
