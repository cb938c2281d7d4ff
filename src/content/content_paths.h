// Small path helpers shared by the content library's files: wide paths to
// filesystem paths, folders that end with "/", existence and creation, and
// keeping an unreadable file aside.
#pragma once

#include "platform/linux/lnx_file_ops.h"
#include "platform/strings/string_conversions.h"

#include <cerrno>
#include <filesystem>
#include <string>

namespace Zantiq::Orvella::Content::Paths {

inline std::filesystem::path FsPath(const std::wstring& path) {
    return std::filesystem::path(w_to_utf8(path));
}

// The folder with "/" at its end (an empty text stays empty).
inline std::wstring WithSeparator(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'/') folder += L'/';
    return folder;
}

// Whether a key can name a library folder inside its type's folder: not
// empty, not "." or "..", no "/" and no NUL.
inline bool UsableFolderKey(const std::wstring& key) {
    return !key.empty() && key != L"." && key != L".." && key.find(L'/') == std::wstring::npos &&
           key.find(L'\0') == std::wstring::npos;
}

inline bool FolderExists(const std::wstring& folder) {
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(FsPath(folder), error);
}

inline bool FileExists(const std::wstring& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(FsPath(path), error);
}

// Makes the folder and its parents; true when it exists afterwards.
inline bool MakeFolder(const std::wstring& folder) {
    std::error_code error;
    std::filesystem::create_directories(FsPath(folder), error);
    return FolderExists(folder);
}

// A typed name as a folder can take it: leading spaces and trailing spaces
// and dots dropped, \ / : * ? " < > | CR and LF made "_"; empty when
// nothing is left.
inline std::wstring FolderCompliantName(const std::wstring& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && text[begin] == L' ') ++begin;
    while (end > begin && (text[end - 1] == L' ' || text[end - 1] == L'.')) --end;
    std::wstring name = text.substr(begin, end - begin);
    for (wchar_t& c : name)
        if (std::wstring(L"\\/:*?\"<>|\r\n").find(c) != std::wstring::npos) c = L'_';
    return name;
}

// Moves the file at path to a free name beside it ("<path>.damaged", then
// "<path>.damaged-2"...), never replacing anything: a user's file that could
// not be read is kept rather than written over. The new path, or empty when
// it could not be moved.
inline std::string KeepAside(const std::string& path) {
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        std::string aside = path + ".damaged";
        if (attempt > 1) aside.append(1, '-').append(std::to_string(attempt));
        const int error = Platform::Linux::RenameNoReplace(path, aside);
        if (error == 0) return aside;
        if (error != EEXIST) return {};
    }
    return {};
}

inline void RemoveAll(const std::wstring& path) {
    std::error_code error;
    std::filesystem::remove_all(FsPath(path), error);
}

} // namespace Zantiq::Orvella::Content::Paths
