// Whole-file reads, atomic replacement and removal for the brush tree.
#include "brushlib/brush_files.h"

#include "brushlib/brush_paths.h"
#include "content/content_paths.h"
#include "platform/linux/lnx_fd_io.h"
#include "platform/linux/lnx_replace_file.h"
#include "platform/strings/string_conversions.h"

#include <filesystem>
#include <system_error>

namespace Zantiq::Orvella::BrushLib {

namespace fs = std::filesystem;

bool ReadBrushFile(const std::wstring& path, std::string& bytes, std::size_t limit) {
    // Only a regular file is read, never waited on (a start reads some
    // hundreds of these small files, straight from the system).
    return Platform::Linux::ReadRegularFile(w_to_utf8(path).c_str(), limit, bytes) == 0;
}

bool InsideUserBrushTree(const std::wstring& path) {
    std::wstring root;
    if (!compute_brushes_path(root, kUserDomain) || root.empty() || root.front() != L'/') return false;
    if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0) return false;
    // No component of the rest may climb out or stand for the folder itself.
    std::size_t start = root.size();
    while (start <= path.size()) {
        std::size_t end = path.find(L'/', start);
        if (end == std::wstring::npos) end = path.size();
        const std::wstring part = path.substr(start, end - start);
        if (part == L"." || part == L"..") return false;
        start = end + 1;
    }
    return path.find(L'\0') == std::wstring::npos;
}

bool MakeUserBrushFolder(const std::wstring& folder) {
    std::wstring root;
    const bool isRoot = compute_brushes_path(root, kUserDomain) && Content::Paths::WithSeparator(folder) == root;
    if (!isRoot && !InsideUserBrushTree(folder)) return false;
    return Content::Paths::MakeFolder(folder);
}

bool ReplaceBrushFile(const std::wstring& path, const std::string& bytes) {
    if (!InsideUserBrushTree(path)) return false;
    const fs::path target = Content::Paths::FsPath(path);
    std::error_code error;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
    return Platform::Linux::ReplaceFileContents(w_to_utf8(path), bytes) == 0;
}

bool RemoveBrushFile(const std::wstring& path) {
    if (!InsideUserBrushTree(path)) return false;
    std::error_code error;
    const fs::path target = Content::Paths::FsPath(path);
    if (!fs::is_regular_file(target, error)) return !fs::exists(target, error);
    fs::remove(target, error);
    return !error;
}

} // namespace Zantiq::Orvella::BrushLib
