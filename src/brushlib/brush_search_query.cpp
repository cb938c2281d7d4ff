#include "brushlib/brush_search_query.h"

#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_search_metadata.h"
#include "content/content_paths.h"
#include "platform/strings/string_conversions.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utf8proc.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace Zantiq::Orvella::BrushLib::Search {

namespace {

namespace fs = std::filesystem;

bool sq_IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool sq_IsAscii(const char* bytes, size_t size) {
    unsigned char high = 0;
    for (size_t i = 0; i < size; ++i) high |= static_cast<unsigned char>(bytes[i]);
    return high < 0x80;
}

// Whether the text (UTF-8, a byte-order mark allowed) holds every keyword.
// ASCII text is lowered in place and matched as bytes; other text goes
// through the full folding into the reused code-point buffer.
bool sq_MatchesInPlace(char* text, size_t size, const std::vector<KeywordPattern>& keywords,
                       std::u32string& folded) {
    if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        text += 3;
        size -= 3;
    }
    if (sq_IsAscii(text, size)) {
        for (size_t i = 0; i < size; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            text[i] = char(c | (unsigned(c - 'A') < 26u ? 0x20 : 0)); // branch-free, so it vectorises
        }
        const std::string_view lowered(text, size);
        return std::all_of(keywords.begin(), keywords.end(),
                           [lowered](const KeywordPattern& k) { return k.matchesLoweredAscii(lowered); });
    }
    if (!FoldForSearch(std::string(text, size), folded)) return false; // not text
    return std::all_of(keywords.begin(), keywords.end(),
                       [&folded](const KeywordPattern& k) { return k.matches(folded); });
}

// Reads a whole file of at most kMaxSearchedFileBytes into the buffer, which
// holds one byte more; the length read, or -1 when the file cannot be read
// or is longer.
long sq_ReadAt(int folder, const char* name, char* buffer) {
    // Not blocking: a name that has become a pipe since the folder was read
    // is refused instead of waited on.
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    size_t done = 0;
    bool ok = true;
    while (done <= kMaxSearchedFileBytes) {
        const ssize_t n = ::read(fd, buffer + done, kMaxSearchedFileBytes + 1 - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        done += size_t(n);
    }
    ::close(fd);
    return ok && done <= kMaxSearchedFileBytes ? long(done) : -1;
}

} // namespace

bool FoldForSearch(const std::string& utf8, std::u32string& out) {
    // Plain ASCII (the metadata files are, mostly) folds by lowering letters.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return (unsigned char)c < 0x80; })) {
        out.resize(utf8.size());
        std::transform(utf8.begin(), utf8.end(), out.begin(),
                       [](char c) { return char32_t(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
        return true;
    }
    utf8proc_uint8_t* folded = nullptr;
    const auto options = utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE | UTF8PROC_CASEFOLD |
                                           UTF8PROC_STRIPMARK | UTF8PROC_IGNORE);
    const utf8proc_ssize_t length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                                                 utf8proc_ssize_t(utf8.size()), &folded, options);
    if (length < 0) return false;
    std::u32string text;
    text.reserve(size_t(length));
    for (utf8proc_ssize_t i = 0; i < length;) {
        utf8proc_int32_t c = 0;
        const utf8proc_ssize_t n = utf8proc_iterate(folded + i, length - i, &c);
        if (n <= 0) break; // not reached: the map gives valid UTF-8
        text.push_back(char32_t(c));
        i += n;
    }
    std::free(folded);
    out = std::move(text);
    return true;
}

