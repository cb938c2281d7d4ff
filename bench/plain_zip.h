// libzip alone packing a folder and unpacking an archive, with no checks: the
// measure the program's own archive code is set beside.
#pragma once

#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace plain_zip {

// Every file and folder below folder added to a new archive at target.
inline bool Pack(const std::filesystem::path& folder, const std::string& target) {
    int code = 0;
    zip_t* archive = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) return false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).generic_string();
        if (entry.is_directory()) {
            zip_dir_add(archive, (name + "/").c_str(), 0);
        } else {
            zip_source_t* source = zip_source_file(archive, entry.path().c_str(), 0, -1);
            zip_file_add(archive, name.c_str(), source, 0);
        }
    }
    return zip_close(archive) == 0;
}

// Every entry of the archive written out below into.
inline bool Unpack(const std::string& path, const std::string& into) {
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, nullptr);
    if (archive == nullptr) return false;
    std::vector<char> buffer(64 * 1024);
    bool written = true;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::filesystem::create_directories(into);
    for (zip_int64_t i = 0; i < count; ++i) {
        const std::string name = zip_get_name(archive, zip_uint64_t(i), 0);
        const std::string target = into + "/" + name;
        if (name.back() == '/') {
            std::filesystem::create_directories(target);
            continue;
        }
        std::filesystem::create_directories(std::filesystem::path(target).parent_path());
        zip_file_t* in = zip_fopen_index(archive, zip_uint64_t(i), 0);
        const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (zip_int64_t n; (n = zip_fread(in, buffer.data(), buffer.size())) > 0;)
            if (::write(out, buffer.data(), std::size_t(n)) != n) written = false;
        ::close(out);
        zip_fclose(in);
    }
    zip_discard(archive);
    return written;
}

} // namespace plain_zip