KeywordPattern::KeywordPattern(const std::string& utf8Keyword) {
    std::u32string folded;
    if (!FoldForSearch(utf8Keyword, folded)) folded.clear();
    mPieces.push_back({0, Piece::kAnyRun});
    for (size_t i = 0; i < folded.size(); ++i) {
        const char32_t c = folded[i];
        if (c == U'\\' && i + 1 < folded.size()) mPieces.push_back({folded[++i], Piece::kLiteral});
        else if (c == U'*') {
            if (mPieces.back().kind != Piece::kAnyRun) mPieces.push_back({0, Piece::kAnyRun});
        } else if (c == U'?') mPieces.push_back({0, Piece::kAnyOne});
        else mPieces.push_back({c, Piece::kLiteral});
    }
    if (mPieces.back().kind != Piece::kAnyRun) mPieces.push_back({0, Piece::kAnyRun});
    mIsAsciiLiteral = true;
    for (size_t i = 0; i < mPieces.size(); ++i) {
        const Piece& piece = mPieces[i];
        const bool end = i == 0 || i + 1 == mPieces.size();
        if (piece.kind == Piece::kLiteral && piece.c >= 0x80) mHasWideLiteral = true;
        if (piece.kind == Piece::kLiteral && piece.c < 0x80 && !end) mAsciiLiteral.push_back(char(piece.c));
        else if (!(end && piece.kind == Piece::kAnyRun)) mIsAsciiLiteral = false;
    }
}

template <typename Char> bool KeywordPattern::matchesPieces(const Char* text, size_t size) const {
    // The usual star matcher: on a mismatch go back to the last run and let it
    // take one more character. Quadratic at worst, no recursion.
    size_t t = 0, p = 0, starP = std::string::npos, starT = 0;
    while (t < size) {
        if (p < mPieces.size() && mPieces[p].kind == Piece::kAnyRun) {
            starP = p++;
            starT = t;
        } else if (p < mPieces.size() &&
                   (mPieces[p].kind == Piece::kAnyOne || mPieces[p].c == char32_t(text[t]))) {
            ++p;
            ++t;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < mPieces.size() && mPieces[p].kind == Piece::kAnyRun) ++p;
    return p == mPieces.size();
}

bool KeywordPattern::matches(const std::u32string& text) const { return matchesPieces(text.data(), text.size()); }

bool KeywordPattern::matchesLoweredAscii(std::string_view text) const {
    if (mIsAsciiLiteral) return text.find(mAsciiLiteral) != std::string_view::npos;
    if (mHasWideLiteral) return false;
    return matchesPieces(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::vector<std::string> SplitKeywords(const std::string& query) {
    std::vector<std::string> words(1);
    for (unsigned char c : query) {
        if (sq_IsSpace(c)) words.emplace_back();
        else words.back().push_back(char(c));
    }
    return words;
}

bool TextMatchesKeywords(const std::string& text, const std::vector<KeywordPattern>& keywords) {
    if (text.size() > kMaxSearchedFileBytes) return false;
    std::string bytes = text;
    std::u32string folded;
    return sq_MatchesInPlace(bytes.data(), bytes.size(), keywords, folded);
}

namespace {

// One search over folders: the read buffer and the folding buffer are kept
// from file to file.
class sq_Walk {
public:
    explicit sq_Walk(const std::vector<KeywordPattern>& keywords)
        : mKeywords(keywords), mBuffer(new char[kMaxSearchedFileBytes + 1]) {}

    // The matching files under the open folder (taken and closed) whose path
    // is the given one, at every depth; links to folders are not followed.
    void folder(int fd, std::string& path, std::vector<std::string>& found) {
        DIR* const dir = ::fdopendir(fd);
        if (dir == nullptr) {
            ::close(fd);
            return;
        }
        const size_t length = path.size();
        while (const dirent* entry = ::readdir(dir)) {
            const char* const name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
            unsigned char type = entry->d_type;
            struct stat info {};
            if (type == DT_UNKNOWN) {
                if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : S_ISLNK(info.st_mode) ? DT_LNK : 0;
            }
            if (type == DT_DIR) {
                const int sub = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub < 0) continue; // an unreadable folder is left out
                sq_Append(path, name);
                folder(sub, path, found);
                path.resize(length);
                continue;
            }
            if (!sq_IsTxt(name)) continue;
            // A link counts by what it points to, as a file or not at all.
            if (type == DT_LNK && (::fstatat(::dirfd(dir), name, &info, 0) != 0 || !S_ISREG(info.st_mode))) continue;
            if (type != DT_REG && type != DT_LNK) continue;
            const long size = sq_ReadAt(::dirfd(dir), name, mBuffer.get());
            if (size < 0 || !sq_MatchesInPlace(mBuffer.get(), size_t(size), mKeywords, mFolded)) continue;
            found.push_back(path);
            sq_Append(found.back(), name);
        }
        ::closedir(dir);
    }

private:
    static void sq_Append(std::string& path, const char* name) {
        if (path.empty() || path.back() != '/') path += '/';
        path += name;
    }
    static bool sq_IsTxt(const char* name) {
        const size_t n = std::strlen(name);
        return n >= 3 && (name[n - 3] | 0x20) == 't' && (name[n - 2] | 0x20) == 'x' && (name[n - 1] | 0x20) == 't';
    }

    const std::vector<KeywordPattern>& mKeywords;
    std::unique_ptr<char[]> mBuffer;
    std::u32string mFolded;
};

} // namespace

std::vector<std::wstring> RunMetadataQuery(const std::vector<std::wstring>& scopes, const std::string& query) {
    std::vector<KeywordPattern> keywords;
    for (const std::string& word : SplitKeywords(query)) keywords.emplace_back(word);
    sq_Walk walk(keywords);
    std::vector<std::string> matched;
    for (const std::wstring& scope : scopes) {
        std::error_code ec;
        if (scope.empty()) continue;
        // From a canonical root the walk gives canonical paths (it does not
        // follow links to folders), so overlapping scopes give a file the
        // same path each time.
        const fs::path root = fs::canonical(Content::Paths::FsPath(scope), ec);
        if (ec) continue;
        const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        std::string path = root.string();
        walk.folder(fd, path, matched);
    }
    struct Found {
        std::u32string name;
        std::string path;
    };
    std::vector<Found> found;
    found.reserve(matched.size());
    for (std::string& path : matched) {
        const std::string name = path.substr(path.rfind('/') + 1);
        Found f;
        if (!FoldForSearch(name, f.name)) f.name.assign(name.begin(), name.end());
        f.path = std::move(path);
        found.push_back(std::move(f));
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.name != b.name ? a.name < b.name : a.path < b.path; });
    // A file met under two scopes is listed once.
    found.erase(std::unique(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.path == b.path; }),
                found.end());
    std::vector<std::wstring> paths;
    paths.reserve(found.size());
    for (const Found& f : found) paths.push_back(utf8_to_w(f.path));
    return paths;
}

std::vector<std::wstring> SearchClient::CurrentScopes() {
    using namespace BrushLib;
    std::vector<std::wstring> scopes;
    const std::wstring index = BrushMetadata::GetCurrentBrushLibraryInstalledSearchIndexPath();
    if (!index.empty()) scopes.push_back(index);
    std::wstring user;
    if (compute_library_path(GetCurrentBrushLibraryName(), user, kUserDomain)) scopes.push_back(user);
    return scopes;
}

bool SearchClient::UpdateSearchQuery(const std::wstring& query) {
    if (mDelegate == nullptr) return false;
    return UpdateSearchQuery(CurrentScopes(), query, mDelegate);
}

bool SearchClient::UpdateSearchQuery(const std::vector<std::wstring>& scopes, const std::wstring& query,
                                     SearchDelegate* delegate) {
    if (scopes.empty() || delegate == nullptr) return false;
    // A quote reaches the like operator escaped, so it stands for itself.
    std::string text;
    for (char c : w_to_utf8(query)) {
        if (c == '\'') text += '\\';
        text += c;
    }
    delegate->SearchBegan();
    delegate->SearchResultSetFound(RunMetadataQuery(scopes, text));
    delegate->SearchEnded();
    return true;
}

} // namespace Zantiq::Orvella::BrushLib::Search
